#include "CliSettings.h"

#include "i18n/Messages.h"
#include "rules/StartupLists.h"
#include "text/StringUtil.h"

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
    "                               the session and export the results. A URL that cannot\n"
    "                               be added is reported with its alert code and left out\n"
    "       --set OPTION=VALUE      change an option for this run only (never saved); it also\n"
    "                               wins over the settings each site of --session keeps;\n"
    "                               see 'options' for the names. WalkerDefaultDepthSite=0\n"
    "                               keeps the walk on the sites given\n"
    "       --export KIND:FILE      write an export after the walk (repeatable); KIND is one of\n"
    "                                 sites-txt, urls-txt        one line per site or link\n"
    "                                 sites-xml, urls-xml        XML files\n"
    "                                 sites-xls, urls-simple-xls Excel workbooks (.xls)\n"
    "                                 urls-xls=R                 report R: 0 simple, 1 complete,\n"
    "                                                            2 detailed, 3 extended, 4 and 5\n"
    "                                                            complete and extended by protocol\n"
    "                                 sites-htf=T, urls-htf=R,T  through text template T\n"
    "                                                            (0 CSV \",\", 1 CSV \";\", 2 HTML,\n"
    "                                                            3 printer, 4 binary, then yours);\n"
    "                                                            text reports R are 0 to 3\n"
    "                               \".txt\", \".xml\" or \".xls\" is added to FILE unless it holds it\n"
    "       --export sites-clip, --export urls-clip\n"
    "                               print the clipboard text of the sites or links\n"
    "       --log FILE              write the session log to FILE line by line as the walk\n"
    "                               goes ('-': standard error); how much is set by option\n"
    "                               LoggingVerbose: 0 nothing, 1 page summaries and the run\n"
    "                               banners (the default), 2 everything\n"
    "       --quiet                 no progress lines (walk and exports) on standard error\n"
    "  import FILE.txt [--save FILE.zolx] [--export KIND:FILE]... [--quiet]\n"
    "                               build a session from a text file of URLs (one per line)\n"
    "                               and/or export its sites (sites-* kinds of walk)\n"
    "  options                      every option: name, tab, current value, tab, key path\n"
    "  set OPTION=VALUE...          change options and save them to the settings file\n"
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
    "  keep the whole log of a walk and follow it from another terminal:\n"
    "    skiffmark-cli walk https://www.example.org/ --set WalkerDefaultDepthSite=0 \\\n"
    "        --set LoggingVerbose=2 --log walk.log --quiet\n"
    "    tail -f walk.log\n"
    "\n"
    "exit codes: 0 done, 1 something could not be done (a save, an export, a URL that\n"
    "            was refused while others were walked, an incomplete import),\n"
    "            2 bad command line, or no URL could be added,\n"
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

TSettings LoadSettings(const std::string &hivePath, bool readOnly)
{
    TSettings settings;
    const std::string path = hivePath.empty() ? THive::DefaultPath() : hivePath;
    settings.hive = readOnly ? THive::OpenCopy(path) : THive::Open(path);
    if (settings.hive->Problem() != THiveProblem::None)
        std::cerr << "skiffmark-cli: warning: " << settings.hive->ProblemText() << "\n";
    settings.secrets = CreateDesktopSecretStore();
    if (readOnly)
        settings.secrets = std::make_unique<TReadOnlySecretStore>(std::move(settings.secrets));
    settings.options = std::make_unique<TOptions>(*settings.hive, *settings.secrets,
                                                  TOptionEnvironment::OfThisMachine(),
                                                  StandardListHooks(*settings.hive));
    TOptions::SetInstance(settings.options.get());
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
        std::cerr << "skiffmark-cli: options takes no arguments\n";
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
        std::cerr << "skiffmark-cli: usage: set OPTION=VALUE...\n";
        return kExitUsage;
    }
    // Every value is checked before any is kept: a bad one saves nothing.
    for (const auto &argument : arguments) {
        const auto equals = argument.find('=');
        if (equals == std::string::npos || equals == 0) {
            std::cerr << "skiffmark-cli: set needs OPTION=VALUE, not '" << argument << "'\n";
            return kExitUsage;
        }
        const std::string name = argument.substr(0, equals);
        const std::string value = argument.substr(equals + 1);
        try {
            if (!settings.options->FindParameter(name).SetFromText(value)) {
                std::cerr << "skiffmark-cli: '" << value << "' is not a value for option " << name << '\n';
                return kExitUsage;
            }
        } catch (const EUnkonwnOptionParameter &error) {
            std::cerr << "skiffmark-cli: " << error.what() << '\n';
            return kExitUsage;
        }
    }
    settings.options->SaveAll(false);
    std::cerr << "skiffmark-cli: " << arguments.size() << " option(s) saved\n";
    return kExitOk;
}

int RunMessages(const std::vector<std::string> &arguments)
{
    int language = CurrentLanguage();
    std::vector<int> ids;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--lang") {
            if (i + 1 == arguments.size()) {
                std::cerr << "skiffmark-cli: --lang needs en or fr\n";
                return kExitUsage;
            }
            const std::string &code = arguments[++i];
            if (code == "en") {
                language = kLanguageEnglish;
            } else if (code == "fr") {
                language = kLanguageFrench;
            } else {
                std::cerr << "skiffmark-cli: unknown language '" << code << "' (use en or fr)\n";
                return kExitUsage;
            }
            continue;
        }
        int id = 0;
        if (!ParseInt32(argument, id)) {
            std::cerr << "skiffmark-cli: '" << argument << "' is not a message id\n";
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
