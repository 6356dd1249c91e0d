/*
 * Checks how option text is judged and how stored option values are repaired. CheckOptionText
 * takes a parameter found in TOptions, the text and a use, either Stored or ThisRun. It returns a
 * verdict: Accepted with the parsed, trimmed or lower-cased value, OutOfRange with a text naming
 * the allowed values, or NotOfItsKind. The range can differ between uses and can depend on another
 * option, as with WalkerAllowedDepthSite. Building a TOptions over a hive that holds out-of-range
 * values reads each one as a value inside its range and writes that value back to the hive.
 */
#include "core/config/OptionRanges.h"
#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/platform/SecretStore.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

class OptionRangesTest : public testing::Test {
protected:
    // The fixture builds TOptions over a temporary hive and an in-memory secret store. English is
    // set so the allowed texts compare as "5 to 200" and so on.
    OptionRangesTest() : m_options(m_hive.Hive(), m_secrets, TOptionEnvironment()) { SetLanguage(kLanguageEnglish); }

    // Checks are for a stored value unless a use is given.
    TOptionTextCheck Check(const char *name, const char *text, TOptionUse use = TOptionUse::Stored)
    {
        return CheckOptionText(m_options, m_options.FindParameter(name), text, use);
    }

    TTempHive m_hive;
    TMemorySecretStore m_secrets;
    TOptions m_options;
};

// value is compared only on Accepted. allowed is compared only on OutOfRange, and only when it is
// not null.
struct TTextCase {
    const char *option;
    const char *text;
    TOptionUse use;
    TOptionTextVerdict verdict;
    TOptionValue value;   // when accepted
    const char *allowed;  // when out of range
};

TEST_F(OptionRangesTest, ValuesAreCheckedAgainstWhatTheOptionsDialogOffers)
{
    using V = TOptionTextVerdict;
    const auto S = TOptionUse::Stored;
    const auto R = TOptionUse::ThisRun;
    // Going by these cases: surrounding spaces are trimmed ("200", "My-Bot_x");
    // AgentAdaptativeFactor takes only the four listed steps; an agent token takes letters, "-"
    // and "_" but no digit, space or empty text; a site depth of 0 is allowed for a run but not
    // for storing; accepted names are lower-cased.
    const TTextCase kCases[] = {
        {"ThreadsMax", "0", S, V::OutOfRange, {}, "5 to 200"},
        {"ThreadsMax", "5", S, V::Accepted, std::int32_t{5}, ""},
        {"ThreadsMax", " 200 ", S, V::Accepted, std::int32_t{200}, ""},
        {"ThreadsMax", "201", R, V::OutOfRange, {}, "5 to 200"},
        {"ThreadsMax", "many", S, V::NotOfItsKind, {}, ""},
        {"Language", "2", S, V::OutOfRange, {}, "0 to 1"},
        {"Language", "1", R, V::Accepted, std::int32_t{1}, ""},
        {"OpenWarningMode", "3", S, V::OutOfRange, {}, "0 to 2"},
        {"AgentReadTimeOut", "999", S, V::OutOfRange, {}, "1000 to 20000"},
        {"AgentReadTimeOut", "1500", S, V::Accepted, std::int32_t{1500}, ""},  // the step is the arrows'
        {"AgentAdaptativeFactor", "30", S, V::OutOfRange, {}, "0, 20, 40, 60"},
        {"AgentAdaptativeFactor", "60", S, V::Accepted, std::int32_t{60}, ""},
        {"ProxyPort", "0", S, V::OutOfRange, {}, "1 to 65535"},
        {"AffinityMask", "0", S, V::OutOfRange, {}, "1 to 65535"},
        {"AntiPoisonerLimit", "9", S, V::OutOfRange, {}, "10 to 500"},
        {"FinderMailIEMode", "3", S, V::OutOfRange, {}, "0 to 2"},
        {"RobotsMode", "3", S, V::OutOfRange, {}, "0 to 2"},
        {"RobotsMode", "-1", R, V::OutOfRange, {}, "0 to 2"},
        {"RobotsMode", "1", R, V::Accepted, std::int32_t{1}, ""},
        {"RobotsAgentToken", " Skiff-Mark_2 ", S, V::OutOfRange, {}, "A-Z a-z - _"},  // no digits in a token
        {"RobotsAgentToken", "Skiff mark", S, V::OutOfRange, {}, "A-Z a-z - _"},
        {"RobotsAgentToken", "", S, V::OutOfRange, {}, "A-Z a-z - _"},
        {"RobotsAgentToken", " My-Bot_x ", R, V::Accepted, std::string("My-Bot_x"), ""},
        // A site's depth or height for one run takes what the site dialog offers.
        {"WalkerDefaultDepthSite", "0", S, V::OutOfRange, {}, "1 to 10"},
        {"WalkerDefaultDepthSite", "0", R, V::Accepted, std::int32_t{0}, ""},
        {"WalkerDefaultDepthSite", "11", R, V::OutOfRange, {}, "0 to 10"},
        {"WalkerDefaultMaxPage", "100", R, V::Accepted, std::int32_t{100}, ""},
        {"WalkerDefaultMaxPage", "101", R, V::OutOfRange, {}, "0 to 100"},
        {"AcceptedPrototypes", "ALL", S, V::Accepted, std::string("all"), ""},
        {"AcceptedPrototypes", "HTTP|Mailto", R, V::Accepted, std::string("http|mailto"), ""},
        {"AcceptedPrototypes", "http|gopher2", S, V::OutOfRange, {}, nullptr},
        {"AgentHandleSSL", "off", S, V::Accepted, false, ""},
        {"AgentHandleSSL", "maybe", S, V::NotOfItsKind, {}, ""},
        {"AlertOnThreadsMax", "-3", S, V::Accepted, std::int32_t{-3}, ""},  // no range is offered
        {"ProxyServer", "proxy.example", S, V::Accepted, std::string("proxy.example"), ""},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.option << "=" << c.text << (c.use == R ? " for a run" : ""));
        const TOptionTextCheck check = Check(c.option, c.text, c.use);
        EXPECT_EQ(check.verdict, c.verdict);
        if (c.verdict == V::Accepted) {
            EXPECT_EQ(check.value, c.value);
        }
        if (c.verdict == V::OutOfRange && c.allowed) {
            EXPECT_EQ(check.allowed, c.allowed);
        }
    }
    // The allowed text for an unknown prototype is a list that starts "all|", too long to spell
    // out in the table, which is why that case holds nullptr.
    EXPECT_EQ(Check("AcceptedPrototypes", "gopher2").allowed.rfind("all|", 0), 0u);
}

TEST_F(OptionRangesTest, ARunsSiteDepthFollowsTheAllowedMostOfThatRun)
{
    // Raising the allowed depth to 20 widens the range for a run to include 20. The stored range
    // still refuses 20, since its upper bound stays 10.
    m_options.SetParameter("WalkerAllowedDepthSite", std::int32_t{20});
    EXPECT_EQ(Check("WalkerDefaultDepthSite", "20", TOptionUse::ThisRun).verdict, TOptionTextVerdict::Accepted);
    EXPECT_EQ(Check("WalkerDefaultDepthSite", "20").verdict, TOptionTextVerdict::OutOfRange);
}

struct TStoredCase {
    const char *key;
    const char *name;
    std::int32_t stored;
    std::int32_t read;
};

TEST(OptionRangesStartUpTest, StoredValuesOutOfRangeAreNeverUsedAsTheyAre)
{
    // The stored value goes in and the read value comes out. ThreadsMax is clamped to its bounds
    // (0 gives 5, 900 gives 200) and 40 stays as it is. Several options fall back to a fixed value
    // instead. AgentAdaptativeFactor is brought onto its steps: 50 reads 40, 100 reads 60 and -5
    // reads 0.
    const TStoredCase kCases[] = {
        {TOptions::kProductKey, "ThreadsMax", 0, 5},  // clamped: 0 would stall every walk
        {TOptions::kProductKey, "ThreadsMax", 900, 200},
        {TOptions::kProductKey, "ThreadsMax", 40, 40},
        {TOptions::kProductKey, "Language", 2, 0},  // its default
        {TOptions::kProductKey, "ColorScheme", 7, 0},
        {TOptions::kProductKey, "LoggingVerbose", -1, 1},
        {TOptions::kProductKey, "OpenWarningMode", 7, 2},  // any other value acts as 2
        {TOptions::kProductKey, "SaveWarningMode", -1, 2},
        {TOptions::kProductKey, "ProxyPort", 70000, 8080},
        {TOptions::kProductKey, "AutoUpdateRT", 1, 5},
        {TOptions::kWalkingKey, "AgentAdaptativeFactor", 50, 40},  // as the dialog reads it
        {TOptions::kWalkingKey, "AgentAdaptativeFactor", 100, 60},
        {TOptions::kWalkingKey, "AgentAdaptativeFactor", -5, 0},
        {TOptions::kWalkingKey, "AgentRetry", 99, 20},
        {TOptions::kWalkingKey, "WalkerDefaultDepthSite", 0, 1},
        {TOptions::kExploringKey, "WalkerDefaultMaxPage", 5000, 100},
        {TOptions::kScanningKey, "ScannerMaxSize", 1, 5},
        {TOptions::kDetectingKey, "FinderIMIEMode", 9, 0},
        {TOptions::kWalkingKey, "RobotsMode", 3, 0},  // obeyed, the default
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.name << " stored " << c.stored);
        // A fresh hive for each case, so exactly one stored value differs from what a first start
        // writes.
        TTempHive temp;
        temp.Hive().WriteInteger(c.key, c.name, c.stored);
        TMemorySecretStore secrets;
        TOptions options(temp.Hive(), secrets, TOptionEnvironment());
        EXPECT_EQ(options.Integer(c.name), c.read);
        // And written back so at the end of the start-up load.
        EXPECT_EQ(temp.Hive().ReadInteger(c.key, c.name).value, c.read);
    }
    TTempHive temp;
    // Stored in mixed case, the accepted types are read in lower case.
    temp.Hive().WriteString(TOptions::kDetectingKey, "AcceptedTypes", "BITMAP|Dir");
    TMemorySecretStore secrets;
    TOptions options(temp.Hive(), secrets, TOptionEnvironment());
    EXPECT_EQ(options.String("AcceptedTypes"), "bitmap|dir");
    // Each TOptions sets the interface language from its Language option. After these start-ups,
    // including the one that stored Language 2, it is English.
    EXPECT_EQ(CurrentLanguage(), kLanguageEnglish);
}

}  // namespace
