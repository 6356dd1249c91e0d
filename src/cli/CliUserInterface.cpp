#include "cli/CliUserInterface.h"

#include "core/text/StringUtil.h"

namespace skiffmark::cli {

std::string DialogTextOnOneLine(const std::string &text)
{
    return Trim(ReplaceAll(ReplaceAll(ReplaceAll(text, "\\n", " "), "\r\n", " "), "\n", " "));
}

TDialogAnswer TCliUserInterface::ShowTaskDialog(const TTaskDialog &dialog)
{
    m_messages << "skiffmark-cli: " << DialogTextOnOneLine(dialog.instruction);
    if (!dialog.content.empty())
        m_messages << ": " << DialogTextOnOneLine(dialog.content);
    if (!dialog.alertCode.empty())
        m_messages << " [" << dialog.alertCode << "]";
    m_messages << '\n';
    TDialogAnswer answer;
    if (dialog.yesNo)
        answer.button = kAnswerYes;  // the command line already said what it wants
    else if (!dialog.commandButtons.empty())
        // The run warnings go on unchanged; the session questions take the recommended choice.
        answer.button = dialog.alertCode == "INF004" || dialog.alertCode == "INF005" ? kFirstCommandButton + 1
                                                                                     : kFirstCommandButton;
    else
        answer.button = kAnswerOK;
    return answer;
}

std::optional<std::string> TCliUserInterface::ChooseFile(const TFileChoice &)
{
    return std::nullopt;  // files come from the command line
}

bool TCliUserInterface::EditSiteSettings(TSiteDialog &dialog)
{
    // The several-sites dialog offers OK only: the defaults of the option store stand.
    return dialog.mode == TSiteDialogMode::MultiSite;
}

void TCliUserInterface::OpenOptionsDialog(const std::string &) {}

bool TCliUserInterface::SetClipboardText(const std::string &text)
{
    m_clipboard = text;
    return true;
}

std::optional<std::string> TCliUserInterface::ClipboardText()
{
    return m_clipboard;
}

bool TCliUserInterface::OpenAddress(const std::string &)
{
    return false;
}

}  // namespace skiffmark::cli
