// The desktop application on Qt's offscreen platform: its models, its task
// dialog, command availability as the window shows it, a walk driven through
// the window's own actions, closing during a run and the language switch.
#include "WindowTestSupport.h"
#include "core/crawl/SiteStatus.h"
#include "core/crawl/SiteWalker.h"
#include "core/i18n/Messages.h"
#include "gui/app/ApplicationShell.h"
#include "gui/main/LogModel.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultModel.h"
#include "gui/main/SiteListModel.h"
#include "gui/main/StatisticsModel.h"
#include "gui/widgets/RibbonBar.h"
#include "gui/widgets/TaskDialog.h"
#include "support/TempHive.h"
#include "support/TestSite.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <httplib.h>

#include <fstream>
#include <functional>
#include <memory>

using namespace skiffmark;

namespace {

void ServeLinks(test::TTestSite &site, int pages)
{
    // Each page i adds two links to the single index line: one to "/p<i>.html" and one to the mail
    // address "m<i>@site.example". With 8 pages, the index holds 16 links.
    std::string index;
    for (int i = 0; i < pages; ++i)
        index += "<a href=\"/p" + std::to_string(i) + ".html\">p</a> <a href=\"mailto:m" + std::to_string(i) +
                 "@site.example\">m</a>";
    // The root serves the index, so a walk that starts at "/" reaches every page from there.
    site.Html("/", index);
    // Each page carries one image. So 8 pages give 8 pages, 8 mail addresses and 8 images: the 24
    // results the walk test expects.
    for (int i = 0; i < pages; ++i)
        site.Html("/p" + std::to_string(i) + ".html", "<img src=\"/i" + std::to_string(i) + ".png\">");
    // Start is called only after every route of the index and the pages has been registered.
    site.Start();
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The language goes back to English before each test. A test that switches to French and fails
    // before switching back then does not leave later tests comparing against French captions.
    void init() { SetLanguage(kLanguageEnglish); }

    void dialogTextKeepsLinksAndBreaksLines()
    {
        // DialogText turns the two-character escape backslash-n into a real line break and a
        // doubled ampersand into a single one. Text with neither comes back as it was.
        QCOMPARE(DialogText("one\\ntwo && three"), QStringLiteral("one\ntwo & three"));
        QCOMPARE(DialogText("plain"), QStringLiteral("plain"));
    }

    void taskDialogAnswersWithTheButtonPressed_data()
    {
        QTest::addColumn<bool>("yesNo");
        QTest::addColumn<int>("commands");
        QTest::addColumn<int>("press");  // index among the buttons pressed
        QTest::addColumn<int>("answer");
        // With 3 command buttons, pressing the one at index 1 must answer kFirstCommandButton + 1.
        // Command answers therefore count up from that base in button order.
        QTest::newRow("OK") << false << 0 << 0 << kAnswerOK;
        QTest::newRow("Yes") << true << 0 << 0 << kAnswerYes;
        QTest::newRow("No") << true << 0 << 1 << kAnswerNo;
        QTest::newRow("second command") << false << 3 << 1 << kFirstCommandButton + 1;
    }

    void taskDialogAnswersWithTheButtonPressed()
    {
        QFETCH(bool, yesNo);
        QFETCH(int, commands);
        QFETCH(int, press);
        QFETCH(int, answer);
        TTaskDialog dialog;
        dialog.title = "Title";
        dialog.instruction = "Instruction";
        dialog.content = "First line\\nsecond line";
        dialog.yesNo = yesNo;
        dialog.verificationText = "do not show this alert next time";
        for (int i = 0; i < commands; ++i)
            dialog.commandButtons.push_back("Choice " + std::to_string(i) + "\\nWhat it does");
        // The dialog text uses the escaped line break. For command buttons, the part after it
        // becomes the button's description, which the end of the test checks.
        TTaskDialogWindow window(dialog);
        // The presses are queued with a zero-delay timer so that they run inside the event loop
        // started by exec. Pressing before exec would leave exec waiting with nobody to close the
        // dialog.
        QTimer::singleShot(0, &window, [&] {
            // The verification box is ticked in every row, so the answer must report it checked
            // whichever button closes the dialog.
            window.findChild<QCheckBox *>(QStringLiteral("TaskVerification"))->setChecked(true);
            QList<QAbstractButton *> buttons;
            // With command buttons, those are the buttons pressed. Without them, the standard
            // buttons of the button box are used.
            if (commands > 0) {
                for (auto *button : window.findChildren<QCommandLinkButton *>())
                    buttons << button;
            } else {
                auto *box = window.findChild<QDialogButtonBox *>();
                for (auto *button : box->buttons())
                    buttons << button;
                // Sorting by the standard button value gives a fixed order to index into. With a
                // lone OK button, the sort leaves the single entry at index 0.
                std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton *a, QAbstractButton *b) {
                    return box->standardButton(a) < box->standardButton(b);  // Yes before No
                });
            }
            // A press index beyond the buttons found records a failure here instead of clicking.
            QVERIFY(press < buttons.size());
            buttons[press]->click();
        });
        window.exec();
        // The answer is read after exec returns, that is, after the click has closed the dialog.
        QCOMPARE(window.Answer().button, answer);
        QVERIFY(window.Answer().verificationChecked);
        // The first command button's text "Choice 0\nWhat it does" must show only the part after
        // the break as its description.
        if (commands > 0)
            QCOMPARE(window.findChildren<QCommandLinkButton *>().front()->description(),
                     QStringLiteral("What it does"));
    }

    void taskDialogProgressClosesItselfPastTheEnd()
    {
        TTaskDialog dialog;
        dialog.instruction = "Downloading";
        TTaskDialogWindow window(dialog);
        // Each poll of the source adds 30 and returns the sum: 30, 60, 90, 120. The dialog ends
        // itself with OK once the value goes past 100, so progress finishes above 100.
        int progress = 0;
        window.SetProgressSource([&] { return progress += 30; }, 1);
        window.exec();
        QCOMPARE(window.Answer().button, kAnswerOK);
        QVERIFY(progress > 100);
    }

    void modelsStayConsistentWhileTheSessionChanges()
    {
        TApplication application;
        TWorkspace &workspace = application.Workspace();
        // A model tester on each of the four models checks every insertion, removal and reset they
        // signal against their data while the session changes. Any inconsistency fails the test
        // through QtTest.
        QAbstractItemModelTester sites(application.Window().SiteModel(),
                                       QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester results(application.Window().ResultModel(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester log(application.Window().LogModel(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester statistics(application.Window().StatisticsModel(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 0; i < 5; ++i)
            application.AddSite("http://www.site" + std::to_string(i) + ".example/");
        // Five sites give five rows, in insertion order: row 2 displays site2.
        QCOMPARE(application.Window().SiteModel()->rowCount(), 5);
        QCOMPARE(application.Window()
                     .SiteModel()
                     ->data(application.Window().SiteModel()->index(2, 0), Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("http://www.site2.example/"));
        // There are 300 finds over only 120 distinct URLs (i % 120). Repeated URLs are merged, so
        // the result model ends with 120 rows, not 300.
        for (int i = 0; i < 300; ++i)
            workspace.AddFoundItem("http://found.example/" + std::to_string(i % 120), "http://p.example/", 1);
        workspace.AppendLog({"first line", "second line"});
        // The models are checked only after RefreshMainWindow, which pushes the workspace's
        // results and log into the window.
        workspace.Status().RefreshMainWindow();
        QCOMPARE(application.Window().ResultModel()->rowCount(), 120);
        QCOMPARE(application.Window().LogModel()->rowCount(), 2);
        // A filter, then more results while it is on.
        application.Window().SetResultFilter(QStringLiteral("/1"), false);
        // With the second argument false, "/1" is matched as plain text: 1 + 10 + 20 = 31 of the
        // 120 URLs.
        QCOMPARE(application.Window().ShownResultCount(), 31);  // 1, 10..19, 100..119
        // A result added while the filter is on is filtered too: "/1000" contains "/1", so 31
        // becomes 32.
        workspace.AddFoundItem("http://found.example/1000", "http://p.example/", 1);
        workspace.Status().RefreshMainWindow();
        QCOMPARE(application.Window().ShownResultCount(), 32);
        // The second argument true takes the filter as an expression. All 120 earlier URLs plus
        // "/1000" give 121.
        application.Window().SetResultFilter(QStringLiteral("("), true);  // does not compile: everything shows
        QCOMPARE(application.Window().ShownResultCount(), 121);
        application.Window().SetResultFilter(QString(), false);
        // The site list's own filter hides rows, and new rows follow it.
        application.Window().SetSiteFilter(QStringLiteral("SITE3"));
        QCOMPARE(application.Window().ShownSiteCount(), 1);
        application.AddSite("http://www.site30.example/");
        QCOMPARE(application.Window().ShownSiteCount(), 2);
        application.Window().SetSiteFilter(QString());
        // Clearing the filter shows all six sites again.
        QCOMPARE(application.Window().ShownSiteCount(), 6);
        // Rows go: delete the first two, then a whole new session.
        workspace.SiteList().SelectRow(0, true);
        workspace.SiteList().SelectRow(1, true);
        workspace.Status().RefreshMainWindow();
        // The answerer says Yes to the deletion question, so two of the six rows go and four
        // remain.
        TDialogAnswerer yes(kAnswerYes);
        application.Window().Action(TCommand::DeleteSite)->trigger();
        QCOMPARE(application.Window().SiteModel()->rowCount(), 4);
        // Resetting the session empties the site, result and log models together.
        workspace.Session().ResetSession();
        QCOMPARE(application.Window().SiteModel()->rowCount(), 0);
        QCOMPARE(application.Window().ResultModel()->rowCount(), 0);
        QCOMPARE(application.Window().LogModel()->rowCount(), 0);
    }

    void commandsFollowTheSessionsState()
    {
        TApplication application;
        TMainWindow &window = application.Window();
        // An empty session allows adding a site, but not running, stopping or editing.
        QVERIFY(!window.Action(TCommand::Execute)->isEnabled());
        QVERIFY(!window.Action(TCommand::Stop)->isEnabled());
        QVERIFY(window.Action(TCommand::AddSite)->isEnabled());
        QVERIFY(!window.Action(TCommand::EditSite)->isEnabled());
        application.AddSite("http://www.one.example/");
        QVERIFY(window.Action(TCommand::Execute)->isEnabled());
        // Selecting a row alone does not update the actions. RefreshMainWindow after the selection
        // enables EditSite and DeleteSite.
        application.Workspace().SiteList().SelectRow(0, true);
        application.Workspace().Status().RefreshMainWindow();
        QVERIFY(window.Action(TCommand::EditSite)->isEnabled());
        QVERIFY(window.Action(TCommand::DeleteSite)->isEnabled());
        QVERIFY(!window.Action(TCommand::ExportResultsText)->isEnabled());  // no result yet
    }

    void walkDrivenThroughTheWindowFillsTheViews()
    {
        test::TTestSite site;
        ServeLinks(site, 8);
        TApplication application;
        TMainWindow &window = application.Window();
        // Given no answer, this answerer records the instruction of each dialog shown. The end of
        // the test looks for the completion message among them.
        TDialogAnswerer answerer;
        // The site comes in through the window's own command and settings editor.
        application.Window().UserInterface().SetSiteSettingsEditor([&](TSiteDialog &dialog) {
            dialog.url = site.URL("/");
            return true;
        });
        window.Action(TCommand::AddSite)->trigger();
        QCOMPARE(window.SiteModel()->rowCount(), 1);
        window.Action(TCommand::Execute)->trigger();
        // While the walk runs, Stop is available and AddSite is not.
        QVERIFY(window.Action(TCommand::Stop)->isEnabled());
        QVERIFY(!window.Action(TCommand::AddSite)->isEnabled());
        // ServeUntil keeps events flowing until the workspace flags the run as ended. The results
        // reach the models during that wait.
        QVERIFY(ServeUntil([&] { return application.Workspace().Flags().RunEnded; }));
        QCOMPARE(application.Workspace().SiteList().Row(0).site->Status, kStatusTerminated);
        // 8 pages, 8 mail addresses, 8 images.
        QCOMPARE(window.ResultModel()->rowCount(), 24);
        QVERIFY(window.LogModel()->rowCount() > 0);
        QVERIFY(
            answerer.instructions.contains(DialogText(MessageText(Msg::OperationCompleted))));  // "Operation completed"
        // The statistics count the pages walked.
        bool counted = false;
        // In the statistics, column 1 holds the label and column 2 the value. The scanned count
        // must read 9: the index plus its 8 pages.
        for (int row = 0; row < window.StatisticsModel()->rowCount(); ++row) {
            if (window.StatisticsModel()->index(row, 1).data().toString() ==
                DialogText(MessageText(Msg::ScannedSuffix)))
                counted = window.StatisticsModel()->index(row, 2).data().toString().trimmed() == QStringLiteral("9");
        }
        QVERIFY(counted);
    }

    void stopEndsAWalkWhosePagesDoNotAnswer()
    {
        test::TTestSite site;
        test::TGate gate;
        // The handler waits on a gate the test never opens, so the first request never gets an
        // answer.
        site.Handler("/", [wait = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
            wait();
            response.set_content("late", "text/html");
        });
        site.Start();
        TApplication application;
        // A 600000 read timeout keeps the walk from ending by itself during the test, so only Stop
        // can end it.
        application.Options().SetParameter(Opt::AgentReadTimeOut, std::int32_t{600000});
        application.AddSite(site.URL("/"));
        TDialogAnswerer yes(kAnswerYes);
        application.Window().Action(TCommand::Execute)->trigger();
        // Stop is pressed only once the site has received the request, that is, while the walk is
        // blocked inside it.
        QVERIFY(ServeUntil([&] { return !site.Requests().empty(); }));
        application.Window().Action(TCommand::Stop)->trigger();
        // No walker thread is left, although the gate is still shut. The stop did not wait for the
        // server, and the site ends as canceled.
        QVERIFY(ServeUntil([&] { return TSiteWalker::RunningThreads() == 0; }));
        QVERIFY(!gate.IsOpen());
        QCOMPARE(application.Workspace().SiteList().Row(0).site->Status, kStatusCanceled);
    }

    void languageSwitchDuringARunRelabelsAndTheRunGoesOn()
    {
        test::TTestSite site;
        test::TGate gate;
        // The gate holds back the root page so the run is still going when the language changes.
        site.Handler("/", [wait = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
            wait();
            response.set_content("<a href=\"/next.html\">next</a>", "text/html");
        });
        site.Html("/next.html", "<img src=\"/i.png\">");
        site.Start();
        TApplication application;
        TMainWindow &window = application.Window();
        application.AddSite(site.URL("/"));
        TDialogAnswerer answerer;
        window.Action(TCommand::Execute)->trigger();
        QVERIFY(ServeUntil([&] { return !site.Requests().empty(); }));
        // As the options dialog applies another language.
        SetLanguage(kLanguageFrench);
        window.Relabel();
        // The Stop caption turns French and Stop stays enabled, so the relabel did not disturb the
        // run's state.
        QCOMPARE(window.Action(TCommand::Stop)->text(), DialogText(MessageText(Msg::Stop, kLanguageFrench)));
        QVERIFY(window.Action(TCommand::Stop)->isEnabled());
        // Opening the gate lets the root answer with its link to "/next.html". That page's image
        // makes 2 results: the page and the image.
        gate.Open();
        QVERIFY(ServeUntil([&] { return application.Workspace().Flags().RunEnded; }));
        QCOMPARE(application.Workspace().SiteList().Row(0).site->Status, kStatusTerminated);
        QCOMPARE(window.ResultModel()->rowCount(), 2);
        // The site list's column header is relabelled as well.
        QCOMPARE(window.SiteModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 DialogText(MessageText(Msg::WebSiteColumn, kLanguageFrench)));
        // English is restored here, and init does it again before the next test.
        SetLanguage(kLanguageEnglish);
    }

    void closingDuringARunEndsItAndSavesTheOptions()
    {
        test::TTestSite site;
        test::TGate gate;
        site.Handler("/", [wait = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
            wait();
            response.set_content("late", "text/html");
        });
        site.Start();
        // The temporary folder outlives the shell's block, so the hive can be reopened after the
        // shell is gone.
        test::TTempDirectory keep;
        const QString hive = QString::fromStdString(keep.File("registry.sqlite"));
        {
            // The shell is started on the hive in that folder, without a splash and without
            // startup checks.
            TShellStart start;
            start.hivePath = hive;
            start.splash = false;
            start.startupChecks = false;
            TApplicationShell shell(start);
            shell.StartUp();
            shell.Options().SetParameter(Opt::AgentReadTimeOut, std::int32_t{600000});
            shell.Options().SetParameter(Opt::HintMode, std::int32_t{1});  // to find after the close
            TWorkspace &workspace = shell.Window().Workspace();
            // The site is inserted straight into the workspace's list, with capabilities built
            // from the shell's options. The refresh then lets Execute see it.
            workspace.SiteList().InsertSite(false, false, false, -1, 0,
                                            TSiteWalkerCapabilities::Create(shell.Options()), site.URL("/"));
            workspace.Status().RefreshMainWindow();
            TDialogAnswerer yes(kAnswerYes);
            // The answerer says Yes to any question during the run and the close.
            shell.Window().Action(TCommand::Execute)->trigger();
            // The close comes while the walk is blocked on the unanswered request.
            QVERIFY(ServeUntil([&] { return !site.Requests().empty(); }));
            shell.Window().close();  // asks (yes), stops the walk, saves
            QVERIFY(!shell.Window().isVisible());
            // Right after close returns, no walker thread remains and the gate is still shut. The
            // close ended the walk itself.
            QCOMPARE(TSiteWalker::RunningThreads(), 0);
            QVERIFY(!gate.IsOpen());
        }
        // The shell was destroyed at the end of the block. Reading HintMode from a freshly opened
        // hive shows the options were written at the close.
        auto reopened = THive::Open(hive.toStdString());
        const auto stored = reopened->ReadInteger(TOptions::kProductKey, "HintMode");
        QVERIFY(stored.Ok());
        QCOMPARE(stored.value, 1);
    }

    void sessionThatCannotBeReadIsReportedAndNothingIsAdded()
    {
        test::TTempDirectory folder;
        const std::string broken = folder.File("broken.zolx");
        {
            std::ofstream file(broken, std::ios::binary);
            // The file stops inside a Site element, so the session cannot be read.
            file << "<?xml version=\"1.0\"?><ZOLX><Sites><Site URL=\"http://a.example/\"";  // cut short
        }
        TShellStart start;
        start.hivePath = QString::fromStdString(folder.File("registry.sqlite"));
        start.sessionFile = QString::fromStdString(broken);  // as `skiffmark broken.zolx`
        start.splash = false;
        start.startupChecks = false;
        TDialogAnswerer answerer;
        TApplicationShell shell(start);
        // StartUp still succeeds. The failure is reported afterwards through a dialog, which the
        // test waits for.
        QVERIFY(shell.StartUp());
        shell.Window().SetCloseConfirmed(true);
        QVERIFY(ServeUntil([&] { return !answerer.instructions.isEmpty(); }));
        // The window stays visible and empty, with AddSite available.
        QCOMPARE(answerer.instructions.front(), DialogText(MessageText(Msg::UnableToReadFile)));
        QCOMPARE(shell.Window().SiteModel()->rowCount(), 0);
        QVERIFY(shell.Window().isVisible());
        QVERIFY(shell.Window().Action(TCommand::AddSite)->isEnabled());
    }

    void clipboardWithoutSitesIsReportedWhateverItsSize_data()
    {
        QTest::addColumn<QString>("text");
        // Rows: words, nothing, 16 MiB of letters, and a session signature followed by 16 MiB of
        // '<'. Each must be refused with the same message.
        QTest::newRow("words") << QStringLiteral("no sites in here");
        QTest::newRow("empty") << QString();
        QTest::newRow("huge") << QString(16 * 1024 * 1024, QLatin1Char('x'));
        QTest::newRow("huge after a signature")
            << QStringLiteral("<?xml version=\"1.0\"?><ZOLX>") + QString(16 * 1024 * 1024, QLatin1Char('<'));
    }

    void clipboardWithoutSitesIsReportedWhateverItsSize()
    {
        QFETCH(QString, text);
        TApplication application;
        // The site already there must survive the failed paste: one row, and Execute still
        // enabled.
        application.AddSite("http://www.kept.example/");
        QGuiApplication::clipboard()->setText(text);
        TDialogAnswerer answerer;
        application.Window().Action(TCommand::PasteSite)->trigger();
        QVERIFY(ServeUntil([&] { return !answerer.instructions.isEmpty(); }));
        QCOMPARE(answerer.instructions.front(), DialogText(MessageText(Msg::UnableToPaste)));
        QCOMPARE(application.Window().SiteModel()->rowCount(), 1);
        QVERIFY(application.Window().Action(TCommand::Execute)->isEnabled());
    }

    void switchingToFrenchLeavesNoEnglishCaption()
    {
        TApplication application;
        // The language is set in the options and made current before the window is relabelled.
        application.Options().SetParameter(Opt::Language, std::int32_t{kLanguageFrench});
        SetLanguage(kLanguageFrench);
        application.Window().Relabel();
        // Every command, tab and group caption in French.
        int checked = 0;
        // Every command from 0 up to Count must have a caption. checked counts them and must
        // exceed 40 at the end.
        for (int command = 0; command < static_cast<int>(TCommand::Count); ++command) {
            const QString text = application.Window().Action(static_cast<TCommand>(command))->text();
            QVERIFY2(!text.isEmpty(), qPrintable(QString::number(command)));
            ++checked;
        }
        TRibbonBar *ribbon = application.Window().Ribbon();
        QStringList english;
        // These are the English captions of a fixed set of messages. After the switch, no tab,
        // group or action may show any of them, except "Session", which is accepted as the same in
        // both languages.
        for (const int message : {3149, 3006, 6019, 3151, 3154, 6015, 3201, 6014, 3148, 3016, 3017, 3019, 3011})
            english << DialogText(MessageText(message, kLanguageEnglish));
        for (int tab = 0; tab < ribbon->TabCount(); ++tab)
            QVERIFY2(!english.contains(ribbon->TabTitle(tab)) || ribbon->TabTitle(tab) == QStringLiteral("Session"),
                     qPrintable(ribbon->TabTitle(tab)));
        for (auto *group : ribbon->findChildren<TRibbonGroup *>()) {
            const QString title = group->Title();
            const bool sameInBoth = title == QStringLiteral("Session");
            QVERIFY2(sameInBoth || !english.contains(title), qPrintable(title));
        }
        // Actions without text are skipped. Every other action of the window must have left
        // English.
        for (auto *action : application.Window().findChildren<QAction *>()) {
            if (action->text().isEmpty())
                continue;
            QVERIFY2(!english.contains(action->text()), qPrintable(action->text()));
        }
        // The Execute caption is checked against a literal as well as through the message table.
        QCOMPARE(application.Window().Action(TCommand::Execute)->text(), QStringLiteral("Exécuter"));
        QCOMPARE(application.Window().SiteModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 DialogText(MessageText(Msg::WebSiteColumn, kLanguageFrench)));
        // Tab 1 of the result pager is the statistics tab.
        QCOMPARE(application.Window().ResultPager()->tabText(1),
                 DialogText(MessageText(Msg::Statistics, kLanguageFrench)));
        QVERIFY(checked > 40);
        SetLanguage(kLanguageEnglish);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
