/*
 * Exercises the workspace's site list: checking and normalising typed or walker-reported
 * addresses, inserting, editing, copying, pasting, deleting and re-injecting rows, and explaining
 * why a collected address was kept. Each test builds a TWorkspaceHarness, adds rows, sets a
 * selection or a filter, scripts the site dialog through siteDialogScript and queues answers. It
 * then reads back captions, row cells, selected rows, command states and the dialogs the harness
 * recorded. Some tests touch process-wide state, the inclusion rule list and the message language,
 * and put it back before any assertion can end them.
 */
#include "core/config/Options.h"
#include "core/crawl/LinkSource.h"
#include "core/crawl/SiteStatus.h"
#include "core/i18n/Messages.h"
#include "core/rules/RuleLists.h"
#include "support/WorkspaceHarness.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace skiffmark::test;

namespace {

// One address check: the URL given, whether SSL handling is allowed, whether a row should result,
// and the alert expected.
struct TInsertCase {
    const char *url;
    // Copied into AgentHandleSSL of the settings the site is inserted with.
    bool ssl;
    bool inserted;
    const char *alertCode;  // the URL error shown to the user, "" for none
};

TEST(SiteListTest, InsertSiteChecksEveryAddress)
{
    constexpr TInsertCase kCases[] = {
        {"http://www.site.example/dir/page.html?x=1#top", true, true, ""},
        {"www.site.example", true, true, ""},
        {"https://secure.example/", true, true, ""},
        {"https://secure.example/", false, false, "SMG003"},
        {"http://intranet/", true, false, "SMG002"},
        {"HTTP://www.site.example/", true, false, "SMG001"},
        {"http://www.site.example/picture.jpg", true, false, "SMG004"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.url);
        // A fresh harness per case so dialogs from one case never count in the next.
        TWorkspaceHarness harness;
        TSiteWalkerCapabilities settings = harness.Defaults();
        settings.AgentHandleSSL = c.ssl;
        EXPECT_EQ(harness.Workspace().SiteList().InsertSite(true, true, true, -1, 0, settings, c.url), c.inserted);
        // An empty alertCode means no dialog at all; any other means exactly one, titled URL error
        // !.
        if (*c.alertCode) {
            ASSERT_EQ(harness.UI().dialogs.size(), 1u);
            EXPECT_EQ(harness.UI().dialogs[0].alertCode, c.alertCode);
            EXPECT_EQ(harness.UI().dialogs[0].instruction, "URL error !");
        } else {
            EXPECT_TRUE(harness.UI().dialogs.empty());
        }
    }
}

TEST(SiteListTest, NewRowAndItsNormalisedCaption)
{
    TWorkspaceHarness harness;
    ASSERT_TRUE(harness.Workspace().SiteList().InsertSite(true, true, true, -1, 0, harness.Defaults(),
                                                          "www.site.example/dir/page.html?x=1#top"));
    const TSiteRow &row = harness.Workspace().SiteList().Row(0);
    // Ten cells for a new row; the second is "0" for a user's add, where a walker-reported site
    // shows the number it was reported with, and the last is the queued state.
    const TSiteRowCells expected = {
        "http://www.site.example/dir/page.html?x=1", "0", "?", "? / ?", "?", "-", "-", "-", "-", "queued"};
    EXPECT_EQ(row.cells, expected);
    // The site root is the folder of the page, up to the last slash.
    EXPECT_EQ(row.site->SiteRoot, "http://www.site.example/dir/");
    // The normalised caption, not the typed text, goes first in the URL history.
    EXPECT_EQ(harness.Options().UrlHistory().Item(0), "http://www.site.example/dir/page.html?x=1");
}

TEST(SiteListTest, DuplicatesOfAWalkedSiteGoToItsWalkerOrAreDropped)
{
    TWorkspaceHarness harness;
    TWorkspace &workspace = harness.Workspace();
    ASSERT_TRUE(harness.Add("http://www.site.example/dir/"));
    // A walker's report of a page in that site makes no row.
    EXPECT_FALSE(workspace.InsertSite("http://www.site.example/dir/other.html", 1, harness.Defaults()));
    EXPECT_EQ(workspace.SiteList().RowCount(), 1u);
    // The user may add it anyway (forced).
    EXPECT_TRUE(
        workspace.SiteList().InsertSite(true, true, false, -1, 0, harness.Defaults(), "http://www.site.example/dir/x"));
    EXPECT_EQ(workspace.SiteList().RowCount(), 2u);
    // Another folder is another site.
    EXPECT_TRUE(workspace.InsertSite("http://www.site.example/elsewhere/", 1, harness.Defaults()));
    EXPECT_EQ(workspace.SiteList().Row(2).cells[1], "1");
}

TEST(SiteListTest, AddInsertsBeforeTheFirstSelectedRowAndSelectsOnlyIt)
{
    TWorkspaceHarness harness;
    for (const char *url : {"http://a.example/", "http://b.example/", "http://c.example/", "http://d.example/"})
        harness.Add(url);
    // Rows 1 to 3 selected; the new row goes before row 1, pushing b, c and d down, and only it is
    // selected afterwards.
    for (std::size_t row : {1, 2, 3})
        harness.Workspace().SiteList().SelectRow(row, true);
    // Each time the site dialog opens, the script fills it and returns true for OK or false for
    // Cancel.
    harness.UI().siteDialogScript = [](TSiteDialog &dialog) {
        dialog.url = "new.example";
        return true;
    };
    harness.Workspace().SiteList().AddSite();
    EXPECT_EQ(harness.Captions(),
              (std::vector<std::string>{"http://a.example/", "http://new.example/", "http://b.example/",
                                        "http://c.example/", "http://d.example/"}));
    EXPECT_EQ(harness.SelectedRows(), std::vector<std::size_t>{1});
}

TEST(SiteListTest, RefusedAddReopensTheDialogWithTheTypedValues)
{
    TWorkspaceHarness harness;
    int shown = 0;
    // The first show accepts an address the check refuses, a host without a dot; AddSite must
    // reopen the dialog still holding the typed address and max page, which the second show checks
    // before cancelling.
    harness.UI().siteDialogScript = [&](TSiteDialog &dialog) {
        ++shown;
        if (shown == 1) {
            dialog.url = "http://nodot/";
            dialog.settings.WalkerDefaultMaxPage = 77;
            return true;
        }
        EXPECT_EQ(dialog.url, "http://nodot/");
        EXPECT_EQ(dialog.settings.WalkerDefaultMaxPage, 77);
        return false;
    };
    harness.Workspace().SiteList().AddSite();
    // Two shows: the refused try and the cancel, leaving one SMG002 alert and no row.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(harness.Workspace().SiteList().RowCount(), 0u);
    EXPECT_EQ(harness.UI().dialogs.at(0).alertCode, "SMG002");
}

TEST(SiteListTest, EditKeepsTheRowWhenTheNewAddressIsRefused)
{
    TWorkspaceHarness harness;
    harness.Add("http://a.example/");
    harness.Add("http://b.example/");
    harness.Workspace().SiteList().SelectRow(1, true);
    int shown = 0;
    // First show: an address without scheme or dot, refused; second show: a valid address,
    // accepted. The dialog is not shown a third time, so the script only ever returns true here.
    harness.UI().siteDialogScript = [&](TSiteDialog &dialog) {
        dialog.url = ++shown == 1 ? "ftp-less" : "http://edited.example/";
        return shown <= 2;
    };
    harness.Workspace().SiteList().EditSite();
    // The selected row 1 takes the new caption in place; row a and the order are untouched.
    EXPECT_EQ(harness.Captions(), (std::vector<std::string>{"http://a.example/", "http://edited.example/"}));
    // Refused, then accepted on the second try: nothing was lost in between.
    EXPECT_EQ(shown, 2);
}

TEST(SiteListTest, SeveralSelectedSitesAreEditedAsAGroup)
{
    TWorkspaceHarness harness;
    for (const char *url : {"http://a.example/", "http://b.example/", "http://c.example/"})
        harness.Add(url);
    // Rows 0 and 2 selected, b left out.
    harness.Workspace().SiteList().SelectRow(0, true);
    harness.Workspace().SiteList().SelectRow(2, true);
    // In group mode the dialog carries one settings entry per selected site; the address it
    // returns is ignored.
    harness.UI().siteDialogScript = [](TSiteDialog &dialog) {
        for (TSiteWalkerCapabilities &settings : dialog.group)
            settings.AgentRetry = 9;
        dialog.url = "http://ignored.example/";
        return true;
    };
    harness.Workspace().SiteList().EditSite();
    ASSERT_EQ(harness.UI().siteDialogs.size(), 1u);
    EXPECT_EQ(harness.UI().siteDialogs[0].group.size(), 2u);
    // The address field shows the multiple-selection message instead of a URL.
    EXPECT_EQ(harness.UI().siteDialogs[0].url, MessageText(Msg::MultipleSelection));
    // The addresses and the order stay; only the chosen sites take the settings.
    EXPECT_EQ(harness.Captions(),
              (std::vector<std::string>{"http://a.example/", "http://b.example/", "http://c.example/"}));
    EXPECT_EQ(harness.Workspace().SiteList().Row(0).site->Capabilities.AgentRetry, 9);
    EXPECT_NE(harness.Workspace().SiteList().Row(1).site->Capabilities.AgentRetry, 9);
    EXPECT_EQ(harness.Workspace().SiteList().Row(2).site->Capabilities.AgentRetry, 9);

    // The same group edit, cancelled: no settings are written back, so rows 0 and 2 keep 9.
    harness.UI().siteDialogScript = [](TSiteDialog &dialog) {
        for (TSiteWalkerCapabilities &settings : dialog.group)
            settings.AgentRetry = 1;
        return false;
    };
    harness.Workspace().SiteList().EditSite();
    EXPECT_EQ(harness.Workspace().SiteList().Row(0).site->Capabilities.AgentRetry, 9) << "cancelled: nothing written";
}

TEST(SiteListTest, WhyACollectedAddressNamesTheRuleThatKeptIt)
{
    TWorkspaceHarness harness;
    // The inclusion list is reached through RuleList rather than the harness, so it is cleared
    // before and after use.
    TManagedRegEx &inclusion = RuleList(TRuleListId::URLInclusionList);
    inclusion.Clear();
    TRuleRow rule;
    // A rule whose regex matches addresses ending in .pdf in any letter case, with Documents in
    // the kColumnNAE and kColumnNAF columns.
    rule[kColumnRE] = "(?i)\\.pdf$";
    rule[kColumnNAE] = rule[kColumnNAF] = "Documents";
    rule[kColumnAT] = "U";
    rule[kColumnEN] = "1";
    inclusion.AppendRow(rule);
    harness.Set("FinderURLIEMode", std::int32_t{1});
    harness.Workspace().AddFoundItem("http://a.example/doc.pdf", "http://a.example/", 35);
    harness.Workspace().ExplainResult(0);
    harness.Workspace().ExplainResult(5);  // no such row: nothing asked
    // Cleared before the ASSERT below, which would end the test early and leave the rule for later
    // tests.
    inclusion.Clear();
    ASSERT_EQ(harness.UI().dialogs.size(), 1u);
    // The dialog is titled with the address explained, and its text names the rule that kept it.
    EXPECT_EQ(harness.UI().dialogs[0].instruction, "http://a.example/doc.pdf");
    EXPECT_NE(harness.UI().dialogs[0].content.find("Documents"), std::string::npos) << harness.UI().dialogs[0].content;
    EXPECT_EQ(harness.UI().dialogs[0].content.find('\n'), std::string::npos)
        << "line breaks written as the dialog reads them";
}

TEST(SiteListTest, WhyAnAddressRobotsTxtRefusedNamesTheRule)
{
    TWorkspaceHarness harness;
    TWorkspace &workspace = harness.Workspace();
    // Called through TWalkerHost, as a walker reports a refusal; the note is tied to the address
    // given.
    static_cast<TWalkerHost &>(workspace).NoteRobotsRefusal("http://a.example/private/x.html",
                                                            "robots.txt refuses it (line 6: Disallow: /private/)");
    workspace.AddFoundItem("http://a.example/private/x.html", "http://a.example/", 73);
    workspace.AddFoundItem("http://a.example/open.html", "http://a.example/", 73);
    // Row 0 is the refused address, row 1 an address with no note; only the first explanation
    // quotes the refusal.
    workspace.ExplainResult(0);
    workspace.ExplainResult(1);
    ASSERT_EQ(harness.UI().dialogs.size(), 2u);
    EXPECT_NE(harness.UI().dialogs[0].content.find("robots.txt refuses it (line 6: Disallow: /private/)"),
              std::string::npos)
        << harness.UI().dialogs[0].content;
    EXPECT_EQ(harness.UI().dialogs[1].content.find("robots.txt"), std::string::npos);
    // A new session forgets them with the results.
    workspace.Session().ResetSession();
    workspace.AddFoundItem("http://a.example/private/x.html", "http://a.example/", 73);
    workspace.ExplainResult(0);
    ASSERT_EQ(harness.UI().dialogs.size(), 3u);
    EXPECT_EQ(harness.UI().dialogs[2].content.find("robots.txt"), std::string::npos);
}

TEST(SiteListTest, WhyAnAddressNamesTheTagAndAttributeItCameFrom)
{
    TWorkspaceHarness harness;
    TWorkspace &workspace = harness.Workspace();
    // The last argument records which tag and attribute the link came from, as a TLinkSource value
    // cast to a byte.
    workspace.AddFoundItem("http://a.example/hero.png", "http://a.example/", 35,
                           static_cast<std::uint8_t>(TLinkSource::CssUrlInStyleAttribute));
    workspace.AddFoundItem("http://a.example/two.jpg", "http://a.example/", 35,
                           static_cast<std::uint8_t>(TLinkSource::ImageSrcset));
    workspace.AddFoundItem("http://a.example/old.jpg", "http://a.example/", 35);  // a walk that kept no source
    workspace.ExplainResult(0);
    workspace.ExplainResult(1);
    workspace.ExplainResult(2);
    ASSERT_EQ(harness.UI().dialogs.size(), 3u);
    EXPECT_NE(harness.UI().dialogs[0].content.find("Found in: css url() in style."), std::string::npos)
        << harness.UI().dialogs[0].content;
    EXPECT_NE(harness.UI().dialogs[1].content.find("Found in: img srcset."), std::string::npos)
        << harness.UI().dialogs[1].content;
    // An item added without a source has no Found in line at all.
    EXPECT_EQ(harness.UI().dialogs[2].content.find("Found in"), std::string::npos) << harness.UI().dialogs[2].content;
    // The language is set back to English before the ASSERT so a failure cannot leave later tests
    // in French.
    SetLanguage(kLanguageFrench);
    workspace.ExplainResult(1);
    SetLanguage(kLanguageEnglish);
    ASSERT_EQ(harness.UI().dialogs.size(), 4u);
    EXPECT_NE(harness.UI().dialogs[3].content.find("Trouvée dans : img srcset."), std::string::npos)
        << harness.UI().dialogs[3].content;
}

TEST(SiteListTest, PasteKeepsTheClipboardOrderBeforeTheSelectedRow)
{
    TWorkspaceHarness source;
    for (const char *url : {"http://p1.example/", "http://p2.example/", "http://p3.example/", "http://p4.example/"})
        source.Add(url);
    // All four source rows copied; the clipboard text is then handed to a second harness.
    source.Workspace().SiteList().SelectAll();
    source.Workspace().SiteList().CopySite();
    ASSERT_TRUE(source.UI().clipboard.has_value());

    TWorkspaceHarness target;
    target.Add("http://a.example/");
    target.Add("http://b.example/");
    // Row 1 (b) selected: the four pasted rows go before it in clipboard order and become the
    // selection, rows 1 to 4.
    target.Workspace().SiteList().SelectRow(1, true);
    target.UI().clipboard = source.UI().clipboard;
    target.Workspace().SiteList().PasteSite();
    EXPECT_EQ(target.Captions(),
              (std::vector<std::string>{"http://a.example/", "http://p1.example/", "http://p2.example/",
                                        "http://p3.example/", "http://p4.example/", "http://b.example/"}));
    EXPECT_EQ(target.SelectedRows(), (std::vector<std::size_t>{1, 2, 3, 4}));
}

TEST(SiteListTest, PasteOfOtherTextInsertsNothingAndWarns)
{
    TWorkspaceHarness harness;
    // Text that is not copied site data: paste inserts no row and shows one Unable to paste datas
    // dialog.
    harness.UI().clipboard = "just some text";
    harness.Workspace().SiteList().PasteSite();
    EXPECT_EQ(harness.Workspace().SiteList().RowCount(), 0u);
    ASSERT_EQ(harness.UI().dialogs.size(), 1u);
    EXPECT_EQ(harness.UI().dialogs[0].instruction, "Unable to paste datas");
}

TEST(SiteListTest, CutDeletesOnlyWhenTheCopyWorked)
{
    TWorkspaceHarness harness;
    harness.Add("http://a.example/");
    harness.Add("http://b.example/");
    harness.Workspace().SiteList().SelectRow(0, true);
    // With the clipboard refusing writes, Cut must not delete; once it is writable, the selected
    // row a is cut.
    harness.UI().clipboardWritable = false;
    harness.Workspace().SiteList().CutSite();
    EXPECT_EQ(harness.Workspace().SiteList().RowCount(), 2u);
    harness.UI().clipboardWritable = true;
    harness.Workspace().SiteList().CutSite();
    EXPECT_EQ(harness.Captions(), std::vector<std::string>{"http://b.example/"});
}

TEST(SiteListTest, DeleteAsksUnlessTheBoxWasTicked)
{
    TWorkspaceHarness harness;
    for (const char *url : {"http://a.example/", "http://b.example/", "http://c.example/"})
        harness.Add(url);
    harness.Workspace().SiteList().SelectRow(0, true);
    // No with the do-not-ask box ticked: nothing is deleted.
    harness.UI().answers.push_back({kAnswerNo, true});
    harness.Workspace().SiteList().DeleteSite();
    EXPECT_EQ(harness.Workspace().SiteList().RowCount(), 3u);
    EXPECT_TRUE(harness.Options().Boolean(Opt::AlertOnDeletion));  // only a Yes counts

    // Row 0 is still selected from before, so rows a and b are deleted together, leaving c.
    harness.Workspace().SiteList().SelectRow(1, true);
    harness.UI().answers.push_back({kAnswerYes, true});
    harness.Workspace().SiteList().DeleteSite();
    EXPECT_EQ(harness.UI().dialogs.back().instruction, "Sites deletion");
    EXPECT_EQ(harness.Captions(), std::vector<std::string>{"http://c.example/"});
    EXPECT_FALSE(harness.Options().Boolean(Opt::AlertOnDeletion));

    // With AlertOnDeletion now off, deleting every row shows no new dialog.
    harness.Workspace().SiteList().SelectAll();
    const std::size_t asked = harness.UI().dialogs.size();
    harness.Workspace().SiteList().DeleteSite();
    EXPECT_EQ(harness.UI().dialogs.size(), asked);
    EXPECT_EQ(harness.Workspace().SiteList().RowCount(), 0u);
}

TEST(SiteListTest, BulkAddReportsAnIncompleteText)
{
    TWorkspaceHarness harness;
    // BulkAddSites opens the site dialog once, in MultiSite mode; its max page of 55 reaches the
    // sites added.
    harness.UI().siteDialogScript = [](TSiteDialog &dialog) {
        EXPECT_EQ(dialog.mode, TSiteDialogMode::MultiSite);
        dialog.settings.WalkerDefaultMaxPage = 55;
        return true;
    };
    // Worked example: split on tabs, the text gives one.example, an empty field, two.example and a
    // trailing left; the two addresses become rows, and the call returns false with one IXP004
    // alert.
    const bool complete = harness.Workspace().SiteList().BulkAddSites(
        "Sites importing", "http://one.example/\t\thttp://two.example/\tleft", '\t');
    EXPECT_FALSE(complete);
    EXPECT_EQ(harness.Captions(), (std::vector<std::string>{"http://one.example/", "http://two.example/"}));
    EXPECT_EQ(harness.Workspace().SiteList().Row(1).site->Capabilities.WalkerDefaultMaxPage, 55);
    ASSERT_EQ(harness.UI().dialogs.size(), 1u);
    EXPECT_EQ(harness.UI().dialogs[0].alertCode, "IXP004");
}

TEST(SiteListTest, ReinjectRestartsTheSessionFromItsAddresses)
{
    TWorkspaceHarness harness;
    for (int i = 0; i < 5; ++i)
        harness.Add("http://s" + std::to_string(i) + ".example/");
    // One collected result, so the test can see the re-injection clear the results.
    harness.Workspace().AddFoundItem("http://found.example/", "http://s0.example/", 1);
    harness.UI().answers.push_back({kAnswerYes, false});
    // After Yes, the same five addresses form a new unsaved session: results emptied, file name
    // cleared and each site back to queued.
    harness.Workspace().SiteList().ReinjectSite();
    EXPECT_EQ(harness.Workspace().SiteList().RowCount(), 5u);
    EXPECT_EQ(harness.Workspace().Results().Count(), 0u);
    EXPECT_EQ(harness.Workspace().Session().SessionFileName(), "");
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(harness.Workspace().SiteList().Row(i).site->Status, kStatusQueued);
}

TEST(SiteListTest, AddressesKeepTheirRequestAndSurviveTheSessionFile)
{
    struct TCase {
        const char *name;
        std::string_view given;
        std::string_view caption;
    };
    // Cases: a raw byte and markup or quote characters are percent-encoded in the caption; a valid
    // UTF-8 letter is kept as its bytes.
    const TCase cases[] = {
        {"a byte that was %E9 in the page", "http://a.example/caf\xE9.html", "http://a.example/caf%E9.html"},
        {"markup from an imported list", "http://a.example/a</Url>b.html", "http://a.example/a%3C/Url%3Eb.html"},
        {"quotes and angle brackets", "http://a.example/q?x=\"<b>\"", "http://a.example/q?x=%22%3Cb%3E%22"},
        {"a UTF-8 letter stays", "http://a.example/caf\xC3\xA9.html", "http://a.example/caf\xC3\xA9.html"},
    };
    TTempDirectory folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TWorkspaceHarness harness;
        harness.Set("SaveWarningMode", std::int32_t{2});
        // As a walker reports it, and as the user types it.
        ASSERT_TRUE(harness.Workspace().InsertSite(std::string(c.given), 1, harness.Defaults()));
        TSiteWalkerCapabilities typed = harness.Defaults();
        typed.WalkerDefaultMaxPage = 7;  // another site block in the file
        ASSERT_TRUE(harness.Workspace().SiteList().InsertSite(true, true, false, -1, 0, typed, std::string(c.given)));
        EXPECT_EQ(harness.Captions(), (std::vector<std::string>{std::string(c.caption), std::string(c.caption)}));
        // Each case overwrites the same file in the shared folder.
        const std::string path = folder.File("addresses.zolx");
        ASSERT_TRUE(harness.Workspace().Session().SaveSessionFile(path));

        TWorkspaceHarness reloaded;
        // A fresh harness loads the file; the captions must survive the save and load unchanged.
        ASSERT_TRUE(reloaded.Workspace().Session().LoadSessionFile(path));
        EXPECT_TRUE(reloaded.UI().dialogs.empty());  // code 0, nothing repaired
        EXPECT_EQ(reloaded.Captions(), harness.Captions());
    }
}

TEST(SiteListTest, AnOptionOverridesTheSettingsEverySiteKeeps)
{
    TWorkspaceHarness harness;
    // Sites copy the option's value when made: both get depth 2 before the option drops to 0, and
    // speed 0 before it rises to 7.
    harness.Set("WalkerDefaultDepthSite", std::int32_t{2});
    harness.Add("http://a.example/");
    harness.Add("http://b.example/");
    harness.Set("WalkerDefaultDepthSite", std::int32_t{0});
    harness.Set("AgentSpeedFactor", std::int32_t{7});
    // The option name matches in any letter case; true means the current value, 0, was written
    // into every site.
    EXPECT_TRUE(harness.Workspace().SiteList().ApplyOptionToSites("walkerdefaultdepthsite"));
    EXPECT_FALSE(harness.Workspace().SiteList().ApplyOptionToSites("AgentSpeedFactor"));  // read again at every walk
    // An unknown name throws instead of returning false.
    EXPECT_THROW(harness.Workspace().SiteList().ApplyOptionToSites("NoSuchOption"), EUnkonwnOptionParameter);
    for (std::size_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const TSiteWalkerCapabilities &settings = harness.Workspace().SiteList().Row(row).site->Capabilities;
        EXPECT_EQ(settings.WalkerDefaultDepthSite, 0);
        EXPECT_EQ(settings.AgentSpeedFactor, 0);  // as it was when the site was made
    }
}

TEST(SiteListTest, ExploreOpensOnlyWebAddresses)
{
    TWorkspaceHarness harness;
    harness.Add("http://a.example/");
    harness.Workspace().SiteList().SelectRow(0, true);
    // Only Explore adds to opened: one entry, the site's address.
    harness.Workspace().SiteList().Explore();
    harness.Workspace().SiteList().ExplorePage();  // no scanned page yet: "-"
    EXPECT_EQ(harness.UI().opened, std::vector<std::string>{"http://a.example/"});
}

}  // namespace

TEST(SiteListTest, FilteredSelectionCommandsActOnlyOnTheRowsShownAndCountThem)
{
    TWorkspaceHarness harness;
    TWorkspace &workspace = harness.Workspace();
    for (int i = 0; i < 12; ++i)
        harness.Add("http://site" + std::to_string(i) + ".example/");
    // Row 0 is selected before the filter and must lose its selection when the filter hides it.
    workspace.SiteList().SelectRow(0, true);
    workspace.SiteList().SetSiteFilter("SITE1");  // letter case ignored: site1, site10, site11
    EXPECT_EQ(workspace.SiteList().ShownRowCount(), 3u);
    EXPECT_FALSE(workspace.SiteList().Row(0).selected) << "a row the filter hides loses its selection";
    // Row 2 (site2) is hidden, so this selection is ignored.
    workspace.SiteList().SelectRow(2, true);
    EXPECT_FALSE(workspace.SiteList().Row(2).selected) << "a hidden row cannot be selected";
    // SelectAll takes only the shown rows 1, 10 and 11.
    workspace.SiteList().SelectAll();
    workspace.Status().RefreshMainWindow();  // as the window does after each command
    EXPECT_EQ(harness.SelectedRows(), (std::vector<std::size_t>{1, 10, 11}));
    // Read after the refresh; Delete is on since shown rows are selected.
    EXPECT_TRUE(workspace.Status().Commands().DeleteSite);

    // Copy and Cut take the shown rows only.
    workspace.SiteList().CopySite();
    const std::string copied = *harness.UI().ClipboardText();
    EXPECT_NE(copied.find("site10"), std::string::npos);
    // site2. with its dot matches only the hidden site2.example row.
    EXPECT_EQ(copied.find("site2."), std::string::npos);

    harness.UI().answers.push_back({kAnswerYes, false});
    // The Yes answers a question that counts both the 3 shown rows to delete and the 9 hidden rows
    // kept; afterwards 12 - 3 = 9 rows remain.
    workspace.SiteList().DeleteSite();
    ASSERT_FALSE(harness.UI().dialogs.empty());
    const std::string question = harness.UI().dialogs.back().content;
    EXPECT_NE(question.find("3 sites will be deleted."), std::string::npos) << question;
    EXPECT_NE(question.find("The 9 sites the filter hides are kept."), std::string::npos) << question;
    EXPECT_EQ(workspace.SiteList().RowCount(), 9u);
    // Clearing the filter shows all 9, and none is selected because the deleted rows held the
    // whole selection.
    workspace.SiteList().SetSiteFilter("");
    EXPECT_EQ(workspace.SiteList().ShownRowCount(), 9u);
    EXPECT_TRUE(harness.SelectedRows().empty());
}

TEST(SiteListTest, SelectionCommandsFollowTheFilterAndAChangeMadeInAView)
{
    TWorkspaceHarness harness;
    TWorkspace &workspace = harness.Workspace();
    harness.Add("http://a.example/");
    harness.Add("http://b.example/");
    // With no row selected, the refreshed commands have editing off.
    workspace.Status().RefreshMainWindow();
    EXPECT_FALSE(workspace.Status().Commands().EditSite);
    // As a click in the list: the selection changes, then the commands follow at once.
    workspace.SiteList().SelectRow(1, true);
    // SelectionChanged recomputes the commands without a full window refresh.
    workspace.SiteList().SelectionChanged();
    EXPECT_TRUE(workspace.Status().Commands().EditSite);
    EXPECT_TRUE(workspace.Status().Commands().CopySite);
    EXPECT_TRUE(workspace.Status().Commands().SelectNone);
    // a.example shows only row 0; the selected row 1 is hidden, so editing goes off while Select
    // all stays on for the shown row.
    workspace.SiteList().SetSiteFilter("a.example");
    EXPECT_FALSE(workspace.Status().Commands().EditSite) << "the filter hid the selected row";
    EXPECT_TRUE(workspace.Status().Commands().SelectAll);
    // A filter that matches no row also turns Select all off.
    workspace.SiteList().SetSiteFilter("nothing");
    EXPECT_FALSE(workspace.Status().Commands().SelectAll);
}

TEST(SiteListTest, ReinjectWithAFilterTakesTheRowsShownAfterACountedQuestion)
{
    TWorkspaceHarness harness;
    for (int i = 0; i < 6; ++i)
        harness.Add("http://" + std::string(i % 2 ? "odd" : "even") + std::to_string(i) + ".example/");
    // Any site dialog the command opens is accepted as it stands.
    harness.UI().siteDialogScript = [](TSiteDialog &) { return true; };
    harness.Workspace().SiteList().SetSiteFilter("odd");
    harness.UI().answers.push_back({kAnswerNo, false});
    // No leaves all six rows; the question counts 3 shown rows to re-inject and 3 hidden rows that
    // go with the session.
    harness.Workspace().SiteList().ReinjectSite();
    EXPECT_EQ(harness.Workspace().SiteList().RowCount(), 6u) << "No keeps the session";
    const std::string question = harness.UI().dialogs.back().content;
    EXPECT_NE(question.find("The 3 sites shown will be re-injected."), std::string::npos) << question;
    EXPECT_NE(question.find("The 3 sites the filter hides leave with the current session."), std::string::npos);
    harness.UI().answers.push_back({kAnswerYes, false});
    // Yes keeps only the shown rows, in their order.
    harness.Workspace().SiteList().ReinjectSite();
    EXPECT_EQ(harness.Captions(),
              (std::vector<std::string>{"http://odd1.example/", "http://odd3.example/", "http://odd5.example/"}));
}

TEST(SiteListTest, OpeningTheSettingsClampsTheLimitsEvenWhenCancelled)
{
    TWorkspaceHarness harness;
    // The allowed limits, 50 sites and depth 10, bound each site's own values.
    harness.Set("WalkerAllowedMaxSite", std::int32_t{50});
    harness.Set("WalkerAllowedDepthSite", std::int32_t{10});
    harness.Add("http://a.example/");
    // A reference into the row's settings, raised above the limits to 80 and 15 so the clamp can
    // be seen.
    TSiteWalkerCapabilities &settings = harness.Workspace().SiteList().Row(0).site->Capabilities;
    settings.WalkerDefaultMaxSite = 80;
    settings.WalkerDefaultDepthSite = 15;
    harness.Workspace().SiteList().SelectRow(0, true);
    harness.UI().siteDialogScript = [](TSiteDialog &) { return false; };  // Cancel
    // Opening the edit dialog clamps the row's values to 50 and 10 before the dialog returns, so
    // even a Cancel leaves them clamped.
    harness.Workspace().SiteList().EditSite();
    EXPECT_EQ(settings.WalkerDefaultMaxSite, 50);
    EXPECT_EQ(settings.WalkerDefaultDepthSite, 10);
    EXPECT_EQ(harness.Workspace().SiteList().Sites(false).front().settings.WalkerDefaultMaxSite, 50)
        << "a session saved now holds the clamped value";
}
