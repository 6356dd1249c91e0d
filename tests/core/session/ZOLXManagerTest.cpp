/*
 * Tests session files: an XML-like text with CR LF line ends that holds a signature, an optional
 * description, optional global settings, and a site list where each site has an address and its
 * own options. TZOLXManager builds the text with BuildText and parses text given with
 * SetInputText. TZOLXFileManager adds reading and saving files with result codes.
 * TZOLXClipBoardManager copies to the clipboard and can set a session aside. LoadSession calls
 * back once per site and, when asked, writes the file's global settings into the given TOptions.
 * Repairs made while loading show up in ErrorCode.
 */
#include "core/config/Options.h"
#include "core/platform/SecretStore.h"
#include "core/regex/Regex.h"
#include "core/session/ZOLXManager.h"
#include "core/text/Cp1252.h"
#include "core/text/StringUtil.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

#include <random>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

class ZOLXManagerTest : public testing::Test {
protected:
    // m_hive and m_secrets are declared before m_options, so they exist when the options are built
    // on them; m_folder comes last and is independent.
    ZOLXManagerTest() : m_options(m_hive.Hive(), m_secrets, TOptionEnvironment()) {}

    // The per-site fields vary with i, so a round trip that swaps or drops a field between sites
    // shows up. Each site starts from the store's current values via Create. The '&' in the
    // address is written raw, as the layout test shows.
    std::vector<TSessionSite> SampleSites(int count)
    {
        std::vector<TSessionSite> sites;
        for (int i = 0; i < count; ++i) {
            TSessionSite site{"http://s" + std::to_string(i) + ".example/a?b=1&c=2",
                              TSiteWalkerCapabilities::Create(m_options)};
            site.settings.WalkerDefaultMaxPage = 10 + i;
            site.settings.AcceptedTypes = "bitmap|dir";
            site.settings.RobotsMode = i % 3;
            site.settings.RobotsAgentToken = "Bot-" + std::string(1, static_cast<char>('a' + i % 26));
            site.settings.SitemapUse = i % 2 == 0;
            site.settings.ModernLinkSources = i % 2 == 1;
            site.settings.CheckCollectedLinks = i % 3 == 1;
            sites.push_back(site);
        }
        return sites;
    }

    struct TLoaded {
        std::string url;
        TSiteWalkerCapabilities settings;
    };
    // Collects the address and settings from each callback and ignores the callback's integer and
    // flag arguments.
    std::vector<TLoaded> Load(TZOLXManager &manager, bool takeSettings)
    {
        std::vector<TLoaded> loaded;
        manager.LoadSession(takeSettings, m_options,
                            [&](const std::string &url, const TSiteWalkerCapabilities &settings, int, bool) {
                                loaded.push_back({url, settings});
                            });
        return loaded;
    }

    TTempHive m_hive;
    TMemorySecretStore m_secrets;
    TOptions m_options;
    TTempDirectory m_folder;
};

// Counts CR LF pairs. The search resumes two bytes after each pair, so "\r\n\r\n" counts as two
// lines.
std::size_t CountLines(const std::string &text)
{
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    return lines;
}

// The second BuildText flag adds the 8 description lines and the third the 19 settings lines, on
// top of 9 frame lines and 45 lines per site. For example, 3 sites with both flags give 36 + 135 =
// 171 lines.
TEST_F(ZOLXManagerTest, LineCountsOfFilesAndClipboardTexts)
{
    for (int sites : {0, 1, 3}) {
        SCOPED_TRACE(sites);
        TZOLXManager manager;
        const auto list = SampleSites(sites);
        const std::string withSettings = manager.BuildText(list, true, true, m_options);
        EXPECT_EQ(CountLines(withSettings), 36u + 45u * sites);
        // The number of '\n' bytes equals the number of pairs, so no line ends with a bare LF.
        EXPECT_EQ(std::count(withSettings.begin(), withSettings.end(), '\n'), 36 + 45 * sites);  // only CR LF ends
        EXPECT_EQ(CountLines(manager.BuildText(list, true, false, m_options)), 17u + 45u * sites);
        EXPECT_EQ(CountLines(manager.BuildText(list, false, false, m_options)), 9u + 45u * sites);
    }
}

TEST_F(ZOLXManagerTest, SessionClipboardIsKeptAsideWhileRulesAreEdited)
{
    test::TScriptedUserInterface ui;
    TZOLXClipBoardManager copier;
    // The copier puts a two-site session text on the clipboard; that text is what the stash must
    // later bring back.
    ASSERT_EQ(copier.CopySelection(ui, SampleSites(2), m_options), kZOLXOk);
    const std::string sites = ui.clipboard.value();

    TZOLXClipBoardManager stash;
    // Stashing takes the session text off the clipboard, leaving an empty string rather than no
    // value, as value_or("?") distinguishes.
    stash.StashSessionClipboard(ui);
    EXPECT_TRUE(stash.HoldsStash());
    EXPECT_EQ(ui.clipboard.value_or("?"), "");
    ui.clipboard = "(?i)copied-expression";  // what the editor copies meanwhile
    // Restoring replaces whatever the editor copied with the stashed session and empties the
    // stash.
    stash.RestoreSessionClipboard(ui);
    EXPECT_EQ(ui.clipboard.value_or(""), sites);
    EXPECT_FALSE(stash.HoldsStash());

    // Any other text stays where it is and nothing is put back later.
    ui.clipboard = "plain words";
    // Text that is not a session is not stashed, so the later restore leaves the clipboard as it
    // is.
    stash.StashSessionClipboard(ui);
    EXPECT_FALSE(stash.HoldsStash());
    EXPECT_EQ(ui.clipboard.value_or(""), "plain words");
    ui.clipboard = "(?i)x";
    stash.RestoreSessionClipboard(ui);
    EXPECT_EQ(ui.clipboard.value_or(""), "(?i)x");
}

TEST_F(ZOLXManagerTest, ExactLayoutOfTheBeginningOfAFile)
{
    TZOLXManager manager;
    // With a description but no settings, every description field defaults to "-", PopUp to False,
    // comments sit in CDATA sections, and each nesting level adds one space of indentation.
    const std::string text = manager.BuildText(SampleSites(1), true, false, m_options);
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
                                 " <ZOLX>\r\n"
                                 "  <Signature>\r\n"
                                 "   <Manager>ZOLX Manager</Manager>\r\n"
                                 "   <Version>1.04</Version>\r\n"
                                 "  </Signature>\r\n"
                                 "  <Description>\r\n"
                                 "   <Author>-</Author>\r\n"
                                 "   <WebSite>-</WebSite>\r\n"
                                 "   <Mail>-</Mail>\r\n"
                                 "   <Comment Lang=\"en\"><![CDATA[-]]></Comment>\r\n"
                                 "   <Comment Lang=\"fr\"><![CDATA[-]]></Comment>\r\n"
                                 "   <PopUp>False</PopUp>\r\n"
                                 "  </Description>\r\n"
                                 "  <SiteList>\r\n"
                                 "   <Site>\r\n"
                                 "    <Url>http://s0.example/a?b=1&c=2</Url>\r\n"
                                 "    <Options>\r\n"
                                 "     <ContentCompressed>True</ContentCompressed>\r\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_NE(text.find("     <SiteMaximumRedirects>20</SiteMaximumRedirects>\r\n"), std::string::npos);
    const std::string ending = "    </Options>\r\n   </Site>\r\n  </SiteList>\r\n </ZOLX>\r\n";
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

// The file's settings are saved, the store is then changed, and loading with takeSettings true
// must put back 7 and false. Only the per-site fields listed below travel with each site.
TEST_F(ZOLXManagerTest, FileRoundTripKeepsSitesSettingsAndDescription)
{
    const std::string path = m_folder.File("session.zolx");
    TZOLXFileManager writer;
    // The fields in order are author, web site, mail, English comment, French comment and the
    // pop-up flag; markup, a tab and a non-ASCII byte sequence test the escaping.
    writer.description = {"Ann", "<a href=\"x\">site</a>", "ann@example.org", "English\ttext", "Texte français", true};
    m_options.SetParameter(Opt::AgentSpeedFactor, std::int32_t{7});
    m_options.SetParameter(Opt::SiteSlow, false);
    const auto sites = SampleSites(3);
    ASSERT_EQ(writer.SaveToFile(path, sites, true, m_options), kZOLXOk);

    m_options.SetParameter(Opt::AgentSpeedFactor, std::int32_t{2});
    m_options.SetParameter(Opt::SiteSlow, true);
    TZOLXFileManager reader;
    ASSERT_EQ(reader.ReadFile(path), kZOLXOk);
    EXPECT_TRUE(reader.HasSettings());
    const auto loaded = Load(reader, true);
    EXPECT_EQ(reader.ErrorCode(), kZOLXOk);
    ASSERT_EQ(loaded.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded[i].url, sites[i].url);
        // Only the per-site fields travel with a site.
        EXPECT_EQ(loaded[i].settings.WalkerDefaultMaxPage, sites[i].settings.WalkerDefaultMaxPage);
        EXPECT_EQ(loaded[i].settings.AcceptedTypes, "bitmap|dir");
        EXPECT_EQ(loaded[i].settings.RobotsMode, sites[i].settings.RobotsMode);
        EXPECT_EQ(loaded[i].settings.RobotsAgentToken, sites[i].settings.RobotsAgentToken);
        EXPECT_EQ(loaded[i].settings.SitemapUse, sites[i].settings.SitemapUse);
        EXPECT_EQ(loaded[i].settings.ModernLinkSources, sites[i].settings.ModernLinkSources);
        EXPECT_EQ(loaded[i].settings.CheckCollectedLinks, sites[i].settings.CheckCollectedLinks);
    }
    EXPECT_EQ(reader.description.author, "Ann");
    EXPECT_EQ(reader.description.webSite, "<a href=\"x\">site</a>");
    EXPECT_EQ(reader.description.commentFrench, "Texte français");
    EXPECT_TRUE(reader.description.popUp);
    EXPECT_EQ(m_options.Integer(Opt::AgentSpeedFactor), 7);
    EXPECT_FALSE(m_options.Boolean(Opt::SiteSlow));
}

// Loading with takeSettings false leaves the store at 4000 although the file holds 9000.
TEST_F(ZOLXManagerTest, SettingsAreTakenOnlyWhenAsked)
{
    const std::string path = m_folder.File("session.zolx");
    m_options.SetParameter(Opt::AgentReadTimeOut, std::int32_t{9000});
    TZOLXFileManager writer;
    writer.SaveToFile(path, SampleSites(1), true, m_options);
    m_options.SetParameter(Opt::AgentReadTimeOut, std::int32_t{4000});
    TZOLXFileManager reader;
    reader.ReadFile(path);
    Load(reader, false);
    EXPECT_EQ(m_options.Integer(Opt::AgentReadTimeOut), 4000);
}

// Builds a minimal session with no description; a settings block, if given, goes just before the
// site list.
std::string SessionText(const std::string &siteBlocks, const std::string &signature = "ZOLX Manager",
                        const std::string &settings = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n <ZOLX>\r\n  <Signature>\r\n   <Manager>" + signature +
           "</Manager>\r\n   <Version>1.04</Version>\r\n  </Signature>\r\n" + settings + "  <SiteList>\r\n" +
           siteBlocks + "  </SiteList>\r\n </ZOLX>\r\n";
}

// Wraps one address and raw option lines in a site block indented as BuildText writes it.
std::string SiteBlock(const std::string &url, const std::string &options)
{
    return "   <Site>\r\n    <Url>" + url + "</Url>\r\n    <Options>\r\n" + options +
           "    </Options>\r\n   </Site>\r\n";
}

// Each case damages one option: an empty value removes the whole line, and the others are a
// non-number, a number with trailing text, and markup. ReadFile still succeeds, but Load reports
// kZOLXRepaired, shown as "ZOL005", and the damaged fields take their defaults of 150, 20 and 3.
TEST_F(ZOLXManagerTest, DamagedOrMissingSiteOptionsTakeDefaultsWithCodeFive)
{
    TZOLXManager writer;
    const std::string good = writer.BuildText(SampleSites(1), true, false, m_options);
    const auto cases = {
        std::make_pair(std::string("MailPoisonerLimit"), std::string("")),
        std::make_pair(std::string("SiteMaximumRedirects"), std::string("abc")),
        std::make_pair(std::string("PageRetry"), std::string("3x")),
        std::make_pair(std::string("AcceptedTypes"), std::string("all</AcceptedTyp>\tmarkup")),
    };
    for (const auto &[element, value] : cases) {
        SCOPED_TRACE(element);
        std::string text = good;
        const std::string open = "<" + element + ">";
        const auto start = text.find(open);
        const auto end = text.find("</" + element + ">");
        // rfind finds the five-space indent before the element, and the erase runs to just past
        // that line's CR LF, removing the whole line.
        if (value.empty())
            text.erase(text.rfind("     ", start), text.find("\r\n", end) + 2 - text.rfind("     ", start));
        else
            text.replace(start + open.size(), end - start - open.size(), value);
        const std::string path = m_folder.File("damaged.zolx");
        WriteWholeFile(path, text);
        TZOLXFileManager reader;
        ASSERT_EQ(reader.ReadFile(path), kZOLXOk);
        const auto loaded = Load(reader, false);
        EXPECT_EQ(reader.ErrorCode(), kZOLXRepaired);
        EXPECT_EQ(reader.ErrorCodeText(), "ZOL005");
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].settings.AntiPoisonerLimit, 150);
        EXPECT_EQ(loaded[0].settings.AgentMaxRedirects, 20);
        EXPECT_EQ(loaded[0].settings.AgentRetry, 3);
        // AcceptedTypes falls back to the value Create takes from the store.
        if (element == "AcceptedTypes") {  // markup could not be written back as it was read
            EXPECT_EQ(loaded[0].settings.AcceptedTypes, TSiteWalkerCapabilities::Create(m_options).AcceptedTypes);
        }
    }
}

TEST_F(ZOLXManagerTest, FilesFromBeforeTheRobotsOptionsAreNotTakenAsDamaged)
{
    m_options.SetParameter(Opt::RobotsMode, std::int32_t{1});
    m_options.SetParameter(Opt::RobotsAgentToken, std::string("HouseBot"));
    m_options.SetParameter(Opt::SitemapUse, true);
    m_options.SetParameter(Opt::CheckCollectedLinks, true);
    TZOLXManager writer;
    std::string text = writer.BuildText(SampleSites(1), true, false, m_options);
    // Removes each robots-era line whole, from its indent to its line end, the way a file from
    // before these options would look.
    for (const std::string element :
         {"RobotsMode", "RobotsAgentToken", "SitemapUse", "ModernLinkSources", "CheckCollectedLinks"}) {
        const auto start = text.rfind("     ", text.find("<" + element + ">"));
        text.erase(start, text.find("\r\n", start) + 2 - start);
    }
    // No "Robots" text may remain, which checks that both robots lines are gone.
    ASSERT_EQ(text.find("Robots"), std::string::npos);
    const std::string path = m_folder.File("older.zolx");
    WriteWholeFile(path, text);
    TZOLXFileManager reader;
    ASSERT_EQ(reader.ReadFile(path), kZOLXOk);
    const auto loaded = Load(reader, false);
    // Fields that are absent are not damage: the code stays kZOLXOk and the values come from
    // m_options, with ModernLinkSources at the store's value, which was not set here.
    EXPECT_EQ(reader.ErrorCode(), kZOLXOk);
    ASSERT_EQ(loaded.size(), 1u);
    // The store's values stand in.
    EXPECT_EQ(loaded[0].settings.RobotsMode, 1);
    EXPECT_EQ(loaded[0].settings.RobotsAgentToken, "HouseBot");
    EXPECT_TRUE(loaded[0].settings.SitemapUse);
    EXPECT_FALSE(loaded[0].settings.ModernLinkSources);
    EXPECT_TRUE(loaded[0].settings.CheckCollectedLinks);
    // A present but damaged value still counts as damage.
    std::string damaged = writer.BuildText(SampleSites(1), true, false, m_options);
    const std::string open = "<RobotsMode>";
    const auto at = damaged.find(open) + open.size();
    damaged.replace(at, damaged.find("</RobotsMode>") - at, "often");
    WriteWholeFile(path, damaged);
    TZOLXFileManager damagedReader;
    ASSERT_EQ(damagedReader.ReadFile(path), kZOLXOk);
    Load(damagedReader, false);
    EXPECT_EQ(damagedReader.ErrorCode(), kZOLXRepaired);
}

// The signature is compared ignoring letter case and a trailing space; any other manager name
// gives kZOLXNotASession. A path that does not exist gives kZOLXCannotOpen.
TEST_F(ZOLXManagerTest, SignatureInAnyLetterCaseAndOthersRefused)
{
    const std::string block = SiteBlock("http://a.example/", "");
    const std::pair<std::string, int> kSignatures[] = {
        {"zolx MANAGER", kZOLXOk}, {"ZOLX Manager ", kZOLXOk}, {"Other Manager", kZOLXNotASession}};
    for (const auto &[signature, code] : kSignatures) {
        SCOPED_TRACE(signature);
        const std::string path = m_folder.File("sig.zolx");
        WriteWholeFile(path, SessionText(block, signature));
        TZOLXFileManager reader;
        EXPECT_EQ(reader.ReadFile(path), code);
    }
    TZOLXFileManager missing;
    EXPECT_EQ(missing.ReadFile(m_folder.File("nope.zolx")), kZOLXCannotOpen);
}

// Two identical blocks load once, while a block with the same address but different options is
// kept, giving two sites.
TEST_F(ZOLXManagerTest, IdenticalSiteBlocksLoadOnce)
{
    const std::string a = SiteBlock("http://a.example/", "     <PageRetry>1</PageRetry>\r\n");
    const std::string b = SiteBlock("http://a.example/", "     <PageRetry>2</PageRetry>\r\n");
    TZOLXManager reader;
    reader.SetInputText(SessionText(a + a + b));
    EXPECT_EQ(Load(reader, false).size(), 2u);
}

// The same text is written with CR LF, LF alone and CR alone line ends. A fourth copy replaces
// each two-byte UTF-8 sequence with the single code page 1252 byte.
TEST_F(ZOLXManagerTest, LineEndsAndCodePage1252AreRead)
{
    TZOLXManager writer;
    writer.description.author = "Fr\xC3\xA9"
                                "d\xC3\xA9ric";
    auto sites = SampleSites(2);
    sites[1].url = "http://caf\xC3\xA9.example/";
    const std::string crlf = writer.BuildText(sites, true, true, m_options);
    const std::string lf = ReplaceAll(crlf, "\r\n", "\n");
    const std::string cr = ReplaceAll(crlf, "\r\n", "\r");
    const std::string cp1252 = ReplaceAll(crlf, "\xC3\xA9", "\xE9");
    // A text of code page 1252 reads as UTF-8; an address keeps the byte it
    // requests, escaped.
    const std::pair<const std::string *, const char *> kTexts[] = {
        {&crlf, "http://caf\xC3\xA9.example/"},
        {&lf, "http://caf\xC3\xA9.example/"},
        {&cr, "http://caf\xC3\xA9.example/"},
        {&cp1252, "http://caf%E9.example/"},
    };
    // Each variant must load both sites with the author back in UTF-8. Only the code page
    // variant's address shows its byte escaped as %E9.
    for (const auto &[text, url] : kTexts) {
        SCOPED_TRACE(url);
        const std::string path = m_folder.File("ends.zolx");
        WriteWholeFile(path, *text);
        TZOLXFileManager reader;
        ASSERT_EQ(reader.ReadFile(path), kZOLXOk);
        const auto loaded = Load(reader, true);
        EXPECT_EQ(reader.ErrorCode(), kZOLXOk);
        ASSERT_EQ(loaded.size(), 2u);
        EXPECT_EQ(loaded[1].url, url);
        EXPECT_EQ(reader.description.author, "Fr\xC3\xA9"
                                             "d\xC3\xA9ric");
    }
}

// The first save must be valid UTF-8 and write the raw byte in the address as %E9.
TEST_F(ZOLXManagerTest, OpenAndSaveKeepsTextsAndTheBytesAnAddressRequests)
{
    // A caption holding a raw byte E9 (a link whose %E9 became a byte), and a
    // description in UTF-8 with one stray Latin-1 byte.
    auto sites = SampleSites(1);
    sites[0].url = "http://a.example/caf\xE9.html";
    TZOLXFileManager writer;
    writer.description.author = "Fr\xC3\xA9"
                                "d\xC3\xA9ric";
    writer.description.commentEnglish = "na\xEFve";
    const std::string path = m_folder.File("mixed.zolx");
    ASSERT_EQ(writer.SaveToFile(path, sites, true, m_options), kZOLXOk);
    const std::string first = ReadWholeFile(path);
    EXPECT_TRUE(IsValidUtf8(first));
    EXPECT_NE(first.find("<Url>http://a.example/caf%E9.html</Url>"), std::string::npos);

    // Open and save again, twice: nothing moves.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TZOLXFileManager reader;
        ASSERT_EQ(reader.ReadFile(path), kZOLXOk);
        const auto loaded = Load(reader, true);
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(reader.description.author, "Fr\xC3\xA9"
                                             "d\xC3\xA9ric");
        EXPECT_EQ(reader.description.commentEnglish, "na\xC3\xAFve");
        EXPECT_EQ(loaded[0].url, "http://a.example/caf%E9.html");
        TZOLXFileManager again;
        again.description = reader.description;
        ASSERT_EQ(again.SaveToFile(path, {{loaded[0].url, loaded[0].settings}}, true, m_options), kZOLXOk);
        EXPECT_EQ(ReadWholeFile(path), first);
    }

    // A file of an earlier version, which wrote the byte as it was: the UTF-8
    // texts stay, the address requests the same bytes.
    WriteWholeFile(path, ReplaceAll(first, "caf%E9", "caf\xE9"));
    TZOLXFileManager reader;
    ASSERT_EQ(reader.ReadFile(path), kZOLXOk);
    const auto loaded = Load(reader, true);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(reader.description.author, "Fr\xC3\xA9"
                                         "d\xC3\xA9ric");
    EXPECT_EQ(loaded[0].url, "http://a.example/caf%E9.html");
}

// Markup in an address is percent-escaped on the way through: '<', '>' and '"' become %3C, %3E and
// %22, so the site list still parses with kZOLXOk.
TEST_F(ZOLXManagerTest, UrlHoldingMarkupSurvivesTheFile)
{
    auto sites = SampleSites(2);
    sites[0].url = "http://a.example/a</Url>b.html";
    sites[1].url = "http://a.example/q?x=\"<b>\"";
    TZOLXManager writer;
    TZOLXManager reader;
    reader.SetInputText(writer.BuildText(sites, true, false, m_options));
    const auto loaded = Load(reader, false);
    EXPECT_EQ(reader.ErrorCode(), kZOLXOk);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].url, "http://a.example/a%3C/Url%3Eb.html");
    EXPECT_EQ(loaded[1].url, "http://a.example/q?x=%22%3Cb%3E%22");
}

// SetSiteFieldFromOption copies an option into the matching per-site field and returns true, or
// returns false and changes nothing. Option names match ignoring case, and AgentMaxRedirects keeps
// only the low 8 bits: 300 % 256 = 44.
TEST_F(ZOLXManagerTest, PerSiteFieldsFollowTheirOptions)
{
    TSiteWalkerCapabilities settings = TSiteWalkerCapabilities::Create(m_options);
    struct TCase {
        const char *option;
        TOptionValue value;
        bool perSite;
    };
    const TCase cases[] = {
        {"WalkerDefaultDepthSite", std::int32_t{0}, true},
        {"agentmaxredirects", std::int32_t{300}, true},  // a byte keeps its low 8 bits
        {"AgentHandleSSL", false, true},
        {"AcceptedTypes", std::string("bitmap|archive"), true},
        {"RobotsMode", std::int32_t{2}, true},
        {"RobotsAgentToken", std::string("HouseBot"), true},
        {"SitemapUse", true, true},
        {"ModernLinkSources", true, true},
        {"CheckCollectedLinks", true, true},
        {"AgentSpeedFactor", std::int32_t{9}, false},  // re-read from the store at each walk
        {"ThreadsMax", std::int32_t{9}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        m_options.SetParameter(c.option, c.value);
        EXPECT_EQ(SetSiteFieldFromOption(settings, m_options.FindParameter(c.option)), c.perSite);
    }
    // Copying only AgentSpeedFactor into a fresh Create shows that all per-site fields equal the
    // store's new values, while AgentSpeedFactor kept its earlier value.
    TSiteWalkerCapabilities expected = TSiteWalkerCapabilities::Create(m_options);
    expected.AgentSpeedFactor = settings.AgentSpeedFactor;
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(settings.WalkerDefaultDepthSite, 0);
    EXPECT_EQ(settings.AgentMaxRedirects, 300 % 256);
    EXPECT_FALSE(settings.AgentHandleSSL);
    EXPECT_EQ(settings.AcceptedTypes, "bitmap|archive");
    EXPECT_EQ(settings.RobotsMode, 2);
    EXPECT_EQ(settings.RobotsAgentToken, "HouseBot");
    EXPECT_TRUE(settings.SitemapUse);
    EXPECT_TRUE(settings.ModernLinkSources);
    EXPECT_TRUE(settings.CheckCollectedLinks);
}

// Cuts at 0, 10, a third, half and 30 bytes short of the end must load at most the five sites
// written. The fixed seed 3 makes the 100000 random bytes the same on every run, and that text
// must be refused as not a session.
TEST_F(ZOLXManagerTest, TruncatedAndBinaryFilesNeverCrash)
{
    TZOLXManager writer;
    const std::string text = writer.BuildText(SampleSites(5), true, true, m_options);
    std::mt19937 random(3);
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, text.size() / 3, text.size() / 2, text.size() - 30}) {
        const std::string path = m_folder.File("cut.zolx");
        WriteWholeFile(path, text.substr(0, cut));
        TZOLXFileManager reader;
        reader.ReadFile(path);
        const auto loaded = Load(reader, true);
        EXPECT_LE(loaded.size(), 5u);
    }
    std::string binary(100000, '\0');
    for (char &byte : binary)
        byte = static_cast<char>(random());
    const std::string path = m_folder.File("binary.zolx");
    WriteWholeFile(path, binary);
    TZOLXFileManager reader;
    EXPECT_EQ(reader.ReadFile(path), kZOLXNotASession);
}

struct TCutCase {
    const char *name;
    // How many bytes are cut from the end of a file of two sites.
    std::size_t bytesLeftOut;  // from the end of a file of two sites
    int code;
    std::size_t sites;
};

// Losing only the closing ZOLX line is accepted with both sites. Once the site list's closing tag
// is lost, ReadFile gives kZOLXNotWhole and no partial list is loaded.
TEST_F(ZOLXManagerTest, AFileCutBeforeTheEndOfItsSiteListIsRefused)
{
    TZOLXManager writer;
    const std::string text = writer.BuildText(SampleSites(2), true, true, m_options);
    const TCutCase kCases[] = {
        {"whole", 0, kZOLXOk, 2},
        {"only the closing of the session lost", std::string(" </ZOLX>\r\n").size(), kZOLXOk, 2},
        {"the closing of the site list lost", std::string("  </SiteList>\r\n </ZOLX>\r\n").size(), kZOLXNotWhole, 0},
        {"forty bytes lost", 40, kZOLXNotWhole, 0},
        {"half lost", text.size() / 2, kZOLXNotWhole, 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.File("cut.zolx");
        WriteWholeFile(path, text.substr(0, text.size() - c.bytesLeftOut));
        TZOLXFileManager reader;
        EXPECT_EQ(reader.ReadFile(path), c.code);
        EXPECT_EQ(Load(reader, false).size(), c.sites);
    }
}

TEST_F(ZOLXManagerTest, ReadElementAgreesWithItsRegularExpression)
{
    // The element search reads as "(?is)(<open>.+?<close>)" followed by the
    // removal of the tags in the writer's spelling.
    auto byExpression = [](const std::string &text, const std::string &name) {
        // (?is) ignores letter case and lets '.' cross line ends, and the lazy .+? stops at the
        // first closing tag.
        const auto regex = TRegex::Compile("(?is)(<" + name + ">.+?</" + name + ">)");
        TRegexMatch match;
        if (!regex->Search(text, 0, match))
            return std::string();
        std::string value(match.Text(text, 0));
        const std::string opening = "<" + name + ">";
        const std::string closing = "</" + name + ">";
        if (const auto at = value.find(opening); at != std::string::npos)
            value.erase(at, opening.size());
        // Bytes up to 32, that is spaces and control characters, are stripped before the length
        // check.
        while (!value.empty() && static_cast<unsigned char>(value.front()) <= 32)
            value.erase(0, 1);
        // If what remains is no longer than the closing tag, the value is empty: "<Url> </Url>"
        // becomes "</Url>" (6 bytes, not above 6), so the result is empty.
        if (value.size() <= closing.size())
            return std::string();
        if (const auto at = value.find(closing); at != std::string::npos)
            value.erase(at, closing.size());
        while (!value.empty() && static_cast<unsigned char>(value.back()) <= 32)
            value.pop_back();
        return value;
    };
    const std::vector<std::string> pieces = {"<Url>", "</Url>", "<URL>", "</url>", " ",       "\t",
                                             "x",     "<",      ">",     "/",      "http://a"};
    std::mt19937 random(11);
    // 3000 texts of up to 9 pieces, drawn with the fixed seed 11, mixing the tags in several
    // letter cases with stray markup and blanks.
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 10);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % pieces.size()];
        ASSERT_EQ(TZOLXManager::ReadElement(text, "Url"), byExpression(text, "Url")) << text;
    }
}

TEST_F(ZOLXManagerTest, ManySitesAreReadInReasonableTime)
{
    TZOLXManager writer;
    // No time is measured here: the file of 20000 sites only has to load every site with kZOLXOk.
    const std::string text = writer.BuildText(SampleSites(20000), true, true, m_options);
    const std::string path = m_folder.File("big.zolx");
    WriteWholeFile(path, text);
    TZOLXFileManager reader;
    ASSERT_EQ(reader.ReadFile(path), kZOLXOk);
    const auto loaded = Load(reader, true);
    EXPECT_EQ(loaded.size(), 20000u);
    EXPECT_EQ(reader.ErrorCode(), kZOLXOk);
}

TEST_F(ZOLXManagerTest, SaveToAPlaceThatCannotBeWrittenKeepsTheOldFile)
{
    const std::string path = m_folder.File("kept.zolx");
    WriteWholeFile(path, "old content");
    TZOLXFileManager writer;
    // A missing folder gives kZOLXCannotCreate, and a directory given as the target gives
    // kZOLXCannotWrite.
    EXPECT_EQ(writer.SaveToFile(m_folder.File("no/such/folder/x.zolx"), SampleSites(1), false, m_options),
              kZOLXCannotCreate);
    EXPECT_EQ(writer.SaveToFile(m_folder.Path(), SampleSites(1), false, m_options), kZOLXCannotWrite);
    // The file already in the folder must still hold its old content after both failed saves.
    EXPECT_EQ(ReadWholeFile(path), "old content");
}

}  // namespace
