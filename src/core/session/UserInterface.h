// What the session asks of its front-end: dialogs, file choosers, the
// clipboard and the system's browser. The windows implement it with widgets,
// the headless program from its command line, the tests with scripts.
#pragma once

#include "crawl/SiteWalkerCapabilities.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skiffmark {

enum class TDialogIcon { Information, Warning, Error, Question };

// Standard answers; command buttons answer kFirstCommandButton, +1, +2...
inline constexpr int kAnswerOK = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
inline constexpr int kFirstCommandButton = 100;

// A task dialog: a title, an instruction, a content text ("\n" two characters
// mean a line break), a six-character alert code, standard buttons or command
// buttons (first line the caption, the rest its note), an optional check box.
struct TTaskDialog {
    std::string alertCode;
    std::string title;
    std::string instruction;
    std::string content;
    TDialogIcon icon = TDialogIcon::Information;
    bool yesNo = false;                        // Yes and No instead of OK
    bool cancelOnly = false;                   // Cancel alone instead of OK (progress dialogs)
    std::vector<std::string> commandButtons;   // when not empty, replaces the standard buttons
    std::string verificationText;              // empty: no check box
    std::string footer;                        // empty: none
    std::string details;                       // empty: none; shown folded under "more informations"
};

// A task dialog with a progress bar that follows progress() and closes the
// dialog with OK once it passes 100; footer(), when set, is read as often.
struct TProgressDialog {
    TTaskDialog dialog;
    std::function<int()> progress;
    std::function<std::string()> footer;
};

struct TDialogAnswer {
    int button = kAnswerCancel;
    bool verificationChecked = false;
};

struct TFileChoice {
    std::string filter;       // "description|pattern", pairs separated by "|"
    bool save = false;
    bool askBeforeOverwrite = false;
    bool mustExist = false;
    bool folder = false;      // a folder is chosen, not a file (when saving, it may be a new one)
    std::string title;
    std::string initialFolder;
    // When set, told which pair of the filter the user chose (from 0), so
    // that two formats sharing an extension can still be told apart.
    int *chosenFilter = nullptr;
};

enum class TSiteDialogMode { Add, Edit, MultiSite };

// The per-site settings dialog.
struct TSiteDialog {
    TSiteDialogMode mode = TSiteDialogMode::Add;
    std::string caption;
    bool readOnly = false;
    std::string url;
    TSiteWalkerCapabilities settings;
    // Several sites edited at once: each one's settings, in and, on OK, out;
    // empty when the dialog edits settings alone.
    std::vector<TSiteWalkerCapabilities> group;
};

class TUserInterface {
public:
    virtual ~TUserInterface() = default;

    virtual TDialogAnswer ShowTaskDialog(const TTaskDialog &dialog) = 0;
    // Without a window the progress is simply waited for: OK at its end.
    virtual TDialogAnswer ShowProgressDialog(const TProgressDialog &dialog);
    virtual std::optional<std::string> ChooseFile(const TFileChoice &choice) = 0;
    // True on OK, with dialog.url and dialog.settings as the user left them.
    virtual bool EditSiteSettings(TSiteDialog &dialog) = 0;
    // Opens the Options dialog on a page ("processors", "threads", ...).
    virtual void OpenOptionsDialog(const std::string &page) = 0;

    virtual bool SetClipboardText(const std::string &text) = 0;
    virtual std::optional<std::string> ClipboardText() = 0;
    // The system's default handler for an address (the session refuses
    // anything but http, https and mailto before asking).
    virtual bool OpenAddress(const std::string &address) = 0;

    virtual void SetBusyCursor(bool busy) { (void)busy; }
};

} // namespace skiffmark
