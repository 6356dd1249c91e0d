/*
 * Turns a link status into export fields: the localized captions, the seven status cells in the
 * same order, and a status name for programs that does not depend on the interface language.
 */
#include "core/export/StatusFields.h"

#include "core/i18n/Messages.h"

namespace skiffmark {

namespace {

constexpr int kCaptions[kStatusFieldCount] = {6300, 6301, 6302, 6303, 6304, 6305, 6306};

bool Checked(const TLinkStatus &status)
{
    return status.state == TLinkCheckState::Checked;
}

std::string NumberOrEmpty(bool known, std::int64_t value)
{
    return known ? std::to_string(value) : std::string();
}

}  // namespace

std::vector<std::string> StatusFieldCaptions()
{
    std::vector<std::string> captions;
    for (const int id : kCaptions)
        captions.push_back(MessageText(id));
    return captions;
}

void AppendStatusCells(const TLinkStatus &status, std::vector<std::string> &cells)
{
    const bool checked = Checked(status);
    // A mail address gets a syntax check only: no request, so no hops nor time.
    const bool mailCheck =
        status.code == 0 && (status.failure == TLinkFailure::None || status.failure == TLinkFailure::BadMailAddress);
    // Hops and response time need a request, so they are filled only for a checked status that is
    // not a mail check; the status code also needs to be non-zero.
    const bool requested = checked && !mailCheck;
    cells.push_back(LinkStatusText(status));
    cells.push_back(NumberOrEmpty(requested && status.code != 0, status.code));
    // The final URL and content type are given for any checked status, mail checks included.
    cells.push_back(checked ? status.finalURL : std::string());
    cells.push_back(NumberOrEmpty(requested, status.hops));
    cells.push_back(checked ? status.contentType : std::string());
    // A negative content length leaves the cell empty.
    cells.push_back(NumberOrEmpty(checked && status.contentLength >= 0, status.contentLength));
    cells.push_back(NumberOrEmpty(requested, status.responseMs));
}

const char *StatusName(const TLinkStatus &status)
{
    switch (status.state) {
    case TLinkCheckState::NotChecked: return "not-checked";
    case TLinkCheckState::Pending: return "pending";
    case TLinkCheckState::Checked: break;
    }
    switch (status.failure) {
    // With no failure, a non-zero code means an HTTP answer came, and code 0 means a mail address
    // passed its syntax check.
    case TLinkFailure::None: return status.code != 0 ? "http" : "mail-well-formed";
    case TLinkFailure::Timeout: return "timeout";
    case TLinkFailure::Refused: return "refused";
    case TLinkFailure::Tls: return "tls";
    case TLinkFailure::Dns: return "dns";
    case TLinkFailure::TooManyRedirects: return "too-many-redirects";
    case TLinkFailure::Other: return "transfer-error";
    case TLinkFailure::BadMailAddress: return "mail-malformed";
    }
    // Reached only for a failure value outside the cases above.
    return "transfer-error";
}

}  // namespace skiffmark
