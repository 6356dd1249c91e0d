// The four short-lived threads of the software update: the checker reads the
// update document, the downloader fetches and verifies the installer, the
// waiter counts down before the restart, the updater runs the step after an
// installation. Each publishes a progress from 0 to 101 (101: finished, the
// dialog that follows it may close) and its results, which the GUI thread
// reads once the progress has passed 100. None of them touches a window.
#pragma once

#include "core/update/UpdateDocument.h"
#include "core/update/UpdateSettings.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace skiffmark {

// Why a job could not do its work, for a dialog in the interface's language
// (FailureText keeps the English sentence the headless program prints).
struct TUpdateFailure {
    enum class TKind {
        None,
        Status,         // the server answered with a status that is no document (a redirect among them)
        TooLarge,       // more than limit bytes
        Connection,     // no answer: the library's words in detail (time-outs, TLS, refused connections)
        DigestDiffers,  // the installer received is not the one the release announced
        CannotWrite,    // detail: the folder
        UnsafeRelease,  // the release names its installer in a way that cannot be used
        Unexpected,     // detail: what went wrong
    };
    TKind kind = TKind::None;
    int status = 0;
    std::string statusText;
    std::int64_t limit = 0;
    std::string detail;
};

class TUpdateJob : public std::enable_shared_from_this<TUpdateJob> {
public:
    static constexpr int kFinished = 101;

    explicit TUpdateJob(TUpdateSettings settings) : m_settings(std::move(settings)) {}
    virtual ~TUpdateJob() = default;
    TUpdateJob(const TUpdateJob &) = delete;
    TUpdateJob &operator=(const TUpdateJob &) = delete;

    // Any thread.
    int Progress() const { return m_progress.load(); }
    bool Finished() const { return Progress() >= kFinished; }
    // Its work is over, finished or cut short by a cancel.
    bool Ended() const { return m_ended.load(); }
    // Ends the job's request and pauses at once; the job then ends on its own.
    void Cancel();
    bool Cancelled() const;
    // The job could not do its work; FailureText tells why (for the headless
    // program and the logs).
    bool Failed() const;
    std::string FailureText() const;
    TUpdateFailure Failure() const;

    // The whole job on the calling thread.
    void Run();
    // Runs the job on a thread of its own, which keeps it alive; false with
    // the reason when no thread could be made.
    static bool Start(const std::shared_ptr<TUpdateJob> &job, std::string &error);
    // Jobs whose thread has not ended yet.
    static int RunningThreads();

protected:
    virtual void Work() = 0;
    void SetFailure(bool failed, std::string reason, TUpdateFailure failure = {});
    void SetProgress(int progress) { m_progress.store(progress); }
    void Pause(std::chrono::milliseconds length);
    // A GET with the update's request settings; the agent can be stopped by Cancel.
    THttpResponse Fetch(const std::string &url, const std::string &referer, std::size_t maxBytes,
                        std::function<void(std::int64_t, std::int64_t)> onProgress = {});
    // Guards the results a job publishes.
    mutable std::mutex m_lock;
    const TUpdateSettings m_settings;

private:
    std::atomic<int> m_progress{0};
    std::atomic<bool> m_ended{false};
    bool m_failed = false;      // under m_lock
    std::string m_failureText;  // under m_lock
    TUpdateFailure m_failure;   // under m_lock
    std::condition_variable m_cancelSignal;
    bool m_cancelled = false;
    THttpAgent *m_agent = nullptr;  // the running request, under m_lock
};

class TUpdateChecker final : public TUpdateJob {
public:
    using TUpdateJob::TUpdateJob;

    bool CheckFailed() const { return Failed(); }
    TUpdateReading Reading() const;
    bool Found() const { return Reading().Found(); }

private:
    void Work() override;

    TUpdateReading m_reading;
};

class TUpdateDownloader final : public TUpdateJob {
public:
    // suffix: kInstallSuffix or kDownloadOnlySuffix.
    TUpdateDownloader(TUpdateSettings settings, TUpdateRelease release, std::string suffix);

    bool DownloadFailed() const { return Failed(); }
    // Where the verified installer was written.
    std::string TargetFile() const;
    // The digest the installer must still have when it is started.
    std::string ExpectedDigest() const;

private:
    void Work() override;
    bool Download(std::string &failure, TUpdateFailure &cause);

    const TUpdateRelease m_release;
    const std::string m_suffix;
    std::string m_target;
};

// The countdown before the restart: the bar fills in the given seconds.
class TUpdateWaiter final : public TUpdateJob {
public:
    TUpdateWaiter(TUpdateSettings settings, int seconds);
    // Whole seconds left, from the given seconds down to 0.
    int SecondsLeft() const { return m_secondsLeft.load(); }

private:
    void Work() override;

    const int m_seconds;
    std::atomic<int> m_secondsLeft;
};

// The step after the first start of a new release: some progress, then the
// stored rules are brought up to date.
class TUpdateUpdater final : public TUpdateJob {
public:
    TUpdateUpdater(TUpdateSettings settings, std::function<void()> upgrade);

private:
    void Work() override;

    std::function<void()> m_upgrade;
};

}  // namespace skiffmark
