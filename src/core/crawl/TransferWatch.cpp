#include "crawl/TransferWatch.h"

#include <algorithm>

namespace skiffmark {

TTransferWatch::TTransferWatch(std::chrono::milliseconds readTimeout, TClock::TTimePoint start)
    : m_readTimeout(readTimeout), m_start(start), m_sentAt(start), m_lastActivity(start)
{
}

std::chrono::milliseconds TTransferWatch::Window() const
{
    return std::max<std::chrono::milliseconds>(kSlowWindow, m_readTimeout);
}

void TTransferWatch::RequestSent(TClock::TTimePoint now)
{
    if (m_sent)
        return;
    m_sent = true;
    m_sentAt = now;
    m_lastActivity = now;
    m_samples.push_back({now, m_total});
}

void TTransferWatch::Received(TClock::TTimePoint now, std::size_t bytes)
{
    m_lastActivity = now;
    m_total += static_cast<std::int64_t>(bytes);
    if (!m_sent)
        return;
    // Samples a second apart are precise enough: the newest one slides until
    // it is a second past the one before.
    const std::size_t count = m_samples.size();
    if (count >= 2 && now - m_samples[count - 2].at < std::chrono::seconds(1))
        m_samples.back() = {now, m_total};
    else
        m_samples.push_back({now, m_total});
    // Keep the newest sample at least a window old, drop the older ones.
    const auto windowStart = now - Window();
    while (m_samples.size() > 1 && m_samples[1].at <= windowStart)
        m_samples.pop_front();
}

TTransferWatch::TVerdict TTransferWatch::Check(TClock::TTimePoint now) const
{
    if (now - m_start >= kLongest)
        return TVerdict::TooLong;
    if (!m_sent)
        return TVerdict::Going;
    if (now - m_lastActivity >= m_readTimeout)
        return TVerdict::ReadTimeout;
    const auto window = Window();
    if (now - m_sentAt < window)
        return TVerdict::Going;
    // Bytes received over the last window: from the newest sample at least that old.
    const auto windowStart = now - window;
    std::int64_t before = 0;
    for (const auto &sample : m_samples) {
        if (sample.at > windowStart)
            break;
        before = sample.total;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(window).count();
    return m_total - before < kSlowestBytesPerSecond * seconds ? TVerdict::TooSlow : TVerdict::Going;
}

std::chrono::milliseconds TTransferWatch::SilenceLeft(TClock::TTimePoint now) const
{
    const auto left = m_readTimeout - std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastActivity);
    return std::max(left, std::chrono::milliseconds(0));
}

} // namespace skiffmark
