// The fixed table of URL schemes the system knows. A row number is also the
// kind code of a found link; rows 35 to 78 are the file-type codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

inline constexpr int kSchemeRowCount = 79;
inline constexpr int kLastProtocolRow = 34;

enum TSchemeRow : int {
    kSchemeUnknown = 0,
    kSchemeHttp = 1,
    kSchemeHttps = 2,
    kSchemeFtp = 3,
    kSchemeFtps = 4,
    kSchemeMailto = 9,
    kSchemeNfs = 10,
    kSchemeTftp = 18,
    kSchemeSmb = 32,
    kSchemeSftp = 34,
};

// Row of the text's scheme (1 to 34), 0 when it begins with none of them.
int SchemeIndexOf(std::string_view text);
// The scheme name of a row ("unknown" for row 0); empty outside 0 to 78.
std::string SchemeName(int row);
// The row's description; empty outside 0 to 78.
std::string SchemeDescription(int row);
std::string SchemeDescriptionOf(std::string_view text);
// Scheme of the first row whose description equals description exactly.
std::string SchemeByDescription(std::string_view description);
// The text begins with letters, digits, "+" or "." followed by ":".
bool HasScheme(std::string_view text);
// Rows 1, 2, 3, 4, 10, 18, 32 and 34: their links are classified by file type.
bool IsFileCarryingScheme(int row);

// Row 0 is described by "<->" until the interface language is applied; from
// then on by the "unknown protocol" text of the current language, also after
// the language changes.
void ApplyLanguageToSchemes();

struct TSchemeChoice {
    std::string description;
    std::string scheme;
};
// What the dialogs offer as accepted protocols: rows 0 to 34 in order.
std::vector<TSchemeChoice> SchemeChoices();

inline constexpr const char *kPrototypeManagerTitle = "Prototype Manager";
inline constexpr const char *kPrototypeManagerVersion = "8.27";

}  // namespace skiffmark
