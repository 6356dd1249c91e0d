// The per-site settings dialog's decisions, without any window: the fields it
// edits, the track-bar limits and their clamp, the accepted-protocol and
// accepted-type check lists, what the buttons allow in each mode, and the
// merge of several sites' values (a value that differs is shown as such and
// written only when the user changes it).
#pragma once

#include "core/config/CheckItems.h"
#include "core/crawl/SiteWalkerCapabilities.h"

#include <optional>
#include <string>
#include <vector>

namespace skiffmark {

class TOptions;

enum class TSiteFormMode {
    Add,
    Edit,
    MultiSite,
    ReadOnly
};

enum class TSiteFieldKind {
    Track,
    Check,
    Spin,
    Choice
};

// Every control of the dialog that edits one field of the settings.
enum class TSiteField {
    DepthSite,
    MaxSite,
    DepthPage,
    MaxPage,
    ScriptedRedirects,
    MetaRedirects,
    Redirects,
    MaxRedirects,
    SSL,
    NoEvasion,
    PreClean,
    LimitMimeType,
    ExtensionFilter,
    LimitSize,
    MaxSize,
    Retry,
    Cookies,
    Compressed,
    ForceEncode,
    Frames,
    XML,
    CDATA,
    RobotsMode,
    SitemapUse,
    ModernLinkSources,
    CheckCollectedLinks,
    Count
};

struct TSiteFieldControl {
    TSiteField field;
    TSiteFieldKind kind;
    int label;        // message id
    int section;      // message id of the section that shows it
    int minimum = 0;  // spin edits and choices; track bars start at 0
    int maximum = 1;  // spin edits and choices; track bars take theirs from the options
    int step = 1;
    std::vector<int> choices = {};  // message ids of a choice's entries
};

const std::vector<TSiteFieldControl> &SiteFormFields();
const TSiteFieldControl &SiteFieldControl(TSiteField field);
int FieldValue(const TSiteWalkerCapabilities &settings, TSiteField field);
// Spin values are brought into their range; check boxes take 0 or 1.
void SetFieldValue(TSiteWalkerCapabilities &settings, TSiteField field, int value);

// Track-bar maxima from the options: WalkerAllowed...
struct TSiteFormLimits {
    int depthSite = 0;
    int maxSite = 0;
    int depthPage = 0;
    int maxPage = 0;
    static TSiteFormLimits FromOptions(const TOptions &options);
    int MaximumOf(TSiteField field) const;
};
int TrackTickSpacing(int maximum);
int TrackPageStep(int maximum);
// Lowers the four depth and height values above their bar's maximum.
void ClampToLimits(TSiteWalkerCapabilities &settings, const TSiteFormLimits &limits);

struct TSiteFormButtons {
    bool urlEnabled = true;
    bool okEnabled = true;
    bool cancelEnabled = true;
    bool controlsEnabled = true;
};
TSiteFormButtons SiteFormButtons(TSiteFormMode mode);

enum class TCheckState {
    Unchecked,
    Checked,
    Mixed
};

// The values shown for one or several sites, and what the user changed.
class TSiteFormValues {
public:
    TSiteFormValues(std::vector<TSiteWalkerCapabilities> sites, std::vector<TCheckItem> protocols,
                    std::vector<TCheckItem> types);

    std::size_t SiteCount() const { return m_sites.size(); }
    // The value every site shares; none when they differ (and nothing changed it).
    std::optional<int> Value(TSiteField field) const;
    void Set(TSiteField field, int value);
    bool Changed(TSiteField field) const { return m_changed[Index(field)]; }

    const std::vector<TCheckItem> &Protocols() const { return m_protocols; }
    const std::vector<TCheckItem> &Types() const { return m_types; }
    TCheckState ProtocolState(std::size_t item) const;
    TCheckState TypeState(std::size_t item) const;
    void SetProtocol(std::size_t item, bool checked);
    void SetType(std::size_t item, bool checked);

    // The robots.txt token every site shares; none when they differ (and nothing changed it).
    std::optional<std::string> RobotsToken() const { return m_robotsToken; }
    void SetRobotsToken(const std::string &token);
    // False while the token shown is one RobotsAgentToken refuses.
    bool RobotsTokenValid() const;

    // Whether a dependent control is enabled: max bounces with HTTP
    // redirects, max size with the size limit (also while they differ).
    bool DependentEnabled(TSiteField field) const;

    // Site i's settings after the dialog: one site gets every value shown
    // (its lists rebuilt from the check lists); several sites get only what
    // the user changed, each keeping its own other values.
    TSiteWalkerCapabilities Result(std::size_t site) const;

private:
    static std::size_t Index(TSiteField field) { return static_cast<std::size_t>(field); }
    static TCheckState StateOf(const std::vector<std::vector<bool>> &bySite, std::size_t item);

    std::vector<TSiteWalkerCapabilities> m_sites;
    std::vector<TCheckItem> m_protocols;
    std::vector<TCheckItem> m_types;
    std::vector<std::vector<bool>> m_protocolChecks;  // per site
    std::vector<std::vector<bool>> m_typeChecks;
    std::vector<std::optional<int>> m_values;
    std::vector<bool> m_changed;
    std::vector<std::optional<bool>> m_protocolSet;  // per item: what the user set
    std::vector<std::optional<bool>> m_typeSet;
    std::optional<std::string> m_robotsToken;
    bool m_robotsTokenChanged = false;
};

}  // namespace skiffmark
