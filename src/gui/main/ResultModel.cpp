#include "main/ResultModel.h"

#include "i18n/Messages.h"
#include "main/Icons.h"
#include "results/ResultStore.h"
#include "rules/ProtocolCatalogue.h"

namespace skiffmark {

namespace {

constexpr int kHeaderMessages[TResultView::kColumnCount] = {3229, 3261, 3262, 6160, 6161};

QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TResultModel::TResultModel(const TResultStore &store, QObject *parent)
    : QAbstractTableModel(parent), m_store(store), m_view(store)
{
    m_view.Advance(static_cast<std::size_t>(-1));
    m_rows = m_view.Count();
    m_generation = store.Generation();
}

int TResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows);
}

int TResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : TResultView::kColumnCount;
}

QVariant TResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_rows || m_store.Generation() != m_generation)
        return {};
    const std::size_t row = StoreRow(index.row());
    if (row >= m_store.Count())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case TResultView::kItemColumn:
            return FromView(m_store.Item(row));
        case TResultView::kTypeColumn:
            return QString::fromStdString(TResultView::TypeText(m_store.Category(row)));
        case TResultView::kProtocolColumn:
            return QString::fromStdString(TResultView::ProtocolText(m_store.Item(row)));
        case TResultView::kPageCountColumn:
            return static_cast<qulonglong>(m_store.SourceCount(row));
        default:
            return FromView(m_store.FirstSource(row));
        }
    case Qt::DecorationRole:
        return column == TResultView::kItemColumn ? KindIcon(m_store.Category(row)) : QVariant();
    case Qt::TextAlignmentRole:
        return column == TResultView::kPageCountColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ToolTipRole:
        if (column == TResultView::kProtocolColumn)
            return QString::fromStdString(SchemeDescriptionOf(m_store.Item(row)));
        if (column == TResultView::kItemColumn || column == TResultView::kFirstPageColumn) {
            // The first pages where it was found, not a list of fifty thousand characters.
            QString tip;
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
    case kSourcesRole:
        return QString::fromStdString(m_store.SourceList(row));
    case kCategoryRole:
        return m_store.Category(row);
    default:
        return {};
    }
}

QVariant TResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < TResultView::kColumnCount && role == Qt::DisplayRole)
        return QString::fromStdString(MessageText(kHeaderMessages[section]));
    return {};
}

void TResultModel::Relabel()
{
    emit headerDataChanged(Qt::Horizontal, 0, TResultView::kColumnCount - 1);
    // The types sort by their labels, which the language names.
    if (m_view.SortColumn() == TResultView::kTypeColumn)
        sort(m_view.SortColumn(), m_view.Descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

std::size_t TResultModel::StoreRow(int row) const
{
    const auto position = static_cast<std::size_t>(row);
    return row >= 0 && position < m_rows && position < m_view.Count() ? m_view.StoreRow(position) : m_store.Count();
}

int TResultModel::RowOf(std::size_t storeRow) const
{
    const std::size_t position = m_view.PositionOf(static_cast<std::uint32_t>(storeRow));
    return position == TResultView::kNotShown || position >= m_rows ? -1 : static_cast<int>(position);
}

void TResultModel::sort(int column, Qt::SortOrder order)
{
    // The selection and the current row stay on their items.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::size_t> items;
    items.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex &index : before)
        items.push_back(StoreRow(index.row()));
    m_view.SetSort(column, order == Qt::DescendingOrder);
    m_view.Advance(static_cast<std::size_t>(-1));
    m_rows = m_view.Count();
    QModelIndexList after;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int row = RowOf(items[i]);
        after << (row < 0 ? QModelIndex() : index(row, before[static_cast<int>(i)].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool TResultModel::SetFilter(const std::string &text, TResultFilter::TMode mode, std::size_t *errorPosition)
{
    beginResetModel();
    const bool ok = m_view.SetFilter(text, mode, errorPosition);
    m_rows = 0;
    m_generation = m_store.Generation();
    endResetModel();
    return ok;
}

bool TResultModel::Sync(std::size_t budget)
{
    const TResultView::TChange change = m_view.Advance(budget);
    if (change.reset || m_store.Generation() != m_generation) {
        beginResetModel();
        m_rows = m_view.Count();
        m_generation = m_store.Generation();
        endResetModel();
        return m_view.Done();
    }
    const std::size_t count = m_view.Count();
    if (count > m_rows) {
        beginInsertRows({}, static_cast<int>(m_rows), static_cast<int>(count) - 1);
        m_rows = count;
        endInsertRows();
    }
    if (m_view.HasUnplacedRows()) {
        // A sorted view: the new rows move to their places, and the selection
        // and the current row stay on their items.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        std::vector<std::size_t> items;
        items.reserve(static_cast<std::size_t>(before.size()));
        for (const QModelIndex &index : before)
            items.push_back(StoreRow(index.row()));
        m_view.PlaceNewRows();
        QModelIndexList after;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const int row = RowOf(items[i]);
            after << (row < 0 ? QModelIndex() : index(row, before[static_cast<int>(i)].column()));
        }
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    return m_view.Done();
}

} // namespace skiffmark
