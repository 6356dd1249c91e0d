/*
 * Serves a queue of calls on the thread that owns the loop. Any thread adds a call under one
 * mutex, with Post or RunAndWait. The owner takes calls out in ProcessPending, runs each with the
 * mutex released, and marks it done, waking a RunAndWait caller through that call's own condition
 * variable. RunUntil repeats ProcessPending between ticks.
 */
#include "core/platform/GuiLoop.h"

namespace skiffmark {

TGuiLoop::TGuiLoop() : m_owner(std::this_thread::get_id()) {}

bool TGuiLoop::IsGuiThread() const
{
    std::lock_guard guard(m_lock);
    return std::this_thread::get_id() == m_owner;
}

void TGuiLoop::SetOwner(std::thread::id owner)
{
    std::lock_guard guard(m_lock);
    m_owner = owner;
}

void TGuiLoop::RunAndWait(std::function<void()> work)
{
    if (IsGuiThread()) {
        work();  // waiting for ourselves would never end
        return;
    }
    // The shared_ptr keeps the call alive both for this waiter and for the thread that serves it.
    auto call = std::make_shared<TCall>();
    call->work = std::move(work);
    call->waited = true;
    std::unique_lock guard(m_lock);
    m_calls.push_back(call);
    m_queued.notify_all();
    // Waiting releases m_lock. done is set under that same lock, so the wake cannot be missed. An
    // exception captured while serving is rethrown here.
    call->finished.wait(guard, [&] { return call->done; });
    if (call->error)
        std::rethrow_exception(call->error);
}

void TGuiLoop::Post(std::function<void()> work)
{
    auto call = std::make_shared<TCall>();
    call->work = std::move(work);
    std::lock_guard guard(m_lock);
    m_calls.push_back(call);
    m_queued.notify_all();
}

void TGuiLoop::Wake()
{
    std::lock_guard guard(m_lock);
    m_woken = true;
    m_queued.notify_all();
}

bool TGuiLoop::ProcessPending(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_lock);
    // Returns early once anything is queued or Wake was called. m_woken is cleared so that one
    // Wake ends one wait.
    m_queued.wait_for(guard, timeout, [&] { return !m_calls.empty() || m_woken; });
    m_woken = false;
    bool served = false;
    while (!m_calls.empty()) {
        auto call = m_calls.front();
        m_calls.pop_front();
        // Unlocked while work runs so that it can Post, and so that calls queued meanwhile are
        // served in this same pass.
        guard.unlock();
        try {
            call->work();
        } catch (...) {
            call->error = std::current_exception();
        }
        guard.lock();
        // A posted call that throws ends this pass with its exception, and the calls behind it
        // stay queued for the next pass.
        call->done = true;
        if (call->waited)
            call->finished.notify_one();
        else if (call->error)
            std::rethrow_exception(call->error);  // nobody waits: the loop's caller hears of it
        served = true;
    }
    return served;
}

void TGuiLoop::RunUntil(const std::function<bool()> &done, std::chrono::milliseconds tickPeriod,
                        const std::function<void()> &tick)
{
    auto nextTick = std::chrono::steady_clock::now() + tickPeriod;
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextTick) {
            if (tick)
                tick();
            // The next tick is counted from now, so ticks missed during a slow pass are not caught
            // up.
            nextTick = now + tickPeriod;
            continue;
        }
        // duration_cast truncates, so 1 ms is added to make the wait reach the tick: 40.6 ms left
        // gives a 41 ms wait. done() is tested only after a pass or a tick.
        ProcessPending(std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - now) +
                       std::chrono::milliseconds(1));
    }
}

}  // namespace skiffmark
