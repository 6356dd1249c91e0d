/*
 * Builds the main window's ribbon from kPlaces. It walks the groups in order and starts a new tab
 * whenever the tab message changes. Each group is filled by its kind: with buttons for the
 * commands whose table row names that group, with a labelled combo box bound to an integer option,
 * or with one drop-down holding every rule list. Tab and group titles, mode lists, launchers and
 * rule actions are recorded, so that Relabel can reset all their texts in the current language and
 * ApplyStates can enable what the command actions do not cover. CreateApplicationMenu adds the
 * session menu, whose recent-session list is rebuilt each time the menu opens.
 */
#include "gui/main/MainRibbon.h"

#include "core/config/MRUList.h"
#include "core/config/Options.h"
#include "core/forms/CommandAvailability.h"
#include "core/forms/OptionsForm.h"
#include "core/i18n/Messages.h"
#include "core/platform/DateTime.h"
#include "core/rules/RuleLists.h"
#include "core/workspace/Workspace.h"
#include "gui/main/Icons.h"
#include "gui/main/MainDialogs.h"
#include "gui/widgets/RibbonBar.h"
#include "gui/widgets/TaskDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace skiffmark {

namespace {

QString Text(int message)
{
    return DialogText(MessageText(message));
}

}  // namespace

// Decides which of the three Add*Group methods the constructor calls for a place.
enum class TGroupKind {
    Commands,
    ModeList,
    RuleLists
};

// A group of the ribbon: the commands the table places in it, a mode list,
// or the rule lists.
struct TRibbonGroupPlace {
    // Only a change from the previous place is tested, so places with the same tab must be
    // adjacent. A tab value that returns after a different one starts another tab.
    int tab;  // the tab's title; a new title starts the next tab
    int title;
    TGroupKind kind;
    // Used only by Commands places; it is matched against each command row's group.
    TRibbonGroupId commands = TRibbonGroupId::None;
    // A mode list: its label, its option, its three choices, and the page of
    // the options its launcher opens (nullptr: none).
    int label = 0;
    const char *option = nullptr;
    // Message ids for the list entries at positions 0 to 2, and those positions are the option's
    // stored values.
    std::array<int, 3> choices{};
    const char *optionsPage = nullptr;
};

namespace {

using K = TGroupKind;
using G = TRibbonGroupId;

// The groups from left to right, tab after tab.
const TRibbonGroupPlace kPlaces[] = {
    {3149, 6015, K::Commands, G::Session},
    {3149, 3201, K::Commands, G::Sites},
    {3149, 6014, K::Commands, G::Selection},
    {3149, 3148, K::Commands, G::Execution},
    {3006, 3007, K::ModeList, G::None, 3171, "ScannerLinkIEMode", {2103, 2104, 2102}, "scanning"},
    {3006, 3009, K::ModeList, G::None, 3172, "ScannerMailIEMode", {2103, 2104, 2102}, nullptr},
    {3006, 3228, K::ModeList, G::None, 3268, "FinderURLIEMode", {2230, 2231, 2232}, "collecting"},
    {3006, 2120, K::Commands, G::Options},
    {3006, 6037, K::RuleLists},
    {6019, 3201, K::Commands, G::SiteStyles},
    {6019, 3150, K::Commands, G::Panels},
    {6019, 3004, K::Commands, G::RefreshRate},
    // The results' own command; the home tab has no room left for it in French.
    {6019, 3113, K::Commands, G::Results},
    {3151, 3209, K::Commands, G::ExportSites},
    {3151, 3210, K::Commands, G::ExportResults},
    {3151, 3252, K::Commands, G::ReportResults},
    {3151, 3217, K::Commands, G::Import},
    {3154, 3154, K::Commands, G::Resources},
    {3154, 3152, K::Commands, G::Product},
};

}  // namespace

TMainRibbon::TMainRibbon(QMainWindow &window, TOptions &options, TWorkspace &workspace,
                         const TCommandActionArray &actions, TMainDialogs &dialogs)
    : m_window(window), m_options(options), m_workspace(workspace), m_actions(actions), m_dialogs(dialogs)
{
    // The ribbon is installed as the window's menu widget, so the QMainWindow owns it.
    m_ribbon = new TRibbonBar(&window);
    window.setMenuWidget(m_ribbon);
    // tabTitle starts at 0 and no place has a zero tab, so the first place always creates a tab
    // before any group is added to it.
    int tab = -1;
    int tabTitle = 0;
    for (const TRibbonGroupPlace &place : kPlaces) {
        if (place.tab != tabTitle) {
            tabTitle = place.tab;
            tab = m_ribbon->AddTab(Text(tabTitle));
            m_tabLabels.emplace_back(tab, tabTitle);
        }
        if (place.kind == TGroupKind::Commands)
            AddCommandGroup(tab, place);
        else if (place.kind == TGroupKind::ModeList)
            AddModeGroup(tab, place);
        else
            AddRuleListGroup(tab, place);
    }
    // The first tab created is shown at start; kPlaces is never empty.
    m_ribbon->SetCurrentTab(m_tabLabels.front().first);
}

TRibbonGroup *TMainRibbon::AddGroup(int tab, int message)
{
    // The group is recorded with its message id so that Relabel can translate its title again
    // later.
    TRibbonGroup *group = m_ribbon->AddGroup(tab, Text(message));
    m_groupLabels.emplace_back(group, message);
    return group;
}

void TMainRibbon::AddCommandGroup(int tab, const TRibbonGroupPlace &place)
{
    TRibbonGroup *group = AddGroup(tab, place.title);
    // Scans the whole table for each group, so buttons appear in table order, which is also
    // TCommand order. Rows in G::None never match, because no Commands place names G::None.
    for (const TCommandRow &row : CommandTable()) {
        if (row.group != place.commands)
            continue;
        if (row.button == TButtonSize::Large)
            group->AddLargeButton(Action(row.id));
        else
            group->AddSmallButton(Action(row.id));
    }
}

void TMainRibbon::AddModeGroup(int tab, const TRibbonGroupPlace &place)
{
    TRibbonGroup *group = AddGroup(tab, place.title);
    auto *label = new QLabel(Text(place.label));
    auto *list = new QComboBox;
    // As wide as the shorter choices, so that the tab fits 1280 pixels in
    // French; the open list shows each choice whole.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A minimum width of 300 pixels is kept even though the size policy follows the shorter
    // choices.
    list->setMinimumWidth(300);
    group->AddSmallWidget(label);
    group->AddSmallWidget(list);
    // The option name, label message and choices are kept so that Relabel can refill the list in a
    // new language.
    m_modeLists.push_back({list, label, place.option, place.label, place.choices});
    // The scanning and URL collecting groups open their page of the options.
    if (place.optionsPage) {
        // The page is copied into a std::string that the lambda holds by value.
        const std::string page = place.optionsPage;
        auto *launcher = new QAction(CommandIcon(QStringLiteral("options")), QString(), &m_window);
        QObject::connect(launcher, &QAction::triggered, &m_window,
                         [this, page] { m_dialogs.OpenOptions(OptionsOpeningFor(page)); });
        m_launchers.push_back(launcher);
        group->SetLauncher(launcher);
    }
    const char *option = place.option;
    // activated fires only on a user's choice, not on setCurrentIndex, so refilling the list in
    // FillModeList does not write back to the option. The chosen index is stored as a 32-bit
    // integer.
    QObject::connect(list, QOverload<int>::of(&QComboBox::activated), &m_window,
                     [this, option](int index) { m_options.SetParameter(option, std::int32_t{index}); });
}

void TMainRibbon::AddRuleListGroup(int tab, const TRibbonGroupPlace &place)
{
    // The seventeen rule lists, from one drop-down button.
    m_rulesAction = new QAction(CommandIcon(QStringLiteral("rule-list")), QString(), &m_window);
    auto *menu = new QMenu(&m_window);
    // The rule actions, like m_rulesAction, start without text; Relabel gives them their captions.
    for (int list = 0; list < kRuleListCount; ++list) {
        auto *action = new QAction(CommandIcon(QStringLiteral("rule-list")), QString(), &m_window);
        QObject::connect(action, &QAction::triggered, &m_window, [this, list] { m_dialogs.OpenRuleList(list); });
        menu->addAction(action);
        m_ruleActions.push_back(action);
    }
    m_rulesAction->setMenu(menu);
    TRibbonGroup *group = AddGroup(tab, place.title);
    QToolButton *button = group->AddLargeButton(m_rulesAction);
    // InstantPopup makes a click open the menu directly, since the button has no action of its
    // own.
    button->setPopupMode(QToolButton::InstantPopup);
}

void TMainRibbon::CreateApplicationMenu()
{
    m_applicationMenu = new QMenu(&m_window);
    m_applicationMenu->setObjectName(QStringLiteral("ApplicationMenu"));
    // These five session commands head the menu, in this order.
    for (const TCommand command : {TCommand::NewSession, TCommand::OpenSession, TCommand::AddSession,
                                   TCommand::SaveSession, TCommand::SaveSessionAs})
        m_applicationMenu->addAction(Action(command));
    m_applicationMenu->addSeparator();
    m_applicationMenu->addAction(Action(TCommand::ImportSites));
    m_applicationMenu->addAction(Action(TCommand::Options));
    m_applicationMenu->addSeparator();
    // The recent sessions, in a pane of the menu.
    auto *pane = new QWidget(m_applicationMenu);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(8, 4, 8, 4);
    m_recentHeader = new QLabel(pane);
    QFont bold = m_recentHeader->font();
    bold.setBold(true);
    m_recentHeader->setFont(bold);
    layout->addWidget(m_recentHeader);
    m_recentSessions = new QListWidget(pane);
    m_recentSessions->setObjectName(QStringLiteral("RecentSessions"));
    m_recentSessions->setMinimumWidth(380);
    m_recentSessions->setMaximumHeight(220);
    layout->addWidget(m_recentSessions);
    // The clicked row is used as the recent-list index, which holds because RefreshRecentSessions
    // adds entries in list order. The menu is closed before the session opens.
    auto open = [this](QListWidgetItem *item) {
        m_applicationMenu->close();
        m_workspace.Session().OpenRecentSession(m_recentSessions->row(item));
    };
    QObject::connect(m_recentSessions, &QListWidget::itemActivated, &m_window, open);
    QObject::connect(m_recentSessions, &QListWidget::itemClicked, &m_window, open);
    auto *paneAction = new QWidgetAction(m_applicationMenu);
    paneAction->setDefaultWidget(pane);
    m_applicationMenu->addAction(paneAction);
    m_applicationMenu->addAction(Action(TCommand::PurgeRecent));
    m_applicationMenu->addSeparator();
    m_applicationMenu->addAction(Action(TCommand::Quit));
    // The recent list is rebuilt each time the menu is about to open, so it reflects changes made
    // since it was last shown.
    QObject::connect(m_applicationMenu, &QMenu::aboutToShow, &m_window, [this] { RefreshRecentSessions(); });
    m_ribbon->ApplicationButton()->setMenu(m_applicationMenu);
    m_ribbon->ApplicationButton()->setIcon(ApplicationIcon());
}

void TMainRibbon::Relabel(int hintMode)
{
    // All texts are read from the catalogue again, so a change of language takes effect without
    // rebuilding any widgets.
    m_rulesAction->setText(Text(Msg::Rules));
    for (int list = 0; list < static_cast<int>(m_ruleActions.size()); ++list)
        m_ruleActions[static_cast<std::size_t>(list)]->setText(
            Text(RuleListInfo(static_cast<TRuleListId>(list)).captionMessage));
    for (QAction *launcher : m_launchers)
        launcher->setToolTip(Text(Msg::Options));
    for (const auto &[tab, message] : m_tabLabels)
        m_ribbon->SetTabTitle(tab, Text(message));
    for (const auto &[group, message] : m_groupLabels)
        group->SetTitle(Text(message));
    for (const TModeList &mode : m_modeLists) {
        mode.label->setText(Text(mode.labelMessage));
        FillModeList(mode);
    }
    // With hint mode 2 the application button has no tooltip. Any other mode shows the button's
    // name and its tip on two lines.
    m_ribbon->ApplicationButton()->setToolTip(
        hintMode == 2 ? QString() : Text(Msg::ProductButton) + QStringLiteral("\n") + Text(Msg::ProductButtonTip));
    if (m_recentHeader)
        m_recentHeader->setText(Text(Msg::RecentSessions));
}

void TMainRibbon::FillModeList(const TModeList &mode)
{
    QComboBox *list = mode.list;
    list->clear();
    for (const int message : mode.messages)
        list->addItem(Text(message));
    // The popup is widened to fit the widest choice, while the closed box keeps its narrower
    // width.
    list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0) + 2 * list->view()->frameWidth());
    const int value = m_options.Integer(mode.option);
    // A stored value outside 0 to 2 shows the first choice. For example, a stored 5 displays index
    // 0, and the option itself stays 5 until the user picks a choice.
    list->setCurrentIndex(value >= 0 && value <= 2 ? value : 0);
}

void TMainRibbon::ApplyStates(const TCommandStates &states)
{
    // Enables the ribbon items that are not command actions from the same states, so they follow
    // the session as the buttons do.
    m_rulesAction->setEnabled(states.RuleLists);
    for (QAction *action : m_ruleActions)
        action->setEnabled(states.RuleLists);
    for (QAction *launcher : m_launchers)
        launcher->setEnabled(states.Options);
    for (const TModeList &mode : m_modeLists)
        mode.list->setEnabled(states.ModeLists);
    m_recentSessions->setEnabled(states.OpenSession);
}

void TMainRibbon::RefreshRecentSessions()
{
    m_recentSessions->clear();
    TMRUList &recent = m_options.RecentSessions();
    const bool dated = m_options.Boolean(Opt::ShowDateSession);
    const int format = m_options.Integer(Opt::FormatCompleteDate);
    for (int i = 0; i < recent.Count(); ++i) {
        const TMRU &entry = recent.Entries()[static_cast<std::size_t>(i)];
        std::string caption = RecentSessionCaption(entry.path);
        // A date of 0 means the entry has no date, and then no suffix is added even when dates are
        // turned on.
        if (dated && entry.date != 0)
            caption += " - " + CompleteDateText(TimeTFromDateTime(entry.date), format, CurrentLanguage());
        // Entries are numbered from 1, for example "1  name", and the full path appears as the
        // item's tooltip.
        auto *item = new QListWidgetItem(QStringLiteral("%1  %2").arg(i + 1).arg(QString::fromStdString(caption)),
                                         m_recentSessions);
        item->setToolTip(QString::fromStdString(entry.path));
    }
    // The list's changed flag is cleared only after the items have been rebuilt from it.
    recent.ClearChanged();
}

}  // namespace skiffmark
