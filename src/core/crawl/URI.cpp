#include "crawl/URI.h"

#include "regex/CollectMatches.h"
#include "regex/Regex.h"
#include "rules/RuleLists.h"
#include "text/StringUtil.h"

#include <algorithm>

namespace skiffmark {

namespace {

// Cuts text at the first separator: returns what comes before, keeps the rest.
std::string FetchUpTo(std::string &text, char separator)
{
    const auto found = text.find(separator);
    std::string head = text.substr(0, found);
    text = found == std::string::npos ? std::string() : text.substr(found + 1);
    return head;
}

// Separates "?params" and "#bookmark" from rest: the query comes first, and a
// bookmark is looked for inside it when there is one.
void SplitQueryAndBookmark(std::string &rest, std::string &params, std::string &bookmark)
{
    const auto question = rest.find('?');
    if (question != std::string::npos) {
        params = rest.substr(question + 1);
        rest.erase(question);
        const auto hash = params.find('#');
        if (hash != std::string::npos) {
            bookmark = params.substr(hash + 1);
            params.erase(hash);
        }
        return;
    }
    const auto hash = rest.find('#');
    if (hash != std::string::npos) {
        bookmark = rest.substr(hash + 1);
        rest.erase(hash);
    }
}

// The "://" that ends a scheme written at the start of text (a letter, then
// letters, digits, "+", "-" or "."); npos when the text does not begin so,
// such as a host and path whose query holds another address.
std::size_t SchemeEnd(std::string_view text)
{
    const auto separator = text.find("://");
    if (separator == std::string_view::npos || separator == 0 || !IsAsciiLetter(text.front()))
        return std::string_view::npos;
    for (std::size_t i = 1; i < separator; ++i) {
        const char c = text[i];
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return std::string_view::npos;
    }
    return separator;
}

} // namespace

TURI TURI::Parse(std::string_view text)
{
    TURI uri;
    std::string rest(text);
    const auto schemeEnd = SchemeEnd(rest);
    if (schemeEnd != std::string::npos) {
        uri.Protocol = rest.substr(0, schemeEnd);
        rest.erase(0, schemeEnd + 3);
        SplitQueryAndBookmark(rest, uri.Params, uri.Bookmark);
        std::string authority = FetchUpTo(rest, '/');
        const auto at = authority.rfind('@');
        if (at != std::string::npos) {
            std::string user = authority.substr(0, at);
            authority.erase(0, at + 1);
            uri.Username = FetchUpTo(user, ':');
            uri.Password = user;
        }
        if (!authority.empty() && authority.front() == '[') {
            // An IPv6 literal keeps its brackets; the port follows them.
            const auto close = authority.find(']');
            uri.Host = authority.substr(0, close == std::string::npos ? std::string::npos : close + 1);
            authority.erase(0, uri.Host.size());
            if (!authority.empty() && authority.front() == ':')
                uri.Port = authority.substr(1);
        } else {
            uri.Host = FetchUpTo(authority, ':');
            uri.Port = authority;
        }
        const auto slash = rest.rfind('/');
        if (slash != std::string::npos) {
            uri.Path = "/" + rest.substr(0, slash + 1);
            rest.erase(0, slash + 1);
        } else {
            uri.Path = "/";
        }
    } else {
        SplitQueryAndBookmark(rest, uri.Params, uri.Bookmark);
        const auto slash = rest.rfind('/');
        if (slash != std::string::npos) {
            uri.Path = rest.substr(0, slash + 1);
            rest.erase(0, slash + 1);
        }
    }
    uri.Document = rest;
    uri.ComputeDepth();
    return uri;
}

void TURI::ComputeDepth()
{
    const auto slashes = static_cast<std::int32_t>(std::count(Path.begin(), Path.end(), '/'));
    Depth = slashes > 0 ? slashes - 1 : 0;
}

std::string TURI::UserPart() const
{
    if (Username.empty() && Password.empty())
        return {};
    return Username + ":" + Password + "@";
}

std::string TURI::Base() const
{
    std::string base = Protocol + "://" + UserPart() + Host;
    if (!Port.empty())
        base += ":" + Port;
    return base;
}

std::string TURI::FullForm(bool withUser, bool withBookmark) const
{
    std::string full = Protocol + "://" + (withUser ? UserPart() : std::string()) + Host;
    if (!Port.empty())
        full += ":" + Port;
    full += Path + Document;
    if (!Params.empty())
        full += "?" + Params;
    if (withBookmark && !Bookmark.empty())
        full += "#" + Bookmark;
    return full;
}

std::string TURI::QueryForm() const
{
    std::string query = BaseDocument();
    if (!Params.empty())
        query += "?" + Params;
    return query;
}

std::string TURI::Extension() const
{
    const auto dot = Document.rfind('.');
    return dot == std::string::npos ? std::string() : Document.substr(dot + 1);
}

TURI ParseURI(std::string_view text)
{
    TURI uri = TURI::Parse(text);
    if (uri.Protocol.empty())
        uri = TURI::Parse("http://" + std::string(text));
    const std::string scheme = ToLowerAscii(uri.Protocol);
    if (scheme != "http" && scheme != "https")
        uri.Protocol = "http";
    return uri;
}

std::string ParentPath(std::string_view path)
{
    if (path.size() <= 1)
        return std::string(path);
    std::string_view trimmed = path.substr(0, path.size() - 1);  // drop the final "/"
    const auto slash = trimmed.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(path);
    return std::string(trimmed.substr(0, slash + 1));
}

std::vector<TScriptedLinkRule> CurrentScriptedLinkRules()
{
    const auto finders = RuleList(TRuleListId::RedirectFinderList).Column(kColumnRE);
    const auto cleaners = RuleList(TRuleListId::RedirectCleanerList).Column(kColumnRE);
    std::vector<TScriptedLinkRule> rules;
    rules.reserve(finders.size());
    for (std::size_t i = 0; i < finders.size(); ++i)
        rules.push_back({finders[i], i < cleaners.size() ? cleaners[i] : std::string()});
    return rules;
}

namespace {

// The first finder that matches the params gives the target, cleaned by its
// cleaner. A finder that cannot be compiled or matched is passed over.
bool UnwrapScriptedLink(TURI &uri, const std::vector<TScriptedLinkRule> &rules)
{
    for (const auto &rule : rules) {
        const auto finder = TRegex::TryCompile(rule.finder);
        if (!finder)
            continue;
        bool found = false;
        try {
            found = finder->Matches(uri.Params);
        } catch (const ERegexLimit &) {
            continue;
        }
        if (!found)
            continue;
        // Tested as a rule (greedy), collected as matches are (lazy unless it says otherwise).
        const auto collector = TRegex::TryCompile(rule.finder, nullptr, TRepetition::Lazy);
        if (!collector)
            continue;
        const TCollectedMatches collected = CollectMatches(*collector, uri.Params, 0);
        if (collected.strings.empty())
            return false;
        std::string target = collected.strings.front();
        if (!rule.cleaner.empty()) {
            if (const auto cleaner = TRegex::TryCompile(rule.cleaner)) {
                try {
                    target = cleaner->ReplaceAll(target, "");
                } catch (const ERegexLimit &) {
                }
            }
        }
        if (target.rfind("http", 0) != 0)
            target = "http://" + target;
        const bool sameSite = uri.SameSite;
        uri = TURI::Parse(target);
        uri.SameSite = sameSite;
        uri.ScriptedRedirect = true;
        return true;
    }
    return false;
}

} // namespace

TURI ResolveLink(std::string_view link, bool unwrap, const TURI &base, const std::vector<TScriptedLinkRule> &rules)
{
    bool sameSite = false;
    std::string url;
    if (link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0) {
        url = std::string(link);
    } else {
        sameSite = true;
        std::string path = base.Path;
        std::string_view text = link;
        while (text.rfind("../", 0) == 0) {
            path = ParentPath(path);
            text.remove_prefix(3);
        }
        while (text.rfind("./", 0) == 0)
            text.remove_prefix(2);
        if (!text.empty() && text.front() == '/')
            path.clear();
        url = base.Base() + path + std::string(text);
    }
    TURI result = TURI::Parse(url);
    result.SameSite = sameSite;
    result.ScriptedRedirect = false;
    if (unwrap)
        UnwrapScriptedLink(result, rules);
    if (result.Protocol == base.Protocol && result.Host == base.Host && result.Port == base.Port) {
        result.SameSite = true;
        result.Username = base.Username;
        result.Password = base.Password;
    }
    result.ComputeDepth();
    return result;
}

TURI ResolveLink(std::string_view link, bool unwrap, const TURI &base)
{
    return ResolveLink(link, unwrap, base, unwrap ? CurrentScriptedLinkRules() : std::vector<TScriptedLinkRule>());
}

} // namespace skiffmark
