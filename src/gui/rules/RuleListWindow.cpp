/*
 * Shows one TManagedRegEx as a window with a ribbon of rule commands, four view styles and a
 * status line with the rule count. One QStandardItemModel feeds both a list view and a tree view,
 * which also share one selection model, so switching styles keeps the selection. Each command is a
 * QAction whose enabled state comes from RuleCommandStates for the selected row. Each handler
 * checks that state again, changes the list, then updates the matching model rows and the
 * selection. SetList must come before the window is shown, because showEvent relabels, fills and
 * refreshes from the list.
 */
#include "gui/rules/RuleListWindow.h"

#include "core/config/Options.h"
#include "core/forms/RuleEditing.h"
#include "core/i18n/Messages.h"
#include "core/text/Format.h"
#include "core/workspace/Alert.h"
#include "gui/main/Icons.h"
#include "gui/rules/RuleEditor.h"
#include "gui/widgets/RibbonBar.h"
#include "gui/widgets/TaskDialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace skiffmark {

namespace {

QString Text(int message)
{
    return DialogText(MessageText(message));
}

// Maps a RuleIcon number to a picture. Values outside 0 to 4 fall back to the first name, so 7 or
// -1 look the same as 0.
QIcon RuleIconPicture(int icon)
{
    static const char *const kNames[] = {"kind-refused", "badge-lock", "rule-list", "edit-site", "website"};
    return CommandIcon(QString::fromLatin1(kNames[icon >= 0 && icon < 5 ? icon : 0]));
}

// The caption and tooltip message numbers, shortcut and icon name of one command.
struct TCommandText {
    int caption;
    int tip;
    QKeySequence shortcut;
    const char *icon;
};

// CreateActions and Relabel index this table by TCommand value, so its rows must stay in that
// enum's order.
const TCommandText kCommands[] = {
    {307, 317, QKeySequence(Qt::Key_Insert), "add-site"},
    {305, 315, QKeySequence(Qt::CTRL | Qt::Key_Insert), "edit-site"},
    {304, 314, QKeySequence(Qt::Key_Delete), "delete-site"},
    {306, 316, QKeySequence(Qt::CTRL | Qt::Key_D), "copy"},
    {311, 318, QKeySequence(Qt::CTRL | Qt::Key_Q), "speed-high"},
    {312, 319, QKeySequence(Qt::CTRL | Qt::Key_W), "speed-low"},
    {313, 320, QKeySequence(), "execute"},
};

}  // namespace

TRuleListWindow::TRuleListWindow(TOptions &options, TUserInterface &ui, QWidget *parent)
    : QDialog(parent), m_options(options), m_ui(ui)
{
    setObjectName(QStringLiteral("RegExForm"));
    resize(820, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The actions are created before the ribbon because the ribbon buttons are built from them.
    CreateActions();
    m_ribbon = new TRibbonBar(this);
    const int tab = m_ribbon->AddTab(QString());
    m_management = m_ribbon->AddGroup(tab, QString());
    m_management->AddLargeButton(Action(TCommand::New));
    m_management->AddLargeButton(Action(TCommand::Modify));
    m_management->AddLargeButton(Action(TCommand::Delete));
    m_management->AddLargeButton(Action(TCommand::Copy));
    m_quickEdit = m_ribbon->AddGroup(tab, QString());
    m_quickEdit->AddSmallButton(Action(TCommand::Up));
    m_quickEdit->AddSmallButton(Action(TCommand::Down));
    m_quickEdit->AddSmallButton(Action(TCommand::Activate));
    if (QToolButton *application = m_ribbon->ApplicationButton())
        application->hide();
    layout->addWidget(m_ribbon);

    m_model = new QStandardItemModel(this);
    m_views = new QStackedWidget(this);
    m_icons = new QListView(m_views);
    m_icons->setModel(m_model);
    m_report = new QTreeView(m_views);
    m_report->setModel(m_model);
    // The tree view takes the list view's selection model, so a row picked in one style is
    // selected in the other, and SelectedRow and SelectRow can work through m_icons alone.
    m_report->setSelectionModel(m_icons->selectionModel());
    m_report->setRootIsDecorated(false);
    m_report->setUniformRowHeights(true);
    m_report->setAlternatingRowColors(true);
    // Both views get the same read-only, single-row selection, double-click to modify, and the
    // same context menu.
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{m_icons, m_report}) {
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { ModifyRule(); });
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
            // States are refreshed before the menu opens, so its actions match the current
            // selection.
            RefreshStates();
            QMenu menu(this);
            menu.addAction(Action(TCommand::New));
            menu.addSeparator();
            menu.addAction(Action(TCommand::Modify));
            menu.addAction(Action(TCommand::Delete));
            menu.addAction(Action(TCommand::Copy));
            menu.addSeparator();
            menu.addAction(Action(TCommand::Up));
            menu.addAction(Action(TCommand::Down));
            menu.exec(view->viewport()->mapToGlobal(at));
        });
    }
    m_views->addWidget(m_icons);
    m_views->addWidget(m_report);
    // Connected once on the shared selection model, so a selection change in either view refreshes
    // the commands.
    connect(m_icons->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { RefreshStates(); });
    layout->addWidget(m_views, 1);

    auto *status = new QStatusBar(this);
    m_statusText = new QLabel(status);
    status->addWidget(m_statusText, 1);
    static const char *const kStyleIcons[] = {"view-tiles", "view-icons", "view-list", "view-report"};
    // Buttons 0 to 3 pick the tiles, icons, list and report styles; SetViewStyle keeps only the
    // chosen one checked.
    for (int style = 0; style < 4; ++style) {
        auto *button = new QToolButton(status);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIcon(CommandIcon(QString::fromLatin1(kStyleIcons[style])));
        connect(button, &QToolButton::clicked, this, [this, style] { SetViewStyle(style); });
        m_styleButtons[style] = button;
        status->addPermanentWidget(button);
    }
    layout->addWidget(status);
    auto *helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, [this] {
        if (m_help)
            m_help(3233, QStringLiteral("CTRL_RegExForm"));
    });
    SetViewStyle(3);
}

void TRuleListWindow::CreateActions()
{
    for (int command = 0; command < static_cast<int>(TCommand::Count); ++command) {
        auto *action = new QAction(CommandIcon(QString::fromLatin1(kCommands[command].icon)), QString(), this);
        action->setShortcut(kCommands[command].shortcut);
        // The actions are added to the dialog with window context, so their shortcuts work from
        // any widget in the window.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        m_actions[command] = action;
    }
    // Only Activate is checkable; RefreshStates sets its check from the selected rule's state.
    Action(TCommand::Activate)->setCheckable(true);
    connect(Action(TCommand::New), &QAction::triggered, this, [this] { NewRule(); });
    connect(Action(TCommand::Modify), &QAction::triggered, this, [this] { ModifyRule(); });
    connect(Action(TCommand::Delete), &QAction::triggered, this, [this] { DeleteRule(); });
    connect(Action(TCommand::Copy), &QAction::triggered, this, [this] { CopyRule(); });
    connect(Action(TCommand::Up), &QAction::triggered, this, [this] { MoveRule(-1); });
    connect(Action(TCommand::Down), &QAction::triggered, this, [this] { MoveRule(1); });
    connect(Action(TCommand::Activate), &QAction::triggered, this, [this] { ToggleRule(); });
}

void TRuleListWindow::SetList(TManagedRegEx &list, const QString &caption)
{
    m_list = &list;
    m_caption = caption;
}

void TRuleListWindow::showEvent(QShowEvent *event)
{
    // Each show relabels and refills, so the window matches the current list and language every
    // time it opens.
    Relabel();
    Fill();
    RefreshStates();
    QDialog::showEvent(event);
}

void TRuleListWindow::Relabel()
{
    setWindowTitle(Text(Msg::RuleManagerCaption) + m_caption);
    m_ribbon->SetTabTitle(0, Text(Msg::Rules));
    m_management->SetTitle(Text(Msg::RulesManagement));
    m_quickEdit->SetTitle(Text(Msg::QuickEdit));
    // Tooltips are left empty when the hint mode option is 2; otherwise each command shows its tip
    // message.
    const bool tips = m_options.Integer(Opt::HintMode) != 2;
    for (int command = 0; command < static_cast<int>(TCommand::Count); ++command) {
        m_actions[command]->setText(MnemonicText(MessageText(kCommands[command].caption)));
        m_actions[command]->setToolTip(tips ? Text(kCommands[command].tip) : QString());
    }
    m_model->setHorizontalHeaderLabels(
        {Text(Msg::RuleColumn), Text(Msg::ExpressionColumn), Text(Msg::DescriptionColumn)});
    static const int kStyleCaptions[] = {6005, 6006, 6007, 6004};
    for (int style = 0; style < 4; ++style)
        m_styleButtons[style]->setToolTip(Text(kStyleCaptions[style]));
}

void TRuleListWindow::Fill()
{
    // The model is emptied first, so with no list the window shows an empty table.
    m_model->setRowCount(0);
    if (!m_list)
        return;
    // The row count is set before filling so FillRow can place items by index.
    m_model->setRowCount(m_list->Count());
    for (int row = 0; row < m_list->Count(); ++row)
        FillRow(row);
    m_report->setColumnWidth(0, 200);
    m_report->setColumnWidth(1, 200);
    m_report->header()->setStretchLastSection(true);
    ShowCount();
}

void TRuleListWindow::FillRow(int row)
{
    const TRuleRow cells = m_list->Row(row);
    const bool french = m_options.Integer(Opt::Language) == kLanguageFrench;
    // The name and description columns follow the language option as read now, and the icon comes
    // from RuleIcon on the row's cells.
    auto *name = new QStandardItem(RuleIconPicture(RuleIcon(cells)),
                                   QString::fromStdString(cells[french ? kColumnNAF : kColumnNAE]));
    auto *expression = new QStandardItem(QString::fromStdString(OneLine(cells[kColumnRE])));
    auto *description = new QStandardItem(QString::fromStdString(cells[french ? kColumnCOF : kColumnCOE]));
    // Each item's tooltip holds its full text, which matters for the expression, shown flattened
    // to one line.
    for (QStandardItem *item : {name, expression, description})
        item->setToolTip(item->text());
    m_model->setItem(row, 0, name);
    m_model->setItem(row, 1, expression);
    m_model->setItem(row, 2, description);
    ShowCount();
}

void TRuleListWindow::ShowCount()
{
    QString text = QString::number(m_list->Count());
    // When the list is full, the count is followed by a note naming TManagedRegEx::kMaxStoredRows.
    if (ListIsFull(*m_list))
        text += QStringLiteral(" \u2014 ") +
                DialogText(FormatText(MessageText(Msg::RuleListFull), {std::int64_t{TManagedRegEx::kMaxStoredRows}}));
    m_statusText->setText(text);
}

int TRuleListWindow::SelectedRow() const
{
    const QModelIndexList rows = m_icons->selectionModel()->selectedRows();
    // Single selection leaves at most one selected row; -1 stands for no selection.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void TRuleListWindow::SelectRow(int row)
{
    // An out-of-range row clears the selection; DeleteRule relies on this when it asks for -1
    // after the only rule is gone.
    if (row < 0 || row >= m_model->rowCount()) {
        m_icons->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    m_icons->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The current index moves without touching the selection, so keyboard navigation continues
    // from this row. The report view is scrolled to it even while hidden.
    m_icons->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_report->scrollTo(index);
}

void TRuleListWindow::RefreshStates()
{
    if (!m_list)
        return;
    const TRuleCommandStates states = RuleCommandStates(*m_list, SelectedRow());
    Action(TCommand::New)->setEnabled(states.newRule);
    Action(TCommand::Modify)->setEnabled(states.modify);
    Action(TCommand::Copy)->setEnabled(states.copy);
    Action(TCommand::Delete)->setEnabled(states.remove);
    Action(TCommand::Up)->setEnabled(states.up);
    Action(TCommand::Down)->setEnabled(states.down);
    QAction *toggle = Action(TCommand::Activate);
    toggle->setEnabled(states.activate);
    // The toggle's check, caption and tooltip all change with the selected rule's state.
    toggle->setChecked(states.togglePressed);
    toggle->setText(MnemonicText(MessageText(states.toggleCaption)));
    toggle->setToolTip(m_options.Integer(Opt::HintMode) != 2 ? Text(states.toggleTip) : QString());
}

void TRuleListWindow::SetViewStyle(int style)
{
    m_style = style;
    for (int button = 0; button < 4; ++button)
        m_styleButtons[button]->setChecked(button == style);
    // Style 3 shows the tree view; styles 0 to 2 reuse the list view in different modes.
    if (style == 3) {
        m_views->setCurrentWidget(m_report);
        return;
    }
    m_views->setCurrentWidget(m_icons);
    // Style 0 gives icon mode with 32-pixel icons on a 150×70 grid and wrapped words. Style 1
    // gives icon mode with 16-pixel icons on a 200×24 grid. Style 2 gives list mode with 16-pixel
    // icons, no grid, flowing top to bottom.
    m_icons->setViewMode(style == 2 ? QListView::ListMode : QListView::IconMode);
    m_icons->setIconSize(style == 0 ? QSize(32, 32) : QSize(16, 16));
    m_icons->setGridSize(style == 0 ? QSize(150, 70) : style == 1 ? QSize(200, 24) : QSize());
    m_icons->setFlow(style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    m_icons->setWrapping(true);
    m_icons->setWordWrap(style == 0);
    m_icons->setResizeMode(QListView::Adjust);
}

void TRuleListWindow::NewRule()
{
    // The state is checked for row -1, so adding does not depend on the selection.
    if (!m_list || !RuleCommandStates(*m_list, -1).newRule)
        return;
    // The CreateDisabled option is passed to AppendNewRule, which returns the new rule's row.
    const int row = m_list->AppendNewRule(CurrentLanguage(), m_options.Boolean(Opt::CreateDisabled));
    m_model->setRowCount(m_list->Count());
    FillRow(row);
    // The user-rule icon until the editor has said otherwise.
    m_model->item(row, 0)->setIcon(RuleIconPicture(3));
    SelectRow(row);
    // The editor opens on the new row at once; cancelling it leaves the appended rule in the list.
    ModifyRule();
}

void TRuleListWindow::CopyRule()
{
    const int selected = SelectedRow();
    if (!m_list || !RuleCommandStates(*m_list, selected).copy)
        return;
    // The copy's row comes from AppendCopyOfRule, and the DuplicateDisabled option is passed along
    // with it.
    const int row = m_list->AppendCopyOfRule(selected, m_options.Boolean(Opt::DuplicateDisabled));
    m_model->setRowCount(m_list->Count());
    FillRow(row);
    m_model->item(row, 0)->setIcon(RuleIconPicture(3));
    SelectRow(row);
    ModifyRule();
}

void TRuleListWindow::ModifyRule()
{
    const int row = SelectedRow();
    if (!m_list || !RuleCommandStates(*m_list, row).modify)
        return;
    // The editor runs modally as a stack object and writes to the list itself on OK, so the model
    // row is refilled only after an accepted edit.
    TRuleEditor editor(m_options, m_ui, *m_list, row, this);
    editor.SetHelpHandler(m_help);
    // m_editorHook receives the editor before exec, while the dialog is not yet shown.
    if (m_editorHook)
        m_editorHook(editor);
    if (editor.exec() == QDialog::Accepted)
        FillRow(row);
    // The selection is set again and states refreshed whether or not the edit was accepted.
    SelectRow(row);
    RefreshStates();
}

void TRuleListWindow::DeleteRule()
{
    const int row = SelectedRow();
    if (!m_list || !RuleCommandStates(*m_list, row).remove)
        return;
    TTaskDialog question;
    question.title = MessageText(Msg::RulesManagement);
    question.instruction = MessageText(Msg::RuleDeletion);
    question.content = MessageText(Msg::ConfirmDeleteRule);
    question.icon = TDialogIcon::Question;
    question.yesNo = true;
    // Deletion goes ahead only when ShowAlert returns Yes.
    if (ShowAlert(m_ui, m_options, question, "AlertOnRuleDeletion", 63, kAnswerYes, kAnswerYes).button != kAnswerYes)
        return;
    // The list row and the model row are removed at the same index, keeping the two aligned.
    m_list->RemoveRule(row);
    m_model->removeRow(row);
    ShowCount();
    // The same index stays selected, or the new last row when the last one went. Deleting row 4 of
    // 5 selects row 3; deleting the only rule asks for -1, which clears the selection.
    SelectRow(std::min(row, m_model->rowCount() - 1));
    RefreshStates();
}

void TRuleListWindow::MoveRule(int offset)
{
    const int row = SelectedRow();
    if (!m_list)
        return;
    const TRuleCommandStates states = RuleCommandStates(*m_list, row);
    // An offset of -1 moves up and 1 moves down, each allowed only when its state says so.
    if ((offset < 0 && !states.up) || (offset > 0 && !states.down))
        return;
    // Both swapped rows are refilled and the selection follows the moved rule: moving row 2 down
    // swaps rows 2 and 3 and selects row 3.
    m_list->SwapRules(row, row + offset);
    FillRow(row);
    FillRow(row + offset);
    SelectRow(row + offset);
    RefreshStates();
}

void TRuleListWindow::ToggleRule()
{
    const int row = SelectedRow();
    // Triggering a checkable action has already flipped its check, so a refused toggle still
    // refreshes states to set the check back.
    if (!m_list || !RuleCommandStates(*m_list, row).activate) {
        RefreshStates();
        return;
    }
    m_list->ToggleRule(row);
    // The row is refilled because its icon is computed again from the changed cells.
    FillRow(row);
    SelectRow(row);
    RefreshStates();
}

}  // namespace skiffmark
