/*
 * Reads a product's block of the update document by plain string searches. TakeElement cuts
 * elements off the front of a working copy, while ElementOf reads from a fresh copy.
 * ReadUpdateDocument walks the release blocks until it finds the first valid, newer id, then fills
 * in and checks that release's fields. The remaining helpers check ids, digests and the https
 * scheme.
 */
#include "core/update/UpdateDocument.h"

#include <cctype>

namespace skiffmark {

namespace {

bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Each value from its own copy of the block, so that the order the elements
// are written in does not matter.
std::string ElementOf(const std::string &block, std::string_view element)
{
    std::string copy = block;
    return TakeElement(copy, element);
}

bool IsHttpsAddress(std::string_view url)
{
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size())
        return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i])
            return false;
    }
    return true;
}

}  // namespace

int ReleaseNumber(std::string_view code)
{
    if (code.empty())
        return 0;
    // The first character is skipped whatever it is. At most nine digits keep the value below
    // 10^9, inside int: "R003" gives 3, while "R" and "R1x" give 0.
    const std::string_view number = code.substr(1);
    if (!AllDigits(number) || number.size() > 9)
        return 0;
    int value = 0;
    for (const char c : number)
        value = value * 10 + (c - '0');
    return value;
}

bool IsValidReleaseId(std::string_view id)
{
    if (id.size() < 2 || id.size() > 10)
        return false;
    const auto first = static_cast<unsigned char>(id[0]);
    // The first < 128 test keeps high bytes that a locale might count as letters away from
    // isalpha. Together with the length of 2 to 10, this allows one letter followed by one to nine
    // digits.
    return first < 128 && std::isalpha(first) && AllDigits(id.substr(1));
}

bool IsSha256Text(std::string_view text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::string TakeElement(std::string &text, std::string_view element)
{
    const std::string opening = "<" + std::string(element) + ">";
    const std::string closing = "</" + std::string(element) + ">";
    const auto start = text.find(opening);
    if (start == std::string::npos)
        return {};
    // The text up to the opening tag is removed even when no closing tag follows. E.g. taking "a"
    // from "<a>1</a><a>2</a>" returns "1" and leaves "<a>2</a>".
    text.erase(0, start + opening.size());
    const auto end = text.find(closing);
    if (end == std::string::npos)
        return {};
    std::string value = text.substr(0, end);
    text.erase(0, end + closing.size());
    return value;
}

TUpdateReading ReadUpdateDocument(std::string_view document, std::string_view displayName, std::string_view releaseCode,
                                  int language)
{
    TUpdateReading reading;
    const std::string opening = "<software name=\"" + std::string(displayName) + "\">";
    const auto start = document.find(opening);
    if (start == std::string_view::npos)
        return reading;
    // The character after the opening tag (its line break) goes with it.
    std::string text(document.substr(std::min(document.size(), start + opening.size() + 1)));
    const auto end = text.find("</software>");
    if (end == std::string::npos)
        return reading;
    text.resize(end);

    // Once the block is found, a reading with no newer release reports NoNewerRelease instead of
    // NoSoftwareBlock.
    reading.finding = TUpdateFinding::NoNewerRelease;
    const int current = ReleaseNumber(releaseCode);
    std::string block;
    while (true) {
        if (text.find("<release>") == std::string::npos)
            return reading;
        block = TakeElement(text, "release");
        const std::string id = ElementOf(block, "id");
        // A release without an id ends the search, while releases with an invalid id or a number
        // not above current are skipped. E.g. with build "R003", "R002" is passed over and "R004"
        // is taken.
        if (id.empty())
            return reading;
        // An id that could not name a file safely is no release of ours.
        if (IsValidReleaseId(id) && ReleaseNumber(id) > current) {
            reading.release.id = id;
            break;
        }
    }

    TUpdateRelease &release = reading.release;
    release.url = ElementOf(block, "url");
    release.parameters = ElementOf(block, "param");
    release.name = ElementOf(ElementOf(block, "name"), language == 1 ? "fr" : "gb");
    release.sha256 = ElementOf(block, "sha256");
    release.sha256NoRestart = ElementOf(block, "sha256nr");
    // The first failing check in this order decides the finding; the result is Found only when all
    // pass.
    if (release.url.empty())
        reading.finding = TUpdateFinding::MissingAddress;
    else if (release.name.empty())
        reading.finding = TUpdateFinding::MissingName;
    else if (!IsHttpsAddress(release.url))
        reading.finding = TUpdateFinding::InsecureAddress;
    else if (!IsSha256Text(release.sha256) || !IsSha256Text(release.sha256NoRestart))
        reading.finding = TUpdateFinding::MissingDigest;
    else
        reading.finding = TUpdateFinding::Found;
    return reading;
}

const char *UpdateFindingText(TUpdateFinding finding)
{
    switch (finding) {
    case TUpdateFinding::Found: return "a newer release is available";
    case TUpdateFinding::NoSoftwareBlock: return "the document has no block for this product";
    case TUpdateFinding::NoNewerRelease: return "no release newer than this build";
    case TUpdateFinding::MissingAddress: return "the newer release has no address";
    case TUpdateFinding::MissingName: return "the newer release has no name in the interface language";
    case TUpdateFinding::InsecureAddress: return "the newer release's address is not https";
    case TUpdateFinding::MissingDigest: return "the newer release does not carry the SHA-256 digests of its installers";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

}  // namespace skiffmark
