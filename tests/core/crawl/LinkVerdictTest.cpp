/*
 * Checks which rule list and row decide a link, and how a link's explanation reads. The fixture
 * fills the shared URL inclusion and exclusion lists before each test and empties them after it.
 * JudgeURLRules is compared with the row index it reports and with Matches on the same list.
 * ExplainLink is checked for the rule name, the list caption and a refusal by the protocol
 * setting.
 */
#include "core/crawl/LinkVerdict.h"

#include "core/i18n/Messages.h"
#include "support/WalkHarness.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// Builds one enabled URL rule that has the same name in both name columns, so the explanation can
// be searched for that name.
TRuleRow UrlRule(const std::string &name, const std::string &expression)
{
    TRuleRow row;
    row[kColumnRE] = expression;
    row[kColumnNAE] = name;
    row[kColumnNAF] = name;
    row[kColumnAT] = "U";
    row[kColumnEN] = "1";
    return row;
}

class LinkVerdictTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The language is fixed before any rule is added, so the captions and message texts are
        // the same on every run.
        SetLanguage(kLanguageEnglish);
        inclusion.Clear();
        exclusion.Clear();
        inclusion.AppendRow(UrlRule("Disabled documents", "(?i)never"));
        // Only the first row exists at this point, so this disables just that row before the
        // enabled "Documents" row is appended as row 1.
        inclusion.SetColumn(kColumnEN, {"0"});
        inclusion.AppendRow(UrlRule("Documents", "(?i)\\.pdf$"));
        exclusion.AppendRow(UrlRule("Trackers", "(?i)tracker\\."));
    }
    void TearDown() override
    {
        // The lists come from RuleList rather than from the fixture, so they are emptied here to
        // keep these rows out of later tests.
        inclusion.Clear();
        exclusion.Clear();
    }

    // Declared before the two references, so it is built first; members are initialised in
    // declaration order, so RuleList is only called after the harness has built the lists.
    TWalkHarness harness;  // builds the rule lists and the file-type catalogue
    TManagedRegEx &inclusion = RuleList(TRuleListId::URLInclusionList);
    TManagedRegEx &exclusion = RuleList(TRuleListId::URLExclusionList);
};

// In these cases mode 0 consults no list and reports row -1, mode 1 keeps only links that match
// the inclusion list, and mode 2 drops links that match the exclusion list; row -1 means no rule
// decided.
TEST_F(LinkVerdictTest, TheListsSayWhichRuleDecided)
{
    const struct {
        int mode;
        const char *link;
        bool accepted;
        int row;
    } cases[] = {
        {0, "http://site.example/a.pdf", true, -1},
        {1, "http://site.example/a.pdf", true, 1},  // the disabled first rule is skipped
        {1, "http://site.example/a.html", false, -1},
        {2, "http://tracker.example/x", false, 0},
        {2, "http://site.example/a.html", true, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.link);
        std::vector<TRuleGaveUp> gaveUp;
        const TURLRuleVerdict verdict = JudgeURLRules(c.mode, c.link, gaveUp);
        EXPECT_EQ(verdict.accepted, c.accepted);
        EXPECT_EQ(verdict.row, c.row);
        // The walker's word on the same link is the list's.
        if (c.mode == 1) {
            EXPECT_EQ(verdict.accepted, Matches(c.link, inclusion));
        } else if (c.mode == 2) {
            EXPECT_EQ(verdict.accepted, !Matches(c.link, exclusion));
        }
    }
}

TEST_F(LinkVerdictTest, ExplanationNamesTheRuleAndTheList)
{
    TSiteWalkerCapabilities settings;
    // Every protocol and every type is allowed, so only the rule lists can refuse the link.
    settings.AcceptedPrototypes = "all";
    settings.AcceptedTypes = "all";
    settings.FinderURLIEMode = 2;
    const TLinkExplanation refused = ExplainLink(settings, "http://site.example/", "http://tracker.example/x");
    EXPECT_FALSE(refused.Collected());
    const std::string text = ExplanationText(refused);
    EXPECT_NE(text.find("Trackers"), std::string::npos) << text;
    EXPECT_NE(text.find(MessageText(RuleListInfo(TRuleListId::URLExclusionList).captionMessage)), std::string::npos)
        << text;

    settings.FinderURLIEMode = 1;
    const TLinkExplanation kept = ExplainLink(settings, "http://site.example/", "a.pdf");
    EXPECT_TRUE(kept.Collected());
    EXPECT_NE(ExplanationText(kept).find("Documents"), std::string::npos);

    // With no list consulted and only https allowed, the http link is refused by the settings
    // alone, and the explanation says so.
    settings.FinderURLIEMode = 0;
    settings.AcceptedPrototypes = "https";
    const TLinkExplanation wrongProtocol = ExplainLink(settings, "http://site.example/", "a.pdf");
    EXPECT_FALSE(wrongProtocol.Collected());
    EXPECT_NE(ExplanationText(wrongProtocol).find(MessageText(Msg::VerdictRefusedBySettings)), std::string::npos);
}

}  // namespace
