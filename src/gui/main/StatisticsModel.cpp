/*
 * Holds a copy of the statistics' view rows for a three-column table: column 0 shows nothing,
 * column 1 the label, column 2 the value, right-aligned. Sync resets the model when the number of
 * rows changes; otherwise it announces only those rows whose label, value or heading flag differs.
 */
#include "gui/main/StatisticsModel.h"

#include <QFont>

namespace skiffmark {

TStatisticsModel::TStatisticsModel(QObject *parent) : QAbstractTableModel(parent) {}

int TStatisticsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TStatisticsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TStatisticsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const auto &row = m_rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        if (index.column() == 1)
            return QString::fromStdString(row.label);
        if (index.column() == 2)
            return QString::fromStdString(row.value);
        return {};
    }
    // Heading rows are bold in every column.
    if (role == Qt::FontRole && row.heading) {
        QFont font;
        font.setBold(true);
        return font;
    }
    if (role == Qt::TextAlignmentRole && index.column() == 2)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void TStatisticsModel::Sync(const TStatistics &statistics)
{
    auto rows = statistics.ViewRows();
    // A different count resets the model; with 12 rows before and 12 now, only the rows that
    // changed are announced.
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].label != m_rows[i].label || rows[i].value != m_rows[i].value ||
            rows[i].heading != m_rows[i].heading) {
            m_rows[i] = rows[i];
            emit dataChanged(index(static_cast<int>(i), 0), index(static_cast<int>(i), 2));
        }
    }
}

}  // namespace skiffmark
