// Exports for other programs to read: CSV and JSON Lines of the site list and
// of the results, streamed record by record.
#include "core/workspace/Exporter.h"

#include "core/export/JsonLinesExport.h"
#include "core/workspace/Workspace.h"

namespace skiffmark {

namespace {

constexpr int kCsvFilter = 6201;
constexpr int kJsonLinesFilter = 6202;
constexpr int kSitesCsvTitle = 6203;
constexpr int kResultsCsvTitle = 6204;
constexpr int kSitesJsonLinesTitle = 6205;
constexpr int kResultsJsonLinesTitle = 6206;

}  // namespace

bool TExporter::ExportSitesAsCSV(const TCsvOptions &options, const std::string &path)
{
    // An empty path asks the chooser, which adds .csv. A given path is used exactly as passed,
    // with no extension added.
    const auto target =
        path.empty() ? ChooseExportFile(kCsvFilter, kSitesCsvTitle, ".csv") : std::optional<std::string>(path);
    if (!target)
        return false;
    // The table is copied from the site list once; its row count sets the progress step, and the
    // writer reads these same rows.
    const TSiteTable table = SiteTable();
    return WriteStreamedExport(*target, table.RowCount(), [&](const TTextSink &sink, const TRowDone &rowDone) {
        WriteSitesCsv(table, sink, options, rowDone);
    });
}

bool TExporter::ExportResultsAsCSV(const TCsvOptions &options, const std::string &path)
{
    const auto target =
        path.empty() ? ChooseExportFile(kCsvFilter, kResultsCsvTitle, ".csv") : std::optional<std::string>(path);
    if (!target)
        return false;
    // Progress runs over every stored result, with one rowDone per record the writer emits.
    return WriteStreamedExport(*target, m_results.Count(), [&](const TTextSink &sink, const TRowDone &rowDone) {
        WriteResultsCsv(m_results, sink, options, rowDone);
    });
}

bool TExporter::ExportSitesAsJsonLines(const std::string &path)
{
    const auto target = path.empty() ? ChooseExportFile(kJsonLinesFilter, kSitesJsonLinesTitle, ".jsonl")
                                     : std::optional<std::string>(path);
    if (!target)
        return false;
    const TSiteTable table = SiteTable();
    // What a saved session keeps with each site, row for row.
    const std::vector<TSessionSite> records = m_workspace.SiteList().Sites(false);
    // The writer pairs each table row with the session record at the same index, so both lists
    // come from the same site list and are taken before writing starts.
    return WriteStreamedExport(*target, table.RowCount(), [&](const TTextSink &sink, const TRowDone &rowDone) {
        WriteSitesJsonLines(table, records, sink, rowDone);
    });
}

bool TExporter::ExportResultsAsJsonLines(const std::string &path)
{
    const auto target = path.empty() ? ChooseExportFile(kJsonLinesFilter, kResultsJsonLinesTitle, ".jsonl")
                                     : std::optional<std::string>(path);
    if (!target)
        return false;
    // The same streamed path as the CSV export: the file is opened, fed and committed inside the
    // busy run, and any commit failure shows the error dialog.
    return WriteStreamedExport(*target, m_results.Count(), [&](const TTextSink &sink, const TRowDone &rowDone) {
        WriteResultsJsonLines(m_results, sink, rowDone);
    });
}

}  // namespace skiffmark
