// The session text: a signature, a description, optionally the general
// walking settings, and the sites with their own settings. Written line by
// line; read back by finding elements, without an XML parser.
#pragma once

#include "core/config/OptionParameter.h"
#include "core/crawl/SiteWalkerCapabilities.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace skiffmark {

class TOptions;
class TOptionParameter;
class TUserInterface;

enum TZOLXError : int {
    kZOLXOk = 0,
    kZOLXCannotCreate = 1,
    kZOLXCannotWrite = 2,
    kZOLXCannotOpen = 3,
    kZOLXNotASession = 4,
    kZOLXRepaired = 5,  // a site option was missing or invalid: its default was used
    kZOLXNotOnClipboard = 7,
    kZOLXNotWhole = 8,  // the file ends before its site list does (cut while copied or written)
};

struct TSessionDescription {
    std::string author = "-";
    std::string webSite = "-";
    std::string mail = "-";
    std::string commentEnglish = "-";
    std::string commentFrench = "-";
    bool popUp = false;

    bool operator==(const TSessionDescription &) const = default;
};

struct TSessionSite {
    std::string url;  // the row caption
    TSiteWalkerCapabilities settings;
};

// A site URL as the site list and the session file hold it: bytes that are
// not UTF-8 and the markup characters <, > and " become %XX escapes. The
// request it makes is the same (the HTTP client escapes those bytes anyway),
// and it survives the file, which writes values without escaping.
std::string CleanSiteURL(std::string_view url);

// A site option as the session file holds it, typed.
using TSiteOptionValue = std::variant<bool, std::int32_t, std::string>;

// Calls visit(element, value) for each option a session file keeps with a
// site, in the order the file writes them (element names as in the file).
void ForEachSiteOption(const TSiteWalkerCapabilities &settings,
                       const std::function<void(std::string_view element, const TSiteOptionValue &value)> &visit);

// Gives the per-site setting made from option (the field a session file
// carries with each site) the option's current value; false when the option
// has no per-site field.
bool SetSiteFieldFromOption(TSiteWalkerCapabilities &settings, const TOptionParameter &option);
// The same with a value of the option's kind.
bool SetSiteFieldFromValue(TSiteWalkerCapabilities &settings, std::string_view optionName, const TOptionValue &value);

// Inserts a site read from a session text at position (-1 appends); select
// when the position is not -1.
using TSiteInserter =
    std::function<void(const std::string &url, const TSiteWalkerCapabilities &settings, int position, bool select)>;

class TZOLXManager {
public:
    static constexpr const char *kManagerName = "ZOLX Manager";
    static constexpr const char *kManagerVersion = "1.04";

    virtual ~TZOLXManager() = default;

    int ErrorCode() const { return m_errorCode; }
    // "ZOL" and the code in three digits.
    std::string ErrorCodeText() const;

    TSessionDescription description;
    // Told each time the writing or reading progress moves (0 to 100).
    std::function<void(int progress)> onProgress;
    // The value a general setting is saved with; empty: the option's current value.
    std::function<TOptionValue(const TOptionParameter &)> settingValue;

    // One element line: indentation, tag with its attribute, value, closing tag.
    static std::string ElementLine(std::string_view name, std::string_view value, int indent, bool cdata = false,
                                   std::string_view attributeName = {}, std::string_view attributeValue = {});
    // The value of the first element found (tags in any letter case); empty when none.
    static std::string ReadElement(std::string_view text, std::string_view name, bool cdata = false,
                                   std::string_view attributeName = {}, std::string_view attributeValue = {});

    // The text of a session: the description and settings for a file, only
    // the signature and the sites for the clipboard.
    std::string BuildText(const std::vector<TSessionSite> &sites, bool forFile, bool withSettings,
                          const TOptions &options);

    // Reading: the input text is set by ReadFile or PasteAt.
    bool HasSettings() const;
    // Reads the description, the settings when asked (into the option store,
    // in memory) and the sites, handing each site to insert.
    void LoadSession(bool takeSettings, TOptions &options, const TSiteInserter &insert);

    void SetInputText(std::string text);
    const std::string &InputText() const { return m_input; }

protected:
    bool SignatureChecks() const;
    bool SiteListIsWhole() const;
    void ReadSites(int position, TOptions &options, const TSiteInserter &insert);
    void Progress(double &accumulated, double step);

    int m_errorCode = kZOLXOk;
    double m_progressStep = 99;
    double m_writingProgress = 0;
    double m_readingProgress = 0;
    std::string m_input;
};

class TZOLXFileManager final : public TZOLXManager {
public:
    // Writes the whole file or nothing; sets and returns the error code.
    int SaveToFile(const std::string &path, const std::vector<TSessionSite> &sites, bool withSettings,
                   const TOptions &options);
    // The system's reason (errno) when the last save failed.
    int SystemErrorNumber() const { return m_systemErrorNumber; }
    // Reads the file (lines joined by tabs) and checks its signature and that
    // its site list is closed (a file cut short would lose sites unseen).
    int ReadFile(const std::string &path);

private:
    int m_systemErrorNumber = 0;
};

class TZOLXClipBoardManager final : public TZOLXManager {
public:
    // Puts the session text of sites on the clipboard; sets and returns the error code.
    int CopySelection(TUserInterface &ui, const std::vector<TSessionSite> &sites, const TOptions &options);
    // Reads the clipboard's text and inserts its sites from position on.
    int PasteAt(TUserInterface &ui, int position, TOptions &options, const TSiteInserter &insert);

    // While the rule editor is open, copied sites are kept aside so that the
    // clipboard serves expressions: a session text is kept and the clipboard
    // emptied (any other text stays and nothing is kept); Restore puts a kept
    // text back.
    void StashSessionClipboard(TUserInterface &ui);
    void RestoreSessionClipboard(TUserInterface &ui);
    bool HoldsStash() const { return m_stash.has_value(); }

private:
    std::optional<std::string> m_stash;
};

}  // namespace skiffmark
