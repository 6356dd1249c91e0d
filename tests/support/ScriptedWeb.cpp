/*
 * Stands in for the HTTP client. Each agent the factory makes turns a HEAD or GET into lookups on
 * the shared TScriptedWeb, which logs the request and returns that address's scripted answers in
 * turn. The agent follows redirects itself, asks the client events whether each may be taken, and
 * turns answers into responses with the error fields the client fills. All shared state sits
 * behind one mutex, so walks on several threads can share one web.
 */
#include "support/ScriptedWeb.h"

namespace skiffmark::test {

class TScriptedAgent final : public THttpAgent {
public:
    TScriptedAgent(TScriptedWeb &web, THttpClientEvents *events) : m_web(web), m_events(events) {}

    THttpResponse Head(const std::string &url) override { return Perform("HEAD", url); }
    THttpResponse Get(const std::string &url) override { return Perform("GET", url); }
    // Referer and stop requests have no effect; scripted answers come back at once.
    void SetReferer(const std::string &) override {}
    void ForceStop() override {}

private:
    // Follows redirects hop by hop, telling the walker of each, as the real client does.
    THttpResponse Perform(const std::string &method, std::string url)
    {
        // At most 20 lookups per request: a chain of 20 redirects ends in the error below.
        for (int hop = 0; hop < 20; ++hop) {
            const TScriptedAnswer answer = m_web.Next(method, url);
            if (!answer.redirectTo.empty()) {
                // A refused redirect ends the request with a protocol error carrying the
                // redirect's code, such as 301, and the address that sent it as the final URL.
                if (m_events && !m_events->OnRedirect(answer.redirectTo, answer.code)) {
                    THttpResponse response;
                    response.finalURL = url;
                    response.code = answer.code;
                    response.error = THttpError::Protocol;
                    response.errorMessage = std::to_string(answer.code);
                    return response;
                }
                url = answer.redirectTo;
                continue;
            }
            THttpResponse response;
            response.finalURL = url;
            // A scripted failure carries no code, content type or body.
            if (answer.error != THttpError::None) {
                response.error = answer.error;
                response.errorMessage = answer.message;
                response.transient = answer.transient;
                return response;
            }
            response.code = answer.code;
            response.statusText = answer.code < 400 ? "OK" : "Failed";
            response.contentType = answer.contentType;
            // The length is that of the scripted body even for HEAD, which receives no body.
            response.contentLength = static_cast<std::int64_t>(answer.body.size());
            if (method == "GET")
                response.body = answer.body;
            if (answer.code >= 400) {
                response.error = THttpError::Protocol;
                response.errorMessage = std::to_string(answer.code);
                // A 503 is marked transient, a 404 is not.
                response.transient = answer.code >= 500;
            }
            return response;
        }
        THttpResponse response;
        response.error = THttpError::Other;
        response.errorMessage = "Maximum number of redirects exceeded.";
        return response;
    }

    TScriptedWeb &m_web;
    THttpClientEvents *m_events;
};

void TScriptedWeb::Answer(const std::string &url, std::vector<TScriptedAnswer> answers)
{
    std::lock_guard guard(m_lock);
    // Replacing the answers also restarts the count, so the first new answer comes next.
    m_answers[url] = std::move(answers);
    m_given[url] = 0;
}

THttpAgentFactory TScriptedWeb::Factory()
{
    // The agent keeps a reference to this web, so the web must outlive each agent; the client
    // settings are not used.
    return [this](THttpClientSettings, THttpClientEvents *events) {
        return std::make_unique<TScriptedAgent>(*this, events);
    };
}

TScriptedAnswer TScriptedWeb::Next(const std::string &method, const std::string &url)
{
    std::lock_guard guard(m_lock);
    m_requests.push_back(method + " " + url);
    const auto found = m_answers.find(url);
    if (found == m_answers.end() || found->second.empty())
        return TScriptedAnswer::Status(404);
    std::size_t &given = m_given[url];
    // The index stops at the last answer: with answers 503 then a page, requests get 503, page,
    // page, and so on.
    const TScriptedAnswer &answer = found->second[std::min(given, found->second.size() - 1)];
    ++given;
    return answer;
}

std::vector<std::string> TScriptedWeb::Requests() const
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

int TScriptedWeb::Count(const std::string &method, const std::string &url) const
{
    int count = 0;
    for (const auto &request : Requests())
        count += request == method + " " + url ? 1 : 0;
    return count;
}

int TScriptedWeb::CountUnder(const std::string &prefix) const
{
    int count = 0;
    for (const auto &request : Requests())
        count += request.find(" " + prefix) != std::string::npos ? 1 : 0;
    return count;
}

}  // namespace skiffmark::test
