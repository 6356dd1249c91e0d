/*
 * Opens the settings of one command-line run and carries out the commands that list options,
 * change and save them, and print catalogue messages. LoadSettings opens the hive, wraps the
 * desktop secret store for read-only runs and builds the option store on both. The Run functions
 * then work on the TSettings it returns. RunSet checks every argument before setting any option,
 * refuses on a hive problem or a missing secret store, saves, and then reads a proxy password
 * back. Diagnostics go through Tell as one prefixed line on standard error.
 */
#include "cli/CliSettings.h"

#include "core/config/OptionRanges.h"
#include "core/config/StartupLists.h"
#include "core/i18n/Messages.h"
#include "core/text/StringUtil.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

namespace skiffmark::cli {

namespace {

// The user's secrets as they are, with any change kept in memory: a command
// that only reads leaves the desktop's store as it found it.
class TReadOnlySecretStore final : public TSecretStore {
public:
    explicit TReadOnlySecretStore(std::unique_ptr<TSecretStore> store) : m_store(std::move(store)) {}

    bool Persistent() const override { return false; }
    // A name stored or cleared in this run is answered from m_changed without asking the wrapped
    // store: after Clear("x"), Lookup("x") gives nullopt even if the desktop store holds x.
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
        // nullopt marks a cleared name, so Lookup hides the wrapped store's value instead of
        // falling back to it.
        m_changed[name] = std::nullopt;
        return true;
    }

private:
    std::unique_ptr<TSecretStore> m_store;
    std::map<std::string, std::optional<std::string>> m_changed;
};

}  // namespace

namespace {

// Why a settings file that could not be opened for writing takes no change.
int HiveProblemReason(THiveProblem problem)
{
    // Maps a hive problem to the catalogue id that callers pass to MessageText; any problem other
    // than the three named takes the last id.
    switch (problem) {
    case THiveProblem::Locked: return 6139;
    case THiveProblem::ReadOnly: return 6140;
    case THiveProblem::NotADatabase: return 6141;
    default: return 6142;
    }
}

}  // namespace

TSettings LoadSettings(const std::string &hivePath, bool readOnly)
{
    TSettings settings;
    const std::string path = hivePath.empty() ? THive::DefaultPath() : hivePath;
    // A read-only run opens a copy, so the option store's start-up load does not write to the
    // user's file.
    settings.hive = readOnly ? THive::OpenCopy(path) : THive::Open(path);
    settings.secrets = CreateDesktopSecretStore();
    if (readOnly)
        settings.secrets = std::make_unique<TReadOnlySecretStore>(std::move(settings.secrets));
    // The option store is built on *hive and *secrets. TSettings declares options last, so it is
    // destroyed first, and returning the unique_ptrs by value moves them without changing the
    // addresses the store was given.
    settings.options = std::make_unique<TOptions>(
        *settings.hive, *settings.secrets, TOptionEnvironment::OfThisMachine(), StandardListHooks(*settings.hive));
    TOptions::SetInstance(settings.options.get());
    // Said once the language is known.
    if (const THiveProblem problem = settings.hive->Problem(); problem != THiveProblem::None)
        Tell(problem == THiveProblem::ReadOnly ? Msg::SettingsFileReadOnly : Msg::SettingsFileDefaults,
             {path, MessageText(HiveProblemReason(problem))});
    return settings;
}

namespace {

std::string OneLine(const std::string &text)
{
    // Turns each carriage return and line feed into a backslash and a letter, so a text with line
    // breaks stays on one tab-separated line: "a", CR, LF, "b" becomes the six characters a\r\nb.
    return ReplaceAll(ReplaceAll(text, "\r", "\\r"), "\n", "\\n");
}

}  // namespace

int RunOptions(const TSettings &settings, const std::vector<std::string> &arguments)
{
    if (!arguments.empty()) {
        Tell(Msg::OptionsTakesNoArguments);
        return kExitUsage;
    }
    for (const auto &parameter : settings.options->Parameters()) {
        std::cout << parameter->ValueName() << '\t' << OneLine(parameter->DisplayText()) << '\t' << parameter->KeyPath()
                  << '\n';
    }
    return kExitOk;
}

int RunSet(TSettings &settings, const std::vector<std::string> &arguments)
{
    if (arguments.empty()) {
        Tell(Msg::SetUsage);
        return kExitUsage;
    }
    TOptions &options = *settings.options;
    // Every value is checked before any is kept: a bad one saves nothing.
    std::vector<std::pair<TOptionParameter *, TOptionValue>> values;
    // Splits at the first '=': "Name=a=b" sets Name to "a=b" and "Name=" gives an empty text. An
    // argument with no '=', or one that starts with '=', is refused.
    for (const auto &argument : arguments) {
        const auto equals = argument.find('=');
        if (equals == std::string::npos || equals == 0) {
            Tell(Msg::NeedsOptionValue, {"set", argument});
            return kExitUsage;
        }
        const std::string name = argument.substr(0, equals);
        const std::string text = argument.substr(equals + 1);
        TOptionParameter *parameter = nullptr;
        // An unknown name throws. Its message is printed with the program prefix, and the run
        // stops before any option has changed.
        try {
            parameter = &options.FindParameter(name);
        } catch (const EUnkonwnOptionParameter &error) {
            std::cerr << "skiffmark-cli: " << error.what() << '\n';
            return kExitUsage;
        }
        const TOptionTextCheck check = CheckOptionText(options, *parameter, text, TOptionUse::Stored);
        if (check.verdict == TOptionTextVerdict::NotOfItsKind) {
            Tell(Msg::NotAValueForOption, {text, name});
            return kExitUsage;
        }
        if (check.verdict == TOptionTextVerdict::OutOfRange) {
            Tell(Msg::OutOfRangeForOption, {text, name, check.allowed});
            return kExitUsage;
        }
        values.emplace_back(parameter, check.value);
    }

    // Where the values could not last, nothing is saved, and the user is told so.
    const std::string &file = settings.hive->Path();
    if (settings.hive->Problem() != THiveProblem::None) {
        Tell(Msg::OptionsNotSavedTo, {file, MessageText(HiveProblemReason(settings.hive->Problem()))});
        return kExitFailure;
    }
    const auto password = std::find_if(values.begin(), values.end(),
                                       [](const auto &value) { return value.first->ValueName() == "ProxyPassword"; });
    // A proxy password needs a store that keeps secrets. This is checked before any value is set,
    // so the refusal leaves the options as they were.
    if (password != values.end() && !options.SecretsPersistent()) {
        Tell(Msg::NoSecretStore, {file});
        return kExitFailure;
    }
    for (const auto &[parameter, value] : values)
        parameter->SetValue(value);
    // Switches the interface language to the possibly changed option before the messages below are
    // formatted.
    SetLanguage(options.Integer(Opt::Language));
    if (!options.SaveAll(false)) {
        Tell(Msg::OptionsNotSavedTo, {file, MessageText(Msg::FileLocked)});
        return kExitFailure;
    }
    // Reads the password back from the secret store and compares it with the text that was set. A
    // mismatch fails the run, after the other options have already been saved.
    if (password != values.end() &&
        settings.secrets->Lookup("ProxyPassword").value_or(std::string()) != std::get<std::string>(password->second)) {
        Tell(Msg::SecretNotKept);
        return kExitFailure;
    }
    Tell(Msg::OptionsSaved, {static_cast<std::int64_t>(values.size()), file});
    return kExitOk;
}

void Tell(int message, std::initializer_list<TFormatArgument> arguments)
{
    std::cerr << "skiffmark-cli: " << FormatText(MessageText(message), arguments) << '\n';
}

int RunMessages(const std::vector<std::string> &arguments)
{
    // Starts from the current interface language. --lang changes it only for this listing, and a
    // later --lang wins over an earlier one.
    int language = CurrentLanguage();
    std::vector<int> ids;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--lang") {
            if (i + 1 == arguments.size()) {
                Tell(Msg::NeedsValue, {"--lang"});
                return kExitUsage;
            }
            // Consumes the next argument as the code. Only en and fr are accepted: "--lang fr 5"
            // prints id 5 in French.
            const std::string &code = arguments[++i];
            if (code == "en") {
                language = kLanguageEnglish;
            } else if (code == "fr") {
                language = kLanguageFrench;
            } else {
                Tell(Msg::UnknownLanguage, {code});
                return kExitUsage;
            }
            continue;
        }
        int id = 0;
        if (!ParseInt32(argument, id)) {
            Tell(Msg::NotAMessageId, {argument});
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

}  // namespace skiffmark::cli
