// The rule list window and the rule editor on Qt's offscreen platform: the
// command states and moves, deletion with and without its question, the
// editor's refusals and write-back, the clipboard kept aside, the colouring
// and the tester, and the lists opened from the main window.
#include "WindowTestSupport.h"

#include "core/config/Options.h"
#include "core/forms/RuleEditing.h"
#include "core/i18n/Messages.h"
#include "core/rules/RuleLists.h"
#include "core/session/ZOLXManager.h"
#include "gui/rules/RuleEditor.h"
#include "gui/rules/RuleListWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace skiffmark;

namespace {

TRuleRow Rule(const std::string &type, const std::string &name, const std::string &expression, bool enabled = true)
{
    // The French name is the English one plus " (fr)". The editor test checks that it is left
    // untouched.
    TRuleRow row;
    row[kColumnRE] = expression;
    row[kColumnNAE] = name;
    row[kColumnNAF] = name + " (fr)";
    row[kColumnCOE] = "about " + name;
    row[kColumnAT] = type;
    row[kColumnEN] = enabled ? "1" : "0";
    return row;
}

// S, S, G, U, C
void FillList(TManagedRegEx &list)
{
    // The list is cleared first, so it always holds exactly these five rows. Only row 3 is
    // disabled, and its expression carries a line break.
    list.Clear();
    list.AppendRow(Rule("S", "system one", "(?i)one"));
    list.AppendRow(Rule("S", "system two", "(?i)two"));
    list.AppendRow(Rule("G", "generic", "(?i)generic"));
    list.AppendRow(Rule("U", "mine", "(?i)mine\nnext", false));
    list.AppendRow(Rule("C", "shared", "(?i)shared"));
}

std::vector<std::string> Names(const TManagedRegEx &list)
{
    // The English names in row order let the tests compare the order after a move.
    std::vector<std::string> names;
    for (int row = 0; row < list.Count(); ++row)
        names.push_back(list.Cell(row, kColumnNAE));
    return names;
}

}  // namespace

class RuleWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { SetLanguage(kLanguageEnglish); }

    void listWindowCommandsFollowTheSelection()
    {
        TApplication app;
        TManagedRegEx list;
        FillList(list);
        TRuleListWindow window(app.Options(), app.Window().UserInterface());
        window.SetList(list, QStringLiteral("Test list"));
        window.show();
        using C = TRuleListWindow::TCommand;
        // The title is the rule manager caption followed directly by the list's name.
        QCOMPARE(window.windowTitle(),
                 QString::fromStdString(MessageText(Msg::RuleManagerCaption)) + QStringLiteral("Test list"));
        QCOMPARE(window.Model()->rowCount(), 5);
        // The table shows row 3's expression without its line break: "(?i)mine\nnext" appears as
        // "(?i)minenext".
        QCOMPARE(window.Model()->item(3, 1)->text(), QStringLiteral("(?i)minenext"));
        // With no row selected, New is available but Modify is not.
        QVERIFY(!window.Action(C::Modify)->isEnabled());
        QVERIFY(window.Action(C::New)->isEnabled());

        // Row 0 is a system rule: it can be opened but not deleted. Activate is checked because
        // the rule is enabled.
        window.SelectRow(0);
        QVERIFY(window.Action(C::Modify)->isEnabled());
        QVERIFY(!window.Action(C::Delete)->isEnabled());
        QVERIFY(window.Action(C::Activate)->isChecked());

        // Row 2, the generic rule right below the two system rules, cannot move up. It can move
        // down.
        window.SelectRow(2);
        QVERIFY(!window.Action(C::Up)->isEnabled());
        QVERIFY(window.Action(C::Down)->isEnabled());
        // Moving down swaps the generic rule with "mine". The selection follows it to row 3, and
        // the table row is updated.
        window.Action(C::Down)->trigger();
        QCOMPARE(Names(list), (std::vector<std::string>{"system one", "system two", "mine", "generic", "shared"}));
        QCOMPARE(window.SelectedRow(), 3);
        QCOMPARE(window.Model()->item(3, 0)->text(), QStringLiteral("generic"));

        // The last row cannot move down, and triggering Down anyway leaves "shared" at row 4.
        window.SelectRow(4);
        QVERIFY(!window.Action(C::Down)->isEnabled());
        window.Action(C::Down)->trigger();
        QCOMPARE(list.Cell(4, kColumnNAE), std::string("shared"));

        // After the swap, row 2 holds the disabled user rule. Activate sets its enabled cell to
        // "1" and checks itself.
        window.SelectRow(2);  // the disabled user rule
        QVERIFY(!window.Action(C::Activate)->isChecked());
        window.Action(C::Activate)->trigger();
        QCOMPARE(list.Cell(2, kColumnEN), std::string("1"));
        QVERIFY(window.Action(C::Activate)->isChecked());
    }

    void aFullListRefusesNewRules()
    {
        TApplication app;
        TManagedRegEx list;
        // The list is filled to kMaxStoredRows user rules.
        for (int row = 0; row < TManagedRegEx::kMaxStoredRows; ++row)
            list.AppendRow(Rule("U", "rule " + std::to_string(row), "(?i)r" + std::to_string(row)));
        TRuleListWindow window(app.Options(), app.Window().UserInterface());
        window.SetList(list, QStringLiteral("Full list"));
        window.show();
        // A full list keeps New disabled. Triggering it anyway adds nothing, and Copy is refused
        // too.
        QVERIFY(!window.Action(TRuleListWindow::TCommand::New)->isEnabled());
        window.Action(TRuleListWindow::TCommand::New)->trigger();
        QCOMPARE(list.Count(), TManagedRegEx::kMaxStoredRows);
        window.SelectRow(3);
        QVERIFY(!window.Action(TRuleListWindow::TCommand::Copy)->isEnabled());
        // With the deletion question off, Delete removes row 3 at once. That frees a place, so New
        // becomes available again.
        app.Options().SetParameter(Opt::AlertOnRuleDeletion, false);
        window.Action(TRuleListWindow::TCommand::Delete)->trigger();
        QVERIFY(window.Action(TRuleListWindow::TCommand::New)->isEnabled());
    }

    void deletionAsksUnlessTheOptionSaysNot()
    {
        TApplication app;
        TManagedRegEx list;
        FillList(list);
        TRuleListWindow window(app.Options(), app.Window().UserInterface());
        window.SetList(list, QStringLiteral("Test list"));
        window.show();
        app.Options().SetParameter(Opt::AlertOnRuleDeletion, true);
        {
            // With the question on and answered No, all five rows stay. The question's text is the
            // rule deletion message.
            TDialogAnswerer no(kAnswerNo);
            window.SelectRow(4);
            window.Action(TRuleListWindow::TCommand::Delete)->trigger();
            QCOMPARE(list.Count(), 5);
            QCOMPARE(no.instructions.value(0).toStdString(), MessageText(Msg::RuleDeletion));
            // Answering No leaves the option itself switched on.
            QVERIFY(app.Options().Boolean(Opt::AlertOnRuleDeletion));
        }
        app.Options().SetParameter(Opt::AlertOnRuleDeletion, false);
        // With the option off, the deletion goes through and the watcher sees no dialog at all.
        TDialogAnswerer watcher(kAnswerNo);
        window.SelectRow(4);
        window.Action(TRuleListWindow::TCommand::Delete)->trigger();
        QCOMPARE(list.Count(), 4);
        QCOMPARE(window.Model()->rowCount(), 4);
        QVERIFY(watcher.instructions.isEmpty());
    }

    void newRuleKeptWhenItsEditorIsCancelled()
    {
        TApplication app;
        TManagedRegEx list;
        FillList(list);
        TRuleListWindow window(app.Options(), app.Window().UserInterface());
        window.SetList(list, QStringLiteral("Test list"));
        bool edited = false;
        // The hook sees the editor as it opens. Reject is queued with a zero-delay timer so that
        // it runs inside the editor's own event loop.
        window.SetEditorHook([&](QDialog &editor) {
            edited = true;
            QTimer::singleShot(0, &editor, &QDialog::reject);
        });
        window.show();
        window.Action(TRuleListWindow::TCommand::New)->trigger();
        QVERIFY(edited);
        // The new rule is appended before its editor opens. Cancelling the editor keeps it as "New
        // rule" with "(?i)" at row 5, selected.
        QCOMPARE(list.Count(), 6);
        QCOMPARE(list.Cell(5, kColumnNAE), std::string("New rule"));
        QCOMPARE(list.Cell(5, kColumnRE), std::string("(?i)"));
        QCOMPARE(window.SelectedRow(), 5);
    }

    void editorRefusesEmptyAndUncompilableExpressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("instruction");
        // The expression made only of modifiers and punctuation expects one message. Both patterns
        // that cannot compile expect another.
        QTest::newRow("only modifiers") << "(?i) !" << 201;
        QTest::newRow("open class") << "(?i)[a-" << 203;
        QTest::newRow("open group") << "(?i)(abc" << 203;
    }
    void editorRefusesEmptyAndUncompilableExpressions()
    {
        QFETCH(QString, expression);
        QFETCH(int, instruction);
        TApplication app;
        TManagedRegEx list;
        FillList(list);
        TDialogAnswerer answerer;
        // The editor works on row 3. Store fails, shows the expected message, and leaves the
        // stored expression as it was.
        TRuleEditor editor(app.Options(), app.Window().UserInterface(), list, 3);
        editor.ExpressionField()->setPlainText(expression);
        QVERIFY(!editor.Store());
        QCOMPARE(answerer.instructions.value(0).toStdString(), MessageText(instruction));
        QCOMPARE(list.Cell(3, kColumnRE), std::string("(?i)mine\nnext"));
    }

    void editorWritesBackWhatItsTypeAllows()
    {
        TApplication app;
        TManagedRegEx list;
        FillList(list);
        {
            TRuleEditor user(app.Options(), app.Window().UserInterface(), list, 3);
            QCOMPARE(user.windowTitle().toStdString(), MessageText(Msg::UserRule) + " - mine");
            user.NameField()->setText(QStringLiteral("renamed"));
            // setText does not emit textEdited, so the signal is emitted by hand. The title then
            // follows the new name.
            emit user.NameField()->textEdited(user.NameField()->text());
            QCOMPARE(user.windowTitle().toStdString(), MessageText(Msg::UserRule) + " - renamed");
            // The stored description loses its line break ("twolines"). The expression keeps its
            // inner break but loses the trailing blanks and the blank last line.
            user.DescriptionField()->setPlainText(QStringLiteral("two\nlines"));
            user.ExpressionField()->setPlainText(QStringLiteral("(?i)mine\nkept  \n "));
            user.EnabledBox()->setChecked(true);
            QVERIFY(user.Store());
        }
        QCOMPARE(list.Cell(3, kColumnNAE), std::string("renamed"));
        // The French name is not touched by the edit.
        QCOMPARE(list.Cell(3, kColumnNAF), std::string("mine (fr)"));
        QCOMPARE(list.Cell(3, kColumnCOE), std::string("twolines"));
        QCOMPARE(list.Cell(3, kColumnRE), std::string("(?i)mine\nkept"));
        QCOMPARE(list.Cell(3, kColumnEN), std::string("1"));

        // On the generic rule, the expression and author are read-only but the name is editable.
        TRuleEditor generic(app.Options(), app.Window().UserInterface(), list, 2);
        QVERIFY(generic.ExpressionField()->isReadOnly());
        QVERIFY(!generic.NameField()->isReadOnly());
        QVERIFY(generic.AuthorField()->isReadOnly());
        // On a system rule, the name and enabled box cannot be changed. Store still succeeds and
        // leaves the expression as it was.
        TRuleEditor system(app.Options(), app.Window().UserInterface(), list, 0);
        QVERIFY(system.NameField()->isReadOnly());
        QVERIFY(!system.EnabledBox()->isEnabled());
        QVERIFY(system.Store());
        QCOMPARE(list.Cell(0, kColumnRE), std::string("(?i)one"));
    }

    void editorKeepsCopiedSitesAsideWhileOpen()
    {
        TApplication app;
        app.AddSite("http://kept.example/");
        app.Workspace().SiteList().SelectAll();
        // Copying the selected site puts the site text on the clipboard. The editor is then
        // expected to put it aside.
        app.Workspace().SiteList().CopySite();
        const QString sites = QGuiApplication::clipboard()->text();
        QVERIFY(sites.contains(QStringLiteral("kept.example")));
        TManagedRegEx list;
        FillList(list);
        {
            TRuleEditor editor(app.Options(), app.Window().UserInterface(), list, 3);
            // While the editor exists, the clipboard starts empty. Whatever is copied inside it is
            // replaced by the earlier sites text once the editor goes.
            QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
            QGuiApplication::clipboard()->setText(QStringLiteral("(?i)copied"));
            // The editor is rejected, then destroyed at the end of the block, before the clipboard
            // is checked.
            editor.reject();
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), sites);
    }

    void editorColoursAndTestsAsTyped()
    {
        TApplication app;
        TManagedRegEx list;
        FillList(list);
        TRuleEditor editor(app.Options(), app.Window().UserInterface(), list, 3);
        editor.show();
        editor.ExpressionField()->setPlainText(QStringLiteral("(?i)^https?://([^/]+)/"));
        // Processing events lets the colouring run over the new text.
        QCoreApplication::processEvents();
        const QList<QTextLayout::FormatRange> formats =
            editor.ExpressionField()->document()->firstBlock().layout()->formats();
        bool commentGrey = false;
        // A range covering characters 0 to 4, the "(?i)" prefix, must be drawn in grey #717171.
        for (const QTextLayout::FormatRange &range : formats)
            commentGrey |=
                range.start == 0 && range.length == 4 && range.format.foreground().color() == QColor("#717171");
        QVERIFY(commentGrey);

        editor.TestField()->setPlainText(QStringLiteral("https://host.example/page"));
        // TestRule is called directly to confirm the URL really matches. The verdict must then
        // start with the match message and show the captured host.
        const TRuleTestResult expected = TestRule("(?i)^https?://([^/]+)/", "https://host.example/page");
        QVERIFY(expected.matches);
        QVERIFY(editor.TestVerdict()->text().startsWith(QString::fromStdString(MessageText(Msg::Matches))));
        QVERIFY(editor.TestVerdict()->text().contains(QStringLiteral("host.example")));
        // Row 3 is disabled, so a URL that does not match gets two lines: does not match, then
        // rule disabled.
        editor.TestField()->setPlainText(QStringLiteral("ftp://host.example/"));
        // The rule is off: the tester says it does not match, and that the walk does not use it.
        QCOMPARE(editor.TestVerdict()->text().toStdString(),
                 MessageText(Msg::DoesNotMatch) + "\n" + MessageText(Msg::RuleDisabled));
        editor.ExpressionField()->setPlainText(QStringLiteral("(?i)[a-"));
        // The compile message is compared only up to its first '%', the part before its
        // placeholder.
        QVERIFY(editor.TestVerdict()->text().contains(
            QString::fromStdString(MessageText(Msg::DoesNotCompile)).section(QLatin1Char('%'), 0, 0)));
        // The expression's document also carries a non-negative error offset for the colouring.
        QVERIFY(editor.ExpressionField()->document()->property("errorOffset").toInt() >= 0);
    }

    // 9. The tester judges the rule OK would store, and says when it is off.
    void testerJudgesWhatOKStoresAndSaysWhenTheRuleIsOff()
    {
        TApplication app;
        TManagedRegEx list;
        // The only row is a disabled user rule, as new rules start out.
        list.AppendRow(Rule("U", "private", "(?i)x", false));  // new rules come disabled
        TRuleEditor editor(app.Options(), app.Window().UserInterface(), list, 0);
        editor.show();
        // The window must be exposed before keys are sent. Page 1 is shown before typing into the
        // expression, and page 0 before clicking the enabled box.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.Pages()->setCurrentIndex(1);
        QPlainTextEdit *expression = editor.ExpressionField();
        expression->setFocus();
        expression->selectAll();
        // The text typed replaces the whole expression, ending in a blank. The tester must judge
        // the trimmed text that OK would store.
        QTest::keyClicks(expression, QStringLiteral("(?ig)/private/ "));  // a blank typed at the end
        editor.TestField()->setFocus();
        QTest::keyClicks(editor.TestField(), QStringLiteral("http://site.example/private/page.html"));
        QVERIFY2(editor.TestVerdict()->text().startsWith(QString::fromStdString(MessageText(Msg::Matches))),
                 qPrintable(editor.TestVerdict()->text()));
        QVERIFY(editor.TestVerdict()->text().contains(QString::fromStdString(MessageText(Msg::RuleDisabled))));
        // Enabled, it simply matches; and OK stores the rule that matched.
        editor.Pages()->setCurrentIndex(0);
        // The click lands 8 pixels in, at mid-height, on the box's indicator. Enabling the rule
        // drops the disabled line from the verdict.
        QTest::mouseClick(editor.EnabledBox(), Qt::LeftButton, {}, QPoint(8, editor.EnabledBox()->height() / 2));
        QVERIFY(editor.EnabledBox()->isChecked());
        QVERIFY(!editor.TestVerdict()->text().contains(QString::fromStdString(MessageText(Msg::RuleDisabled))));
        QVERIFY(editor.TestVerdict()->text().startsWith(QString::fromStdString(MessageText(Msg::Matches))));
        editor.OkButton()->click();
        // OK stores the trimmed expression, and the list itself now matches the URL the tester
        // matched.
        QCOMPARE(list.Cell(0, kColumnRE), std::string("(?ig)/private/"));
        QVERIFY(list.Matches("http://site.example/private/page.html"));
    }

    void everyListOpensFromTheMainWindow()
    {
        TApplication app;
        QString title;
        int opened = 0;
        for (int list = 0; list < kRuleListCount; ++list) {
            // The 50 ms timer is queued before the trigger and fires inside the modal loop it
            // starts. It records the rule list window's title and rejects it, which ends that
            // loop.
            QTimer::singleShot(50, &app.Window(), [&] {
                if (auto *window = qobject_cast<TRuleListWindow *>(QApplication::activeModalWidget())) {
                    title = window->windowTitle();
                    ++opened;
                    window->reject();
                }
            });
            const auto id = static_cast<TRuleListId>(list);
            QAction *action = nullptr;
            // The action is the window's own, without a submenu, whose caption is the list's
            // caption. If several qualify, the last one found is used.
            for (QAction *candidate : app.Window().findChildren<QAction *>()) {
                if (candidate->text().toStdString() == MessageText(RuleListInfo(id).captionMessage) &&
                    candidate->menu() == nullptr && candidate->parent() == &app.Window())
                    action = candidate;
            }
            QVERIFY2(action, RuleListInfo(id).name);
            QVERIFY(action->isEnabled());
            action->trigger();
            QCOMPARE(title.toStdString(),
                     MessageText(Msg::RuleManagerCaption) + MessageText(RuleListInfo(id).captionMessage));
        }
        // One window opened for each list.
        QCOMPARE(opened, kRuleListCount);
    }

    void editedListsSurviveARestart()
    {
        TApplication app;
        const std::string hive = app.folder.File("registry.sqlite");
        TManagedRegEx &black = RuleList(TRuleListId::BlackList);
        // The new rule is added to the global black list and given an expression found nowhere
        // else.
        const int row = black.AppendNewRule(kLanguageEnglish, false);
        TRuleRow cells = black.Row(row);
        cells[kColumnRE] = "(?i)survives-restart";
        black.StoreRule(row, cells);
        // The close saves the lists. The test waits until the window is hidden.
        app.Window().close();  // the shell saves the options and the lists
        QVERIFY(ServeUntil([&] { return !app.Window().isVisible(); }));
        // The in-memory list is emptied, so the expression can only come back from the hive.
        black.Clear();

        TShellStart start;
        start.hivePath = QString::fromStdString(hive);
        start.splash = false;
        start.startupChecks = false;
        // The old shell is destroyed before the new one is made, so only one shell exists at a
        // time on that hive.
        app.shell.reset();
        app.shell = std::make_unique<TApplicationShell>(start);
        app.shell->StartUp();
        app.Window().SetCloseConfirmed(true);
        // The restarted shell's black list must hold the saved expression again.
        const std::vector<std::string> expressions = RuleList(TRuleListId::BlackList).Column(kColumnRE);
        QVERIFY(std::find(expressions.begin(), expressions.end(), "(?i)survives-restart") != expressions.end());
    }
};

QTEST_MAIN(RuleWindowsTest)
#include "RuleWindowsTest.moc"
