/*
 * Builds and runs a window's results pane. A tab pager holds the result table, with its filter row
 * above it and, below it, the list of pages the current link was found on; a second tab shows the
 * statistics in two tables over one model. A filter does not run at once: each change resets
 * TResultModel, and AdvanceFilter() then takes kFilterSlice store rows per turn of the event loop,
 * restarting a zero single-shot timer until the model reports it is done. Sync() is the periodic
 * entry point: it advances the model, rebuilds the found-on list when the current link's store row
 * or page count changed, and refreshes the statistics and the tab caption. Texts stay empty until
 * Relabel() runs, and column places, widths and visibility persist through the options hive.
 */
#include "gui/main/ResultPane.h"

#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/platform/Hive.h"
#include "core/text/Format.h"
#include "core/workspace/Workspace.h"
#include "gui/main/Icons.h"
#include "gui/main/ListKeys.h"
#include "gui/main/ResultModel.h"
#include "gui/main/StatisticsModel.h"
#include "gui/widgets/TaskDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace skiffmark {

namespace {

// Message text in the current language, as the dialogs show it.
QString Text(int message)
{
    return DialogText(MessageText(message));
}

// Slices of the result list looked at per turn of the event loop while a filter works.
constexpr std::size_t kFilterSlice = 50000;
// Largest size_t: m_foundOnRow holds it when no link is shown, and it lies above any store row
// ShowFoundOn() accepts.
constexpr std::size_t kNoResultRow = static_cast<std::size_t>(-1);
// Name of the value under the product key that holds the table header's saved state.
constexpr const char *kResultColumnsValue = "ResultViewColumns";

}  // namespace

TResultPane::TResultPane(TWorkspace &workspace, TOptions &options, TResultModel &results, TStatisticsModel &statistics,
                         const TCommandActionArray &actions, QWidget *window)
    : QObject(window), m_workspace(workspace), m_options(options), m_model(results), m_statistics(statistics),
      m_actions(actions), m_window(window)
{
    m_pager = new QTabWidget(window);
    m_pager->setObjectName(QStringLiteral("ResultPager"));
    // Both tab captions stay empty until Relabel() and UpdateTabCaption() set them.
    m_pager->addTab(CreateResultPage(), QString());
    m_pager->addTab(CreateStatisticsPage(), QString());
    m_filterTimer = new QTimer(this);
    // Single-shot: each filter slice schedules the next one itself through AdvanceFilter().
    m_filterTimer->setSingleShot(true);
    connect(m_filterTimer, &QTimer::timeout, this, [this] { AdvanceFilter(); });
}

QWidget *TResultPane::CreateResultPage()
{
    auto *page = new QWidget(m_pager);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto *filterRow = new QHBoxLayout;
    m_filterBox = new QLineEdit(page);
    m_filterBox->setObjectName(QStringLiteral("FilterBox"));
    m_filterBox->setClearButtonEnabled(true);
    m_filterExpression = new QCheckBox(page);
    m_brokenLinks = new QCheckBox(page);
    m_brokenLinks->setObjectName(QStringLiteral("BrokenLinksOnly"));
    m_filterError = new QLabel(page);
    m_filterError->setObjectName(QStringLiteral("FilterError"));
    filterRow->addWidget(m_filterBox, 1);
    filterRow->addWidget(m_filterExpression);
    filterRow->addWidget(m_brokenLinks);
    layout->addLayout(filterRow);
    layout->addWidget(m_filterError);
    m_filterError->hide();
    m_view = new QTableView(page);
    m_view->setObjectName(QStringLiteral("URLView"));
    m_view->setModel(&m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setShowGrid(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->setWordWrap(false);
    m_view->setAlternatingRowColors(true);
    m_view->setTextElideMode(Qt::ElideMiddle);
    QHeaderView *header = m_view->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 stands for no column, which the model sorts as the order found.
    header->setSortIndicator(-1, Qt::AscendingOrder);  // the order found
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // One width per column in model order, so kColumnCount may not exceed these six.
    const int widths[] = {330, 150, 70, 56, 260, 130};
    for (int column = 0; column < TResultView::kColumnCount; ++column)
        m_view->setColumnWidth(column, widths[column]);
    // The status right after the link, as the progress after a site: the two
    // are read together, and the pane is often too narrow for every column.
    header->moveSection(TResultView::kStatusColumn, 1);
    // Reached both by a click on a caption and by setSortIndicator calls such as the header
    // menu's, and sorts the whole model on the spot.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        // A million rows take a moment to sort.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_model.sort(column, order);
        QGuiApplication::restoreOverrideCursor();
        // The current row stays on its item through the sort but may have moved out of sight.
        m_view->scrollTo(m_view->currentIndex());
    });
    connect(header, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) { ShowHeaderMenu(at); });
    // Table rows are model positions; the workspace is given the store row.
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { m_workspace.OpenResultSource(m_model.StoreRow(index.row())); });
    // Moving the current row rebuilds the found-on list for the new link.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowFoundOn(); });
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_view->addAction(m_actions[static_cast<std::size_t>(TCommand::WhyResult)]);
    m_view->addAction(m_actions[static_cast<std::size_t>(TCommand::CheckAgain)]);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_selectionChanged)
            m_selectionChanged();
    });
    // Rows handed to this callback are view positions; CopyResults maps them to store rows.
    new TListKeys(m_view, [this](const std::vector<int> &rows) { CopyResults(rows); });

    QWidget *foundOnPane = CreateFoundOnPane(page);
    m_split = new QSplitter(Qt::Vertical, page);
    m_split->setObjectName(QStringLiteral("ResultSplit"));
    m_split->addWidget(m_view);
    m_split->addWidget(foundOnPane);
    m_split->setStretchFactor(0, 3);
    m_split->setStretchFactor(1, 1);
    // Neither the table nor the found-on list can be dragged shut.
    m_split->setChildrenCollapsible(false);
    layout->addWidget(m_split, 1);
    // Each keystroke or mode change starts the filter over from the box's whole text.
    auto applyFilter = [this] { SetFilter(m_filterBox->text(), m_filterExpression->isChecked()); };
    connect(m_filterBox, &QLineEdit::textChanged, this, applyFilter);
    connect(m_filterExpression, &QCheckBox::toggled, this, applyFilter);
    connect(m_brokenLinks, &QCheckBox::toggled, this, [this](bool brokenOnly) {
        // Resets the model like a new filter, so the first slice and the found-on list follow at
        // once.
        m_model.SetBrokenOnly(brokenOnly);
        AdvanceFilter();
        ShowFoundOn();
    });
    auto *clear = new QShortcut(QKeySequence(Qt::Key_Escape), m_filterBox);
    // Escape clears only while the box has focus; the cleared text then drops the filter through
    // textChanged.
    clear->setContext(Qt::WidgetShortcut);
    connect(clear, &QShortcut::activated, m_filterBox, &QLineEdit::clear);
    return page;
}

QWidget *TResultPane::CreateFoundOnPane(QWidget *parent)
{
    // Under the list, every page where the selected link was found.
    auto *pane = new QWidget(parent);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    m_foundOnTitle = new QLabel(pane);
    m_foundOnTitle->setObjectName(QStringLiteral("FoundOnTitle"));
    m_foundOn = new QListWidget(pane);
    m_foundOn->setObjectName(QStringLiteral("FoundOn"));
    m_foundOn->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_foundOn->setUniformItemSizes(true);
    m_foundOn->setTextElideMode(Qt::ElideMiddle);
    m_foundOn->setContextMenuPolicy(Qt::CustomContextMenu);
    new TListKeys(m_foundOn, [this](const std::vector<int> &rows) { CopyFoundOn(rows); });
    layout->addWidget(m_foundOnTitle);
    layout->addWidget(m_foundOn, 1);
    auto openPage = [this](QListWidgetItem *item) {
        // m_foundOnRow is the store row the list was filled for, and the item's position is its
        // index among that link's pages.
        m_workspace.OpenFoundOnPage(m_foundOnRow, static_cast<std::size_t>(m_foundOn->row(item)));
    };
    connect(m_foundOn, &QListWidget::itemActivated, this, openPage);
    connect(m_foundOn, &QWidget::customContextMenuRequested, this, [this, openPage](const QPoint &at) {
        QListWidgetItem *item = m_foundOn->itemAt(at);
        // A right click outside every item shows no menu.
        if (!item)
            return;
        QMenu menu(m_window);
        QAction *open = menu.addAction(CommandIcon(QStringLiteral("explore-page")), Text(Msg::OpenInBrowser));
        QAction *copy = menu.addAction(CommandIcon(QStringLiteral("copy")), Text(Msg::Copy));
        // exec blocks until a choice or dismissal; a dismissal returns null, which matches neither
        // action.
        QAction *chosen = menu.exec(m_foundOn->viewport()->mapToGlobal(at));
        // Copy takes every selected line, not only the clicked one.
        if (chosen == open)
            openPage(item);
        else if (chosen == copy)
            CopyFoundOn(SelectedViewRows(*m_foundOn));
    });
    return pane;
}

QWidget *TResultPane::CreateStatisticsPage()
{
    // The statistics in two columns of sections, so that all of them show at
    // the window's usual height: sites and pages, then the rest.
    auto *page = new QWidget(m_pager);
    page->setObjectName(QStringLiteral("StatPage"));
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Both tables show the same model, and SplitStatistics() hides in each the rows the other
    // shows; column 0 is squeezed to one pixel, leaving the label and value columns.
    for (QTableView **view : {&m_statView, &m_statViewRight}) {
        *view = new QTableView(page);
        (*view)->setObjectName(QStringLiteral("StatView"));
        (*view)->setModel(&m_statistics);
        (*view)->horizontalHeader()->hide();
        (*view)->verticalHeader()->hide();
        (*view)->setShowGrid(false);
        (*view)->setFrameShape(QFrame::NoFrame);
        (*view)->setSelectionMode(QAbstractItemView::NoSelection);
        (*view)->setFocusPolicy(Qt::NoFocus);
        (*view)->verticalHeader()->setDefaultSectionSize(18);
        (*view)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        (*view)->horizontalHeader()->setMinimumSectionSize(1);
        (*view)->setColumnWidth(0, 1);
        layout->addWidget(*view, 1);
    }
    return page;
}

void TResultPane::SetSelectionHandler(std::function<void()> selectionChanged)
{
    // The selectionChanged connection skips an empty handler, which is the state until this is
    // called.
    m_selectionChanged = std::move(selectionChanged);
}

void TResultPane::Relabel()
{
    // Tab 0's caption comes from UpdateTabCaption(), since it carries the shown count.
    m_pager->setTabText(1, Text(Msg::Statistics));
    m_filterBox->setPlaceholderText(Text(Msg::Filter));
    m_filterBox->setToolTip(Text(Msg::FilterHint));
    m_filterExpression->setText(Text(Msg::Expression));
    m_brokenLinks->setText(Text(Msg::BrokenLinks));
    m_brokenLinks->setToolTip(Text(Msg::BrokenLinksTip));
    UpdateTabCaption();
    // After the texts: the model's new captions may re-sort the type column, and FitColumns()
    // measures them.
    m_model.Relabel();
    FitColumns();
    ShowFoundOnTitle();
}

void TResultPane::Sync()
{
    // The next filter slice comes first, so the current index below refers to the rows now shown.
    AdvanceFilter();
    // The pane follows its link: found on more pages meanwhile, or gone with the session.
    const QModelIndex current = m_view->currentIndex();
    const std::size_t currentRow = current.isValid() ? m_model.StoreRow(current.row()) : kNoResultRow;
    // SourceCount is asked only for a row inside the store; a row outside it can trigger a refresh
    // only through the first comparison.
    if (currentRow != m_foundOnRow ||
        (currentRow < m_workspace.Results().Count() && m_workspace.Results().SourceCount(currentRow) != m_foundOnCount))
        ShowFoundOn();
    m_statistics.Sync(m_workspace.Status().Statistics());
    // The split is worked out again on each call, since the statistics rows and their texts can
    // change with every sync.
    SplitStatistics();
    UpdateTabCaption();
}

void TResultPane::SplitStatistics()
{
    // The left column ends before the third section's heading (headings are
    // the bold rows with a label; blank separators are bold too).
    const int rows = m_statistics.rowCount();
    int headings = 0;
    int split = rows;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex label = m_statistics.index(row, 1);
        if (label.data(Qt::FontRole).value<QFont>().bold() && !label.data().toString().trimmed().isEmpty() &&
            ++headings == 3) {
            // With headings at rows 0, 6 and 13, split is 12: the left table shows rows 0 to 11,
            // and the right one starts with the row before the third heading. Fewer than three
            // headings leave split at rows and the right table empty.
            split = std::max(0, row - 1);
            break;
        }
    }
    for (QTableView *view : {m_statView, m_statViewRight}) {
        const bool left = view == m_statView;
        // Labels and values as wide as their texts, so that nothing is cut.
        const QFontMetrics plain(view->font());
        QFont boldFont = view->font();
        boldFont.setBold(true);
        const QFontMetrics bold(boldFont);
        int labelWidth = 0;
        // Values are at least as wide as seven digits, so the column does not jump as counts grow.
        int valueWidth = plain.horizontalAdvance(QStringLiteral("9999999"));
        for (int row = 0; row < rows; ++row) {
            const bool hidden = left ? row >= split : row < split;
            // A row is touched only when its state differs, as this runs on every Sync().
            if (view->isRowHidden(row) != hidden)
                view->setRowHidden(row, hidden);
            if (hidden)
                continue;
            const QModelIndex label = m_statistics.index(row, 1);
            const QFontMetrics &metrics = label.data(Qt::FontRole).value<QFont>().bold() ? bold : plain;
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label.data().toString()));
            valueWidth = std::max(valueWidth, plain.horizontalAdvance(m_statistics.index(row, 2).data().toString()));
        }
        view->setColumnWidth(1, labelWidth + 16);
        view->setColumnWidth(2, valueWidth + 16);
        // The minimum width keeps the whole header visible inside the frame, so the layout cannot
        // squeeze a column.
        view->setMinimumWidth(view->horizontalHeader()->length() + 2 * view->frameWidth());
    }
}

void TResultPane::FitColumns()
{
    // The short columns at least as wide as their captions in this language.
    QHeaderView *header = m_view->horizontalHeader();
    const QFontMetrics metrics(header->font());
    for (const int column : {TResultView::kTypeColumn, TResultView::kProtocolColumn, TResultView::kPageCountColumn,
                             TResultView::kStatusColumn}) {
        // 28 pixels beyond the caption's text width; a column already wider keeps its size, so
        // widths only grow here.
        const int needed =
            metrics.horizontalAdvance(m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) + 28;
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

void TResultPane::SetFilter(const QString &text, bool expression)
{
    // Set from outside, the box shows it too.
    if (m_filterBox->text() != text || m_filterExpression->isChecked() != expression) {
        // The blockers keep these updates from firing textChanged and toggled, which would call
        // SetFilter() again.
        const QSignalBlocker boxQuiet(m_filterBox);
        const QSignalBlocker modeQuiet(m_filterExpression);
        m_filterBox->setText(text);
        m_filterExpression->setChecked(expression);
    }
    std::size_t position = 0;
    // The model resets even for an expression that fails, and position receives where it stopped.
    const bool ok = m_model.SetFilter(
        text.toStdString(), expression ? TResultFilter::TMode::Expression : TResultFilter::TMode::Substring, &position);
    // An expression that does not compile filters nothing, and says where it stops.
    m_filterError->setVisible(!ok);
    m_filterError->setText(
        ok ? QString()
           : DialogText(FormatText(MessageText(Msg::ExpressionInvalidAt), {static_cast<std::int64_t>(position)})));
    // A dynamic property that a style sheet can match to mark the box.
    m_filterBox->setProperty("invalid", !ok);
    // The reset left no rows; the first slice is taken now, and the rest follow by timer.
    AdvanceFilter();
    // The current row may have been filtered out, so the found-on list follows.
    ShowFoundOn();
}

void TResultPane::FocusFilter()
{
    m_pager->setCurrentIndex(0);
    m_pager->show();
    m_filterBox->setFocus();
    m_filterBox->selectAll();
}

void TResultPane::AdvanceFilter()
{
    // One slice of kFilterSlice store rows; done once the view has looked at all of them.
    const bool done = m_model.Sync(kFilterSlice);
    UpdateTabCaption();
    if (!done)
        m_filterTimer->start(0);  // the rest after the window's own events
}

bool TResultPane::FilterRunning() const
{
    // True while a next slice is waiting on the timer.
    return m_filterTimer->isActive();
}

int TResultPane::ShownCount() const
{
    // The rows announced so far, which may still grow while a filter runs.
    return m_model.rowCount();
}

QString TResultPane::TabCaption() const
{
    QString caption = Text(Msg::UrlsTitle);
    // The shown and total counts go into the ShownCount message only while a filter is set.
    if (m_model.Filtered()) {
        caption += QStringLiteral(" (") +
                   DialogText(FormatText(MessageText(Msg::ShownCount),
                                         {static_cast<std::int64_t>(m_model.rowCount()),
                                          static_cast<std::int64_t>(m_workspace.Results().Count())})) +
                   QStringLiteral(")");
    }
    return caption;
}

void TResultPane::UpdateTabCaption()
{
    // Always from the rows shown: a filter that was dropped leaves no count behind.
    m_pager->setTabText(0, TabCaption());
}

void TResultPane::CopyResults(const std::vector<int> &rows)
{
    std::vector<std::string_view> lines;
    // Each view row goes through StoreRow, so the copied lines follow the order of rows as passed.
    for (const int row : rows)
        lines.push_back(m_workspace.Results().Item(m_model.StoreRow(row)));
    m_workspace.CopyTextLines(lines);
}

void TResultPane::CopyFoundOn(const std::vector<int> &rows)
{
    // This also covers kNoResultRow, where the list is empty.
    if (m_foundOnRow >= m_workspace.Results().Count()) {
        // The link went with its session: the lines as the list still shows them.
        const std::vector<std::string> held = ShownLines(*m_foundOn, rows);
        // held owns the strings the views point into, and it outlives the copy call.
        m_workspace.CopyTextLines(std::vector<std::string_view>(held.begin(), held.end()));
        return;
    }
    std::vector<std::string_view> lines;
    const std::vector<std::string_view> pages = m_workspace.Results().SourcePages(m_foundOnRow);
    for (const int row : rows) {
        // A list position past the link's current pages is skipped.
        if (static_cast<std::size_t>(row) < pages.size())
            lines.push_back(pages[static_cast<std::size_t>(row)]);
    }
    m_workspace.CopyTextLines(lines);
}

void TResultPane::ShowFoundOn()
{
    const QModelIndex current = m_view->currentIndex();
    // StoreRow may answer m_store.Count() for a row it cannot map, and the next check turns that
    // into kNoResultRow.
    std::size_t row = current.isValid() ? m_model.StoreRow(current.row()) : kNoResultRow;
    if (row >= m_workspace.Results().Count())
        row = kNoResultRow;
    // The list is rebuilt whole. m_foundOnRow and m_foundOnCount record what it was built from,
    // for Sync() to compare.
    m_foundOn->clear();
    m_foundOnRow = row;
    m_foundOnCount = 0;
    if (row != kNoResultRow) {
        const TResultStore &results = m_workspace.Results();
        m_foundOnCount = results.SourceCount(row);
        QStringList pages;
        pages.reserve(static_cast<qsizetype>(m_foundOnCount));
        // Collected first, so addItems() adds every page in one call.
        results.ForEachSource(row, [&](std::string_view page) {
            pages << QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size()));
        });
        m_foundOn->addItems(pages);
    }
    ShowFoundOnTitle();
}

void TResultPane::ShowFoundOnTitle()
{
    // With no link the title is the column's caption; with a link it shows that link's page count.
    m_foundOnTitle->setText(
        m_foundOnRow == kNoResultRow
            ? Text(Msg::FoundOnColumn)
            : DialogText(FormatText(MessageText(Msg::FoundOnPages), {static_cast<std::int64_t>(m_foundOnCount)})));
}

void TResultPane::ShowHeaderMenu(const QPoint &at)
{
    QHeaderView *header = m_view->horizontalHeader();
    QMenu menu(m_window);
    // The item itself always shows; the other columns come and go.
    for (int column = 1; column < TResultView::kColumnCount; ++column) {
        // Column 0 is left out of the menu, since the loop starts at 1.
        QAction *toggle = menu.addAction(m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        toggle->setCheckable(true);
        toggle->setChecked(!header->isSectionHidden(column));
        connect(toggle, &QAction::toggled, this, [this, header, column](bool shown) {
            // Each toggle saves the header state at once.
            header->setSectionHidden(column, !shown);
            SaveColumns();
        });
    }
    menu.addSeparator();
    QAction *found = menu.addAction(Text(Msg::OrderFound));
    found->setCheckable(true);
    // Any section outside the columns counts as the order found.
    found->setChecked(header->sortIndicatorSection() < 0 ||
                      header->sortIndicatorSection() >= TResultView::kColumnCount);
    // A change of indicator to section -1 reaches the sortIndicatorChanged connection, which
    // restores the order found.
    connect(found, &QAction::triggered, this, [header] { header->setSortIndicator(-1, Qt::AscendingOrder); });
    // The actions belong to the menu and end with it when exec returns.
    menu.exec(header->viewport()->mapToGlobal(at));
}

void TResultPane::SaveColumns()
{
    // Base64 turns the binary header state into text the hive can store as a string.
    const QByteArray state = m_view->horizontalHeader()->saveState().toBase64();
    m_options.Hive().WriteString(TOptions::kProductKey, kResultColumnsValue, state.toStdString());
}

void TResultPane::RestoreColumns()
{
    const auto stored = m_options.Hive().ReadString(TOptions::kProductKey, kResultColumnsValue);
    // Nothing stored, or a failed read, leaves the defaults set in CreateResultPage().
    if (!stored.Ok())
        return;
    QHeaderView *header = m_view->horizontalHeader();
    header->restoreState(QByteArray::fromBase64(QByteArray::fromStdString(stored.value)));
    // Widths, places and hidden columns come back; the order found comes first.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // The item column has no toggle in the header menu, so it is shown whatever the saved state
    // held.
    header->setSectionHidden(TResultView::kItemColumn, false);
}

bool TResultPane::CurrentRow(std::size_t &row) const
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return false;
    // row is left untouched when there is no current index.
    row = m_model.StoreRow(current.row());
    return true;
}

std::vector<std::size_t> TResultPane::SelectedRows() const
{
    std::vector<std::size_t> rows;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        rows.push_back(m_model.StoreRow(index.row()));
    // Store rows sorted ascending, not in the order shown.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TResultPane::SelectionCheckable() const
{
    const TResultStore &results = m_workspace.Results();
    // By ranges, up to the first link found: a selection of a million rows is answered at once.
    for (const QItemSelectionRange &range : m_view->selectionModel()->selection()) {
        // Each range is walked row by row. The first checkable link ends the search, while a
        // selection with none visits every selected row.
        for (int viewRow = range.top(); viewRow <= range.bottom(); ++viewRow) {
            const std::size_t row = m_model.StoreRow(viewRow);
            if (row < results.Count() && TWorkspace::IsCheckableLink(results.Item(row)))
                return true;
        }
    }
    return false;
}

// Runs the filter to its end before exporting, with no events handled meanwhile.
void TResultPane::ExportShown()
{
    // A filter still at work looks at the rest first: the file holds what
    // the caption counts once it is done.
    while (!m_model.Sync(kFilterSlice)) {
    }
    // The caption then shows the final count, and the export takes ShownItems() in view order.
    UpdateTabCaption();
    // The rows shown, in the order shown, one per line as the text export writes them.
    m_workspace.Exporter().ExportShownResultsAsText(m_model.View().ShownItems());
}

}  // namespace skiffmark
