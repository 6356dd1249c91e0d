#include "main/ResultModel.h"

#include "i18n/Messages.h"
#include "main/Icons.h"
#include "results/ResultFilter.h"
#include "results/ResultStore.h"

namespace skiffmark {

TResultModel::TResultModel(const TResultStore &store, QObject *parent) : QAbstractListModel(parent), m_store(store)
{
    m_rows = TargetCount();
    m_generation = store.Generation();
}

int TResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows);
}

QVariant TResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_rows || m_store.Generation() != m_generation)
        return {};
    const std::size_t row = StoreRow(index.row());
    if (row >= m_store.Count())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const std::string_view item = m_store.Item(row);
        return QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
    }
    case Qt::DecorationRole:
        return KindIcon(m_store.Category(row));
    case Qt::ToolTipRole: {
        // The first pages where it was found, not a list of fifty thousand characters.
        QString tip;
        int shown = 0;
        m_store.ForEachSource(row, [&](std::string_view page) {
            if (shown++ < 10)
                tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) +
                       QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size()));
        });
        if (shown > 10)
            tip += QStringLiteral("\n…");
        return tip;
    }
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
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return QString::fromStdString(MessageText(3229));
    return {};
}

void TResultModel::Relabel()
{
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

std::size_t TResultModel::TargetCount() const
{
    return m_filter && m_filter->Active() ? m_filter->Rows().size() : m_store.Count();
}

std::size_t TResultModel::StoreRow(int row) const
{
    const auto position = static_cast<std::size_t>(row);
    if (m_filter && m_filter->Active())
        return position < m_filter->Rows().size() ? m_filter->Rows()[position] : m_store.Count();
    return position;
}

void TResultModel::SetFilter(const TResultFilter *filter)
{
    m_filter = filter;
    FilterChanged();
}

void TResultModel::FilterChanged()
{
    beginResetModel();
    m_rows = TargetCount();
    m_generation = m_store.Generation();
    endResetModel();
}

void TResultModel::Sync()
{
    const std::size_t count = TargetCount();
    if (m_store.Generation() != m_generation || count < m_rows) {
        beginResetModel();
        m_rows = count;
        m_generation = m_store.Generation();
        endResetModel();
        return;
    }
    if (count > m_rows) {
        beginInsertRows({}, static_cast<int>(m_rows), static_cast<int>(count) - 1);
        m_rows = count;
        endInsertRows();
    }
}

} // namespace skiffmark
