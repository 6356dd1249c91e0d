// The result view as a Qt model over the result store: the collected item
// with its kind's icon, its type, protocol, the number of pages it was found
// on, the first of them and the link's status, coloured by its class. Which rows show, and in which order, is the
// core's TResultView; Sync() announces what changed since the last time:
// rows added at the end in one insertion, or, in a sorted view, the new
// order with the selection and current row kept on their items.
#pragma once

#include "core/results/LinkStatus.h"
#include "core/results/ResultView.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <cstdint>

namespace skiffmark {

class TResultStore;

class TResultModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    // The source list ("|"-joined), for a row's tip and the filter.
    static constexpr int kSourcesRole = Qt::UserRole + 1;
    static constexpr int kCategoryRole = Qt::UserRole + 2;
    // The status's class (a TLinkStatusClass), for the status column's colour.
    static constexpr int kStatusClassRole = Qt::UserRole + 3;

    explicit TResultModel(const TResultStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // column -1: the order found.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Takes in up to budget more rows of the store; true once all are looked at.
    bool Sync(std::size_t budget = static_cast<std::size_t>(-1));
    void Relabel();
    // The rows a filter lets through (empty text: every row); false, with
    // the character where the engine stopped, for an expression that does
    // not compile, which filters nothing.
    bool SetFilter(const std::string &text, TResultFilter::TMode mode, std::size_t *errorPosition = nullptr);
    bool Filtered() const { return m_view.Filtered(); }
    // Only the broken links, combined with the text filter.
    void SetBrokenOnly(bool brokenOnly);
    bool BrokenOnly() const { return m_view.BrokenOnly(); }
    // The store's row shown at a row of the model.
    std::size_t StoreRow(int row) const;
    int RowOf(std::size_t storeRow) const;
    const TResultView &View() const { return m_view; }

    // The colour of the current scheme a status class is written in.
    static QColor StatusColour(TLinkStatusClass statusClass);

private:
    // The persistent indexes (selection, current row) and the store rows they show.
    struct TKeptRows {
        QModelIndexList indexes;
        std::vector<std::size_t> storeRows;
    };
    TKeptRows KeepRows() const;
    // After a change of order: the kept indexes go to where their rows are now.
    void MoveKeptRows(const TKeptRows &kept);
    // Rows already shown came, went or moved: the count follows at the end,
    // then the order, the selection staying on its items.
    void Relayout(const TKeptRows &kept);

    const TResultStore &m_store;
    TResultView m_view;
    std::size_t m_rows = 0;
    std::uint64_t m_generation = 0;
    std::uint64_t m_shownStatusVersion = 0;
};

}  // namespace skiffmark
