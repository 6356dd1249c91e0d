/*
 * Describes the commands, global options and exit codes of the command-line program and builds its
 * help text from them. Each command entry holds its name, synopsis lines, help lines, per-command
 * options, a flag and the function that runs it. FindCliCommand picks an entry by name, and
 * CliUsage and CliCommandUsage lay the same entries out as text. The tables are function-local
 * statics built on first use, so references and pointers into them stay valid for the rest of the
 * program.
 */
#include "cli/CommandTable.h"

#include <algorithm>

namespace skiffmark::cli {

namespace {

// Adapts RunOptions, which takes the settings as const, to the table's uniform signature with
// mutable settings.
int RunOptionsCommand(TSettings &settings, const std::vector<std::string> &arguments)
{
    return RunOptions(settings, arguments);
}

// RunMessages needs no settings; the unnamed parameter exists only to match the table's signature.
int RunMessagesCommand(TSettings &, const std::vector<std::string> &arguments)
{
    return RunMessages(arguments);
}

int RunUpdateCheckCommand(TSettings &settings, const std::vector<std::string> &arguments)
{
    return RunUpdateCheck(settings, arguments);
}

// First paragraph of the full usage text, printed right after the usage line.
const char *const kSummary = "Skiffmark walks web sites and collects the links it finds in their pages.";

// Printed verbatim after the global options. Each string is one line and already carries its own
// indentation; the trailing backslashes are shell line continuations inside the examples.
const char *const kExamples[] = {
    "  walk one site without following its links to other sites, save the session and",
    "  the links found:",
    "    skiffmark-cli walk https://www.example.org/ --set WalkerDefaultDepthSite=0 \\",
    "        --save walk.zolx --export urls-txt:links.txt",
    "  walk that session again and export a detailed workbook (the pages of each link):",
    "    skiffmark-cli walk --session walk.zolx --set WalkerDefaultDepthSite=0 \\",
    "        --export urls-xls=2:links.xls",
    "  the links of that session for a spreadsheet and for scripts:",
    "    skiffmark-cli walk --session walk.zolx --set WalkerDefaultDepthSite=0 \\",
    "        --export urls-csv=bom:links.csv --export urls-jsonl:links.jsonl",
    "  hand a list of sites over to a distributed crawler:",
    "    skiffmark-cli import sites.txt --export handoff:crawl-conf",
    "  keep the whole log of a walk and follow it from another terminal:",
    "    skiffmark-cli walk https://www.example.org/ --set WalkerDefaultDepthSite=0 \\",
    "        --set LoggingVerbose=2 --log walk.log --quiet",
    "    tail -f walk.log",
};

// Where the help of a command or an option begins.
constexpr std::size_t kHelpColumn = 31;
// Command names and global option names start two spaces in, and so do exit codes.
constexpr std::size_t kCommandIndent = 2;
// Per-command option names, and every synopsis line after the first, start seven spaces in.
constexpr std::size_t kOptionIndent = 7;
// Exit-code text starts at this column: "  130" (five characters) is padded with two spaces, and "
// 0" with four.
constexpr std::size_t kExitCodeColumn = 7;

// The name column, then the help: on the same line when the name leaves room
// for it, else from the next line, always at the help column.
void AppendEntry(std::string &text, const std::string &head, bool headIsLong, const std::vector<const char *> &help)
{
    text += head;
    std::size_t first = 0;
    // Help shares the name's line only when the head is not flagged long and is shorter than the
    // help column. For example, "  options" (9 characters) gets 22 spaces and then its first help
    // line. Otherwise the name ends its line, and every help line starts at the column.
    if (!headIsLong && head.size() < kHelpColumn && !help.empty()) {
        text += std::string(kHelpColumn - head.size(), ' ') + help.front() + "\n";
        first = 1;
    } else {
        text += "\n";
    }
    // The remaining help lines, or all of them when the first did not fit, are padded to the help
    // column.
    for (std::size_t i = first; i < help.size(); ++i)
        text += std::string(kHelpColumn, ' ') + help[i] + "\n";
}

void AppendCommand(std::string &text, const TCliCommand &command)
{
    // The first synopsis line follows the name after a space. Each later one goes on its own line
    // at the option indent, so the head may hold line breaks.
    std::string head = std::string(kCommandIndent, ' ') + command.name;
    for (std::size_t i = 0; i < command.synopsis.size(); ++i)
        head += (i == 0 ? std::string(" ") : "\n" + std::string(kOptionIndent, ' ')) + command.synopsis[i];
    // The size of a multi-line head counts all its lines, so the size check alone cannot tell
    // whether the last line leaves room. Flagging the head long puts the help below it.
    AppendEntry(text, head, command.synopsis.size() > 1, command.help);
    // The command's options follow its help, each name at the option indent with its help at the
    // same help column.
    for (const TCliOptionHelp &option : command.options)
        AppendEntry(text, std::string(kOptionIndent, ' ') + option.name, false, option.help);
}

}  // namespace

const std::vector<TCliCommand> &CliCommands()
{
    // Built once, on the first call. Each entry is name, synopsis lines, help lines, option
    // entries, a flag and the runner; the flag is set for options, messages and update-check only.
    // Every C string in synopsis and help is printed as one line, so all wrapping is done by hand
    // here.
    static const std::vector<TCliCommand> kCommands = {
        {"walk",
         {"[--session FILE.zolx] [URL...] [--save FILE.zolx] [--set OPTION=VALUE]...",
          "[--export KIND:FILE]... [--log FILE] [--quiet]"},
         {"walk the sites of a session file and/or the URLs given,",
          "with the options of the settings file; Ctrl+C stops the",
          "walk (twice: without waiting for the walkers); then save",
          "the session (\".zolx\" is added to FILE unless it holds it)",
          "and export the results. A URL that cannot be added is",
          "reported with its alert code and left out. Every export",
          "and the save are checked before the walk: a bad one walks", "nothing"},
         {{"--set OPTION=VALUE",
           {"change an option for this run only, before the session is",
            "opened; it also wins over the settings each site of",
            "--session keeps, yet is never saved, in the settings file",
            "or in the session; see 'options' for the names. Values",
            "take the ranges of the Options dialog; the site depths and",
            "heights (WalkerDefault...) those of the site dialog, from 0:",
            "WalkerDefaultDepthSite=0 keeps the walk on the sites given"}},
          {"--export KIND:FILE",
           {"write an export after the walk (repeatable); KIND is one of",
            "  sites-txt, urls-txt        one line per site or link",
            "  sites-xml, urls-xml        XML files",
            "  sites-xls, urls-simple-xls Excel workbooks (.xls)",
            "  urls-xls=R                 report R: 0 simple, 1 complete,",
            "                             2 detailed, 3 extended, 4 and 5",
            "                             complete and extended by protocol,",
            "                             6 the broken links",
            "  broken-txt                 the broken links (4xx, 5xx, failures),",
            "                             each with its status and the pages",
            "                             it was found on",
            "  sites-xlsx, urls-simple-xlsx, urls-xlsx=R",
            "                             the same as Excel 2007+ workbooks",
            "                             (.xlsx: a million rows a sheet)",
            "  sites-csv, urls-csv        CSV (RFC 4180, UTF-8): the site",
            "                             list, or a record per link and",
            "                             page where it was found;",
            "                             sites-csv=bom, urls-csv=bom begin",
            "                             the file with the byte-order mark",
            "                             Excel needs to read it as UTF-8",
            "  sites-jsonl, urls-jsonl    JSON Lines: an object per site or",
            "                             link",
            "  sites-htf=T, urls-htf=R,T  through text template T",
            "                             (0 CSV \",\", 1 CSV \";\", 2 HTML,",
            "                             3 printer, 4 binary, then yours);",
            "                             text reports R are 0 to 3",
            "\".txt\", \".xml\", \".xls\", \".xlsx\", \".csv\" or \".jsonl\" is",
            "added to FILE unless it holds it"}},
          {"--export handoff:DIR",
           {"seeds and URL filters for a distributed crawler (Apache", "Nutch, StormCrawler): DIR/seeds.txt and",
            "DIR/regex-urlfilter.txt; DIR is made when missing"}},
          {"--export sites-clip, --export urls-clip", {"print the clipboard text of the sites or links"}},
          {"--log FILE",
           {"write the session log to FILE line by line as the walk",
            "goes ('-': standard error); how much is set by option",
            "LoggingVerbose: 0 nothing, 1 page summaries and the run", "banners (the default), 2 everything"}},
          {"--quiet", {"no progress lines (walk and exports) on standard error"}}},
         false,
         RunWalk},
        {"import",
         {"FILE.txt [--save FILE.zolx] [--export KIND:FILE]... [--quiet]"},
         {"build a session from a text file of URLs (one per line;",
          "UTF-8, or UTF-16 with its byte-order mark) and/or export",
          "its sites (sites-* kinds of walk, and handoff); each line", "refused is named with its alert code"},
         {},
         false,
         RunImport},
        {"options", {}, {"every option: name, tab, current value, tab, key path"}, {}, true, RunOptionsCommand},
        {"set",
         {"OPTION=VALUE..."},
         {"check options against their ranges and save them to the",
          "settings file; exit 1 when they could not be saved"},
         {},
         false,
         RunSet},
        {"messages",
         {"[--lang en|fr] [ID...]"},
         {"catalogue texts: id, tab, text (all ids when none is given);",
          "line breaks inside a text are shown as \\r and \\n escapes"},
         {},
         true,
         RunMessagesCommand},
        {"update-check",
         {"[--document URL] [--ca-file FILE]"},
         {"look for a newer release as the program does (the", "maker's https document unless URL is given; FILE: the",
          "certificates to trust instead of the system's) and print",
          "what was found, tab-separated; exit 1 when the document", "could not be fetched"},
         {},
         true,
         RunUpdateCheckCommand},
    };
    return kCommands;
}

const std::vector<TCliOptionHelp> &CliGlobalOptions()
{
    // The options accepted before the command, listed under global options in the full usage.
    static const std::vector<TCliOptionHelp> kOptions = {
        {"--hive FILE",
         {"settings file (default: $SKIFFMARK_HIVE, else", "$XDG_CONFIG_HOME/Orvendel/registry.sqlite)"}},
        {"--version", {"print the version and exit"}},
        {"--help", {"print this help and exit"}},
    };
    return kOptions;
}

const std::vector<TCliExitCode> &CliExitCodes()
{
    // Codes with their help lines, in the order the usage lists them. The numbers printed are the
    // TExitCode values themselves.
    static const std::vector<TCliExitCode> kCodes = {
        {kExitOk, {"done"}},
        {kExitFailure,
         {"something could not be done (a save, an export, a URL that was refused",
          "while others were walked, a line of an import that was refused, options", "that could not be saved)"}},
        {kExitUsage,
         {"bad command line (an option out of its range, an export or save that",
          "cannot be written), or no URL could be added"}},
        {kExitSessionFile, {"the session file could not be read"}},
        {kExitInterrupted, {"stopped by Ctrl+C"}},
    };
    return kCodes;
}

const TCliCommand *FindCliCommand(std::string_view name)
{
    const auto &commands = CliCommands();
    // Compares the whole name exactly, case included. An unknown name gives nullptr; otherwise the
    // result points into the static table and stays valid.
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const TCliCommand &command) { return command.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

std::string CliUsage()
{
    // Sections come in this order, separated by blank lines: usage line, summary, commands with
    // their options, global options, examples and exit codes.
    std::string text = "usage: skiffmark-cli [--hive FILE] COMMAND [ARGUMENTS]\n\n";
    text += std::string(kSummary) + "\n\ncommands:\n";
    for (const TCliCommand &command : CliCommands())
        AppendCommand(text, command);
    text += "\nglobal options:\n";
    for (const TCliOptionHelp &option : CliGlobalOptions())
        AppendEntry(text, std::string(kCommandIndent, ' ') + option.name, false, option.help);
    text += "\nexamples:\n";
    for (const char *line : kExamples)
        text += std::string(line) + "\n";
    text += "\nexit codes:\n";
    for (const TCliExitCode &exit : CliExitCodes()) {
        // On its first help line the indented code is padded to the exit-code column; later lines
        // start at that column with no code.
        const std::string code = std::string(kCommandIndent, ' ') + std::to_string(exit.code);
        for (std::size_t i = 0; i < exit.help.size(); ++i)
            text +=
                (i == 0 ? code + std::string(kExitCodeColumn - code.size(), ' ') : std::string(kExitCodeColumn, ' ')) +
                exit.help[i] + "\n";
    }
    return text;
}

std::string CliCommandUsage(const TCliCommand &command)
{
    // The one-line synopsis shown on a usage error joins all synopsis parts with single spaces,
    // while the full help breaks them over lines.
    std::string text = std::string("skiffmark-cli: usage: ") + command.name;
    for (const char *part : command.synopsis)
        text += std::string(" ") + part;
    return text + "\n";
}

}  // namespace skiffmark::cli
