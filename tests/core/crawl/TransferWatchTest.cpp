#include "core/crawl/TransferWatch.h"

#include <gtest/gtest.h>

using namespace skiffmark;
using namespace std::chrono_literals;

namespace {

using TVerdict = TTransferWatch::TVerdict;

// A transfer as a series of steps: time passes, then so many bytes arrive, of
// the header block or of the body.
struct TStep {
    std::chrono::milliseconds after;
    std::size_t bytes;
    bool header = false;
};

struct TWatchCase {
    const char *name;
    std::chrono::milliseconds readTimeout;
    std::vector<TStep> steps;
    TVerdict verdictAtEnd;
};

std::vector<TStep> Drip(int count, std::chrono::milliseconds every, std::size_t bytes, bool header = false)
{
    return std::vector<TStep>(static_cast<std::size_t>(count), TStep{every, bytes, header});
}

std::vector<TStep> Then(std::vector<TStep> first, const std::vector<TStep> &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(TransferWatchTest, SilenceSlownessAndLength)
{
    const TWatchCase kCases[] = {
        {"silence as long as the read time-out", 1000ms, {{999ms, 10}, {1000ms, 0}}, TVerdict::ReadTimeout},
        {"a byte just in time", 1000ms, {{999ms, 1}, {999ms, 1}}, TVerdict::Going},
        // 20 KiB at 60 bytes every 100 ms: 600 B/s, 34 s, received whole.
        {"a slow honest page", 1000ms, Drip(342, 100ms, 60), TVerdict::Going},
        {"slow and honest for two minutes", 1000ms, Drip(1200, 100ms, 60), TVerdict::Going},
        // 28 s of thought (silence the read time-out allows), then 10 KiB/s.
        {"a server that thinks first", 30000ms, Then({{28000ms, 0}}, Drip(300, 100ms, 1024)), TVerdict::Going},
        // A byte every 100 ms: 600 bytes a minute, for ever.
        {"a drip, cut a minute after its first byte", 1000ms, Drip(601, 100ms, 1), TVerdict::TooSlow},
        {"a drip, not judged before a minute", 1000ms, Drip(600, 100ms, 1), TVerdict::Going},
        // The minute counts from the body's first byte, not from the request.
        {"a drip after a long header block", 1000ms, Then(Drip(800, 100ms, 100, true), Drip(599, 100ms, 1)),
         TVerdict::Going},
        // With a read time-out longer than a minute, that is the window (its
        // start is known to a second).
        {"window of the read time-out", 90000ms, Then(Drip(1, 100ms, 2000), Drip(890, 100ms, 0)), TVerdict::Going},
        {"too slow over the read time-out", 90000ms, Then(Drip(1, 100ms, 2000), Drip(909, 100ms, 1)),
         TVerdict::TooSlow},
        // Fast at first, then a drip: the last window counts, not the average since the start.
        {"slows down", 1000ms, Then(Drip(10, 500ms, 1 << 20), Drip(120, 500ms, 8)), TVerdict::TooSlow},
        {"fifteen minutes of body", 60000ms, Then({{30000ms, 0}}, Drip(1801, 500ms, 100'000)), TVerdict::TooLong},
        {"fourteen minutes of body after a wait", 60000ms, Then({{30000ms, 0}}, Drip(1740, 500ms, 100'000)),
         TVerdict::Going},
        {"fifteen minutes of headers", 60000ms, Drip(1800, 500ms, 10, true), TVerdict::TooLong},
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
            if (step.bytes > 0 && step.header)
                watch.HeaderReceived(now, step.bytes);
            else if (step.bytes > 0)
                watch.BodyReceived(now, step.bytes);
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

}  // namespace
