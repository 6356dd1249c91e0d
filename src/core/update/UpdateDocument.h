// The update document the maker publishes: per product line, its releases in
// order, each with an id, the installer's address without its ending, the
// installer's parameters, a name in each language and the digests of the
// installers. It is searched for tags; no XML parser is involved.
#pragma once

#include <string>
#include <string_view>

namespace skiffmark {

struct TUpdateRelease {
    std::string id;               // one letter and a number: "R003"
    std::string url;              // the installers' address without their ending
    std::string parameters;       // given to the installer
    std::string name;             // in the interface language
    std::string sha256;           // of url + kInstallSuffix, hexadecimal
    std::string sha256NoRestart;  // of url + kDownloadOnlySuffix
};

// What reading a document found; only Found offers a release.
enum class TUpdateFinding {
    Found,
    NoSoftwareBlock,  // nothing for this product line
    NoNewerRelease,
    MissingAddress,   // the newer release has no url
    MissingName,      // ... or no name in the interface language
    InsecureAddress,  // ... or its url is not https
    MissingDigest,    // ... or it lacks a well-formed digest of an installer
};

struct TUpdateReading {
    TUpdateFinding finding = TUpdateFinding::NoSoftwareBlock;
    TUpdateRelease release;  // the first release newer than the build, when there is one
    bool Found() const { return finding == TUpdateFinding::Found; }
};

// The number of a release code: the code without its first character, as a
// decimal number; anything else counts as 0.
int ReleaseNumber(std::string_view code);

// One letter and one to nine digits: safe to put in a file name.
bool IsValidReleaseId(std::string_view id);

// 64 hexadecimal digits.
bool IsSha256Text(std::string_view text);

// Takes the first element named element out of text: the text between its
// opening and closing tags, and text loses everything up to the end of the
// closing tag. Without the closing tag the value is empty.
std::string TakeElement(std::string &text, std::string_view element);

// Finds, in the block of the product line named displayName, the first
// release newer than releaseCode, in document order. language 1 reads the
// French name, any other the English one.
TUpdateReading ReadUpdateDocument(std::string_view document, std::string_view displayName, std::string_view releaseCode,
                                  int language);

// A short English account of a finding, for the headless program and logs.
const char *UpdateFindingText(TUpdateFinding finding);

}  // namespace skiffmark
