/*
 * TLogModel presents a TSessionLog as a one-column list. It keeps its own row count and the log
 * generation it last saw, and it tells views about changes only when Sync is called. Between
 * Syncs, data() returns nothing for rows the log no longer has, and for every row once the
 * generation has changed.
 */
#include "gui/main/LogModel.h"

#include "core/workspace/SessionLog.h"

namespace skiffmark {

TLogModel::TLogModel(const TSessionLog &log, QObject *parent) : QAbstractListModel(parent), m_log(log)
{
    m_rows = log.Count();
    m_generation = log.Generation();
}

int TLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows);
}

QVariant TLogModel::data(const QModelIndex &index, int role) const
{
    // Each check guards a different stale case: rows beyond the model's count, rows the log has
    // since lost, and a log whose generation has moved on.
    if (role != Qt::DisplayRole || !index.isValid() || static_cast<std::size_t>(index.row()) >= m_rows ||
        static_cast<std::size_t>(index.row()) >= m_log.Count() || m_log.Generation() != m_generation)
        return {};
    const std::string_view line = m_log.Line(static_cast<std::size_t>(index.row()));
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

bool TLogModel::Sync()
{
    const std::size_t count = m_log.Count();
    // A new generation, or a log shorter than before, cannot be described as rows added, so the
    // model resets. It then reports true only if there are lines to show.
    if (m_log.Generation() != m_generation || count < m_rows) {
        beginResetModel();
        m_rows = count;
        m_generation = m_log.Generation();
        endResetModel();
        return count > 0;
    }
    if (count == m_rows)
        return false;
    // Only appended lines are announced. With 10 rows known and 13 in the log, rows 10 to 12 are
    // inserted.
    beginInsertRows({}, static_cast<int>(m_rows), static_cast<int>(count) - 1);
    m_rows = count;
    endInsertRows();
    return true;
}

}  // namespace skiffmark
