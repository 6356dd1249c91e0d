// A front-end for tests: every dialog answer is scripted in advance, every
// dialog shown is recorded.
#pragma once

#include "core/forms/UserInterface.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace skiffmark::test {

// Each interactive call records what it was shown and answers from a queue the test fills
// beforehand. When a queue runs dry, a task dialog gets defaultButton, a chooser gets no file and
// site settings get false unless siteDialogScript is set.
class TScriptedUserInterface final : public TUserInterface {
public:
    TDialogAnswer ShowTaskDialog(const TTaskDialog &dialog) override
    {
        dialogs.push_back(dialog);
        // Answers are taken in the order the dialogs appear, one per dialog.
        if (answers.empty())
            return {defaultButton, false};
        const TDialogAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Waits for the progress to pass 100 (answer OK), unless an answer was
    // scripted for this dialog (none: wait); every footer it showed is kept.
    TDialogAnswer ShowProgressDialog(const TProgressDialog &dialog) override
    {
        // Every progress dialog is recorded here, including those answered from the script.
        progressDialogs.push_back(dialog.dialog);
        std::vector<std::string> footers;
        // A scripted nullopt uses up its slot and still falls through to waiting, so a test can
        // answer a later progress dialog while letting an earlier one run.
        if (!progressAnswers.empty()) {
            const std::optional<TDialogAnswer> answer = progressAnswers.front();
            progressAnswers.pop_front();
            if (answer)
                return *answer;
        }
        // The test must drive progress above 100 or this never returns; footers are sampled every
        // 2 ms, so only values seen at a poll and differing from the last kept one are stored.
        while (dialog.progress() <= 100) {
            if (dialog.footer && (footers.empty() || footers.back() != dialog.footer()))
                footers.push_back(dialog.footer());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more read catches a footer set together with the final progress.
        if (dialog.footer && (footers.empty() || footers.back() != dialog.footer()))
            footers.push_back(dialog.footer());
        // Only dialogs that waited add an entry, so these indices can differ from those of
        // progressDialogs.
        progressFooters.push_back(std::move(footers));
        return {kAnswerOK, false};
    }

    std::optional<std::string> ChooseFile(const TFileChoice &choice) override
    {
        choices.push_back(choice);
        if (files.empty())
            return std::nullopt;
        // A filter is written only when the chooser offers a place for it and one is queued; it is
        // consumed only when a file is also given.
        if (choice.chosenFilter && !chosenFilters.empty()) {
            *choice.chosenFilter = chosenFilters.front();
            chosenFilters.pop_front();
        }
        std::string file = files.front();
        files.pop_front();
        return file;
    }

    bool EditSiteSettings(TSiteDialog &dialog) override
    {
        siteDialogs.push_back(dialog);
        // The record is copied before the script runs, so edits the script makes reach the
        // caller's dialog but not siteDialogs.
        return siteDialogScript ? siteDialogScript(dialog) : false;
    }

    void OpenOptionsDialog(const std::string &page) override { optionPages.push_back(page); }

    bool SetClipboardText(const std::string &text) override
    {
        // When not writable, the clipboard keeps its old content and the caller sees failure.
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
    std::deque<std::optional<TDialogAnswer>> progressAnswers;
    std::vector<TTaskDialog> progressDialogs;
    std::vector<std::vector<std::string>> progressFooters;
    int defaultButton = kAnswerOK;
    std::vector<TTaskDialog> dialogs;
    std::deque<std::string> files;
    // The filter the user picks in each chooser that asks for it (none: it stays as offered).
    std::deque<int> chosenFilters;
    std::vector<TFileChoice> choices;
    std::function<bool(TSiteDialog &)> siteDialogScript;
    std::vector<TSiteDialog> siteDialogs;
    std::vector<std::string> optionPages;
    std::optional<std::string> clipboard;
    bool clipboardWritable = true;
    std::vector<std::string> opened;
};

}  // namespace skiffmark::test
