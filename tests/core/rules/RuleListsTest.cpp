/*
 * Checks the shared built-in rule lists that BuildBuiltInRules fills, one TManagedRegEx per
 * TRuleListId, together with their metadata from RuleListInfo. It also covers the accepted media
 * types, matched as case-insensitive prefixes, and the rejected extensions, matched as
 * case-insensitive suffixes. Finally, it checks that UpgradeRuleSets adds one specific finder and
 * cleaner pair and does not repeat it on a second call.
 */
#include "core/rules/RuleLists.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

class RuleListsTest : public testing::Test {
protected:
    // The lists are shared state that UpgradeRuleSets changes, so they are rebuilt before every
    // test to start each one from the built-ins.
    void SetUp() override { BuildBuiltInRules(); }
};

TEST_F(RuleListsTest, BuiltInListsHaveTheirRows)
{
    // Row counts of some lists. The loop below walks every list id, including those not named
    // here.
    const std::pair<TRuleListId, int> kCounts[] = {
        {TRuleListId::RedirectFinderList, 1},  {TRuleListId::RedirectCleanerList, 1},
        {TRuleListId::BlackList, 13},          {TRuleListId::MailFinderList, 2},
        {TRuleListId::MailExclusionList, 7},   {TRuleListId::MailCleanerList, 4},
        {TRuleListId::DotFinderList, 3},       {TRuleListId::AtFinderList, 3},
        {TRuleListId::WalkerExclusionList, 0}, {TRuleListId::URLInclusionList, 0},
        {TRuleListId::IMInclusionList, 0},
    };
    for (const auto &[id, count] : kCounts)
        EXPECT_EQ(RuleList(id).Count(), count) << RuleListInfo(id).name;
    // Every built-in row is enabled and carries kBuiltInAuthor.
    for (int i = 0; i < kRuleListCount; ++i) {
        const TManagedRegEx &list = RuleList(static_cast<TRuleListId>(i));
        for (int row = 0; row < list.Count(); ++row) {
            EXPECT_EQ(list.Cell(row, kColumnEN), "1");
            EXPECT_EQ(list.Cell(row, kColumnAU), kBuiltInAuthor);
        }
    }
}

// Cells are compared character for character, including the trailing space in the consortium name
// and "-" for an empty comment.
TEST_F(RuleListsTest, BuiltInCellsAreExact)
{
    const TManagedRegEx &black = RuleList(TRuleListId::BlackList);
    EXPECT_EQ(black.Row(0)[kColumnNAF], "Autodétection du référant");
    EXPECT_EQ(black.Cell(0, kColumnAT), "S");
    EXPECT_EQ(black.Cell(4, kColumnNAE), "World Wide Web Consortium ");
    EXPECT_EQ(black.Cell(4, kColumnRE), R"((?ig)\.w3\.)");
    EXPECT_EQ(black.Cell(4, kColumnCOF), "-");
    EXPECT_EQ(RuleList(TRuleListId::RedirectFinderList).Cell(0, kColumnRE),
              R"((?ig)((url|link|lnk|uri)=(http://|https://|[a-zA-Z\d])[\w\-\./]+))");
    EXPECT_EQ(RuleList(TRuleListId::RedirectCleanerList).Cell(0, kColumnRE),
              R"((?ig)((\?|\&|\&amp;)*(url|link|lnk|uri)=))");
    EXPECT_EQ(RuleList(TRuleListId::DotFinderList).Cell(1, kColumnNAF), "Point \"dot\" (anglais)");
    EXPECT_EQ(RuleList(TRuleListId::AtFinderList).Cell(2, kColumnNAE), "Arobase \"chez\" (french)");
    EXPECT_EQ(RuleList(TRuleListId::MailExclusionList).Cell(4, kColumnRE), R"((?ig)\-submission(s)??@)");
}

TEST_F(RuleListsTest, EveryBuiltInExpressionCompilesAndMatchesWhatItNames)
{
    // Matches throws on an enabled rule that fails to compile once the scan reaches it, so none of
    // these calls may throw.
    for (int i = 0; i < kRuleListCount; ++i)
        EXPECT_NO_THROW(Matches("text", RuleList(static_cast<TRuleListId>(i)))) << i;
    const TManagedRegEx &black = RuleList(TRuleListId::BlackList);
    // The blacklist matches ignoring case, as the uppercase host shows, while a plain page address
    // matches no rule.
    EXPECT_TRUE(Matches("http://www.xiti.com/hit.xiti", black));
    EXPECT_TRUE(Matches("http://site.example/?Referer=x", black));
    EXPECT_TRUE(Matches("http://site.example/javascript:void(0)", black));
    EXPECT_TRUE(Matches("https://WWW.PAYPAL.COM/", black));
    EXPECT_FALSE(Matches("http://site.example/page.html", black));
    EXPECT_TRUE(Matches("mailto:someone@host.example", RuleList(TRuleListId::MailFinderList)));
}

// The walker and scanner exclusion lists are stored under the InclusionList key and the inclusion
// lists under ExclusionList, while the URL exclusion list keeps its own name. A null key means the
// list is never stored.
TEST_F(RuleListsTest, PagePairsAreStoredCrosswise)
{
    EXPECT_STREQ(RuleListInfo(TRuleListId::WalkerExclusionList).registryKey,
                 "\\Software\\Orvendel\\Skiffmark\\Walking Options\\InclusionList");
    EXPECT_STREQ(RuleListInfo(TRuleListId::WalkerInclusionList).registryKey,
                 "\\Software\\Orvendel\\Skiffmark\\Walking Options\\ExclusionList");
    EXPECT_STREQ(RuleListInfo(TRuleListId::ScannerExclusionList).registryKey,
                 "\\Software\\Orvendel\\Skiffmark\\Scanning Options\\InclusionList");
    EXPECT_STREQ(RuleListInfo(TRuleListId::URLExclusionList).registryKey,
                 "\\Software\\Orvendel\\Skiffmark\\Detecting Options\\URLExclusionList");
    EXPECT_EQ(RuleListInfo(TRuleListId::MailFinderList).registryKey, nullptr);
}

TEST_F(RuleListsTest, AcceptedMediaTypesArePrefixesIgnoringCase)
{
    // A type is accepted when it begins with an accepted entry in any letter case. The charset
    // parameter and "text/htmlx" still pass, and an empty type fails.
    const std::pair<const char *, bool> kCases[] = {
        {"Text/HTML;charset=ISO-8859-1", true},
        {"application/json", false},
        {"", false},
        {"application/xml-external-parsed-entity", true},
        {"text/htmlx", true},
        {"text/sgml", true},
        {"image/png", false},
    };
    for (const auto &[type, accepted] : kCases)
        EXPECT_EQ(IsAcceptedMimeType(type), accepted) << type;
}

TEST_F(RuleListsTest, RejectedExtensionsAreSuffixesIgnoringCase)
{
    // Only the final suffix counts: "a.jpg.jpg" is rejected, while "archive.zip.html" is not,
    // because it ends in .html.
    const std::pair<const char *, bool> kCases[] = {
        {"song.midi", true}, {"photo.JPG", true},  {"a.jpg.jpg", true},   {"archive.zip.html", false},
        {"README", false},   {"page.html", false}, {"data.tar.gz", true},
    };
    for (const auto &[name, rejected] : kCases)
        EXPECT_EQ(HasRejectedExtension(name), rejected) << name;
    EXPECT_EQ(AcceptedMimeTypes().Count(), 20);
    EXPECT_EQ(RejectedExtensions().Count(), 81);
}

TEST_F(RuleListsTest, UpgradeAddsTheSpecificPairOnce)
{
    // Called twice on purpose: each list must grow by exactly one row, placed after the system row
    // 0.
    UpgradeRuleSets();
    UpgradeRuleSets();
    const TManagedRegEx &finder = RuleList(TRuleListId::RedirectFinderList);
    const TManagedRegEx &cleaner = RuleList(TRuleListId::RedirectCleanerList);
    ASSERT_EQ(finder.Count(), 2);
    ASSERT_EQ(cleaner.Count(), 2);
    EXPECT_EQ(finder.Cell(0, kColumnAT), "S");
    EXPECT_EQ(finder.Cell(1, kColumnNAE), "Specific finder #1");
    EXPECT_EQ(finder.Cell(1, kColumnRE), R"((?ig)(redir=(http://|https://|[a-zA-Z\d])[\w\-\./]+))");
    EXPECT_EQ(cleaner.Cell(1, kColumnNAF), "Nettoyeur spécialisé #1");
    EXPECT_EQ(cleaner.Cell(1, kColumnCOE), "Generic rule for cleaning links in url parameters");
    EXPECT_EQ(cleaner.Cell(1, kColumnEN), "1");
}

}  // namespace
