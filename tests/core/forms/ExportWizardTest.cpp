/*
 * Checks TExportWizardState, the state behind the export wizard. The tests cover which page it
 * starts on, which report and template rows it lists and in which group, which buttons are shown
 * and enabled, and how Next, Previous, selection and double click move it. Wizard builds each
 * state in English from seven template names, of which the first kBuiltIn are built in. Selections
 * are indexes into the listed rows, with -1 for none, and in these tests OK turns on once the list
 * that ends the current mode has a selection.
 */
#include "core/forms/ExportWizard.h"

#include "core/config/HTFSpec.h"
#include "core/i18n/Messages.h"
#include "core/platform/Hive.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

namespace skiffmark {
namespace {

// Five built-in names followed by two user names, so rows 5 and 6 are expected in the user group
// 1.
const std::vector<std::string> kTemplates = {"CSV", "PRN", "TSV", "HTML", "Wiki", "Mine", "Yours"};
constexpr int kBuiltIn = 5;

TExportWizardState Wizard(TExportWizardMode mode)
{
    SetLanguage(kLanguageEnglish);
    // The language is set before construction because the row texts are taken from the catalogue
    // at that point.
    return TExportWizardState(mode, kBuiltIn, kTemplates);
}

TEST(ExportWizardTest, EachModeOffersItsPagesListsAndCaption)
{
    struct Case {
        TExportWizardMode mode;
        TExportWizardPage firstPage;
        std::size_t reports;
        int caption;
        bool previousVisible;
        int okCaption;
    };
    // The combined mode starts on the report page and shows Previous. It lists four reports where
    // ReportOnly lists six, leaving out the two group 2 reports, which the out-of-list test
    // confirms by selecting report 4.
    const Case cases[] = {
        {TExportWizardMode::TemplateOnly, TExportWizardPage::Template, 4, 800, false, 1},
        {TExportWizardMode::ReportOnly, TExportWizardPage::Report, 6, 801, false, 1},
        {TExportWizardMode::ReportAndTemplate, TExportWizardPage::Report, 4, 801, true, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const TExportWizardState wizard = Wizard(c.mode);
        EXPECT_EQ(wizard.Page(), c.firstPage);
        EXPECT_EQ(wizard.ReportRows().size(), c.reports);
        EXPECT_EQ(wizard.Caption(), c.caption);
        EXPECT_EQ(wizard.Buttons().previousVisible, c.previousVisible);
        EXPECT_EQ(wizard.Buttons().okCaption, c.okCaption);
        EXPECT_FALSE(wizard.Buttons().okEnabled);
    }
}

TEST(ExportWizardTest, RowsCarryTheirGroups)
{
    const TExportWizardState wizard = Wizard(TExportWizardMode::ReportOnly);
    std::vector<int> groups;
    for (const TWizardRow &row : wizard.ReportRows())
        groups.push_back(row.group);
    // Report rows fall into three groups: the simple report alone, then three rows in group 1 and
    // two in group 2.
    EXPECT_EQ(groups, (std::vector<int>{0, 1, 1, 1, 2, 2}));
    EXPECT_EQ(wizard.ReportRows()[0].text, "Simple report: contains only collected urls");
    EXPECT_EQ(wizard.ReportRows()[4].text, MessageText(Msg::ReportByPrototype));

    std::vector<int> templateGroups;
    for (const TWizardRow &row : wizard.TemplateRows())
        templateGroups.push_back(row.group);
    // Template rows split at kBuiltIn: five in group 0, then the two user templates in group 1.
    EXPECT_EQ(templateGroups, (std::vector<int>{0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(wizard.TemplateRows()[5].text, "Mine");
}

TEST(ExportWizardTest, ListingTemplatesAgainClearsTheirChoice)
{
    TExportWizardState wizard = Wizard(TExportWizardMode::TemplateOnly);
    // Index 6 exists in the first list but not in the six-name list that follows. Relisting resets
    // the choice to -1 and disables OK, so no old index carries over. Index 5 stays in group 1
    // because kBuiltIn is unchanged.
    wizard.SelectTemplate(6);
    EXPECT_TRUE(wizard.Buttons().okEnabled);
    wizard.ListTemplates({"CSV", "PRN", "TSV", "HTML", "Wiki", "Mine"});
    EXPECT_EQ(wizard.SelectedTemplate(), -1);
    EXPECT_FALSE(wizard.Buttons().okEnabled);
    ASSERT_EQ(wizard.TemplateRows().size(), 6u);
    EXPECT_EQ(wizard.TemplateRows()[5].group, 1);
}

TEST(ExportWizardTest, BothPagesGoReportThenTemplate)
{
    TExportWizardState wizard = Wizard(TExportWizardMode::ReportAndTemplate);
    EXPECT_EQ(wizard.PageTitle(), 802);
    EXPECT_FALSE(wizard.Buttons().nextEnabled);
    EXPECT_FALSE(wizard.Buttons().previousEnabled);
    // Next is refused while no report is chosen, so the page stays on Report.
    wizard.Next();
    EXPECT_EQ(wizard.Page(), TExportWizardPage::Report) << "Next without a report";

    wizard.SelectReport(2);
    EXPECT_TRUE(wizard.Buttons().nextEnabled);
    EXPECT_FALSE(wizard.Buttons().okEnabled);
    // With a report chosen, Next moves to the template page, where Previous is enabled and OK
    // waits for a template.
    wizard.Next();
    EXPECT_EQ(wizard.Page(), TExportWizardPage::Template);
    EXPECT_EQ(wizard.PageTitle(), 804);
    EXPECT_EQ(wizard.PageDescription(), 805);
    EXPECT_TRUE(wizard.Buttons().previousEnabled);
    EXPECT_FALSE(wizard.Buttons().nextEnabled);
    EXPECT_FALSE(wizard.Buttons().okEnabled);

    wizard.SelectTemplate(6);
    EXPECT_TRUE(wizard.Buttons().okEnabled);
    // Going back keeps both selections, report 2 and template 6.
    wizard.Previous();
    EXPECT_EQ(wizard.Page(), TExportWizardPage::Report);
    EXPECT_EQ(wizard.SelectedReport(), 2);
    EXPECT_EQ(wizard.SelectedTemplate(), 6);
}

TEST(ExportWizardTest, SingleListModesNeverPageAndFinishOnTheirOwnSelection)
{
    TExportWizardState reports = Wizard(TExportWizardMode::ReportOnly);
    // In a single-list mode a selection enables OK directly and Next stays disabled; calling Next
    // anyway leaves the page unchanged, and the other list's selection stays -1.
    reports.SelectReport(5);
    EXPECT_TRUE(reports.Buttons().okEnabled);
    EXPECT_FALSE(reports.Buttons().nextEnabled);
    reports.Next();
    EXPECT_EQ(reports.Page(), TExportWizardPage::Report);
    EXPECT_EQ(reports.SelectedTemplate(), -1);

    TExportWizardState templates = Wizard(TExportWizardMode::TemplateOnly);
    EXPECT_FALSE(templates.Buttons().previousEnabled);
    templates.Previous();
    EXPECT_EQ(templates.Page(), TExportWizardPage::Template);
    templates.SelectTemplate(0);
    EXPECT_TRUE(templates.Buttons().okEnabled);
    EXPECT_EQ(templates.SelectedReport(), -1);
}

TEST(ExportWizardTest, SelectionOutsideTheListIsIgnoredAndMinusOneClears)
{
    TExportWizardState wizard = Wizard(TExportWizardMode::ReportAndTemplate);
    wizard.SelectReport(4);  // the segmented reports are not offered with a template
    EXPECT_EQ(wizard.SelectedReport(), -1);
    wizard.SelectReport(1);
    // An index past the end is ignored and keeps the earlier choice 1, while -1 clears it; the
    // template count itself is one past the last valid index.
    wizard.SelectReport(99);
    EXPECT_EQ(wizard.SelectedReport(), 1);
    wizard.SelectReport(-1);
    EXPECT_EQ(wizard.SelectedReport(), -1);
    wizard.SelectTemplate(static_cast<int>(kTemplates.size()));
    EXPECT_EQ(wizard.SelectedTemplate(), -1);
}

TEST(ExportWizardTest, DoubleClickFinishesSwitchesOrDoesNothing)
{
    TExportWizardState reports = Wizard(TExportWizardMode::ReportOnly);
    // With nothing chosen a double click does nothing; with a report chosen in a single-list mode
    // it finishes.
    EXPECT_EQ(reports.DoubleClick(), TWizardDoubleClick::Nothing);
    reports.SelectReport(0);
    EXPECT_EQ(reports.DoubleClick(), TWizardDoubleClick::Finish);

    TExportWizardState both = Wizard(TExportWizardMode::ReportAndTemplate);
    both.SelectReport(3);
    // In combined mode a double click on the report page moves to the template page, and there it
    // finishes only once a template is chosen.
    EXPECT_EQ(both.DoubleClick(), TWizardDoubleClick::OtherPage);
    EXPECT_EQ(both.Page(), TExportWizardPage::Template);
    EXPECT_EQ(both.DoubleClick(), TWizardDoubleClick::Nothing) << "no template chosen yet";
    both.SelectTemplate(1);
    EXPECT_EQ(both.DoubleClick(), TWizardDoubleClick::Finish);
}

TEST(ExportWizardTest, UserTemplatesFollowTheBuiltInOnesAndOneThatDoesNotLoadIsLeftOut)
{
    test::TTempHive temp;
    THive &hive = temp.Hive();
    // Each user template is a subkey under this key, holding a title and the format values that
    // writeTemplate fills with empty strings and zeros.
    const std::string key = "\\Software\\Orvendel\\Common Settings\\Hybrid TextFile";
    auto writeTemplate = [&](const std::string &name, const std::string &title, bool complete) {
        const std::string userKey = key + "\\" + name;
        hive.WriteString(userKey, "HTFName", title);
        for (const char *value : {"FileBegin", "FileEnd", "RecordBegin", "RecordEnd", "FieldBegin", "FieldEnd",
                                  "FieldSeparator", "FieldTrim"})
            hive.WriteString(userKey, value, "");
        for (const char *value : {"FieldJustify", "FieldLength"})
            hive.WriteInteger(userKey, value, 0);
        // Only complete templates get the Encode value, so the Broken entry is the one without it.
        if (complete)
            hive.WriteInteger(userKey, "Encode", 0);
    };
    writeTemplate("filter-00", "Mine", true);
    writeTemplate("filter-01", "Broken", false);
    writeTemplate("filter-02", "Yours", true);
    // THTFSpecList reads the subkeys; the entry without Encode is expected not to appear, leaving
    // two user names after the built-in ones.
    const THTFSpecList list(hive, key);
    SetLanguage(kLanguageEnglish);
    const TExportWizardState wizard(TExportWizardMode::TemplateOnly, BuiltInTemplateCount(),
                                    TemplateNames(list, kLanguageEnglish));
    const std::vector<TWizardRow> &rows = wizard.TemplateRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(BuiltInTemplateCount() + 2));
    EXPECT_EQ(rows[rows.size() - 2].text, "Mine");
    EXPECT_EQ(rows.back().text, "Yours");
    EXPECT_EQ(rows.back().group, 1);
    EXPECT_EQ(rows.front().group, 0);
}

TEST(ExportWizardTest, RowsFollowTheLanguage)
{
    SetLanguage(kLanguageFrench);
    // The rows are built while French is active; switching back to English afterwards must not
    // change texts already taken.
    const TExportWizardState french(TExportWizardMode::ReportOnly, kBuiltIn, kTemplates);
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(french.ReportRows()[0].text, MessageText(Msg::SimpleReport, kLanguageFrench));
    EXPECT_NE(french.ReportRows()[0].text, MessageText(Msg::SimpleReport, kLanguageEnglish));
}

}  // namespace
}  // namespace skiffmark
