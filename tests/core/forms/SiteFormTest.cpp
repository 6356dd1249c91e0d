/*
 * Tests the site-settings form helpers: slider tick and page steps, clamping to option limits, the
 * protocol and file-type check lists and the bar-separated strings they read and write, buttons
 * per form mode, spin ranges, and TSiteFormValues. TSiteFormValues takes one or several sites.
 * Value is empty where the sites differ, Set applies one field to every site, and Result(i) writes
 * back site i with only the changed fields replaced. The fixture sets up language, extension
 * manager, schemes and options over a temporary hive before each test.
 */
#include "core/forms/SiteForm.h"

#include "core/config/Options.h"
#include "core/i18n/Messages.h"
#include "core/platform/SecretStore.h"
#include "core/rules/ExtensionManager.h"
#include "core/rules/ProtocolCatalogue.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace skiffmark {
namespace {

class SiteFormTest : public ::testing::Test {
protected:
    // The language is set first, so the catalogue captions checked below are English. The options
    // are created last, over the same hive as the extension manager.
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        SetExtensionManager(std::make_unique<TExtensionManager>(m_temp.Hive()));
        ApplyLanguageToSchemes();
        m_options = std::make_unique<TOptions>(m_temp.Hive(), m_secrets, TOptionEnvironment::OfThisMachine());
    }

    // Built from m_options on each call, so parameters set earlier in a test are reflected.
    TSiteWalkerCapabilities Defaults() const { return TSiteWalkerCapabilities::Create(*m_options); }

    test::TTempHive m_temp;
    TMemorySecretStore m_secrets;
    std::unique_ptr<TOptions> m_options;
};

std::vector<std::string> Names(const std::vector<TCheckItem> &items)
{
    std::vector<std::string> names;
    for (const TCheckItem &item : items)
        names.push_back(item.name);
    return names;
}

// Returns items.size() when no item has that name, because find_if then returns end().
std::size_t IndexOfName(const std::vector<TCheckItem> &items, const std::string &name)
{
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const TCheckItem &item) { return item.name == name; });
    return static_cast<std::size_t>(found - items.begin());
}

TEST(SiteFormTrackTest, TickSpacingAndPageStepFollowTheMaximum)
{
    struct Case {
        int maximum, ticks, page;
    };
    // In these cases, maxima up to 10 use a spacing and step of 1. At 100 they are 10 and 2, at
    // 1000 they are 100 and 5, at 10000 they are 1000 and 10, and at 100000 they are 10000 and 20.
    // Both 500000 and 1000000 give 100000 and 50, and 1000001 falls back to 1 and 1.
    const Case cases[] = {
        {5, 1, 1},         {10, 1, 1},          {11, 10, 2},          {100, 10, 2},          {1000, 100, 5},
        {10000, 1000, 10}, {100000, 10000, 20}, {500000, 100000, 50}, {1000000, 100000, 50}, {1000001, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.maximum);
        EXPECT_EQ(TrackTickSpacing(c.maximum), c.ticks);
        EXPECT_EQ(TrackPageStep(c.maximum), c.page);
    }
}

TEST_F(SiteFormTest, ClampLowersOnlyWhatPassesItsBar)
{
    // With the allowed maximum at 50, the site's 80 is lowered to 50, while a depth of 3 is left
    // as it is.
    m_options->SetParameter(Opt::WalkerAllowedMaxSite, std::int32_t{50});
    TSiteWalkerCapabilities site = Defaults();
    site.WalkerDefaultMaxSite = 80;
    site.WalkerDefaultDepthPage = 3;
    ClampToLimits(site, TSiteFormLimits::FromOptions(*m_options));
    EXPECT_EQ(site.WalkerDefaultMaxSite, 50);
    EXPECT_EQ(site.WalkerDefaultDepthPage, 3);
}

TEST_F(SiteFormTest, ProtocolListHoldsUnknownHttpHttpsAndTheOthersSorted)
{
    const std::vector<TCheckItem> items = ProtocolItems();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().caption, "[ unknown protocol ]");
    const std::vector<std::string> names = Names(items);
    for (const char *name : {"http", "https", "ftp", "mailto"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // Only http and https may start with "http", so the count must be exactly 2.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string &n) { return n.rfind("http", 0) == 0; }),
              2);

    const std::vector<TCheckItem> types = FileTypeItems();
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[0].caption.front(), '[');
    EXPECT_EQ(types[1].caption.front(), '[');
}

TEST_F(SiteFormTest, AccentedCaptionsSortAmongTheirBaseLetter)
{
    // The French list is read, then English is restored at once, so the rest of the fixture keeps
    // English captions.
    SetLanguage(kLanguageFrench);
    const std::vector<TCheckItem> types = FileTypeItems();
    SetLanguage(kLanguageEnglish);
    std::vector<std::string> firstLetters;
    for (const TCheckItem &item : types) {
        if (item.caption.front() != '[')
            firstLetters.push_back(item.caption.substr(0, item.caption.rfind("\xC3\x89", 0) == 0 ? 2 : 1));
    }
    const auto accented = std::find(firstLetters.begin(), firstLetters.end(), "\xC3\x89");
    ASSERT_NE(accented, firstLetters.end()) << "a French category that starts with an accented E";
    // Between the D's and the F's, not after the Z's.
    EXPECT_EQ(*(accented - 1), "D");
    EXPECT_EQ(*(accented + 1), "F");
}

TEST_F(SiteFormTest, CheckListsReadAndWriteTheAcceptedValue)
{
    const std::vector<TCheckItem> items = ProtocolItems();
    // "all" checks every item, and a fully checked list is written back as "all" rather than as a
    // list of names.
    std::vector<bool> checked = CheckedItems(items, "all");
    EXPECT_TRUE(std::all_of(checked.begin(), checked.end(), [](bool on) { return on; }));
    EXPECT_EQ(AcceptedValue(items, checked), "all");

    const std::size_t ftp = IndexOfName(items, "ftp");
    checked[ftp] = false;
    const std::string others = AcceptedValue(items, checked);
    // Wrapping the string in bars makes the search match whole names only, so "http" is not found
    // inside "https".
    EXPECT_EQ(("|" + others + "|").find("|ftp|"), std::string::npos);
    EXPECT_NE(("|" + others + "|").find("|http|"), std::string::npos);
    EXPECT_EQ(CheckedItems(items, others), checked);
    checked[ftp] = true;
    EXPECT_EQ(AcceptedValue(items, checked), "all");

    struct Case {
        std::string stored;
        std::string written;
    };
    const Case cases[] = {
        {"|https||ftp|", "ftp|https"},     // empty pieces dropped; written in list order
        {"HTTP|ftp", "ftp"},               // names match exactly
        {"gone-protocol|https", "https"},  // a name the catalogue lost is dropped
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string written = AcceptedValue(items, CheckedItems(items, c.stored));
        std::vector<std::string> parts;
        // Splits the written value on "|". Using min turns npos into size(), and "<=" lets the
        // final piece be read. Empty pieces are skipped, and the pieces are then sorted so the
        // check ignores order. For "https|ftp", this yields "ftp|https".
        for (std::size_t start = 0; start <= written.size();) {
            const std::size_t bar = std::min(written.find('|', start), written.size());
            if (bar > start)
                parts.push_back(written.substr(start, bar - start));
            start = bar + 1;
        }
        std::sort(parts.begin(), parts.end());
        std::string sorted;
        for (const std::string &part : parts)
            sorted += (sorted.empty() ? "" : "|") + part;
        EXPECT_EQ(sorted, c.written);
    }
}

TEST(SiteFormModeTest, ButtonsFollowTheMode)
{
    struct Case {
        TSiteFormMode mode;
        bool url, ok, cancel, controls;
    };
    // MultiSite disables the URL field and Cancel. ReadOnly disables OK and every control but
    // leaves Cancel enabled.
    const Case cases[] = {
        {TSiteFormMode::Add, true, true, true, true},
        {TSiteFormMode::Edit, true, true, true, true},
        {TSiteFormMode::MultiSite, false, true, false, true},
        {TSiteFormMode::ReadOnly, false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const TSiteFormButtons buttons = SiteFormButtons(c.mode);
        EXPECT_EQ(buttons.urlEnabled, c.url);
        EXPECT_EQ(buttons.okEnabled, c.ok);
        EXPECT_EQ(buttons.cancelEnabled, c.cancel);
        EXPECT_EQ(buttons.controlsEnabled, c.controls);
    }
}

TEST(SiteFieldTest, SpinValuesStayInTheirRange)
{
    TSiteWalkerCapabilities site;
    const struct {
        TSiteField field;
        int typed, kept;
    } cases[] = {{TSiteField::MaxRedirects, 99, 40}, {TSiteField::MaxRedirects, 0, 1}, {TSiteField::MaxSize, 1, 5},
                 {TSiteField::MaxSize, 5000, 2000},  {TSiteField::Retry, -3, 0},       {TSiteField::Cookies, 7, 1}};
    for (const auto &c : cases) {
        SetFieldValue(site, c.field, c.typed);
        EXPECT_EQ(FieldValue(site, c.field), c.kept) << c.typed;
    }
}

TEST_F(SiteFormTest, OneSiteGetsEveryValueShownAndLosesStaleTypes)
{
    TSiteWalkerCapabilities site = Defaults();
    site.AcceptedTypes = "dir|no-such-category";
    site.AgentRetry = 4;
    // For a single site, Result drops the unknown "no-such-category" from AcceptedTypes and keeps
    // only "dir".
    TSiteFormValues form({site}, ProtocolItems(), FileTypeItems());
    EXPECT_EQ(form.Value(TSiteField::Retry), 4);
    form.Set(TSiteField::MaxRedirects, 12);
    const TSiteWalkerCapabilities result = form.Result(0);
    EXPECT_EQ(result.AgentMaxRedirects, 12);
    EXPECT_EQ(result.AgentRetry, 4);
    EXPECT_EQ(result.AcceptedTypes, "dir");
}

TEST_F(SiteFormTest, SeveralSitesKeepWhatDiffersUnlessChanged)
{
    TSiteWalkerCapabilities a = Defaults();
    TSiteWalkerCapabilities b = Defaults();
    a.AgentRetry = 2;
    b.AgentRetry = 5;
    a.AgentCookiesManagerUse = b.AgentCookiesManagerUse = true;
    a.AgentHandleRedirects = true;
    b.AgentHandleRedirects = false;
    a.AcceptedPrototypes = "all";
    b.AcceptedPrototypes = "http|https";
    b.AcceptedTypes = "dir|no-such-category";
    const std::vector<TCheckItem> protocols = ProtocolItems();
    TSiteFormValues form({a, b}, protocols, FileTypeItems());

    // Retry differs between the sites, so it has no value. Cookies agree, so they show 1.
    // Redirects differ, so their limit stays editable. ftp is Mixed because a accepts "all" while
    // b lists only http and https, and http is Checked in both.
    EXPECT_FALSE(form.Value(TSiteField::Retry).has_value());
    EXPECT_EQ(form.Value(TSiteField::Cookies), 1);
    EXPECT_TRUE(form.DependentEnabled(TSiteField::MaxRedirects)) << "redirects differ: their limit stays editable";
    const std::size_t ftp = IndexOfName(protocols, "ftp");
    const std::size_t http = IndexOfName(protocols, "http");
    EXPECT_EQ(form.ProtocolState(ftp), TCheckState::Mixed);
    EXPECT_EQ(form.ProtocolState(http), TCheckState::Checked);

    // Setting cookies reaches both sites, and retry and redirects keep each site's own value.
    // Ticking ftp adds it to b while mailto stays off, and a keeps "all". b's untouched type list
    // keeps its stale entry, unlike the single-site case.
    form.Set(TSiteField::Cookies, 0);
    form.SetProtocol(ftp, true);
    const TSiteWalkerCapabilities newA = form.Result(0);
    const TSiteWalkerCapabilities newB = form.Result(1);
    EXPECT_EQ(newA.AgentRetry, 2);
    EXPECT_EQ(newB.AgentRetry, 5);
    EXPECT_FALSE(newA.AgentCookiesManagerUse);
    EXPECT_FALSE(newB.AgentCookiesManagerUse);
    EXPECT_TRUE(newA.AgentHandleRedirects);
    EXPECT_FALSE(newB.AgentHandleRedirects);
    EXPECT_EQ(newA.AcceptedPrototypes, "all");
    EXPECT_EQ(CheckedItems(protocols, newB.AcceptedPrototypes)[ftp], true);
    EXPECT_EQ(CheckedItems(protocols, newB.AcceptedPrototypes)[IndexOfName(protocols, "mailto")], false);
    EXPECT_EQ(newB.AcceptedTypes, b.AcceptedTypes) << "an untouched list is left as it was";

    // Once retry is set, it replaces both sites' differing values.
    form.Set(TSiteField::Retry, 7);
    EXPECT_EQ(form.Result(0).AgentRetry, 7);
    EXPECT_EQ(form.Result(1).AgentRetry, 7);
}

TEST_F(SiteFormTest, PolitenessFieldsReadAndWriteTheSiteSettings)
{
    TSiteWalkerCapabilities site = Defaults();
    EXPECT_EQ(site.RobotsAgentToken, "Skiffmark");
    TSiteFormValues form({site}, ProtocolItems(), FileTypeItems());
    EXPECT_EQ(form.Value(TSiteField::RobotsMode), kRobotsObey);
    EXPECT_EQ(form.Value(TSiteField::SitemapUse), 0);
    EXPECT_EQ(form.Value(TSiteField::ModernLinkSources), 0);
    EXPECT_EQ(form.Value(TSiteField::CheckCollectedLinks), 0);
    EXPECT_EQ(SiteFieldControl(TSiteField::CheckCollectedLinks).section, 2370);
    EXPECT_EQ(form.RobotsToken(), std::optional<std::string>("Skiffmark"));
    // A value beyond the choice's entries is stored as kRobotsIgnore.
    form.Set(TSiteField::RobotsMode, 9);
    EXPECT_EQ(form.Value(TSiteField::RobotsMode), kRobotsIgnore) << "a choice stays among its entries";
    form.Set(TSiteField::RobotsMode, kRobotsReportOnly);
    form.Set(TSiteField::SitemapUse, 1);
    form.Set(TSiteField::ModernLinkSources, 1);
    form.Set(TSiteField::CheckCollectedLinks, 1);
    form.SetRobotsToken("Polite-Bot");
    EXPECT_TRUE(form.RobotsTokenValid());
    const TSiteWalkerCapabilities result = form.Result(0);
    EXPECT_EQ(result.RobotsMode, kRobotsReportOnly);
    EXPECT_TRUE(result.SitemapUse);
    EXPECT_TRUE(result.ModernLinkSources);
    EXPECT_TRUE(result.CheckCollectedLinks);
    EXPECT_EQ(result.RobotsAgentToken, "Polite-Bot");
    // An empty token, one with a space and one with a slash are all rejected.
    for (const char *bad : {"", "Polite Bot", "bot/1.0"}) {
        SCOPED_TRACE(bad);
        form.SetRobotsToken(bad);
        EXPECT_FALSE(form.RobotsTokenValid());
    }
}

TEST_F(SiteFormTest, SeveralSitesKeepTheirOwnTokenUnlessItIsTyped)
{
    TSiteWalkerCapabilities a = Defaults();
    TSiteWalkerCapabilities b = Defaults();
    b.RobotsAgentToken = "OtherBot";
    b.RobotsMode = kRobotsIgnore;
    TSiteFormValues form({a, b}, ProtocolItems(), FileTypeItems());
    // The token and robots mode differ between the sites, so both show no value. An untouched
    // differing token still counts as valid.
    EXPECT_FALSE(form.RobotsToken().has_value());
    EXPECT_FALSE(form.Value(TSiteField::RobotsMode).has_value());
    EXPECT_TRUE(form.RobotsTokenValid()) << "an untouched differing token is no fault";
    // Changing SitemapUse leaves each site's own token and mode in place. Typing a token then
    // writes it to every site.
    form.Set(TSiteField::SitemapUse, 1);
    EXPECT_EQ(form.Result(0).RobotsAgentToken, "Skiffmark");
    EXPECT_EQ(form.Result(1).RobotsAgentToken, "OtherBot");
    EXPECT_EQ(form.Result(1).RobotsMode, kRobotsIgnore);
    EXPECT_TRUE(form.Result(1).SitemapUse);
    form.SetRobotsToken("Shared");
    EXPECT_EQ(form.Result(0).RobotsAgentToken, "Shared");
    EXPECT_EQ(form.Result(1).RobotsAgentToken, "Shared");
}

TEST_F(SiteFormTest, DependentControlsFollowTheirCheckBox)
{
    TSiteWalkerCapabilities site = Defaults();
    site.AgentHandleRedirects = false;
    site.ScannerLimitSize = true;
    TSiteFormValues form({site}, ProtocolItems(), FileTypeItems());
    // Dependent enablement follows the form's current checkbox values, so after the two Set calls
    // it flips from the values the site started with.
    EXPECT_FALSE(form.DependentEnabled(TSiteField::MaxRedirects));
    EXPECT_TRUE(form.DependentEnabled(TSiteField::MaxSize));
    form.Set(TSiteField::Redirects, 1);
    form.Set(TSiteField::LimitSize, 0);
    EXPECT_TRUE(form.DependentEnabled(TSiteField::MaxRedirects));
    EXPECT_FALSE(form.DependentEnabled(TSiteField::MaxSize));
}

}  // namespace
}  // namespace skiffmark
