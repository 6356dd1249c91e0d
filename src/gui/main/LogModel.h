// The log box as a Qt model over the session log, read line by line as the
// view draws them; Sync() announces the lines added since the last time.
#pragma once

#include <QAbstractListModel>

#include <cstdint>

namespace skiffmark {

class TSessionLog;

class TLogModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TLogModel(const TSessionLog &log, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // True when lines were added (the view then shows the last one).
    bool Sync();

private:
    const TSessionLog &m_log;
    std::size_t m_rows = 0;
    std::uint64_t m_generation = 0;
};

}  // namespace skiffmark
