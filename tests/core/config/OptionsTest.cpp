/*
 * Exercises TOptions, the option set held over a hive. A first start writes every parameter with
 * its default, and a later start, after the hive is reopened, reads those values back. Changes
 * made with SetParameter reach the hive only through a parameter's Save or through SaveAll. Lookup
 * works by name in any case or by a typed key from Opt. Loading repairs wrong kinds, lower-cases
 * accepted lists, removes old subkeys and keeps the proxy password in the secret store, never in
 * the hive. The fixture shares one hive and one secret store between Start and Restart, so a
 * restarted instance sees what the previous one stored.
 */
#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/platform/DateTime.h"
#include "core/platform/SecretStore.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// An environment with given processor masks. Its program folder is what the FavoriteDir default is
// expected to equal.
TOptionEnvironment Machine(std::uint32_t processMask, std::uint32_t systemMask)
{
    TOptionEnvironment environment;
    environment.processMask = processMask;
    environment.systemMask = systemMask;
    environment.programFolder = "/opt/skiffmark/";
    return environment;
}

class OptionsTest : public testing::Test {
protected:
    // By default two processors are available to both the process and the system.
    std::unique_ptr<TOptions> Start(const TOptionEnvironment &environment = Machine(0b11, 0b11))
    {
        return std::make_unique<TOptions>(m_temp.Hive(), m_secrets, environment);
    }
    std::unique_ptr<TOptions> Restart(const TOptionEnvironment &environment = Machine(0b11, 0b11))
    {
        // The hive is reopened before the new instance is built, so it reads what an earlier
        // instance wrote.
        m_temp.Reopen();
        return Start(environment);
    }
    THive &Hive() { return m_temp.Hive(); }

    TTempHive m_temp;
    TMemorySecretStore m_secrets;
};

struct TStoredDefault {
    const char *key;
    const char *name;
    THiveValueKind kind;
    const char *text;     // for strings
    std::int32_t number;  // for integers and booleans
};

// Values expected in the hive right after a first start on an empty hive. FavoriteDir comes from
// Machine's program folder.
constexpr TStoredDefault kStoredDefaults[] = {
    {TOptions::kProductKey, "ExtendedErrors", THiveValueKind::Integer, nullptr, 1},
    {TOptions::kProductKey, "Version", THiveValueKind::String, "first launch", 0},
    {TOptions::kProductKey, "FavoriteDir", THiveValueKind::String, "/opt/skiffmark/", 0},
    {TOptions::kProductKey, "ThreadsMax", THiveValueKind::Integer, nullptr, 25},
    {TOptions::kProductKey, "ProxyPort", THiveValueKind::Integer, nullptr, 8080},
    {TOptions::kProductKey, "ThreadsForce", THiveValueKind::Integer, nullptr, 0},
    {TOptions::kWalkingKey, "AgentReadTimeOut", THiveValueKind::Integer, nullptr, 5000},
    {TOptions::kWalkingKey, "AgentAdaptativeUse", THiveValueKind::Integer, nullptr, 1},
    {TOptions::kWalkingKey, "WalkerNoEvasion", THiveValueKind::Integer, nullptr, 0},
    {TOptions::kWalkingKey, "RobotsMode", THiveValueKind::Integer, nullptr, 0},  // obeyed
    {TOptions::kWalkingKey, "RobotsAgentToken", THiveValueKind::String, "Skiffmark", 0},
    {TOptions::kWalkingKey, "SitemapUse", THiveValueKind::Integer, nullptr, 0},
    {TOptions::kWalkingKey, "ModernLinkSources", THiveValueKind::Integer, nullptr, 0},
    {TOptions::kWalkingKey, "CheckCollectedLinks", THiveValueKind::Integer, nullptr, 0},
    {TOptions::kExploringKey, "WalkerDefaultMaxPage", THiveValueKind::Integer, nullptr, 20},
    {TOptions::kScanningKey, "ScannerMaxSize", THiveValueKind::Integer, nullptr, 200},
    {TOptions::kDetectingKey, "FinderMailIEMode", THiveValueKind::Integer, nullptr, 2},
    {TOptions::kDetectingKey, "AcceptedTypes", THiveValueKind::String, "all", 0},
};

TEST_F(OptionsTest, FirstStartWritesEveryOptionWithItsDefault)
{
    auto options = Start();
    // 105 parameters in all. ProxyPassword is skipped in the loop because it is never written to
    // the hive.
    EXPECT_EQ(options->Parameters().size(), 105u);  // CheckCollectedLinks came last
    for (const auto &parameter : options->Parameters()) {
        if (parameter->ValueName() == "ProxyPassword")
            continue;
        SCOPED_TRACE(parameter->ValueName());
        EXPECT_TRUE(Hive().ValueExists(parameter->KeyPath(), parameter->ValueName()));
    }
    for (const auto &c : kStoredDefaults) {
        SCOPED_TRACE(c.name);
        if (c.kind == THiveValueKind::String)
            EXPECT_EQ(Hive().ReadString(c.key, c.name).value, c.text);
        else
            EXPECT_EQ(Hive().ReadInteger(c.key, c.name).value, c.number);
    }
    EXPECT_EQ(options->String("Version"), "first launch");
}

TEST_F(OptionsTest, ASecondStartReadsBackWhatWasSaved)
{
    {
        auto options = Start();
        options->SetParameter("ThreadsMax", std::int32_t{60});
        options->SetParameter("AgentFurtiveMode", true);
        options->SetParameter("ProxyServer", "proxy.example");
        options->SaveAll(false);
    }
    auto options = Restart();
    EXPECT_EQ(options->Integer("ThreadsMax"), 60);
    EXPECT_TRUE(options->Boolean("AgentFurtiveMode"));
    EXPECT_EQ(options->String("ProxyServer"), "proxy.example");
}

TEST_F(OptionsTest, ChangesReachTheHiveOnlyThroughSave)
{
    auto options = Start();
    options->SetParameter("ThreadsMax", std::int32_t{99});
    // The hive still holds 25, the default written by the first start, until Save is called on
    // that one parameter.
    EXPECT_EQ(Hive().ReadInteger(TOptions::kProductKey, "ThreadsMax").value, 25);
    options->FindParameter("ThreadsMax").Save();
    EXPECT_EQ(Hive().ReadInteger(TOptions::kProductKey, "ThreadsMax").value, 99);
}

TEST_F(OptionsTest, LookupIgnoresCaseAndUnknownNamesRaise)
{
    auto options = Start();
    // Different cases of the same name lead to the same parameter object.
    EXPECT_EQ(&options->FindParameter("threadsmax"), &options->FindParameter("ThreadsMax"));
    // try/catch rather than EXPECT_THROW here, so the message text can be checked as well.
    try {
        options->FindParameter("ThreadsMaximum");
        FAIL() << "no exception";
    } catch (const EUnkonwnOptionParameter &error) {
        EXPECT_STREQ(error.what(), "ThreadsMaximum is not a parameter value.");
    }
    EXPECT_THROW(options->SetParameter("NoSuchOption", true), EUnkonwnOptionParameter);
}

// Maps a typed key's C++ value type to an option kind: std::int32_t to Integer, bool to Boolean,
// and any other type to String.
template <typename T>
TOptionKind KindOfKey()
{
    if constexpr (std::is_same_v<T, std::int32_t>)
        return TOptionKind::Integer;
    else if constexpr (std::is_same_v<T, bool>)
        return TOptionKind::Boolean;
    else
        return TOptionKind::String;
}

TEST_F(OptionsTest, EveryTypedKeyIsRegisteredWithItsKind)
{
    auto options = Start();
    std::size_t keys = 0;
// Expanded once for each entry of SKIFFMARK_OPTION_LIST. Each entry's name, its kind and the kind
// of its default are checked against its typed key, and the entries are counted.
#define SKIFFMARK_CHECK_OPTION_KEY(section, name, kind, value) \
    { \
        SCOPED_TRACE(#name); \
        ++keys; \
        const TOptionParameter &parameter = options->FindParameter(Opt::name); \
        EXPECT_EQ(parameter.ValueName(), #name); \
        EXPECT_EQ(parameter.ValueKind(), KindOfKey<decltype(Opt::name)::TValue>()); \
        EXPECT_EQ(KindOf(parameter.DefaultValue()), KindOfKey<decltype(Opt::name)::TValue>()); \
    }
    SKIFFMARK_OPTION_LIST(SKIFFMARK_CHECK_OPTION_KEY)
#undef SKIFFMARK_CHECK_OPTION_KEY
    EXPECT_EQ(keys, options->Parameters().size());
}

// Compile-time checks that a typed key can only be read through the accessor for its own kind.
template <typename Key>
concept ReadsAsInteger = requires(const TOptions &options, Key key)
{
    options.Integer(key);
};
template <typename Key>
concept ReadsAsBoolean = requires(const TOptions &options, Key key)
{
    options.Boolean(key);
};
static_assert(ReadsAsInteger<decltype(Opt::ThreadsMax)> && !ReadsAsBoolean<decltype(Opt::ThreadsMax)>);
static_assert(ReadsAsBoolean<decltype(Opt::ProxyUse)> && !ReadsAsInteger<decltype(Opt::ProxyUse)>);

TEST_F(OptionsTest, TypedKeysReadAndWriteTheNamedOption)
{
    auto options = Start();
    options->SetParameter(Opt::ThreadsMax, std::int32_t{7});
    options->SetParameter(Opt::ProxyServer, "proxy.example.org");
    options->SetParameter(Opt::ProxyUse, true);
    EXPECT_EQ(options->Integer(Opt::ThreadsMax), 7);
    EXPECT_EQ(options->Integer("ThreadsMax"), 7);
    EXPECT_EQ(options->String(Opt::ProxyServer), "proxy.example.org");
    EXPECT_TRUE(options->Boolean(Opt::ProxyUse));
    EXPECT_EQ(&options->FindParameter(Opt::AgentRetry), &options->FindParameter("agentretry"));
}

TEST_F(OptionsTest, StoredZeroFactorTurnsAdaptivePacingOff)
{
    // Only the factor is stored, as 0. Loading turns adaptive pacing off and writes that flag back
    // as 0.
    Hive().WriteInteger(TOptions::kWalkingKey, "AgentAdaptativeFactor", 0);
    auto options = Start();
    EXPECT_FALSE(options->Boolean("AgentAdaptativeUse"));
    EXPECT_EQ(Hive().ReadInteger(TOptions::kWalkingKey, "AgentAdaptativeUse").value, 0);
}

struct TMaskCase {
    std::uint32_t process;
    std::uint32_t system;
    std::int32_t affinity;
    bool alertOnAffinity;
    bool alertOnMonoProcessor;
};

TEST_F(OptionsTest, ProcessorMasksGiveTheDefaults)
{
    // Columns are process mask, system mask, default affinity and the two alerts. Both cases with
    // system mask 0b1111 give 14 (0b1110), whatever the process mask. A single processor gives
    // mask 1 and raises the mono-processor alert instead of the affinity one.
    constexpr TMaskCase kCases[] = {
        {0b1111, 0b1111, 14, true, false},
        {0b0110, 0b1111, 14, true, false},
        {1, 1, 1, false, true},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << "system mask " << c.system);
        // A fresh hive for each case, so the defaults come from this case's masks.
        TTempHive temp;
        TOptions options(temp.Hive(), m_secrets, Machine(c.process, c.system));
        EXPECT_EQ(options.Integer("AffinityMask"), c.affinity);
        EXPECT_EQ(options.Boolean("AlertOnAffinity"), c.alertOnAffinity);
        EXPECT_EQ(options.Boolean("AlertOnMonoProcessor"), c.alertOnMonoProcessor);
    }
}

TEST_F(OptionsTest, AcceptedNamesAreHeldAndWrittenInLowerCase)
{
    Hive().WriteString(TOptions::kDetectingKey, "AcceptedTypes", "Bitmap|DIR");
    Hive().WriteString(TOptions::kDetectingKey, "AcceptedPrototypes", "HTTP|Mailto");
    auto options = Start();
    EXPECT_EQ(options->String("AcceptedTypes"), "bitmap|dir");
    EXPECT_EQ(Hive().ReadString(TOptions::kDetectingKey, "AcceptedTypes").value, "bitmap|dir");
    EXPECT_EQ(options->String("AcceptedPrototypes"), "http|mailto");
}

TEST_F(OptionsTest, ValueOfTheWrongKindFallsBackToTheDefaultAndIsRewritten)
{
    Hive().WriteString(TOptions::kProductKey, "ThreadsMax", "many");
    // An integer is stored where a string is expected, and a non-number where an integer is
    // expected. Both fall back to their defaults, which are written back.
    Hive().WriteInteger(TOptions::kDetectingKey, "AcceptedTypes", 3);
    auto options = Start();
    EXPECT_EQ(options->Integer("ThreadsMax"), 25);
    EXPECT_EQ(Hive().ReadInteger(TOptions::kProductKey, "ThreadsMax").value, 25);
    EXPECT_EQ(options->String("AcceptedTypes"), "all");
    EXPECT_EQ(Hive().ReadString(TOptions::kDetectingKey, "AcceptedTypes").value, "all");
}

TEST_F(OptionsTest, OldProxySubkeyMakesTheFirstSaveRewriteTheProductKey)
{
    // Old subkeys \Proxy and \Obsolete sit beside the URL history in \MRH and the recent-session
    // list in \MRU.
    Hive().WriteString(std::string(TOptions::kProductKey) + "\\Proxy", "Server", "old");
    Hive().WriteString(std::string(TOptions::kProductKey) + "\\Obsolete", "Value", "old");
    Hive().WriteString(std::string(TOptions::kProductKey) + "\\MRH", "URL000", "http://kept.example/");
    const std::string recentKey = std::string(TOptions::kProductKey) + "\\MRU";
    for (int i = 0; i < 2; ++i) {
        // Each recent session has a date stored as binary (D) and a file path (F); the dates are
        // 45000.5 and 45001.5.
        Hive().WriteBinary(recentKey, "MRU-D0" + std::to_string(i), DateTimeBytes(45000.5 + i));
        Hive().WriteString(recentKey, "MRU-F0" + std::to_string(i), "/home/u/s" + std::to_string(i) + ".zolx");
    }
    Hive().WriteInteger(TOptions::kProductKey, "ThreadsMax", 40);
    auto options = Start();
    EXPECT_FALSE(Hive().KeyExists(std::string(TOptions::kProductKey) + "\\Proxy"));
    EXPECT_FALSE(Hive().KeyExists(std::string(TOptions::kProductKey) + "\\Obsolete"));
    // The options are written again from memory, and the URL history is not lost.
    EXPECT_EQ(Hive().ReadInteger(TOptions::kProductKey, "ThreadsMax").value, 40);
    EXPECT_EQ(Hive().ReadInteger(TOptions::kWalkingKey, "AgentReadTimeOut").value, 5000);
    EXPECT_EQ(Hive().ReadString(std::string(TOptions::kProductKey) + "\\MRH", "URL000").value, "http://kept.example/");
    // Nor are the recent sessions: the next start still lists them, with their dates.
    options.reset();
    auto restarted = Restart();
    ASSERT_EQ(restarted->RecentSessions().Count(), 2);
    EXPECT_EQ(restarted->RecentSessions().Entry(0)->path, "/home/u/s0.zolx");
    EXPECT_EQ(restarted->RecentSessions().Entry(1)->path, "/home/u/s1.zolx");
    EXPECT_EQ(restarted->RecentSessions().Entry(1)->date, 45001.5);
}

TEST_F(OptionsTest, ProxyPasswordNeverReachesTheHive)
{
    // A password stored in the hive is read into memory at start and its hive value removed.
    Hive().WriteString(TOptions::kProductKey, "ProxyPassword", "left in the clear");
    {
        auto options = Start();
        EXPECT_EQ(options->String("ProxyPassword"), "left in the clear");
        EXPECT_FALSE(Hive().ValueExists(TOptions::kProductKey, "ProxyPassword"));
        EXPECT_EQ(options->FindParameter("ProxyPassword").DisplayText(), "********");
        options->SetParameter("ProxyPassword", "s3cret");
        options->SaveAll(true);
        EXPECT_FALSE(Hive().ValueExists(TOptions::kProductKey, "ProxyPassword"));
    }
    // Within the process the secret store keeps it.
    auto options = Restart();
    EXPECT_EQ(options->String("ProxyPassword"), "s3cret");
    // The fixture's secret store outlives both instances, which is how the restart gets the new
    // password back.
    EXPECT_EQ(*m_secrets.Lookup("ProxyPassword"), "s3cret");
}

TEST_F(OptionsTest, ResetOfAllOptionsAndOfNotifications)
{
    // Single-processor masks, under which AlertOnAffinity defaults to false, as the mask test
    // shows.
    auto options = Start(Machine(1, 1));
    options->SetParameter("Version", "Skiffmark 3.7.0.1");
    options->SetParameter("ThreadsMax", std::int32_t{7});
    options->SetParameter("AlertOnDeletion", false);
    options->SetParameter("AlertOnMultiSite", false);
    options->SetParameter("AlertOnMonoProcessor", false);
    options->SetParameter("AlertOnAffinity", true);

    // Going by the checks: AlertOnDeletion and AlertOnMonoProcessor return to true and
    // AlertOnAffinity to false, while AlertOnMultiSite and ThreadsMax are left as set.
    options->ResetNotifications();
    EXPECT_TRUE(options->Boolean("AlertOnDeletion"));
    EXPECT_FALSE(options->Boolean("AlertOnMultiSite"));  // not one of the notifications
    EXPECT_TRUE(options->Boolean("AlertOnMonoProcessor"));
    EXPECT_FALSE(options->Boolean("AlertOnAffinity"));
    EXPECT_EQ(options->Integer("ThreadsMax"), 7);

    // Every option returns to its default, including Version, which goes back to "first launch".
    options->ResetAllOptions();
    EXPECT_EQ(options->Integer("ThreadsMax"), 25);
    EXPECT_TRUE(options->Boolean("AlertOnMultiSite"));
    EXPECT_EQ(options->String("Version"), "first launch");
}

TEST_F(OptionsTest, VersionHandlingTellsTheFirstStartOfANewVersion)
{
    auto options = Start();
    // Returns true and stores the text when it differs from the stored Version, and returns false
    // when it is the same.
    EXPECT_TRUE(options->UpdateVersion("Skiffmark 3.7.0.1"));
    EXPECT_EQ(options->String("Version"), "Skiffmark 3.7.0.1");
    EXPECT_FALSE(options->UpdateVersion("Skiffmark 3.7.0.1"));
    EXPECT_TRUE(options->UpdateVersion("Skiffmark 3.7.1.1"));
}

TEST_F(OptionsTest, LanguageOptionSetsTheInterfaceLanguage)
{
    // With no Language stored, the user's preference for French gives Language 1 and a French
    // interface. A stored 0 overrides that preference.
    TOptionEnvironment french = Machine(1, 1);
    french.userPrefersFrench = true;
    {
        TTempHive temp;
        TOptions options(temp.Hive(), m_secrets, french);
        EXPECT_EQ(options.Integer("Language"), 1);
        EXPECT_EQ(CurrentLanguage(), kLanguageFrench);
    }
    Hive().WriteInteger(TOptions::kProductKey, "Language", 0);
    auto options = Start(french);
    EXPECT_EQ(CurrentLanguage(), kLanguageEnglish);
}

TEST_F(OptionsTest, ListHooksRunInStartUpOrder)
{
    std::vector<std::string> calls;
    TOptionListHooks hooks;
    hooks.fillBuiltIns = [&] { calls.push_back("fill"); };
    hooks.loadLists = [&] { calls.push_back("load"); };
    hooks.createCatalogues = [&] { calls.push_back("catalogues"); };
    hooks.saveLists = [&] { calls.push_back("save"); };
    TOptions options(Hive(), m_secrets, Machine(1, 1), hooks);
    EXPECT_EQ(calls, (std::vector<std::string>{"fill", "load", "catalogues", "save"}));
    options.SaveAll(false);
    // SaveAll does not call any of the hooks again.
    EXPECT_EQ(calls.size(), 4u);
}

TEST(OptionParameterTest, SetFromTextFollowsTheKind)
{
    TTempHive temp;
    // A parameter built alone, with its own key, value name and default.
    TOptionParameter number(temp.Hive(), "\\K", "N", std::int32_t{5});
    EXPECT_TRUE(number.SetFromText("42"));
    EXPECT_EQ(number.AsInteger(), 42);
    // SetFromText returns false on text that does not parse as the parameter's kind, and the
    // previous value, 42, is kept.
    EXPECT_FALSE(number.SetFromText("4x2"));
    EXPECT_EQ(number.AsInteger(), 42);
    TOptionParameter flag(temp.Hive(), "\\K", "B", false);
    // "on" is taken as true.
    EXPECT_TRUE(flag.SetFromText("on"));
    EXPECT_TRUE(flag.AsBoolean());
    EXPECT_FALSE(flag.SetFromText("maybe"));
    TOptionParameter text(temp.Hive(), "\\K", "S", std::string("all"));
    EXPECT_TRUE(text.SetFromText("http|https"));
    EXPECT_EQ(text.AsString(), "http|https");
}

}  // namespace
