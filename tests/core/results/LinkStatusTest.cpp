/*
 * Checks the link-status helpers against two tables. For each status built by the local helpers,
 * ClassOf, IsBroken and LinkStatusText are compared with the expected values, and the text is read
 * once in English and once in French. MailAddressWellFormed is run over a table of mailto and
 * other links. SetLanguage changes a setting that outlives a test, so the first test puts English
 * back before it ends.
 */
#include "core/results/LinkStatus.h"

#include "core/i18n/Messages.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

// Builds a checked status from an HTTP code narrowed to 16 bits and an optional failure. The table
// pairs code 0 with most failures, and also uses a bare Checked(0) for a mail address that passed
// its syntax check.
TLinkStatus Checked(int code, TLinkFailure failure = TLinkFailure::None)
{
    TLinkStatus status;
    status.state = TLinkCheckState::Checked;
    status.code = static_cast<std::uint16_t>(code);
    status.failure = failure;
    return status;
}

// Builds a status that sets only its state, so code and failure keep their defaults; used for the
// two states that have no answer yet.
TLinkStatus InState(TLinkCheckState state)
{
    TLinkStatus status;
    status.state = state;
    return status;
}

}  // namespace

TEST(LinkStatusTest, ClassTextAndBrokenness)
{
    struct TCase {
        TLinkStatus status;
        TLinkStatusClass kind;
        bool broken;
        const char *english;
        const char *french;
    };
    // Points the table pins down: TooManyRedirects outranks its 301 code and classes as Failure;
    // 499 has no reason phrase, so its text is the bare number; Checked(0) with no failure is a
    // success that reads as a well-formed address; and code texts are the same in both languages.
    const TCase cases[] = {
        {InState(TLinkCheckState::NotChecked), TLinkStatusClass::NotChecked, false, "not checked", "non vérifié"},
        {InState(TLinkCheckState::Pending), TLinkStatusClass::Pending, false, "pending", "en attente"},
        {Checked(200), TLinkStatusClass::Success, false, "200 OK", "200 OK"},
        {Checked(204), TLinkStatusClass::Success, false, "204 No Content", "204 No Content"},
        {Checked(301), TLinkStatusClass::Redirect, false, "301 Moved Permanently", "301 Moved Permanently"},
        {Checked(404), TLinkStatusClass::ClientError, true, "404 Not Found", "404 Not Found"},
        {Checked(499), TLinkStatusClass::ClientError, true, "499", "499"},
        {Checked(500), TLinkStatusClass::ServerError, true, "500 Internal Server Error", "500 Internal Server Error"},
        {Checked(0, TLinkFailure::Timeout), TLinkStatusClass::Failure, true, "time-out", "délai dépassé"},
        {Checked(0, TLinkFailure::Refused), TLinkStatusClass::Failure, true, "connection refused", "connexion refusée"},
        {Checked(0, TLinkFailure::Tls), TLinkStatusClass::Failure, true, "TLS error", "erreur TLS"},
        {Checked(0, TLinkFailure::Dns), TLinkStatusClass::Failure, true, "unknown host", "hôte inconnu"},
        {Checked(301, TLinkFailure::TooManyRedirects), TLinkStatusClass::Failure, true, "too many redirects",
         "trop de redirections"},
        {Checked(0, TLinkFailure::Other), TLinkStatusClass::Failure, true, "transfer error", "erreur de transfert"},
        {Checked(0), TLinkStatusClass::Success, false, "well-formed address", "adresse bien formée"},
        {Checked(0, TLinkFailure::BadMailAddress), TLinkStatusClass::Failure, true, "malformed address",
         "adresse mal formée"},
    };
    for (const auto &c : cases) {
        // Labels any failing expectation with the row's English text, so a failure names its row.
        SCOPED_TRACE(c.english);
        EXPECT_EQ(ClassOf(c.status), c.kind);
        EXPECT_EQ(IsBroken(c.status), c.broken);
        // The language is set again on every pass because the French read of the previous row left
        // it French.
        SetLanguage(kLanguageEnglish);
        EXPECT_EQ(LinkStatusText(c.status), c.english);
        SetLanguage(kLanguageFrench);
        EXPECT_EQ(LinkStatusText(c.status), c.french);
    }
    // Restores English so that later tests, which share this global setting, do not read French.
    SetLanguage(kLanguageEnglish);
}

TEST(LinkStatusTest, MailAddressSyntax)
{
    struct TCase {
        const char *link;
        bool wellFormed;
    };
    // Accepted: the scheme in any case, a query after '?', comma-separated lists and a
    // percent-encoded '@'. Refused: an empty local part or host, a host with no dot, doubled,
    // leading or trailing separators, spaces, '_' or a leading '-' in the host, incomplete or
    // non-hex escapes, and any scheme but mailto.
    const TCase cases[] = {
        {"mailto:ann@example.org", true},
        {"MAILTO:Ann.Lee+news@mail.example.org", true},
        {"mailto:ann@example.org?subject=hello%20there", true},
        {"mailto:ann@example.org,bob@example.net", true},
        {"mailto:ann%40example.org", true},  // percent-encoded @
        {"mailto:o'neil@ex-ample.fr", true},
        {"mailto:", false},
        {"mailto:?subject=x", false},
        {"mailto:ann", false},
        {"mailto:ann@", false},
        {"mailto:@example.org", false},
        {"mailto:ann@localhost", false},  // no dot: not an address on the internet
        {"mailto:ann@@example.org", false},
        {"mailto:.ann@example.org", false},
        {"mailto:ann..lee@example.org", false},
        {"mailto:ann lee@example.org", false},
        {"mailto:ann@exa_mple.org", false},
        {"mailto:ann@-example.org", false},
        {"mailto:ann@example..org", false},
        {"mailto:ann@example.org,", false},
        {"mailto:ann%4@example.org", false},
        {"mailto:ann%zz@example.org", false},
        {"mailto:ann@example.org%", false},
        {"http://ann@example.org", false},
        {"mail", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(MailAddressWellFormed(c.link), c.wellFormed);
    }
}
