/*
 * Runs the update's background jobs and lets the GUI thread read their state. Start counts a job
 * in a shared thread counter and calls Run on a detached thread. Run calls the subclass's Work and
 * turns any exception that escapes into a failure. Work publishes progress and results through
 * SetProgress and SetFailure, fetches over HTTPS through Fetch, and waits through Pause. Cancel
 * sets a flag, stops the request in flight and wakes any Pause; Work then returns early or runs on
 * to its end.
 */
#include "core/update/UpdateJobs.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/Thread.h"
#include "core/update/Sha256.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace skiffmark {

namespace {

// Counts the jobs started by Start whose thread has not yet returned from Run; every job shares
// this one counter.
std::atomic<int> g_runningThreads{0};

// The referers sent with the two kinds of request: one for the update document, one for the
// installer.
constexpr const char *kDocumentReferer = "~|CheckUpdate";
constexpr const char *kInstallerReferer = "~|DownloadUpdate";

// Adds a slash only when one is missing, so "a/b" and "a/b/" both give "a/b/"; an empty folder
// stays empty.
std::string WithTrailingSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder;
}

// Builds the English sentence for the logs and the headless program. A protocol error with code
// 404 and status text "Not Found" gives "The server answered 404 Not Found.", and with no status
// text gives "The server answered 404.". Any other error gives the library's message, or a fixed
// sentence when there is none.
std::string RequestFailure(const THttpResponse &response)
{
    if (response.error == THttpError::Protocol)
        return "The server answered " + std::to_string(response.code) +
               (response.statusText.empty() ? std::string() : " " + response.statusText) + ".";
    return response.errorMessage.empty() ? std::string("The request failed.") : response.errorMessage;
}

// Splits errors the same way as RequestFailure, but into a structured cause for a translated
// dialog; a connection failure with no message gets "-" as its detail.
TUpdateFailure RequestCause(const THttpResponse &response)
{
    TUpdateFailure cause;
    if (response.error == THttpError::Protocol) {
        cause.kind = TUpdateFailure::TKind::Status;
        cause.status = response.code;
        cause.statusText = response.statusText;
    } else {
        cause.kind = TUpdateFailure::TKind::Connection;
        cause.detail = response.errorMessage.empty() ? std::string("-") : response.errorMessage;
    }
    return cause;
}

// Builds a cause of the given kind; detail and limit stay empty or zero for kinds that do not use
// them.
TUpdateFailure Cause(TUpdateFailure::TKind kind, std::string detail = {}, std::int64_t limit = 0)
{
    TUpdateFailure cause;
    cause.kind = kind;
    cause.detail = std::move(detail);
    cause.limit = limit;
    return cause;
}

}  // namespace

// --- TUpdateJob ------------------------------------------------------------

void TUpdateJob::Cancel()
{
    // Taken under m_lock so it cannot race Fetch registering or clearing m_agent; the agent
    // stopped here is one that is still alive.
    std::lock_guard guard(m_lock);
    m_cancelled = true;
    if (m_agent)
        m_agent->ForceStop();
    // Wakes a Pause that is waiting on the condition variable, so the job stops waiting at once.
    m_cancelSignal.notify_all();
}

bool TUpdateJob::Cancelled() const
{
    std::lock_guard guard(m_lock);
    return m_cancelled;
}

void TUpdateJob::Run()
{
    // Nothing may escape a thread of its own, and a dialog waits for the end.
    try {
        Work();
    } catch (const std::exception &error) {
        // A failure that escapes Work still ends at kFinished, so a waiting dialog closes and the
        // GUI reads the failure.
        SetFailure(true, error.what(), Cause(TUpdateFailure::TKind::Unexpected, error.what()));
        SetProgress(kFinished);
    } catch (...) {
        SetFailure(true, "Unexpected error.", Cause(TUpdateFailure::TKind::Unexpected, "-"));
        SetProgress(kFinished);
    }
    // Set after Work or a handler returns, including when a cancelled Work returned without
    // reaching kFinished; Launch uses it to drop the job.
    m_ended.store(true);
}

bool TUpdateJob::Start(const std::shared_ptr<TUpdateJob> &job, std::string &error)
{
    TThreadOptions options;
    options.idlePriority = false;
    // Counted before the thread exists, so RunningThreads never misses a job whose thread is
    // already running; the count is undone when no thread could be made.
    ++g_runningThreads;
    const bool started = StartDetachedThread(
        [job] {
            // The lambda holds its own copy of the shared pointer, which keeps the job alive until
            // Run returns even after every other owner has let it go.
            job->Run();
            --g_runningThreads;
        },
        options, error);
    if (!started)
        --g_runningThreads;
    return started;
}

bool TUpdateJob::Failed() const
{
    std::lock_guard guard(m_lock);
    return m_failed;
}

std::string TUpdateJob::FailureText() const
{
    std::lock_guard guard(m_lock);
    return m_failureText;
}

TUpdateFailure TUpdateJob::Failure() const
{
    std::lock_guard guard(m_lock);
    return m_failure;
}

void TUpdateJob::SetFailure(bool failed, std::string reason, TUpdateFailure failure)
{
    std::lock_guard guard(m_lock);
    m_failed = failed;
    m_failureText = std::move(reason);
    // Clearing a failure resets the structured cause to None, but the text given is still stored.
    m_failure = failed ? std::move(failure) : TUpdateFailure();
}

int TUpdateJob::RunningThreads()
{
    return g_runningThreads.load();
}

void TUpdateJob::Pause(std::chrono::milliseconds length)
{
    // Cancel does not wake an injected pause; the pause is only skipped when the job was already
    // cancelled before it began.
    if (m_settings.pause) {
        if (!Cancelled())
            m_settings.pause(length);
        return;
    }
    std::unique_lock guard(m_lock);
    // Returns early once m_cancelled is set; the predicate also covers a cancel that came before
    // the wait and spurious wakeups.
    m_cancelSignal.wait_for(guard, length, [this] { return m_cancelled; });
}

THttpResponse TUpdateJob::Fetch(const std::string &url, const std::string &referer, std::size_t maxBytes,
                                std::function<void(std::int64_t, std::int64_t)> onProgress)
{
    THttpClientSettings client;
    client.ssl = true;
    client.httpsOnly = true;
    // Redirects are not followed, so a 3xx answer ends as a protocol error and is reported as a
    // Status cause. The same timeout is used for connecting and for reading.
    client.followRedirects = false;
    client.cookies = false;
    client.readTimeoutMs = m_settings.readTimeoutMs;
    client.connectTimeoutMs = m_settings.readTimeoutMs;
    client.forceEncode = false;
    client.proxy = m_settings.proxy;
    client.userAgent = m_settings.userAgent;
    client.referer = referer;
    client.caFile = m_settings.caFile;
    client.maxBodyBytes = maxBytes;
    client.onProgress = std::move(onProgress);
    // Tests can supply their own agent through the factory; without one, the default client is
    // made.
    std::unique_ptr<THttpAgent> agent = m_settings.agentFactory
                                            ? m_settings.agentFactory(std::move(client), nullptr)
                                            : std::make_unique<THttpClient>(std::move(client), nullptr);
    {
        std::lock_guard guard(m_lock);
        // Checked under the lock that Cancel takes. Either the cancel is seen here and no request
        // is made, or the agent is registered first and Cancel stops it.
        if (m_cancelled) {
            THttpResponse cancelled;
            cancelled.error = THttpError::Other;
            cancelled.errorMessage = "Cancelled.";
            return cancelled;
        }
        m_agent = agent.get();
    }
    THttpResponse response = agent->Get(url);
    std::lock_guard guard(m_lock);
    // Cleared under the lock before the agent is destroyed on return, so Cancel never reaches a
    // destroyed agent.
    m_agent = nullptr;
    // A cancel that arrives after the request succeeded still turns the result into a failure; a
    // response that already carries an error keeps it.
    if (m_cancelled && response.error == THttpError::None) {
        response.error = THttpError::Other;
        response.errorMessage = "Cancelled.";
    }
    return response;
}

// --- TUpdateChecker ----------------------------------------------------------

TUpdateReading TUpdateChecker::Reading() const
{
    std::lock_guard guard(m_lock);
    return m_reading;
}

void TUpdateChecker::Work()
{
    // Clears any results from an earlier run of the same object before the new fetch.
    SetProgress(1);
    SetFailure(false, {});
    {
        std::lock_guard guard(m_lock);
        m_reading = {};
    }
    // Progress moves through 1, 33, 67, 99, 100 and kFinished, with short pauses so the dialog
    // shows movement; a cancel cuts those pauses short.
    SetProgress(33);
    Pause(std::chrono::milliseconds(100));
    const THttpResponse response = Fetch(m_settings.documentAddress, kDocumentReferer, m_settings.maxDocumentBytes);
    bool failed = response.error != THttpError::None;
    std::string failure = failed ? RequestFailure(response) : std::string();
    TUpdateFailure cause = failed ? RequestCause(response) : TUpdateFailure();
    // A body cut off at maxDocumentBytes is not parsed, even though the request itself succeeded.
    if (!failed && response.bodyOverLimit) {
        failed = true;
        failure = "The update document is larger than " + std::to_string(m_settings.maxDocumentBytes) + " bytes.";
        cause = Cause(TUpdateFailure::TKind::TooLarge, {}, static_cast<std::int64_t>(m_settings.maxDocumentBytes));
    }
    SetProgress(67);
    Pause(std::chrono::milliseconds(150));
    TUpdateReading reading;
    // The document is read only when the fetch succeeded; otherwise the reading stays empty and
    // Found is false.
    if (!failed)
        reading =
            ReadUpdateDocument(response.body, m_settings.displayName, m_settings.releaseCode, m_settings.language);
    // The failure and the reading are both published before kFinished, so a GUI thread that sees
    // the job finished reads complete results.
    SetFailure(failed, failure, cause);
    {
        std::lock_guard guard(m_lock);
        m_reading = reading;
    }
    SetProgress(99);
    Pause(std::chrono::milliseconds(75));
    SetProgress(100);
    // The final one-second pause at 100 lets the full bar be seen before the dialog closes.
    Pause(std::chrono::milliseconds(1000));
    SetProgress(kFinished);
}

// --- TUpdateDownloader ---------------------------------------------------------

TUpdateDownloader::TUpdateDownloader(TUpdateSettings settings, TUpdateRelease release, std::string suffix)
    : TUpdateJob(std::move(settings)), m_release(std::move(release)), m_suffix(std::move(suffix))
{
}

std::string TUpdateDownloader::TargetFile() const
{
    std::lock_guard guard(m_lock);
    return m_target;
}

std::string TUpdateDownloader::ExpectedDigest() const
{
    // Compares the string's content with the constant; any suffix other than the download-only one
    // takes the installing digest.
    return m_suffix == kDownloadOnlySuffix ? m_release.sha256NoRestart : m_release.sha256;
}

bool TUpdateDownloader::Download(std::string &failure, TUpdateFailure &cause)
{
    const std::string expected = ExpectedDigest();
    // Checked before anything touches the disk: the id becomes part of a file name, and the digest
    // is what the download is verified against.
    if (!IsValidReleaseId(m_release.id) || !IsSha256Text(expected)) {
        failure = "The release does not name its installer safely.";
        cause = Cause(TUpdateFailure::TKind::UnsafeRelease);
        return false;
    }
    const std::string folder =
        WithTrailingSlash(m_settings.installerFolder.empty() ? DefaultInstallerFolder() : m_settings.installerFolder);
    // For example, release id R003 and folder "/opt/app" give
    // "/opt/app/skiffmark-update-R003.run".
    const std::string target = folder + InstallerFileName(m_release.id);
    {
        std::lock_guard guard(m_lock);
        // Published before the download, so TargetFile names the path even when the download
        // fails.
        m_target = target;
    }
    std::error_code ignored;
    // Removes any earlier file at that path first, so a failed or rejected download leaves nothing
    // there; a missing file is not an error.
    std::filesystem::remove(target, ignored);

    const THttpResponse response =
        Fetch(m_release.url + m_suffix, kInstallerReferer, m_settings.maxInstallerBytes,
              [this](std::int64_t received, std::int64_t announced) {
                  // Progress is set only when the server announced a length. For example, 512 of
                  // 2048 bytes gives 25, and 0 bytes received is raised to 1 so the bar never
                  // falls back to 0.
                  if (announced > 0)
                      SetProgress(static_cast<int>(std::clamp<std::int64_t>(received * 100 / announced, 1, 100)));
              });
    if (response.error != THttpError::None) {
        failure = RequestFailure(response);
        cause = RequestCause(response);
        return false;
    }
    if (response.bodyOverLimit) {
        failure = "The installer is larger than " + std::to_string(m_settings.maxInstallerBytes) + " bytes.";
        cause = Cause(TUpdateFailure::TKind::TooLarge, {}, static_cast<std::int64_t>(m_settings.maxInstallerBytes));
        return false;
    }
    // An installer that is not the one announced is never written.
    const std::string digest = Sha256Hex(response.body);
    if (!SameDigest(digest, expected)) {
        failure = "The installer's SHA-256 " + digest + " is not the one the release announced.";
        cause = Cause(TUpdateFailure::TKind::DigestDiffers, digest);
        return false;
    }
    // Checked after verification and before writing, so a cancelled job writes nothing; the cause
    // stays None and only the text says it was cancelled.
    if (Cancelled()) {
        failure = "Cancelled.";
        return false;
    }
    // Any result other than Ok counts as a failure to write into the folder.
    if (WriteFileAtomically(target, response.body) != TFileWriteResult::Ok) {
        failure = "The installer cannot be written to " + folder + ".";
        cause = Cause(TUpdateFailure::TKind::CannotWrite, folder);
        return false;
    }
    // Replaces the file's mode with read, write and execute for the owner only; an error here is
    // ignored and the download still counts as a success.
    std::filesystem::permissions(target, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 ignored);
    return true;
}

void TUpdateDownloader::Work()
{
    SetProgress(1);
    std::string failure;
    TUpdateFailure cause;
    const bool downloaded = Download(failure, cause);
    // Progress ends at 100 and then kFinished whatever the outcome, so the dialog closes on a
    // failure too.
    SetFailure(!downloaded, failure, cause);
    SetProgress(100);
    Pause(std::chrono::milliseconds(1000));
    SetProgress(kFinished);
}

// --- TUpdateWaiter ---------------------------------------------------------------

TUpdateWaiter::TUpdateWaiter(TUpdateSettings settings, int seconds)
    : TUpdateJob(std::move(settings)), m_seconds(seconds), m_secondsLeft(seconds)
{
}

void TUpdateWaiter::Work()
{
    // Runs 100 steps, each pausing m_seconds * 10 ms, so the bar fills in m_seconds seconds; with
    // 10 seconds, each step lasts 100 ms.
    for (int progress = 1; progress <= 100; ++progress) {
        // A cancel returns without reaching kFinished; Run still sets Ended.
        if (Cancelled())
            return;
        // Integer division rounds the elapsed part down: with 10 seconds, step 37 gives 10 - 370 /
        // 100 = 7, and step 100 gives 0.
        m_secondsLeft.store(m_seconds - progress * m_seconds / 100);
        SetProgress(progress);
        Pause(std::chrono::milliseconds(m_seconds * 10));
    }
    Pause(std::chrono::milliseconds(1000));
    // A cancelled countdown never reports finished; only Ended shows that it stopped.
    if (!Cancelled())
        SetProgress(kFinished);
}

// --- TUpdateUpdater ----------------------------------------------------------------

TUpdateUpdater::TUpdateUpdater(TUpdateSettings settings, std::function<void()> upgrade)
    : TUpdateJob(std::move(settings)), m_upgrade(std::move(upgrade))
{
}

void TUpdateUpdater::Work()
{
    // Twenty steps of 5, about 1.5 seconds in all, before the upgrade runs.
    for (int step = 1; step <= 20; ++step) {
        SetProgress(step * 5);
        Pause(std::chrono::milliseconds(75));
    }
    // The upgrade runs on this thread, and progress reaches 100 only after it returns, which
    // RunPostInstallation waits for.
    if (m_upgrade)
        m_upgrade();
    SetProgress(100);
    Pause(std::chrono::milliseconds(1000));
    SetProgress(kFinished);
}

}  // namespace skiffmark
