#include "crawl/TransferWatch.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace std::chrono_literals;

namespace {

using TVerdict = TTransferWatch::TVerdict;

// A transfer as a series of steps: time passes, then so many bytes arrive.
struct TStep {
    std::chrono::milliseconds after;
    std::size_t bytes;
};

struct TWatchCase {
    const char *name;
    std::chrono::milliseconds readTimeout;
    std::vector<TStep> steps;
    TVerdict verdictAtEnd;
};

TEST(TransferWatchTest, SilenceSlownessAndLength)
{
    const auto drip = [](int count, std::chrono::milliseconds every, std::size_t bytes) {
        return std::vector<TStep>(static_cast<std::size_t>(count), TStep{every, bytes});
    };
    const TWatchCase kCases[] = {
        {"silence as long as the read time-out", 1000ms, {{999ms, 10}, {1000ms, 0}}, TVerdict::ReadTimeout},
        {"a byte just in time", 1000ms, {{999ms, 1}, {999ms, 1}}, TVerdict::Going},
        // 2 KiB/s for 60 s: sixty read time-outs, never cut.
        {"slow but live", 1000ms, drip(120, 500ms, 1024), TVerdict::Going},
        // 100 B/s: alive, but it would take hours.
        {"too slow after thirty seconds", 1000ms, drip(60, 500ms, 50), TVerdict::TooSlow},
        {"not judged before thirty seconds", 1000ms, drip(59, 500ms, 50), TVerdict::Going},
        // With a read time-out longer than thirty seconds, that is the window.
        {"window of the read time-out", 60000ms, drip(100, 500ms, 50), TVerdict::Going},
        {"too slow over the read time-out", 60000ms, drip(120, 500ms, 50), TVerdict::TooSlow},
        // Fast at first, then a drip: the last window counts, not the average since the start.
        {"slows down", 1000ms,
         [&] {
             auto steps = drip(10, 500ms, 1 << 20);
             const auto slow = drip(60, 500ms, 10);
             steps.insert(steps.end(), slow.begin(), slow.end());
             return steps;
         }(),
         TVerdict::TooSlow},
        {"fifteen minutes in all", 60000ms, drip(1800, 500ms, 100'000), TVerdict::TooLong},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        auto now = TClock::TTimePoint(1h);
        TTransferWatch watch(c.readTimeout, now);
        watch.RequestSent(now);
        TVerdict verdict = TVerdict::Going;
        for (const auto &step : c.steps) {
            ASSERT_EQ(verdict, TVerdict::Going) << "ended early";
            now += step.after;
            if (step.bytes > 0)
                watch.Received(now, step.bytes);
            verdict = watch.Check(now);
        }
        EXPECT_EQ(verdict, c.verdictAtEnd);
    }
}

TEST(TransferWatchTest, SilenceCountsOnlyOnceTheRequestIsSent)
{
    const auto start = TClock::TTimePoint(1h);
    TTransferWatch watch(1000ms, start);
    EXPECT_EQ(watch.Check(start + 5000ms), TVerdict::Going);  // still connecting: not this watch's business
    watch.RequestSent(start + 5000ms);
    EXPECT_EQ(watch.Check(start + 5999ms), TVerdict::Going);
    EXPECT_EQ(watch.SilenceLeft(start + 5400ms), 600ms);
    EXPECT_EQ(watch.Check(start + 6000ms), TVerdict::ReadTimeout);
}

} // namespace
