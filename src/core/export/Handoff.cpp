/*
 * Hands a session to a crawler as two files: a seed list of the sites' URLs, and a URL filter of
 * Java regular-expression rules, one "+" or "-" rule a line. TFilterWriter merges the accepted
 * protocols and types of every site, then writes rules in a fixed order, because the first
 * matching line decides. The order is: exclusion list, pages to read, type rules, refused
 * protocols, then the inclusion list or a keep-every-scheme line, and last a line that drops
 * anything left. WriteHandoff builds both texts, checks the folder and both files up front, opens
 * both writers, and only then writes and commits them.
 */
#include "core/export/Handoff.h"

#include "core/export/JavaPattern.h"
#include "core/export/TextExport.h"
#include "core/i18n/Messages.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Version.h"
#include "core/rules/ExtensionManager.h"
#include "core/rules/ManagedRegEx.h"
#include "core/rules/ProtocolCatalogue.h"
#include "core/text/StringUtil.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <unordered_set>

namespace skiffmark {

namespace {

// The catalogue rows whose links the type rules apply to; FileCarryingStart turns them into the
// scheme part of those rules.
constexpr int kFileCarryingRows[] = {kSchemeHttp, kSchemeHttps, kSchemeFtp, kSchemeFtps,
                                     kSchemeNfs,  kSchemeTftp,  kSchemeSmb, kSchemeSftp};

// The accepted names of every site together: "all" when one site accepts
// all, else each name once, in the order first met.
struct TAccepted {
    bool all = false;
    std::vector<std::string> names;
    bool Holds(const std::string &name) const
    {
        // Holds compares exactly, and UnionOf stores names in lower case, so callers pass
        // lower-case names.
        return all || std::find(names.begin(), names.end(), name) != names.end();
    }
};

TAccepted UnionOf(const std::vector<std::string> &values)
{
    TAccepted accepted;
    // No values at all, that is no sites, means that everything is accepted.
    accepted.all = values.empty();
    for (const auto &value : values) {
        const std::string lower = ToLowerAscii(value);
        // "all" in any letter case, in any site, wins. The names are cleared below, so Holds
        // answers by all alone.
        if (lower == "all") {
            accepted.all = true;
            continue;
        }
        // Each value is a "|"-separated list. For example, "HTTP|ftp" and "ftp|smb" merge into
        // http, ftp, smb.
        for (const auto &name : Split(lower, '|', false)) {
            if (std::find(accepted.names.begin(), accepted.names.end(), name) == accepted.names.end())
                accepted.names.push_back(name);
        }
    }
    if (accepted.all)
        accepted.names.clear();
    return accepted;
}

std::string Alternatives(const std::vector<std::string> &quoted)
{
    std::string joined;
    for (const auto &item : quoted) {
        if (!joined.empty())
            joined += '|';
        joined += item;
    }
    return joined;
}

// The schemes named case-insensitively and followed by ":".
std::string SchemePrefix(const std::vector<std::string> &names)
{
    std::vector<std::string> quoted;
    for (const auto &name : names)
        quoted.push_back(QuoteForJava(name));
    // The quoted names are joined by "|" inside a case-insensitive group that is anchored at the
    // start and followed by the colon.
    return "^(?i:" + Alternatives(quoted) + "):";
}

std::vector<std::string> CatalogueSchemes()
{
    std::vector<std::string> names;
    // Rows run from 1 to kLastProtocolRow; row 0 is not taken.
    for (int row = 1; row <= kLastProtocolRow; ++row)
        names.push_back(SchemeName(row));
    return names;
}

// An extension a link's document can have: the text after its last ".",
// so never a ".", "/", "?" or "#"; ASCII, as URLs are.
bool IsDocumentExtension(const std::string &extension)
{
    return !extension.empty() && std::all_of(extension.begin(), extension.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // "html" passes; "tar.gz" fails on its "."; an empty extension fails.
        return byte > 0x20 && byte < 0x7F && c != '.' && c != '/' && c != '?' && c != '#';
    });
}

// The active extensions of the categories chosen, quoted, sorted, each once.
std::vector<std::string> ExtensionsOf(const TExtensionManager &catalogue,
                                      const std::function<bool(const std::string &name)> &chosen,
                                      const std::set<std::string> &leaveOut = {})
{
    // The std::set sorts the extensions and removes duplicates before they are quoted.
    std::set<std::string> extensions;
    for (int index = 0; index < catalogue.CategoryCount(); ++index) {
        const TExtensionList &category = catalogue.Category(index);
        if (!chosen(category.Name()))
            continue;
        for (const auto &entry : category.Entries()) {
            // Only entries that start with "1/" and have at least one character after it count as
            // active; all other entries are skipped.
            if (entry.size() < 3 || entry.compare(0, 2, "1/") != 0)
                continue;
            const std::string extension = entry.substr(2);
            if (IsDocumentExtension(extension) && !leaveOut.count(extension))
                extensions.insert(extension);
        }
    }
    std::vector<std::string> quoted;
    for (const auto &extension : extensions)
        quoted.push_back(QuoteForJava(extension));
    return quoted;
}

// The same "1/" entries, but unquoted and not filtered by IsDocumentExtension. Types passes them
// as the leave-out set when it lists refused extensions.
std::set<std::string> RawExtensionsOf(const TExtensionManager &catalogue,
                                      const std::function<bool(const std::string &name)> &chosen)
{
    std::set<std::string> extensions;
    for (int index = 0; index < catalogue.CategoryCount(); ++index) {
        if (!chosen(catalogue.Category(index).Name()))
            continue;
        for (const auto &entry : catalogue.Category(index).Entries()) {
            if (entry.size() >= 3 && entry.compare(0, 2, "1/") == 0)
                extensions.insert(entry.substr(2));
        }
    }
    return extensions;
}

// Pieces of a URL as the session parses it: the scheme of a link whose type
// counts, the authority, and the path up to its last "/".
std::string FileCarryingStart()
{
    std::vector<std::string> names;
    for (int row : kFileCarryingRows)
        names.push_back(SchemeName(row));
    std::vector<std::string> quoted;
    for (const auto &name : names)
        quoted.push_back(QuoteForJava(name));
    // The pattern matches the scheme, "://" and the authority up to the first "/", "?" or "#", so
    // kPathToDocument can follow it.
    return "^(?i:" + Alternatives(quoted) + ")://[^/?#]*";
}
// Refused extensions are written in groups of this size: 1000 give three lines, of 400, 400 and
// 200.
constexpr std::size_t kExtensionsPerLine = 400;
// kPathToDocument matches the "/" after the authority and any directories; kDocumentEnd makes the
// document end at a query, a fragment or the end of the URL.
const char *const kPathToDocument = "/(?:[^?#]*/)?";
const char *const kDocumentEnd = "(?:[?#]|$)";
// A document without extension: no "." in it, or nothing after its last one.
const char *const kDocumentWithoutExtension = "(?:[^/?#.]*|[^/?#]*\\.)";

class TFilterWriter {
public:
    // Each site gives one protocol text and one type text, and UnionOf merges them into a single
    // set of each.
    TFilterWriter(const THandoffSession &session, THandoffSummary &summary) : m_session(session), m_summary(summary)
    {
        std::vector<std::string> protocols;
        std::vector<std::string> types;
        for (const auto &site : session.sites) {
            protocols.push_back(site.settings.AcceptedPrototypes);
            types.push_back(site.settings.AcceptedTypes);
        }
        m_protocols = UnionOf(protocols);
        m_types = UnionOf(types);
    }

    std::string Run()
    {
        Header();
        // When urlFilterMode is 2, the exclusion rules come before every keep rule, so they decide
        // first.
        if (m_session.urlFilterMode == 2 && m_session.urlExclusion)
            Rules(*m_session.urlExclusion, '-',
                  "URL exclusion list: the session does not keep the links these rules find.");
        Pages();
        Types();
        // When urlFilterMode is 1, no keep-every-scheme line follows. Only links kept by Pages or
        // by the inclusion rules survive the final drop.
        if (m_session.urlFilterMode == 1) {
            RefusedProtocols();
            if (m_session.urlInclusion)
                Rules(*m_session.urlInclusion, '+',
                      "URL inclusion list: the session keeps only the links these "
                      "rules find (of the protocols and types above).");
        } else {
            RefusedProtocols();
            Comment("Every other link with a scheme.");
            // Any scheme, meaning a letter followed by scheme characters and a colon, is kept once
            // the refused protocols are past.
            Line("+^[A-Za-z][A-Za-z0-9+.-]*:");
        }
        Comment("Anything else is dropped.");
        // "." matches any URL that is not empty, so everything that no earlier line kept is
        // dropped.
        Line("-.");
        return std::move(m_text);
    }

private:
    void Line(const std::string &line) { m_text += line + "\n"; }
    void Comment(const std::string &text)
    {
        m_text += "\n";
        // Each line of a multi-line text gets its own "# " prefix, and the block is set off by a
        // blank line before it.
        for (const auto &line : Split(text, '\n'))
            m_text += "# " + line + "\n";
    }

    void Header()
    {
        // " from " and the origin are added only when the session has an origin.
        m_text += "# URL filter written by " + std::string(kProductName) + " " + ShortVersion() +
                  (m_session.origin.empty() ? std::string() : " from " + m_session.origin) + ".\n";
        m_text += "# For Apache Nutch (conf/regex-urlfilter.txt) and StormCrawler (the RegexURLFilter's file).\n"
                  "# One rule a line: \"+\" keeps a URL, \"-\" drops it. The first line whose pattern is\n"
                  "# found in the URL decides; a URL no line matches is dropped. Patterns are Java\n"
                  "# regular expressions; a rule of the session that Java would read differently is\n"
                  "# left as a comment with the reason, never changed.\n";
    }

    // The pages a walk reads to find links stay in, whatever the session
    // collects; without them the crawl would end at its seeds.
    void Pages()
    {
        Comment("Pages the crawl reads to find links: directories and web files over http and https.");
        std::string pages =
            "+^(?i:http|https)://[^/?#]*(?:" + std::string(kPathToDocument) + "(?:" + kDocumentWithoutExtension;
        if (m_session.catalogue) {
            // Only the category named "web" supplies extensions here. Without a catalogue, only
            // directories and documents without an extension are kept by this rule.
            const auto web = ExtensionsOf(*m_session.catalogue, [](const std::string &name) { return name == "web"; });
            if (!web.empty())
                pages += "|[^/?#]*\\.(?:" + Alternatives(web) + ")";
        }
        pages += "))?" + std::string(kDocumentEnd);
        Line(pages);
    }

    // Links of the protocols that carry files, by the extension of their document.
    void Types()
    {
        // When every type is accepted, or no catalogue is given, no type rule is written.
        if (m_types.all || !m_session.catalogue)
            return;
        const TExtensionManager &catalogue = *m_session.catalogue;
        const auto accepted = [&](const std::string &name) { return m_types.Holds(name); };
        const std::string start = FileCarryingStart();
        Comment("File types the session accepts: " + Join(m_types.names) +
                ". Links of protocols that carry\n"
                "files are kept by the extension of their document (the text after its last \".\",\n"
                "compared in its letter case).");
        // When "dir" is refused, directory-like documents of the file-carrying schemes are
        // dropped. The Pages line comes earlier and decides first, so http and https directories
        // are still read.
        if (!m_types.Holds("dir"))
            Line("-" + start + "(?:" + kPathToDocument + kDocumentWithoutExtension + ")?" + kDocumentEnd);
        const auto acceptedExtensions = ExtensionsOf(catalogue, accepted);
        // When "unknown" is refused, one line drops every extension that is not accepted. For
        // example, with {pdf} accepted, the lookahead spares "x.pdf" and drops "x.zip". With
        // nothing accepted the lookahead is empty, and every document with an extension is
        // dropped.
        if (!m_types.Holds("unknown")) {
            // Every extension that is not of an accepted type, known or not.
            const std::string notAccepted =
                acceptedExtensions.empty() ? std::string()
                                           : "(?!(?:" + Alternatives(acceptedExtensions) + ")" + kDocumentEnd + ")";
            Line("-" + start + kPathToDocument + "[^/?#]*\\." + notAccepted + "[^/?#.]+" + kDocumentEnd);
            return;
        }
        // Only the extensions no accepted type holds, of the types refused; a
        // few hundred a line, for the readers of the file (and engines with
        // a bound on a pattern's size).
        const auto refused = ExtensionsOf(
            catalogue, [&](const std::string &name) { return !accepted(name); }, RawExtensionsOf(catalogue, accepted));
        for (std::size_t first = 0; first < refused.size(); first += kExtensionsPerLine) {
            const std::vector<std::string> part(
                refused.begin() + static_cast<std::ptrdiff_t>(first),
                refused.begin() + static_cast<std::ptrdiff_t>(std::min(refused.size(), first + kExtensionsPerLine)));
            Line("-" + start + kPathToDocument + "[^/?#]*\\.(?:" + Alternatives(part) + ")" + kDocumentEnd);
        }
    }

    void RefusedProtocols()
    {
        if (m_protocols.all)
            return;
        std::vector<std::string> refused;
        // The refused protocols are the catalogue schemes that the union does not hold.
        for (const auto &name : CatalogueSchemes()) {
            if (!m_protocols.Holds(name))
                refused.push_back(name);
        }
        Comment("Protocols the session accepts: " + Join(m_protocols.names) + ".");
        if (!refused.empty())
            Line("-" + SchemePrefix(refused));
        if (!m_protocols.Holds("unknown"))
            Line("-^(?!" + SchemePrefix(CatalogueSchemes()).substr(1) + ")");
    }

    void Rules(const TManagedRegEx &list, char sign, const std::string &title)
    {
        Comment(title);
        for (int row = 0; row < list.Count(); ++row) {
            // Only rows whose enabled cell is exactly "1" are written.
            if (list.Cell(row, kColumnEN) != "1")
                continue;  // the session does not use it either
            const std::string name = list.RuleName(row, 0);
            const std::string expression = list.Cell(row, kColumnRE);
            // A rule that JavaPatternOf cannot turn into a Java pattern is written only as a
            // comment, with its reason, and listed in rulesSkipped. A rule it changes is written
            // with a note that shows the original expression.
            const TJavaPattern java = JavaPatternOf(expression);
            m_text += "# rule \"" + name + "\"";
            if (!java.ok) {
                m_text += ": not written, " + java.reason + ":\n# " + std::string(1, sign) + expression + "\n";
                m_summary.rulesSkipped.push_back({name, expression, java.reason});
                continue;
            }
            if (java.pattern != expression)
                m_text += ", " + expression + " with its repetition made explicit";
            m_text += "\n";
            Line(std::string(1, sign) + java.pattern);
            ++m_summary.rulesWritten;
        }
    }

    static std::string Join(const std::vector<std::string> &names)
    {
        std::string joined;
        for (const auto &name : names)
            joined += (joined.empty() ? "" : ", ") + name;
        // An empty list is shown as "none", so the comment never ends in an empty name list.
        return joined.empty() ? std::string("none") : joined;
    }

    const THandoffSession &m_session;
    THandoffSummary &m_summary;
    TAccepted m_protocols;
    TAccepted m_types;
    std::string m_text;
};

}  // namespace

std::string HandoffSeedList(const THandoffSession &session, THandoffSummary *summary)
{
    std::string text;
    std::unordered_set<std::string> seen;
    for (const auto &site : session.sites) {
        // A URL is one line: one that holds a line break or a blank is no seed.
        if (site.url.empty() || site.url.find_first_of(" \t\r\n") != std::string::npos || !seen.insert(site.url).second)
            continue;
        text += site.url + "\n";
    }
    if (summary)
        summary->seeds = seen.size();
    return text;
}

std::string HandoffUrlFilter(const THandoffSession &session, THandoffSummary *summary)
{
    // The summary is optional; when none is given, a local object takes the counts.
    THandoffSummary ignored;
    return TFilterWriter(session, summary ? *summary : ignored).Run();
}

int WriteHandoff(const std::string &directory, const THandoffSession &session, THandoffSummary *summary,
                 THandoffProblem *problem)
{
    THandoffProblem ignored;
    THandoffProblem &failed = problem ? *problem : ignored;
    THandoffSummary told;
    // Both texts are built before anything is written, and the summary is filled even when writing
    // fails later.
    const std::string seeds = HandoffSeedList(session, &told);
    const std::string filter = HandoffUrlFilter(session, &told);
    if (summary)
        *summary = told;
    std::error_code made;
    // The error from create_directories is kept and reported only when CheckHandoffCanBeWritten
    // itself finds nothing.
    std::filesystem::create_directories(directory, made);
    // Neither file takes its name unless both can: a folder in the place of
    // one is found before the other is replaced.
    failed = CheckHandoffCanBeWritten(directory);
    if (failed.errorNumber == 0 && made)
        failed = {made.value(), directory};
    if (failed.errorNumber != 0)
        return kExportCannotWrite;
    const std::filesystem::path folder(directory);
    // Both writers are opened before either is written, so a file that cannot be opened stops the
    // export before any data goes out.
    TAtomicFileWriter seedFile((folder / kHandoffSeedFile).string());
    TAtomicFileWriter filterFile((folder / kHandoffFilterFile).string());
    // The problem records the writer's error number and the full path of the file that failed.
    auto fail = [&failed](const TAtomicFileWriter &file, const char *name, const std::filesystem::path &in) {
        failed = {file.ErrorNumber(), (in / name).string()};
        return kExportCannotWrite;
    };
    if (!seedFile.Opened())
        return fail(seedFile, kHandoffSeedFile, folder);
    if (!filterFile.Opened())
        return fail(filterFile, kHandoffFilterFile, folder);
    seedFile.Write(seeds);
    filterFile.Write(filter);
    // The seed file is committed first, then the filter file; each commit failure is reported with
    // its own file.
    if (seedFile.Commit() != TFileWriteResult::Ok)
        return fail(seedFile, kHandoffSeedFile, folder);
    if (filterFile.Commit() != TFileWriteResult::Ok)
        return fail(filterFile, kHandoffFilterFile, folder);
    return kExportOk;
}

THandoffProblem CheckHandoffCanBeWritten(const std::string &directory)
{
    // The folder is checked first; when it cannot be made, the problem names the folder and no
    // file is checked.
    if (const int error = CheckFolderCanBeMade(directory))
        return {error, directory};
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error))
        return {};  // made by the export, empty
    // Both file names are checked, and the first one that cannot be written is the problem
    // returned.
    for (const char *name : {kHandoffSeedFile, kHandoffFilterFile}) {
        const std::string file = (std::filesystem::path(directory) / name).string();
        if (const int fileError = CheckFileCanBeWritten(file))
            return {fileError, file};
    }
    return {};
}

}  // namespace skiffmark
