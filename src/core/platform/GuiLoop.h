// The boundary between worker threads and the thread that owns the session
// (the "GUI thread"): a worker hands it work and waits until it has run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace skiffmark {

class TGuiSync {
public:
    virtual ~TGuiSync() = default;
    // Runs work on the GUI thread and returns when it is done; on the GUI
    // thread itself it runs at once. An exception thrown by work reaches the caller.
    virtual void RunAndWait(std::function<void()> work) = 0;
    virtual bool IsGuiThread() const = 0;
};

// Lets the GUI thread serve walkers' calls while it waits for them (the
// front-end's message pump).
class TMessagePump {
public:
    virtual ~TMessagePump() = default;
    // Runs what is pending, waiting at most maxWait for something to come.
    virtual void LetPendingRun(std::chrono::milliseconds maxWait) = 0;
};

// The GUI thread of front-ends without a window toolkit, and of the tests:
// a queue served by the thread that owns it.
class TGuiLoop final : public TGuiSync, public TMessagePump {
public:
    // The constructing thread owns the loop until SetOwner is called.
    TGuiLoop();

    void RunAndWait(std::function<void()> work) override;
    bool IsGuiThread() const override;
    void LetPendingRun(std::chrono::milliseconds maxWait) override { ProcessPending(maxWait); }
    void SetOwner(std::thread::id owner);

    // Queues work without waiting for it (any thread).
    void Post(std::function<void()> work);
    // Serves queued work for at most timeout (returns at once after serving
    // something); returns whether anything was served. GUI thread only.
    bool ProcessPending(std::chrono::milliseconds timeout);
    // Serves queued work until done() holds, calling tick() every tickPeriod.
    void RunUntil(const std::function<bool()> &done, std::chrono::milliseconds tickPeriod,
                  const std::function<void()> &tick);
    // Wakes a thread waiting in ProcessPending or RunUntil.
    void Wake();

private:
    struct TCall {
        std::function<void()> work;
        bool waited = false;
        bool done = false;
        std::exception_ptr error;
        // Its own signal: with one for all, every call served would wake
        // every waiting walker.
        std::condition_variable finished;
    };

    mutable std::mutex m_lock;
    std::condition_variable m_queued;
    std::deque<std::shared_ptr<TCall>> m_calls;
    std::thread::id m_owner;
    bool m_woken = false;
};

}  // namespace skiffmark
