/*
 * Builds the site list's widgets: a report tree and an icon list stacked together, both over the
 * same TSiteListModel and both using the report's selection model, plus a filter box made later by
 * CreatePane. Selection flows both ways. A change in the views is written into the workspace rows
 * by SyncSelectionToWorkspace, and Sync writes the workspace's selection back into the views;
 * m_syncingSelection keeps that write-back from echoing into the workspace. The workspace does the
 * filtering, and the pane only hides rows whose shown flag is off. Menu commands come from the
 * shared action array, and a double click runs EditSite through the handler given to SetHandlers.
 */
#include "gui/main/SitePane.h"

#include "core/i18n/Messages.h"
#include "core/workspace/SiteRow.h"
#include "core/workspace/Workspace.h"
#include "gui/main/SiteListModel.h"
#include "gui/widgets/TaskDialog.h"

#include <QAction>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QShortcut>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace skiffmark {

TSitePane::TSitePane(TWorkspace &workspace, TSiteListModel &model, const TCommandActionArray &actions, QWidget *window)
    : QObject(window), m_workspace(workspace), m_model(model), m_actions(actions), m_window(window)
{
    // Parented to the window until CreatePane puts it into the pane's layout.
    m_views = new QStackedWidget(window);
    m_report = new QTreeView(m_views);
    m_report->setObjectName(QStringLiteral("SiteView"));
    m_report->setModel(&m_model);
    m_report->setRootIsDecorated(false);
    m_report->setUniformRowHeights(true);
    m_report->setAlternatingRowColors(true);
    m_report->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_report->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_report->setContextMenuPolicy(Qt::CustomContextMenu);
    m_report->header()->setMinimumSectionSize(36);
    m_report->setTextElideMode(Qt::ElideMiddle);
    // The progress right after the address: a site and its state are seen together.
    m_report->header()->moveSection(9, 1);
    // Column numbers stay logical after the move, so column 0 is still the address.
    m_report->setColumnWidth(0, 260);
    m_icons = new QListView(m_views);
    m_icons->setObjectName(QStringLiteral("SiteIconView"));
    m_icons->setModel(&m_model);
    // Sharing the report's selection model means both views show one selection, and the single
    // selectionChanged connection below covers both.
    m_icons->setSelectionModel(m_report->selectionModel());
    m_icons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_icons->setContextMenuPolicy(Qt::CustomContextMenu);
    m_icons->setUniformItemSizes(true);
    m_views->addWidget(m_report);
    m_views->addWidget(m_icons);
    // Every change of selection, by mouse, key or program, sets the commands at once.
    connect(m_report->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SyncSelectionToWorkspace(); });
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(m_report), static_cast<QAbstractItemView *>(m_icons)}) {
        connect(view, &QAbstractItemView::doubleClicked, this, [this] {
            // Nothing runs until SetHandlers has supplied a handler.
            if (m_run)
                m_run(TCommand::EditSite);
        });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &at) { ShowMenu(view, at); });
    }
}

QWidget *TSitePane::CreatePane(QWidget *parent)
{
    auto *pane = new QWidget(parent);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_filterBox = new QLineEdit(pane);
    m_filterBox->setObjectName(QStringLiteral("FilterBox"));
    m_filterBox->setClearButtonEnabled(true);
    layout->addWidget(m_filterBox);
    layout->addWidget(m_views, 1);
    // Only the workspace's filter is set here; the pane hides rows only in ApplyFilter, which Sync
    // calls.
    connect(m_filterBox, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_workspace.SiteList().SetSiteFilter(text.toStdString()); });
    // Escape clears the box only while it has focus; clearing fires textChanged, which empties the
    // workspace's filter.
    auto *clear = new QShortcut(QKeySequence(Qt::Key_Escape), m_filterBox);
    clear->setContext(Qt::WidgetShortcut);
    connect(clear, &QShortcut::activated, m_filterBox, &QLineEdit::clear);
    return pane;
}

void TSitePane::SetHandlers(std::function<void(TCommand)> run, std::function<void()> selectionChanged)
{
    m_run = std::move(run);
    m_selectionChanged = std::move(selectionChanged);
}

void TSitePane::ShowMenu(QAbstractItemView *view, const QPoint &at)
{
    // Brings the workspace's selection up to date before the menu shows commands that act on it.
    SyncSelectionToWorkspace();
    QMenu menu(m_window);
    for (const TCommand command : {TCommand::AddSite, TCommand::EditSite, TCommand::DeleteSite})
        menu.addAction(Action(command));
    menu.addSeparator();
    for (const TCommand command : {TCommand::CutSite, TCommand::CopySite, TCommand::PasteSite, TCommand::ReinjectSite})
        menu.addAction(Action(command));
    menu.addSeparator();
    for (const TCommand command : {TCommand::SelectAll, TCommand::SelectNone, TCommand::SelectInvert})
        menu.addAction(Action(command));
    menu.addSeparator();
    menu.addAction(Action(TCommand::Explore));
    menu.addAction(Action(TCommand::ExplorePage));
    // The position arrives in viewport coordinates, as item views report context menu requests, so
    // it is mapped from the viewport.
    menu.exec(view->viewport()->mapToGlobal(at));
}

void TSitePane::Relabel()
{
    m_filterBox->setPlaceholderText(DialogText(MessageText(Msg::Filter)));
    m_model.Relabel();
    // Widths depend on caption text, so they are fitted again after the captions change language.
    FitColumns();
}

void TSitePane::Sync()
{
    // The model comes first, so that rowCount covers new rows before the filter and selection
    // loops use it.
    m_model.Sync();
    ApplyFilter();
    SyncSelectionFromWorkspace();
}

void TSitePane::FitColumns()
{
    // Each column as wide as its caption and the widest text it can hold in
    // this language; the address keeps the width the user gave it.
    const QFontMetrics header(m_report->header()->font());
    const QFontMetrics cells(m_report->font());
    auto caption = [&](int column) {
        return header.horizontalAdvance(m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
               28;  // padding and the sort arrow
    };
    // Columns 0, 8 and 9 are not sized from samples, so their entries stay empty. For column 3,
    // the width is the larger of the caption's width plus 28 and the width of "99999 / 99999" plus
    // 16.
    const QString samples[TSiteListModel::kColumnCount] = {{},
                                                           QStringLiteral("99"),
                                                           QStringLiteral("99999"),
                                                           QStringLiteral("99999 / 99999"),
                                                           QStringLiteral("999999"),
                                                           QStringLiteral("99999ms"),
                                                           QStringLiteral("99999ms"),
                                                           QStringLiteral("99999ms"),
                                                           {},
                                                           {}};
    for (int column = 1; column <= 7; ++column)
        m_report->setColumnWidth(column, std::max(caption(column), cells.horizontalAdvance(samples[column]) + 16));
    // The status column is wide enough for the longest status text the workspace can show.
    int status = caption(9);
    for (const std::string &text : SiteStatusTexts())
        status = std::max(status, cells.horizontalAdvance(QString::fromStdString(text)) + 16);
    m_report->setColumnWidth(9, status);
    // Column 8 is given at least 220 pixels, or more if its caption needs it.
    m_report->setColumnWidth(8, std::max(caption(8), 220));
}

void TSitePane::SetViewStyle(int style)
{
    if (style == 0) {
        m_views->setCurrentWidget(m_report);
        return;
    }
    m_views->setCurrentWidget(m_icons);
    // The icon view shows only column 0: the address with its status icon.
    m_icons->setModelColumn(0);
    if (style == 1) {  // tiles: large icons with the caption beside, in a grid
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setIconSize(QSize(32, 32));
        m_icons->setGridSize(QSize(260, 56));
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setWordWrap(true);
    } else if (style == 2) {  // small icons
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setGridSize(QSize(220, 24));
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setWordWrap(false);
    } else {  // list: columns top to bottom
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setIconSize(QSize(16, 16));
        // An empty size removes the grid that the icon styles set.
        m_icons->setGridSize(QSize());
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
    }
    // Items are laid out again when the view is resized, so wrapping follows the width.
    m_icons->setResizeMode(QListView::Adjust);
}

void TSitePane::SyncSelectionToWorkspace()
{
    // Set while SyncSelectionFromWorkspace writes the selection into the view; writing it back
    // here would be an echo.
    if (m_syncingSelection)
        return;
    const QItemSelectionModel *selection = m_report->selectionModel();
    // Rows the model still announces but the workspace no longer has are skipped until the next
    // Sync.
    for (int row = 0; row < m_model.rowCount(); ++row) {
        if (static_cast<std::size_t>(row) < m_workspace.SiteList().RowCount())
            m_workspace.SiteList().SelectRow(static_cast<std::size_t>(row), selection->isRowSelected(row, {}));
    }
    // The workspace is told once, after every row has been set.
    m_workspace.SiteList().SelectionChanged();
    if (m_selectionChanged)
        m_selectionChanged();
}

void TSitePane::SyncSelectionFromWorkspace()
{
    m_syncingSelection = true;
    QItemSelection wanted;
    // The last column index, so a whole row is selected.
    const int columns = TSiteListModel::kColumnCount - 1;
    // Only rows that both the model and the workspace have are read.
    const int rows = std::min<int>(m_model.rowCount(), static_cast<int>(m_workspace.SiteList().RowCount()));
    for (int row = 0; row < rows; ++row) {
        if (m_workspace.SiteList().Row(static_cast<std::size_t>(row)).selected)
            wanted.select(m_model.index(row, 0), m_model.index(row, columns));
    }
    // ClearAndSelect replaces the old selection; the selectionChanged this fires is ignored
    // through the guard.
    m_report->selectionModel()->select(wanted, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

void TSitePane::ApplyFilter()
{
    // Rows stay where they are: those the workspace's filter hides are hidden.
    const int rows = std::min<int>(m_model.rowCount(), static_cast<int>(m_workspace.SiteList().RowCount()));
    for (int row = 0; row < rows; ++row) {
        const bool hidden = !m_workspace.SiteList().Row(static_cast<std::size_t>(row)).shown;
        // Only rows whose state differs are touched, which saves layout work on rows that did not
        // change.
        if (m_report->isRowHidden(row, QModelIndex()) != hidden)
            m_report->setRowHidden(row, QModelIndex(), hidden);
        if (m_icons->isRowHidden(row) != hidden)
            m_icons->setRowHidden(row, hidden);
    }
}

int TSitePane::ShownCount() const
{
    int shown = 0;
    // Counts through the report view; ApplyFilter keeps the icon view hiding the same rows.
    for (int row = 0; row < m_model.rowCount(); ++row)
        shown += m_report->isRowHidden(row, QModelIndex()) ? 0 : 1;
    return shown;
}

void TSitePane::SetFilter(const QString &text)
{
    // setText fires textChanged, so the workspace's filter is set through the same path as typing.
    m_filterBox->setText(text);
}

}  // namespace skiffmark
