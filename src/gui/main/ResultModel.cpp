/*
 * Serves the result store to Qt views as a flat table whose rows and order come from a TResultView
 * over that store. data() turns a model row into a store row through StoreRow and reads each
 * column from the store. It gives nothing while the store's generation differs from the one last
 * announced. m_rows is the row count the views have been told of, and it may lag the view's own
 * count until Sync() announces the difference as a reset, an appended range, a relayout or a
 * status repaint. Before a change of order, the persistent indexes are paired with their store
 * rows so they can be moved back onto the same items afterwards.
 */
#include "gui/main/ResultModel.h"

#include "core/i18n/Messages.h"
#include "core/results/ResultStore.h"
#include "core/rules/ProtocolCatalogue.h"
#include "gui/main/Icons.h"
#include "gui/widgets/ColorScheme.h"

#include <QStringList>

namespace skiffmark {

namespace {

// One message number per column, in column order; headerData reads it by section, so it must keep
// kColumnCount entries.
constexpr int kHeaderMessages[TResultView::kColumnCount] = {3229, 3261, 3262, 6160, 6161, 6280};

// Uses the view's explicit length, since a string_view need not end with a null character.
QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The status with what the answer said: where it led, its type, length and time.
QString StatusTip(const TLinkStatus &status)
{
    // Only a checked link has answer details; any other state shows its status text alone.
    if (status.state != TLinkCheckState::Checked)
        return QString::fromStdString(LinkStatusText(status));
    QStringList lines{QString::fromStdString(LinkStatusText(status))};
    if (!status.finalURL.empty())
        lines << QStringLiteral("→ %1 (%2)").arg(QString::fromStdString(status.finalURL)).arg(status.hops);
    if (!status.contentType.empty())
        lines << QString::fromStdString(status.contentType);
    // A negative length stands for none reported and is left out.
    if (status.contentLength >= 0)
        lines << QStringLiteral("%1 B").arg(status.contentLength);
    // The time is added only when there was an answer code or a failure. A checked link with code
    // 200, no final URL, type text/html and length 512 gives four lines: the status text,
    // text/html, 512 B and the time in ms.
    if (status.code != 0 || status.failure != TLinkFailure::None)
        lines << QStringLiteral("%1 ms").arg(status.responseMs);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

TResultModel::TResultModel(const TResultStore &store, QObject *parent)
    : QAbstractTableModel(parent), m_store(store), m_view(store)
{
    // The largest budget takes in every row the store holds now; no view is attached yet, so
    // m_rows is set without insert signals.
    m_view.Advance(static_cast<std::size_t>(-1));
    m_rows = m_view.Count();
    // Recorded so data() can tell when the store has moved to another generation under the rows
    // announced.
    m_generation = store.Generation();
}

int TResultModel::rowCount(const QModelIndex &parent) const
{
    // Flat table: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows);
}

int TResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : TResultView::kColumnCount;
}

QVariant TResultModel::data(const QModelIndex &index, int role) const
{
    // Rows past m_rows are not yet announced, and another generation means the store changed under
    // the announced rows; both give an empty value until Sync() resets the model.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_rows || m_store.Generation() != m_generation)
        return {};
    // StoreRow answers m_store.Count() for a position it cannot map, and the next check turns that
    // into an empty value.
    const std::size_t row = StoreRow(index.row());
    if (row >= m_store.Count())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case TResultView::kItemColumn: return FromView(m_store.Item(row));
        case TResultView::kTypeColumn: return QString::fromStdString(TResultView::TypeText(m_store.Category(row)));
        case TResultView::kProtocolColumn: return QString::fromStdString(TResultView::ProtocolText(m_store.Item(row)));
        case TResultView::kPageCountColumn: return static_cast<qulonglong>(m_store.SourceCount(row));
        case TResultView::kStatusColumn: return QString::fromStdString(LinkStatusText(m_store.LinkStatusOf(row)));
        // Any other column, kFirstPageColumn included, shows the first page the item was found on.
        default: return FromView(m_store.FirstSource(row));
        }
    case Qt::DecorationRole: return column == TResultView::kItemColumn ? KindIcon(m_store.Category(row)) : QVariant();
    case Qt::TextAlignmentRole:
        return column == TResultView::kPageCountColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ForegroundRole:
        return column == TResultView::kStatusColumn ? QVariant(StatusColour(m_store.StatusClass(row))) : QVariant();
    case kStatusClassRole: return static_cast<int>(m_store.StatusClass(row));
    case Qt::ToolTipRole:
        if (column == TResultView::kStatusColumn)
            return StatusTip(m_store.LinkStatusOf(row));
        if (column == TResultView::kProtocolColumn)
            return QString::fromStdString(SchemeDescriptionOf(m_store.Item(row)));
        if (column == TResultView::kItemColumn || column == TResultView::kFirstPageColumn) {
            // The first pages where it was found, not a list of fifty thousand characters.
            QString tip;
            // shown counts every page, though only the first ten are written; twelve pages give
            // ten lines and a closing ellipsis.
            int shown = 0;
            m_store.ForEachSource(row, [&](std::string_view page) {
                if (shown++ < 10)
                    tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + FromView(page);
            });
            if (shown > 10)
                tip += QStringLiteral("\n…");
            return tip;
        }
        return {};
    case kSourcesRole: return QString::fromStdString(m_store.SourceList(row));
    case kCategoryRole: return m_store.Category(row);
    default: return {};
    }
}

QVariant TResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal captions; rows have no header text.
    if (orientation == Qt::Horizontal && section >= 0 && section < TResultView::kColumnCount && role == Qt::DisplayRole)
        return QString::fromStdString(MessageText(kHeaderMessages[section]));
    return {};
}

QColor TResultModel::StatusColour(TLinkStatusClass statusClass)
{
    // NotChecked, Pending and any value outside the listed classes fall through to the unchecked
    // colour.
    switch (statusClass) {
    case TLinkStatusClass::Success: return SchemeColour("status-success");
    case TLinkStatusClass::Redirect: return SchemeColour("status-redirect");
    case TLinkStatusClass::ClientError: return SchemeColour("status-client-error");
    case TLinkStatusClass::ServerError: return SchemeColour("status-server-error");
    case TLinkStatusClass::Failure: return SchemeColour("status-failure");
    case TLinkStatusClass::NotChecked:
    case TLinkStatusClass::Pending: break;
    }
    return SchemeColour("status-unchecked");
}

void TResultModel::Relabel()
{
    // All captions are read again in the current language.
    emit headerDataChanged(Qt::Horizontal, 0, TResultView::kColumnCount - 1);
    // The types sort by their labels, which the language names.
    if (m_view.SortColumn() == TResultView::kTypeColumn)
        sort(m_view.SortColumn(), m_view.Descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

std::size_t TResultModel::StoreRow(int row) const
{
    const auto position = static_cast<std::size_t>(row);
    // m_store.Count() is the answer for a row outside both the announced count and the view's
    // count; callers compare against it to find no row.
    return row >= 0 && position < m_rows && position < m_view.Count() ? m_view.StoreRow(position) : m_store.Count();
}

int TResultModel::RowOf(std::size_t storeRow) const
{
    const std::size_t position = m_view.PositionOf(static_cast<std::uint32_t>(storeRow));
    // -1 for a store row the view does not show, or shows at a position not yet announced.
    return position == TResultView::kNotShown || position >= m_rows ? -1 : static_cast<int>(position);
}

TResultModel::TKeptRows TResultModel::KeepRows() const
{
    TKeptRows kept;
    // The persistent indexes are the ones views hold, such as the selection and the current row.
    kept.indexes = persistentIndexList();
    kept.storeRows.reserve(static_cast<std::size_t>(kept.indexes.size()));
    // An index past the announced rows maps to m_store.Count(), the value StoreRow uses for no
    // row.
    for (const QModelIndex &index : kept.indexes)
        kept.storeRows.push_back(StoreRow(index.row()));
    return kept;
}

void TResultModel::MoveKeptRows(const TKeptRows &kept)
{
    QModelIndexList after;
    for (std::size_t i = 0; i < kept.storeRows.size(); ++i) {
        const int row = RowOf(kept.storeRows[i]);
        // A store row no longer shown gets an invalid index, which drops it from the selection; a
        // row that is found keeps its column.
        after << (row < 0 ? QModelIndex() : index(row, kept.indexes[static_cast<int>(i)].column()));
    }
    // Must run between layoutAboutToBeChanged and layoutChanged, as every caller here does.
    changePersistentIndexList(kept.indexes, after);
}

void TResultModel::Relayout(const TKeptRows &kept)
{
    // The count changes at the end, where no kept index can be (they are
    // all moved next); then the rows take their new order.
    const std::size_t count = m_view.Count();
    if (count > m_rows) {
        // Rows appear or vanish only at the end here, so a plain insertion or removal keeps the
        // announced count in step with the view.
        beginInsertRows({}, static_cast<int>(m_rows), static_cast<int>(count) - 1);
        m_rows = count;
        endInsertRows();
    } else if (count < m_rows) {
        beginRemoveRows({}, static_cast<int>(count), static_cast<int>(m_rows) - 1);
        m_rows = count;
        endRemoveRows();
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The indexes that outlived the removal, each with the row it showed.
    TKeptRows survivors;
    // Indexes on removed rows are gone from this list, so the survivors are matched to the kept
    // entries through indexOf; one not kept maps to m_store.Count().
    survivors.indexes = persistentIndexList();
    for (const QModelIndex &index : survivors.indexes) {
        const auto at = kept.indexes.indexOf(index);
        survivors.storeRows.push_back(at < 0 ? m_store.Count() : kept.storeRows[static_cast<std::size_t>(at)]);
    }
    MoveKeptRows(survivors);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Every cell is repainted, since the same position may now show another item.
    emit dataChanged(index(0, 0), index(std::max(0, rowCount() - 1), TResultView::kColumnCount - 1));
}

void TResultModel::sort(int column, Qt::SortOrder order)
{
    // The selection and the current row stay on their items.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken before SetSort, while positions still mean the old order.
    const TKeptRows kept = KeepRows();
    m_view.SetSort(column, order == Qt::DescendingOrder);
    // The whole new order is computed at once, not in slices, so m_rows can change here too,
    // inside the layout change rather than through insert signals.
    m_view.Advance(static_cast<std::size_t>(-1));
    m_rows = m_view.Count();
    MoveKeptRows(kept);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool TResultModel::SetFilter(const std::string &text, TResultFilter::TMode mode, std::size_t *errorPosition)
{
    // A reset, since any row may enter or leave. m_rows goes to zero, and later Sync() calls take
    // the filtered rows in slices.
    beginResetModel();
    const bool ok = m_view.SetFilter(text, mode, errorPosition);
    m_rows = 0;
    // The reset also covers any change of generation since the last announcement.
    m_generation = m_store.Generation();
    endResetModel();
    return ok;
}

void TResultModel::SetBrokenOnly(bool brokenOnly)
{
    // The same reset as SetFilter: the view starts empty and Sync() fills it.
    beginResetModel();
    m_view.SetBrokenOnly(brokenOnly);
    m_rows = 0;
    m_generation = m_store.Generation();
    endResetModel();
}

bool TResultModel::Sync(std::size_t budget)
{
    // Taken before the view moves: a change of order maps them from here.
    const TKeptRows kept = KeepRows();
    // Read before Advance, so statuses arriving during the advance set a newer version and are
    // repainted on the next call.
    const std::uint64_t statuses = m_store.StatusVersion();
    const TResultView::TChange change = m_view.Advance(budget);
    // A reset from the view or a new store generation replaces everything at once, the count
    // included.
    if (change.reset || m_store.Generation() != m_generation) {
        beginResetModel();
        m_rows = m_view.Count();
        m_generation = m_store.Generation();
        endResetModel();
        return m_view.Done();
    }
    if (change.reordered) {
        Relayout(kept);
        // Relayout already repaints every cell, so the statuses read count as shown.
        m_shownStatusVersion = statuses;
        return m_view.Done();
    }
    const std::size_t count = m_view.Count();
    // Without a change of order, new rows come only at the end, as one insertion.
    if (count > m_rows) {
        beginInsertRows({}, static_cast<int>(m_rows), static_cast<int>(count) - 1);
        m_rows = count;
        endInsertRows();
    }
    if (m_view.HasUnplacedRows()) {
        // A sorted view: the new rows move to their places, and the selection
        // and the current row stay on their items.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const TKeptRows placed = KeepRows();
        // Between the two layout signals, so MoveKeptRows can take the placed indexes to their new
        // positions.
        m_view.PlaceNewRows();
        MoveKeptRows(placed);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    // The m_rows check keeps index() from being asked for row -1.
    if (statuses != m_shownStatusVersion && m_rows > 0) {
        // Statuses came: the status column is painted again.
        m_shownStatusVersion = statuses;
        emit dataChanged(index(0, TResultView::kStatusColumn),
                         index(static_cast<int>(m_rows) - 1, TResultView::kStatusColumn));
    }
    // True once the view has looked at every store row.
    return m_view.Done();
}

}  // namespace skiffmark
