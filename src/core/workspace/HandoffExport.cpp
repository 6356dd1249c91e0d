// "Seeds and URL filters": the session handed to a distributed crawler.
#include "core/workspace/Exporter.h"

#include "core/config/Options.h"
#include "core/export/Handoff.h"
#include "core/i18n/Messages.h"
#include "core/rules/ExtensionManager.h"
#include "core/rules/RuleLists.h"
#include "core/text/Format.h"
#include "core/workspace/RunOptions.h"
#include "core/workspace/Workspace.h"

#include <filesystem>

namespace skiffmark {

namespace {

constexpr int kHandoffFolderTitle = 6207;

}  // namespace

THandoffSession TExporter::HandoffSession() const
{
    THandoffSession session;
    session.sites = m_workspace.SiteList().Sites(false);
    // What this run walks with: options given for the run win over each site's own.
    if (m_workspace.m_runOptions) {
        for (auto &site : session.sites)
            m_workspace.m_runOptions->ApplyToSite(site.settings);
    }
    session.urlFilterMode = m_options.Integer(Opt::FinderURLIEMode);
    session.urlInclusion = &RuleList(TRuleListId::URLInclusionList);
    session.urlExclusion = &RuleList(TRuleListId::URLExclusionList);
    session.catalogue = ExtensionManager();
    // The file's name alone: the folders it sits in are nobody else's business.
    session.origin = std::filesystem::path(m_workspace.Session().SessionFileName()).filename().string();
    return session;
}

bool TExporter::ExportHandoff(const std::string &directory)
{
    const auto target =
        directory.empty() ? ChooseExportFolder(kHandoffFolderTitle) : std::optional<std::string>(directory);
    if (!target)
        return false;
    const THandoffSession session = HandoffSession();
    THandoffSummary summary;
    THandoffProblem problem;
    TExportResult result;
    m_workspace.Status().RunBusy(&TActivityFlags::Exporting, [&] {
        result.code = WriteHandoff(*target, session, &summary, &problem);
        result.errorNumber = problem.errorNumber;
    });
    if (result.code != kExportOk) {
        // The dialog names what failed: the folder, or the file in it.
        ShowExportError(problem.path.empty() ? *target : problem.path, result);
        return false;
    }
    std::vector<std::string> lines;
    lines.push_back(
        FormatText(MessageText(Msg::HandoffWritten),
                   {*target, static_cast<std::int64_t>(summary.seeds), static_cast<std::int64_t>(summary.rulesWritten),
                    static_cast<std::int64_t>(summary.rulesSkipped.size())}));
    for (const auto &rule : summary.rulesSkipped)
        lines.push_back(FormatText(MessageText(Msg::RuleOnlyComment), {rule.name, rule.expression, rule.reason}));
    m_workspace.AppendLog(lines);
    return true;
}

}  // namespace skiffmark
