// The statistics view: three columns (an empty narrow one, the label, the
// value), headings in bold, rebuilt from the workspace at every refresh.
#pragma once

#include "core/workspace/Statistics.h"

#include <QAbstractTableModel>

#include <vector>

namespace skiffmark {

class TStatisticsModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TStatisticsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The rows as the statistics give them now; only changed cells are announced.
    void Sync(const TStatistics &statistics);

private:
    std::vector<TStatistics::TViewRow> m_rows;
};

}  // namespace skiffmark
