/*
 * Splits address text into TURI fields, rebuilds its textual forms, and resolves links found in
 * pages. ResolveLink drives the resolution. It resolves the link text against the document base or
 * the page through ResolveReference. That function splits both with SplitReference, merges paths
 * and removes dot segments as RFC 3986 section 5.2 does. The target then becomes a TURI through
 * Parse, for http or https with an authority, or through OpaqueTarget otherwise. ResolveLink then
 * sets SameSite, unwraps a link carried in the query when asked, gives same-site results the
 * page's user and password, and recomputes Depth.
 */
#include "core/crawl/URI.h"

#include "core/crawl/HostName.h"
#include "core/regex/CollectMatches.h"
#include "core/regex/Regex.h"
#include "core/rules/RuleLists.h"
#include "core/text/StringUtil.h"

#include <algorithm>
#include <optional>

namespace skiffmark {

namespace {

// Cuts text at the first separator: returns what comes before, keeps the rest.
std::string FetchUpTo(std::string &text, char separator)
{
    // With no separator, head is the whole text and text becomes empty; "u:p" cut at ':' returns
    // "u" and leaves "p".
    const auto found = text.find(separator);
    std::string head = text.substr(0, found);
    text = found == std::string::npos ? std::string() : text.substr(found + 1);
    return head;
}

// Separates "#bookmark" and then "?params" from rest: the bookmark is all
// that follows the first "#", a "?" inside it included.
void SplitQueryAndBookmark(std::string &rest, std::string &params, std::string &bookmark)
{
    const auto hash = rest.find('#');
    if (hash != std::string::npos) {
        bookmark = rest.substr(hash + 1);
        rest.erase(hash);
    }
    // The query is looked for only after the bookmark is cut off, so "a?x#b?y" gives params "x",
    // bookmark "b?y" and rest "a".
    const auto question = rest.find('?');
    if (question != std::string::npos) {
        params = rest.substr(question + 1);
        rest.erase(question);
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

}  // namespace

TURI TURI::Parse(std::string_view text)
{
    TURI uri;
    std::string rest(text);
    const auto schemeEnd = SchemeEnd(rest);
    if (schemeEnd != std::string::npos) {
        uri.Protocol = rest.substr(0, schemeEnd);
        rest.erase(0, schemeEnd + 3);
        SplitQueryAndBookmark(rest, uri.Params, uri.Bookmark);
        // FetchUpTo consumes the first "/", so rest holds the path without its leading slash,
        // which the Path assignment below puts back.
        std::string authority = FetchUpTo(rest, '/');
        // The last "@" ends the user part, so an "@" inside the password stays in it; the username
        // stops at the first ":", and the password keeps any later ones.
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
            // Without a closing "]" the whole authority is the host and the port stays empty; text
            // after "]" that does not begin with ":" is dropped.
            uri.Host = authority.substr(0, close == std::string::npos ? std::string::npos : close + 1);
            authority.erase(0, uri.Host.size());
            if (!authority.empty() && authority.front() == ':')
                uri.Port = authority.substr(1);
        } else {
            // "h:8080" gives host "h" and port "8080"; with no ":" the port is empty.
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
        // Text with no scheme keeps Protocol, Host and Port empty and its Path gets no leading
        // "/": "a/b/c" gives Path "a/b/" and Document "c", and text without "/" is all Document.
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
    // Path "/" gives 0 and "/a/b/" gives 2; an empty path has no slash, and the test keeps Depth
    // at 0 instead of -1.
    const auto slashes = static_cast<std::int32_t>(std::count(Path.begin(), Path.end(), '/'));
    Depth = slashes > 0 ? slashes - 1 : 0;
}

std::string TURI::UserPart() const
{
    // Either field alone is enough to write both with their separators: Username "u" with no
    // password gives "u:@".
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
    // Opaque addresses are written "scheme:" without "//", and withUser has no effect on them;
    // OpaqueTarget's "mailto:a@b?s=x" comes back unchanged. Parse leaves any non-empty Path ending
    // in "/", so Path and Document join directly.
    if (IsOpaque()) {
        std::string opaque = Protocol + ":" + Document;
        if (!Params.empty())
            opaque += "?" + Params;
        if (withBookmark && !Bookmark.empty())
            opaque += "#" + Bookmark;
        return opaque;
    }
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
    // The user part comes in through BaseDocument, but the bookmark never does.
    std::string query = BaseDocument();
    if (!Params.empty())
        query += "?" + Params;
    return query;
}

std::string TURI::Extension() const
{
    // "archive.tar.gz" gives "gz"; only Document is searched, so a dot in Path is not seen.
    const auto dot = Document.rfind('.');
    return dot == std::string::npos ? std::string() : Document.substr(dot + 1);
}

bool TURI::IsWebAddress() const
{
    return (EqualsIgnoringCase(Protocol, "http") || EqualsIgnoringCase(Protocol, "https")) && !Host.empty();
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
    // The last character is dropped before the search, so "/a/b/" finds the "/" after "a" and
    // gives "/a/"; a path with no other "/", such as "a/", comes back as given.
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
    // Rules pair by position, one per finder row; a finder with no cleaner at its index gets an
    // empty cleaner, and cleaner rows beyond the finders are not used.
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
        // Each finder is compiled afresh on every call, once to test and once to collect; a regex
        // limit during the test moves on to the next rule.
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
        // A finder that matches but collects nothing ends the search with false: later rules are
        // not tried and uri is left as it was.
        if (collected.strings.empty())
            return false;
        std::string target = collected.strings.front();
        // Every match of the cleaner is deleted from the target; a cleaner that fails to compile
        // or hits a regex limit leaves the target as collected.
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
        // Parse builds a fresh TURI, so SameSite is saved across it; user, host, path and Depth
        // all come from the target.
        const bool sameSite = uri.SameSite;
        uri = TURI::Parse(target);
        uri.SameSite = sameSite;
        uri.ScriptedRedirect = true;
        return true;
    }
    return false;
}

}  // namespace

std::string_view SchemeOf(std::string_view text)
{
    // Same character rules as SchemeEnd, but ended by the first ":": "mailto:a@b" gives "mailto",
    // "a1+b:x" gives "a1+b", and "/a:b" or "1a:x" give empty.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsAsciiLetter(text.front()))
        return {};
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return {};
    }
    return text.substr(0, colon);
}

namespace {

// The five parts of a reference (RFC 3986, appendix B); an absent part
// differs from an empty one.
struct TReferenceParts {
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

TReferenceParts SplitReference(std::string_view text)
{
    TReferenceParts parts;
    const std::string_view scheme = SchemeOf(text);
    if (!scheme.empty()) {
        parts.scheme = scheme;
        text.remove_prefix(scheme.size() + 1);
    }
    if (const auto hash = text.find('#'); hash != std::string_view::npos) {
        parts.fragment = text.substr(hash + 1);
        text = text.substr(0, hash);
    }
    if (const auto question = text.find('?'); question != std::string_view::npos) {
        parts.query = text.substr(question + 1);
        text = text.substr(0, question);
    }
    if (text.substr(0, 2) == "//") {
        const auto slash = text.find('/', 2);
        parts.authority = text.substr(2, slash == std::string_view::npos ? std::string_view::npos : slash - 2);
        // The path keeps the "/" that ended the authority; "//h" gives authority "h" and an empty
        // path.
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    parts.path = text;
    return parts;
}

// The base's path up to its last "/", then the reference's (section 5.2.3).
std::string MergePaths(const TReferenceParts &base, std::string_view referencePath)
{
    if (base.authority && base.path.empty())
        return "/" + std::string(referencePath);
    const auto slash = base.path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(referencePath);
    return std::string(base.path.substr(0, slash + 1)) + std::string(referencePath);
}

std::string JoinReference(const std::optional<std::string_view> &scheme,
                          const std::optional<std::string_view> &authority, std::string_view path,
                          const std::optional<std::string_view> &query, const std::optional<std::string_view> &fragment)
{
    // Each part is written only when present, so a present but empty query still yields a trailing
    // "?", and an absent authority yields no "//".
    std::string text;
    if (scheme)
        text.append(*scheme).append(":");
    if (authority)
        text.append("//").append(*authority);
    text.append(path);
    if (query)
        text.append("?").append(*query);
    if (fragment)
        text.append("#").append(*fragment);
    return text;
}

}  // namespace

// Traced, "/a/b/c/./../../g" appends "/a", "/b" and "/c", drops "/./", and removes one output
// segment for each "/../", leaving "/a"; then "/g" gives "/a/g".
std::string RemoveDotSegments(std::string_view path)
{
    std::string output;
    output.reserve(path.size());
    std::string_view input = path;
    const auto dropLastSegment = [&output] {
        const auto slash = output.rfind('/');
        // With no "/" in the output it is emptied, so at the root "/.." gives "/".
        output.erase(slash == std::string::npos ? 0 : slash);
    };
    while (!input.empty()) {
        // A leading "../" or "./" is dropped without touching the output, so "../a" gives "a".
        if (input.substr(0, 3) == "../") {
            input.remove_prefix(3);
        } else if (input.substr(0, 2) == "./") {
            input.remove_prefix(2);
        } else if (input.substr(0, 3) == "/./") {
            // Only "/." is removed so the next segment keeps its leading "/"; the "/.." cases
            // below do the same.
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.substr(0, 4) == "/../") {
            input.remove_prefix(3);
            dropLastSegment();
        } else if (input == "/..") {
            input = "/";
            dropLastSegment();
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // Searching from index 1 moves one whole segment, with its own leading "/", to the
            // output.
            const auto next = input.find('/', 1);
            const std::size_t length = next == std::string_view::npos ? input.size() : next;
            output.append(input.substr(0, length));
            input.remove_prefix(length);
        }
    }
    return output;
}

std::string ResolveReference(std::string_view reference, std::string_view baseText)
{
    TReferenceParts link = SplitReference(reference);
    const TReferenceParts base = SplitReference(baseText);
    // "http:g" on an http page is the page's "g" (the non-strict reading).
    if (link.scheme && base.scheme && !link.authority && EqualsIgnoringCase(*link.scheme, *base.scheme))
        link.scheme.reset();
    // A reference with its own scheme is used as written apart from dot segments; a network-path
    // reference such as "//h2/x" takes only the base's scheme.
    if (link.scheme)
        return JoinReference(link.scheme, link.authority, RemoveDotSegments(link.path), link.query, link.fragment);
    if (link.authority)
        return JoinReference(base.scheme, link.authority, RemoveDotSegments(link.path), link.query, link.fragment);
    if (link.path.empty())
        return JoinReference(base.scheme, base.authority, base.path, link.query ? link.query : base.query,
                             link.fragment);
    const std::string path =
        link.path.front() == '/' ? RemoveDotSegments(link.path) : RemoveDotSegments(MergePaths(base, link.path));
    return JoinReference(base.scheme, base.authority, path, link.query, link.fragment);
}

namespace {

bool IsWebScheme(std::string_view scheme)
{
    return EqualsIgnoringCase(scheme, "http") || EqualsIgnoringCase(scheme, "https");
}

// A target that is no web address with a host: its scheme, and its query for
// the unwrapping of links carried in parameters.
TURI OpaqueTarget(std::string_view target)
{
    // Host and Path stay empty and the path part goes to Document: "mailto:a@b?s=x" gives Protocol
    // "mailto", Document "a@b" and Params "s=x", so IsOpaque holds whenever a scheme was found.
    TURI uri;
    const TReferenceParts parts = SplitReference(target);
    uri.Protocol = std::string(parts.scheme.value_or(std::string_view()));
    uri.Document = std::string(parts.path);
    uri.Params = std::string(parts.query.value_or(std::string_view()));
    uri.Bookmark = std::string(parts.fragment.value_or(std::string_view()));
    return uri;
}

// Hosts compare by their ASCII form: "bücher.example" is "xn--bcher-kva.example".
bool SameSchemeHostAndPort(const TURI &a, const TURI &b)
{
    // Ports compare as text, so "h" and "h:80" do not match.
    return EqualsIgnoringCase(a.Protocol, b.Protocol) && a.Port == b.Port && SameHostName(a.Host, b.Host);
}

}  // namespace

TURI ResolveLink(std::string_view link, bool unwrap, const TURI &base, const std::vector<TScriptedLinkRule> &rules,
                 const TURI *documentBase)
{
    // The base text carries the page's user part but never its bookmark.
    const std::string target = ResolveReference(link, (documentBase ? *documentBase : base).FullForm(true, false));
    const TReferenceParts parts = SplitReference(target);
    const bool webAddress = parts.scheme && IsWebScheme(*parts.scheme) && parts.authority && !parts.authority->empty();
    TURI result = webAddress ? TURI::Parse(target) : OpaqueTarget(target);
    // A link written without a scheme stays on the site unless it names
    // another host ("//cdn.example/") or a <base href> sent it elsewhere.
    result.SameSite = !webAddress || (SchemeOf(link).empty() && SameSchemeHostAndPort(result, base));
    result.ScriptedRedirect = false;
    // Unwrapping replaces result with the carried target, keeping the SameSite value set just
    // above.
    if (unwrap)
        UnwrapScriptedLink(result, rules);
    // Credentials from base overwrite any the target had, so FullForm(true, ...) writes the page's
    // login for same-site links; opaque results have no host and are skipped.
    if (SameSchemeHostAndPort(result, base) && !result.Host.empty()) {
        result.SameSite = true;
        result.Username = base.Username;
        result.Password = base.Password;
    }
    // Recomputed so Depth follows Path whichever branch built the result; OpaqueTarget's empty
    // Path gives 0.
    result.ComputeDepth();
    return result;
}

TURI ResolveLink(std::string_view link, bool unwrap, const TURI &base)
{
    // Rules are read from the lists only when unwrapping, and links resolve against the page
    // itself, with no document base.
    return ResolveLink(link, unwrap, base, unwrap ? CurrentScriptedLinkRules() : std::vector<TScriptedLinkRule>());
}

}  // namespace skiffmark
