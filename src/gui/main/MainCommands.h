// The main window's commands as one table: each row says how the command is
// named, drawn, reached, placed on the ribbon, when it is available and what
// it does. A new command is a name below, a row in the table and its handler.
#pragma once

#include <QKeySequence>

#include <array>
#include <cstddef>
#include <span>

class QAction;
class QTimer;
class QWidget;

namespace skiffmark {

class TMainDialogs;
class TMainRibbon;
class TOptions;
class TQtUserInterface;
class TResultPane;
class TSitePane;
class TUpdateUnit;
class TWorkspace;
struct TCommandStates;

// In the order of the table, which is the ribbon's order.
enum class TCommand {
    NewSession,
    OpenSession,
    SaveSession,
    AddSession,
    SaveSessionAs,
    AddSite,
    EditSite,
    DeleteSite,
    BulkAdd,
    CutSite,
    CopySite,
    PasteSite,
    ReinjectSite,
    Explore,
    ExplorePage,
    SelectAll,
    SelectNone,
    SelectInvert,
    Execute,
    Stop,
    Options,
    ViewReport,
    ViewTiles,
    ViewIcons,
    ViewList,
    LogPanel,
    ResultPanel,
    RefreshHigh,
    RefreshMedium,
    RefreshLow,
    CheckAgain,
    ExportSitesText,
    ExportSitesClipboard,
    ExportSitesXls,
    ExportSitesXml,
    ExportSitesTemplate,
    ExportSitesData,
    ExportHandoff,
    ExportResultsText,
    ExportResultsClipboard,
    ExportResultsXls,
    ExportShownResults,
    ExportResultsData,
    ExportResultsReport,
    ExportResultsXml,
    ExportResultsTemplate,
    ImportSites,
    Help,
    Support,
    WebSite,
    Licence,
    Update,
    WhatsNew,
    About,
    Quit,
    WhyResult,
    Filter,
    PurgeRecent,
    Count
};

constexpr std::size_t kCommandCount = static_cast<std::size_t>(TCommand::Count);
using TCommandActionArray = std::array<QAction *, kCommandCount>;

// The ribbon's groups that hold commands; the ribbon says where each one sits.
enum class TRibbonGroupId {
    None,  // not on the ribbon
    Session,
    Sites,
    Selection,
    Execution,
    Options,
    SiteStyles,
    Panels,
    RefreshRate,
    Results,
    ExportSites,
    ExportResults,
    ReportResults,
    Import,
    Resources,
    Product
};

enum class TButtonSize {
    Large,
    Small
};

// How a command's button holds a state: not at all, on and off, or as one of
// a set of choices.
enum class TCheck {
    None,
    Toggle,
    SiteStyle,
    RefreshRate
};

// After most commands the views follow the workspace at once; dialogs and
// links that change nothing shown leave them be.
enum class TAfterCommand {
    Refresh,
    Nothing
};

struct TShortcut {
    constexpr TShortcut() = default;
    constexpr TShortcut(QKeySequence::StandardKey key) : standard(key) {}
    constexpr TShortcut(QKeyCombination combination) : keys(combination) {}
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    QKeyCombination keys;
    QKeySequence Sequence() const;
};

// What a command works on: the rooms of the main window.
struct TCommandTarget {
    QWidget &window;
    TOptions &options;
    TQtUserInterface &ui;
    TSitePane &sites;
    TResultPane &results;
    QWidget &logView;
    QTimer &refreshTimer;
    TMainRibbon &ribbon;
    TMainDialogs &dialogs;
    TUpdateUnit &update;
    const TCommandActionArray &actions;

    QAction &Action(TCommand command) const { return *actions[static_cast<std::size_t>(command)]; }
};

struct TCommandRow {
    TCommand id;
    int caption;
    int hint;  // the screen-tip's description; 0: the caption alone
    const char *icon;
    TRibbonGroupId group;
    TButtonSize button;
    TShortcut shortcut;
    bool TCommandStates::*state;                // nullptr: whatever the session's state
    bool (*ready)(const TResultPane &results);  // nullptr: the state alone decides
    TCheck check;
    TAfterCommand after;
    void (*run)(TCommandTarget &target, TWorkspace &workspace);
};

std::span<const TCommandRow> CommandTable();
const TCommandRow &CommandRow(TCommand command);

}  // namespace skiffmark
