/*
 * TListKeys is an event filter owned by its view that takes Copy and Select all before the
 * window's shortcuts can. It handles each key in two steps. On ShortcutOverride it accepts the
 * event, which stops the shortcut system and lets Qt deliver a KeyPress to the view. On that
 * KeyPress it either hands the selected rows to the copy callback or selects everything.
 * SelectedViewRows and ShownLines turn a selection into sorted row numbers and then into the text
 * of column 0.
 */
#include "gui/main/ListKeys.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>

namespace skiffmark {

TListKeys::TListKeys(QAbstractItemView *view, std::function<void(const std::vector<int> &rows)> copy)
    : QObject(view), m_view(view), m_copy(std::move(copy))
{
    view->installEventFilter(this);
}

bool TListKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Every other event, and any event for another object, goes on unchanged.
    if (watched != m_view || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool copy = key->matches(QKeySequence::Copy);
    const bool selectAll = key->matches(QKeySequence::SelectAll);
    if (!copy && !selectAll)
        return QObject::eventFilter(watched, event);
    // The list takes the key before the window's site commands do.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (copy)
        m_copy(SelectedViewRows(*m_view));
    else
        m_view->selectAll();
    return true;
}

std::vector<int> SelectedViewRows(const QAbstractItemView &view)
{
    const QItemSelection selection = view.selectionModel()->selection();
    std::vector<int> rows;
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    // A row can fall in more than one range, for example when a selection spans columns. The
    // ranges 5–7 and 2–6 come out as 2, 3, 4, 5, 6, 7.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::vector<std::string> ShownLines(const QAbstractItemView &view, const std::vector<int> &rows)
{
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const int row : rows)
        lines.push_back(view.model()->index(row, 0).data().toString().toStdString());
    return lines;
}

}  // namespace skiffmark
