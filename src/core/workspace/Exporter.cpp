// Exports of the site list and of the results (text, clipboard, XML, text
// templates, the items the result view shows; workbooks, CSV, JSON Lines and
// the hand-off have files of their own), and the import of sites.
#include "core/workspace/Exporter.h"

#include "core/config/Options.h"
#include "core/export/BrokenLinks.h"
#include "core/export/HTFWriter.h"
#include "core/export/ReportTables.h"
#include "core/export/StatusFields.h"
#include "core/export/TextExport.h"
#include "core/export/XmlExport.h"
#include "core/i18n/Messages.h"
#include "core/platform/AtomicFile.h"
#include "core/text/Format.h"
#include "core/workspace/Alert.h"
#include "core/workspace/ChooserFolder.h"
#include "core/workspace/FileErrorText.h"
#include "core/workspace/ImportText.h"
#include "core/workspace/Workspace.h"

#include <filesystem>
#include <functional>

namespace skiffmark {

namespace {

// Catalogue entries for the text and XML choosers' filters and for the broken-link export's title.
constexpr int kTextFilter = 59;
constexpr int kXmlFilter = 70;
constexpr int kBrokenLinksTitle = 6309;

// Control characters (codes 0 to 31) become spaces before a hybrid text
// export. Into HTML, the characters markup does not allow are first written
// as the XML exports write them, so that the link keeps them.
std::string CleanCell(std::string text, const THTFSpec &layout)
{
    // Encode 1 and 2 (the HTML layouts) escape XML-forbidden characters first, so those characters
    // survive as escapes instead of becoming spaces. With any other Encode, only the replacement
    // below applies; a tab in plain text becomes a space.
    if (layout.Encode == 1 || layout.Encode == 2)
        text = EscapeCharactersXmlForbids(text);
    for (char &c : text) {
        // The unsigned cast keeps bytes 128 and above, such as UTF-8 sequences, from reading as
        // negative and being turned into spaces where char is signed.
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    }
    return text;
}

std::string Anchor(const std::string &text)
{
    // The same encoded text serves as the href and as the visible text.
    const std::string encoded = HtmlEncodeField(text);
    return "<a href=\"" + encoded + "\">" + encoded + "</a>";
}

TExportResult CommitExport(TAtomicFileWriter &file)
{
    // Any commit result other than Ok is reported as kExportCannotWrite, with the writer's error
    // number for the dialog.
    const bool written = file.Commit() == TFileWriteResult::Ok;
    return {written ? kExportOk : kExportCannotWrite, file.ErrorNumber()};
}

// Reworks a row whose cells are free of control characters, marking the cells
// it made HTML already.
using TRowShaper = std::function<void(std::vector<std::string> &cells, std::vector<bool> &encoded)>;

// Fields a template export writes after the first cells of each row (the
// status fields of the results).
struct TTrailingFields {
    std::vector<std::string> header;
    std::function<std::vector<int>()> widths;
    std::function<void(std::size_t row, std::vector<std::string> &cells)> append;
};

// Streams a table through a text template: the header, then every row, each
// with its first `leading` cells (after shaping) and the trailing fields.
TExportResult WriteThroughTemplate(const std::string &target, const THTFSpec &layout, const TReportTable &table,
                                   int leading, const std::function<void()> &rowDone, const TRowShaper &shapeRow,
                                   const TTrailingFields *trailing = nullptr)
{
    TAtomicFileWriter file(target);
    THTFWriter writer(layout);
    // fields counts the cells per record: the leading ones plus one per trailing caption.
    const int fields = leading + (trailing ? static_cast<int>(trailing->header.size()) : 0);
    const auto lead = static_cast<std::size_t>(leading);
    // Only padding to the column's width needs the widths: measuring reads every row.
    std::vector<int> widths;
    if (layout.FieldLength == 0) {
        widths = table.Widths();
        if (trailing) {
            // With trailing fields, the table's widths are cut to the leading cells and the status
            // widths follow, matching the record's layout.
            widths.resize(lead);
            for (const int width : trailing->widths())
                widths.push_back(width);
        }
    }
    writer.BeginFile();
    std::vector<std::string> cells = table.Header();
    if (trailing) {
        // The header is built the same way: the leading captions, then the trailing captions.
        cells.resize(lead);
        cells.insert(cells.end(), trailing->header.begin(), trailing->header.end());
    }
    for (auto &cell : cells)
        cell = CleanCell(cell, layout);
    // The header is written with every flag false, so the writer encodes all its cells itself.
    writer.WriteRecord(fields, cells, widths);
    std::vector<bool> encoded;
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        cells.clear();
        table.Row(row, cells);
        for (auto &cell : cells)
            cell = CleanCell(cell, layout);
        // Flags start false for each row, and the shaper marks the cells it already turned into
        // HTML.
        encoded.assign(cells.size(), false);
        shapeRow(cells, encoded);
        if (trailing) {
            // Cells past the leading ones are dropped before the status fields are appended. The
            // appended cells missed the first cleaning pass, so they are cleaned here, and their
            // flags are false.
            cells.resize(lead);
            encoded.resize(lead);
            trailing->append(row, cells);
            for (std::size_t cell = lead; cell < cells.size(); ++cell)
                cells[cell] = CleanCell(cells[cell], layout);
            encoded.resize(cells.size(), false);
        }
        writer.WriteRecord(fields, cells, widths, encoded);
        // Each record's output is taken from the template writer and written at once, so only one
        // row is held in memory at a time.
        file.Write(writer.TakeOutput());
        // The progress moves once per row, after the row was written.
        rowDone();
    }
    // The footer follows the last row; an empty table still gets its header and footer.
    writer.EndFile();
    file.Write(writer.TakeOutput());
    return CommitExport(file);
}

}  // namespace

// Holds the workspace's options, interface and results by reference, so the exporter must not
// outlive the workspace.
TExporter::TExporter(TWorkspace &workspace)
    : m_workspace(workspace), m_options(workspace.m_options), m_ui(workspace.m_ui), m_results(workspace.m_results)
{
}

std::optional<std::string> TExporter::ChooseExportFile(int filter, int title, const std::string &extension)
{
    TFileChoice choice;
    // A filter of 0 leaves the chooser without a filter.
    choice.filter = filter ? MessageText(filter) : std::string();
    choice.save = true;
    choice.askBeforeOverwrite = true;
    choice.title = MessageText(title);
    choice.initialFolder = FileChooserFolder(m_options);
    auto path = m_ui.ChooseFile(choice);
    if (!path)
        return std::nullopt;
    RememberFolderOf(m_options, *path);
    // With an empty extension, the path is kept as chosen.
    return extension.empty() ? *path : WithExtension(*path, extension);
}

std::optional<std::string> TExporter::ChooseExportFolder(int title)
{
    TFileChoice choice;
    choice.save = true;
    choice.folder = true;
    choice.title = MessageText(title);
    choice.initialFolder = FileChooserFolder(m_options);
    auto path = m_ui.ChooseFile(choice);
    if (path)
        RememberFolderOf(m_options, *path);  // the folder that holds it, to choose a sibling next time
    return path;
}

void TExporter::ShowExportError(const std::string &path, const TExportResult &result)
{
    TTaskDialog dialog;
    dialog.title = MessageText(Msg::Exporting);
    dialog.instruction = MessageText(Msg::UnableToSaveFile);
    // The content joins the file-not-written text with its cause: not writable for
    // kExportCannotWrite, and an unknown error for any other code.
    dialog.content = FileNotWrittenText(path, result.errorNumber) +
                     MessageText(result.code == kExportCannotWrite ? Msg::FileNotWritable : Msg::UnknownError);
    dialog.icon = TDialogIcon::Error;
    m_ui.ShowTaskDialog(dialog);
}

bool TExporter::WriteExport(const std::string &path, std::size_t rows, const TExportWrite &write)
{
    TExportResult result;
    // step is the percent added per row, so 200 rows give 0.5 each and reach 100 at the last row.
    // Zero rows fall back to 99 instead of dividing by zero.
    const double step = rows ? 100.0 / static_cast<double>(rows) : 99.0;
    double progress = 0;
    const std::function<void()> rowDone = [&] {
        progress += step;
        // The double keeps the fractions and only the report is cut to an int: with 200 rows the
        // status shows 0, 1, 1, 2 and so on.
        m_workspace.Status().ReportProgress(static_cast<int>(progress));
    };
    // write runs inside RunBusy under the Exporting flag, and result is read only after it
    // returns.
    m_workspace.Status().RunBusy(&TActivityFlags::Exporting, [&] { result = write(rowDone); });
    // Any code but kExportOk shows the error dialog, naming path, and the export yields false.
    if (result.code != kExportOk) {
        ShowExportError(path, result);
        return false;
    }
    return true;
}

bool TExporter::WriteStreamedExport(const std::string &target, std::size_t rows, const TStreamWrite &write)
{
    // The file is opened inside the busy run, each piece of text from write goes straight to it,
    // and the commit's result becomes the export's result.
    return WriteExport(target, rows, [&](const std::function<void()> &rowDone) {
        TAtomicFileWriter file(target);
        write([&](std::string_view text) { file.Write(text); }, rowDone);
        return CommitExport(file);
    });
}

TSiteTable TExporter::SiteTable() const
{
    // Copies every row's cells into a table that no longer depends on the site list.
    std::vector<std::vector<std::string>> rows;
    rows.reserve(m_workspace.SiteList().RowCount());
    for (const auto &row : m_workspace.SiteList().Rows())
        rows.emplace_back(row->cells.begin(), row->cells.end());
    return TSiteTable(std::move(rows));
}

// --- Text and clipboard --------------------------------------------------------------------

bool TExporter::ExportSitesAsText(const std::string &path)
{
    const auto target =
        path.empty() ? ChooseExportFile(kTextFilter, Msg::ExportSitesAsText, ".txt") : std::optional<std::string>(path);
    if (!target)
        return false;
    const TSiteList &sites = m_workspace.SiteList();
    return WriteExport(*target, sites.RowCount(), [&](const std::function<void()> &rowDone) {
        // The line callback moves the progress as each line is asked for and gives the row's first
        // cell as its line.
        return WriteTextExport(*target, sites.RowCount(), [&](std::size_t i) -> std::string_view {
            rowDone();
            return sites.Row(i).cells[0];
        });
    });
}

bool TExporter::ExportResultsAsText(const std::string &path)
{
    const auto target =
        path.empty() ? ChooseExportFile(kTextFilter, Msg::ExportUrlsAsText, ".txt") : std::optional<std::string>(path);
    if (!target)
        return false;
    return WriteExport(*target, m_results.Count(), [&](const std::function<void()> &rowDone) {
        return WriteTextExport(*target, m_results.Count(), [&](std::size_t i) -> std::string_view {
            rowDone();
            return m_results.Item(i);
        });
    });
}

bool TExporter::CopyLinesToClipboard(std::size_t count, const std::function<std::string_view(std::size_t)> &lineAt)
{
    bool copied = false;
    // WriteExport supplies the busy state and the progress here. Whether the copy worked is judged
    // by copied, which is set from the clipboard call, and not by the returned result.
    WriteExport(std::string(), count, [&](const std::function<void()> &rowDone) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            // Every line ends in CR LF, the last one too.
            text.append(lineAt(i)).append("\r\n");
            rowDone();
        }
        copied = m_ui.SetClipboardText(text);
        return TExportResult();
    });
    if (!copied)
        return false;
    TTaskDialog dialog;
    dialog.alertCode = "INF010";
    dialog.title = MessageText(Msg::Clipboard);
    dialog.instruction = MessageText(Msg::ExportedData);
    dialog.content = MessageText(Msg::ExportedToClipboard);
    // The confirmation appears only while AlertOnPastedDatas is on, and its box can switch it off;
    // 65 is the box's catalogue text.
    ShowAlert(m_ui, m_options, dialog, "AlertOnPastedDatas", 65);
    return true;
}

bool TExporter::ExportSitesToClipboard()
{
    const TSiteList &sites = m_workspace.SiteList();
    return CopyLinesToClipboard(sites.RowCount(),
                                [&](std::size_t i) -> std::string_view { return sites.Row(i).cells[0]; });
}

bool TExporter::ExportResultsToClipboard()
{
    return CopyLinesToClipboard(m_results.Count(),
                                [&](std::size_t i) -> std::string_view { return m_results.Item(i); });
}

bool TExporter::ExportShownResultsAsText(const std::vector<std::string_view> &items, const std::string &path)
{
    const auto target =
        path.empty() ? ChooseExportFile(kTextFilter, Msg::ExportShown, ".txt") : std::optional<std::string>(path);
    if (!target)
        return false;
    return WriteExport(*target, items.size(), [&](const std::function<void()> &rowDone) {
        // Items are written in the order given, with one rowDone each.
        return WriteTextExport(*target, items.size(), [&](std::size_t i) {
            rowDone();
            return items[i];
        });
    });
}

// --- XML ---------------------------------------------------------------------------------

bool TExporter::ExportSitesAsXML(const std::string &path)
{
    const auto target =
        path.empty() ? ChooseExportFile(kXmlFilter, Msg::ExportSitesAsXml, ".xml") : std::optional<std::string>(path);
    if (!target)
        return false;
    const TSiteTable table = SiteTable();
    return WriteStreamedExport(*target, table.RowCount(), [&](const TTextSink &sink, const TRowDone &rowDone) {
        WriteSitesXml(table, sink, rowDone);
    });
}

bool TExporter::ExportResultsAsXML(const std::string &path)
{
    const auto target =
        path.empty() ? ChooseExportFile(kXmlFilter, Msg::ExportSitesAsXml, ".xml") : std::optional<std::string>(path);
    if (!target)
        return false;
    return WriteStreamedExport(*target, m_results.Count(), [&](const TTextSink &sink, const TRowDone &rowDone) {
        WriteResultsXml(m_results, sink, rowDone);
    });
}

bool TExporter::ExportBrokenLinksAsText(const std::string &path)
{
    const auto target =
        path.empty() ? ChooseExportFile(kTextFilter, kBrokenLinksTitle, ".txt") : std::optional<std::string>(path);
    if (!target)
        return false;
    // Progress counts the broken items, since those are the records this export writes.
    return WriteStreamedExport(*target, m_results.BrokenItems(), [&](const TTextSink &sink, const TRowDone &rowDone) {
        WriteBrokenLinksText(m_results, sink, rowDone);
    });
}

// --- Hybrid text -----------------------------------------------------------------------------

std::optional<std::string> TExporter::ChooseTemplateFile(const THTFSpec &layout)
{
    TFileChoice choice;
    choice.save = true;
    choice.askBeforeOverwrite = true;
    // The title names the template in French when French is the current language, and in English
    // otherwise.
    choice.title = FormatText(MessageText(Msg::ExportSitesTo),
                              {CurrentLanguage() == kLanguageFrench ? layout.FrenchName : layout.EnglishName});
    choice.initialFolder = FileChooserFolder(m_options);
    auto path = m_ui.ChooseFile(choice);
    // A cancelled chooser returns nullopt and stores no folder. Unlike ChooseExportFile, no
    // extension is added to the name.
    if (path)
        RememberFolderOf(m_options, *path);
    return path;
}

bool TExporter::ExportSitesAsHTF(int templateIndex, const std::string &path)
{
    // An unknown template index yields null: nothing is written and false is returned without a
    // dialog.
    const THTFSpec *layout = m_options.Templates().Template(templateIndex);
    if (!layout)
        return false;
    const auto target = path.empty() ? ChooseTemplateFile(*layout) : std::optional<std::string>(path);
    if (!target)
        return false;
    const TSiteTable table = SiteTable();
    // Encode 2 turns the first cell of each row into a link and marks it as already encoded.
    const bool anchors = layout->Encode == 2;
    return WriteExport(*target, table.RowCount(), [&](const std::function<void()> &rowDone) {
        // The first 10 cells of each site row go through the template.
        return WriteThroughTemplate(*target, *layout, table, 10, rowDone, [&](auto &cells, auto &encoded) {
            if (anchors && !cells.empty()) {
                cells[0] = Anchor(cells[0]);
                encoded[0] = true;
            }
        });
    });
}

bool TExporter::ExportResultsAsHTF(int report, int templateIndex, const std::string &path)
{
    const THTFSpec *layout = m_options.Templates().Template(templateIndex);
    // Only reports 0 to 3 have template exports; any other report returns false at once.
    if (!layout || report < 0 || report > 3)
        return false;
    const auto target = path.empty() ? ChooseTemplateFile(*layout) : std::optional<std::string>(path);
    if (!target)
        return false;
    // Leading cells per report: 1 for the simple report, 6 for complete, 7 for detailed and
    // extended.
    static constexpr int kFieldsOfReport[] = {1, 6, 7, 7};
    const int fields = kFieldsOfReport[report];
    // Report 3 reads the extended form of the table, and the others the detailed form.
    const TResultTable table(m_results, report == 3 ? TResultForm::Extended : TResultForm::Detailed);
    const bool anchors = layout->Encode == 2;
    // Every report but the simple one ends its records with the status fields.
    const TTrailingFields status{
        StatusFieldCaptions(), [&] { return table.StatusWidths(); },
        [&](std::size_t row, std::vector<std::string> &cells) { table.AppendStatus(row, cells); }};
    const TTrailingFields *trailing = report == 0 ? nullptr : &status;
    return WriteExport(*target, table.RowCount(), [&](const std::function<void()> &rowDone) {
        return WriteThroughTemplate(
            *target, *layout, table, fields, rowDone,
            [&](auto &cells, auto &encoded) {
                // Seven values per row: the six columns and the sources, joined by " - " when detailed.
                std::string sources;
                // Cells from index 6 on are the pages. Empty ones are skipped, so pages A, empty,
                // C give "A - C", each page a link when anchors is on.
                for (std::size_t page = 6; page < cells.size(); ++page) {
                    if (cells[page].empty())
                        continue;
                    if (!sources.empty())
                        sources += " - ";
                    sources += anchors ? Anchor(cells[page]) : cells[page];
                }
                // The row is cut back to its six columns, and the joined sources become the
                // seventh cell.
                cells.resize(6);
                cells.push_back(sources);
                // The flags are reset to seven to match the rebuilt row; with links, the first
                // cell and the sources are marked encoded.
                encoded.assign(7, false);
                if (anchors) {
                    cells[0] = Anchor(cells[0]);
                    encoded[0] = encoded[6] = true;
                }
            },
            trailing);
    });
}

// --- Import --------------------------------------------------------------------------------

bool TExporter::ImportSitesFromText(const std::string &path)
{
    std::string chosen = path;
    if (chosen.empty()) {
        TFileChoice choice;
        choice.filter = MessageText(kTextFilter);
        // The import chooser is an open chooser, not a save chooser, and accepts only an existing
        // file.
        choice.mustExist = true;
        choice.title = MessageText(Msg::ImportSitesFromText);
        choice.initialFolder = FileChooserFolder(m_options);
        const auto picked = m_ui.ChooseFile(choice);
        if (!picked)
            return false;
        RememberFolderOf(m_options, *picked);
        chosen = *picked;
    }
    auto importError = [&](int code) {
        TTaskDialog dialog;
        dialog.title = MessageText(Msg::ImportingSites);
        dialog.instruction = MessageText(Msg::UnableToReadFile);
        // Codes 2 and 3 pick catalogue text 5038, and any other code picks 5043.
        dialog.content = MessageText(code == 2 || code == 3 ? 5038 : 5043);
        dialog.icon = TDialogIcon::Error;
        m_ui.ShowTaskDialog(dialog);
        return false;
    };
    std::error_code error;
    // A missing path, a folder or a failed check all count as not a regular file; the error_code
    // overload reports instead of throwing.
    if (!std::filesystem::is_regular_file(chosen, error))
        return importError(3);
    std::string content;
    if (!ReadWholeFile(chosen, content))
        return importError(2);
    content = ImportFileText(content);
    // Every line (ended by CR LF, LF or CR) followed by a tab.
    std::string text;
    text.reserve(content.size() + 1);
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        // Each CR LF, lone LF or lone CR becomes one tab, so "a\r\nb\rc" gives "a\tb\tc", and a
        // blank line leaves two tabs in a row.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
                ++i;
            text.push_back('\t');
        } else {
            text.push_back(c);
        }
    }
    // A last line without a line end gets its tab too, so "a\nb" becomes "a\tb\t". An empty file
    // leaves the text empty.
    if (!content.empty() && content.back() != '\n' && content.back() != '\r')
        text.push_back('\t');
    // The sites are added in bulk from the tab-separated text under the importing title, then the
    // main window is refreshed.
    m_workspace.SiteList().BulkAddSites(MessageText(Msg::ImportingSites), text, '\t');
    m_workspace.Status().RefreshMainWindow();
    return true;
}

}  // namespace skiffmark
