// What the session asks of its front-end: dialogs, file choosers, the
// clipboard and the system's browser. The windows implement it with widgets,
// the headless program from its command line, the tests with scripts.
#pragma once

#include "core/crawl/SiteWalkerCapabilities.h"
#include "core/forms/TaskDialog.h"

#include <optional>
#include <string>
#include <vector>

namespace skiffmark {

struct TFileChoice {
    std::string filter;  // "description|pattern", pairs separated by "|"
    bool save = false;
    bool askBeforeOverwrite = false;
    bool mustExist = false;
    bool folder = false;  // a folder is chosen, not a file (when saving, it may be a new one)
    std::string title;
    std::string initialFolder;
    // When set, told which pair of the filter the user chose (from 0), so
    // that two formats sharing an extension can still be told apart.
    int *chosenFilter = nullptr;
};

enum class TSiteDialogMode {
    Add,
    Edit,
    MultiSite
};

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

}  // namespace skiffmark
