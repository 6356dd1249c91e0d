/*
 * Maps each field of a site's walker settings to a dialog control and merges one or more sites'
 * settings into the values the dialog shows. kFields gives each control its kind, label and
 * section ids, and its range, step and choices. FieldValue and SetFieldValue turn settings fields
 * into ints and back, and SetFieldValue applies each kind's range. TSiteFormValues is built from
 * the sites, takes the user's edits through Set, SetProtocol, SetType and SetRobotsToken, and then
 * Result writes them back site by site.
 */
#include "core/forms/SiteForm.h"

#include "core/config/OptionRanges.h"
#include "core/config/Options.h"
#include "core/text/StringUtil.h"

#include <algorithm>
#include <stdexcept>

namespace skiffmark {

namespace {

using K = TSiteFieldKind;
using F = TSiteField;

// SiteFormFields returns this table and SiteFieldControl searches it. Spin and choice entries
// carry their own range, such as MaxRedirects 1..40, Retry 0..20 and MaxSize 5..2000 in steps of
// 5. Track entries keep the default 0..1, because their real maximum comes from
// TSiteFormLimits::MaximumOf. RobotsMode's three ids name its entries 0, 1 and 2.
const std::vector<TSiteFieldControl> kFields = {
    {F::DepthSite, K::Track, 401, 407},
    {F::MaxSite, K::Track, 402, 407},
    {F::DepthPage, K::Track, 403, 408},
    {F::MaxPage, K::Track, 404, 408},
    {F::Redirects, K::Check, 2079, 409},
    {F::MaxRedirects, K::Spin, 2027, 409, 1, 40},
    {F::ScriptedRedirects, K::Check, 2080, 409},
    {F::MetaRedirects, K::Check, 2056, 409},
    {F::NoEvasion, K::Check, 2083, 409},
    {F::Retry, K::Spin, 2046, 409, 0, 20},
    {F::PreClean, K::Check, 2093, 410},
    {F::LimitMimeType, K::Check, 2100, 410},
    {F::ExtensionFilter, K::Check, 2101, 410},
    {F::LimitSize, K::Check, 2099, 410},
    {F::MaxSize, K::Spin, 2098, 410, 5, 2000, 5},
    {F::SSL, K::Check, 2121, 411},
    {F::Cookies, K::Check, 2010, 411},
    {F::Compressed, K::Check, 2017, 411},
    {F::ForceEncode, K::Check, 2156, 411},
    {F::Frames, K::Check, 2078, 411},
    {F::XML, K::Check, 2081, 411},
    {F::CDATA, K::Check, 2082, 411},
    {F::RobotsMode, K::Choice, 2371, 2370, 0, 2, 1, {2372, 2373, 2374}},
    {F::SitemapUse, K::Check, 2376, 2370},
    {F::ModernLinkSources, K::Check, 2377, 2370},
    {F::CheckCollectedLinks, K::Check, 2378, 2370},
};

// Lays the user's explicit choices over one site's checks, and items the user left alone keep the
// site's own state. For example, checks {1,0,1} with choices {none, true, false} give {1,1,0}. The
// loop stops at the shorter of the two vectors.
std::vector<bool> WithUserChoices(std::vector<bool> checks, const std::vector<std::optional<bool>> &set)
{
    for (std::size_t item = 0; item < checks.size() && item < set.size(); ++item) {
        if (set[item])
            checks[item] = *set[item];
    }
    return checks;
}

// Result uses this to decide whether a list is rewritten when several sites are edited.
bool AnySet(const std::vector<std::optional<bool>> &set)
{
    return std::any_of(set.begin(), set.end(), [](const auto &choice) { return choice.has_value(); });
}

}  // namespace

const std::vector<TSiteFieldControl> &SiteFormFields()
{
    return kFields;
}

// Count and any field missing from kFields throw out_of_range, so SetFieldValue throws for them
// too.
const TSiteFieldControl &SiteFieldControl(TSiteField field)
{
    for (const TSiteFieldControl &control : kFields) {
        if (control.field == field)
            return control;
    }
    throw std::out_of_range("no such site field");
}

// Flags come back as 0 or 1. Count gives 0.
int FieldValue(const TSiteWalkerCapabilities &s, TSiteField field)
{
    switch (field) {
    case F::DepthSite: return s.WalkerDefaultDepthSite;
    case F::MaxSite: return s.WalkerDefaultMaxSite;
    case F::DepthPage: return s.WalkerDefaultDepthPage;
    case F::MaxPage: return s.WalkerDefaultMaxPage;
    case F::ScriptedRedirects: return s.AgentHandleScriptedRedirects;
    case F::MetaRedirects: return s.AgentHandleMetaRedirects;
    case F::Redirects: return s.AgentHandleRedirects;
    case F::MaxRedirects: return s.AgentMaxRedirects;
    case F::SSL: return s.AgentHandleSSL;
    case F::NoEvasion: return s.WalkerNoEvasion;
    case F::PreClean: return s.ScannerPreClean;
    case F::LimitMimeType: return s.ScannerLimitMimeType;
    case F::ExtensionFilter: return s.ScannerExtensionFilter;
    case F::LimitSize: return s.ScannerLimitSize;
    case F::MaxSize: return s.ScannerMaxSize;
    case F::Retry: return s.AgentRetry;
    case F::Cookies: return s.AgentCookiesManagerUse;
    case F::Compressed: return s.AgentHandleCompressed;
    case F::ForceEncode: return s.AgentForceEncode;
    case F::Frames: return s.AgentHandleFrames;
    case F::XML: return s.AgentHandleXML;
    case F::CDATA: return s.AgentHandleCDATA;
    case F::RobotsMode: return s.RobotsMode;
    case F::SitemapUse: return s.SitemapUse;
    case F::ModernLinkSources: return s.ModernLinkSources;
    case F::CheckCollectedLinks: return s.CheckCollectedLinks;
    case F::Count: break;
    }
    return 0;
}

void SetFieldValue(TSiteWalkerCapabilities &s, TSiteField field, int value)
{
    const TSiteFieldControl &control = SiteFieldControl(field);
    if (control.kind == K::Spin || control.kind == K::Choice)
        value = std::clamp(value, control.minimum, control.maximum);
    else if (control.kind == K::Track)
        value = std::max(value, 0);
    const bool on = value != 0;
    switch (field) {
    case F::DepthSite: s.WalkerDefaultDepthSite = value; break;
    case F::MaxSite: s.WalkerDefaultMaxSite = value; break;
    case F::DepthPage: s.WalkerDefaultDepthPage = value; break;
    case F::MaxPage: s.WalkerDefaultMaxPage = value; break;
    case F::ScriptedRedirects: s.AgentHandleScriptedRedirects = on; break;
    case F::MetaRedirects: s.AgentHandleMetaRedirects = on; break;
    case F::Redirects: s.AgentHandleRedirects = on; break;
    case F::MaxRedirects: s.AgentMaxRedirects = static_cast<std::uint8_t>(value); break;
    case F::SSL: s.AgentHandleSSL = on; break;
    case F::NoEvasion: s.WalkerNoEvasion = on; break;
    case F::PreClean: s.ScannerPreClean = on; break;
    case F::LimitMimeType: s.ScannerLimitMimeType = on; break;
    case F::ExtensionFilter: s.ScannerExtensionFilter = on; break;
    case F::LimitSize: s.ScannerLimitSize = on; break;
    case F::MaxSize: s.ScannerMaxSize = value; break;
    case F::Retry: s.AgentRetry = value; break;
    case F::Cookies: s.AgentCookiesManagerUse = on; break;
    case F::Compressed: s.AgentHandleCompressed = on; break;
    case F::ForceEncode: s.AgentForceEncode = on; break;
    case F::Frames: s.AgentHandleFrames = on; break;
    case F::XML: s.AgentHandleXML = on; break;
    case F::CDATA: s.AgentHandleCDATA = on; break;
    case F::RobotsMode: s.RobotsMode = value; break;
    case F::SitemapUse: s.SitemapUse = on; break;
    case F::ModernLinkSources: s.ModernLinkSources = on; break;
    case F::CheckCollectedLinks: s.CheckCollectedLinks = on; break;
    case F::Count: break;
    }
}

// The four options are read in the order of the struct's members: depthSite, maxSite, depthPage,
// maxPage.
TSiteFormLimits TSiteFormLimits::FromOptions(const TOptions &options)
{
    return {options.Integer(Opt::WalkerAllowedDepthSite), options.Integer(Opt::WalkerAllowedMaxSite),
            options.Integer(Opt::WalkerAllowedDepthPage), options.Integer(Opt::WalkerAllowedMaxPage)};
}

// Any field other than the four track bars falls back to the table's maximum, which is 1 for a
// check box.
int TSiteFormLimits::MaximumOf(TSiteField field) const
{
    switch (field) {
    case F::DepthSite: return depthSite;
    case F::MaxSite: return maxSite;
    case F::DepthPage: return depthPage;
    case F::MaxPage: return maxPage;
    default: return SiteFieldControl(field).maximum;
    }
}

// Picks the tick spacing by power-of-ten band, so a maximum of 250 gets a tick every 100. A
// maximum from 100001 to 1000000 gets 100000, and anything above a million gets 1.
int TrackTickSpacing(int maximum)
{
    if (maximum <= 10)
        return 1;
    if (maximum <= 100)
        return 10;
    if (maximum <= 1000)
        return 100;
    if (maximum <= 10000)
        return 1000;
    if (maximum <= 100000)
        return 10000;
    if (maximum > 1000000)
        return 1;
    return 100000;
}

// Works like TrackTickSpacing with smaller steps: 250 gives 5, 5000 gives 10, and above a million
// gives 1.
int TrackPageStep(int maximum)
{
    if (maximum <= 10)
        return 1;
    if (maximum <= 100)
        return 2;
    if (maximum <= 1000)
        return 5;
    if (maximum <= 10000)
        return 10;
    if (maximum <= 100000)
        return 20;
    if (maximum > 1000000)
        return 1;
    return 50;
}

// Only lowers values. It goes through SetFieldValue, so the floor at 0 for track bars still holds.
void ClampToLimits(TSiteWalkerCapabilities &settings, const TSiteFormLimits &limits)
{
    for (const TSiteField field : {F::DepthSite, F::MaxSite, F::DepthPage, F::MaxPage}) {
        const int maximum = limits.MaximumOf(field);
        if (FieldValue(settings, field) > maximum)
            SetFieldValue(settings, field, maximum);
    }
}

// Values are given in member order: url, OK, Cancel, controls. Add and Edit enable all four, and
// ReadOnly leaves only Cancel.
TSiteFormButtons SiteFormButtons(TSiteFormMode mode)
{
    switch (mode) {
    case TSiteFormMode::Add:
    case TSiteFormMode::Edit: return {true, true, true, true};
    case TSiteFormMode::MultiSite: return {false, true, false, true};
    case TSiteFormMode::ReadOnly: return {false, false, true, false};
    }
    return {};
}

// m_values starts with every entry empty and m_changed all false. Each list's user choices start
// unset, one per item.
TSiteFormValues::TSiteFormValues(std::vector<TSiteWalkerCapabilities> sites, std::vector<TCheckItem> protocols,
                                 std::vector<TCheckItem> types)
    : m_sites(std::move(sites)), m_protocols(std::move(protocols)), m_types(std::move(types)),
      m_values(static_cast<std::size_t>(F::Count)), m_changed(static_cast<std::size_t>(F::Count), false),
      m_protocolSet(m_protocols.size()), m_typeSet(m_types.size())
{
    // Every lookup below reads m_sites.front(), so at least one site is needed.
    if (m_sites.empty())
        throw std::invalid_argument("a site form needs at least one site");
    // Each site's check vector is indexed by item, and StateOf counts across them.
    for (const TSiteWalkerCapabilities &site : m_sites) {
        m_protocolChecks.push_back(CheckedItems(m_protocols, site.AcceptedPrototypes));
        m_typeChecks.push_back(CheckedItems(m_types, site.AcceptedTypes));
    }
    // A field gets a value only when every site agrees on it, so with one site every field has a
    // value. Two sites with Retry 3 and 5 leave Retry empty, and the dialog shows it as differing.
    for (const TSiteFieldControl &control : kFields) {
        const int first = FieldValue(m_sites.front(), control.field);
        const bool shared = std::all_of(m_sites.begin(), m_sites.end(), [&](const TSiteWalkerCapabilities &site) {
            return FieldValue(site, control.field) == first;
        });
        if (shared)
            m_values[Index(control.field)] = first;
    }
    // Uses the same rule as the fields: the token is kept only when all sites share it.
    const std::string &token = m_sites.front().RobotsAgentToken;
    if (std::all_of(m_sites.begin(), m_sites.end(),
                    [&](const TSiteWalkerCapabilities &site) { return site.RobotsAgentToken == token; }))
        m_robotsToken = token;
}

// Marking the token as changed makes Result write it to every site, even when several are edited.
void TSiteFormValues::SetRobotsToken(const std::string &token)
{
    m_robotsToken = token;
    m_robotsTokenChanged = true;
}

bool TSiteFormValues::RobotsTokenValid() const
{
    // What the sites hold already was checked when it was stored.
    return !m_robotsTokenChanged || (m_robotsToken && ValidRobotsToken(*m_robotsToken));
}

std::optional<int> TSiteFormValues::Value(TSiteField field) const
{
    return m_values[Index(field)];
}

// Round-trips the value through scratch settings so the stored value is exactly what SetFieldValue
// would write. Set(Redirects, 7) stores 1 and Set(MaxSize, 3000) stores 2000. Track bars are not
// capped by the options here.
void TSiteFormValues::Set(TSiteField field, int value)
{
    TSiteWalkerCapabilities probe;
    SetFieldValue(probe, field, value);
    m_values[Index(field)] = FieldValue(probe, field);
    m_changed[Index(field)] = true;
}

// Counts the sites that check the item. None gives Unchecked, all gives Checked, and anything in
// between gives Mixed, so a single site is never Mixed.
TCheckState TSiteFormValues::StateOf(const std::vector<std::vector<bool>> &bySite, std::size_t item)
{
    std::size_t checked = 0;
    for (const std::vector<bool> &site : bySite)
        checked += site[item] ? 1 : 0;
    if (checked == 0)
        return TCheckState::Unchecked;
    return checked == bySite.size() ? TCheckState::Checked : TCheckState::Mixed;
}

// The user's explicit choice wins over the sites' merged state. at() throws for an item past the
// list.
TCheckState TSiteFormValues::ProtocolState(std::size_t item) const
{
    if (m_protocolSet.at(item))
        return *m_protocolSet[item] ? TCheckState::Checked : TCheckState::Unchecked;
    return StateOf(m_protocolChecks, item);
}

TCheckState TSiteFormValues::TypeState(std::size_t item) const
{
    if (m_typeSet.at(item))
        return *m_typeSet[item] ? TCheckState::Checked : TCheckState::Unchecked;
    return StateOf(m_typeChecks, item);
}

void TSiteFormValues::SetProtocol(std::size_t item, bool checked)
{
    m_protocolSet.at(item) = checked;
}

void TSiteFormValues::SetType(std::size_t item, bool checked)
{
    m_typeSet.at(item) = checked;
}

// Only MaxRedirects and MaxSize have a governing field. They stay enabled while the governing
// value is non-zero or still differs between sites.
bool TSiteFormValues::DependentEnabled(TSiteField field) const
{
    const TSiteField governor = field == F::MaxRedirects ? F::Redirects : field == F::MaxSize ? F::LimitSize : field;
    if (governor == field)
        return true;
    const std::optional<int> value = Value(governor);
    return !value || *value != 0;
}

// Starts from the site's own settings, and at() throws for a bad index. One site gets every value
// shown. Several sites get only the fields whose m_changed is set, and Set always fills the value
// of any field it changes.
TSiteWalkerCapabilities TSiteFormValues::Result(std::size_t site) const
{
    TSiteWalkerCapabilities result = m_sites.at(site);
    const bool alone = m_sites.size() == 1;
    for (const TSiteFieldControl &control : kFields) {
        const std::optional<int> value = m_values[Index(control.field)];
        if (value && (alone || m_changed[Index(control.field)]))
            SetFieldValue(result, control.field, *value);
    }
    if (m_robotsToken && (alone || m_robotsTokenChanged))
        result.RobotsAgentToken = *m_robotsToken;
    // With several sites a list is rebuilt only once the user set some item, and items left alone
    // keep each site's own state.
    if (alone || AnySet(m_protocolSet))
        result.AcceptedPrototypes = AcceptedValue(m_protocols, WithUserChoices(m_protocolChecks[site], m_protocolSet));
    if (alone || AnySet(m_typeSet))
        result.AcceptedTypes = AcceptedValue(m_types, WithUserChoices(m_typeChecks[site], m_typeSet));
    return result;
}

}  // namespace skiffmark
