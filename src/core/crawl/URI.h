// A parsed URL: scheme, user, password, host, port, path (the directory part,
// beginning and ending with "/"), document, params (the query without "?")
// and bookmark; with relative resolution (RFC 3986, section 5.2) and
// scripted-link unwrapping.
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

    // Splits text into its components; a text without "://" is a path. The
    // bookmark is what follows the first "#", the params what follows the
    // first "?" before it.
    static TURI Parse(std::string_view text);

    // scheme://[user:password@]host[:port]path document[?params][#bookmark];
    // scheme:document[?params][#bookmark] for an address without a host or
    // path, such as mailto:.
    std::string FullForm(bool withUser, bool withBookmark) const;
    bool IsOpaque() const { return !Protocol.empty() && Host.empty() && Path.empty(); }
    std::string Base() const;
    std::string BasePath() const { return Base() + Path; }
    std::string BaseDocument() const { return BasePath() + Document; }
    std::string QueryForm() const;
    // Text after the last "." of the document; empty when it has none.
    std::string Extension() const;
    bool HostHasDot() const { return Host.find('.') != std::string::npos; }
    // An http or https address (scheme in any case) with a host: what can be fetched.
    bool IsWebAddress() const;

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

// The target of reference resolved against base as RFC 3986 (section 5.2)
// does, with dot segments removed; a scheme equal to the base's (case
// ignored) and without an authority is read as relative, as browsers do.
std::string ResolveReference(std::string_view reference, std::string_view base);
// The path without its "." and ".." segments (RFC 3986, section 5.2.4).
std::string RemoveDotSegments(std::string_view path);
// The scheme the text begins with (a letter, then letters, digits, "+", "-"
// or ".", then ":"), as written; empty when it has none.
std::string_view SchemeOf(std::string_view text);

// Resolves a link found in a page whose address is base; unwraps a link
// carried in a parameter when asked (with the given rules, or the current
// lists). The link is resolved against documentBase when given (the page's
// <base href>); which links are the same site is decided against base (the
// page's own scheme, host and port; hosts compare by their ASCII form). A link that is no http or https address
// with a host (mailto:, javascript:, ...) stays on the page: same site, with
// its scheme in Protocol and no host, for the frontier to refuse.
TURI ResolveLink(std::string_view link, bool unwrap, const TURI &base);
TURI ResolveLink(std::string_view link, bool unwrap, const TURI &base, const std::vector<TScriptedLinkRule> &rules,
                 const TURI *documentBase = nullptr);

}  // namespace skiffmark
