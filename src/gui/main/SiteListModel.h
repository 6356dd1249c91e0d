// The site list as a Qt model over the session's rows: ten columns, the
// status icon on the first; Sync() announces only what changed since the
// last time (rows added at the end, rows whose cells moved on, or a reset).
#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

namespace skiffmark {

class TSiteRow;
class TWorkspace;

class TSiteListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kColumnCount = 10;

    explicit TSiteListModel(const TWorkspace &workspace, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Brings the model up to the workspace; O(sites).
    void Sync();
    // The header captions in the current language.
    void Relabel();

private:
    const TWorkspace &m_workspace;
    std::vector<std::uint64_t> m_ids;  // of the rows as last announced
    std::vector<std::uint64_t> m_revisions;
};

}  // namespace skiffmark
