#include "workspace/StartupChecks.h"

#include "config/MRUList.h"
#include "config/Options.h"
#include "i18n/Messages.h"
#include "platform/Version.h"
#include "forms/UserInterface.h"
#include "workspace/Workspace.h"

namespace skiffmark {

namespace {

constexpr int kRecommendedScreenWidth = 1280;

} // namespace

TStartupPlan PlanStartupChecks(const TOptions &options, const TStartupFacts &facts, bool hasRecentSession)
{
    TStartupPlan plan;
    plan.resolutionWarning = facts.screenWidth < kRecommendedScreenWidth;
    plan.monoProcessorWarning = options.Boolean("AlertOnMonoProcessor");
    plan.tlsError = !facts.tlsAvailable;
    const bool sameVersion = options.String("Version") == FullVersion();
    plan.silentUpdateCheck = sameVersion && options.Boolean("AutoUpdate");
    plan.firstStartOfVersion = !sameVersion;
    plan.openLastSession = options.Boolean("AutoOpenSession") && hasRecentSession;
    return plan;
}

TStartupPlan RunStartupChecks(TWorkspace &workspace, TOptions &options, TUserInterface &ui, const TStartupFacts &facts,
                              const TStartupActions &actions)
{
    const TStartupPlan plan = PlanStartupChecks(options, facts, options.RecentSessions().Count() > 0);
    SetScreenSize(facts.screenWidth, facts.screenHeight);
    if (plan.resolutionWarning) {
        TTaskDialog dialog;
        dialog.title = MessageText(5063);
        dialog.instruction = MessageText(5071);
        dialog.content = MessageText(5072);
        ui.ShowTaskDialog(dialog);
    }
    if (plan.monoProcessorWarning) {
        TTaskDialog dialog;
        dialog.title = MessageText(3145);
        dialog.instruction = MessageText(5069);
        dialog.content = MessageText(5070);
        dialog.icon = TDialogIcon::Warning;
        const bool asks = options.Boolean("CheckForAlert");
        if (asks)
            dialog.verificationText = MessageText(62);
        const TDialogAnswer answer = ui.ShowTaskDialog(dialog);
        if (asks)
            options.SetParameter("AlertOnMonoProcessor", !answer.verificationChecked);
    }
    if (plan.tlsError) {
        options.SetParameter("AgentHandleSSL", false);
        TTaskDialog dialog;
        dialog.title = MessageText(3100);
        dialog.instruction = MessageText(3099);
        dialog.content = MessageText(3098);
        dialog.icon = TDialogIcon::Error;
        ui.ShowTaskDialog(dialog);
    }
    options.UpdateVersion(FullVersion());
    if (plan.silentUpdateCheck && actions.silentUpdateCheck)
        actions.silentUpdateCheck();
    if (plan.firstStartOfVersion && actions.afterInstallation)
        actions.afterInstallation();
    if (plan.openLastSession)
        workspace.Session().OpenLastSessionAtStartUp();
    workspace.Status().RefreshMainWindow();
    return plan;
}

} // namespace skiffmark
