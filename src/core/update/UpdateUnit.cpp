/*
 * Drives the update from the GUI thread: it starts jobs, shows their progress dialogs and reads
 * their results once a dialog returns. CheckForUpdate runs a checker; when a release is found,
 * Offer runs a downloader and keeps the verified file, its digest and its parameters. To install
 * now, Offer asks the host to close, and OnCloseRequest then counts down and starts the installer.
 * A download-only installer is started by StartInstallerAtExit, and RunPostInstallation runs the
 * updater after a new release first starts.
 */
#include "core/update/UpdateUnit.h"

#include "core/config/Options.h"
#include "core/forms/UserInterface.h"
#include "core/i18n/Messages.h"
#include "core/platform/Version.h"
#include "core/text/Format.h"
#include "core/update/Installer.h"

#include <algorithm>
#include <iostream>

namespace skiffmark {

namespace {

constexpr int kUpdateTitle = 3049;

// Fills the message with the failure's status code, then its status text.
std::string WithStatus(int message, const TUpdateFailure &failure)
{
    return FormatText(MessageText(message), {static_cast<std::int64_t>(failure.status), failure.statusText});
}

}  // namespace

std::string UpdateFailureDetails(const TUpdateFailure &failure)
{
    using TKind = TUpdateFailure::TKind;
    switch (failure.kind) {
    case TKind::None: return {};
    case TKind::Status:
        // A 3xx status such as 301 picks the redirect message; any other, such as 404, picks the
        // plain answer message.
        return WithStatus(failure.status >= 300 && failure.status < 400 ? Msg::UpdateCauseServerRedirects
                                                                        : Msg::UpdateCauseServerAnswered,
                          failure);
    case TKind::TooLarge: return FormatText(MessageText(Msg::UpdateCauseAnswerTooLarge), {failure.limit});
    case TKind::Connection: return FormatText(MessageText(Msg::UpdateCauseNoAnswer), {failure.detail});
    case TKind::DigestDiffers: return FormatText(MessageText(Msg::UpdateCauseInstallerMismatch), {failure.detail});
    case TKind::CannotWrite: return FormatText(MessageText(Msg::UpdateCauseInstallerNotWritten), {failure.detail});
    case TKind::UnsafeRelease: return MessageText(Msg::UpdateCauseInstallerUnnamed);
    // Unexpected shares the generic message with any kind not listed.
    case TKind::Unexpected: break;
    }
    return FormatText(MessageText(Msg::UpdateCauseOther), {failure.detail});
}

TUpdateUnit::TUpdateUnit(TOptions &options, TUserInterface &ui, TUpdateHost &host,
                         std::function<TUpdateSettings()> settings)
    : m_options(options), m_ui(ui), m_host(host), m_settings(std::move(settings))
{
}

TUpdateUnit::~TUpdateUnit()
{
    CancelJobs();
}

void TUpdateUnit::CancelJobs()
{
    // Cancel only asks each job to stop; each thread keeps its own reference and ends on its own.
    for (const auto &job : m_jobs)
        job->Cancel();
    m_jobs.clear();
}

void TUpdateUnit::Launch(const std::shared_ptr<TUpdateJob> &job)
{
    // Jobs that ended are let go; the others finish on their own.
    std::erase_if(m_jobs, [](const auto &running) { return running->Ended(); });
    m_jobs.push_back(job);
    std::string error;
    // When no thread can be made, the job runs here to its end, so the dialog that follows finds
    // it already finished.
    if (!TUpdateJob::Start(job, error))
        job->Run();
}

TTaskDialog TUpdateUnit::UpdateDialog(int instruction, const std::string &content) const
{
    TTaskDialog dialog;
    dialog.title = MessageText(kUpdateTitle);
    dialog.instruction = MessageText(instruction);
    dialog.content = content;
    return dialog;
}

void TUpdateUnit::ShowUpdateError(int message, const char *alertCode, const std::string &details)
{
    // The catalogue's text, and under it what really went wrong.
    TTaskDialog dialog = UpdateDialog(Msg::UpdateError, MessageText(message));
    dialog.details = details;
    dialog.alertCode = alertCode;
    dialog.icon = TDialogIcon::Error;
    m_ui.ShowTaskDialog(dialog);
}

void TUpdateUnit::WaitSilently(const TUpdateJob &job)
{
    m_host.BeginSilentCheck();
    // Loops until the checker passes 100, giving the host a value capped at 100.
    while (job.Progress() <= 100)
        m_host.ShowSilentCheckProgress(std::min(job.Progress(), 100));
    m_host.EndSilentCheck();
}

void TUpdateUnit::CheckForUpdate(bool interactive)
{
    // A new check begins with no install-and-restart pending.
    m_installNow = false;
    m_host.SetRibbonEnabled(false);
    const TUpdateSettings settings = m_settings();
    auto checker = std::make_shared<TUpdateChecker>(settings);
    Launch(checker);

    bool completed = true;
    if (interactive) {
        TProgressDialog progress;
        progress.dialog = UpdateDialog(Msg::UpdateSearching, MessageText(Msg::UpdateSearchingContent));
        progress.dialog.cancelOnly = true;
        progress.progress = [checker] { return checker->Progress(); };
        // Any answer from the progress dialog other than OK is taken as a cancel.
        completed = m_ui.ShowProgressDialog(progress).button == kAnswerOK;
    } else {
        // The silent path always waits for the checker to finish, so completed stays true.
        WaitSilently(*checker);
    }
    if (!completed) {
        checker->Cancel();
    } else if (checker->CheckFailed()) {
        std::cerr << "update: the check failed: " << checker->FailureText() << '\n';
        // The English text for the log and the translated cause for the dialog come from the same
        // failure.
        ShowUpdateError(Msg::UpdateServerUnreachable, "UPD999", UpdateFailureDetails(checker->Failure()));
    } else if (checker->Found()) {
        Offer(checker->Reading(), settings);
    } else if (interactive) {
        TTaskDialog dialog = UpdateDialog(Msg::NoUpdate, MessageText(Msg::UpToDate));
        dialog.alertCode = "UPD002";
        m_ui.ShowTaskDialog(dialog);
    }
    m_host.SetRibbonEnabled(true);
    m_host.RefreshViews();
}

void TUpdateUnit::Offer(const TUpdateReading &reading, const TUpdateSettings &settings)
{
    TTaskDialog offer = UpdateDialog(Msg::UpdateAvailable,
                                     FormatText(MessageText(Msg::UpdateAvailableContent), {reading.release.name}));
    offer.footer = MessageText(Msg::UpdateRecommended);
    offer.commandButtons = {MessageText(Msg::DownloadAndInstall), MessageText(Msg::DownloadOnly),
                            MessageText(Msg::DoNothing)};
    const int choice = m_ui.ShowTaskDialog(offer).button;
    // Only the first two command buttons go on; the third button or closing the dialog does
    // nothing.
    if (choice != kFirstCommandButton && choice != kFirstCommandButton + 1)
        return;
    const bool installNow = choice == kFirstCommandButton;

    auto downloader = std::make_shared<TUpdateDownloader>(settings, reading.release,
                                                          installNow ? kInstallSuffix : kDownloadOnlySuffix);
    Launch(downloader);
    TProgressDialog progress;
    progress.dialog = UpdateDialog(Msg::UpdateDownloading, MessageText(Msg::UpdateDownloadingContent));
    progress.dialog.cancelOnly = true;
    progress.progress = [downloader] { return downloader->Progress(); };
    if (m_ui.ShowProgressDialog(progress).button != kAnswerOK) {
        downloader->Cancel();
        return;
    }
    if (downloader->DownloadFailed()) {
        std::cerr << "update: the download failed: " << downloader->FailureText() << '\n';
        ShowUpdateError(Msg::UpdateDownloadError, "UPD001", UpdateFailureDetails(downloader->Failure()));
        return;
    }
    // These fields outlive the downloader: StartInstaller checks the file against this digest
    // before it runs the file.
    m_downloaded = true;
    m_installerFile = downloader->TargetFile();
    m_installerDigest = downloader->ExpectedDigest();
    m_installerParameters = reading.release.parameters;
    if (installNow) {
        m_installNow = true;
        // The restart goes through the host's close request, which reaches OnCloseRequest.
        m_host.RequestClose();
    }
}

bool TUpdateUnit::StartInstaller()
{
    std::string error;
    const TInstallerStart started = skiffmark::StartInstaller(m_installerFile, m_installerDigest,
                                                              SplitInstallerParameters(m_installerParameters), error);
    if (started == TInstallerStart::Started)
        return true;
    std::cerr << "update: " << error << '\n';
    // What is on disk is not what was verified: it is no update of ours
    // (and StartInstaller has deleted it).
    m_downloaded = false;
    m_installNow = false;
    // Each outcome picks its own catalogue message, and only the last also receives the error
    // text.
    const int cause = started == TInstallerStart::DigestDiffers ? 6178
                      : started == TInstallerStart::Missing     ? 6179
                                                                : 6180;
    const std::string details = cause == 6180 ? FormatText(MessageText(cause), {m_installerFile, error})
                                              : FormatText(MessageText(cause), {m_installerFile});
    ShowUpdateError(Msg::UpdateDownloadError, "UPD001", details);
    return false;
}

TUpdateUnit::TCloseDecision TUpdateUnit::OnCloseRequest()
{
    // Closing goes ahead unless an installer is waiting to be installed now.
    if (!m_downloaded || !m_installNow)
        return TCloseDecision::Proceed;
    // The option is kept between 5 and 30 seconds: 2 becomes 5, and 60 becomes 30.
    const int seconds = std::clamp(m_options.Integer(Opt::AutoUpdateRT), 5, 30);
    auto waiter = std::make_shared<TUpdateWaiter>(m_settings(), seconds);
    Launch(waiter);
    TProgressDialog countdown;
    countdown.dialog = UpdateDialog(Msg::Restarting, MessageText(Msg::UpdateRestartContent));
    countdown.dialog.cancelOnly = true;
    countdown.dialog.footer = FormatText(MessageText(Msg::RestartCountdown), {static_cast<std::int64_t>(seconds)});
    countdown.progress = [waiter] { return waiter->Progress(); };
    // The dialog reads this while it runs, so the footer follows the waiter's count.
    countdown.footer = [waiter] {
        return FormatText(MessageText(Msg::RestartCountdown), {static_cast<std::int64_t>(waiter->SecondsLeft())});
    };
    if (m_ui.ShowProgressDialog(countdown).button == kAnswerOK)
        return StartInstaller() ? TCloseDecision::Close : TCloseDecision::Refuse;

    waiter->Cancel();
    TTaskDialog aborted = UpdateDialog(Msg::UpdateAborted, MessageText(Msg::UpdateAbortedContent));
    aborted.icon = TDialogIcon::Warning;
    m_ui.ShowTaskDialog(aborted);
    // Clearing both flags lets the next close go ahead and keeps StartInstallerAtExit from
    // starting this installer.
    m_downloaded = false;
    m_installNow = false;
    return TCloseDecision::Refuse;
}

void TUpdateUnit::StartInstallerAtExit()
{
    // Only the download-only case starts here; an install-now case is started from OnCloseRequest.
    if (m_downloaded && !m_installNow)
        StartInstaller();
}

void TUpdateUnit::RunPostInstallation(std::function<void()> upgrade)
{
    // The ribbon stays disabled until the upgrade is done and the welcome has been shown.
    m_host.SetRibbonEnabled(false);
    auto updater = std::make_shared<TUpdateUpdater>(m_settings(), std::move(upgrade));
    Launch(updater);
    TProgressDialog setup;
    setup.dialog = UpdateDialog(Msg::UpdateSetup, MessageText(Msg::UpdateSetupContent));
    setup.dialog.cancelOnly = true;
    setup.progress = [updater] { return updater->Progress(); };
    m_ui.ShowProgressDialog(setup);
    // The rules change on the updater's thread: nothing reads them before it is done.
    while (updater->Progress() < 100)
        m_host.LetEventsRun();

    // The welcome names the full version that is now running.
    TTaskDialog welcome =
        UpdateDialog(Msg::Welcome, FormatText(MessageText(Msg::UpdatedAndOperational), {FullVersion()}));
    m_ui.ShowTaskDialog(welcome);
    m_host.ShowWhatsNew();
    m_host.SetRibbonEnabled(true);
}

}  // namespace skiffmark
