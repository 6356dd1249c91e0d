/*
 * Turns each --export argument into a TExport, checks it against the options and the file system,
 * and later writes it through the workspace's exporter. ParseExport splits
 * KIND[=ARGUMENTS][:FILE], fills the numbers or the byte-order-mark flag through
 * ParseKindArguments and adds the kind's extension to the target. CheckExport then tests the
 * template and report numbers and whether the target can be written, and RunExport dispatches on
 * the kind string in WriteExport. The kind strings in kExportKinds, ExtensionOf,
 * ParseKindArguments, WriteExport and CheckExport are each matched separately, so all of them must
 * agree. TBusyProgress prints the progress of exports and of opening a session in steps of ten
 * percent.
 */
#include "cli/ExportRequests.h"

#include "cli/CliSettings.h"

#include "core/config/Options.h"
#include "core/export/Handoff.h"
#include "core/export/TextExport.h"
#include "core/export/WorkbookLayout.h"
#include "core/i18n/Messages.h"
#include "core/platform/AtomicFile.h"
#include "core/text/StringUtil.h"
#include "core/workspace/FileErrorText.h"
#include "core/workspace/Workspace.h"

#include <algorithm>
#include <iostream>

namespace skiffmark::cli {

namespace {

// KIND or KIND=ARGUMENTS before the colon.
const char *const kExportKinds[] = {"sites-txt",       "sites-xml",        "sites-xls",  "sites-xlsx", "sites-csv",
                                    "sites-jsonl",     "sites-htf",        "sites-clip", "urls-txt",   "urls-xml",
                                    "urls-simple-xls", "urls-simple-xlsx", "urls-xls",   "urls-xlsx",  "urls-csv",
                                    "urls-jsonl",      "urls-htf",         "urls-clip",  "handoff",    "broken-txt"};

// The highest report number urls-xls and urls-xlsx accept; CheckReport compares against it, and
// negative numbers never get there because ParseKindArguments refuses them.
constexpr int kLastReport = kBrokenLinksReport;
// The highest report number urls-htf accepts, checked in CheckExport.
constexpr int kLastTextReport = 3;
// The argument of a CSV kind that begins the file with the byte-order mark.
constexpr const char *kByteOrderMarkArgument = "bom";

bool IsClipboardKind(const std::string &kind)
{
    // These two kinds take no file and print what they copy on standard output.
    return kind == "sites-clip" || kind == "urls-clip";
}

bool IsCsvKind(const std::string &kind)
{
    return kind == "sites-csv" || kind == "urls-csv";
}

bool EndsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The extension added to the file unless it holds it; none for a text
// template or the hand-off's folder.
std::string ExtensionOf(const std::string &kind)
{
    // Checked in order, and the first match wins; "-xls" does not match "urls-xlsx", which ends in
    // "xlsx", so each of the two kinds gets its own extension. Kinds ending in -htf or -clip, and
    // "handoff", match none and get no extension.
    static const std::pair<const char *, const char *> kExtensions[] = {{"-txt", ".txt"}, {"-xml", ".xml"},
                                                                        {"-xls", ".xls"}, {"-xlsx", ".xlsx"},
                                                                        {"-csv", ".csv"}, {"-jsonl", ".jsonl"}};
    for (const auto &[ending, extension] : kExtensions) {
        if (EndsWith(kind, ending))
            return extension;
    }
    return {};
}

// What a kind takes after "=": a template, a report, or a report and a
// template; "bom" for a CSV kind.
bool ParseKindArguments(const std::string &kind, const std::string &arguments, TExport &item)
{
    // Written through item, so the caller's TExport receives the numbers.
    std::vector<int> &numbers = item.numbers;
    if (IsCsvKind(kind)) {
        // Only the exact text "bom" sets the flag: "sites-csv=bom" succeeds with it set,
        // "sites-csv" succeeds without it, and anything else fails.
        item.byteOrderMark = arguments == kByteOrderMarkArgument;
        return arguments.empty() || item.byteOrderMark;
    }
    // How many comma-separated numbers a kind needs: a template for sites-htf, a report for
    // urls-xls and urls-xlsx, a report then a template for urls-htf, and none for the rest, which
    // must then have no "=" part at all.
    const std::size_t expected = kind == "sites-htf" || kind == "urls-xls" || kind == "urls-xlsx" ? 1
                                 : kind == "urls-htf"                                             ? 2
                                                                                                  : 0;
    numbers.clear();
    if (expected == 0)
        return arguments.empty();
    // Example: "urls-htf=2,5" gives {2, 5} and succeeds; "2,5,1" gives three numbers and "2,-1" a
    // negative one, and both fail.
    for (const auto &piece : Split(arguments, ',')) {
        int number = 0;
        if (!ParseInt32(piece, number) || number < 0)
            return false;
        numbers.push_back(number);
    }
    return numbers.size() == expected;
}

bool CheckTemplate(const TOptions &options, int index)
{
    if (options.Templates().Template(index))
        return true;
    // The message names the index asked for and the highest one that exists, Count() - 1.
    Tell(Msg::NoSuchTemplate, {std::int64_t{index}, std::int64_t{options.Templates().Count() - 1}});
    return false;
}

bool CheckReport(int report, int last)
{
    // Only the upper bound is tested here, because parsing has already refused negative numbers.
    if (report <= last)
        return true;
    Tell(Msg::NoSuchReport, {std::int64_t{report}, std::int64_t{last}});
    return false;
}

bool WriteExport(TWorkspace &workspace, TCliUserInterface &ui, const TExport &item)
{
    const std::string &kind = item.kind;
    const std::string &target = item.target;
    // numbers[0] and numbers[1] are read only for kinds whose count ParseKindArguments enforced,
    // so they are present.
    if (kind == "sites-txt")
        return workspace.Exporter().ExportSitesAsText(target);
    if (kind == "sites-xml")
        return workspace.Exporter().ExportSitesAsXML(target);
    if (kind == "sites-xls")
        return workspace.Exporter().ExportSitesAsXLS(target);
    if (kind == "sites-xlsx")
        return workspace.Exporter().ExportSitesAsXLSX(target);
    if (kind == "sites-csv")
        return workspace.Exporter().ExportSitesAsCSV({item.byteOrderMark}, target);
    if (kind == "sites-jsonl")
        return workspace.Exporter().ExportSitesAsJsonLines(target);
    if (kind == "sites-htf")
        return workspace.Exporter().ExportSitesAsHTF(item.numbers[0], target);
    if (kind == "urls-txt")
        return workspace.Exporter().ExportResultsAsText(target);
    if (kind == "urls-xml")
        return workspace.Exporter().ExportResultsAsXML(target);
    if (kind == "broken-txt")
        return workspace.Exporter().ExportBrokenLinksAsText(target);
    if (kind == "urls-simple-xls")
        return workspace.Exporter().ExportResultsAsSimpleXLS(target);
    if (kind == "urls-simple-xlsx")
        return workspace.Exporter().ExportResultsAsSimpleXLSX(target);
    if (kind == "urls-xls")
        return workspace.Exporter().ExportResultsAsXLS(item.numbers[0], target);
    if (kind == "urls-xlsx")
        return workspace.Exporter().ExportResultsAsXLSX(item.numbers[0], target);
    if (kind == "urls-csv")
        return workspace.Exporter().ExportResultsAsCSV({item.byteOrderMark}, target);
    if (kind == "urls-jsonl")
        return workspace.Exporter().ExportResultsAsJsonLines(target);
    if (kind == "handoff")
        return workspace.Exporter().ExportHandoff(target);
    if (kind == "urls-htf")
        return workspace.Exporter().ExportResultsAsHTF(item.numbers[0], item.numbers[1], target);
    // The clipboard of the headless program is standard output.
    const bool copied = kind == "sites-clip" ? workspace.Exporter().ExportSitesToClipboard()
                                             : workspace.Exporter().ExportResultsToClipboard();
    // Only the two clipboard kinds get this far, since ParseExport admits nothing outside
    // kExportKinds; the text the interface holds as its clipboard is printed only when the copy
    // succeeded.
    if (copied)
        std::cout << ui.Clipboard() << std::flush;
    return copied;
}

}  // namespace

bool ParseExport(const std::string &argument, TExport &item)
{
    // Only the first colon separates, so "urls-txt:dir:x" gives the file "dir:x"; with no colon
    // the whole argument is the head and the file is empty.
    const auto colon = argument.find(':');
    const std::string head = argument.substr(0, colon);
    const auto equals = head.find('=');
    item.kind = head.substr(0, equals);
    const std::string file = colon == std::string::npos ? std::string() : argument.substr(colon + 1);
    const bool known = std::find(std::begin(kExportKinds), std::end(kExportKinds), item.kind) != std::end(kExportKinds);
    // A clipboard kind must have no file, and every other kind must have one.
    const bool fileGiven = IsClipboardKind(item.kind) ? file.empty() : !file.empty();
    if (!known || !fileGiven ||
        !ParseKindArguments(item.kind, equals == std::string::npos ? "" : head.substr(equals + 1), item)) {
        Tell(Msg::NotAnExport, {argument});
        return false;
    }
    const std::string extension = ExtensionOf(item.kind);
    // Example: "sites-csv=bom:list" yields kind sites-csv, byteOrderMark true and the target
    // WithExtension("list", ".csv").
    item.target = extension.empty() ? file : WithExtension(file, extension);
    return true;
}

bool IsSiteExport(const TExport &item)
{
    // rfind from position 0 only tests whether the kind begins with "sites-".
    return item.kind.rfind("sites-", 0) == 0 || item.kind == "handoff";
}

bool CheckExport(const TOptions &options, const TExport &item)
{
    // The numbers are checked before the file, so a bad number is reported without testing the
    // target; for urls-htf the template is checked only once the report has passed.
    if (item.kind == "sites-htf" && !CheckTemplate(options, item.numbers[0]))
        return false;
    if ((item.kind == "urls-xls" || item.kind == "urls-xlsx") && !CheckReport(item.numbers[0], kLastReport))
        return false;
    if (item.kind == "urls-htf" &&
        (!CheckReport(item.numbers[0], kLastTextReport) || !CheckTemplate(options, item.numbers[1])))
        return false;
    if (item.kind == "handoff")
        return CheckHandoffFolder(item.target);
    // Clipboard kinds write no file, so they pass without a writability check.
    return IsClipboardKind(item.kind) || CheckWritable(item.target);
}

std::string SessionTarget(const std::string &path)
{
    return WithExtension(path, ".zolx");
}

bool CheckWritable(const std::string &path)
{
    // Zero means the file can be written; any other value is an error number, turned into text for
    // the message.
    const int errorNumber = CheckFileCanBeWritten(path);
    if (errorNumber == 0)
        return true;
    Tell(Msg::CannotBeWritten, {path, FileErrorText(errorNumber)});
    return false;
}

bool CheckHandoffFolder(const std::string &path)
{
    const THandoffProblem problem = CheckHandoffCanBeWritten(path);
    if (problem.errorNumber == 0)
        return true;
    // The message names the path the check reports in problem, not the path argument.
    Tell(Msg::CannotBeWritten, {problem.path, FileErrorText(problem.errorNumber)});
    return false;
}

bool RunExport(TWorkspace &workspace, TCliUserInterface &ui, const TExport &item, bool tellLogLines)
{
    // What the export wrote to the session log (cells cut in a workbook) is said here too.
    const std::size_t logged = workspace.Log().Count();
    const bool done = WriteExport(workspace, ui, item);
    for (std::size_t line = logged; tellLogLines && line < workspace.Log().Count(); ++line)
        std::cerr << "skiffmark-cli: " << workspace.Log().Line(line) << '\n';
    return done;
}

void TBusyProgress::Begin(std::string label)
{
    m_label = std::move(label);
    // Going back to -1 makes the first Show after Begin print, even at 0%.
    m_shownTenth = -1;
}

void TBusyProgress::Show(const TWorkspace &workspace, const TStatusBar &bar)
{
    const TActivityFlags &flags = workspace.Flags();
    // Prints only while an export or a session opening is under way and the status bar shows
    // progress; other status updates are ignored.
    if (m_quiet || !(flags.Exporting || flags.OpeningSession) || !bar.progressVisible)
        return;
    const int progress = std::min(bar.progress, 100);
    // Example: 37% gives tenth 3 and prints, 39% is then skipped, and 40% prints again; values
    // above 100 were capped first, so they count as tenth 10.
    if (progress / 10 == m_shownTenth)
        return;
    m_shownTenth = progress / 10;
    const std::string line = FormatText(MessageText(flags.Exporting ? Msg::ExportProgress : Msg::OpeningProgress),
                                        {m_label, std::int64_t{progress}});
    std::cerr << line << '\n';
}

}  // namespace skiffmark::cli
