// Excel 2007+ workbooks (.xlsx) through libxlsxwriter in its constant-memory
// mode: each row goes to a temporary file as soon as it is written, so a
// sheet of a million rows needs no more memory than one row (and the
// hyperlinks of the sheet, at most kXlsxMaxLinksPerSheet of them).
#pragma once

#include "core/export/WorkbookLayout.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

// Excel's limits: characters in a cell (UTF-16 units), hyperlinks on one
// sheet, characters in a hyperlink's address.
inline constexpr std::size_t kXlsxMaxCellCharacters = 32767;
inline constexpr std::size_t kXlsxMaxLinksPerSheet = 65530;
inline constexpr std::size_t kXlsxMaxLinkLength = 2079;

// What the writer had to give up, for the caller to log once per export, and
// why it failed.
struct TXlsxWriteReport {
    std::size_t cutCells = 0;        // cells cut at kXlsxMaxCellCharacters
    std::size_t plainAddresses = 0;  // address cells written as plain text (see IsWorkbookLink)
    int errorNumber = 0;             // the system's reason when not written (errno); 0 when unknown
};

// Writes the sheets (already split to kXlsxSheetLimits, see WorkbookLayout)
// to path, whole or not at all; false on failure. Texts that are not UTF-8
// are read as Latin-1. Each sheet's header row is frozen, its columns as wide
// as their texts (up to a bound) and its address cells are hyperlinks.
// progress is told how far the writing is (0 to 100) each time it moves.
bool WriteXlsxWorkbook(const std::string &path, const std::vector<TWorkbookSheet> &sheets,
                       TXlsxWriteReport *report = nullptr, const std::function<void(int percent)> &progress = {});

// An address becomes a hyperlink only when Excel takes it as it is: http,
// https, ftp or mailto (never a script), printable ASCII without the
// characters Excel would have escaped (blank " < > \ [ ] ^ { } | `), "%"
// only before two hexadecimal digits, and at most kXlsxMaxLinkLength long.
bool IsWorkbookLink(std::string_view address);

// Cell texts are stored with "_xHHHH_" standing for a character; a text
// holding such a sequence gets "_x005F" before it, so that it reads as typed.
std::string KeepLiteralEscapes(const std::string &text);

// text cut to at most maxUnits UTF-16 units, never inside a character.
std::string CutToUtf16Units(const std::string &utf8, std::size_t maxUnits, bool &cut);

}  // namespace skiffmark
