// A parsed URL: scheme, user, password, host, port, path (the directory part,
// beginning and ending with "/"), document, params (the query without "?")
// and bookmark; with relative resolution and scripted-link unwrapping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

class TURI {
public:
    std::string Protocol;
    std::string Username;
    std::string Password;
    std::string Host;
    std::string Port;
    std::string Path;
    std::string Document;
    std::string Params;
    std::string Bookmark;

    bool SameSite = false;          // relative, or same scheme, host and port as the base
    bool ScriptedRedirect = false;  // unwrapped from a link carried in a parameter
    std::int32_t Depth = 0;         // "/" in the path, minus one, never below 0

    // Splits text into its components; a text without "://" is a path.
    static TURI Parse(std::string_view text);

    // scheme://[user:password@]host[:port]path document[?params][#bookmark]
    std::string FullForm(bool withUser, bool withBookmark) const;
    std::string Base() const;
    std::string BasePath() const { return Base() + Path; }
    std::string BaseDocument() const { return BasePath() + Document; }
    std::string QueryForm() const;
    // Text after the last "." of the document; empty when it has none.
    std::string Extension() const;
    bool HostHasDot() const { return Host.find('.') != std::string::npos; }

    void ComputeDepth();

private:
    std::string UserPart() const;
};

// Parses text, putting "http://" in front when it has no scheme; any scheme
// other than http or https becomes http.
TURI ParseURI(std::string_view text);

// "/a/b/" gives "/a/"; "/" stays "/".
std::string ParentPath(std::string_view path);

// A finder expression and the cleaner at the same position.
struct TScriptedLinkRule {
    std::string finder;
    std::string cleaner;
};

// The pairs of the scripted-link lists as they are now (finder rows whatever
// their enabled state).
std::vector<TScriptedLinkRule> CurrentScriptedLinkRules();

// Resolves a link found in a page against base; unwraps a link carried in a
// parameter when asked (with the given rules, or the current lists).
TURI ResolveLink(std::string_view link, bool unwrap, const TURI &base);
TURI ResolveLink(std::string_view link, bool unwrap, const TURI &base, const std::vector<TScriptedLinkRule> &rules);

} // namespace skiffmark
