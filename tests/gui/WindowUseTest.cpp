// The main window as a user drives it, with real clicks and keys on the
// shown window: the site filter and the commands on what it shows, the
// commands following every change of selection, each shortcut from each
// list, the run's time after its end, French everywhere after a switch, the
// layout at 1280 x 800, the result filter and its export, and the result
// view's columns and "Found on" pane.
#include "WindowTestSupport.h"

#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/text/Format.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/main/ResultModel.h"
#include "gui/main/SiteListModel.h"
#include "gui/main/StatisticsModel.h"
#include "gui/widgets/RibbonBar.h"
#include "support/TempHive.h"
#include "support/TestClocks.h"
#include "support/TestSite.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace skiffmark;

namespace {

std::string ReadFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Answers every task dialog with the given button after recording its
// instruction, content and the captions of its buttons.
class TRecordingAnswerer : public QObject {
public:
    explicit TRecordingAnswerer(int answer = kAnswerOK) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Answer(); });
        m_timer.start(20);
    }
    struct TSeen {
        QString instruction, content;
        QStringList buttons;
        QString detailsToggle;
    };
    std::vector<TSeen> seen;
    std::function<void(TTaskDialogWindow &)> beforeAnswer;

private:
    void Answer()
    {
        auto *dialog = qobject_cast<TTaskDialogWindow *>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("answered").toBool())
            return;
        dialog->setProperty("answered", true);
        TSeen entry;
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("TaskInstruction")))
            entry.instruction = label->text();
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("TaskContent")))
            entry.content = label->text();
        if (auto *toggle = dialog->findChild<QToolButton *>(QStringLiteral("TaskDetailsToggle")))
            entry.detailsToggle = toggle->text();
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget());
            if (!box)
                continue;
            entry.buttons << button->text();
            const auto role = box->standardButton(button);
            if ((m_answer == kAnswerYes && role == QDialogButtonBox::Yes) ||
                (m_answer == kAnswerNo && role == QDialogButtonBox::No) ||
                (m_answer == kAnswerOK && role == QDialogButtonBox::Ok))
                chosen = button;
        }
        seen.push_back(entry);
        if (beforeAnswer)
            beforeAnswer(*dialog);
        if (chosen)
            chosen->click();
        else
            dialog->reject();
    }

    int m_answer;
    QTimer m_timer;
};

// The window shown and active, as a user has it.
void SettleLayouts()
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

void ShowActive(TMainWindow &window)
{
    window.showNormal();
    window.resize(1280, 800);
    SettleLayouts();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

void ClickRow(QAbstractItemView *view, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect place = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, place.center());
}

// A key as the user presses it: to the top-level window, as the system
// hands it over, whichever widget has the focus.
void Press(TMainWindow &window, QKeySequence keys)
{
    if (!window.isActiveWindow()) {
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    const QKeyCombination key = keys[0];
    QTest::keyClick(window.windowHandle(), key.key(), key.keyboardModifiers());
}

void TypeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

QString TextOf(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    return {};
}

bool Enabled(TMainWindow &window, TCommand command)
{
    return window.Action(command)->isEnabled();
}

}  // namespace

// Stands in for the system's browser: what would have been opened.
class TUrlCatcher : public QObject {
    Q_OBJECT

public:
    TUrlCatcher()
    {
        for (const char *scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "Open");
    }
    ~TUrlCatcher() override
    {
        for (const char *scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QStringList opened;

public slots:
    void Open(const QUrl &url) { opened << url.toString(); }
};

class WindowUseTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        SetLanguage(kLanguageEnglish);
        QGuiApplication::clipboard()->clear();
    }

    // 1. Select all and Delete with the site filter on take only the sites
    //    shown, and the question says how many go.
    void filteredSelectAllAndDeleteTakeOnlyTheSitesShown()
    {
        TApplication app;
        TMainWindow &window = app.Window();
        for (int i = 0; i < 40; ++i)
            app.AddSite("http://site" + std::to_string(i) + ".example/");
        ShowActive(window);
        TypeInto(window.SiteFilterBox(), QStringLiteral("site1"));  // site1, site10 ... site19
        QCOMPARE(window.ShownSiteCount(), 11);
        window.SiteView()->setFocus();
        Press(window, QKeySequence::SelectAll);
        QCOMPARE(app.Workspace().SiteList().SelectedCount(), std::size_t{11});
        // Copy takes what is shown and selected.
        Press(window, QKeySequence::Copy);
        QVERIFY(ServeUntil([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.contains(QStringLiteral("site19.example")));
        QVERIFY(!copied.contains(QStringLiteral("site2.example")));

        TRecordingAnswerer yes(kAnswerYes);
        Press(window, QKeySequence::Delete);
        QVERIFY(ServeUntil([&] { return !yes.seen.empty(); }));
        QVERIFY2(yes.seen[0].content.contains(QStringLiteral("11 sites will be deleted.")),
                 qPrintable(yes.seen[0].content));
        QVERIFY(yes.seen[0].content.contains(QStringLiteral("The 29 sites the filter hides are kept.")));
        QVERIFY(ServeUntil([&] { return app.Workspace().SiteList().RowCount() == 29; }));
        window.SiteFilterBox()->clear();
        QCOMPARE(window.ShownSiteCount(), 29);
        QCOMPARE(QString::fromStdString(app.Workspace().SiteList().Row(0).cells[0]),
                 QStringLiteral("http://site0.example/"));
    }

    // 1. In the result view too: select all and copy take the rows the filter shows.
    void filteredResultsAreWhatSelectAllAndCopyTake()
    {
        TApplication app;
        TMainWindow &window = app.Window();
        for (int i = 0; i < 50; ++i)
            app.Workspace().AddFoundItem("http://found.example/" + std::to_string(i) + (i % 5 ? ".html" : ".pdf"),
                                         "http://page.example/", 1);
        app.Workspace().Status().RefreshMainWindow();
        ShowActive(window);
        TypeInto(window.ResultFilterBox(), QStringLiteral(".pdf"));
        QVERIFY(ServeUntil([&] { return !window.ResultFilterRunning(); }));
        QCOMPARE(window.ShownResultCount(), 10);
        window.ResultView()->setFocus();
        Press(window, QKeySequence::SelectAll);
        Press(window, QKeySequence::Copy);
        const QStringList lines =
            QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 10);
        for (const QString &line : lines)
            QVERIFY2(line.endsWith(QStringLiteral(".pdf")), qPrintable(line));
        QCOMPARE(app.Workspace().SiteList().SelectedCount(), std::size_t{0});  // the site list was left alone
    }

    // 2. A click, a key, a click on empty space, the filter: the commands follow at once.
    void everyChangeOfSelectionSetsTheCommandsAtOnce()
    {
        TApplication app;
        TMainWindow &window = app.Window();
        for (const char *url : {"http://one.example/", "http://two.example/", "http://three.example/"})
            app.AddSite(url);
        ShowActive(window);
        QTreeView *sites = window.SiteView();
        for (const TCommand command :
             {TCommand::EditSite, TCommand::DeleteSite, TCommand::CutSite, TCommand::CopySite, TCommand::Explore})
            QVERIFY(!Enabled(window, command));
        ClickRow(sites, 1);
        for (const TCommand command :
             {TCommand::EditSite, TCommand::DeleteSite, TCommand::CutSite, TCommand::CopySite, TCommand::Explore})
            QVERIFY2(Enabled(window, command), qPrintable(window.Action(command)->text()));
        // Del right after the click asks to delete that site.
        {
            TRecordingAnswerer no(kAnswerNo);
            Press(window, QKeySequence::Delete);
            QVERIFY(ServeUntil([&] { return !no.seen.empty(); }));
            QCOMPARE(no.seen[0].instruction.toStdString(), MessageText(Msg::SiteDeletion));
        }
        // The arrow keys move the selection; Shift extends it.
        QTest::keyClick(sites, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(app.Workspace().SiteList().SelectedCount(), std::size_t{2});
        QVERIFY(!Enabled(window, TCommand::Explore));  // exactly one for Explore
        // Select all, then a click on the empty space under the rows: nothing selected, nothing to edit.
        Press(window, QKeySequence::SelectAll);
        QCOMPARE(app.Workspace().SiteList().SelectedCount(), std::size_t{3});
        const QRect last = sites->visualRect(sites->model()->index(2, 0));
        QTest::mouseClick(sites->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 60));
        QCOMPARE(app.Workspace().SiteList().SelectedCount(), std::size_t{0});
        QVERIFY(!Enabled(window, TCommand::EditSite));
        QVERIFY(!Enabled(window, TCommand::CopySite));
        // The filter hides the selected row: its commands go.
        ClickRow(sites, 0);
        QVERIFY(Enabled(window, TCommand::EditSite));
        TypeInto(window.SiteFilterBox(), QStringLiteral("three"));
        QVERIFY(!Enabled(window, TCommand::EditSite));
        QCOMPARE(app.Workspace().SiteList().SelectedCount(), std::size_t{0});
    }

    // 2b. Every shortcut the window declares, from each list, runs its command;
    //     no two actions share a key.
    void everyShortcutWorksFromEachList()
    {
        test::TTestSite site;
        test::TGate gate;
        site.Handler("/", [wait = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
            wait();
            response.set_content("late", "text/html");
        });
        site.Start();
        TUrlCatcher browser;
        TApplication app;
        TMainWindow &window = app.Window();
        app.Options().SetParameter(Opt::AgentReadTimeOut, std::int32_t{600000});
        ShowActive(window);
        // Every action of the window that has a key: none shares it.
        std::map<QString, QString> owners;
        QList<QAction *> keyed;
        for (QAction *action : window.findChildren<QAction *>()) {
            for (const QKeySequence &key : action->shortcuts()) {
                const QString text = key.toString();
                QVERIFY2(!owners.count(text), qPrintable(text + ": " + owners[text] + " and " + action->text()));
                owners[text] = action->text();
            }
            if (!action->shortcut().isEmpty())
                keyed << action;
        }
        QVERIFY(keyed.size() >= 12);
        // Execute and Stop come last: while a run goes, most commands wait.
        QAction *execute = window.Action(TCommand::Execute);
        QAction *stop = window.Action(TCommand::Stop);
        keyed.removeAll(execute);
        keyed.removeAll(stop);
        keyed.removeAll(window.Action(TCommand::Quit));  // the window's last key
        keyed << execute << stop;
        // Commands that open a dialog are answered No, or closed.
        TRecordingAnswerer answerer(kAnswerNo);
        window.UserInterface().SetFileChooser([](const TFileChoice &) { return std::optional<std::string>(); });
        window.UserInterface().SetSiteSettingsEditor([](TSiteDialog &) { return false; });
        struct TPlace {
            const char *name;
            QWidget *widget;
        };
        const TPlace places[] = {
            {"site list", window.SiteView()}, {"result view", window.ResultView()}, {"log box", window.LogView()}};
        // Keys a list keeps for itself while it has the focus: it copies and selects its own rows.
        const QList<QKeySequence> ownKeys = {QKeySequence(QKeySequence::Copy), QKeySequence(QKeySequence::SelectAll)};
        for (const TPlace &place : places) {
            // A session where every command can run: one site, selected, a result, a log line.
            if (app.Workspace().Flags().Running)
                app.Workspace().RunController().StopRun(false, false);
            app.Workspace().Session().ResetSession();
            app.AddSite(site.URL("/"));
            app.Workspace().AddFoundItem("http://found.example/a", site.URL("/"), 1);
            app.Workspace().AppendLog({"a line"});
            for (QAction *action : keyed) {
                const QString row = action->text() + QStringLiteral(" from the ") + QLatin1String(place.name);
                if (place.widget != window.SiteView() && ownKeys.contains(action->shortcut()))
                    continue;
                if (app.Workspace().SiteList().RowCount() == 0)
                    app.AddSite(site.URL("/"));
                app.Workspace().SiteList().SelectRow(0, true);
                app.Workspace().Status().RefreshMainWindow();
                QVERIFY2(action->isEnabled(), qPrintable(row));
                int ran = 0;
                const auto connection = connect(action, &QAction::triggered, this, [&ran] { ++ran; });
                window.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&window));
                place.widget->setFocus();
                QVERIFY2(place.widget->hasFocus(), qPrintable(row));
                Press(window, action->shortcut());
                disconnect(connection);
                QVERIFY2(ran == 1, qPrintable(row));
                // What a command opened is closed again.
                ServeUntil([] { return !QApplication::activeModalWidget(); }, 5000);
            }
            QVERIFY2(app.Workspace().Flags().Running, "the run Ctrl+E started, Ctrl+H asked about");
        }
        app.Workspace().RunController().StopRun(false, false);
        gate.Open();
    }

    // 2b. Ctrl+S saves a session opened from the command line, from the site list.
    void ctrlSSavesTheSessionOpenedFromTheCommandLine()
    {
        test::TTempDirectory folder;
        const std::string path = folder.File("kept.zolx");
        {
            TRecordingAnswerer answerer;
            TApplication first;
            first.AddSite("http://one.example/");
            first.AddSite("http://two.example/");
            QVERIFY(first.Workspace().Session().SaveSessionFile(path));
        }
        TShellStart start;
        start.hivePath = QString::fromStdString(folder.File("registry.sqlite"));
        start.sessionFile = QString::fromStdString(path);
        start.splash = false;
        start.startupChecks = false;
        TApplicationShell shell(start);
        QVERIFY(shell.StartUp());
        TMainWindow &window = shell.Window();
        window.SetCloseConfirmed(true);
        QVERIFY(ServeUntil([&] { return window.Workspace().SiteList().RowCount() == 2; }));
        ShowActive(window);
        const std::string before = ReadFile(path);
        ClickRow(window.SiteView(), 0);
        shell.Options().SetParameter(Opt::AlertOnDeletion, false);
        Press(window, QKeySequence::Delete);
        QCOMPARE(window.Workspace().SiteList().RowCount(), std::size_t{1});
        window.SiteView()->setFocus();
        TRecordingAnswerer answerer;
        Press(window, QKeySequence::Save);
        QVERIFY(ServeUntil([&] { return ReadFile(path) != before; }));
        QVERIFY(ReadFile(path).find("two.example") != std::string::npos);
        QVERIFY(ReadFile(path).find("one.example") == std::string::npos);
        window.close();
    }

    // 4. The time and the hourly rates stand still once the run has ended,
    //    however long its end dialog stays open.
    void theRunsTimeStandsStillWhileItsEndDialogStays()
    {
        test::TTestSite site;
        test::TGate gate;
        site.Handler("/", [wait = gate.Waiter()](const httplib::Request &, httplib::Response &response) {
            wait();
            response.set_content("<a href=\"/a.html\">a</a>", "text/html");
        });
        site.Html("/a.html", "<img src=\"/i.png\">");
        site.Start();
        test::TManualClock clock;
        TApplication app;
        TMainWindow &window = app.Window();
        app.Workspace().RunController().SetClock(clock);
        app.AddSite(site.URL("/"));
        ShowActive(window);
        TRecordingAnswerer answerer;
        QString timeWhenEnded;
        QString rateWhenEnded;
        auto pagesPerHour = [&window] {
            for (int row = 0; row < window.StatisticsModel()->rowCount(); ++row) {
                if (window.StatisticsModel()->index(row, 1).data().toString() ==
                    DialogText(MessageText(Msg::PagesPerHourSuffix)))
                    return window.StatisticsModel()->index(row, 2).data().toString().trimmed();
            }
            return QString();
        };
        answerer.beforeAnswer = [&](TTaskDialogWindow &) {
            // The end dialog stays half a minute; the window refreshes meanwhile.
            timeWhenEnded = window.StatusTimeLabel()->text();
            rateWhenEnded = pagesPerHour();
            clock.Advance(std::chrono::seconds(30));
            app.Workspace().Status().RefreshMainWindow();
        };
        window.SiteView()->setFocus();
        Press(window, QKeySequence(Qt::CTRL | Qt::Key_E));
        // The walk takes ten seconds by the run's clock.
        QVERIFY(ServeUntil([&] { return !site.Requests().empty(); }));
        clock.Advance(std::chrono::seconds(10));
        gate.Open();
        QVERIFY(ServeUntil([&] { return app.Workspace().Flags().RunEnded && !answerer.seen.empty(); }));
        QCOMPARE(answerer.seen[0].instruction.toStdString(), MessageText(Msg::OperationCompleted));
        QCOMPARE(timeWhenEnded, QStringLiteral("0:00:10"));
        QVERIFY(ServeUntil([&] { return !app.Workspace().Flags().Stopping; }));
        clock.Advance(std::chrono::minutes(5));
        app.Workspace().Status().RefreshMainWindow();
        QCOMPARE(window.StatusTimeLabel()->text(), QStringLiteral("0:00:10"));
        QCOMPARE(pagesPerHour(), rateWhenEnded);
        QCOMPARE(rateWhenEnded, QStringLiteral("720"));  // two pages in ten seconds
    }

    // 5. After a switch to French: the dialogs' buttons, the status bar's
    //    count and the filter's message are French.
    void frenchReachesDialogsStatusBarAndTheFilterMessage()
    {
        test::TTestSite site;
        site.Html("/", "<a href=\"/a.html\">a</a>");
        site.Start();
        TApplication app;
        TMainWindow &window = app.Window();
        app.AddSite(site.URL("/"));
        ShowActive(window);
        {
            TRecordingAnswerer ok;
            window.Action(TCommand::Execute)->trigger();
            QVERIFY(ServeUntil([&] { return app.Workspace().Flags().RunEnded; }));
        }
        QVERIFY(window.StatusCountLabel()->text().endsWith(
            QString::fromStdString(MessageText(Msg::UrlsFound, kLanguageEnglish))));
        // As the Options dialog applies another language.
        app.Options().SetParameter(Opt::Language, std::int32_t{kLanguageFrench});
        SetLanguage(kLanguageFrench);
        window.Relabel();
        QCOMPARE(window.StatusCountLabel()->text(),
                 QString::number(app.Workspace().Results().Count()) +
                     QString::fromStdString(MessageText(Msg::UrlsFound, kLanguageFrench)));
        // The site's progress too.
        QCOMPARE(window.SiteModel()->index(0, 9).data().toString().toStdString(),
                 MessageText(Msg::SiteTerminated, kLanguageFrench));
        // A question and an information opened after the switch.
        TRecordingAnswerer no(kAnswerNo);
        window.SiteView()->setFocus();
        Press(window, QKeySequence::New);  // closing the session asks first
        QVERIFY(ServeUntil([&] { return !no.seen.empty(); }, 20000));
        QCOMPARE(no.seen[0].instruction.toStdString(), MessageText(Msg::ClosingCurrentSession, kLanguageFrench));
        QCOMPARE(no.seen[0].buttons.size(), 2);
        for (const QString &caption : no.seen[0].buttons) {
            const QString plain = QString(caption).remove(QLatin1Char('&'));
            QVERIFY2(plain == QStringLiteral("Oui") || plain == QStringLiteral("Non"), qPrintable(caption));
        }
        TTaskDialog information;
        information.instruction = "x";
        TTaskDialogWindow shown(information);
        for (QAbstractButton *button : shown.findChildren<QAbstractButton *>())
            QVERIFY2(button->text() != QStringLiteral("OK") || MessageText(Msg::OK, kLanguageFrench) == "OK",
                     qPrintable(button->text()));
        TTaskDialog progress;
        progress.cancelOnly = true;
        TTaskDialogWindow cancel(progress);
        QCOMPARE(cancel.findChild<QDialogButtonBox *>()->buttons().front()->text(), QStringLiteral("Annuler"));
        // The filter's message for an expression that does not compile, with its place.
        window.SetResultFilter(QStringLiteral("ab(c"), true);
        QVERIFY(window.ResultFilterError()->isVisibleTo(&window));
        QCOMPARE(window.ResultFilterError()->text(),
                 DialogText(FormatText(MessageText(Msg::ExpressionInvalidAt, kLanguageFrench), {std::int64_t{5}})));
        SetLanguage(kLanguageEnglish);
    }

    // 6. At 1280 x 800, in French: the address and the status of a site are
    //    seen together, no caption of the ribbon, the statistics or the
    //    Options is cut, and the Sessions page needs no sideways scrolling.
    void theLayoutFitsAWindowOf1280By800()
    {
        TApplication app;
        TMainWindow &window = app.Window();
        app.Options().SetParameter(Opt::Language, std::int32_t{kLanguageFrench});
        SetLanguage(kLanguageFrench);
        window.Relabel();
        app.AddSite("http://www.a-rather-long-address.example/with/a/path/index.html");
        app.Workspace().SiteList().Row(0).site->SetStatus(8);  // the longest status text
        app.Workspace().Status().RefreshMainWindow();
        ShowActive(window);
        SettleLayouts();
        QCOMPARE(window.width(), 1280);
        // The address and the status: both within the list's view, uncut.
        QTreeView *sites = window.SiteView();
        const QRect viewport = sites->viewport()->rect();
        const QRect address = sites->visualRect(sites->model()->index(0, 0));
        const QRect status = sites->visualRect(sites->model()->index(0, 9));
        QVERIFY(viewport.contains(address.topLeft()));
        QVERIFY2(viewport.contains(status.bottomRight()), "the status column is off the view");
        const QString statusText = sites->model()->index(0, 9).data().toString();
        QVERIFY(sites->fontMetrics().horizontalAdvance(statusText) <= status.width() - 6);
        // The ribbon: each tab fits, and every button is as wide as its caption needs.
        for (int tab = window.Ribbon()->TabCount() - 1; tab >= 0; --tab) {
            window.Ribbon()->SetCurrentTab(tab);
            SettleLayouts();
            QScrollArea *page = window.Ribbon()->PageScroll(tab);
            QVERIFY2(page->widget()->minimumSizeHint().width() <= page->viewport()->width(),
                     qPrintable(QStringLiteral("tab %1: %2 > %3")
                                    .arg(tab)
                                    .arg(page->widget()->minimumSizeHint().width())
                                    .arg(page->viewport()->width())));
        }
        for (QToolButton *button : window.Ribbon()->findChildren<QToolButton *>()) {
            if (!button->isVisibleTo(window.Ribbon()) || button->text().isEmpty() ||
                button->objectName() == QStringLiteral("ApplicationButton"))
                continue;
            QVERIFY2(button->width() >= button->sizeHint().width(),
                     qPrintable(button->text() +
                                QStringLiteral(" %1 < %2").arg(button->width()).arg(button->sizeHint().width())));
        }
        // The statistics: every row shown whole, every label uncut.
        window.ResultPager()->setCurrentIndex(1);
        SettleLayouts();
        const QList<QTableView *> statViews = window.findChildren<QTableView *>(QStringLiteral("StatView"));
        QCOMPARE(statViews.size(), 2);
        int rowsShown = 0;
        for (QTableView *view : statViews) {
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                if (view->isRowHidden(row))
                    continue;
                ++rowsShown;
                for (const int column : {1, 2}) {
                    const QModelIndex index = view->model()->index(row, column);
                    const QRect cell = view->visualRect(index);
                    QVERIFY2(view->viewport()->rect().contains(cell), qPrintable(index.data().toString()));
                    QFont font = view->font();
                    font.setBold(index.data(Qt::FontRole).value<QFont>().bold());
                    QVERIFY2(QFontMetrics(font).horizontalAdvance(index.data().toString()) <= view->columnWidth(column),
                             qPrintable(index.data().toString()));
                }
            }
        }
        QCOMPARE(rowsShown, window.StatisticsModel()->rowCount());
        // Sites and pages on the left, the other sections on the right.
        auto shows = [&](QTableView *view, int message) {
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                if (!view->isRowHidden(row) &&
                    view->model()->index(row, 1).data().toString() == DialogText(MessageText(message)))
                    return true;
            }
            return false;
        };
        QTableView *left = window.StatisticsView();
        QTableView *right = statViews.front() == left ? statViews.back() : statViews.front();
        for (const int leftHeading : {3103, 3115})
            QVERIFY(shows(left, leftHeading) && !shows(right, leftHeading));
        for (const int rightHeading : {3122, 3116, 3129, 3133})
            QVERIFY(shows(right, rightHeading) && !shows(left, rightHeading));
        QVERIFY(shows(left, 3112));  // "forbidden", the last of the sites
        // The Options, switched to French while open: captions of the
        // navigation whole, the Sessions page without a sideways scroll bar.
        app.Options().SetParameter(Opt::Language, std::int32_t{kLanguageEnglish});
        SetLanguage(kLanguageEnglish);
        TOptionsDialog options(app.Options(), window.UserInterface(), &window);
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        QVERIFY(options.width() <= 1280 && options.height() <= 800);
        options.ShowPage(1);
        qobject_cast<QComboBox *>(options.Control("Language"))->setCurrentIndex(kLanguageFrench);
        options.ApplyButton()->click();
        QCOMPARE(CurrentLanguage(), kLanguageFrench);
        options.ShowPage(12);
        SettleLayouts();
        for (QToolButton *button : options.findChildren<QToolButton *>()) {
            if (button->isVisible() && button->text().contains(QLatin1Char('\n')))
                QVERIFY2(button->width() >= button->sizeHint().width(),
                         qPrintable(button->text() +
                                    QStringLiteral(" %1 < %2").arg(button->width()).arg(button->sizeHint().width())));
        }
        for (QScrollArea *scroll : options.findChildren<QScrollArea *>()) {
            if (!scroll->isVisible())
                continue;
            QString wide;
            for (QWidget *child : scroll->widget()->findChildren<QWidget *>()) {
                if (child->isVisible() && child->sizeHint().width() > scroll->viewport()->width() - 40)
                    wide += QStringLiteral(" [%1 %2 %3]")
                                .arg(QLatin1String(child->metaObject()->className()))
                                .arg(child->sizeHint().width())
                                .arg(TextOf(child));
            }
            QVERIFY2(!scroll->horizontalScrollBar()->isVisible(),
                     qPrintable(QStringLiteral("%1 wide:").arg(scroll->viewport()->width()) + wide));
        }
        SetLanguage(kLanguageEnglish);
    }

    // 7. The filter's caption, its rows and "Export what is shown" agree,
    //    also after a bad expression, and the export adds the extension.
    void filterCaptionRowsAndExportAgree()
    {
        TApplication app;
        TMainWindow &window = app.Window();
        for (int i = 0; i < 52; ++i)
            app.Workspace().AddFoundItem("http://found.example/" + std::to_string(i) + (i < 7 ? ".pdf" : ".html"),
                                         "http://page.example/", 1);
        app.Workspace().Status().RefreshMainWindow();
        ShowActive(window);
        test::TTempDirectory folder;
        const std::string chosen = folder.File("shown");
        window.UserInterface().SetFileChooser([&](const TFileChoice &) { return std::optional(chosen); });
        auto exported = [&] {
            window.Action(TCommand::ExportShownResults)->trigger();
            return QString::fromStdString(ReadFile(chosen + ".txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        };
        TypeInto(window.ResultFilterBox(), QStringLiteral("pdf"));
        QVERIFY(ServeUntil([&] { return !window.ResultFilterRunning(); }));
        QCOMPARE(window.ShownResultCount(), 7);
        QVERIFY(window.ResultPager()->tabText(0).contains(QStringLiteral("7 of 52")));
        QCOMPARE(exported().size(), 7);
        // An expression that does not compile: everything is shown, and said so.
        window.SetResultFilter(QStringLiteral("pdf("), true);
        QVERIFY(ServeUntil([&] { return !window.ResultFilterRunning(); }));
        QCOMPARE(window.ShownResultCount(), 52);
        QCOMPARE(window.ResultPager()->tabText(0), DialogText(MessageText(Msg::UrlsTitle)));
        QCOMPARE(exported().size(), 52);
        QVERIFY2(!std::filesystem::exists(chosen), "the extension is added");
    }

    // The Tools tab's export buttons offer .xlsx, CSV and JSON Lines in their
    // choosers (the filter picked decides) and write the hand-off into a folder.
    void exportButtonsOfferTheNewFormats()
    {
        TApplication app;
        TMainWindow &window = app.Window();
        app.AddSite("http://site.example/");
        app.Workspace().AddFoundItem("http://found.example/a.pdf", "http://site.example/", 35);
        app.Workspace().AddFoundItem("http://found.example/b.html", "http://site.example/", 1);
        app.Workspace().Status().RefreshMainWindow();
        ShowActive(window);
        TRibbonBar *ribbon = window.Ribbon();
        for (int tab = 0; tab < ribbon->TabCount(); ++tab) {
            if (ribbon->TabTitle(tab) == DialogText(MessageText(Msg::Tools)))
                ribbon->SetCurrentTab(tab);
        }
        auto buttonOf = [&](TCommand command) -> QToolButton * {
            for (QToolButton *button : ribbon->findChildren<QToolButton *>()) {
                if (button->defaultAction() == window.Action(command) && button->isVisible())
                    return button;
            }
            return nullptr;
        };
        test::TTempDirectory folder;
        TFileChoice asked;
        int picked = 0;
        std::string chosen;
        window.UserInterface().SetFileChooser([&](const TFileChoice &choice) {
            asked = choice;
            if (choice.chosenFilter)
                *choice.chosenFilter = picked;
            return std::optional(chosen);
        });
        struct TCase {
            TCommand command;
            int picked;
            const char *name;
            const char *written;
            std::string begins;
        };
        const TCase kCases[] = {
            {TCommand::ExportSitesXls, 1, "sites", "sites.xlsx", "PK"},
            {TCommand::ExportSitesData, 1, "sites", "sites.csv", "\xEF\xBB\xBFurl,"},
            {TCommand::ExportResultsData, 2, "links", "links.jsonl", "{\"url\":"},
            {TCommand::ExportResultsXls, 0, "links", "links.xls", "\xD0\xCF\x11\xE0"},
        };
        for (const auto &c : kCases) {
            QToolButton *button = buttonOf(c.command);
            QVERIFY2(button && button->isEnabled(), c.written);
            picked = c.picked;
            chosen = folder.File(c.name);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY2(asked.chosenFilter == nullptr || asked.filter.find('|') != std::string::npos, c.written);
            const std::string written = ReadFile(folder.File(c.written));
            QVERIFY2(written.rfind(c.begins, 0) == 0, c.written);
        }
        // The hand-off asks for a folder and writes its two files there.
        chosen = folder.File("handoff");
        QTest::mouseClick(buttonOf(TCommand::ExportHandoff), Qt::LeftButton);
        QVERIFY(asked.folder);
        QVERIFY(ReadFile(folder.File("handoff/seeds.txt")).find("http://site.example/") != std::string::npos);
        QVERIFY(std::filesystem::is_regular_file(folder.File("handoff/regex-urlfilter.txt")));
    }

    // 8. The result view: its columns sort, hide and show from the header's
    //    menu and keep their widths across a restart; "Found on" lists the
    //    pages of the selected link, each opened or copied.
    void resultColumnsAndTheFoundOnPane()
    {
        test::TTempDirectory keep;
        const QString hive = QString::fromStdString(keep.File("registry.sqlite"));
        TShellStart start;
        start.hivePath = hive;
        start.splash = false;
        start.startupChecks = false;
        int widthSet = 0;
        {
            TApplicationShell shell(start);
            QVERIFY(shell.StartUp());
            TMainWindow &window = shell.Window();
            window.SetCloseConfirmed(true);
            TWorkspace &workspace = window.Workspace();
            workspace.AddFoundItem("http://b.example/doc.html", "http://page1.example/", 1);
            workspace.AddFoundItem("mailto:someone@a.example", "http://page2.example/", 9);
            workspace.AddFoundItem("http://b.example/doc.html", "http://page3.example/", 1);
            workspace.AddFoundItem("ftp://c.example/f.zip", "http://page1.example/", 3);
            workspace.Status().RefreshMainWindow();
            ShowActive(window);
            QTableView *view = window.ResultView();
            QCOMPARE(view->model()->columnCount(), 6);
            QCOMPARE(view->model()->index(0, 2).data().toString(), QStringLiteral("http"));
            QCOMPARE(view->model()->index(0, 3).data().toInt(), 2);
            QCOMPARE(view->model()->index(1, 4).data().toString(), QStringLiteral("http://page2.example/"));
            // A click on the protocol's header sorts by it; the selection stays on its link.
            ClickRow(view, 2);  // ftp://c.example/f.zip
            QHeaderView *header = view->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
            QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("ftp://c.example/f.zip"));
            QCOMPARE(view->currentIndex().row(), 0);
            QCOMPARE(view->model()->index(2, 0).data().toString(), QStringLiteral("mailto:someone@a.example"));
            // Rows found meanwhile go to their places.
            workspace.AddFoundItem("gopher://d.example/", "http://page4.example/", 5);
            workspace.Status().RefreshMainWindow();
            QCOMPARE(view->model()->index(1, 0).data().toString(), QStringLiteral("gopher://d.example/"));
            QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("ftp://c.example/f.zip"));
            // "Found on": every page of the selected link; Enter opens one, Ctrl+C copies them.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(2, 0)).center());  // http://b.example/doc.html
            QListWidget *foundOn = window.FoundOnList();
            QCOMPARE(foundOn->count(), 2);
            QCOMPARE(foundOn->item(1)->text(), QStringLiteral("http://page3.example/"));
            foundOn->setFocus();
            foundOn->setCurrentRow(1);
            TUrlCatcher browser;
            QTest::keyClick(foundOn, Qt::Key_Return);
            QCOMPARE(browser.opened, QStringList{QStringLiteral("http://page3.example/")});
            Press(window, QKeySequence::SelectAll);
            Press(window, QKeySequence::Copy);
            QCOMPARE(QGuiApplication::clipboard()->text(),
                     QStringLiteral("http://page1.example/\r\nhttp://page3.example/\r\n"));
            // The header's menu hides a column; a new width is kept.
            header->resizeSection(0, 333);
            widthSet = header->sectionSize(0);
            QTimer::singleShot(0, [] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                QVERIFY(menu);
                for (QAction *action : menu->actions()) {
                    if (action->text() == DialogText(MessageText(Msg::TypeColumn)))
                        action->trigger();
                }
                menu->close();
            });
            emit header->customContextMenuRequested(QPoint(10, 5));
            QVERIFY(header->isSectionHidden(1));
            window.close();
        }
        TApplicationShell again(start);
        QVERIFY(again.StartUp());
        again.Window().SetCloseConfirmed(true);
        QHeaderView *header = again.Window().ResultView()->horizontalHeader();
        QCOMPARE(header->sectionSize(0), widthSet);
        QVERIFY(header->isSectionHidden(1));
        QVERIFY(!header->isSectionHidden(2));
        QCOMPARE(header->sortIndicatorSection(), -1);  // the order found, as at every start
    }

    // 12. The status column shows each link's status in its class's colour;
    //     "Broken links" keeps the broken ones (and those that become so),
    //     their pages are a click away, and "Check again" asks once more.
    void statusColumnBrokenLinksAndCheckAgain()
    {
        TApplication app;
        TMainWindow &window = app.Window();
        TWorkspace &workspace = app.Workspace();
        test::TTestSite site;
        site.Page("/back.png", {200, "png", "image/png"});
        site.Start();
        app.AddSite(site.URL("/"));
        const std::string back = site.URL("/back.png");
        workspace.AddFoundItem("http://found.example/ok.html", site.URL("/"), 1);  // 0
        workspace.AddFoundItem(back, site.URL("/"), 1);                            // 1
        workspace.AddFoundItem(back, "http://elsewhere.example/", 1);
        workspace.AddFoundItem("http://found.example/error.html", site.URL("/"), 1);  // 2
        workspace.AddFoundItem("mailto:someone@found.example", site.URL("/"), 9);     // 3
        workspace.AddFoundItem("ftp://found.example/f.zip", site.URL("/"), 3);        // 4
        auto told = [](std::uint16_t code) {
            TLinkStatus status;
            status.state = TLinkCheckState::Checked;
            status.code = code;
            return status;
        };
        workspace.NotePageStatus("http://found.example/ok.html", told(200));
        workspace.NotePageStatus(back, told(404));
        workspace.NotePageStatus("http://found.example/error.html", told(500));
        workspace.Status().RefreshMainWindow();
        ShowActive(window);
        QTableView *view = window.ResultView();
        const int status = TResultView::kStatusColumn;
        QCOMPARE(view->model()->headerData(status, Qt::Horizontal).toString(), QStringLiteral("Status"));
        QCOMPARE(view->model()->index(1, status).data().toString(), QStringLiteral("404 Not Found"));
        QCOMPARE(view->model()->index(4, status).data().toString(), QStringLiteral("not checked"));
        QCOMPARE(view->model()->index(1, status).data(Qt::ForegroundRole).value<QColor>(),
                 TResultModel::StatusColour(TLinkStatusClass::ClientError));
        QVERIFY(view->model()->index(0, status).data(Qt::ForegroundRole).value<QColor>() !=
                view->model()->index(2, status).data(Qt::ForegroundRole).value<QColor>());

        // "Broken links": the 404 and the 500 only; the caption counts them.
        QCheckBox *broken = window.BrokenLinksBox();
        QCOMPARE(broken->text(), QStringLiteral("Broken links"));
        QTest::mouseClick(broken, Qt::LeftButton, {}, QPoint(8, broken->height() / 2));
        QVERIFY(broken->isChecked());
        QVERIFY(ServeUntil([&] { return !window.ResultFilterRunning(); }));
        QCOMPARE(view->model()->rowCount(), 2);
        QCOMPARE(view->model()->index(0, 0).data().toString(), QString::fromStdString(back));
        QVERIFY(window.ResultTabCaption().contains(QStringLiteral("2 of 5")));
        // With text: broken and holding it.
        TypeInto(window.ResultFilterBox(), QStringLiteral("error"));
        QVERIFY(ServeUntil([&] { return !window.ResultFilterRunning(); }));
        QCOMPARE(view->model()->rowCount(), 1);
        TypeInto(window.ResultFilterBox(), QString());
        QVERIFY(ServeUntil([&] { return !window.ResultFilterRunning(); }));
        // A link that turns out broken while the filter is on shows up.
        workspace.NotePageStatus("http://found.example/ok.html", told(503));
        workspace.Status().RefreshMainWindow();
        QCOMPARE(view->model()->rowCount(), 3);
        QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("http://found.example/ok.html"));
        // One click on a broken link shows the pages it is on.
        ClickRow(view, 1);
        QCOMPARE(window.FoundOnList()->count(), 2);
        QCOMPARE(window.FoundOnList()->item(1)->text(), QStringLiteral("http://elsewhere.example/"));

        // "Check again" takes http, https and mailto: links only.
        QTest::mouseClick(broken, Qt::LeftButton, {}, QPoint(8, broken->height() / 2));
        QVERIFY(ServeUntil([&] { return !window.ResultFilterRunning(); }));
        QCOMPARE(view->model()->rowCount(), 5);
        ClickRow(view, 4);  // ftp://found.example/f.zip
        QVERIFY(!Enabled(window, TCommand::CheckAgain));
        ClickRow(view, 1);
        QVERIFY(Enabled(window, TCommand::CheckAgain));
        // On the ribbon's display tab.
        TRibbonBar *ribbon = window.Ribbon();
        for (int tab = 0; tab < ribbon->TabCount(); ++tab) {
            if (ribbon->TabTitle(tab) == DialogText(MessageText(Msg::DisplayTab)))
                ribbon->SetCurrentTab(tab);
        }
        QCoreApplication::processEvents();
        QToolButton *again = nullptr;
        for (QToolButton *button : ribbon->findChildren<QToolButton *>()) {
            if (button->defaultAction() == window.Action(TCommand::CheckAgain) && button->isVisible())
                again = button;
        }
        QVERIFY(again);
        QTest::mouseClick(again, Qt::LeftButton);
        QCOMPARE(view->model()->index(1, status).data().toString(), QStringLiteral("pending"));
        QVERIFY(ServeUntil([&] { return workspace.LinkChecksWaiting() == 0; }));
        QVERIFY(
            ServeUntil([&] { return view->model()->index(1, status).data().toString() == QStringLiteral("200 OK"); }));
        QCOMPARE(site.CountRequests("HEAD", "/back.png"), 1);
        QCOMPARE(view->model()->index(1, status).data(Qt::ForegroundRole).value<QColor>(),
                 TResultModel::StatusColour(TLinkStatusClass::Success));
    }
};

QTEST_MAIN(WindowUseTest)
#include "WindowUseTest.moc"
