#include "core/rules/ProtocolCatalogue.h"

#include "core/i18n/Messages.h"
#include "core/regex/Regex.h"
#include "core/text/StringUtil.h"

#include <array>
#include <atomic>

namespace skiffmark {

namespace {

struct TSchemeRowData {
    const char *scheme;
    const char *description;
};

constexpr std::array<TSchemeRowData, kLastProtocolRow + 1> kProtocols = {{
    {"unknown", "<->"},
    {"http", "HTTP / HyperText Transfer Protocol"},
    {"https", "HTTPs / Secured HyperText Transfer Protocol"},
    {"ftp", "FTP / File Transfer Protocol"},
    {"ftps", "FTPs / Secured File Transfer Protocol"},
    {"cap", "CAP / Calendar Access Protocol"},
    {"caps", "CAPs / Secured Calendar Access Protocol"},
    {"gopher", "GOPHER"},
    {"im", "IM / Instant messaging"},
    {"mailto", "MAILTO / SMPT command"},
    {"nfs", "NFS / Network File System"},
    {"nntp", "NNTP / Network News Transfer Protocol"},
    {"nntps", "NNTPs / Secured Network News Transfer Protocol"},
    {"rtsp", "RTSP / Real Time Streaming Protocol"},
    {"shttp", "S-HTTP / Secured HyperText Transfer Protocol"},
    {"sip", "SIP / Session Initiation Protocol"},
    {"sips", "SIPs / Secured Session Initiation Protocol"},
    {"telnet", "TELNET"},
    {"tftp", "TFTP / Trivial File Transfer Protocol"},
    {"msnim", "MSNIM / Windows Live Messenger"},
    {"xmpp", "XMPP / eXtensible Messaging and Presence Protocol "},
    {"aim", "AIM / AOL Instant Messenger"},
    {"skype", "SKYPE"},
    {"gg", "GG / Gadu-Gadu"},
    {"ymsgr", "YMSGR / Yahoo! Messenger"},
    {"icq", "ICQ"},
    {"gtalk", "GTALK / Google Talk"},
    {"cvs", "CVS / Concurrent Versions System"},
    {"feed", "FEED"},
    {"ldap", "LDAP / Lightweight Directory Access Protocol"},
    {"ldaps", "LDAPs / Secured Lightweight Directory Access Protocol"},
    {"mms", "MMS / Windows Streaming Media"},
    {"smb", "SMB / Server Message Block"},
    {"ssh", "SSH / Secure Shell"},
    {"sftp", "SFTP / SSH File Transfer Protocol"},
}};

// Until the interface language is applied, row 0 reads "<->"; from then on
// it follows the current language.
std::atomic<bool> g_languageApplied{false};

bool ValidRow(int row)
{
    return row >= 0 && row < kSchemeRowCount;
}

}  // namespace

int SchemeIndexOf(std::string_view text)
{
    // Rows past 34 repeat "http" and "https", which rows 1 and 2 already catch.
    for (int row = 1; row <= kLastProtocolRow; ++row) {
        const std::string_view scheme = kProtocols[static_cast<std::size_t>(row)].scheme;
        if (text.size() > scheme.size() && text[scheme.size()] == ':' && StartsWithIgnoringCase(text, scheme))
            return row;
    }
    return kSchemeUnknown;
}

std::string SchemeName(int row)
{
    if (!ValidRow(row))
        return {};
    if (row <= kLastProtocolRow)
        return kProtocols[static_cast<std::size_t>(row)].scheme;
    return row % 2 == 1 ? "http" : "https";
}

std::string SchemeDescription(int row)
{
    if (!ValidRow(row))
        return {};
    if (row == kSchemeUnknown)
        return g_languageApplied.load() ? MessageText(Msg::UnknownProtocol) : "<->";
    if (row <= kLastProtocolRow)
        return kProtocols[static_cast<std::size_t>(row)].description;
    return "-";
}

std::string SchemeDescriptionOf(std::string_view text)
{
    return SchemeDescription(SchemeIndexOf(text));
}

std::string SchemeByDescription(std::string_view description)
{
    for (int row = 0; row < kSchemeRowCount; ++row) {
        if (SchemeDescription(row) == description)
            return SchemeName(row);
    }
    return {};
}

bool HasScheme(std::string_view text)
{
    static const auto pattern = TRegex::Compile(R"((?i)^[a-z\d\+\.]+:)");
    try {
        return pattern->Matches(text);
    } catch (const ERegexLimit &) {
        return false;
    }
}

bool IsFileCarryingScheme(int row)
{
    switch (row) {
    case kSchemeHttp:
    case kSchemeHttps:
    case kSchemeFtp:
    case kSchemeFtps:
    case kSchemeNfs:
    case kSchemeTftp:
    case kSchemeSmb:
    case kSchemeSftp: return true;
    default: return false;
    }
}

void ApplyLanguageToSchemes()
{
    g_languageApplied.store(true);
}

std::vector<TSchemeChoice> SchemeChoices()
{
    std::vector<TSchemeChoice> choices;
    for (int row = 0; row < kSchemeRowCount; ++row) {
        const std::string scheme = SchemeName(row);
        if (row > kSchemeHttps && scheme.rfind("http", 0) == 0)
            continue;
        choices.push_back({SchemeDescription(row), scheme});
    }
    return choices;
}

}  // namespace skiffmark
