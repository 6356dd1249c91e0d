// A web that answers a walker's requests from a script instead of the
// network: each address has answers given in turn (the last one repeats), so
// that a test can say "a 503 once, then the page" for any host name, and any
// failure the client can report, without a server.
#pragma once

#include "core/crawl/HttpClient.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace skiffmark::test {

struct TScriptedAnswer {
    int code = 200;
    std::string body;
    std::string contentType = "text/html";
    std::string redirectTo;               // answered with a 301 there, which the client follows
    THttpError error = THttpError::None;  // a failure instead of an answer
    bool transient = false;
    std::string message;

    static TScriptedAnswer Page(std::string body)
    {
        TScriptedAnswer answer;
        answer.body = std::move(body);
        return answer;
    }
    static TScriptedAnswer Status(int code)
    {
        TScriptedAnswer answer;
        answer.code = code;
        answer.body = "<html>status</html>";
        return answer;
    }
    static TScriptedAnswer MovedTo(std::string target)
    {
        TScriptedAnswer answer;
        answer.code = 301;
        answer.redirectTo = std::move(target);
        return answer;
    }
    static TScriptedAnswer Failure(THttpError error, bool transient, std::string message)
    {
        TScriptedAnswer answer;
        answer.code = 0;
        answer.error = error;
        answer.transient = transient;
        answer.message = std::move(message);
        return answer;
    }
};

class TScriptedWeb {
public:
    void Answer(const std::string &url, std::vector<TScriptedAnswer> answers);
    // Agents that answer from this web; it must outlive the walks.
    THttpAgentFactory Factory();

    // "HEAD url" or "GET url", in the order asked.
    std::vector<std::string> Requests() const;
    int Count(const std::string &method, const std::string &url) const;
    // Requests to any address beginning with prefix.
    int CountUnder(const std::string &prefix) const;

private:
    friend class TScriptedAgent;
    TScriptedAnswer Next(const std::string &method, const std::string &url);

    mutable std::mutex m_lock;
    std::map<std::string, std::vector<TScriptedAnswer>> m_answers;
    std::map<std::string, std::size_t> m_given;
    std::vector<std::string> m_requests;
};

}  // namespace skiffmark::test
