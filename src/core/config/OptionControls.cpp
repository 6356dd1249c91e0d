/*
 * Defines two fixed tables for the options dialog: its pages, and the controls shown on them. Each
 * control row pairs a kind of widget with a name string and further numbers. Both tables are
 * handed out by const reference and are never changed, so references and pointers into them stay
 * valid for the whole run. FindOptionsPage scans the page table in order and returns the first
 * page whose tag matches.
 */
#include "core/config/OptionControls.h"

#include <algorithm>

namespace skiffmark {

namespace {

using C = TOptionControlKind;

// The page table is built at static initialization. The first value of every control row in
// MakeControls also starts one of these rows, and the control rows follow the page rows' order.
// The two page rows whose first value has no control rows (11 and 14) are the only ones ending in
// true.
const std::vector<TOptionsPage> kPages = {
    {1, 2003, 2123, 2124, 2200, false}, {12, 2003, 2145, 2146, 2211, false}, {13, 2003, 2154, 2155, 2212, false},
    {2, 2003, 2125, 2126, 2201, false}, {3, 2003, 2127, 2128, 2202, false},  {4, 2003, 2129, 6020, 6021, false},
    {5, 2000, 2131, 2132, 2204, false}, {6, 2000, 2133, 2134, 2205, false},  {7, 2000, 2135, 2136, 2206, false},
    {8, 2004, 2137, 2138, 2207, false}, {9, 2004, 2139, 2140, 2208, false},  {10, 2004, 2141, 2142, 2209, false},
    {11, 2004, 2143, 0, 2210, true},    {14, 2004, 2233, 0, 2215, true},     {15, 2004, 2243, 2244, 2217, false},
};

// Each row is aggregate-initialized, so a row that gives fewer values leaves the remaining members
// at the struct's defaults. Rows sharing a first value are kept together under a section comment.
// Command and Note rows sit among the other rows of their section.
std::vector<TOptionControl> MakeControls()
{
    return {
        // View
        {1, 2300, C::Language, "Language", 2119},
        {1, 2300, C::Choice, "ColorScheme", 2023, 0, 0, 1, {2113, 2114, 2115}},
        {1, 2300, C::Choice, "HintMode", 2117, 0, 0, 1, {2118, 2147, 2148}},
        {1, 2300, C::Check, "GroupedViews", 2357},
        {1, 2301, C::Check, "ExtendedErrors", 2032},
        {1, 2333, C::DateFormat, "FormatCompleteDate", 2334},
        {1, 2149, C::Check, "CheckForAlert", 2150},
        {1, 2149, C::Command, "ResetNotifications", 2151},
        // Sessions
        {12, 2342, C::Choice, "OpenWarningMode", 2335, 0, 0, 1, {2336, 2337, 2338}},
        {12, 2342, C::Choice, "SaveWarningMode", 2339, 0, 0, 1, {2336, 2340, 2341}},
        {12, 2342, C::Check, "TryToCorrectZOLX", 2349},
        {12, 2342, C::Check, "AlertOnCorrectZOLX", 2350},
        {12, 2330, C::Check, "AutoOpenSession", 2331},
        {12, 2330, C::Check, "ShowDateSession", 2332},
        {12, 2330, C::Command, "PurgeRecentSessions", 3003},
        {12, 2330, C::Check, "AlertOnDataFormat", 2343},
        {12, 2330, C::Check, "AddToMRU", 2356},
        {12, 2344, C::Check, "AlertOnDeletion", 2345},
        {12, 2344, C::Check, "AlertOnMultiSite", 2353},
        {12, 2351, C::Check, "AlertOnIncompleteImport", 2352},
        // Rules
        {13, 2213, C::Check, "AlertOnRuleDeletion", 2346},
        {13, 2213, C::Check, "CreateDisabled", 2347},
        {13, 2213, C::Check, "DuplicateDisabled", 2348},
        // Activity
        {2, 2302, C::Choice, "LoggingVerbose", 2033, 0, 0, 1, {2034, 2035, 2036}},
        {2, 2302, C::Check, "LoggingShowBox", 2037},
        {2, 2302, C::Check, "LoggingAdaptBox", 2116},
        // Resources
        {3, 2303, C::Processors, "AffinityMask", 2030, 0, 15, 1, {2058}},
        {3, 2303, C::Check, "AlertOnAffinity", 2152},
        {3, 2304, C::ArrowSpin, "ThreadsMax", 2075, 5, 200},
        {3, 2304, C::Check, "ThreadsBooster", 2122},
        {3, 2304, C::Check, "ThreadsForce", 2077},
        {3, 2304, C::Check, "AlertOnThreads", 2153},
        // Product
        {4, 2307, C::Note, "Version", 2005},
        {4, 2307, C::Command, "About", 2076},
        {4, 2305, C::Check, "AutoUpdate", 2044},
        {4, 2305, C::Spin, "AutoUpdateRT", 2019, 5, 30},
        {4, 2305, C::Command, "Update", 2031},
        // Network
        {5, 2308, C::Check, "ProxyUse", 2042},
        {5, 2308, C::Check, "ProxyBasicAuthentication", 2043},
        {5, 2308, C::Text, "ProxyServer", 2038},
        {5, 2308, C::PortText, "ProxyPort", 2039},
        {5, 2308, C::Text, "ProxyUserName", 2040},
        {5, 2308, C::Password, "ProxyPassword", 2041},
        // Web agent
        {6, 2309, C::Spin, "AgentReadTimeOut", 2045, 1000, 20000, 1000},
        {6, 2309, C::Spin, "AgentMaxPause", 2057, 100, 20000, 100},
        {6, 2309, C::Spin, "AgentRetry", 2046, 0, 20},
        {6, 2309, C::Check, "AgentFurtiveMode", 2047},
        {6, 2309, C::Track, "AgentSpeedFactor", 2016, 0, 10, 1, {2054, 2055}},
        {6, 2310, C::Check, "AgentHumanBehaviour", 2053},
        {6, 2310, C::Spin, "AgentHumanMaxWait", 2052, 1000, 20000, 1000},
        {6, 2310, C::Adaptive, "AgentAdaptativeUse", 2014, 0, 0, 1, {2050, 2051, 2049, 2048}},
        {6, 2311, C::Check, "AgentCookiesManagerUse", 2010},
        {6, 2312, C::Check, "SiteSlow", 2011},
        {6, 2312, C::Check, "SiteSlowAdapt", 2012},
        {6, 2312, C::Track, "SiteSlowAdaptMaxFactor", 2013, 1, 10, 1, {2054, 2055}},
        {6, 2313, C::Note, "RobotVersion", 2009},
        // Technologies
        {7, 2314, C::Check, "AgentHandleRedirects", 2079},
        {7, 2314, C::Check, "AgentHandleScriptedRedirects", 2080},
        {7, 2314, C::Check, "AgentHandleMetaRedirects", 2056},
        {7, 2314, C::Spin, "AgentMaxRedirects", 2027, 1, 40},
        {7, 2314, C::Command, "RRedirectFinder", 3041},
        {7, 2314, C::Command, "RRedirectCleaner", 3042},
        {7, 2315, C::Check, "AgentHandleFrames", 2078},
        {7, 2315, C::Check, "AgentHandleCDATA", 2082},
        {7, 2315, C::Check, "AgentHandleXML", 2081},
        {7, 2316, C::Check, "AgentHandleSSL", 2121},
        {7, 2316, C::Check, "AgentHandleCompressed", 2017},
        {7, 2317, C::Check, "AgentForceEncode", 2015},
        // Walking
        {8, 2318, C::Spin, "WalkerDefaultDepthSite", 2085, 1, 10},
        {8, 2318, C::Spin, "WalkerDefaultMaxSite", 2086, 1, 100, 5},
        {8, 2318, C::Spin, "WalkerAllowedDepthSite", 2087, 5, 20},
        {8, 2318, C::Spin, "WalkerAllowedMaxSite", 2088, 1, 10000, 10},
        {8, 2319, C::Check, "WalkerNoEvasion", 2083},
        {8, 2319, C::Check, "WalkerUseBlackList", 2084},
        {8, 2319, C::Command, "RBlackList", 3040},
        {8, 2370, C::Choice, "RobotsMode", 2371, 0, 0, 1, {2372, 2373, 2374}},
        {8, 2370, C::Text, "RobotsAgentToken", 2375},
        {8, 2370, C::Check, "SitemapUse", 2376},
        {8, 2370, C::Check, "ModernLinkSources", 2377},
        {8, 2370, C::Check, "CheckCollectedLinks", 2378},
        // Exploring
        {9, 2320, C::Spin, "WalkerDefaultDepthPage", 2094, 1, 10},
        {9, 2320, C::Spin, "WalkerDefaultMaxPage", 2095, 1, 100, 5},
        {9, 2320, C::Spin, "WalkerAllowedDepthPage", 2096, 5, 20},
        {9, 2320, C::Spin, "WalkerAllowedMaxPage", 2097, 1, 10000, 10},
        // Scanning
        {10, 2321, C::Choice, "ScannerLinkIEMode", 2006, 0, 0, 1, {2103, 2104, 2102}},
        {10, 2321, C::Command, "RWalkerExclusion", 3034},
        {10, 2321, C::Command, "RWalkerinclusion", 3035},
        {10, 2322, C::Choice, "ScannerMailIEMode", 2018, 0, 0, 1, {2103, 2104, 2102}},
        {10, 2322, C::Command, "RScannerInclusion", 3037},
        {10, 2322, C::Command, "RScannerExclusion", 3036},
        {10, 2323, C::Check, "ScannerPreClean", 2093},
        {10, 2323, C::Check, "ScannerLimitSize", 2099},
        {10, 2323, C::Spin, "ScannerMaxSize", 2098, 5, 2000, 5},
        {10, 2323, C::Check, "ScannerLimitMimeType", 2100},
        {10, 2323, C::Check, "ScannerExtensionFilter", 2101},
        // Collecting URLs
        {15, 2218, C::Choice, "FinderURLIEMode", 2007, 0, 0, 1, {2240, 2241, 2242}},
        {15, 2218, C::Command, "RURLInclusion", 3237},
        {15, 2218, C::Command, "RURLExclusion", 3236},
        {15, 2219, C::Protocols, "AcceptedPrototypes", 2224},
        {15, 2225, C::Types, "AcceptedTypes", 2226},
    };
}

}  // namespace

const std::vector<TOptionsPage> &OptionsPages()
{
    return kPages;
}

const std::vector<TOptionControl> &OptionsControls()
{
    // A function-local static is built by MakeControls on the first call only, and that
    // initialization is thread-safe; every call returns the same vector.
    static const std::vector<TOptionControl> controls = MakeControls();
    return controls;
}

// The lookup is linear over kPages. If two pages shared a tag, only the first would be found.
const TOptionsPage *FindOptionsPage(int tag)
{
    const auto found =
        std::find_if(kPages.begin(), kPages.end(), [tag](const TOptionsPage &page) { return page.tag == tag; });
    // The result points into the static kPages vector, so it stays valid for the whole run; null
    // means no page has that tag.
    return found == kPages.end() ? nullptr : &*found;
}

}  // namespace skiffmark
