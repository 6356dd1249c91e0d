// Sitemaps in the walk: after robots.txt and before the first page, the
// sitemaps of the site's origin are read and the pages they list join the
// frontier as links of the start page would.
#include "core/crawl/RobotsFile.h"
#include "core/crawl/SiteWalker.h"
#include "core/crawl/SitemapReader.h"
#include "core/i18n/Messages.h"
#include "core/text/Format.h"
#include "core/text/Gunzip.h"

namespace skiffmark {

namespace {

// Where a site without Sitemap lines keeps its sitemap: next to robots.txt.
std::string DefaultSitemapURL(const std::string &robotsURL)
{
    return robotsURL.substr(0, robotsURL.rfind('/') + 1) + "sitemap.xml";
}

std::int64_t Count(std::size_t count)
{
    return static_cast<std::int64_t>(count);
}

}  // namespace

void TSiteWalker::TakeSitemaps()
{
    m_sitemapOrigin = RobotsFileURLOf(m_startURL);
    if (m_sitemapOrigin.empty())
        return;
    std::vector<std::string> sitemaps;
    // A site that ignores robots.txt does not ask for it: its sitemap is the usual one.
    if (m_workSettings.RobotsMode != kRobotsIgnore)
        sitemaps = RobotsPolicyAt(m_sitemapOrigin).sitemaps;
    if (sitemaps.empty())
        sitemaps.push_back(DefaultSitemapURL(m_sitemapOrigin));
    for (const std::string &address : sitemaps) {
        if (StopRequested() || PageLimitReached())
            break;
        ReadSitemapAt(address, false);
    }
    FlushLog();
}

void TSiteWalker::ReadSitemapAt(const std::string &address, bool listedByIndex)
{
    if (!m_sitemapsAsked.insert(address).second)
        return;
    // Sitemaps only speak for their own origin.
    if (RobotsFileURLOf(address) != m_sitemapOrigin) {
        LogSummary(address + MessageText(Msg::LogSitemapOtherOrigin));
        return;
    }
    if (m_workSettings.RobotsMode == kRobotsObey &&
        !RobotsPolicyAt(m_sitemapOrigin).Verdict(RobotsPathOf(address)).allowed) {
        LogSummary(address + MessageText(Msg::LogSitemapRobotsRefused));
        return;
    }
    std::string text;
    bool cut = false;
    bool damaged = false;
    if (!FetchSitemap(address, text, cut, damaged))
        return;
    const TSitemapDocument document = ReadSitemap(text, kSitemapMaxEntries);
    std::string().swap(text);
    if (document.kind == TSitemapKind::NotSitemap) {
        LogSummary(address + MessageText(Msg::LogNotASitemap));
        return;
    }
    if (cut)
        LogSummary(address +
                   FormatText(MessageText(Msg::LogSitemapSizeCut), {Count(kSitemapMaxBytes / (1024 * 1024))}));
    if (document.entriesCut)
        LogSummary(address + FormatText(MessageText(Msg::LogSitemapEntriesCut), {Count(kSitemapMaxEntries)}));
    if ((damaged || document.damaged) && !cut)
        LogSummary(address + FormatText(MessageText(Msg::LogSitemapDamaged), {Count(document.locations.size())}));
    if (document.kind == TSitemapKind::Index) {
        // Indexes nest one level only.
        if (listedByIndex) {
            LogSummary(address + MessageText(Msg::LogSitemapIndexNested));
            return;
        }
        LogSummary(address + FormatText(MessageText(Msg::LogSitemapIndexRead), {Count(document.locations.size())}));
        for (const std::string &sitemap : document.locations) {
            if (StopRequested() || PageLimitReached())
                break;
            ReadSitemapAt(sitemap, true);
        }
        return;
    }
    std::size_t taken = 0;
    for (const std::string &location : document.locations) {
        if (StopRequested() || PageLimitReached())
            break;
        if (TakeSitemapPage(location))
            ++taken;
    }
    LogSummary(address +
               FormatText(MessageText(Msg::LogSitemapRead), {Count(taken), Count(document.locations.size())}));
    FlushLog();
}

bool TSiteWalker::FetchSitemap(const std::string &address, std::string &text, bool &cut, bool &damaged)
{
    THttpAgent *client = nullptr;
    {
        std::lock_guard guard(m_clientLock);
        client = m_httpClient.get();
    }
    m_askingSitemap = true;
    THttpResponse response = client->GetPrefix(address, kSitemapMaxBytes, kRobotsMaxRedirects);
    m_askingSitemap = false;
    const bool answered = response.error == THttpError::None || response.error == THttpError::Protocol;
    if (!answered || response.code / 100 != 2) {
        const std::string why = answered ? std::to_string(response.code)
                                         : std::string(HttpErrorName(response.error)) + " : " + response.errorMessage;
        LogSummary(address + FormatText(MessageText(Msg::LogSitemapUnavailable), {why}));
        return false;
    }
    cut = response.bodyOverLimit;
    // A .gz file comes as it is stored; a body the server compressed on the
    // way was already decoded by the client.
    if (LooksGzipped(response.body)) {
        TGunzipResult inflated = Gunzip(response.body, kSitemapMaxBytes);
        std::string().swap(response.body);
        text = std::move(inflated.text);
        cut = cut || inflated.cut;
        damaged = inflated.damaged && !cut;
        return true;
    }
    text = std::move(response.body);
    return true;
}

bool TSiteWalker::TakeSitemapPage(const std::string &location)
{
    // As a link of the start page: the same site only, through the frontier's checks.
    const TURI page = ResolveLink(location, false, m_rootURI);
    if (!page.SameSite)
        return false;
    bool appended = false;
    return AdmitToFrontier(page, location, appended) && appended;
}

bool TSiteWalker::PageLimitReached() const
{
    std::lock_guard guard(m_stateLock);
    return m_pagesAdded >= m_workSettings.WalkerDefaultMaxPage;
}

}  // namespace skiffmark
