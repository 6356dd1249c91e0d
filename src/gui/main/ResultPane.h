// The result pager: the found links with their filter and the pages each was
// found on, and the statistics in two columns of sections.
#pragma once

#include "gui/main/MainCommands.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <vector>

class QAbstractItemView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPoint;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;
class QWidget;

namespace skiffmark {

class TOptions;
class TResultModel;
class TStatisticsModel;
class TWorkspace;

class TResultPane final : public QObject {
public:
    TResultPane(TWorkspace &workspace, TOptions &options, TResultModel &results, TStatisticsModel &statistics,
                const TCommandActionArray &actions, QWidget *window);

    // A change of selection may make "Check again" available.
    void SetSelectionHandler(std::function<void()> selectionChanged);

    void Relabel();
    // The filter, the source pages, the statistics and the tab's caption as the workspace has them.
    void Sync();

    // The filter: text and mode, as the filter box would set them.
    void SetFilter(const QString &text, bool expression);
    // Brings the filter box up, ready to type.
    void FocusFilter();
    // True while the filter still has rows to look at.
    bool FilterRunning() const;
    int ShownCount() const;
    // "URLs (7 of 52 shown)" while filtered.
    QString TabCaption() const;
    // The store row of the current result; none when no row is current.
    bool CurrentRow(std::size_t &row) const;
    // The store rows of the selected results.
    std::vector<std::size_t> SelectedRows() const;
    // "Check again" takes the selection when it holds an http, https or mailto: link.
    bool SelectionCheckable() const;
    void ExportShown();
    void SaveColumns();
    void RestoreColumns();

    QTabWidget *Pager() const { return m_pager; }
    QTableView *View() const { return m_view; }
    QListWidget *FoundOnList() const { return m_foundOn; }
    QTableView *StatisticsView() const { return m_statView; }
    QLineEdit *FilterBox() const { return m_filterBox; }
    QLabel *FilterError() const { return m_filterError; }
    QCheckBox *BrokenLinksBox() const { return m_brokenLinks; }

private:
    QWidget *CreateResultPage();
    QWidget *CreateFoundOnPane(QWidget *parent);
    QWidget *CreateStatisticsPage();
    void AdvanceFilter();
    void UpdateTabCaption();
    void ShowFoundOn();
    void ShowFoundOnTitle();
    void ShowHeaderMenu(const QPoint &at);
    void FitColumns();
    void SplitStatistics();
    void CopyResults(const std::vector<int> &rows);
    void CopyFoundOn(const std::vector<int> &rows);

    TWorkspace &m_workspace;
    TOptions &m_options;
    TResultModel &m_model;
    TStatisticsModel &m_statistics;
    const TCommandActionArray &m_actions;
    QWidget *m_window;
    std::function<void()> m_selectionChanged;
    QTabWidget *m_pager = nullptr;
    QLineEdit *m_filterBox = nullptr;
    QCheckBox *m_filterExpression = nullptr;
    QCheckBox *m_brokenLinks = nullptr;
    QLabel *m_filterError = nullptr;
    QTableView *m_view = nullptr;
    QSplitter *m_split = nullptr;
    QLabel *m_foundOnTitle = nullptr;
    QListWidget *m_foundOn = nullptr;
    std::size_t m_foundOnRow = static_cast<std::size_t>(-1);  // the store row the pane shows
    std::size_t m_foundOnCount = 0;
    QTableView *m_statView = nullptr;       // sites and pages
    QTableView *m_statViewRight = nullptr;  // the other sections
    QTimer *m_filterTimer = nullptr;
};

}  // namespace skiffmark
