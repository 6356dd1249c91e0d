// The software update through the main window: the "Online update" command,
// its dialogs answered as a user would, the countdown that closes the window
// and starts the installer, the installer started at the normal exit, and
// the step after an installation.
#include "WindowTestSupport.h"
#include "core/i18n/Messages.h"
#include "core/rules/RuleLists.h"
#include "core/update/Sha256.h"
#include "support/TempHive.h"
#include "support/UpdateServer.h"

#include <QCommandLinkButton>
#include <QDialog>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace skiffmark;
using test::TUpdateServer;

namespace {

// Answers the update's dialogs: the offer with one of its command buttons,
// every other task dialog with OK, and any other box by closing it. Progress
// dialogs are left to close themselves.
class TUpdateAnswerer : public QObject {
public:
    // Polls every 20 ms for whatever modal widget is active, so the test answers each dialog
    // without knowing when or how it was opened; the polling stops when the answerer is destroyed.
    explicit TUpdateAnswerer(int offerChoice) : m_offerChoice(offerChoice)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Answer(); });
        m_timer.start(20);
    }
    // Each task dialog's instruction, in the order the dialogs were seen; a task dialog with
    // neither a command link nor an OK button stays open and is recorded again at every tick.
    QStringList instructions;
    // Counts the modal dialogs that are not task dialogs; each one is rejected.
    int otherBoxes = 0;
    // An error's details as a user unfolds them: the toggle's caption before
    // and after the click, and the text shown.
    QStringList toggles;
    // One entry per task dialog with a details toggle, while toggles gets two: the caption before
    // and after the click. The entry is empty if the details label is missing or still hidden
    // after the click.
    QStringList details;

private:
    void Answer()
    {
        // Only the topmost modal widget is handled at each tick; non-modal windows are ignored.
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<TTaskDialogWindow *>(modal);
        if (!dialog) {
            if (auto *box = qobject_cast<QDialog *>(modal)) {
                ++otherBoxes;
                box->reject();
            }
            return;
        }
        // A dialog that shows a progress bar is left untouched and is checked again at the next
        // tick.
        if (dialog->findChild<QProgressBar *>())
            return;
        if (auto *instruction = dialog->findChild<QLabel *>(QStringLiteral("TaskInstruction")))
            instructions << instruction->text();
        if (auto *toggle = dialog->findChild<QToolButton *>(QStringLiteral("TaskDetailsToggle"))) {
            toggles << toggle->text();
            // The caption is read again after the click so the test can check that the toggle
            // switched its text.
            QTest::mouseClick(toggle, Qt::LeftButton);
            toggles << toggle->text();
            auto *shown = dialog->findChild<QLabel *>(QStringLiteral("TaskDetails"));
            details << (shown && shown->isVisible() ? shown->text() : QString());
        }
        const auto links = dialog->findChildren<QCommandLinkButton *>();
        if (!links.isEmpty()) {
            // The choice indexes the command links in findChildren order; the tests below pass 0
            // for download and install and 1 for download only.
            links.at(m_offerChoice)->click();
            return;
        }
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget());
            // OK is found by its standard role in the button box, not by its caption, so this also
            // works when the interface is in French.
            if (box && box->standardButton(button) == QDialogButtonBox::Ok) {
                button->click();
                return;
            }
        }
    }

    int m_offerChoice;
    QTimer m_timer;
};

}  // namespace

class UpdateWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so a data row that switches to French does not leak into the
    // next test.
    void init() { SetLanguage(kLanguageEnglish); }

    void InstallNowClosesTheWindowAfterTheCountdownAndStartsTheInstaller()
    {
        TUpdateServer server;
        const std::string marker = server.Folder() + "/marker";
        // The first script is the installer started at once and the second is the one started at
        // exit; "--restart" is the argument the first script is expected to record.
        server.Publish("R003", TUpdateServer::MarkerScript(marker), TUpdateServer::MarkerScript(marker + "-at-exit"),
                       "--restart");
        server.Start();
        TApplication app;
        app.Options().SetParameter(Opt::AutoUpdateRT, std::int32_t{5});
        app.Window().SetUpdateSettings([&server] { return server.Settings(); });
        app.Window().show();
        QAction *update = app.Window().Action(TCommand::Update);
        QVERIFY(update->isEnabled());
        QCOMPARE(update->text(), QString::fromStdString(MessageText(Msg::OnlineUpdate)));

        TUpdateAnswerer answerer(0);  // download and install
        update->trigger();
        // ServeUntil keeps the event loop and the server running until the window has hidden
        // itself, that is, until the countdown has ended.
        QVERIFY(ServeUntil([&] { return !app.Window().isVisible(); }));
        TUpdateServer::WaitForFile(marker);
        QCOMPARE(test::ReadWholeFile(marker), std::string("--restart\n"));
        // Exactly one instruction, the offer, proves that no error or other task dialog appeared
        // on the way.
        QCOMPARE(answerer.instructions, QStringList{QString::fromStdString(MessageText(Msg::UpdateAvailable))});
        // The installer meant for the normal exit must not also run after the countdown.
        QVERIFY(!std::filesystem::exists(marker + "-at-exit"));
    }

    void DownloadOnlyStartsTheInstallerWhenTheUserQuits()
    {
        TUpdateServer server;
        const std::string marker = server.Folder() + "/marker";
        server.Publish("R003", TUpdateServer::MarkerScript(marker), TUpdateServer::MarkerScript(marker + "-at-exit"));
        server.Start();
        TApplication app;
        app.Window().SetUpdateSettings([&server] { return server.Settings(); });
        app.Window().show();
        {
            TUpdateAnswerer answerer(1);  // download only
            app.Window().Action(TCommand::Update)->trigger();
            QVERIFY(ServeUntil([&] { return app.Window().Update().Downloaded(); }));
            // The Update command is disabled while the update runs; waiting for it to come back
            // ensures the download step has fully finished.
            QVERIFY(ServeUntil([&] { return app.Window().Action(TCommand::Update)->isEnabled(); }));
        }
        QVERIFY(app.Window().isVisible());
        QVERIFY(!std::filesystem::exists(marker + "-at-exit"));
        app.Window().close();
        QVERIFY(!app.Window().isVisible());
        TUpdateServer::WaitForFile(marker + "-at-exit");
        // Only the at-exit installer ran; the install-now script did not.
        QVERIFY(!std::filesystem::exists(marker));
    }

    void ATamperedReleaseIsReportedAndNothingStarts()
    {
        TUpdateServer server;
        const std::string marker = server.Folder() + "/marker";
        // The announced SHA-256 is computed from a different text, so the downloaded file cannot
        // match it.
        server.Publish("R003", TUpdateServer::MarkerScript(marker), "x", "", Sha256Hex("announced"));
        server.Start();
        TApplication app;
        app.Window().SetUpdateSettings([&server] { return server.Settings(); });
        app.Window().show();
        TUpdateAnswerer answerer(0);
        app.Window().Action(TCommand::Update)->trigger();
        // Two instructions are expected: the offer, answered with choice 0, and then the error.
        QVERIFY(ServeUntil([&] { return answerer.instructions.size() == 2; }));
        QCOMPARE(answerer.instructions.back(), QString::fromStdString(MessageText(Msg::UpdateError)));
        // The catalogue's text, and under "more informations" the real cause.
        QCOMPARE(answerer.toggles, (QStringList{DialogText(MessageText(Msg::MoreInformation)),
                                                DialogText(MessageText(Msg::HideInformation))}));
        QCOMPARE(answerer.details.size(), 1);
        QVERIFY2(answerer.details[0].contains(QStringLiteral("SHA-256")), qPrintable(answerer.details[0]));
        QVERIFY(ServeUntil([&] { return app.Window().Action(TCommand::Update)->isEnabled(); }));
        QVERIFY(app.Window().isVisible());
        // The mismatch must be caught before anything is written to the installer folder.
        QVERIFY(std::filesystem::is_empty(server.InstallerFolder()));
        QVERIFY(!std::filesystem::exists(marker));
    }

    void AFailedCheckNamesItsCauseInTheDetails_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("cause");
        QTest::newRow("not found") << QStringLiteral("/missing.xml") << int(kLanguageEnglish) << QStringLiteral("404");
        QTest::newRow("redirected") << QStringLiteral("/moved.xml") << int(kLanguageEnglish) << QStringLiteral("302");
        // The French row expects the byte count to be named in French in the details, so the cause
        // text is checked in that language.
        QTest::newRow("too large, in French")
            << QStringLiteral("/huge.xml") << int(kLanguageFrench) << QStringLiteral("octets");
    }

    void AFailedCheckNamesItsCauseInTheDetails()
    {
        QFETCH(QString, path);
        QFETCH(int, language);
        QFETCH(QString, cause);
        TUpdateServer server;
        server.Site().Page("/missing.xml", test::TTestPage(404, "gone"));
        server.Site().Redirect("/moved.xml", "/Skiffmark.xml");
        // 3u << 20 gives 3,145,728 bytes of 'x' for the oversized document.
        server.Site().Page("/huge.xml", test::TTestPage(200, std::string(3u << 20, 'x'), "text/xml"));
        server.Start();
        TApplication app;
        SetLanguage(language);
        // The language is changed after the window exists, so Relabel is needed to give its
        // actions the new captions.
        app.Window().Relabel();
        // path is captured by value, because the settings function outlives this data row's QFETCH
        // variables inside the running update.
        app.Window().SetUpdateSettings([&server, path] {
            TUpdateSettings settings = server.Settings();
            settings.documentAddress = server.Site().URL(path.toStdString());
            return settings;
        });
        app.Window().show();
        TUpdateAnswerer answerer(0);
        app.Window().Action(TCommand::Update)->trigger();
        QVERIFY(ServeUntil([&] { return !answerer.instructions.isEmpty(); }));
        QCOMPARE(answerer.instructions.front().toStdString(), MessageText(Msg::UpdateError));
        QCOMPARE(answerer.toggles.value(0), DialogText(MessageText(Msg::MoreInformation)));
        QVERIFY2(answerer.details.value(0).contains(cause), qPrintable(answerer.details.value(0)));
        QVERIFY(ServeUntil([&] { return app.Window().Action(TCommand::Update)->isEnabled(); }));
        // If a check above fails, this reset is skipped; init restores English before the next
        // test anyway.
        SetLanguage(kLanguageEnglish);
    }

    void PostInstallationUpgradesTheRulesAndShowsWhatIsNew()
    {
        TUpdateServer server;
        server.Start();
        TApplication app;
        app.Window().SetUpdateSettings([&server] { return server.Settings(); });
        app.Window().show();
        // The finder is taken by reference, so the rows removed below change the list that the
        // upgrade works on.
        TManagedRegEx &finder = RuleList(TRuleListId::RedirectFinderList);
        // As a list stored by an older release: without the rule the upgrade adds.
        const std::string added = "Specific finder #1";
        // The loop walks backward so that removing a row does not shift rows that are still to be
        // checked.
        for (int row = finder.Count() - 1; row >= 0; --row) {
            if (finder.RuleName(row, kLanguageEnglish) == added)
                finder.RemoveRule(row);
        }
        const int rows = finder.Count();
        TUpdateAnswerer answerer(0);
        app.Window().Update().RunPostInstallation(UpgradeRuleSets);
        // With, say, 12 rows left after the removal, the upgrade must give 13 rows, and the added
        // rule must be the last one, at index 12.
        QCOMPARE(finder.Count(), rows + 1);
        QCOMPARE(finder.RuleName(rows, kLanguageEnglish), added);
        QCOMPARE(answerer.instructions, QStringList{QString::fromStdString(MessageText(Msg::Welcome))});
        // The What's-new box is not a task dialog, so it is counted and closed, not recorded as an
        // instruction.
        QCOMPARE(answerer.otherBoxes, 1);  // the What's-new box
        QVERIFY(app.Window().Action(TCommand::Update)->isEnabled());
    }
};

QTEST_MAIN(UpdateWindowTest)
#include "UpdateWindowTest.moc"
