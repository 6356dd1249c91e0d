/*
 * Presents the workspace's site list to Qt views as a ten-column table and keeps its own copy of
 * each row's id and revision as last announced. Sync compares that copy with the workspace. When
 * the announced ids still match the workspace's first rows, it announces changed revisions as
 * dataChanged ranges and new trailing rows as one insert; any removed or moved row causes a full
 * reset. data() reads cells straight from the workspace, but returns nothing where the row at that
 * position no longer carries the announced id.
 */
#include "gui/main/SiteListModel.h"

#include "core/i18n/Messages.h"
#include "core/workspace/Workspace.h"
#include "gui/main/Icons.h"

namespace skiffmark {

namespace {

// One message number per column, in column order; headerData looks up the caption by section.
constexpr int kHeaderMessages[TSiteListModel::kColumnCount] = {3052, 3053, 3054, 3055, 3056,
                                                               3057, 3058, 3059, 3142, 3060};

}  // namespace

TSiteListModel::TSiteListModel(const TWorkspace &workspace, QObject *parent)
    : QAbstractTableModel(parent), m_workspace(workspace)
{
    // With m_ids still empty, Sync takes the insert path and records every row the workspace holds
    // now.
    Sync();
}

int TSiteListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

int TSiteListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TSiteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_ids.size()))
        return {};
    // Read through the workspace: between a change of the list and the next
    // Sync() a row announced before may be gone.
    const auto position = static_cast<std::size_t>(index.row());
    // Between a change in the workspace and the next Sync, the row at this position may be gone or
    // belong to another site; either way nothing is shown.
    if (position >= m_workspace.SiteList().RowCount() || m_workspace.SiteList().Row(position).id != m_ids[position])
        return {};
    const TSiteRow &row = m_workspace.SiteList().Row(position);
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(row.cells[column]);
    // The first column's tooltip repeats the text of column 9.
    case Qt::ToolTipRole: return index.column() == 0 ? QString::fromStdString(row.cells[9]) : QVariant();
    case Qt::DecorationRole: return index.column() == 0 ? StatusIcon(row.image) : QVariant();
    case Qt::TextAlignmentRole:
        // Columns 1 to 7 hold numbers and are right-aligned.
        if (index.column() >= 1 && index.column() <= 7)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QVariant TSiteListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return {};
    return QString::fromStdString(MessageText(kHeaderMessages[section]));
}

void TSiteListModel::Relabel()
{
    // Only the captions change, so views just query headerData again.
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void TSiteListModel::Sync()
{
    const std::size_t count = m_workspace.SiteList().RowCount();
    std::size_t common = 0;
    // Counts the leading rows whose ids still match. With announced ids [A,B,C]: a workspace of
    // [A,B,D,E] gives common 2 < 3 and a reset, while [A,B,C,D] gives common 3, so only revisions
    // are checked and D is inserted.
    while (common < count && common < m_ids.size() && m_workspace.SiteList().Row(common).id == m_ids[common])
        ++common;
    if (common < m_ids.size()) {
        // Rows went or moved: start again.
        beginResetModel();
        m_ids.clear();
        m_revisions.clear();
        for (std::size_t i = 0; i < count; ++i) {
            m_ids.push_back(m_workspace.SiteList().Row(i).id);
            m_revisions.push_back(m_workspace.SiteList().Row(i).revision);
        }
        endResetModel();
        return;
    }
    // Rows that changed, announced as ranges.
    int first = -1;
    // Runs one step past the last common row, where changed is false, so a run of changed rows
    // that reaches the end is still flushed. With rows 1 and 2 changed out of 3, first becomes 1,
    // and at i = 3 rows 1 to 2 are announced.
    for (std::size_t i = 0; i <= common; ++i) {
        const bool changed = i < common && m_workspace.SiteList().Row(i).revision != m_revisions[i];
        if (changed) {
            m_revisions[i] = m_workspace.SiteList().Row(i).revision;
            if (first < 0)
                first = static_cast<int>(i);
        } else if (first >= 0) {
            emit dataChanged(index(first, 0), index(static_cast<int>(i) - 1, kColumnCount - 1));
            first = -1;
        }
    }
    // New rows exist only at the end here, since any other difference already caused a reset.
    if (count > m_ids.size()) {
        beginInsertRows({}, static_cast<int>(m_ids.size()), static_cast<int>(count) - 1);
        for (std::size_t i = m_ids.size(); i < count; ++i) {
            m_ids.push_back(m_workspace.SiteList().Row(i).id);
            m_revisions.push_back(m_workspace.SiteList().Row(i).revision);
        }
        endInsertRows();
    }
}

}  // namespace skiffmark
