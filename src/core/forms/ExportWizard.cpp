/*
 * Holds the export wizard's state as plain values. The constructor builds the report rows from a
 * fixed table and the template rows from the names it is given; the selection and page methods
 * change only indices and the page. Buttons derives every button from the mode, the page and the
 * two selections. Next, Previous and DoubleClick consult Buttons before moving, so the page
 * changes only when the buttons would allow it.
 */
#include "core/forms/ExportWizard.h"

#include "core/config/HTFSpec.h"
#include "core/i18n/Messages.h"

namespace skiffmark {

namespace {

struct TReportOffer {
    int message;
    int group;
    bool segmented;  // one sheet per protocol: a workbook only
};

// Each entry's group is also its row's icon. Segmented entries are left out whenever the template
// page is used, so in ReportAndTemplate mode only the four unsegmented rows remain, and row
// indices refer to that shorter list.
constexpr TReportOffer kReports[] = {
    {815, 0, false}, {816, 1, false}, {817, 1, false}, {818, 1, false}, {828, 2, true}, {829, 2, true},
};

}  // namespace

TExportWizardState::TExportWizardState(TExportWizardMode mode, int builtInTemplates,
                                       std::vector<std::string> templateNames)
    : m_mode(mode), m_page(UsesReportPage() ? TExportWizardPage::Report : TExportWizardPage::Template),
      m_builtInTemplates(builtInTemplates)
{
    for (const TReportOffer &offer : kReports) {
        if (offer.segmented && UsesTemplatePage())
            continue;
        m_reports.push_back({MessageText(offer.message), offer.group});
    }
    ListTemplates(std::move(templateNames));
}

void TExportWizardState::ListTemplates(std::vector<std::string> templateNames)
{
    m_templates.clear();
    for (std::size_t row = 0; row < templateNames.size(); ++row)
        m_templates.push_back({std::move(templateNames[row]), static_cast<int>(row) < m_builtInTemplates ? 0 : 1});
    m_template = -1;
}

void TExportWizardState::Next()
{
    if (Buttons().nextEnabled)
        m_page = TExportWizardPage::Template;
}

void TExportWizardState::Previous()
{
    if (Buttons().previousEnabled)
        m_page = TExportWizardPage::Report;
}

void TExportWizardState::SelectReport(int row)
{
    if (row >= -1 && row < static_cast<int>(m_reports.size()))
        m_report = row;
}

void TExportWizardState::SelectTemplate(int row)
{
    if (row >= -1 && row < static_cast<int>(m_templates.size()))
        m_template = row;
}

TWizardButtons TExportWizardState::Buttons() const
{
    TWizardButtons buttons;
    const bool both = m_mode == TExportWizardMode::ReportAndTemplate;
    buttons.previousVisible = both;
    buttons.okCaption = both ? 8 : 1;
    if (m_page == TExportWizardPage::Report)
        buttons.nextEnabled = both && m_report >= 0;
    else
        buttons.previousEnabled = UsesReportPage();
    switch (m_mode) {
    case TExportWizardMode::TemplateOnly: buttons.okEnabled = m_template >= 0; break;
    case TExportWizardMode::ReportOnly: buttons.okEnabled = m_report >= 0; break;
    case TExportWizardMode::ReportAndTemplate: buttons.okEnabled = m_report >= 0 && m_template >= 0; break;
    }
    return buttons;
}

bool TExportWizardState::CurrentListHasSelection() const
{
    return m_page == TExportWizardPage::Report ? m_report >= 0 : m_template >= 0;
}

TWizardDoubleClick TExportWizardState::DoubleClick()
{
    // A double-click without a selection in the shown list does nothing, even when the other
    // page's selection would allow OK.
    if (!CurrentListHasSelection())
        return TWizardDoubleClick::Nothing;
    if (Buttons().okEnabled)
        return TWizardDoubleClick::Finish;
    // Reached when the current list has a selection but OK is still off, so the other page lacks
    // one. In ReportAndTemplate mode, a chosen report with no template moves to the template page.
    m_page = m_page == TExportWizardPage::Report ? TExportWizardPage::Template : TExportWizardPage::Report;
    return TWizardDoubleClick::OtherPage;
}

std::vector<std::string> TemplateNames(const THTFSpecList &list, int language)
{
    std::vector<std::string> names;
    // Names come out in index order, which the constructor's positional split into built-in and
    // other groups relies on.
    for (int index = 0; index < list.Count(); ++index)
        names.push_back(list.Name(index, language));
    return names;
}

int BuiltInTemplateCount()
{
    return static_cast<int>(BuiltInTemplates().size());
}

}  // namespace skiffmark
