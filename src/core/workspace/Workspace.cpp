// The wiring of the workspace's rooms, and the walkers' entries: sites they
// report, results, log, and what the results lead to (their pages, their
// explanation).
#include "core/workspace/Workspace.h"

#include "core/config/Options.h"
#include "core/crawl/LinkChecker.h"
#include "core/crawl/LinkSource.h"
#include "core/crawl/LinkVerdict.h"
#include "core/crawl/SiteWalker.h"
#include "core/i18n/Messages.h"
#include "core/text/Format.h"
#include "core/workspace/OpenableAddress.h"
#include "core/workspace/RunOptions.h"

namespace skiffmark {

TWorkspace::TWorkspace(TOptions &options, TUserInterface &ui, TGuiSync &guiSync, TMessagePump &pump)
    : m_options(options), m_ui(ui), m_guiSync(guiSync), m_pump(pump), m_siteList(*this), m_runController(*this),
      m_session(*this), m_exporter(*this), m_status(*this)
{
    m_session.ResetSession();
}

TWorkspace::~TWorkspace()
{
    // Walkers call back into this object: they are let go, and the calls some
    // of them are already waiting on are served before this object goes.
    for (const auto &row : m_siteList.Rows()) {
        if (auto walker = row->site->Walker())
            walker->Detach();
    }
    m_runController.WaitForWalkerThreads(std::chrono::seconds(10));
}

void TWorkspace::ClearContents()
{
    StopLinkChecks();
    m_results.Clear();
    m_robotsRefusals.clear();
    m_siteList.Clear();
    m_log.Clear();
}

bool TWorkspace::InsertSite(const std::string &url, std::uint8_t level, const TSiteWalkerCapabilities &settings)
{
    if (!m_runOptions)
        return m_siteList.InsertSite(false, false, false, -1, level, settings, url);
    // The walker's settings carry this run's options: the new site keeps the settings file's.
    TSiteWalkerCapabilities own = settings;
    m_runOptions->RestoreSiteDefaults(own);
    return m_siteList.InsertSite(false, false, false, -1, level, own, url);
}

// --- Results and log ----------------------------------------------------------------

void TWorkspace::NoteRobotsRefusal(const std::string &url, const std::string &reason)
{
    m_robotsRefusals[url] = reason;
}

bool TWorkspace::AddFoundItem(std::string_view link, std::string_view pageURL, std::int32_t category,
                              std::uint8_t linkSource)
{
    return m_results.AddFoundItem(link, pageURL, category, linkSource);
}

void TWorkspace::AppendLog(const std::vector<std::string> &lines)
{
    for (const auto &line : lines)
        m_log.Append(line);
}

void TWorkspace::OpenFoundOnPage(std::size_t row, std::size_t page)
{
    if (row >= m_results.Count())
        return;
    const std::vector<std::string_view> pages = m_results.SourcePages(row);
    if (page < pages.size() && MayOpenAddress(std::string(pages[page])))
        m_ui.OpenAddress(std::string(pages[page]));
}

bool TWorkspace::CopyTextLines(const std::vector<std::string_view> &lines)
{
    std::string text;
    for (const std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return !lines.empty() && m_ui.SetClipboardText(text);
}

void TWorkspace::OpenResultSource(std::size_t row)
{
    if (row >= m_results.Count())
        return;
    // The text of the source list before its first "|".
    const std::string_view firstSource = m_results.FirstSource(row);
    const std::string first(firstSource.substr(0, firstSource.find('|')));
    if (MayOpenAddress(first))
        m_ui.OpenAddress(first);
}

void TWorkspace::ExplainResult(std::size_t row)
{
    if (row >= m_results.Count())
        return;
    const std::string_view firstSource = m_results.FirstSource(row);
    const std::string page(firstSource.substr(0, firstSource.find('|')));
    const std::string item(m_results.Item(row));
    const TLinkExplanation explanation = ExplainLink(TSiteWalkerCapabilities::Create(m_options), page, item);
    TTaskDialog dialog;
    dialog.title = MessageText(Msg::WhyThisAddress);
    dialog.instruction = item;
    // A dialog's content writes its line breaks as a backslash and an n.
    std::string text = ExplanationText(explanation);
    const std::string_view source = LinkSourceName(static_cast<TLinkSource>(m_results.LinkSource(row)));
    if (!source.empty())
        text += "\n" + FormatText(MessageText(Msg::FoundIn), {std::string(source)});
    if (const auto refusal = m_robotsRefusals.find(item); refusal != m_robotsRefusals.end())
        text += "\n\n" + refusal->second;
    std::string content;
    for (const char c : text + "\n\n" + MessageText(Msg::VerdictCurrentOptions))
        content += c == '\n' ? std::string("\\n") : std::string(1, c);
    dialog.content = content;
    m_ui.ShowTaskDialog(dialog);
}

}  // namespace skiffmark
