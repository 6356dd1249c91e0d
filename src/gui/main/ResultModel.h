// The result view as a Qt model over the result store: one column, the
// collected item with its kind's icon; the source list on demand. Sync()
// announces the rows added since the last time in one insertion.
#pragma once

#include <QAbstractListModel>

#include <cstdint>

namespace skiffmark {

class TResultFilter;
class TResultStore;

class TResultModel final : public QAbstractListModel {
    Q_OBJECT

public:
    // The source list ("|"-joined), for a row's tip and the filter.
    static constexpr int kSourcesRole = Qt::UserRole + 1;
    static constexpr int kCategoryRole = Qt::UserRole + 2;

    explicit TResultModel(const TResultStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Sync();
    void Relabel();
    // Shows only the rows filter lets through (null: every row); the model
    // starts again whenever the filter changes.
    void SetFilter(const TResultFilter *filter);
    void FilterChanged();
    // The store's row shown at a row of the model.
    std::size_t StoreRow(int row) const;

private:
    std::size_t TargetCount() const;

    const TResultStore &m_store;
    const TResultFilter *m_filter = nullptr;
    std::size_t m_rows = 0;
    std::uint64_t m_generation = 0;
};

} // namespace skiffmark
