// Walks one site in a test: the option store on a temporary hive, the rule
// lists and catalogues, and a recording stand-in for the session that serves
// the walker's calls on the test's thread.
#pragma once

#include "core/config/Options.h"
#include "core/crawl/SiteItem.h"
#include "core/crawl/SiteWalker.h"
#include "core/crawl/WalkerHost.h"
#include "core/platform/GuiLoop.h"
#include "core/platform/SecretStore.h"
#include "support/TempHive.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace skiffmark::test {

class TRecordingHost final : public TWalkerHost {
public:
    TGuiSync &GuiSync() override { return m_loop; }
    void AppendLog(const std::vector<std::string> &lines) override;
    bool InsertSite(const std::string &url, std::uint8_t level, const TSiteWalkerCapabilities &settings) override;
    void AddFoundItems(const TFoundItems &found, std::vector<std::uint32_t> &madeRows) override;
    bool AddFoundItem(const std::string &link, const std::string &pageURL, std::int32_t category,
                      std::uint8_t linkSource = 0);
    void NoteRobotsRefusal(const std::string &url, const std::string &reason) override { robotsRefusals[url] = reason; }

    TGuiLoop &Loop() { return m_loop; }

    struct TInsertedSite {
        std::string url;
        int level;
    };
    struct TResultRow {
        std::string link;
        std::int32_t category;
        std::string pages;
        std::uint8_t linkSource = 0;  // a TLinkSource, of the row's first page
    };
    std::vector<std::string> log;
    std::vector<TInsertedSite> insertedSites;
    std::vector<TResultRow> rows;
    std::map<std::string, std::string> robotsRefusals;  // address: why
    bool acceptSites = true;

    bool LogHas(const std::string &text) const;
    const TResultRow *Row(const std::string &link) const;

private:
    TGuiLoop m_loop;
    std::map<std::string, std::vector<std::size_t>> m_rowsByLink;
};

class TSiteRowRecorder final : public TSiteRowView {
public:
    void ShowSite(const TSiteRowCells &cells, int imageIndex) override
    {
        last = cells;
        images.push_back(imageIndex);
    }
    TSiteRowCells last;
    std::vector<int> images;
};

class TWalkHarness {
public:
    // Options for quick tests: no pauses, every log line, no reported site
    // walked, robots.txt not asked for.
    TWalkHarness();

    TOptions &Options() { return *m_options; }
    void Set(const char *name, TOptionValue value) { m_options->SetParameter(name, std::move(value)); }
    template <typename T, typename V>
    void Set(TOptionKey<T> key, V &&value)
    {
        m_options->SetParameter(key, std::forward<V>(value));
    }

    // A site as the session makes it, from the current options.
    std::shared_ptr<TSiteItem> MakeSite(const std::string &url, std::uint8_t level = 0);
    // Walks the site to its end (or gives up after timeout); returns the walk time.
    // The timeout only guards against a hang: far beyond any walk of a test.
    std::chrono::milliseconds Walk(const std::shared_ptr<TSiteItem> &site, TRecordingHost &host,
                                   std::chrono::seconds timeout = std::chrono::seconds(600));
    // Starts the walk and returns its walker without waiting.
    std::shared_ptr<TSiteWalker> Start(const std::shared_ptr<TSiteItem> &site, TRecordingHost &host);
    static void WaitForEnd(TRecordingHost &host, std::chrono::seconds timeout);

    // What the walks started from now on measure time on (null: the steady
    // clock), and answer their requests with (empty: the network).
    const TClock *clock = nullptr;
    THttpAgentFactory agentFactory;

    TSiteRowRecorder row;

private:
    TTempHive m_hive;
    TMemorySecretStore m_secrets;
    std::unique_ptr<TOptions> m_options;
};

}  // namespace skiffmark::test
