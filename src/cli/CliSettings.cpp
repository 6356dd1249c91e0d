#include "CliSettings.h"

#include "config/OptionRanges.h"
#include "i18n/Messages.h"
#include "rules/StartupLists.h"
#include "text/StringUtil.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

namespace skiffmark::cli {

const char *const kUsage =
    "usage: skiffmark-cli [--hive FILE] COMMAND [ARGUMENTS]\n"
    "\n"
    "Skiffmark walks web sites and collects the links it finds in their pages.\n"
    "\n"
    "commands:\n"
    "  walk [--session FILE.zolx] [URL...] [--save FILE.zolx] [--set OPTION=VALUE]...\n"
    "       [--export KIND:FILE]... [--log FILE] [--quiet]\n"
    "                               walk the sites of a session file and/or the URLs given,\n"
    "                               with the options of the settings file; Ctrl+C stops the\n"
    "                               walk (twice: without waiting for the walkers); then save\n"
    "                               the session (\".zolx\" is added to FILE unless it holds it)\n"
    "                               and export the results. A URL that cannot be added is\n"
    "                               reported with its alert code and left out. Every export\n"
    "                               and the save are checked before the walk: a bad one walks\n"
    "                               nothing\n"
    "       --set OPTION=VALUE      change an option for this run only, before the session is\n"
    "                               opened; it also wins over the settings each site of\n"
    "                               --session keeps, yet is never saved, in the settings file\n"
    "                               or in the session; see 'options' for the names. Values\n"
    "                               take the ranges of the Options dialog; the site depths and\n"
    "                               heights (WalkerDefault...) those of the site dialog, from 0:\n"
    "                               WalkerDefaultDepthSite=0 keeps the walk on the sites given\n"
    "       --export KIND:FILE      write an export after the walk (repeatable); KIND is one of\n"
    "                                 sites-txt, urls-txt        one line per site or link\n"
    "                                 sites-xml, urls-xml        XML files\n"
    "                                 sites-xls, urls-simple-xls Excel workbooks (.xls)\n"
    "                                 urls-xls=R                 report R: 0 simple, 1 complete,\n"
    "                                                            2 detailed, 3 extended, 4 and 5\n"
    "                                                            complete and extended by protocol,\n"
    "                                                            6 the broken links\n"
    "                                 broken-txt                 the broken links (4xx, 5xx, failures),\n"
    "                                                            each with its status and the pages\n"
    "                                                            it was found on\n"
    "                                 sites-xlsx, urls-simple-xlsx, urls-xlsx=R\n"
    "                                                            the same as Excel 2007+ workbooks\n"
    "                                                            (.xlsx: a million rows a sheet)\n"
    "                                 sites-csv, urls-csv        CSV (RFC 4180, UTF-8): the site\n"
    "                                                            list, or a record per link and\n"
    "                                                            page where it was found;\n"
    "                                                            sites-csv=bom, urls-csv=bom begin\n"
    "                                                            the file with the byte-order mark\n"
    "                                                            Excel needs to read it as UTF-8\n"
    "                                 sites-jsonl, urls-jsonl    JSON Lines: an object per site or\n"
    "                                                            link\n"
    "                                 sites-htf=T, urls-htf=R,T  through text template T\n"
    "                                                            (0 CSV \",\", 1 CSV \";\", 2 HTML,\n"
    "                                                            3 printer, 4 binary, then yours);\n"
    "                                                            text reports R are 0 to 3\n"
    "                               \".txt\", \".xml\", \".xls\", \".xlsx\", \".csv\" or \".jsonl\" is\n"
    "                               added to FILE unless it holds it\n"
    "       --export handoff:DIR    seeds and URL filters for a distributed crawler (Apache\n"
    "                               Nutch, StormCrawler): DIR/seeds.txt and\n"
    "                               DIR/regex-urlfilter.txt; DIR is made when missing\n"
    "       --export sites-clip, --export urls-clip\n"
    "                               print the clipboard text of the sites or links\n"
    "       --log FILE              write the session log to FILE line by line as the walk\n"
    "                               goes ('-': standard error); how much is set by option\n"
    "                               LoggingVerbose: 0 nothing, 1 page summaries and the run\n"
    "                               banners (the default), 2 everything\n"
    "       --quiet                 no progress lines (walk and exports) on standard error\n"
    "  import FILE.txt [--save FILE.zolx] [--export KIND:FILE]... [--quiet]\n"
    "                               build a session from a text file of URLs (one per line;\n"
    "                               UTF-8, or UTF-16 with its byte-order mark) and/or export\n"
    "                               its sites (sites-* kinds of walk, and handoff); each line\n"
    "                               refused is named with its alert code\n"
    "  options                      every option: name, tab, current value, tab, key path\n"
    "  set OPTION=VALUE...          check options against their ranges and save them to the\n"
    "                               settings file; exit 1 when they could not be saved\n"
    "  messages [--lang en|fr] [ID...]\n"
    "                               catalogue texts: id, tab, text (all ids when none is given);\n"
    "                               line breaks inside a text are shown as \\r and \\n escapes\n"
    "  update-check [--document URL] [--ca-file FILE]\n"
    "                               look for a newer release as the program does (the\n"
    "                               maker's https document unless URL is given; FILE: the\n"
    "                               certificates to trust instead of the system's) and print\n"
    "                               what was found, tab-separated; exit 1 when the document\n"
    "                               could not be fetched\n"
    "\n"
    "global options:\n"
    "  --hive FILE                  settings file (default: $SKIFFMARK_HIVE, else\n"
    "                               $XDG_CONFIG_HOME/Orvendel/registry.sqlite)\n"
    "  --version                    print the version and exit\n"
    "  --help                       print this help and exit\n"
    "\n"
    "examples:\n"
    "  walk one site without following its links to other sites, save the session and\n"
    "  the links found:\n"
    "    skiffmark-cli walk https://www.example.org/ --set WalkerDefaultDepthSite=0 \\\n"
    "        --save walk.zolx --export urls-txt:links.txt\n"
    "  walk that session again and export a detailed workbook (the pages of each link):\n"
    "    skiffmark-cli walk --session walk.zolx --set WalkerDefaultDepthSite=0 \\\n"
    "        --export urls-xls=2:links.xls\n"
    "  the links of that session for a spreadsheet and for scripts:\n"
    "    skiffmark-cli walk --session walk.zolx --set WalkerDefaultDepthSite=0 \\\n"
    "        --export urls-csv=bom:links.csv --export urls-jsonl:links.jsonl\n"
    "  hand a list of sites over to a distributed crawler:\n"
    "    skiffmark-cli import sites.txt --export handoff:crawl-conf\n"
    "  keep the whole log of a walk and follow it from another terminal:\n"
    "    skiffmark-cli walk https://www.example.org/ --set WalkerDefaultDepthSite=0 \\\n"
    "        --set LoggingVerbose=2 --log walk.log --quiet\n"
    "    tail -f walk.log\n"
    "\n"
    "exit codes: 0 done, 1 something could not be done (a save, an export, a URL that\n"
    "            was refused while others were walked, a line of an import that was\n"
    "            refused, options that could not be saved),\n"
    "            2 bad command line (an option out of its range, an export or save that\n"
    "            cannot be written), or no URL could be added,\n"
    "            3 the session file could not be read, 130 stopped by Ctrl+C\n";

namespace {

// The user's secrets as they are, with any change kept in memory: a command
// that only reads leaves the desktop's store as it found it.
class TReadOnlySecretStore final : public TSecretStore {
public:
    explicit TReadOnlySecretStore(std::unique_ptr<TSecretStore> store) : m_store(std::move(store)) {}

    bool Persistent() const override { return false; }
    std::optional<std::string> Lookup(const std::string &name) override
    {
        if (const auto changed = m_changed.find(name); changed != m_changed.end())
            return changed->second;
        return m_store->Lookup(name);
    }
    bool Store(const std::string &name, const std::string &secret) override
    {
        m_changed[name] = secret;
        return true;
    }
    bool Clear(const std::string &name) override
    {
        m_changed[name] = std::nullopt;
        return true;
    }

private:
    std::unique_ptr<TSecretStore> m_store;
    std::map<std::string, std::optional<std::string>> m_changed;
};

} // namespace

namespace {

// Why a settings file that could not be opened for writing takes no change.
int HiveProblemReason(THiveProblem problem)
{
    switch (problem) {
    case THiveProblem::Locked:
        return 6139;
    case THiveProblem::ReadOnly:
        return 6140;
    case THiveProblem::NotADatabase:
        return 6141;
    default:
        return 6142;
    }
}

} // namespace

TSettings LoadSettings(const std::string &hivePath, bool readOnly)
{
    TSettings settings;
    const std::string path = hivePath.empty() ? THive::DefaultPath() : hivePath;
    settings.hive = readOnly ? THive::OpenCopy(path) : THive::Open(path);
    settings.secrets = CreateDesktopSecretStore();
    if (readOnly)
        settings.secrets = std::make_unique<TReadOnlySecretStore>(std::move(settings.secrets));
    settings.options = std::make_unique<TOptions>(*settings.hive, *settings.secrets,
                                                  TOptionEnvironment::OfThisMachine(),
                                                  StandardListHooks(*settings.hive));
    TOptions::SetInstance(settings.options.get());
    // Said once the language is known.
    if (const THiveProblem problem = settings.hive->Problem(); problem != THiveProblem::None)
        Tell(problem == THiveProblem::ReadOnly ? 6149 : 6111, {path, MessageText(HiveProblemReason(problem))});
    return settings;
}

namespace {

std::string OneLine(const std::string &text)
{
    return ReplaceAll(ReplaceAll(text, "\r", "\\r"), "\n", "\\n");
}

} // namespace

int RunOptions(const TSettings &settings, const std::vector<std::string> &arguments)
{
    if (!arguments.empty()) {
        Tell(6110);
        return kExitUsage;
    }
    for (const auto &parameter : settings.options->Parameters()) {
        std::cout << parameter->ValueName() << '\t' << OneLine(parameter->DisplayText()) << '\t'
                  << parameter->KeyPath() << '\n';
    }
    return kExitOk;
}

int RunSet(TSettings &settings, const std::vector<std::string> &arguments)
{
    if (arguments.empty()) {
        Tell(6146);
        return kExitUsage;
    }
    TOptions &options = *settings.options;
    // Every value is checked before any is kept: a bad one saves nothing.
    std::vector<std::pair<TOptionParameter *, TOptionValue>> values;
    for (const auto &argument : arguments) {
        const auto equals = argument.find('=');
        if (equals == std::string::npos || equals == 0) {
            Tell(6129, {"set", argument});
            return kExitUsage;
        }
        const std::string name = argument.substr(0, equals);
        const std::string text = argument.substr(equals + 1);
        TOptionParameter *parameter = nullptr;
        try {
            parameter = &options.FindParameter(name);
        } catch (const EUnkonwnOptionParameter &error) {
            std::cerr << "skiffmark-cli: " << error.what() << '\n';
            return kExitUsage;
        }
        const TOptionTextCheck check = CheckOptionText(options, *parameter, text, TOptionUse::Stored);
        if (check.verdict == TOptionTextVerdict::NotOfItsKind) {
            Tell(6131, {text, name});
            return kExitUsage;
        }
        if (check.verdict == TOptionTextVerdict::OutOfRange) {
            Tell(6132, {text, name, check.allowed});
            return kExitUsage;
        }
        values.emplace_back(parameter, check.value);
    }

    // Where the values could not last, nothing is saved, and the user is told so.
    const std::string &file = settings.hive->Path();
    if (settings.hive->Problem() != THiveProblem::None) {
        Tell(6138, {file, MessageText(HiveProblemReason(settings.hive->Problem()))});
        return kExitFailure;
    }
    const auto password = std::find_if(values.begin(), values.end(),
                                       [](const auto &value) { return value.first->ValueName() == "ProxyPassword"; });
    if (password != values.end() && !options.SecretsPersistent()) {
        Tell(6144, {file});
        return kExitFailure;
    }
    for (const auto &[parameter, value] : values)
        parameter->SetValue(value);
    SetLanguage(options.Integer("Language"));
    if (!options.SaveAll(false)) {
        Tell(6138, {file, MessageText(6143)});
        return kExitFailure;
    }
    if (password != values.end() && settings.secrets->Lookup("ProxyPassword").value_or(std::string()) !=
                                        std::get<std::string>(password->second)) {
        Tell(6145);
        return kExitFailure;
    }
    Tell(6137, {static_cast<std::int64_t>(values.size()), file});
    return kExitOk;
}

void Tell(int message, std::initializer_list<TFormatArgument> arguments)
{
    std::cerr << "skiffmark-cli: " << FormatText(MessageText(message), arguments) << '\n';
}

int RunMessages(const std::vector<std::string> &arguments)
{
    int language = CurrentLanguage();
    std::vector<int> ids;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--lang") {
            if (i + 1 == arguments.size()) {
                Tell(6128, {"--lang"});
                return kExitUsage;
            }
            const std::string &code = arguments[++i];
            if (code == "en") {
                language = kLanguageEnglish;
            } else if (code == "fr") {
                language = kLanguageFrench;
            } else {
                Tell(6147, {code});
                return kExitUsage;
            }
            continue;
        }
        int id = 0;
        if (!ParseInt32(argument, id)) {
            Tell(6148, {argument});
            return kExitUsage;
        }
        ids.push_back(id);
    }
    if (ids.empty())
        ids = MessageIds();
    for (int id : ids)
        std::cout << id << '\t' << OneLine(MessageText(id, language)) << '\n';
    return kExitOk;
}

} // namespace skiffmark::cli
