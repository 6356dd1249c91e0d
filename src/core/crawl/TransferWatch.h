// When a transfer under way has to be given up. A read time-out means no byte
// for that long; a live transfer is only stopped when it is too slow ever to
// end (less than 1 KiB/s over the last 30 s, or over the read time-out when
// that is longer) or has lasted 15 minutes in all.
#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <deque>

namespace skiffmark {

class TTransferWatch {
public:
    static constexpr std::int64_t kSlowestBytesPerSecond = 1024;
    static constexpr std::chrono::seconds kSlowWindow{30};
    static constexpr std::chrono::minutes kLongest{15};

    enum class TVerdict { Going, ReadTimeout, TooSlow, TooLong };

    TTransferWatch(std::chrono::milliseconds readTimeout, TClock::TTimePoint start);

    // The request has left: from now on silence counts.
    void RequestSent(TClock::TTimePoint now);
    void Received(TClock::TTimePoint now, std::size_t bytes);
    TVerdict Check(TClock::TTimePoint now) const;
    // How long until silence alone would end the transfer (never below zero).
    std::chrono::milliseconds SilenceLeft(TClock::TTimePoint now) const;
    void SetReadTimeout(std::chrono::milliseconds readTimeout) { m_readTimeout = readTimeout; }

private:
    std::chrono::milliseconds Window() const;

    struct TSample {
        TClock::TTimePoint at;
        std::int64_t total;  // bytes received up to then
    };

    std::chrono::milliseconds m_readTimeout;
    TClock::TTimePoint m_start;
    bool m_sent = false;
    TClock::TTimePoint m_sentAt;
    TClock::TTimePoint m_lastActivity;
    std::int64_t m_total = 0;
    std::deque<TSample> m_samples;  // about one a second, oldest first
};

} // namespace skiffmark
