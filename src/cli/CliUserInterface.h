// The headless front-end's answers: dialogs are printed on standard error and
// answered as the command line asked (or with the recommended choice).
#pragma once

#include "core/forms/UserInterface.h"

#include <ostream>

namespace skiffmark::cli {

// A dialog's text on one line: "\n" (two characters) and real line breaks become spaces.
std::string DialogTextOnOneLine(const std::string &text);

class TCliUserInterface final : public TUserInterface {
public:
    explicit TCliUserInterface(std::ostream &messages) : m_messages(messages) {}

    TDialogAnswer ShowTaskDialog(const TTaskDialog &dialog) override;
    std::optional<std::string> ChooseFile(const TFileChoice &choice) override;
    bool EditSiteSettings(TSiteDialog &dialog) override;
    void OpenOptionsDialog(const std::string &page) override;
    bool SetClipboardText(const std::string &text) override;
    std::optional<std::string> ClipboardText() override;
    bool OpenAddress(const std::string &address) override;

    // The text a clipboard export left, for printing.
    const std::string &Clipboard() const { return m_clipboard; }

private:
    std::ostream &m_messages;
    std::string m_clipboard;
};

}  // namespace skiffmark::cli
