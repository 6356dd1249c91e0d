// The export wizard: the report and/or template choice before an export.
// Its decisions are TExportWizardState's; this window shows them.
#pragma once

#include "core/forms/ExportWizard.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace skiffmark {

class THTFSpecList;

// Owns its TExportWizardState and asks it for every decision. The widget pointers are parented to
// the dialog and set once, in the constructor.
class TExportWizardDialog final : public QDialog {
    Q_OBJECT

public:
    // When grouped is true, rows appear under bold headings per group; otherwise the lists are
    // flat. The templates are read again whenever the template list is rebuilt.
    TExportWizardDialog(TExportWizardMode mode, const THTFSpecList &templates, bool grouped, QWidget *parent = nullptr);

    // The handler runs from the help button or the help key; while it is empty, neither does
    // anything.
    void SetHelpHandler(std::function<void()> help) { m_help = std::move(help); }

    // After OK: the rows chosen, -1 for a list without a choice.
    int Report() const { return m_state.SelectedReport(); }
    int Template() const { return m_state.SelectedTemplate(); }

    // For tests and screenshots.
    QTreeWidget *ReportList() const { return m_reportList; }
    QTreeWidget *TemplateList() const { return m_templateList; }
    QPushButton *PreviousButton() const { return m_previous; }
    QPushButton *NextButton() const { return m_next; }
    QPushButton *OkButton() const { return m_ok; }
    QString PageTitle() const;
    // A negative row, or a row not found in the list, clears the selection. A found row becomes
    // current, and the state follows it through the selection signal.
    void SelectRow(QTreeWidget *list, int row);

private:
    // Sets list, through the reference, to the new tree, and connects its selection and
    // double-click signals.
    QWidget *MakePage(int label, QTreeWidget *&list, QToolButton *extra);
    void Relabel();
    void FillList(QTreeWidget *list, const std::vector<TWizardRow> &rows, const std::vector<int> &groups,
                  const QStringList &icons);
    void ListTemplates();
    void OnSelectionChanged(QTreeWidget *list);
    void OnDoubleClick(QTreeWidget *list);
    void ShowState();

    TExportWizardState m_state;
    // A reference, not a copy, so the caller's list must outlive the dialog.
    const THTFSpecList &m_templates;
    bool m_grouped;
    std::function<void()> m_help;

    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_picture = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_reportLabel = nullptr;
    QLabel *m_templateLabel = nullptr;
    QTreeWidget *m_reportList = nullptr;
    QTreeWidget *m_templateList = nullptr;
    QToolButton *m_relist = nullptr;
    QToolButton *m_helpButton = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

}  // namespace skiffmark
