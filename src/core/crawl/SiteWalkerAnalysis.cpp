// Page analysis, the routing of found links to the frontier or to new sites,
// and the classification and hand-over of collected links.
#include "core/crawl/HostName.h"
#include "core/crawl/LinkVerdict.h"
#include "core/crawl/PageAnalysis.h"
#include "core/crawl/SiteWalker.h"
#include "core/crawl/URIScheme.h"
#include "core/crawl/WalkerHost.h"
#include "core/i18n/Messages.h"
#include "core/platform/GuiLoop.h"
#include "core/platform/Random.h"
#include "core/rules/ProtocolCatalogue.h"
#include "core/rules/RuleLists.h"
#include "core/text/StringUtil.h"
#include "core/text/TextHash.h"

namespace skiffmark {

void TSiteWalker::AnalysePage()
{
    // Adapter that lets the page analysis ask whether to stop and hands its findings back to the
    // walker while the text is read.
    struct TEvents final : TPageAnalysisEvents {
        TSiteWalker &walker;
        explicit TEvents(TSiteWalker &owner) : walker(owner) {}
        bool StopRequested() const override { return walker.StopRequested(); }
        void RulesApplied(bool accepted, bool collectLinks) override
        {
            // Set during the analysis so that links found later in the same page are recorded, or
            // counted as ignored, under the new choice.
            walker.m_page.accepted = accepted;
            walker.m_collectLinks = collectLinks;
        }
        void StepBegins(int message) override { walker.LogDetail(walker.CurrentURL() + MessageText(message)); }
        void DocumentBaseFound(const std::string &href) override
        {
            // Later links resolve against this declared base; RouteLink reads it from the context.
            walker.m_pageContext.documentBase = TURI::Parse(href);
        }
        void LinkFound(const std::string &value) override { walker.RouteLink(value); }
        void LinkFoundIn(const std::string &value, TLinkSource source) override
        {
            // Sources are kept only where the site asks for the modern ones.
            walker.RouteLink(value, walker.m_workSettings.ModernLinkSources ? source : TLinkSource::Unknown);
        }
        void RuleGaveUp(const TRuleGaveUp &rule) override { walker.LogRulesThatGaveUp({rule}); }
    } events(*this);

    // Refreshes the context when the current URL changed; the base is cleared anyway, since a page
    // fetched again under the same URL keeps its context and must declare its base anew.
    PageContext();
    m_pageContext.documentBase.reset();  // until the page names one
    TPageVerdict verdict;
    verdict.accepted = m_page.accepted;
    if (IsFetchedStyleSheet())
        AnalyseStyleSheetText(m_source, m_workSettings, m_level, verdict, events);
    else
        AnalysePageText(m_source, m_workSettings, m_level, verdict, events, m_clock);
    // The final verdict overrides what RulesApplied set during the analysis.
    m_page.accepted = verdict.accepted;
    m_collectLinks = verdict.collectLinks;
    // A refused page is counted and leaves m_firstPage set, so the walk may still end with the
    // first page's status.
    if (!m_page.accepted) {
        std::lock_guard guard(m_stateLock);
        ++m_counters.PagesRefused;
        return;
    }
    // Called before m_firstPage is cleared, so in furtive mode the referer becomes the start URL
    // after the first accepted page.
    ChangeRefererAfterPage();
    m_firstPage = false;
}

bool TSiteWalker::IsFetchedStyleSheet() const
{
    return m_workSettings.ModernLinkSources && IsStyleSheetType(m_lastResponse.contentType);
}

const TURISchemeContext &TSiteWalker::PageContext()
{
    const std::string page = CurrentURL();
    // A context without rules is rebuilt as well as one for another page.
    if (page != m_pageContext.pageURL || !m_pageContext.rules) {
        m_pageContext.pageURL = page;
        m_pageContext.pageBase = ParseURI(page);
        m_pageContext.documentBase.reset();
        m_pageContext.rules = &m_scriptedLinkRules;
    }
    return m_pageContext;
}

void TSiteWalker::RouteLink(const std::string &value, TLinkSource source)
{
    const TURISchemeContext &context = PageContext();
    const std::string &page = context.pageURL;
    const TURI *documentBase = context.documentBase ? &*context.documentBase : nullptr;
    // Resolved against the page and, when the page declared one, its document base.
    const TURI link = ResolveLink(value, true, context.pageBase, m_scriptedLinkRules, documentBase);
    // Plain same-site links go to the frontier; same-site scripted redirects are reported as sites
    // only when the site handles them, else dropped; other sites are reported unless
    // WalkerNoEvasion is set.
    if (link.SameSite) {
        if (!link.ScriptedRedirect)
            QueueLink(link, value, page, source);
        else if (m_workSettings.AgentHandleScriptedRedirects)
            ReportSite(link, value, page, source);
    } else if (!m_workSettings.WalkerNoEvasion) {
        ReportSite(link, value, page, source);
    }
}

void TSiteWalker::ChangeRefererAfterPage()
{
    const TSiteWalkerCapabilities &settings = m_workSettings;
    // The client lock keeps a rebuild or a cut-off from freeing the client meanwhile; with no
    // client the referer is left alone.
    std::lock_guard guard(m_clientLock);
    if (!m_httpClient)
        return;
    if (m_firstPage && settings.AgentFurtiveMode)
        m_httpClient->SetReferer(m_startURL);
    // When Random(5) + 1 is a multiple of 5, a page from the frontier becomes the referer; an
    // empty answer leaves the referer as it was.
    if (settings.AgentHumanBehaviour && settings.AgentFurtiveMode && (Random(5) + 1) % 5 == 0) {
        const std::string url = m_frontier.RandomURL();
        if (!url.empty())
            m_httpClient->SetReferer(url);
    }
}

void TSiteWalker::RecordFoundLink(std::string_view rawLink, std::string_view pageURL, TLinkSource source)
{
    std::lock_guard guard(m_stateLock);
    // With collection off, the link is only counted as ignored.
    if (!m_collectLinks) {
        ++m_counters.LinksIgnored;
        return;
    }
    m_foundLinks.Record(rawLink, pageURL, source);
}

bool TSiteWalker::QueuePage(const TURI &uri, std::string_view rawLink, std::string_view pageURL)
{
    return QueueLink(uri, rawLink, pageURL, TLinkSource::Unknown);
}

bool TSiteWalker::QueueLink(const TURI &uri, std::string_view rawLink, std::string_view pageURL, TLinkSource source)
{
    if (StopRequested())
        return false;
    // Recorded before the frontier decides, so a link refused below is still recorded or counted
    // as ignored.
    RecordFoundLink(rawLink, pageURL, source);
    bool added = false;
    // The result tells whether the frontier accepted the link, not whether it was new.
    return AdmitToFrontier(uri, rawLink, added);
}

bool TSiteWalker::AdmitToFrontier(const TURI &uri, std::string_view rawLink, bool &appended)
{
    // Refused and counted below: schemes from FTP on, URIs that are not web addresses, https when
    // the site doesn't handle SSL, and hosts with no ASCII form.
    const TSiteWalkerCapabilities &settings = m_workSettings;
    // Links with other schemes (mailto:, javascript:, ...) stay on the page, and end here.
    if (SchemeIndexOf(rawLink) >= kSchemeFtp || !uri.IsWebAddress() ||
        (EqualsIgnoringCase(uri.Protocol, "https") && !settings.AgentHandleSSL)) {
        std::lock_guard guard(m_stateLock);
        ++m_counters.PagesRefused;
        return false;
    }
    if (!HostCanBeReached(uri)) {
        std::lock_guard guard(m_stateLock);
        ++m_counters.PagesRefused;
        return false;
    }
    // A rejected extension is refused without being counted.
    if (settings.ScannerExtensionFilter && HasRejectedExtension(uri.Document))
        return false;
    // A redirect target skips the depth test and doesn't count against the page limit, yet a limit
    // already reached still refuses it.
    const bool following = m_followingRedirect;
    // Depth relative to the root: root at depth 1 and a link at depth 3 give 2, admitted only when
    // WalkerDefaultDepthPage is above 2; links above the root give a negative depth and are
    // refused.
    const std::int32_t depth = uri.Depth - m_rootURI.Depth;
    std::string added;
    {
        std::lock_guard guard(m_stateLock);
        if (m_pagesAdded >= settings.WalkerDefaultMaxPage)
            return false;
        if (!following && !(depth >= 0 && depth < settings.WalkerDefaultDepthPage))
            return false;
        const std::string url = uri.FullForm(true, false);
        // A page already known is not appended again, yet the call still returns true; the log
        // line is written only for a new page, outside the lock.
        if (m_frontier.AppendIfUnknown(url)) {
            added = url;
            if (!following) {
                ++m_pagesAdded;
                ++m_counters.PagesQueued;
            }
        }
    }
    appended = !added.empty();
    if (appended)
        LogDetail(MessageText(Msg::LogAddedPage) + added);
    return true;
}

bool TSiteWalker::HostCanBeReached(const TURI &uri)
{
    const TAsciiHost ascii = AsciiHostName(uri.Host);
    if (!ascii.Converted())
        LogDetail(uri.FullForm(true, false) + MessageText(Msg::LogError) + "\"HostName : " + ascii.error + "\"");
    return ascii.Converted();
}

void TSiteWalker::ReportSite(const TURI &uri, std::string_view rawLink, std::string_view pageURL, TLinkSource source)
{
    if (StopRequested())
        return;
    // Recorded even when the site ends up not reported.
    RecordFoundLink(rawLink, pageURL, source);
    if (!HostCanBeReached(uri))
        return;
    const std::string url = uri.FullForm(true, false);
    const bool following = m_followingRedirect;
    bool allowed = false;
    {
        std::lock_guard guard(m_stateLock);
        // A redirect target skips the site limit but not the level limit.
        allowed = (following || m_sitesAdded < m_workSettings.WalkerDefaultMaxSite) &&
                  m_level < m_workSettings.WalkerDefaultDepthSite;
    }
    if (!allowed)
        return;
    // A redirect's site stays at this walker's level; any other goes one deeper. With
    // WalkerDefaultDepthSite 2, a level-0 walker reports level-1 sites, a level-1 walker level-2
    // ones, and a level-2 walker none.
    const auto level = static_cast<std::uint8_t>(following ? m_level : m_level + 1);
    // The new site gets its own copy of the settings to take to the GUI thread.
    const TSiteWalkerCapabilities settings = m_workSettings.Clone();
    bool inserted = false;
    try {
        // inserted is read after RunOnGuiThread returns, through the reference the lambda
        // captured.
        RunOnGuiThread([&] { inserted = m_host.InsertSite(url, level, settings); });
    } catch (...) {
        return;  // a failed report does not stop the page
    }
    // A site that was not inserted is neither counted nor logged.
    if (!inserted)
        return;
    if (!following) {
        std::lock_guard guard(m_stateLock);
        ++m_sitesAdded;
        ++m_counters.SitesDetected;
    }
    LogDetail(MessageText(Msg::LogAddedSite) + url);
}

void TSiteWalker::HandleRedirect(bool rebuildClient)
{
    // OnRedirect left the target as the current URL; it is resolved against the requested page's
    // URI.
    const TURI target = ResolveLink(CurrentURL(), true, ParseURI(m_requestedURL), m_scriptedLinkRules);
    m_page.redirectTarget = target.FullForm(true, false);
    // From here queued and reported links count as redirect targets, free of the depth and count
    // limits.
    m_followingRedirect = true;
    if (target.SameSite) {
        QueuePage(target, CurrentURL(), m_requestedURL);
        // A same-site redirect counts as getting past the first page.
        m_firstPage = false;
    } else {
        ReportSite(target, std::string_view(), std::string_view());
    }
    // The current URL goes back to the requested page, for the logs and the page context.
    SetCurrentURL(m_requestedURL);
    if (rebuildClient)
        BuildHttpClient();
    // The redirect's body is not analysed.
    m_source.clear();
}

void TSiteWalker::HandOverLink(const std::string &text, bool unwrap, THandOver &handOver)
{
    // Texts of one character or none are dropped without counting as ignored.
    if (StopRequested() || text.size() <= 1)
        return;
    const TSiteWalkerCapabilities &settings = m_workSettings;
    TURIScheme scheme(settings.AcceptedPrototypes, unwrap, text, settings.AcceptedTypes, &PageContext());
    const std::int32_t category = scheme.GetCategory();
    const std::string link = scheme.GetLink();
    // The recursion goes one level at most, since the inner call does not unwrap.
    if (unwrap && scheme.ScriptedRedirect)
        HandOverLink(text, false, handOver);  // the wrapping link as written comes first
    std::vector<TRuleGaveUp> gaveUp;
    const bool accepted = JudgeURLRules(settings.FinderURLIEMode, link, gaveUp).accepted;
    LogRulesThatGaveUp(gaveUp);
    // Kept only when the URL rules accept it, the link is not empty and the scheme gave a
    // category; anything else counts as ignored.
    if (accepted && !link.empty() && category != -1)
        handOver.links.push_back({link, category});
    else
        ++handOver.ignored;
}

void TSiteWalker::ClassifyFoundLinks()
{
    if (StopRequested())
        return;
    TFoundLinks found;
    {
        std::lock_guard guard(m_stateLock);
        // Swapped out under the lock, so the GUI thread may go on recording into an empty set
        // while this one is classified without the lock.
        found.Swap(m_foundLinks);
    }
    // The same text gives the same links: each distinct one is classified once.
    std::vector<THandOver> handOvers(found.DistinctCount());
    std::vector<bool> classified(found.DistinctCount(), false);
    int ignored = 0;
    std::size_t handed = 0;
    // Totals are added per meeting: a text met three times that gives two links hands over six.
    for (const std::uint32_t distinct : found.Meetings()) {
        if (!classified[distinct]) {
            HandOverLink(found.Text(distinct), true, handOvers[distinct]);
            classified[distinct] = true;
        }
        ignored += handOvers[distinct].ignored;
        handed += handOvers[distinct].links.size();
    }
    {
        std::lock_guard guard(m_stateLock);
        m_counters.LinksIgnored += ignored;
    }
    // With no links, the GUI thread is not called.
    if (handed == 0)
        return;
    // One call to the GUI thread carries the whole page, in order, each link
    // with its hash worked out here.
    const std::string page = CurrentURL();
    TFoundItems batch;
    batch.pageURL = page;
    batch.pageHash = HashText(page);
    batch.items.reserve(handed);
    // The checking settings are snapshotted once per walk and shared by every batch after.
    if (m_workSettings.CheckCollectedLinks && !m_checkSettings)
        m_checkSettings = std::make_shared<const TSiteWalkerCapabilities>(m_workSettings.Clone());
    batch.checkSettings = m_checkSettings;
    std::vector<std::vector<std::uint64_t>> hashes(handOvers.size());
    // Which links the walker will fetch itself: asked only when they are checked.
    const bool told = m_workSettings.CheckCollectedLinks;
    const std::vector<std::uint32_t> &meetings = found.Meetings();
    for (std::size_t meeting = 0; meeting < meetings.size(); ++meeting) {
        const std::uint32_t distinct = meetings[meeting];
        const auto &links = handOvers[distinct].links;
        auto &linkHashes = hashes[distinct];
        // A distinct text's hashes are worked out at its first meeting; later meetings reuse them.
        if (linkHashes.size() != links.size()) {
            for (const auto &item : links)
                linkHashes.push_back(HashText(item.link));
        }
        // The source is read per meeting, since the same text may appear in different tags.
        const auto source = static_cast<std::uint8_t>(found.SourceOf(meeting));
        // Each item tells whether the frontier already knows its link, asked only when links are
        // checked; otherwise false.
        for (std::size_t i = 0; i < links.size(); ++i)
            batch.items.push_back(
                {links[i].link, linkHashes[i], links[i].category, source, told && m_frontier.Knows(links[i].link)});
    }
    std::vector<std::uint32_t> madeRows;
    RunOnGuiThread([&] {
        // A stop asked for before the call ran leaves madeRows empty, and nothing is added.
        if (StopRequested())
            return;
        m_host.AddFoundItems(batch, madeRows);
    });
    if (madeRows.empty())
        return;
    {
        std::lock_guard guard(m_stateLock);
        // madeRows holds indexes into batch.items for the rows made; only those are counted and,
        // at log level 2, logged.
        m_counters.ItemsFound += static_cast<std::int32_t>(madeRows.size());
    }
    if (m_logLevel == 2) {
        for (const std::uint32_t index : madeRows)
            Log(MessageText(Msg::LogDetectedUrl) + std::string(batch.items[index].item));
    }
}

}  // namespace skiffmark
