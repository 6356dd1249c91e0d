/*
 * Tests the protocol catalogue, a fixed table of scheme rows reached through free functions. Row 0
 * stands for an unknown protocol, and its description follows the interface language.
 * SchemeIndexOf maps a text to the row of its scheme, or 0 when it has none or the scheme is not
 * listed. HasScheme only checks whether the text starts with a scheme. Further functions map
 * between rows, scheme names, descriptions and the dialog choices.
 */
#include "core/config/Options.h"
#include "core/config/StartupLists.h"
#include "core/i18n/Messages.h"
#include "core/platform/SecretStore.h"
#include "core/rules/ProtocolCatalogue.h"
#include "support/TempHive.h"

#include <gtest/gtest.h>

using namespace skiffmark;

namespace {

// One text with its expected row and whether it carries a scheme.
struct TSchemeCase {
    const char *text;
    int row;
    bool hasScheme;
};

TEST(ProtocolCatalogueTest, SchemeDetection)
{
    // Letter case is ignored, and the longer scheme wins where one is a prefix of another ("caps"
    // 6 over "cap" 5, "nntps" over "nntp", "sips" over "sip"). "javascript:" and "a+b.c:" carry a
    // scheme but land on row 0. "//host", a bare "http" without a colon, and "x-custom:" have
    // none.
    constexpr TSchemeCase kCases[] = {
        {"HTTPS://host/x", 2, true},
        {"http://host/", 1, true},
        {"Mailto:someone", 9, true},
        {"javascript:void(0)", 0, true},
        {"//host/page", 0, false},
        {"page.html", 0, false},
        {"x-custom:abc", 0, false},
        {"caps:x", 6, true},
        {"cap:x", 5, true},
        {"nntps:x", 12, true},
        {"nntp:x", 11, true},
        {"sips:x", 16, true},
        {"sip:x", 15, true},
        {"sftp://h/", 34, true},
        {"gtalk:chat?jid=a", 26, true},
        {"http", 0, false},
        {"a+b.c:rest", 0, true},
        {"", 0, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SchemeIndexOf(c.text), c.row);
        EXPECT_EQ(HasScheme(c.text), c.hasScheme);
    }
}

// Rows outside the table, such as 79 and -1, give an empty description. Row 35 exists with "-",
// and rows 35 and 78 are named http and https. SchemeByDescription needs the exact letter case.
TEST(ProtocolCatalogueTest, DescriptionsAndRowNames)
{
    EXPECT_EQ(SchemeDescription(20), "XMPP / eXtensible Messaging and Presence Protocol ");
    EXPECT_EQ(SchemeDescription(9), "MAILTO / SMPT command");
    EXPECT_EQ(SchemeDescription(35), "-");
    EXPECT_EQ(SchemeDescription(79), "");
    EXPECT_EQ(SchemeDescription(-1), "");
    EXPECT_EQ(SchemeName(35), "http");
    EXPECT_EQ(SchemeName(78), "https");
    EXPECT_EQ(SchemeByDescription("-"), "http");
    EXPECT_EQ(SchemeByDescription("FTP / File Transfer Protocol"), "ftp");
    EXPECT_EQ(SchemeByDescription("ftp / file transfer protocol"), "");
    EXPECT_EQ(SchemeDescriptionOf("ldaps://dir"), "LDAPs / Secured Lightweight Directory Access Protocol");
}

TEST(ProtocolCatalogueTest, RowZeroFollowsTheInterfaceLanguage)
{
    // At start-up, in the language of the options, which are read after the catalogues.
    SetLanguage(kLanguageEnglish);
    test::TTempHive hive;
    TMemorySecretStore secrets;
    TOptionEnvironment french;
    french.userPrefersFrench = true;
    // Constructing TOptions from an environment that prefers French switches the language, so row
    // 0 now reads in French even though English was set just before.
    TOptions options(hive.Hive(), secrets, french, StandardListHooks(hive.Hive()));
    EXPECT_EQ(SchemeDescription(0), MessageText(Msg::UnknownProtocol, kLanguageFrench));
    EXPECT_NE(MessageText(Msg::UnknownProtocol, kLanguageFrench), MessageText(Msg::UnknownProtocol, kLanguageEnglish));
    // And after every change of language.
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(SchemeDescription(0), "[ unknown protocol ]");
    EXPECT_EQ(SchemeDescriptionOf("javascript:void(0)"), "[ unknown protocol ]");
    SetLanguage(kLanguageFrench);
    EXPECT_EQ(SchemeDescriptionOf("javascript:void(0)"), MessageText(Msg::UnknownProtocol, kLanguageFrench));
    SetLanguage(kLanguageEnglish);
    const auto choices = SchemeChoices();
    // The dialog offers rows 0 to 34 only; rows such as 35 and 78 are left out.
    ASSERT_EQ(choices.size(), 35u);
    EXPECT_EQ(choices[0].scheme, "unknown");
    EXPECT_EQ(choices[34].scheme, "sftp");
}

TEST(ProtocolCatalogueTest, FileCarryingRows)
{
    std::vector<int> rows;
    for (int row = 0; row < kSchemeRowCount; ++row) {
        if (IsFileCarryingScheme(row))
            rows.push_back(row);
    }
    // The rows whose schemes carry files, in ascending row order.
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 10, 18, 32, 34}));
}

}  // namespace
