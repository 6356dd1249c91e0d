#include "core/crawl/TransferWatch.h"

#include <algorithm>

namespace skiffmark {

TTransferWatch::TTransferWatch(std::chrono::milliseconds readTimeout, TClock::TTimePoint start)
    : m_readTimeout(readTimeout), m_start(start), m_lastActivity(start), m_bodyStart(start)
{
}

std::chrono::milliseconds TTransferWatch::Window() const
{
    // Never shorter than the silence the read time-out allows.
    return std::max<std::chrono::milliseconds>(kSlowWindow, m_readTimeout);
}

void TTransferWatch::RequestSent(TClock::TTimePoint now)
{
    if (m_sent)
        return;
    m_sent = true;
    m_lastActivity = now;
}

void TTransferWatch::HeaderReceived(TClock::TTimePoint now, std::size_t)
{
    m_lastActivity = now;
}

void TTransferWatch::BodyReceived(TClock::TTimePoint now, std::size_t bytes)
{
    m_lastActivity = now;
    if (!m_bodyBegun) {
        m_bodyBegun = true;
        m_bodyStart = now;
        m_samples.push_back({now, 0});
    }
    m_bodyTotal += static_cast<std::int64_t>(bytes);
    // Samples a second apart are precise enough: the newest one slides until
    // it is a second past the one before.
    const std::size_t count = m_samples.size();
    if (count >= 2 && now - m_samples[count - 2].at < std::chrono::seconds(1))
        m_samples.back() = {now, m_bodyTotal};
    else
        m_samples.push_back({now, m_bodyTotal});
    // Keep the newest sample at least a window old, drop the older ones.
    const auto windowStart = now - Window();
    while (m_samples.size() > 1 && m_samples[1].at <= windowStart)
        m_samples.pop_front();
}

TTransferWatch::TVerdict TTransferWatch::Check(TClock::TTimePoint now) const
{
    if (now - (m_bodyBegun ? m_bodyStart : m_start) >= kLongest)
        return TVerdict::TooLong;
    if (!m_sent)
        return TVerdict::Going;
    if (now - m_lastActivity >= m_readTimeout)
        return TVerdict::ReadTimeout;
    const auto window = Window();
    if (!m_bodyBegun || now - m_bodyStart < window)
        return TVerdict::Going;
    // Body bytes received over the last window: from the newest sample at least that old.
    const auto windowStart = now - window;
    std::int64_t before = 0;
    for (const auto &sample : m_samples) {
        if (sample.at > windowStart)
            break;
        before = sample.total;
    }
    return m_bodyTotal - before < kFewestBytesPerWindow ? TVerdict::TooSlow : TVerdict::Going;
}

std::chrono::milliseconds TTransferWatch::SilenceLeft(TClock::TTimePoint now) const
{
    const auto left = m_readTimeout - std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastActivity);
    return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace skiffmark
