// Exports of the site list and of the results.
#include "workspace/Workspace.h"

#include "config/Options.h"
#include "export/TextExport.h"
#include "i18n/Messages.h"
#include "text/Format.h"

namespace skiffmark {

std::optional<std::string> TWorkspace::ChooseExportFile(int filter, int title, const std::string &extension)
{
    TFileChoice choice;
    choice.filter = filter ? MessageText(filter) : std::string();
    choice.save = true;
    choice.askBeforeOverwrite = true;
    choice.title = MessageText(title);
    choice.initialFolder = FileChooserFolder();
    auto path = m_ui.ChooseFile(choice);
    if (!path)
        return std::nullopt;
    RememberFolderOf(*path);
    return extension.empty() ? *path : WithExtension(*path, extension);
}

void TWorkspace::ShowExportError(int code)
{
    TTaskDialog dialog;
    dialog.title = MessageText(5044);
    dialog.instruction = MessageText(5037);
    dialog.content = MessageText(code == kExportCannotWrite ? 5034 : 5043);
    dialog.icon = TDialogIcon::Error;
    m_ui.ShowTaskDialog(dialog);
}

bool TWorkspace::WriteExport(const std::function<int()> &write)
{
    int code = kExportOk;
    RunBusy(&TActivityFlags::Exporting, [&] { code = write(); });
    if (code != kExportOk) {
        ShowExportError(code);
        return false;
    }
    return true;
}

bool TWorkspace::ExportSitesAsText(const std::string &path)
{
    const auto target = path.empty() ? ChooseExportFile(59, 61, ".txt") : std::optional<std::string>(path);
    if (!target)
        return false;
    std::vector<std::string> lines;
    lines.reserve(m_rows.size());
    for (const auto &row : m_rows)
        lines.push_back(row->cells[0]);
    return WriteExport([&] { return WriteTextExport(*target, lines); });
}

bool TWorkspace::ExportResultsAsText(const std::string &path)
{
    const auto target = path.empty() ? ChooseExportFile(59, 60, ".txt") : std::optional<std::string>(path);
    if (!target)
        return false;
    std::vector<std::string> lines;
    lines.reserve(m_results.Count());
    for (const auto &row : m_results.Rows())
        lines.push_back(row.item);
    return WriteExport([&] { return WriteTextExport(*target, lines); });
}

} // namespace skiffmark
