// The exports of the site list and of the results in every format, the items
// the result view shows, the hand-off, and the import of sites from text.
#pragma once

#include "core/config/HTFSpec.h"
#include "core/export/CsvExport.h"
#include "core/export/Handoff.h"
#include "core/export/ReportTables.h"
#include "core/export/TextExport.h"
#include "core/export/WorkbookLayout.h"
#include "core/export/XmlExport.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skiffmark {

class TOptions;
class TResultStore;
class TUserInterface;
class TWorkspace;

// One format an export's chooser offers: its filter in the catalogue
// ("description|pattern") and the extension its files take.
struct TExportOffer {
    int filter;
    const char *extension;
};

// Each export writes to path, or asks the file chooser when path is empty
// (and adds the format's extension to a name chosen without it); false when
// nothing was written (the error dialog was shown). Files are written whole
// or not at all.
class TExporter final {
public:
    explicit TExporter(TWorkspace &workspace);
    TExporter(const TExporter &) = delete;
    TExporter &operator=(const TExporter &) = delete;

    bool ExportSitesAsText(const std::string &path = {});
    bool ExportSitesToClipboard();
    bool ExportSitesAsXLS(const std::string &path = {});
    bool ExportSitesAsXLSX(const std::string &path = {});
    bool ExportSitesAsXML(const std::string &path = {});
    bool ExportSitesAsCSV(const TCsvOptions &options = {}, const std::string &path = {});
    bool ExportSitesAsJsonLines(const std::string &path = {});
    bool ExportSitesAsHTF(int templateIndex, const std::string &path = {});
    bool ExportResultsAsText(const std::string &path = {});
    bool ExportResultsToClipboard();
    bool ExportResultsAsSimpleXLS(const std::string &path = {});
    bool ExportResultsAsSimpleXLSX(const std::string &path = {});
    // report: 0 simple, 1 complete, 2 detailed, 3 extended, 4 complete and
    // 5 extended segmented by protocol (the export wizard's first index).
    bool ExportResultsAsXLS(int report, const std::string &path = {});
    bool ExportResultsAsXLSX(int report, const std::string &path = {});
    bool ExportResultsAsXML(const std::string &path = {});
    // The broken links alone, each with the pages it was found on (BrokenLinks.h).
    bool ExportBrokenLinksAsText(const std::string &path = {});
    bool ExportResultsAsCSV(const TCsvOptions &options = {}, const std::string &path = {});
    bool ExportResultsAsJsonLines(const std::string &path = {});
    // report 0 to 3; templateIndex: the export wizard's second index.
    bool ExportResultsAsHTF(int report, int templateIndex, const std::string &path = {});
    // "Seeds and URL filters": seeds.txt and regex-urlfilter.txt for a
    // distributed crawler, written into directory (made when missing), or
    // into the folder the chooser gives when it is empty. The log tells what
    // was written and each rule left as a comment.
    bool ExportHandoff(const std::string &directory = {});
    // The window's commands: one chooser offers the formats, and the filter
    // chosen (or the extension typed) decides which is written.
    bool ExportSitesAsWorkbook();              // .xls or .xlsx
    bool ExportResultsAsSimpleWorkbook();      // .xls or .xlsx
    bool ExportResultsAsWorkbook(int report);  // .xls or .xlsx
    bool ExportSitesAsDataFile();              // CSV, CSV for Excel or JSON Lines
    bool ExportResultsAsDataFile();            // CSV, CSV for Excel or JSON Lines
    bool ImportSitesFromText(const std::string &path = {});
    // The items the result view shows, in its order, one per line as the
    // text export writes them (".txt" added as there).
    bool ExportShownResultsAsText(const std::vector<std::string_view> &items, const std::string &path = {});

private:
    std::optional<std::string> ChooseExportFile(int filter, int title, const std::string &extension);
    std::optional<std::string> ChooseExportFolder(int title);
    // A file and the offer the user chose for it (its index in offers).
    struct TChosenExport {
        std::string path;
        std::size_t offer = 0;
    };
    std::optional<TChosenExport> ChooseExportFormat(const std::vector<TExportOffer> &offers, int title);
    std::optional<std::string> ChooseTemplateFile(const THTFSpec &layout);
    // The lines (site captions or items), each ended by CR LF.
    bool CopyLinesToClipboard(std::size_t count, const std::function<std::string_view(std::size_t)> &lineAt);
    TSiteTable SiteTable() const;
    // Runs write in the busy state; write calls rowDone after each of the rows
    // it was told of, and the writing progress moves by 100 / rows each time.
    // path names the file in the error dialog (empty for the clipboard).
    using TExportWrite = std::function<TExportResult(const std::function<void()> &rowDone)>;
    bool WriteExport(const std::string &path, std::size_t rows, const TExportWrite &write);
    // A text export streamed into target by write, one rowDone per row.
    using TStreamWrite = std::function<void(const TTextSink &sink, const TRowDone &rowDone)>;
    bool WriteStreamedExport(const std::string &target, std::size_t rows, const TStreamWrite &write);
    // The workbooks of both formats: the file from path or the chooser, the
    // sheets laid out for the format's limits, the cells cut and the
    // addresses left as text logged once.
    using TWorkbookLayout = std::function<std::vector<TWorkbookSheet>(const TSheetLimits &limits)>;
    bool ExportWorkbook(TWorkbookFormat format, const std::string &path, const TWorkbookLayout &layout);
    bool WriteWorkbook(const std::string &target, TWorkbookFormat format, const std::vector<TWorkbookSheet> &sheets);
    bool ExportResultReport(TWorkbookFormat format, int report, const std::string &path);
    // The session as the hand-off sees it: the sites with this run's options.
    THandoffSession HandoffSession() const;
    void ShowExportError(const std::string &path, const TExportResult &result);

    TWorkspace &m_workspace;
    TOptions &m_options;
    TUserInterface &m_ui;
    const TResultStore &m_results;
};

}  // namespace skiffmark
