// The run of the workspace: its start checks, the thread manager's tick, the
// dispatch of walkers within the thread budget, the stop sequence, and the
// wait for the walker threads to end.
#pragma once

#include "core/platform/Clock.h"

#include <chrono>
#include <functional>
#include <optional>

namespace skiffmark {

class TOptions;
class TSiteRow;
class TUserInterface;
class TWorkspace;

class TRunController final {
public:
    explicit TRunController(TWorkspace &workspace);
    TRunController(const TRunController &) = delete;
    TRunController &operator=(const TRunController &) = delete;

    bool ExecuteRun();
    // fromUser: the Stop command (asks first, shows the end dialog); the
    // thread manager and the closing window stop without asking.
    void StopRun(bool fromUser, bool showEndDialog = true);
    void ThreadManagerTick();
    bool ThreadManagerEnabled() const { return m_threadManagerEnabled; }
    void DispatchWalkers();
    int CountActiveSites() const;
    int CountLiveWalkers() const;
    int Pressure() const { return m_pressure; }
    int StopProgress() const { return m_stopProgress; }
    // The process's thread count (the operating system's answer); tests replace it.
    void SetThreadCounter(std::function<int()> counter) { m_threadCounter = std::move(counter); }
    // The counter's answer; -1 without a counter.
    int ProcessThreads() const { return m_threadCounter ? m_threadCounter() : -1; }
    // The clock of the run's time and hourly rates; tests drive their own.
    // clock outlives the workspace.
    void SetClock(const TClock &clock) { m_clock = &clock; }
    const TClock &Clock() const { return *m_clock; }
    // The run's time in hours: up to now, or up to its end once it ended.
    double HoursSinceRunStart() const;

    // Whether walker threads, those let go included, are still running.
    static bool WalkerThreadsRunning();
    // Serves the calls walker threads wait on until none is running, or
    // until limit has passed (none: no limit).
    void WaitForWalkerThreads(std::optional<std::chrono::milliseconds> limit = std::nullopt);

private:
    // The warnings before a run; false when the user keeps it from starting.
    bool AcceptRunWarnings();
    TSiteRow *NextWaitingSite() const;
    void LogRunBanner(int message);
    void CancelWaitingSites();
    void StopWalkers();
    void StopAllAndWait();

    TWorkspace &m_workspace;
    TOptions &m_options;
    TUserInterface &m_ui;
    bool m_threadManagerEnabled = false;
    const TClock *m_clock = &SteadyClock();
    TClock::TTimePoint m_runStart{};
    // Set when the run has ended: its time and rates stand still from then on.
    std::optional<TClock::TTimePoint> m_runEnd;
    int m_threadBudget = 0;
    int m_pressure = 0;
    int m_stopProgress = 0;
    std::function<int()> m_threadCounter;
};

}  // namespace skiffmark
