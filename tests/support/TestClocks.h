// Clocks a test drives, so that time-outs and budgets give one result
// however fast the machine runs the test.
#pragma once

#include "core/platform/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace skiffmark::test {

// Stands still until the test moves it on.
class TManualClock final : public TClock {
public:
    TTimePoint Now() const override { return TTimePoint(std::chrono::nanoseconds(m_nanoseconds.load())); }
    void Advance(std::chrono::milliseconds by)
    {
        m_nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(by).count();
    }

private:
    std::atomic<std::int64_t> m_nanoseconds{std::int64_t{1} << 40};
};

// Moves on by a fixed step at every reading: a budget runs out after a known
// number of looks at the clock.
class TSteppingClock final : public TClock {
public:
    explicit TSteppingClock(std::chrono::milliseconds step)
        : m_step(std::chrono::duration_cast<std::chrono::nanoseconds>(step).count())
    {
    }
    TTimePoint Now() const override { return TTimePoint(std::chrono::nanoseconds(m_nanoseconds.fetch_add(m_step))); }
    std::int64_t Readings() const { return (m_nanoseconds.load() - kStart) / m_step; }

private:
    static constexpr std::int64_t kStart = std::int64_t{1} << 40;
    std::int64_t m_step;
    mutable std::atomic<std::int64_t> m_nanoseconds{kStart};
};

// Keeps the pauses asked of it and moves on by each at once, so that a walk
// that waits minutes takes none. With holdPauses it waits instead, until the
// stop however long the pause.
class TPauseRecordingClock final : public TClock {
public:
    TTimePoint Now() const override { return TTimePoint(std::chrono::nanoseconds(m_nanoseconds.load())); }
    bool Sleep(TStopSignal &stop, std::chrono::milliseconds duration) const override
    {
        {
            std::lock_guard guard(m_lock);
            m_pauses.push_back(duration);
        }
        if (holdPauses) {
            // Only a stop ends a held pause: however slow the machine, time never does.
            while (!stop.WaitFor(std::chrono::seconds(1))) {
            }
            return true;
        }
        m_nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
        return stop.Requested();
    }
    std::vector<std::chrono::milliseconds> Pauses() const
    {
        std::lock_guard guard(m_lock);
        return m_pauses;
    }

    std::atomic<bool> holdPauses{false};

private:
    mutable std::atomic<std::int64_t> m_nanoseconds{std::int64_t{1} << 40};
    mutable std::mutex m_lock;
    mutable std::vector<std::chrono::milliseconds> m_pauses;
};

}  // namespace skiffmark::test
