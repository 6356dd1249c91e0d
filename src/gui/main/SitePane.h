// The site list: its filter box over a report and an icon view that share
// one model and one selection, kept in step with the workspace's rows.
#pragma once

#include "gui/main/MainCommands.h"

#include <QObject>

#include <functional>

class QAbstractItemView;
class QLineEdit;
class QListView;
class QPoint;
class QStackedWidget;
class QTreeView;
class QWidget;

namespace skiffmark {

class TSiteListModel;
class TWorkspace;

class TSitePane final : public QObject {
public:
    // The views are made at once, the pane that holds them by CreatePane():
    // the window makes its widgets in the order the focus goes through them.
    TSitePane(TWorkspace &workspace, TSiteListModel &model, const TCommandActionArray &actions, QWidget *window);

    QWidget *CreatePane(QWidget *parent);
    // A double click edits the site; a change of selection sets the commands.
    void SetHandlers(std::function<void(TCommand)> run, std::function<void()> selectionChanged);

    void Relabel();
    // The rows, the filter and the selection as the workspace has them.
    void Sync();
    // 0 report, 1 tiles, 2 icons, 3 list.
    void SetViewStyle(int style);
    void SyncSelectionToWorkspace();
    void SyncSelectionFromWorkspace();
    void SetFilter(const QString &text);
    int ShownCount() const;

    QTreeView *ReportView() const { return m_report; }
    QLineEdit *FilterBox() const { return m_filterBox; }

private:
    void ShowMenu(QAbstractItemView *view, const QPoint &at);
    void ApplyFilter();
    void FitColumns();
    QAction *Action(TCommand command) const { return m_actions[static_cast<std::size_t>(command)]; }

    TWorkspace &m_workspace;
    TSiteListModel &m_model;
    const TCommandActionArray &m_actions;
    QWidget *m_window;
    QStackedWidget *m_views = nullptr;
    QTreeView *m_report = nullptr;
    QListView *m_icons = nullptr;
    QLineEdit *m_filterBox = nullptr;
    std::function<void(TCommand)> m_run;
    std::function<void()> m_selectionChanged;
    bool m_syncingSelection = false;
};

}  // namespace skiffmark
