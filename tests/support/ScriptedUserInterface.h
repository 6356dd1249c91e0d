// A front-end for tests: every dialog answer is scripted in advance, every
// dialog shown is recorded.
#pragma once

#include "session/UserInterface.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skiffmark::test {

class TScriptedUserInterface final : public TUserInterface {
public:
    TDialogAnswer ShowTaskDialog(const TTaskDialog &dialog) override
    {
        dialogs.push_back(dialog);
        if (answers.empty())
            return {defaultButton, false};
        const TDialogAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::optional<std::string> ChooseFile(const TFileChoice &choice) override
    {
        choices.push_back(choice);
        if (files.empty())
            return std::nullopt;
        std::string file = files.front();
        files.pop_front();
        return file;
    }

    bool EditSiteSettings(TSiteDialog &dialog) override
    {
        siteDialogs.push_back(dialog);
        return siteDialogScript ? siteDialogScript(dialog) : false;
    }

    void OpenOptionsDialog(const std::string &page) override { optionPages.push_back(page); }

    bool SetClipboardText(const std::string &text) override
    {
        if (!clipboardWritable)
            return false;
        clipboard = text;
        return true;
    }
    std::optional<std::string> ClipboardText() override { return clipboard; }
    bool OpenAddress(const std::string &address) override
    {
        opened.push_back(address);
        return true;
    }

    // The instructions of the dialogs shown, in order.
    std::vector<std::string> Instructions() const
    {
        std::vector<std::string> shown;
        for (const auto &dialog : dialogs)
            shown.push_back(dialog.instruction);
        return shown;
    }

    std::deque<TDialogAnswer> answers;
    int defaultButton = kAnswerOK;
    std::vector<TTaskDialog> dialogs;
    std::deque<std::string> files;
    std::vector<TFileChoice> choices;
    std::function<bool(TSiteDialog &)> siteDialogScript;
    std::vector<TSiteDialog> siteDialogs;
    std::vector<std::string> optionPages;
    std::optional<std::string> clipboard;
    bool clipboardWritable = true;
    std::vector<std::string> opened;
};

} // namespace skiffmark::test
