// Workbook exports of the site list and of the results, as .xls or .xlsx:
// one layout (WorkbookLayout) for both formats, each sheet split at its
// format's row limit.
#include "core/workspace/Exporter.h"

#include "core/export/XlsWriter.h"
#include "core/export/XlsxWriter.h"
#include "core/i18n/Messages.h"
#include "core/text/Format.h"
#include "core/workspace/Workspace.h"

namespace skiffmark {

namespace {

constexpr int kXlsFilter = 69;
constexpr int kXlsxFilter = 6200;
constexpr int kWorkbookTitle = 71;
// Report numbers run from 0 through this one; any other value is refused before a file is chosen.
constexpr int kLastReport = kBrokenLinksReport;

// How a workbook writer ended, whatever its format.
struct TWorkbookWritten {
    TExportResult result;
    std::size_t cellsCut = 0;
    std::size_t plainAddresses = 0;
};

TWorkbookWritten WriteInFormat(const std::string &target, TWorkbookFormat format,
                               const std::vector<TWorkbookSheet> &sheets, const std::function<void(int)> &progress)
{
    TWorkbookWritten written;
    if (format == TWorkbookFormat::Xlsx) {
        TXlsxWriteReport report;
        const bool ok = WriteXlsxWorkbook(target, sheets, &report, progress);
        written.result = {ok ? kExportOk : kExportCannotWrite, report.errorNumber};
        written.cellsCut = report.cutCells;
        written.plainAddresses = report.plainAddresses;
        return written;
    }
    const TXlsWriteResult result = WriteXlsWorkbook(target, XlsSheetsOf(sheets), progress);
    written.result = {result ? kExportOk : kExportCannotWrite, result.errorNumber};
    written.cellsCut = result.cellsCut;
    return written;
}

}  // namespace

bool TExporter::WriteWorkbook(const std::string &target, TWorkbookFormat format,
                              const std::vector<TWorkbookSheet> &sheets)
{
    TWorkbookWritten written;
    // The workbook writers tell their own progress: one step per percent.
    const bool ok = WriteExport(target, 100, [&](const std::function<void()> &rowDone) {
        int steps = 0;
        // Steps catch up to each reported percent. A jump from 3 to 7 calls rowDone four times,
        // and a percent that goes back calls it none.
        written = WriteInFormat(target, format, sheets, [&](int percent) {
            for (; steps < percent; ++steps)
                rowDone();
        });
        return written.result;
    });
    // Once per workbook, however many cells lost their end or their link.
    if (ok && written.cellsCut > 0)
        m_workspace.AppendLog(
            {FormatText(MessageText(Msg::CellsTruncated), {static_cast<std::int64_t>(written.cellsCut), target})});
    // Plain addresses are logged separately from cut cells, each with its count and the target
    // file.
    if (ok && written.plainAddresses > 0)
        m_workspace.AppendLog({FormatText(MessageText(Msg::AddressesAsPlainText),
                                          {static_cast<std::int64_t>(written.plainAddresses), target})});
    return ok;
}

bool TExporter::ExportWorkbook(TWorkbookFormat format, const std::string &path, const TWorkbookLayout &layout)
{
    const bool xlsx = format == TWorkbookFormat::Xlsx;
    // An empty path asks for a file with the format's filter, title and extension. Cancelling
    // returns false without writing.
    const auto target = path.empty()
                            ? ChooseExportFile(xlsx ? kXlsxFilter : kXlsFilter, kWorkbookTitle, xlsx ? ".xlsx" : ".xls")
                            : std::optional<std::string>(path);
    if (!target)
        return false;
    // The layout is built with the format's sheet limits, so each sheet is split at that format's
    // row limit.
    return WriteWorkbook(*target, format, layout(SheetLimitsOf(format)));
}

bool TExporter::ExportResultReport(TWorkbookFormat format, int report, const std::string &path)
{
    if (report < 0 || report > kLastReport)
        return false;
    return ExportWorkbook(format, path,
                          [&](const TSheetLimits &limits) { return ResultReportWorkbook(m_results, report, limits); });
}

bool TExporter::ExportSitesAsXLS(const std::string &path)
{
    // The site table is taken once and captured by reference; the layout runs inside
    // ExportWorkbook, while the table still exists.
    const TSiteTable table = SiteTable();
    return ExportWorkbook(TWorkbookFormat::Xls, path,
                          [&](const TSheetLimits &limits) { return SiteWorkbook(table, limits); });
}

bool TExporter::ExportSitesAsXLSX(const std::string &path)
{
    const TSiteTable table = SiteTable();
    return ExportWorkbook(TWorkbookFormat::Xlsx, path,
                          [&](const TSheetLimits &limits) { return SiteWorkbook(table, limits); });
}

bool TExporter::ExportResultsAsSimpleXLS(const std::string &path)
{
    return ExportWorkbook(TWorkbookFormat::Xls, path,
                          [&](const TSheetLimits &limits) { return SimpleResultWorkbook(m_results, limits); });
}

bool TExporter::ExportResultsAsSimpleXLSX(const std::string &path)
{
    return ExportWorkbook(TWorkbookFormat::Xlsx, path,
                          [&](const TSheetLimits &limits) { return SimpleResultWorkbook(m_results, limits); });
}

bool TExporter::ExportResultsAsXLS(int report, const std::string &path)
{
    return ExportResultReport(TWorkbookFormat::Xls, report, path);
}

bool TExporter::ExportResultsAsXLSX(int report, const std::string &path)
{
    return ExportResultReport(TWorkbookFormat::Xlsx, report, path);
}

}  // namespace skiffmark
