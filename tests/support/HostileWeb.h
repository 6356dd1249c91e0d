// A web server on 127.0.0.1 that misbehaves on purpose, written on raw
// sockets so that it can break the protocol: pages that stall, drip, never
// end or inflate without bound, redirect loops and redirects to other
// schemes, broken framing, reset connections, malformed and huge header
// blocks, thousands of cookies, a page of 100 000 links and crawler traps.
// Its start page links to every one of them.
#pragma once

#include "core/platform/Clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skiffmark::test {

class THostileWeb {
public:
    THostileWeb();
    ~THostileWeb();
    THostileWeb(const THostileWeb &) = delete;
    THostileWeb &operator=(const THostileWeb &) = delete;

    int Port() const { return m_port; }
    std::string URL(const std::string &path) const;

    // The paths of the start page's links whose answer is broken: the walker
    // must log an error for each of them.
    static const std::vector<std::string> &BrokenPaths();
    // Requests served so far, by path without the query.
    std::map<std::string, int> RequestCounts() const;
    // The clock a walk of this web reads: the steady clock, moved half a
    // second further with every byte of the drip, so that the minute a drip
    // takes to be judged passes in a few seconds.
    const TClock &Clock() const { return m_clock; }

private:
    void AcceptLoop();
    void Serve(int socket);
    void Answer(int socket, const std::string &path, const std::string &query);
    void WaitForThePeerToLeave(int socket);
    // Waits up to milliseconds; false once the server stops.
    bool Pause(int milliseconds);

    class TDripClock final : public TClock {
    public:
        TTimePoint Now() const override { return SteadyClock().Now() + std::chrono::milliseconds(m_ahead.load()); }
        void MoveOn(std::chrono::milliseconds by) { m_ahead += by.count(); }

    private:
        std::atomic<std::int64_t> m_ahead{0};
    };

    TDripClock m_clock;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<std::thread> m_connections;
    std::map<std::string, int> m_requests;
};

}  // namespace skiffmark::test
