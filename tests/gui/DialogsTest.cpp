// The dialogs on Qt's offscreen platform: the export wizard as the main
// window's exports open it, the per-site settings dialog in its modes, for
// one site and for several, and the Options dialog.
#include "WindowTestSupport.h"

#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "gui/dialogs/ExportWizardDialog.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/dialogs/SiteSettingsDialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <fstream>
#include <sstream>

using namespace skiffmark;

namespace {

// The rows of a wizard list as shown: group headings in brackets.
QStringList ShownRows(QTreeWidget *list)
{
    // QTreeWidgetItemIterator visits items in pre-order, so each group heading comes just before
    // its own rows. A row counts as a heading when it has children or cannot be selected. A
    // grouped list whose heading "Default models" holds five templates therefore yields "[Default
    // models]" followed by five plain names, six rows in all.
    QStringList rows;
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
        const bool heading = (*it)->childCount() > 0 || !((*it)->flags() & Qt::ItemIsSelectable);
        rows << (heading ? QStringLiteral("[%1]").arg((*it)->text(0)) : (*it)->text(0));
    }
    return rows;
}

// Reads the whole file in binary so line endings stay as written. A file that does not exist
// leaves nothing to copy and yields an empty string, so the callers' find checks fail on it
// instead of crashing.
std::string ReadFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Drives the wizard an export opens by the given script; the file choice
// that follows answers path.
class TExportDriver : public QObject {
public:
    // Replaces the window's file chooser so that every file choice, whatever TFileChoice it
    // receives, is answered with path. The export that follows the wizard writes there without
    // showing a file dialog.
    TExportDriver(TMainWindow &window, std::function<void(TExportWizardDialog &)> wizard, QString path)
        : m_wizard(std::move(wizard))
    {
        window.UserInterface().SetFileChooser(
            [path](const TFileChoice &) { return std::optional(path.toStdString()); });
        // The wizard is looked up as the active modal widget on a 30 ms timer, because trigger()
        // does not return while it is open. The script runs inside the dialog's own event loop.
        // Each tick that finds a wizard runs the script again, so the script has to close or
        // accept the wizard.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *dialog = qobject_cast<TExportWizardDialog *>(QApplication::activeModalWidget())) {
                wizardSeen = true;
                m_wizard(*dialog);
            }
        });
        // Polling starts in the constructor, so the driver must exist before the export action is
        // triggered. The timer lives as long as the driver and keeps ticking harmlessly once no
        // wizard is open.
        m_timer.start(30);
    }
    // Set once any tick has found a wizard. The tests check it after trigger() to tell a driven
    // wizard from an export that never opened one.
    bool wizardSeen = false;

private:
    std::function<void(TExportWizardDialog &)> m_wizard;
    QTimer m_timer;
};

// Builds the request that opens the site settings dialog. The caption takes one of two message
// ids, one for Add and the other for every other mode. The settings start from the capabilities
// Create derives from the options. The default url is the bare placeholder whose place in the URL
// history is checked after Finish.
TSiteDialog SiteRequest(TOptions &options, TSiteDialogMode mode, const std::string &url = "http://")
{
    TSiteDialog request;
    request.mode = mode;
    request.caption = MessageText(mode == TSiteDialogMode::Add ? 3011 : 3032);
    request.url = url;
    request.settings = TSiteWalkerCapabilities::Create(options);
    return request;
}

// Drives the site settings dialog when it opens: sets the URL and presses OK.
class TSiteDialogDriver : public QObject {
public:
    explicit TSiteDialogDriver(QString url) : m_url(std::move(url))
    {
        // Each tick that finds a modal site settings dialog counts it, types the URL, sets Retry
        // to 7 and clicks OK. A dialog that OK closes is therefore counted exactly once.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<TSiteSettingsDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++shown;
            dialog->UrlField()->setEditText(m_url);
            dialog->SpinBox(TSiteField::Retry)->setValue(7);
            dialog->OkButton()->click();
        });
        m_timer.start(30);
    }
    // Counts the dialogs handled. addSiteGoesThroughTheSettingsDialog expects exactly 1, so a
    // second dialog or an OK that failed to close the first shows up here.
    int shown = 0;

private:
    QString m_url;
    QTimer m_timer;
};

}  // namespace

// Each test function builds its own TApplication, so the options, the window and the workspace
// start fresh every time. Nested event loops are driven by timers that look for the active modal
// widget.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before every test function, so a test that switches the interface to
    // French does not carry that into the next one.
    void init() { SetLanguage(kLanguageEnglish); }

    void wizardListsFollowTheModeAndGrouping_data()
    {
        // Columns are the wizard mode, whether templates are grouped, how many rows ShownRows
        // finds in the report list, and the window caption. In workbook mode grouping adds three
        // rows, nine against six.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<int>("reportRows");
        QTest::addColumn<QString>("caption");
        QTest::newRow("workbook, grouped") << int(TExportWizardMode::ReportOnly) << true << 9 << "Report wizard";
        QTest::newRow("workbook, flat") << int(TExportWizardMode::ReportOnly) << false << 6 << "Report wizard";
        QTest::newRow("results as text") << int(TExportWizardMode::ReportAndTemplate) << true << 6 << "Report wizard";
        QTest::newRow("sites as text") << int(TExportWizardMode::TemplateOnly) << true << 6 << "Export format wizard";
    }
    void wizardListsFollowTheModeAndGrouping()
    {
        QFETCH(int, mode);
        QFETCH(bool, grouped);
        QFETCH(int, reportRows);
        QFETCH(QString, caption);
        TApplication app;
        // The template list comes from the application's options. The grouped flag changes the
        // rows shown, not the templates themselves.
        TExportWizardDialog wizard(static_cast<TExportWizardMode>(mode), app.Options().Templates(), grouped);
        QCOMPARE(wizard.windowTitle(), caption);
        QCOMPARE(ShownRows(wizard.ReportList()).size(), reportRows);
        const QStringList templates = ShownRows(wizard.TemplateList());
        // The template list is checked only when grouped, where it must open with its heading row.
        if (grouped) {
            QCOMPARE(templates.front(), QStringLiteral("[Default models]"));
            QCOMPARE(templates.size(), 6);  // the heading and the five built-in templates
        }
        // OK starts disabled in every row, before any report or template has been chosen.
        QVERIFY(!wizard.OkButton()->isEnabled());
    }

    void wizardButtonsFollowTheChoices()
    {
        TApplication app;
        // ReportAndTemplate gives a two-page flow: first a report type, then a file format. Next
        // is enabled only after a report row is chosen, and OK only after a template row is
        // chosen.
        TExportWizardDialog wizard(TExportWizardMode::ReportAndTemplate, app.Options().Templates(), true);
        // Shown so that isVisible on the Next button can return true, since a widget in a hidden
        // dialog never reports itself visible.
        wizard.show();
        QCOMPARE(wizard.OkButton()->text(), QStringLiteral("Terminate"));
        QVERIFY(wizard.NextButton()->isVisible());
        QVERIFY(!wizard.NextButton()->isEnabled());
        QCOMPARE(wizard.PageTitle(), QStringLiteral("Report type"));

        // Choosing report row 2 enables Next. The same index 2 comes back from Report() after OK,
        // as template index 3 does from Template().
        wizard.SelectRow(wizard.ReportList(), 2);
        QVERIFY(wizard.NextButton()->isEnabled());
        QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
        QCOMPARE(wizard.PageTitle(), QStringLiteral("File format"));
        // On the second page Previous is enabled while OK waits for a template.
        QVERIFY(wizard.PreviousButton()->isEnabled());
        QVERIFY(!wizard.OkButton()->isEnabled());

        wizard.SelectRow(wizard.TemplateList(), 3);
        QVERIFY(wizard.OkButton()->isEnabled());
        QTest::mouseClick(wizard.OkButton(), Qt::LeftButton);
        // Clicking OK on the last page accepts the dialog rather than moving to another page.
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(wizard.Report(), 2);
        QCOMPARE(wizard.Template(), 3);
    }

    void wizardIsInFrenchWhenTheInterfaceIs()
    {
        TApplication app;
        // The language is switched after the application is built but before the dialog is
        // created. MessageText without a language argument then gives the French catalogue text
        // the dialog is expected to show.
        SetLanguage(kLanguageFrench);
        TExportWizardDialog wizard(TExportWizardMode::ReportAndTemplate, app.Options().Templates(), true);
        QCOMPARE(wizard.windowTitle().toStdString(), MessageText(Msg::ReportWizard));
        QCOMPARE(wizard.OkButton()->text().toStdString(), MessageText(Msg::Terminate));
        // The second shown report row must carry the simple-report caption in French.
        QCOMPARE(ShownRows(wizard.ReportList()).at(1).toStdString(), MessageText(Msg::SimpleReport));
    }

    void siteExportGoesThroughTheWizard()
    {
        // Runs the main window's site export from end to end. The driver picks the first template
        // and presses OK, the chooser answers with path, and the written file must name the only
        // site added.
        TApplication app;
        app.AddSite("http://127.0.0.1:9/only-site");
        const QString path = QString::fromStdString(app.folder.File("sites.csv"));
        TExportDriver driver(
            app.Window(),
            [](TExportWizardDialog &wizard) {
                wizard.SelectRow(wizard.TemplateList(), 0);
                wizard.OkButton()->click();
            },
            path);
        // trigger() returns only once the wizard is closed and the export is done, so the file can
        // be read right after.
        app.Window().Action(TCommand::ExportSitesTemplate)->trigger();
        QVERIFY(driver.wizardSeen);
        // The file text is passed to QVERIFY2 as the failure message, so a failed check prints
        // what was written.
        const std::string written = ReadFile(path.toStdString());
        QVERIFY2(written.find("127.0.0.1:9/only-site") != std::string::npos, written.c_str());
    }

    void cancelledWizardWritesNothing()
    {
        TApplication app;
        app.AddSite("http://127.0.0.1:9/only-site");
        const QString path = QString::fromStdString(app.folder.File("never.csv"));
        TExportDriver driver(
            app.Window(), [](TExportWizardDialog &wizard) { wizard.reject(); }, path);
        app.Window().Action(TCommand::ExportSitesTemplate)->trigger();
        QVERIFY(driver.wizardSeen);
        QVERIFY(!QFile::exists(path));
    }

    void siteDialogButtonsFollowTheMode_data()
    {
        // Per mode, each row says whether the URL field, OK, Cancel and the site controls are
        // enabled. MultiSite disables the URL and Cancel. readOnly disables the URL, OK and the
        // controls but keeps Cancel enabled.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("url");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("controls");
        QTest::newRow("add") << int(TSiteDialogMode::Add) << false << true << true << true << true;
        QTest::newRow("edit") << int(TSiteDialogMode::Edit) << false << true << true << true << true;
        QTest::newRow("import") << int(TSiteDialogMode::MultiSite) << false << false << true << false << true;
        QTest::newRow("read only") << int(TSiteDialogMode::Edit) << true << false << false << true << false;
    }
    void siteDialogButtonsFollowTheMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, readOnly);
        QFETCH(bool, url);
        QFETCH(bool, ok);
        QFETCH(bool, cancel);
        QFETCH(bool, controls);
        TApplication app;
        TSiteDialog request =
            SiteRequest(app.Options(), static_cast<TSiteDialogMode>(mode), "http://www.site.example/");
        // readOnly is set on the request before the dialog is built, so the dialog reads it at
        // construction.
        request.readOnly = readOnly;
        TSiteSettingsDialog dialog(app.Options(), app.Window().UserInterface(), request);
        QCOMPARE(dialog.UrlField()->isEnabled(), url);
        QCOMPARE(dialog.OkButton()->isEnabled(), ok);
        QCOMPARE(dialog.CancelButton()->isEnabled(), cancel);
        QCOMPARE(dialog.CheckBox(TSiteField::Cookies)->isEnabled(), controls);
        // The check goes to the protocol list's parent widget, the container whose enabled state
        // must follow the controls column.
        QCOMPARE(dialog.ProtocolList()->parentWidget()->isEnabled(), controls);
        // In MultiSite mode the field shows the multiple-selection caption in place of the URL
        // passed in. Every other mode shows that URL unchanged.
        const QString shown = dialog.UrlField()->currentText();
        QCOMPARE(shown.toStdString(), mode == int(TSiteDialogMode::MultiSite)
                                          ? MessageText(Msg::MultipleSelection)
                                          : std::string("http://www.site.example/"));
    }

    void siteDialogWritesWhatTheUserLeftAndDropsThePlaceholder()
    {
        TApplication app;
        // The options allow at most 50 for MaxSite while the request asks for 80. Opening the
        // dialog lowers the slider's maximum and its value to 50, and Finish writes that 50 back
        // into the settings.
        app.Options().SetParameter(Opt::WalkerAllowedMaxSite, std::int32_t{50});
        TSiteDialog request = SiteRequest(app.Options(), TSiteDialogMode::Add);
        request.settings.WalkerDefaultMaxSite = 80;
        request.settings.AgentHandleRedirects = true;
        TSiteSettingsDialog dialog(app.Options(), app.Window().UserInterface(), request);
        QCOMPARE(dialog.TrackBar(TSiteField::MaxSite)->maximum(), 50);
        QCOMPARE(dialog.TrackBar(TSiteField::MaxSite)->value(), 50);
        // Opening the dialog puts SiteRequest's placeholder URL at the top of the history. After
        // Finish with a typed URL it must be gone from there.
        QCOMPARE(app.Options().UrlHistory().Item(0), std::string("http://"));

        dialog.TrackBar(TSiteField::DepthPage)->setValue(3);
        // The label is rebuilt from the slider value, here 3, and the check pins its exact English
        // wording.
        QCOMPARE(dialog.TrackLabel(TSiteField::DepthPage)->text(), QStringLiteral("Width : 3 pages level(s)"));
        QVERIFY(dialog.SpinBox(TSiteField::MaxRedirects)->isEnabled());
        // The request started with redirects handled, so the box starts checked. Clicking it
        // disables the MaxRedirects spin box, and Finish writes AgentHandleRedirects as false.
        dialog.CheckBox(TSiteField::Redirects)->click();
        QVERIFY(!dialog.SpinBox(TSiteField::MaxRedirects)->isEnabled());
        dialog.ProtocolList()->item(0)->setCheckState(Qt::Unchecked);  // "[ unknown protocol ]"
        dialog.UrlField()->setEditText(QStringLiteral("http://typed.example/"));
        // Finish(true, request) copies the dialog's fields into request as OK would. The dialog is
        // never shown here.
        dialog.Finish(true, request);

        QCOMPARE(request.url, std::string("http://typed.example/"));
        QCOMPARE(request.settings.WalkerDefaultMaxSite, 50);
        QCOMPARE(request.settings.WalkerDefaultDepthPage, 3);
        QVERIFY(!request.settings.AgentHandleRedirects);
        // With one protocol unchecked, the accepted protocols are written as a list and not as
        // all, and the unchecked entry is left out.
        QVERIFY(request.settings.AcceptedPrototypes != "all");
        QVERIFY(request.settings.AcceptedPrototypes.find("unknown") == std::string::npos);
        // The history may end up empty, so either no item at all or a first item other than the
        // placeholder passes.
        QVERIFY(app.Options().UrlHistory().Count() == 0 || app.Options().UrlHistory().Item(0) != "http://");
    }

    void siteDialogShowsDifferingValuesAndWritesOnlyChanges()
    {
        TApplication app;
        TSiteDialog request = SiteRequest(app.Options(), TSiteDialogMode::Edit);
        // Two sites whose Retry, cookie use and site depth differ. The dialog shows each of these
        // fields as undecided. Finish writes only the fields the user changed, so Retry stays 2
        // and 6 per site while the clicked cookie box reaches both.
        TSiteWalkerCapabilities a = request.settings;
        TSiteWalkerCapabilities b = request.settings;
        a.AgentRetry = 2;
        b.AgentRetry = 6;
        a.AgentCookiesManagerUse = true;
        b.AgentCookiesManagerUse = false;
        a.WalkerDefaultDepthSite = 1;
        b.WalkerDefaultDepthSite = 3;
        // Setting group turns the Edit dialog into a dialog for several sites: the URL field is
        // disabled and shows the multiple-selection caption.
        request.group = {a, b};
        TSiteSettingsDialog dialog(app.Options(), app.Window().UserInterface(), request);
        QVERIFY(!dialog.UrlField()->isEnabled());
        QCOMPARE(dialog.UrlField()->currentText().toStdString(), MessageText(Msg::MultipleSelection));
        QCOMPARE(dialog.CheckBox(TSiteField::Cookies)->checkState(), Qt::PartiallyChecked);
        // A differing spin box, and the label of a differing slider, show the same placeholder
        // character in place of a number.
        QCOMPARE(dialog.SpinBox(TSiteField::Retry)->text(), QStringLiteral("\u2013"));
        QVERIFY(dialog.TrackLabel(TSiteField::DepthSite)->text().contains(QStringLiteral("\u2013")));

        dialog.CheckBox(TSiteField::Cookies)->click();  // from "differs" to checked
        QCOMPARE(dialog.CheckBox(TSiteField::Cookies)->checkState(), Qt::Checked);
        dialog.Finish(true, request);
        // Finish keeps one settings entry per site, in the order given.
        QCOMPARE(request.group.size(), std::size_t{2});
        QVERIFY(request.group[0].AgentCookiesManagerUse && request.group[1].AgentCookiesManagerUse);
        QCOMPARE(request.group[0].AgentRetry, 2);
        QCOMPARE(request.group[1].AgentRetry, 6);
        // Site depth was never touched, so the second site keeps its 3 rather than taking a shared
        // value.
        QCOMPARE(request.group[1].WalkerDefaultDepthSite, 3);
    }

    void siteDialogIsInFrenchWhenTheInterfaceIs()
    {
        TApplication app;
        SetLanguage(kLanguageFrench);
        TSiteDialog request = SiteRequest(app.Options(), TSiteDialogMode::Add);
        TSiteSettingsDialog dialog(app.Options(), app.Window().UserInterface(), request);
        // Here MessageText gets the language explicitly, so the expected text is French whatever
        // the current language is.
        QCOMPARE(dialog.Pages()->tabText(0).toStdString(), MessageText(Msg::SiteSettingsMiscTab, kLanguageFrench));
        QCOMPARE(dialog.CheckBox(TSiteField::Cookies)->text().toStdString(),
                 MessageText(Msg::ActivateCookiesManager, kLanguageFrench));
        QCOMPARE(dialog.OkButton()->text().toStdString(), MessageText(Msg::OK, kLanguageFrench));
    }

    void optionsOpenWhereTheCallerAsks_data()
    {
        // Each caller name must open the Options dialog on a given page, with a frame to blink or
        // none. Every row expects the dialog to open collapsed.
        QTest::addColumn<QString>("caller");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("blink");
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("affinity warning") << "processors" << 3 << int(TBlinkTarget::Processors) << true;
        QTest::newRow("thread warning") << "threads" << 3 << int(TBlinkTarget::Threads) << true;
        QTest::newRow("scanning launcher") << "scanning" << 10 << int(TBlinkTarget::None) << true;
        QTest::newRow("collecting launcher") << "collecting" << 15 << int(TBlinkTarget::None) << true;
    }
    void optionsOpenWhereTheCallerAsks()
    {
        QFETCH(QString, caller);
        QFETCH(int, page);
        QFETCH(int, blink);
        QFETCH(bool, collapsed);
        TApplication app;
        int seenPage = 0;
        int seenBlink = -1;
        bool seenCollapsed = false;
        // OpenOptionsDialog runs a modal dialog and does not return while it is open. So it is
        // called from a zero-delay timer inside ServeUntil's loop. The nested 50 ms timer is
        // queued first, so it fires inside the dialog's loop, reads its state and closes it.
        QTimer::singleShot(0, &app.Window(), [&] {
            QTimer::singleShot(50, &app.Window(), [&] {
                auto *dialog = qobject_cast<TOptionsDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                seenPage = dialog->CurrentPage();
                seenBlink = int(dialog->Blink());
                seenCollapsed = dialog->Collapsed();
                dialog->CloseButton()->click();
            });
            app.Window().UserInterface().OpenOptionsDialog(caller.toStdString());
        });
        // seenPage starts at 0, which no row expects, so a non-zero page means the inner timer
        // found the dialog and read it.
        QVERIFY(ServeUntil([&] { return seenPage != 0; }));
        QCOMPARE(seenPage, page);
        QCOMPARE(seenBlink, blink);
        QCOMPARE(seenCollapsed, collapsed);
    }

    void optionsBlinkTheFrameOfTheWarningUntilClosed()
    {
        TApplication app;
        TOptionsDialog dialog(app.Options(), app.Window().UserInterface());
        // Prepare takes the opening the threads caller maps to, which makes the Threads frame the
        // one that blinks once the dialog is shown.
        dialog.Prepare(OptionsOpeningFor("threads"));
        dialog.show();
        QWidget *frame = dialog.BlinkFrame(TBlinkTarget::Threads);
        QVERIFY(frame);
        // Reads the dynamic property lit. A widget without that property reads as false, since an
        // invalid QVariant converts to false.
        auto lit = [](QWidget *blinking) { return blinking->property("lit").toBool(); };
        // The controls below the frame: where they are while it is off.
        QWidget *below = dialog.Control("ThreadsBooster");
        QVERIFY(below);
        // A whole blink first, so that the dialog's first layout is done.
        QVERIFY(ServeUntil([&] { return lit(frame); }));
        QVERIFY(ServeUntil([&] { return !lit(frame); }));
        // The off-state geometry is taken only after a full on-off cycle, when the first layout
        // has settled.
        const QRect placeOff = below->geometry();
        const QRect frameOff = frame->geometry();
        QVERIFY(ServeUntil([&] { return lit(frame); }));
        // Drawn without moving anything.
        QCOMPARE(below->geometry(), placeOff);
        QCOMPARE(frame->geometry(), frameOff);
        QVERIFY(ServeUntil([&] { return !lit(frame); }));
        // Only the requested frame blinks. The Processors frame stays dark the whole time.
        QVERIFY(!lit(dialog.BlinkFrame(TBlinkTarget::Processors)));
        // Closed in the middle of a visible blink: the frame goes.
        QVERIFY(ServeUntil([&] { return lit(frame); }));
        // Clicking Close while the frame is lit must turn it off at once; the check runs without
        // processing any further events.
        dialog.CloseButton()->click();
        QVERIFY(!lit(frame));
    }

    void optionsDependentControlsFollowTheirBox()
    {
        TApplication app;
        TOptionsDialog dialog(app.Options(), app.Window().UserInterface());
        dialog.show();
        // Checks the enabling chains. ProxyUse enables the server and password fields. SiteSlow
        // gates SiteSlowAdapt, which gates the max-factor group, and turning SiteSlow off also
        // unchecks SiteSlowAdapt.
        auto *proxy = qobject_cast<QCheckBox *>(dialog.Control("ProxyUse"));
        QVERIFY(proxy);
        QVERIFY(!proxy->isChecked());
        QVERIFY(!dialog.Control("ProxyServer")->isEnabled());
        proxy->click();
        QVERIFY(dialog.Control("ProxyServer")->isEnabled());
        QVERIFY(dialog.Control("ProxyPassword")->isEnabled());

        auto *slow = qobject_cast<QCheckBox *>(dialog.Control("SiteSlow"));
        auto *adapt = qobject_cast<QCheckBox *>(dialog.Control("SiteSlowAdapt"));
        // A click toggles the box, so each box is clicked only when it is unchecked. The default
        // state is not assumed either way.
        if (!slow->isChecked())
            slow->click();
        if (!adapt->isChecked())
            adapt->click();
        QVERIFY(dialog.Control("SiteSlowAdaptMaxFactor:group")->isEnabled());
        slow->click();
        QVERIFY(!adapt->isChecked());
        QVERIFY(!adapt->isEnabled());
        QVERIFY(!dialog.Control("SiteSlowAdaptMaxFactor:group")->isEnabled());
    }

    void optionsProcessorBoxesNameTheirBit()
    {
        TApplication app;
        TOptionsDialog dialog(app.Options(), app.Window().UserInterface());
        // Control also takes an index: each of the first 16 affinity boxes must exist and carry
        // its own index in its caption, from "CPU 0" to "CPU 15".
        for (int cpu = 0; cpu < 16; ++cpu) {
            auto *box = qobject_cast<QCheckBox *>(dialog.Control("AffinityMask", cpu));
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("CPU %1").arg(cpu));
        }
    }

    void optionsRefuseAPortThatIsNotANumber()
    {
        TApplication app;
        // The answerer records the instructions of the message dialogs the code raises and answers
        // them, so none of them blocks the test.
        TDialogAnswerer answerer;
        TOptionsDialog dialog(app.Options(), app.Window().UserInterface());
        dialog.show();
        auto *port = qobject_cast<QLineEdit *>(dialog.Control("ProxyPort"));
        const QString before = port->text();
        port->setText(QStringLiteral("80a"));
        // setText never emits editingFinished, so the signal is sent by hand to run the dialog's
        // check. A refused value puts the field back to its former text.
        emit port->editingFinished();
        QCOMPARE(port->text(), before);
        // value(0) gives an empty string when no dialog was raised, so the comparison fails rather
        // than indexing an empty list.
        QCOMPARE(answerer.instructions.value(0).toStdString(), MessageText(Msg::ProxyPortTitle));
    }

    void optionsApplyWritesAndTheWindowFollowsTheLanguage()
    {
        TApplication app;
        TOptionsDialog dialog(app.Options(), app.Window().UserInterface());
        bool applied = false;
        // The handler runs on Apply and relabels the main window. Together with the assertions
        // this checks that Apply writes the option, switches the language, and that the dialog and
        // the window both read in French afterwards.
        dialog.SetAppliedHandler([&] {
            applied = true;
            app.Window().Relabel();
        });
        dialog.show();
        qobject_cast<QSpinBox *>(dialog.Control("AgentRetry"))->setValue(9);
        // setCurrentIndex takes kLanguageFrench directly, relying on the Language list being in
        // the order of the language constants.
        qobject_cast<QComboBox *>(dialog.Control("Language"))->setCurrentIndex(kLanguageFrench);
        // The spin box change is not yet in the options: values are written only on Apply.
        QCOMPARE(app.Options().Integer(Opt::AgentRetry) == 9, false);
        dialog.ApplyButton()->click();
        QVERIFY(applied);
        QCOMPARE(app.Options().Integer(Opt::AgentRetry), 9);
        QCOMPARE(CurrentLanguage(), kLanguageFrench);
        QCOMPARE(dialog.windowTitle().toStdString(), MessageText(Msg::Options, kLanguageFrench));
        QCOMPARE(dialog.ApplyButton()->text().toStdString(), MessageText(Msg::Apply, kLanguageFrench));
        QCOMPARE(app.Window().Action(TCommand::AddSite)->text().toStdString(),
                 MessageText(Msg::AddSite, kLanguageFrench));
    }

    void optionsNeverShowThePasswordBack()
    {
        TApplication app;
        TOptionsDialog dialog(app.Options(), app.Window().UserInterface());
        dialog.show();
        // ProxyUse is clicked first, since the server and password fields stay disabled without
        // it.
        qobject_cast<QCheckBox *>(dialog.Control("ProxyUse"))->click();
        auto *host = qobject_cast<QLineEdit *>(dialog.Control("ProxyServer"));
        host->setText(QStringLiteral("proxy.example.org"));
        // setText never emits textEdited, so the signal is sent by hand for the dialog to count
        // the field as edited.
        emit host->textEdited(host->text());
        auto *password = qobject_cast<QLineEdit *>(dialog.Control("ProxyPassword"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        password->setText(QStringLiteral("hidden-one"));
        emit password->textEdited(password->text());
        // After Apply the password is stored, but the field is emptied and its placeholder says
        // the stored password is unchanged, so the value is never shown back.
        dialog.ApplyButton()->click();
        QCOMPARE(app.Options().String(Opt::ProxyPassword), std::string("hidden-one"));
        QVERIFY(password->text().isEmpty());
        QCOMPARE(password->placeholderText().toStdString(), MessageText(Msg::StoredPasswordUnchanged));
    }

    // The politeness controls of the Walking page, driven by keys: each
    // writes its option on Apply; a token robots.txt cannot name is refused
    // with a warning, and nothing is written.
    void optionsPolitenessControlsWriteTheirOptions()
    {
        TApplication app;
        TOptionsDialog dialog(app.Options(), app.Window().UserInterface());
        dialog.show();
        // Waits for the window to be exposed so that key and mouse events reach laid-out widgets.
        // Page 8 holds the politeness controls.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.ShowPage(8);
        auto *mode = qobject_cast<QComboBox *>(dialog.Control("RobotsMode"));
        auto *token = qobject_cast<QLineEdit *>(dialog.Control("RobotsAgentToken"));
        auto *sitemaps = qobject_cast<QCheckBox *>(dialog.Control("SitemapUse"));
        auto *modern = qobject_cast<QCheckBox *>(dialog.Control("ModernLinkSources"));
        auto *check = qobject_cast<QCheckBox *>(dialog.Control("CheckCollectedLinks"));
        QVERIFY(mode && token && sitemaps && modern && check);
        QVERIFY(mode->isVisible() && token->isVisible() && sitemaps->isVisible() && modern->isVisible() &&
                check->isVisible());
        // The mnemonic ampersand is removed before the caption is compared.
        QCOMPARE(check->text().remove(QLatin1Char('&')), QStringLiteral("Check the collected links"));
        QVERIFY(!check->isChecked());
        // The mode starts at index 0 and item 1 is the report-only choice, which the Down key
        // below selects.
        QCOMPARE(mode->currentIndex(), 0);
        QCOMPARE(token->text(), QStringLiteral("Skiffmark"));
        QCOMPARE(mode->itemText(1).toStdString(), MessageText(Msg::RobotsReportOnly));

        mode->setFocus();
        // Down moves the combo from 0 to 1, which Apply writes as RobotsMode 1.
        QTest::keyClick(mode, Qt::Key_Down);
        token->setFocus();
        // selectAll lets the typed token replace the default one instead of being appended to it.
        token->selectAll();
        QTest::keyClicks(token, QStringLiteral("Polite-Bot"));
        sitemaps->setFocus();
        QTest::keyClick(sitemaps, Qt::Key_Space);
        modern->setFocus();
        QTest::keyClick(modern, Qt::Key_Space);
        // Clicked at x 8, halfway down, a point inside the box's left part.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
        QVERIFY2(!app.Options().Boolean(Opt::CheckCollectedLinks), "nothing written before Apply");
        dialog.ApplyButton()->click();
        // Apply writes all five controls at once.
        QCOMPARE(app.Options().Integer(Opt::RobotsMode), 1);
        QCOMPARE(app.Options().String(Opt::RobotsAgentToken), std::string("Polite-Bot"));
        QVERIFY(app.Options().Boolean(Opt::SitemapUse));
        QVERIFY(app.Options().Boolean(Opt::ModernLinkSources));
        QVERIFY(app.Options().Boolean(Opt::CheckCollectedLinks));

        token->setFocus();
        token->selectAll();
        // Second round: a token holding a space and a slash, the mode moved down again, and page 1
        // shown, so the refusal has to bring page 8 back.
        QTest::keyClicks(token, QStringLiteral("Polite Bot/2"));
        mode->setFocus();
        QTest::keyClick(mode, Qt::Key_Down);
        dialog.ShowPage(1);
        {
            TDialogAnswerer ok;
            dialog.ApplyButton()->click();
            // Apply raises exactly one dialog, the invalid-token warning, answered by the scoped
            // answerer.
            QCOMPARE(ok.instructions, QStringList{QString::fromStdString(MessageText(Msg::RobotsTokenInvalid))});
        }
        QCOMPARE(dialog.CurrentPage(), 8);
        QCOMPARE(app.Options().String(Opt::RobotsAgentToken), std::string("Polite-Bot"));
        // The stored token is still the first one as well: a refused token blocks the whole Apply.
        QCOMPARE(app.Options().Integer(Opt::RobotsMode), 1);  // nothing written while the token is refused
    }

    // The Politeness page of a site's settings: each control reaches the
    // site's settings on OK; a bad token keeps the dialog open with a warning.
    void sitePolitenessControlsReachTheSiteSettings()
    {
        TApplication app;
        TSiteDialog request = SiteRequest(app.Options(), TSiteDialogMode::Edit, "http://www.site.example/");
        TSiteSettingsDialog dialog(app.Options(), app.Window().UserInterface(), request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Four tabs, with the Politeness tab last, at index 3.
        QCOMPARE(dialog.Pages()->count(), 4);
        QCOMPARE(dialog.Pages()->tabText(3).remove(QLatin1Char('&')).toStdString(), MessageText(Msg::PolitenessTab));
        dialog.Pages()->setCurrentIndex(3);
        QComboBox *mode = dialog.ChoiceBox(TSiteField::RobotsMode);
        QLineEdit *token = dialog.RobotsTokenField();
        QCheckBox *sitemaps = dialog.CheckBox(TSiteField::SitemapUse);
        QCheckBox *modern = dialog.CheckBox(TSiteField::ModernLinkSources);
        QCheckBox *check = dialog.CheckBox(TSiteField::CheckCollectedLinks);
        QVERIFY(mode && token && sitemaps && modern && check);
        QVERIFY(mode->isVisible() && token->isVisible() && check->isVisible());
        QCOMPARE(check->text().remove(QLatin1Char('&')), QStringLiteral("Check the collected links"));
        QCOMPARE(token->text(), QStringLiteral("Skiffmark"));

        mode->setFocus();
        // Two Downs take the mode to 2, the value Finish writes below.
        QTest::keyClick(mode, Qt::Key_Down);
        QTest::keyClick(mode, Qt::Key_Down);
        token->setFocus();
        token->selectAll();
        // A token with spaces, which OK must refuse.
        QTest::keyClicks(token, QStringLiteral("not a token"));
        QTest::mouseClick(sitemaps, Qt::LeftButton, {}, QPoint(8, sitemaps->height() / 2));
        QTest::mouseClick(modern, Qt::LeftButton, {}, QPoint(8, modern->height() / 2));
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
        {
            TDialogAnswerer ok;
            // Page 0 is shown before OK, so the refusal has to switch back to the Politeness tab.
            dialog.Pages()->setCurrentIndex(0);
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
            QCOMPARE(ok.instructions, QStringList{QString::fromStdString(MessageText(Msg::RobotsTokenInvalid))});
        }
        // The refusal keeps the dialog open on the Politeness tab, with what was entered.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.Pages()->currentIndex(), 3);
        // selectAll again, so the valid token replaces the refused one.
        token->selectAll();
        QTest::keyClicks(token, QStringLiteral("Polite_Bot"));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Finish is called after the dialog has closed, to copy the accepted values into request.
        dialog.Finish(true, request);
        QCOMPARE(request.settings.RobotsMode, 2);
        QCOMPARE(request.settings.RobotsAgentToken, std::string("Polite_Bot"));
        QVERIFY(request.settings.SitemapUse);
        QVERIFY(request.settings.ModernLinkSources);
        QVERIFY(request.settings.CheckCollectedLinks);
    }

    void optionsResetAsksFirst()
    {
        TApplication app;
        // AgentRetry is set to 17 so that a reset shows up as a change, here back to 3.
        app.Options().SetParameter(Opt::AgentRetry, std::int32_t{17});
        TOptionsDialog dialog(app.Options(), app.Window().UserInterface());
        dialog.show();
        {
            // A No answer leaves every option as it was. The answerer is scoped so that the Yes
            // answerer below handles the next question.
            TDialogAnswerer no(kAnswerNo);
            dialog.ResetOptions();
            QCOMPARE(app.Options().Integer(Opt::AgentRetry), 17);
        }
        TDialogAnswerer yes(kAnswerYes);
        dialog.ResetOptions();
        // Yes resets the options: AgentRetry returns to 3 and Version to the first-launch value.
        QCOMPARE(app.Options().Integer(Opt::AgentRetry), 3);
        QCOMPARE(app.Options().String(Opt::Version), std::string(TOptions::kFirstLaunchVersion));
        // The confirmation is identified by its title among the instructions recorded.
        QVERIFY(yes.instructions.contains(QString::fromStdString(MessageText(Msg::ResetOptionsTitle))));
    }

    // 10. The several-sites dialog of an import: Escape does what its
    //     disabled Cancel does, nothing; OK imports with the settings typed.
    void importsSettingsDialogIgnoresEscapeWhileCancelIsDisabled()
    {
        TApplication app;
        test::TTempDirectory folder;
        const std::string list = folder.File("sites.txt");
        // The chosen file lists two sites, one per line.
        std::ofstream(list) << "http://one.example/\nhttp://two.example/\n";
        app.Window().UserInterface().SetFileChooser([&](const TFileChoice &) { return std::optional(list); });
        // Turning off the several-site alert keeps a message dialog from coming up before the
        // settings dialog.
        app.Options().SetParameter(Opt::AlertOnMultiSite, false);
        bool escaped = false;
        QTimer driver;
        // First tick: Cancel must be disabled, Retry is set to 9 and Escape is pressed, and the
        // dialog must stay up. Every later tick presses OK.
        connect(&driver, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<TSiteSettingsDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (!escaped) {
                QVERIFY(!dialog->CancelButton()->isEnabled());
                dialog->SpinBox(TSiteField::Retry)->setValue(9);
                // Escape on a QDialog normally rejects it. Here it must leave the dialog open with
                // the typed value.
                QTest::keyClick(dialog, Qt::Key_Escape);
                escaped = true;
                QVERIFY(dialog->isVisible());  // still there, with what was typed
                return;
            }
            dialog->OkButton()->click();
        });
        driver.start(30);
        // trigger() returns only once the import is done.
        app.Window().Action(TCommand::ImportSites)->trigger();
        QVERIFY(escaped);
        QCOMPARE(app.Workspace().SiteList().RowCount(), std::size_t{2});
        // Row 1 is the second imported site: it carries Retry 9 too, so the typed value reaches
        // every imported site and not just the first.
        QCOMPARE(app.Workspace().SiteList().Row(1).site->Capabilities.AgentRetry, 9);
    }

    // 10. The URL field completes from the history in a list under it, and
    //     what the user typed is what OK takes.
    void siteAddressCompletesInAListNeverInline()
    {
        TApplication app;
        // The history entry the typed prefix should match.
        app.Options().UrlHistory().Add("http://host.example/page1.html");
        TSiteDialog request = SiteRequest(app.Options(), TSiteDialogMode::Add);
        TSiteSettingsDialog dialog(app.Options(), app.Window().UserInterface(), request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit *edit = dialog.UrlField()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        // Typing a prefix of the history entry must leave the text exactly as typed, with nothing
        // completed inline.
        QTest::keyClicks(edit, QStringLiteral("http://host.example/"));
        QCOMPARE(edit->text(), QStringLiteral("http://host.example/"));
        QCompleter *completer = dialog.UrlField()->completer();
        QCOMPARE(completer->completionMode(), QCompleter::PopupCompletion);
        QVERIFY(completer->popup()->isVisible());
        // The match is offered only in the popup list under the field.
        QCOMPARE(completer->currentCompletion(), QStringLiteral("http://host.example/page1.html"));
        // The popup is closed before OK so that the field keeps the typed prefix, which Finish
        // must take as the URL.
        completer->popup()->hide();
        dialog.OkButton()->click();
        dialog.Finish(true, request);
        QCOMPARE(request.url, std::string("http://host.example/"));
    }

    // 10. Opening a site's settings lowers its limits to the allowed maxima,
    //     even when the dialog is left with Escape.
    void siteLimitsAreClampedEvenWhenTheDialogIsCancelled()
    {
        TApplication app;
        app.Options().SetParameter(Opt::WalkerAllowedMaxSite, std::int32_t{50});
        app.Options().SetParameter(Opt::WalkerAllowedMaxPage, std::int32_t{10});
        app.AddSite("http://www.site.example/");
        // A reference into the site list, so the limits lowered by opening the dialog are seen
        // here directly.
        TSiteWalkerCapabilities &settings = app.Workspace().SiteList().Row(0).site->Capabilities;
        settings.WalkerDefaultMaxSite = 80;
        settings.WalkerDefaultMaxPage = 15;
        // The window is shown and exposed so that the site row has a real rectangle to click.
        app.Window().showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(&app.Window()));
        int shown = 0;
        QTimer driver;
        // Each tick that finds the settings dialog counts it and leaves with Escape.
        connect(&driver, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<TSiteSettingsDialog *>(QApplication::activeModalWidget())) {
                ++shown;
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        driver.start(30);
        QTreeView *sites = app.Window().SiteView();
        const QPoint row = sites->visualRect(sites->model()->index(0, 0)).center();
        // A double-click: the first click selects the row, the second opens it.
        QTest::mouseClick(sites->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(sites->viewport(), Qt::LeftButton, {}, row);
        // Waits until exactly one dialog has been seen and none is open any more.
        QVERIFY(ServeUntil([&] { return shown == 1 && !QApplication::activeModalWidget(); }));
        // Limits of 80 and 15 come back as the allowed 50 and 10, even though the dialog was left
        // with Escape.
        QCOMPARE(settings.WalkerDefaultMaxSite, 50);
        QCOMPARE(settings.WalkerDefaultMaxPage, 10);
        test::TTempDirectory folder;
        TDialogAnswerer answerer;
        // The session is saved with an answerer set, so any dialog the save raises is answered.
        // The saved site list must carry the lowered 50.
        QVERIFY(app.Workspace().Session().SaveSessionFile(folder.File("clamped.zolx")));
        QCOMPARE(app.Workspace().SiteList().Sites(false).front().settings.WalkerDefaultMaxSite, 50);
    }

    // 11. The expander of a task dialog: the catalogue's captions in the
    //     interface's language; "Reset options" shows its text at a width
    //     that reads before the details are opened.
    void taskDialogDetailsAreTheCataloguesAndTheTextIsNotSqueezed()
    {
        TApplication app;
        SetLanguage(kLanguageFrench);
        // The confirmation raised by Reset is checked in French. The language is reset by hand at
        // the end as well.
        TOptionsDialog dialog(app.Options(), app.Window().UserInterface());
        dialog.show();
        QString before, after;
        int contentWidth = 0, contentLines = 0;
        QTimer driver;
        // Acts only on the first tick that finds a task dialog: it measures the content label,
        // reads the toggle text, clicks it, reads it again and rejects. Once before is set, later
        // ticks do nothing.
        connect(&driver, &QTimer::timeout, this, [&] {
            auto *task = qobject_cast<TTaskDialogWindow *>(QApplication::activeModalWidget());
            if (!task || !before.isEmpty())
                return;
            auto *content = task->findChild<QLabel *>(QStringLiteral("TaskContent"));
            contentWidth = content->width();
            // Line count is the label height divided by its line spacing: 80 px at 16 px a line
            // gives 5, the most the test allows.
            contentLines = content->height() / content->fontMetrics().lineSpacing();
            auto *toggle = task->findChild<QToolButton *>(QStringLiteral("TaskDetailsToggle"));
            before = toggle->text();
            QTest::mouseClick(toggle, Qt::LeftButton);
            after = toggle->text();
            task->reject();
        });
        driver.start(30);
        // The click returns only after the task dialog is rejected, so the values are set when the
        // checks run.
        dialog.ResetButton()->click();
        QCOMPARE(before.toStdString(), MessageText(Msg::MoreInformation, kLanguageFrench));
        QCOMPARE(after.toStdString(), MessageText(Msg::HideInformation, kLanguageFrench));
        QVERIFY2(contentWidth >= 380, qPrintable(QString::number(contentWidth)));
        QVERIFY2(contentLines <= 5, qPrintable(QString::number(contentLines)));
        SetLanguage(kLanguageEnglish);
    }

    // 12. A port of 0 or 70000 is refused with the range it must be in.
    void optionsRefuseAPortOutsideItsRangeAndSaySo_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("notANumber");
        // 0 and 70000 are numbers the range check refuses. 80a is refused as not a number too, so
        // only its message adds the number-expected text.
        QTest::newRow("0") << QStringLiteral("0") << false;
        QTest::newRow("70000") << QStringLiteral("70000") << false;
        QTest::newRow("80a") << QStringLiteral("80a") << true;
    }

    void optionsRefuseAPortOutsideItsRangeAndSaySo()
    {
        QFETCH(QString, typed);
        QFETCH(bool, notANumber);
        TApplication app;
        TOptionsDialog dialog(app.Options(), app.Window().UserInterface());
        dialog.show();
        // Page 5 holds the proxy fields, and ProxyUse is clicked so the port field is enabled.
        dialog.ShowPage(5);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        qobject_cast<QCheckBox *>(dialog.Control("ProxyUse"))->click();
        auto *port = qobject_cast<QLineEdit *>(dialog.Control("ProxyPort"));
        const QString before = port->text();
        QString content;
        QTimer reader;
        // The timer reads the warning text and accepts the dialog, so the Tab below returns.
        connect(&reader, &QTimer::timeout, this, [&] {
            if (auto *task = qobject_cast<TTaskDialogWindow *>(QApplication::activeModalWidget())) {
                content = task->findChild<QLabel *>(QStringLiteral("TaskContent"))->text();
                task->accept();
            }
        });
        reader.start(30);
        port->setFocus();
        port->selectAll();
        QTest::keyClicks(port, typed);
        QTest::keyClick(port, Qt::Key_Tab);  // leaving the field checks it
        QVERIFY(ServeUntil([&] { return !content.isEmpty(); }));
        // The refused value is undone, and the field keeps its former port.
        QCOMPARE(port->text(), before);
        // The range text must appear in every case, matched as DialogText gives it.
        QVERIFY2(content.contains(DialogText(MessageText(Msg::PortRange))), qPrintable(content));
        QCOMPARE(content.contains(DialogText(MessageText(Msg::NumberExpected))), notANumber);
    }

    void addSiteGoesThroughTheSettingsDialog()
    {
        TApplication app;
        // AddSite opens the settings dialog modally. The driver types the URL, sets Retry to 7 and
        // clicks OK, and the single new row must carry both.
        TSiteDialogDriver driver(QStringLiteral("http://added.example/"));
        app.Window().Action(TCommand::AddSite)->trigger();
        QCOMPARE(driver.shown, 1);
        QCOMPARE(app.Workspace().SiteList().RowCount(), std::size_t{1});
        QCOMPARE(app.Workspace().SiteList().Row(0).site->URL, std::string("http://added.example/"));
        QCOMPARE(app.Workspace().SiteList().Row(0).site->Capabilities.AgentRetry, 7);
    }
};

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
