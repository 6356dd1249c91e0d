// A stop request that a sleeping thread sees at once. The flag is set under
// the lock its wait checks, so a request that falls between the sleeper's
// check and its wait is never lost.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace skiffmark {

class TStopSignal {
public:
    // Any thread.
    void Request()
    {
        {
            std::lock_guard guard(m_lock);
            m_requested.store(true);
        }
        m_wake.notify_all();
    }

    bool Requested() const { return m_requested.load(); }

    // Sleeps for duration or until a stop is requested; true when stopped.
    bool WaitFor(std::chrono::milliseconds duration)
    {
        std::unique_lock guard(m_lock);
        return m_wake.wait_for(guard, duration, [this] { return m_requested.load(); });
    }

private:
    std::atomic<bool> m_requested{false};
    std::mutex m_lock;
    std::condition_variable m_wake;
};

}  // namespace skiffmark
