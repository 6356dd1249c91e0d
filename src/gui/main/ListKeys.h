// The lists that answer Copy and Select all themselves while they have the
// focus (the results, their source pages and the log): the keys reach the
// list before the window's site commands take them.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QAbstractItemView;

namespace skiffmark {

class TListKeys final : public QObject {
public:
    // Watches view; copy gets the selected rows, in the order shown.
    TListKeys(QAbstractItemView *view, std::function<void(const std::vector<int> &rows)> copy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *m_view;
    std::function<void(const std::vector<int> &)> m_copy;
};

// The rows selected in view, in the order shown; from a range at a time, so
// that a million selected rows are not made into a million indexes.
std::vector<int> SelectedViewRows(const QAbstractItemView &view);
// The first column's text of each row.
std::vector<std::string> ShownLines(const QAbstractItemView &view, const std::vector<int> &rows);

}  // namespace skiffmark
