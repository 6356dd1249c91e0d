/*
 * Checks that constructing TOptions with the standard list hooks writes the built-in MIME types,
 * extension categories and persisted rule lists into an empty hive. It also checks that the next
 * start reads them back, including a rule added to the hive by hand. PersistedKeys lists every key
 * that must exist after the first start.
 */
#include "core/config/Options.h"
#include "core/config/StartupLists.h"
#include "core/platform/SecretStore.h"
#include "core/rules/ExtensionManager.h"
#include "core/rules/RuleLists.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// The MIME type and extension keys plus nine persisted rule lists. MailExclusionList is not among
// them, and the test treats it as memory-only.
std::vector<std::string> PersistedKeys()
{
    std::vector<std::string> keys = {kMimeTypesKey, kExtensionsKey};
    for (TRuleListId id :
         {TRuleListId::BlackList, TRuleListId::WalkerExclusionList, TRuleListId::WalkerInclusionList,
          TRuleListId::ScannerExclusionList, TRuleListId::ScannerInclusionList, TRuleListId::URLExclusionList,
          TRuleListId::URLInclusionList, TRuleListId::RedirectFinderList, TRuleListId::RedirectCleanerList})
        keys.emplace_back(RuleListInfo(id).registryKey);
    return keys;
}

TEST(StartupListsTest, FirstStartWritesTheListsAndSecondStartReadsThemBack)
{
    TTempHive temp;
    TMemorySecretStore secrets;
    {
        // Constructing the options is enough to write all the lists; no save call follows.
        TOptions options(temp.Hive(), secrets, TOptionEnvironment(), StandardListHooks(temp.Hive()));
        for (const auto &key : PersistedKeys())
            EXPECT_TRUE(temp.Hive().KeyExists(key)) << key;
        EXPECT_EQ(temp.Hive().ReadString(std::string(kMimeTypesKey), "001").value, "application/atom+xml");
        EXPECT_EQ(temp.Hive()
                      .ReadString(RuleListInfo(TRuleListId::BlackList).registryKey + std::string("\\NAE"), "NAE005")
                      .value,
                  "World Wide Web Consortium ");
        // One subkey per extension category, matching the count the extension manager holds.
        EXPECT_EQ(temp.Hive().SubKeyNames(TExtensionManager::kDefaultKey).size(), 22u);
        EXPECT_EQ(ExtensionManager()->CategoryCount(), 22);
    }
    // A user rule added by hand in the hive is there after the next start;
    // memory-only lists start from their built-in content again.
    const std::string black = RuleListInfo(TRuleListId::BlackList).registryKey;
    temp.Hive().WriteString(black + "\\RE", "RE014", "(?i)blocked\\.example");
    RuleList(TRuleListId::MailExclusionList).RemoveRule(0);

    // Reopen gives a new connection to the same file, so the second TOptions reads only what was
    // stored.
    THive &hive = temp.Reopen();
    TOptions options(hive, secrets, TOptionEnvironment(), StandardListHooks(hive));
    EXPECT_EQ(RuleList(TRuleListId::BlackList).Count(), 14);
    EXPECT_TRUE(Matches("http://www.blocked.example/", RuleList(TRuleListId::BlackList)));
    EXPECT_EQ(RuleList(TRuleListId::MailExclusionList).Count(), 7);
    EXPECT_EQ(AcceptedMimeTypes().Count(), 20);
}

}  // namespace
