/*
 * Provides the process-wide clock that reads std::chrono::steady_clock, made once on first use.
 */
#include "core/platform/Clock.h"

namespace skiffmark {

namespace {

class TSteadyClock final : public TClock {
public:
    TTimePoint Now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const TClock &SteadyClock()
{
    static const TSteadyClock clock;
    return clock;
}

}  // namespace skiffmark
