// Renders the windows into PNG pictures for people to look at, on a screen
// of 1280 x 800: during and after a walk of a test site on 127.0.0.1, the
// statistics, a filtered result list with its Found on pane, the splash;
// and in a folder per colour scheme, in English and in French, every
// window and dialog: the main window, every page of the Options dialog, the
// site settings dialog for one site and for several, the export wizard in
// each of its modes, the rule list window, the rule editor and its tester,
// task dialogs, the dialogs of the software update against a local update
// server, the About and What's-new boxes.
//   skiffmark_screenshots FOLDER
#include "core/crawl/SiteWalker.h"
#include "core/i18n/Messages.h"
#include "core/rules/RuleLists.h"
#include "core/text/Format.h"
#include "core/update/Sha256.h"
#include "core/update/UpdateUnit.h"
#include "gui/app/AboutBox.h"
#include "gui/app/ApplicationShell.h"
#include "gui/app/SplashScreen.h"
#include "gui/app/WhatsNewBox.h"
#include "gui/dialogs/ExportWizardDialog.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/dialogs/SiteSettingsDialog.h"
#include "gui/main/MainWindow.h"
#include "gui/platform/QtUserInterface.h"
#include "gui/rules/RuleEditor.h"
#include "gui/rules/RuleListWindow.h"
#include "gui/widgets/ColorScheme.h"
#include "gui/widgets/RibbonBar.h"
#include "gui/widgets/TaskDialog.h"
#include "support/TempHive.h"
#include "support/TestSite.h"
#include "support/UpdateServer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <deque>

using namespace skiffmark;

namespace {

// Runs the event loop for at least the given time. Each pass handles events for up to 20 ms, then
// sleeps 5 ms, so timers, repaints and events posted from other threads are handled while the
// caller waits. Every pause in this tool before a picture goes through it.
void Pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Creates the folder and any missing parents, then saves what the widget paints as
// folder/name.png, replacing any file of that name. The path is printed and stdout flushed, so a
// caller reading the output sees each picture as soon as it is written.
void Save(QWidget &widget, const QString &folder, const QString &name)
{
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    std::printf("%s/%s.png\n", folder.toLocal8Bit().constData(), name.toLocal8Bit().constData());
    std::fflush(stdout);
}

// A small site to walk: an index of pages with links of every kind.
void FillSite(test::TTestSite &site)
{
    // The index has a heading, twelve page links, then one link each of mail, PDF, image, MP3, FTP
    // and Skype addresses.
    std::string index = "<html><body><h1>Test site</h1>";
    for (int i = 0; i < 12; ++i)
        index += "<a href=\"/page" + std::to_string(i) + ".html\">page " + std::to_string(i) + "</a> ";
    index += "<a href=\"mailto:contact@site.example\">mail</a> <a href=\"/files/report.pdf\">pdf</a> "
             "<img src=\"/images/logo.png\"> <a href=\"/music/theme.mp3\">mp3</a> <a "
             "href=\"ftp://files.example/x.zip\">zip</a>"
             "<a href=\"skype:someone\">skype</a></body></html>";
    site.Html("/", index);
    // Each of the twelve pages links to 30 item pages and one .doc file; this function gives none
    // of those addresses a page of its own.
    for (int i = 0; i < 12; ++i) {
        std::string page = "<html><body>";
        for (int k = 0; k < 30; ++k)
            page += "<a href=\"/page" + std::to_string(i) + "/item" + std::to_string(k) + ".html\">item</a> ";
        page += "<a href=\"/doc" + std::to_string(i) + ".doc\">doc</a></body></html>";
        site.Html("/page" + std::to_string(i) + ".html", page);
    }
    // Started only after every page is registered.
    site.Start();
}

}  // namespace

// The update's dialogs as the update unit makes them: each is shown, pictured
// under the next name (an empty name: not pictured), then answered as a user
// would; a progress dialog is pictured once its bar has moved far enough.
class TPicturingInterface final : public TUserInterface {
public:
    // The owner becomes the parent of every dialog this interface shows; pictures go into folder.
    TPicturingInterface(QWidget *owner, QString folder) : m_owner(owner), m_folder(std::move(folder)) {}

    // Shows the dialog and pumps 80 ms for layout, then unfolds its details if it has the toggle
    // and pumps 100 ms more before the picture. The answer comes from the front of answers, or
    // kAnswerOK once that queue is empty. Each dialog consumes one entry of names and at most one
    // of answers.
    TDialogAnswer ShowTaskDialog(const TTaskDialog &dialog) override
    {
        TTaskDialogWindow window(dialog, m_owner);
        window.show();
        Pump(80);
        // A cause under the details is pictured unfolded.
        if (auto *toggle = window.findChild<QToolButton *>(QStringLiteral("TaskDetailsToggle")))
            toggle->click();
        Pump(100);
        Picture(window);
        // With answers = {kFirstCommandButton}, the first task dialog picks its first command and
        // every later one gets OK.
        const int answer = answers.empty() ? kAnswerOK : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return {answer, false};
    }
    // Takes the threshold from the front of pictureAt, or 50 when that queue is empty. It waits
    // until the progress reaches the threshold or 20 s pass, pumps 60 ms, then takes the picture.
    // With pictureAt = {60, 100, 40}, the first three progress dialogs are pictured at 60, 100 and
    // 40.
    TDialogAnswer ShowProgressDialog(const TProgressDialog &dialog) override
    {
        TTaskDialogWindow window(dialog.dialog, m_owner);
        window.SetProgressSource(dialog.progress, 20);
        if (dialog.footer)
            window.SetFooterSource([footer = dialog.footer] { return DialogText(footer()); });
        window.show();
        const int shownAt = pictureAt.empty() ? 50 : pictureAt.front();
        if (!pictureAt.empty())
            pictureAt.pop_front();
        QElapsedTimer timer;
        timer.start();
        while (dialog.progress() < shownAt && timer.elapsed() < 20000)
            Pump(10);
        Pump(60);
        Picture(window);
        // cancelNext cancels one progress dialog right after its picture, then clears itself so
        // later dialogs run to their end.
        if (cancelNext) {
            cancelNext = false;
            return {kAnswerCancel, false};
        }
        // Waits until the progress goes past 100. The timer is not restarted, so the 60 s limit
        // counts from when the dialog was shown, including the first wait.
        while (dialog.progress() <= 100 && timer.elapsed() < 60000)
            Pump(10);
        return {kAnswerOK, false};
    }
    // The update's other requests are all refused or answered with nothing: no file, no settings
    // edit, no clipboard, no address opened.
    std::optional<std::string> ChooseFile(const TFileChoice &) override { return std::nullopt; }
    bool EditSiteSettings(TSiteDialog &) override { return false; }
    void OpenOptionsDialog(const std::string &) override {}
    bool SetClipboardText(const std::string &) override { return false; }
    std::optional<std::string> ClipboardText() override { return std::nullopt; }
    bool OpenAddress(const std::string &) override { return false; }

    // One name per pictured dialog, task or progress alike, in the order the dialogs come; an
    // empty name is consumed but saves nothing.
    std::deque<QString> names;
    // Answers of task dialogs, front first.
    std::deque<int> answers;
    // Progress thresholds of progress dialogs, front first.
    std::deque<int> pictureAt;
    bool cancelNext = false;

private:
    // The front name is popped even when it is empty, so the queue stays aligned with the sequence
    // of dialogs.
    void Picture(QWidget &window)
    {
        const QString name = names.empty() ? QString() : names.front();
        if (!names.empty())
            names.pop_front();
        if (!name.isEmpty())
            Save(window, m_folder, name);
    }

    // Not owned: it only parents the dialogs.
    QWidget *m_owner;
    QString m_folder;
};

// Every host callback is a no-op, except the two that pump events for 10 ms so the window keeps
// painting and queued events run during the update's work.
class TQuietUpdateHost final : public TUpdateHost {
public:
    void SetRibbonEnabled(bool) override {}
    void BeginSilentCheck() override {}
    void ShowSilentCheckProgress(int) override { Pump(10); }
    void EndSilentCheck() override {}
    void RefreshViews() override {}
    void LetEventsRun() override { Pump(10); }
    void RequestClose() override {}
    void ShowWhatsNew() override {}
};

// The update's dialogs in the current language, each name ending in suffix.
void PictureUpdateDialogs(TMainWindow &window, TOptions &options, const QString &folder, const QString &suffix)
{
    // A local update server with releases R001 and R003; the installer of R003 is the script
    // MarkerScript builds for the server folder's installed path.
    test::TUpdateServer server;
    server.Publish("R001", "old", "old");
    server.Publish("R003", test::TUpdateServer::MarkerScript(server.Folder() + "/installed"), "at exit", "--quiet");
    server.Start();
    // A document naming only release R002; the check against it is pictured as "update-none".
    server.Site().Page(
        "/current.xml",
        test::TTestPage(200, "<software name=\"Skiffmark 3.7\">\n<release><id>R002</id></release>\n</software>",
                        "text/xml"));
    // A copy of the server's document in which the installer's SHA-256 is replaced by the digest
    // of another text; the download against it is pictured as "update-download-error".
    std::string tampered = server.Document();
    const std::string digest = Sha256Hex(test::TUpdateServer::MarkerScript(server.Folder() + "/installed"));
    tampered.replace(tampered.find(digest), digest.size(), Sha256Hex("another installer"));
    server.Site().Page("/tampered.xml", test::TTestPage(200, tampered, "text/xml"));
    // Captured by reference in the settings lambda, so each call of it builds the address from the
    // document set at that moment; the assignments below switch documents between checks.
    std::string document = "/Skiffmark.xml";
    auto settings = [&] {
        TUpdateSettings update = server.Settings();
        update.documentAddress = server.Site().URL(document);
        update.language = CurrentLanguage();
        // Slow enough for the bars to be seen moving.
        update.pause = [](std::chrono::milliseconds length) {
            QThread::msleep(static_cast<unsigned long>(length.count() / 4));
        };
        return update;
    };
    options.SetParameter(Opt::AutoUpdateRT, std::int32_t{10});
    TPicturingInterface ui(&window, folder);
    TQuietUpdateHost host;
    TUpdateUnit unit(options, ui, host, settings);
    // Adds the suffix to each non-empty name and keeps empty names empty. With suffix "-fr", {"",
    // "update-none"} becomes {"", "update-none-fr"}.
    auto named = [&suffix](std::initializer_list<const char *> names) {
        std::deque<QString> list;
        for (const char *name : names)
            list.push_back(*name ? QLatin1String(name) + suffix : QString());
        return list;
    };

    // A full run: searching, the offer answered with its first command, the download and the
    // restart prompt. The three progress dialogs are pictured at 60, 100 and 40.
    ui.names = named({"update-searching", "update-offer", "update-downloading", "update-restart"});
    ui.pictureAt = {60, 100, 40};
    ui.answers = {kFirstCommandButton};
    unit.CheckForUpdate(true);
    unit.OnCloseRequest();

    // The same run with the first four dialogs unpictured and their progress dialogs pictured at
    // once. cancelNext is set only after the check, so the cancel falls on the next progress
    // dialog of the close request, and the fifth dialog is saved as "update-aborted".
    ui.names = named({"", "", "", "", "update-aborted"});
    ui.pictureAt = {0, 0, 0};
    ui.answers = {kFirstCommandButton};
    unit.CheckForUpdate(true);
    ui.cancelNext = true;
    unit.OnCloseRequest();

    // Three more checks, each against another document: one naming only R002, one the server does
    // not publish, and the tampered one.
    document = "/current.xml";
    ui.names = named({"", "update-none"});
    unit.CheckForUpdate(true);
    document = "/unreachable.xml";
    ui.names = named({"", "update-error"});
    unit.CheckForUpdate(true);
    document = "/tampered.xml";
    ui.names = named({"", "", "", "update-download-error"});
    ui.answers = {kFirstCommandButton};
    unit.CheckForUpdate(true);

    // The dialogs shown after an installation, with its progress dialog pictured at 50.
    ui.names = named({"update-setup", "update-welcome"});
    ui.pictureAt = {50};
    unit.RunPostInstallation([] {});
}

// A task dialog as the window would show it, pictured, its details unfolded when it has some.
void PictureTaskDialog(const TTaskDialog &dialog, QWidget *owner, const QString &folder, const QString &name)
{
    // Shows the dialog, unfolds its details if there is a toggle, pauses 80 ms before and after,
    // then saves it. The window is destroyed on return, so the dialog is never answered.
    TTaskDialogWindow window(dialog, owner);
    window.show();
    Pump(80);
    if (auto *toggle = window.findChild<QToolButton *>(QStringLiteral("TaskDetailsToggle")))
        toggle->click();
    Pump(80);
    Save(window, folder, name);
}

// The file choosers of the exports that offer several formats, as the
// commands open them: the list of file types shows what each offers.
void PictureExportChoosers(TMainWindow &window, const QString &folder, const QString &suffix)
{
    // Captured by reference below and set before each command, so the chooser saves its picture
    // under that command's name.
    QString name;
    // Replaces the program's file chooser. It builds the dialog as the program would, but forces
    // Qt's own dialog so its file type list can be found and grabbed. That list is opened unless a
    // folder is being chosen. It returns no file, so no export is written.
    window.UserInterface().SetFileChooser([&](const TFileChoice &choice) -> std::optional<std::string> {
        const auto chooser = MakeFileChooser(choice, &window);
        chooser->setOption(QFileDialog::DontUseNativeDialog);
        chooser->resize(900, 560);
        chooser->show();
        Pump(150);
        auto *types = chooser->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        if (types && !choice.folder)
            types->showPopup();
        Pump(150);
        // The open list of file types is a window of its own: painted over the dialog's picture.
        const QPixmap dialog = chooser->grab();
        QPixmap picture = dialog;
        if (types && types->view()->isVisible()) {
            QWidget *popup = types->view()->window();
            // The popup's place in the chooser's coordinates, where it may lie above or to the
            // left of the chooser.
            const QRect list(chooser->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->size());
            // Example: a 200 x 100 popup at (-20, 300) on a 900 x 560 chooser gives an area from x
            // -20, so the dialog is drawn at (20, 0) and the list at (0, 300). Anything the two
            // leave uncovered shows the window colour.
            const QRect all = chooser->rect().united(list);
            picture = QPixmap(all.size());
            picture.fill(chooser->palette().color(QPalette::Window));
            QPainter painter(&picture);
            painter.drawPixmap(-all.topLeft(), dialog);
            painter.drawPixmap(list.topLeft() - all.topLeft(), popup->grab());
            types->hidePopup();
        }
        QDir().mkpath(folder);
        picture.save(folder + QLatin1Char('/') + name + suffix + QStringLiteral(".png"));
        chooser->close();
        return std::nullopt;
    });
    // Each export command and its picture's name; the suffix is added when the picture is saved.
    const std::pair<TCommand, const char *> choosers[] = {
        {TCommand::ExportResultsXls, "chooser-workbook"},
        {TCommand::ExportResultsData, "chooser-data"},
        {TCommand::ExportHandoff, "chooser-handoff"},
    };
    for (const auto &[command, picture] : choosers) {
        name = QString::fromLatin1(picture);
        window.Action(command)->trigger();
    }
    // Sets an empty function as the chooser once the three pictures are taken.
    window.UserInterface().SetFileChooser({});
}

// Every window and dialog in the current scheme and language.
void PictureEveryWindow(TMainWindow &window, TOptions &options, const QString &folder, const QString &suffix)
{
    // Each picture is saved as name plus suffix. The order is the main window and its other ribbon
    // tabs, the export choosers, the statistics page and the result list, then the dialogs and the
    // update, which ends the set.
    Save(window, folder, QStringLiteral("main") + suffix);
    // The other tabs of the ribbon: their buttons' captions must fit too.
    for (int tab = 1; tab < window.Ribbon()->TabCount(); ++tab) {
        window.Ribbon()->SetCurrentTab(tab);
        Pump(80);
        Save(window, folder, QStringLiteral("main-tab-%1").arg(tab) + suffix);
    }
    window.Ribbon()->SetCurrentTab(0);
    PictureExportChoosers(window, folder, suffix);
    window.ResultPager()->setCurrentIndex(1);
    Pump(100);
    Save(window, folder, QStringLiteral("main-statistics") + suffix);
    window.ResultPager()->setCurrentIndex(0);
    // The links' statuses, then only the broken ones with the pages of the first.
    QTableView *results = window.ResultView();
    results->scrollToTop();
    results->selectRow(0);
    Pump(100);
    Save(window, folder, QStringLiteral("main-statuses") + suffix);
    window.BrokenLinksBox()->setChecked(true);
    while (window.ResultFilterRunning())
        Pump(20);
    results->selectRow(0);
    Pump(100);
    Save(window, folder, QStringLiteral("main-broken") + suffix);
    window.BrokenLinksBox()->setChecked(false);
    Pump(50);

    TOptionsDialog optionsDialog(options, window.UserInterface(), &window);
    optionsDialog.show();
    for (const TOptionsPage &page : OptionsPages()) {
        if (page.hidden)
            continue;
        optionsDialog.ShowPage(page.tag);
        Pump(80);
        // The tag is zero-padded to two digits: tag 3 gives "options-03".
        Save(optionsDialog, folder, QStringLiteral("options-%1").arg(page.tag, 2, 10, QLatin1Char('0')) + suffix);
    }
    optionsDialog.Prepare(OptionsOpeningFor("threads"));
    Pump(300);
    Save(optionsDialog, folder, QStringLiteral("options-collapsed") + suffix);
    optionsDialog.reject();

    // One site, then two whose values differ, on each page.
    TSiteDialog one;
    one.mode = TSiteDialogMode::Edit;
    one.caption = MessageText(Msg::EditSite);
    one.url = "http://www.site.example/index.html";
    one.settings = TSiteWalkerCapabilities::Create(options);
    // A copy of the one-site request whose group has two settings, the second differing on six
    // fields, so each page shows values that differ between sites.
    TSiteDialog several = one;
    several.group = {one.settings, one.settings};
    several.group[1].AgentRetry = 7;
    several.group[1].AgentCookiesManagerUse = !several.group[0].AgentCookiesManagerUse;
    several.group[1].WalkerDefaultDepthPage = several.group[0].WalkerDefaultDepthPage + 2;
    several.group[1].AcceptedPrototypes = "http|https|ftp";
    several.group[1].RobotsMode = kRobotsIgnore;
    several.group[1].RobotsAgentToken = "OtherBot";
    const struct {
        const TSiteDialog *request;
        const char *name;
    } kSiteForms[] = {{&one, "site-settings"}, {&several, "site-settings-group"}};
    for (const auto &form : kSiteForms) {
        TSiteSettingsDialog dialog(options, window.UserInterface(), *form.request, &window);
        dialog.show();
        const char *pages[] = {"misc", "collecting", "advanced", "politeness"};
        // The names are paired with page indices 0 to 3 in this order.
        for (int page = 0; page < 4; ++page) {
            dialog.Pages()->setCurrentIndex(page);
            Pump(100);
            Save(dialog, folder,
                 QString::fromLatin1(form.name) + QLatin1Char('-') + QLatin1String(pages[page]) + suffix);
        }
        dialog.reject();
    }

    const struct {
        TExportWizardMode mode;
        const char *name;
    } kModes[] = {{TExportWizardMode::ReportOnly, "wizard-report"},
                  {TExportWizardMode::ReportAndTemplate, "wizard-both"},
                  {TExportWizardMode::TemplateOnly, "wizard-template"}};
    for (const auto &mode : kModes) {
        TExportWizardDialog wizard(mode.mode, options.Templates(), true, &window);
        wizard.show();
        // Report-only and report-and-template select report row 2. Report-and-template then moves
        // to its next page, and it and template-only select template row 0. So the combined mode
        // takes all three steps.
        if (mode.mode != TExportWizardMode::TemplateOnly)
            wizard.SelectRow(wizard.ReportList(), 2);
        if (mode.mode == TExportWizardMode::ReportAndTemplate)
            wizard.NextButton()->click();
        if (mode.mode != TExportWizardMode::ReportOnly)
            wizard.SelectRow(wizard.TemplateList(), 0);
        Pump(100);
        Save(wizard, folder, QString::fromLatin1(mode.name) + suffix);
    }

    // The black list, under its caption in the current language.
    TRuleListWindow rules(options, window.UserInterface(), &window);
    rules.SetList(RuleList(TRuleListId::BlackList),
                  DialogText(MessageText(RuleListInfo(TRuleListId::BlackList).captionMessage)));
    rules.show();
    rules.SelectRow(0);
    Pump(100);
    Save(rules, folder, QStringLiteral("rule-list") + suffix);
    rules.reject();
    // A sample rule with English and French names and comments, so each language's picture shows
    // its own texts.
    TManagedRegEx sample;
    TRuleRow rule;
    rule[kColumnRE] = "(?i)^https?://([^/]+)/.*\\.(pdf|docx?)$";
    rule[kColumnNAE] = "Office documents";
    rule[kColumnNAF] = "Documents bureautiques";
    rule[kColumnCOE] = "Addresses of PDF and Word documents, with their host";
    rule[kColumnCOF] = "Adresses des documents PDF et Word, avec leur h\xC3\xB4te";
    rule[kColumnAT] = "U";
    rule[kColumnAU] = "Skiffmark user";
    rule[kColumnML] = "user@site.example";
    rule[kColumnEN] = "0";  // a new rule comes disabled: the tester says so
    sample.AppendRow(rule);
    TRuleEditor editor(options, window.UserInterface(), sample, 0, &window);
    editor.show();
    Pump(50);
    Save(editor, folder, QStringLiteral("rule-editor-misc") + suffix);
    editor.Pages()->setCurrentIndex(1);
    editor.TestField()->setPlainText(QStringLiteral("https://files.site.example/reports/2026/annual.PDF"));
    Pump(100);
    Save(editor, folder, QStringLiteral("rule-editor") + suffix);
    editor.reject();

    // A deletion confirmation with two counts, a Yes/No pair and a do-not-ask box.
    TTaskDialog deletion;
    deletion.title = MessageText(Msg::SitesManagement);
    deletion.instruction = MessageText(Msg::SitesDeletion);
    deletion.content = MessageText(Msg::ConfirmDeleteSites) +
                       FormatText(MessageText(Msg::SitesWillBeDeleted), {std::int64_t{11}}) + "\\n" +
                       FormatText(MessageText(Msg::HiddenSitesKept), {std::int64_t{29}});
    deletion.icon = TDialogIcon::Question;
    deletion.yesNo = true;
    deletion.verificationText = MessageText(Msg::DontAskAgain);
    PictureTaskDialog(deletion, &window, folder, QStringLiteral("task-delete") + suffix);
    // A reset confirmation with details, which PictureTaskDialog unfolds.
    TTaskDialog reset;
    reset.title = MessageText(Msg::Options);
    reset.instruction = MessageText(Msg::ResetOptionsButton);
    reset.content = MessageText(Msg::ConfirmResetOptions);
    reset.details = MessageText(Msg::ResetOptionsDetails);
    reset.icon = TDialogIcon::Question;
    reset.yesNo = true;
    PictureTaskDialog(reset, &window, folder, QStringLiteral("task-reset-options") + suffix);
    // A warning with an alert code, three command buttons and a do-not-show box.
    TTaskDialog warning;
    warning.alertCode = "INF002";
    warning.title = MessageText(Msg::ProcessorsAndThreads);
    warning.instruction = MessageText(Msg::ThreadsNumber);
    warning.content = FormatText(MessageText(Msg::ThreadsWarning), {std::int64_t{60}});
    warning.icon = TDialogIcon::Warning;
    warning.verificationText = MessageText(Msg::DontShowWarningAgain);
    warning.commandButtons = {MessageText(Msg::ModifySetting), MessageText(Msg::KeepSetting),
                              MessageText(Msg::AbortExecution)};
    PictureTaskDialog(warning, &window, folder, QStringLiteral("task-run-warning") + suffix);

    // Each box is shown, pictured after 100 ms and rejected.
    TAboutBox about(&window);
    about.show();
    Pump(100);
    Save(about, folder, QStringLiteral("about") + suffix);
    about.reject();
    TWhatsNewBox whatsNew(true, &window);
    whatsNew.show();
    Pump(100);
    Save(whatsNew, folder, QStringLiteral("whats-new") + suffix);
    whatsNew.reject();

    // Runs last: it picks up the scheme and language already applied.
    PictureUpdateDialogs(window, options, folder, suffix);
}

// The language is set both as an option and as the current one before ApplyOptions applies the
// scheme; the 150 ms pump lets the window repaint in its new look.
void SetSchemeAndLanguage(TMainWindow &window, TOptions &options, int scheme, int language)
{
    options.SetParameter(Opt::Language, std::int32_t{language});
    SetLanguage(language);
    options.SetParameter(Opt::ColorScheme, std::int32_t{scheme});
    window.ApplyOptions();
    Pump(150);
}

int main(int argc, char **argv)
{
    // Keeps any platform the caller chose; otherwise the offscreen one, so no display is needed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    // Fusion everywhere, so the pictures do not follow the style of the machine they are made on.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The output folder is the first argument, or docs/screenshots.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(folder);

    // The settings store is a file in a temporary directory; no splash screen and no start-up
    // checks.
    test::TTempDirectory home;
    TShellStart start;
    start.hivePath = QString::fromStdString(home.File("registry.sqlite"));
    start.splash = false;
    start.startupChecks = false;
    TApplicationShell shell(start);
    shell.StartUp();
    TMainWindow &window = shell.Window();
    window.showNormal();
    window.resize(1280, 800);
    window.SetCloseConfirmed(true);
    TOptions &options = shell.Options();
    options.SetParameter(Opt::WalkerDefaultDepthSite, std::int32_t{0});
    options.SetParameter(Opt::AgentSpeedFactor, std::int32_t{2});
    // The links get their statuses: the pictures show the status column and the broken links.
    options.SetParameter(Opt::CheckCollectedLinks, true);

    // Two sites of the same pages; the second is entered by its /docs/ address.
    test::TTestSite site;
    FillSite(site);
    test::TTestSite second;
    FillSite(second);
    TWorkspace &workspace = window.Workspace();
    workspace.SiteList().InsertSite(false, false, false, -1, 0, TSiteWalkerCapabilities::Create(options),
                                    site.URL("/"));
    workspace.SiteList().InsertSite(false, false, false, -1, 0, TSiteWalkerCapabilities::Create(options),
                                    second.URL("/docs/"));
    workspace.Status().RefreshMainWindow();
    Pump(200);

    // Dialogs that a step opens are pictured once, then answered.
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TTaskDialogWindow *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        static int pictured = 0;
        Save(*dialog, folder, QStringLiteral("task-dialog-%1").arg(++pictured));
        dialog->accept();
    });
    answering.start(300);
    // A walk: during, then after.
    SetSchemeAndLanguage(window, options, 0, kLanguageEnglish);
    options.SetParameter(Opt::LoggingVerbose, std::int32_t{2});
    window.ApplyOptions();
    // Starts the walk; the picture 900 ms later shows it under way.
    window.Action(TCommand::Execute)->trigger();
    Pump(900);
    Save(window, folder, QStringLiteral("main-walking"));
    QElapsedTimer waited;
    waited.start();
    // The paced checks of the links end the run well after the walk.
    while (workspace.Flags().Running && waited.elapsed() < 300000)
        Pump(100);
    Pump(300);
    Save(window, folder, QStringLiteral("main-after-walk"));
    window.ResultPager()->setCurrentIndex(1);
    Pump(100);
    Save(window, folder, QStringLiteral("main-statistics"));
    window.ResultPager()->setCurrentIndex(0);
    // Filters the results on "item1" and selects the second row, so the Found on pane has content;
    // the filter is cleared after the picture.
    window.SetResultFilter(QStringLiteral("item1"), false);
    Pump(200);
    window.ResultView()->selectRow(1);
    Pump(100);
    Save(window, folder, QStringLiteral("main-filtered"));
    window.SetResultFilter(QString(), false);
    // The Help tab: resources, and the product group with the online update.
    window.Ribbon()->SetCurrentTab(window.Ribbon()->TabCount() - 1);
    Pump(100);
    Save(window, folder, QStringLiteral("main-help-tab"));
    window.Ribbon()->SetCurrentTab(0);
    // Dialogs from here on are shown and closed by the code that opens them.
    answering.stop();

    TSplashScreen splash;
    splash.SetProgressText(DialogText(MessageText(Msg::SplashRegex)));
    splash.show();
    Pump(100);
    Save(splash, folder, QStringLiteral("splash"));
    splash.close();

    // Every window in each scheme and language, a folder per scheme.
    window.ResultView()->selectRow(0);
    // Each scheme has its own folder, with English and French pictures side by side:
    // folder/SchemeFileName/options-03-en.png and options-03-fr.png.
    for (int scheme = 0; scheme < kSchemeCount; ++scheme) {
        for (const int language : {kLanguageEnglish, kLanguageFrench}) {
            SetSchemeAndLanguage(window, options, scheme, language);
            PictureEveryWindow(window, options, folder + QLatin1Char('/') + SchemeFileName(scheme),
                               language == kLanguageFrench ? QStringLiteral("-fr") : QStringLiteral("-en"));
        }
    }
    // Back to the first scheme and English before the window closes.
    SetSchemeAndLanguage(window, options, 0, kLanguageEnglish);
    window.close();
    Pump(100);
    return 0;
}
