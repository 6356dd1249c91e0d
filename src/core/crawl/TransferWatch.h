// When a transfer under way has to be given up. A read time-out means no byte
// for that long. A live transfer is only stopped when no honest server would
// send that way: once its body has begun, when fewer than 1 KiB of it arrived
// over the last 60 s (or over the read time-out, when that is longer), or when
// the body has been coming for 15 minutes; before the body, when the request
// has waited 15 minutes for it. Silence alone is the read time-out's business.
#pragma once

#include "core/platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <deque>

namespace skiffmark {

class TTransferWatch {
public:
    static constexpr std::int64_t kFewestBytesPerWindow = 1024;
    static constexpr std::chrono::seconds kSlowWindow{60};
    static constexpr std::chrono::minutes kLongest{15};

    enum class TVerdict {
        Going,
        ReadTimeout,
        TooSlow,
        TooLong
    };

    TTransferWatch(std::chrono::milliseconds readTimeout, TClock::TTimePoint start);

    // The request has left: from now on silence counts.
    void RequestSent(TClock::TTimePoint now);
    // Bytes of the header block: the peer is alive.
    void HeaderReceived(TClock::TTimePoint now, std::size_t bytes);
    // Bytes of the body: the first ones start the rules of slowness and length.
    void BodyReceived(TClock::TTimePoint now, std::size_t bytes);
    TVerdict Check(TClock::TTimePoint now) const;
    // How long until silence alone would end the transfer (never below zero).
    std::chrono::milliseconds SilenceLeft(TClock::TTimePoint now) const;
    void SetReadTimeout(std::chrono::milliseconds readTimeout) { m_readTimeout = readTimeout; }

private:
    std::chrono::milliseconds Window() const;

    struct TSample {
        TClock::TTimePoint at;
        std::int64_t total;  // body bytes received up to then
    };

    std::chrono::milliseconds m_readTimeout;
    TClock::TTimePoint m_start;
    bool m_sent = false;
    TClock::TTimePoint m_lastActivity;
    bool m_bodyBegun = false;
    TClock::TTimePoint m_bodyStart;
    std::int64_t m_bodyTotal = 0;
    std::deque<TSample> m_samples;  // about one a second, oldest first, from the body's start
};

}  // namespace skiffmark
