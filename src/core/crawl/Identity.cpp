/*
 * Builds the strings the crawler sends to name itself: the robot's own User-Agent from product and
 * version values, or browser-like User-Agents and referer URLs put together from the constant
 * tables below. Each random string is drawn anew from the shared Random generator on every call,
 * and no state is kept between calls.
 */
#include "core/crawl/Identity.h"

#include "core/platform/ProductIdentity.h"
#include "core/platform/Random.h"
#include "core/platform/Version.h"
#include "core/text/StringUtil.h"

#include <array>

namespace skiffmark {

namespace {

constexpr std::array<const char *, 2> kProducts = {"Mozilla/5.0", "Mozilla/4.0"};
constexpr std::array<const char *, 4> kPlatforms = {"compatible", "X11", "Windows", "Macintosh"};
// Repeated empty entries make an empty field likelier: 2 of the 7 here and 3 of the 7 in kSystems.
// An empty pick still leaves its "; " separators in the User-Agent, giving runs such as "; ; ".
constexpr std::array<const char *, 7> kSecurity = {"", "", "U", "MSIE 6.0", "MSIE 7.0", "MSIE 5.01", "MSIE 8.0"};
constexpr std::array<const char *, 7> kSystems = {
    "", "", "", "Intel Mac OS X", "Windows NT 5.0", "Windows NT 5.1", "Windows NT 6.0"};
constexpr std::array<const char *, 4> kEngines = {"AppleWebKit/", "Gecko/", "Minefield/", "Firefox/"};
constexpr std::array<const char *, 246> kCountries = {
    "AC", "AD", "AE", "AF", "AG", "AI", "AL", "AM", "AN", "AO", "AQ", "AR", "AS", "AT", "AU", "AW", "AX", "AZ", "BA",
    "BB", "BD", "BE", "BF", "BG", "BH", "BI", "BJ", "BL", "BM", "BN", "BO", "BR", "BS", "BT", "BV", "BW", "BY", "BZ",
    "CA", "CC", "CD", "CF", "CG", "CH", "CI", "CK", "CL", "CM", "CN", "CO", "CR", "CU", "CV", "CX", "CY", "CZ", "DE",
    "DJ", "DK", "DM", "DO", "DZ", "EC", "EE", "EG", "EH", "ER", "ES", "ET", "EU", "FI", "FJ", "FK", "FM", "FO", "FR",
    "GA", "GB", "GD", "GE", "GF", "GG", "GH", "GI", "GL", "GM", "GN", "GP", "GQ", "GR", "GS", "GT", "GU", "GW", "GY",
    "HK", "HM", "HN", "HR", "HT", "HU", "ID", "IE", "IL", "IM", "IN", "IO", "IQ", "IR", "IS", "IT", "JE", "JM", "JO",
    "JP", "KE", "KG", "KH", "KI", "KM", "KN", "KP", "KR", "KW", "KY", "KZ", "LA", "LB", "LC", "LI", "LK", "LR", "LS",
    "LT", "LU", "LV", "LY", "MA", "MC", "MD", "ME", "MF", "MG", "MH", "MK", "ML", "MM", "MN", "MO", "MP", "MQ", "MR",
    "MS", "MT", "MU", "MV", "MW", "MX", "MY", "MZ", "NA", "NC", "NE", "NF", "NG", "NI", "NL", "NO", "NP", "NR", "NU",
    "NZ", "OM", "PA", "PE", "PF", "PG", "PH", "PK", "PL", "PM", "PN", "PR", "PS", "PT", "PW", "PY", "QA", "RE", "RO",
    "RS", "RU", "RW", "SA", "SB", "SC", "SD", "SE", "SG", "SH", "SI", "SJ", "SK", "SL", "SM", "SN", "SO", "SR", "ST",
    "SU", "SV", "SY", "SZ", "TC", "TD", "TF", "TG", "TH", "TJ", "TK", "TL", "TM", "TN", "TO", "TP", "TR", "TT", "TV",
    "TW", "TZ", "UA", "UG", "UK", "UM", "US", "UY", "UZ", "VA", "VC", "VE", "VG", "VI", "VN", "VU", "WF", "WS",
};
constexpr std::array<const char *, 15> kServices = {"images", "maps",       "news",      "video",  "mail",
                                                    "blog",   "blogsearch", "docs",      "help",   "toolbar",
                                                    "labs",   "groups",     "translate", "mobile", "pack"};
constexpr std::array<const char *, 6> kRedirectCodes = {"fs", "smk", "tr", "nw", "ty", "bu"};

// The three web portals the referers name.
constexpr const char *kPortalA = "search.yahoo.com";
constexpr const char *kPortalB = "bing.com";
constexpr const char *kPortalCName = "google";

// The table size comes from the array type, so a table can grow or shrink with no other edit. This
// relies on Random(n) giving a value in [0, n), as the letter and digit helpers below also do.
template <std::size_t N>
const char *Pick(const std::array<const char *, N> &table)
{
    return table[static_cast<std::size_t>(Random(static_cast<int>(N)))];
}

std::string RandomLetters(int count)
{
    std::string letters;
    for (int i = 0; i < count; ++i)
        letters.push_back(static_cast<char>('a' + Random(26)));
    return letters;
}

std::string RandomDigits(int count)
{
    std::string digits;
    for (int i = 0; i < count; ++i)
        digits.push_back(static_cast<char>('0' + Random(10)));
    return digits;
}

std::string RevisionPart()
{
    // Draws 0 and 3 out of four give no revision, so half the User-Agents carry none.
    if (Random(4) % 3 == 0)
        return {};
    // The result is "; ", then one to three letters and ":", then one to four digit groups, each
    // of one to four digits with a trailing dot. For example "; ab:12.3." is what letters "ab" and
    // groups "12" and "3" give.
    std::string part = "; " + RandomLetters(Random(3) + 1) + ":";
    const int groups = Random(4) + 1;
    for (int i = 0; i < groups; ++i)
        part += RandomDigits(Random(4) + 1) + ".";
    return part;
}

std::string EnginePart()
{
    // Only the even draws 0 and 2 give an engine part, so each of the two calls in RandomUserAgent
    // is empty half the time.
    if (Random(4) % 2 != 0)
        return {};
    // An engine entry already ends in "/". One to four groups of one or two digits follow it, each
    // with a dot, for example the entry followed by "7.42.".
    std::string part = std::string(" ") + Pick(kEngines);
    const int groups = Random(4) + 1;
    for (int i = 0; i < groups; ++i)
        part += RandomDigits(Random(2) + 1) + ".";
    return part;
}

}  // namespace

std::string RobotUserAgent()
{
    return std::string(kRobotName) + "/" + RobotVersion() + " (" + DisplayName() + " " + kMakerWebSite + ")";
}

std::string RandomUserAgent()
{
    // The order of these calls fixes which Random draws feed which field, so reordering them
    // changes what a given seed produces.
    const std::string product = Pick(kProducts);
    const std::string family = Pick(kPlatforms);
    const std::string security = Pick(kSecurity);
    const std::string system = Pick(kSystems);
    const std::string country = ToLowerAscii(Pick(kCountries));
    const std::string revision = RevisionPart();
    const std::string engine1 = EnginePart();
    const std::string engine2 = EnginePart();
    // The revision is glued straight onto the lowercased country inside the parentheses. With
    // empty security and system picks the result is "product (family; ; ; fr; ab:12.)" followed by
    // zero, one or two engine parts.
    return product + " (" + family + "; " + security + "; " + system + "; " + country + revision + ")" + engine1 +
           engine2;
}

std::string RandomReferer()
{
    // All three parts are drawn before the form is chosen, even when the form uses only some of
    // them, so every call uses up the same draws before the switch.
    const std::string country = ToLowerAscii(Pick(kCountries));
    const std::string service = Pick(kServices);
    const std::string code = Pick(kRedirectCodes);
    std::string form;
    // There are three equally likely forms. Form 0 is a country subdomain of the first portal with
    // a "/r/<code>/<three letters>" path. Form 1 is service.country under the second portal. The
    // default uses the country as the top-level domain after the third portal's name.
    switch (Random(3)) {
    case 0: form = country + "." + kPortalA + "/r/" + code + "/" + RandomLetters(3); break;
    case 1: form = service + "." + country + "." + kPortalB + "/"; break;
    default: form = service + "." + kPortalCName + "." + country; break;
    }
    return "http://" + form;
}

}  // namespace skiffmark
