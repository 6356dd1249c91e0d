/*
 * Decides the checks that run once the main window is up, then carries them out in order.
 * PlanStartupChecks reads the options and the window's facts into a plan before anything changes.
 * RunStartupChecks shows the warning and error dialogs through the user interface and writes the
 * answers back to the options. It then stores the current version, calls the optional update or
 * after-installation step, and may reopen the last session. It ends with a full refresh of the
 * main window.
 */
#include "core/workspace/StartupChecks.h"

#include "core/config/MRUList.h"
#include "core/config/Options.h"
#include "core/forms/UserInterface.h"
#include "core/i18n/Messages.h"
#include "core/platform/Version.h"
#include "core/workspace/Workspace.h"

namespace skiffmark {

namespace {

constexpr int kRecommendedScreenWidth = 1280;

}  // namespace

TStartupPlan PlanStartupChecks(const TOptions &options, const TStartupFacts &facts, bool hasRecentSession)
{
    TStartupPlan plan;
    // The comparison is strict, so a width of exactly 1280 gives no warning.
    plan.resolutionWarning = facts.screenWidth < kRecommendedScreenWidth;
    plan.monoProcessorWarning = options.Boolean(Opt::AlertOnMonoProcessor);
    plan.tlsError = !facts.tlsAvailable;
    // The options hold the version of the previous start. A mismatch means this is the first start
    // after an install or an update, and the after-installation step runs instead of the silent
    // check.
    const bool sameVersion = options.String(Opt::Version) == FullVersion();
    plan.silentUpdateCheck = sameVersion && options.Boolean(Opt::AutoUpdate);
    plan.firstStartOfVersion = !sameVersion;
    plan.openLastSession = options.Boolean(Opt::AutoOpenSession) && hasRecentSession;
    return plan;
}

TStartupPlan RunStartupChecks(TWorkspace &workspace, TOptions &options, TUserInterface &ui, const TStartupFacts &facts,
                              const TStartupActions &actions)
{
    // The plan is read before the dialogs and UpdateVersion change the options. A "don't show
    // again" answer or the new version only takes effect at the next start.
    const TStartupPlan plan = PlanStartupChecks(options, facts, options.RecentSessions().Count() > 0);
    SetScreenSize(facts.screenWidth, facts.screenHeight);
    if (plan.resolutionWarning) {
        TTaskDialog dialog;
        dialog.title = MessageText(Msg::Warning);
        dialog.instruction = MessageText(Msg::ScreenResolution);
        dialog.content = MessageText(Msg::LowResolutionWarning);
        ui.ShowTaskDialog(dialog);
    }
    if (plan.monoProcessorWarning) {
        TTaskDialog dialog;
        dialog.title = MessageText(Msg::ProcessorsAndThreads);
        dialog.instruction = MessageText(Msg::SingleProcessorComputer);
        dialog.content = MessageText(Msg::MonoProcessorWarning);
        dialog.icon = TDialogIcon::Warning;
        // The checkbox is offered only when CheckForAlert is on. A ticked box turns
        // AlertOnMonoProcessor off; an unticked one leaves it on.
        const bool asks = options.Boolean(Opt::CheckForAlert);
        if (asks)
            dialog.verificationText = MessageText(Msg::DontShowAlertAgain);
        const TDialogAnswer answer = ui.ShowTaskDialog(dialog);
        if (asks)
            options.SetParameter(Opt::AlertOnMonoProcessor, !answer.verificationChecked);
    }
    if (plan.tlsError) {
        // TLS handling by the agent is switched off before the error is shown, whatever the user
        // answers.
        options.SetParameter(Opt::AgentHandleSSL, false);
        TTaskDialog dialog;
        dialog.title = MessageText(Msg::SslSupport);
        dialog.instruction = MessageText(Msg::InitializationError);
        dialog.content = MessageText(Msg::SslLoadError);
        dialog.icon = TDialogIcon::Error;
        ui.ShowTaskDialog(dialog);
    }
    // From here on, the stored version equals FullVersion, so the next start plans no first-start
    // step.
    options.UpdateVersion(FullVersion());
    // Either action may be left empty; an empty function is skipped rather than called.
    if (plan.silentUpdateCheck && actions.silentUpdateCheck)
        actions.silentUpdateCheck();
    if (plan.firstStartOfVersion && actions.afterInstallation)
        actions.afterInstallation();
    if (plan.openLastSession)
        workspace.Session().OpenLastSessionAtStartUp();
    workspace.Status().RefreshMainWindow();
    return plan;
}

}  // namespace skiffmark
