// The window's export commands that offer several formats in one chooser.
#include "core/workspace/Exporter.h"

#include "core/i18n/Messages.h"
#include "core/text/StringUtil.h"
#include "core/workspace/ChooserFolder.h"
#include "core/workspace/Workspace.h"

namespace skiffmark {

namespace {

// Catalogue texts for the chooser titles: one shared by every workbook command, one for sites and
// one for results data files.
constexpr int kWorkbookTitle = 71;
constexpr int kSitesDataTitle = 6226;
constexpr int kResultsDataTitle = 6227;

// The workbook chooser's offers; .xls first, as before .xlsx was offered.
const std::vector<TExportOffer> kWorkbookOffers = {{69, ".xls"}, {6200, ".xlsx"}};
// Index of .xlsx in kWorkbookOffers; every other index writes .xls.
constexpr std::size_t kXlsxOffer = 1;

const std::vector<TExportOffer> kDataFileOffers = {{6201, ".csv"}, {6220, ".csv"}, {6202, ".jsonl"}};
// Indexes into kDataFileOffers: the second .csv offer writes CSV for Excel, the third JSON Lines,
// and the first plain CSV.
constexpr std::size_t kCsvForExcelOffer = 1;
constexpr std::size_t kJsonLinesOffer = 2;

// The offer a name and a chosen filter mean: the filter's when the name ends
// with its extension or with none offered; else the first offer whose
// extension the name ends with (a user who types "x.xlsx" wants .xlsx).
std::size_t OfferFor(const std::string &path, std::size_t chosen, const std::vector<TExportOffer> &offers)
{
    // Example: with the .xls filter chosen and the name "x.xlsx", the chosen extension does not
    // match and the loop finds .xlsx at index 1. Both data offers share ".csv", so a .csv name
    // keeps whichever CSV offer was chosen, while a .csv name under the JSON Lines filter falls to
    // the first offer, plain CSV.
    if (EndsWithIgnoringCase(path, offers[chosen].extension))
        return chosen;
    for (std::size_t i = 0; i < offers.size(); ++i) {
        if (EndsWithIgnoringCase(path, offers[i].extension))
            return i;
    }
    return chosen;
}

}  // namespace

std::optional<TExporter::TChosenExport> TExporter::ChooseExportFormat(const std::vector<TExportOffer> &offers,
                                                                      int title)
{
    TFileChoice choice;
    // Joins the offers' filters with "|" in offer order, so the filter index the chooser reports
    // is read as an offer index below.
    for (const TExportOffer &offer : offers)
        choice.filter += (choice.filter.empty() ? "" : "|") + MessageText(offer.filter);
    choice.save = true;
    choice.askBeforeOverwrite = true;
    choice.title = MessageText(title);
    choice.initialFolder = FileChooserFolder(m_options);
    // The chooser reports the filter in use through this pointer; if it is never set, the first
    // offer stands.
    int chosenFilter = 0;
    choice.chosenFilter = &chosenFilter;
    const auto path = m_ui.ChooseFile(choice);
    if (!path)
        return std::nullopt;
    RememberFolderOf(m_options, *path);
    // A filter index outside the offers falls back to the first offer.
    const bool known = chosenFilter >= 0 && static_cast<std::size_t>(chosenFilter) < offers.size();
    TChosenExport result;
    result.offer = OfferFor(*path, known ? static_cast<std::size_t>(chosenFilter) : 0, offers);
    const std::string_view extension = offers[result.offer].extension;
    // The extension is added only when the name lacks it, compared ignoring case, so "Report.XLSX"
    // is kept as typed, and "Report" becomes "Report.xlsx" under the .xlsx offer.
    result.path = EndsWithIgnoringCase(*path, extension) ? *path : *path + std::string(extension);
    return result;
}

bool TExporter::ExportSitesAsWorkbook()
{
    const auto chosen = ChooseExportFormat(kWorkbookOffers, kWorkbookTitle);
    if (!chosen)
        return false;
    // A cancelled chooser returns false before anything is written.
    return chosen->offer == kXlsxOffer ? ExportSitesAsXLSX(chosen->path) : ExportSitesAsXLS(chosen->path);
}

bool TExporter::ExportResultsAsSimpleWorkbook()
{
    const auto chosen = ChooseExportFormat(kWorkbookOffers, kWorkbookTitle);
    if (!chosen)
        return false;
    return chosen->offer == kXlsxOffer ? ExportResultsAsSimpleXLSX(chosen->path)
                                       : ExportResultsAsSimpleXLS(chosen->path);
}

bool TExporter::ExportResultsAsWorkbook(int report)
{
    const auto chosen = ChooseExportFormat(kWorkbookOffers, kWorkbookTitle);
    if (!chosen)
        return false;
    return chosen->offer == kXlsxOffer ? ExportResultsAsXLSX(report, chosen->path)
                                       : ExportResultsAsXLS(report, chosen->path);
}

bool TExporter::ExportSitesAsDataFile()
{
    const auto chosen = ChooseExportFormat(kDataFileOffers, kSitesDataTitle);
    if (!chosen)
        return false;
    if (chosen->offer == kJsonLinesOffer)
        return ExportSitesAsJsonLines(chosen->path);
    // Both CSV offers come here; TCsvOptions is built from a single flag, which is true only for
    // the CSV for Excel offer.
    return ExportSitesAsCSV({chosen->offer == kCsvForExcelOffer}, chosen->path);
}

bool TExporter::ExportResultsAsDataFile()
{
    const auto chosen = ChooseExportFormat(kDataFileOffers, kResultsDataTitle);
    if (!chosen)
        return false;
    if (chosen->offer == kJsonLinesOffer)
        return ExportResultsAsJsonLines(chosen->path);
    return ExportResultsAsCSV({chosen->offer == kCsvForExcelOffer}, chosen->path);
}

}  // namespace skiffmark
