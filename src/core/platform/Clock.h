// The time source of the walkers and of the page scans: the steady clock of
// the system, or a clock a test drives, so that time-outs and budgets give
// the same result however fast the machine runs.
#pragma once

#include "core/platform/StopSignal.h"

#include <chrono>

namespace skiffmark {

class TClock {
public:
    using TTimePoint = std::chrono::steady_clock::time_point;

    virtual ~TClock() = default;
    // Safe to call from any thread.
    virtual TTimePoint Now() const = 0;
    // Waits for duration, or less when stop is requested; true when stopped.
    // A test's clock may move itself on instead of waiting.
    virtual bool Sleep(TStopSignal &stop, std::chrono::milliseconds duration) const { return stop.WaitFor(duration); }
};

// The system's steady clock; lives as long as the process.
const TClock &SteadyClock();

// A time budget that started when it was made; zero milliseconds never runs out.
class TBudget {
public:
    TBudget(int milliseconds, const TClock &clock = SteadyClock())
        : m_clock(clock), m_start(clock.Now()), m_length(milliseconds)
    {
    }
    bool Unlimited() const { return m_length.count() <= 0; }
    // More than the budget has passed since it started.
    bool Spent() const { return !Unlimited() && m_clock.Now() - m_start > m_length; }

private:
    const TClock &m_clock;
    TClock::TTimePoint m_start;
    std::chrono::milliseconds m_length;
};

}  // namespace skiffmark
