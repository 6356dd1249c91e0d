// The export wizard's decisions: which reports and templates it offers, in
// which groups, which page shows, which buttons are enabled and what a
// double-click does. The window only shows this state and forwards clicks.
#pragma once

#include <string>
#include <vector>

namespace skiffmark {

class THTFSpecList;

enum class TExportWizardMode {
    TemplateOnly,      // sites as hybrid text
    ReportOnly,        // results as a workbook report
    ReportAndTemplate  // results as hybrid text: the report first
};

enum class TExportWizardPage {
    Report,
    Template
};

enum class TWizardDoubleClick {
    Nothing,
    Finish,
    OtherPage
};

struct TWizardRow {
    std::string text;
    int group = 0;  // also the row's icon
};

struct TWizardButtons {
    bool previousVisible = false;
    bool previousEnabled = false;
    bool nextEnabled = false;
    bool okEnabled = false;
    int okCaption = 1;  // message id: "OK", or "Terminate" with both pages
};

class TExportWizardState {
public:
    // templateNames: the template list's names in the current language, in list order.
    TExportWizardState(TExportWizardMode mode, int builtInTemplates, std::vector<std::string> templateNames);

    bool UsesReportPage() const { return m_mode != TExportWizardMode::TemplateOnly; }
    bool UsesTemplatePage() const { return m_mode != TExportWizardMode::ReportOnly; }

    // Message ids of the window caption and of the current page's header.
    int Caption() const { return UsesReportPage() ? 801 : 800; }
    int PageTitle() const { return m_page == TExportWizardPage::Report ? 802 : 804; }
    int PageDescription() const { return m_page == TExportWizardPage::Report ? 803 : 805; }

    const std::vector<TWizardRow> &ReportRows() const { return m_reports; }
    const std::vector<TWizardRow> &TemplateRows() const { return m_templates; }
    // Message ids of the group captions, by group number.
    static std::vector<int> ReportGroups() { return {819, 820, 821}; }
    static std::vector<int> TemplateGroups() { return {822, 823}; }

    // The template list read again: its selection is cleared.
    void ListTemplates(std::vector<std::string> templateNames);

    TExportWizardPage Page() const { return m_page; }
    void Next();
    void Previous();

    // -1 clears the selection; rows outside the list are ignored.
    void SelectReport(int row);
    void SelectTemplate(int row);
    int SelectedReport() const { return m_report; }
    int SelectedTemplate() const { return m_template; }

    TWizardButtons Buttons() const;
    // A double-click in the current page's list; OtherPage has already switched.
    TWizardDoubleClick DoubleClick();

private:
    bool CurrentListHasSelection() const;

    TExportWizardMode m_mode;
    TExportWizardPage m_page;
    std::vector<TWizardRow> m_reports;
    std::vector<TWizardRow> m_templates;
    int m_builtInTemplates;
    int m_report = -1;
    int m_template = -1;
};

// The template names of list in language, in list order.
std::vector<std::string> TemplateNames(const THTFSpecList &list, int language);
int BuiltInTemplateCount();

}  // namespace skiffmark
