/*
 * Builds the ribbon widgets: a tab bar whose tabs switch a stack of scrolling pages, each a row of
 * groups. A group stacks button columns over its title. Large buttons take a column each, and
 * small items fill three-row grid columns through NextSmallSlot. The buttons mirror their QActions
 * and wrap large captions with TwoLines.
 */
#include "gui/widgets/RibbonBar.h"

#include <QAction>
#include <QActionEvent>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace skiffmark {

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;

// A caption on two lines, broken at the space nearest its middle, as large
// ribbon buttons show it.
QString TwoLines(const QString &caption)
{
    // Captions under nine characters stay on one line.
    if (caption.size() < 9)
        return caption;
    int best = -1;
    // The loop picks the space nearest the middle and keeps the earlier one on a tie. For example,
    // "Move rule up" has size 12 and middle 6, with spaces at 4 and 9, so it becomes "Move" over
    // "rule up". With no space at all, the caption stays whole.
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char(' ') &&
            (best < 0 || std::abs(i - caption.size() / 2) < std::abs(best - caption.size() / 2)))
            best = i;
    }
    if (best < 0)
        return caption;
    QString wrapped = caption;
    wrapped[best] = QLatin1Char('\n');
    return wrapped;
}

// A large button keeps its action's caption on two lines instead of cutting it.
class TLargeButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void actionEvent(QActionEvent *event) override
    {
        // The base handling refreshes the button's text from its action, so the wrapped caption is
        // set again after it.
        QToolButton::actionEvent(event);
        if (defaultAction())
            setText(TwoLines(defaultAction()->iconText()));
    }
};

QToolButton *MakeButton(QAction *action, bool large, QWidget *parent)
{
    QToolButton *button = large ? new TLargeButton(parent) : new QToolButton(parent);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setProperty("ribbonSize", large ? "large" : "small");
    if (large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(kLargeIcon, kLargeIcon));
        button->setMinimumWidth(56);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(kSmallIcon, kSmallIcon));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // A button whose action has a menu opens that menu as soon as it is pressed.
    if (action->menu())
        button->setPopupMode(QToolButton::InstantPopup);
    // setDefaultAction left the caption on one line; a large button's caption is wrapped here.
    if (large)
        button->setText(TwoLines(action->iconText()));
    return button;
}

}  // namespace

TRibbonGroup::TRibbonGroup(const QString &title, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("RibbonGroup"));
    // A group keeps the width its buttons need rather than cutting their captions.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 3, 2, 1);
    layout->setSpacing(1);
    m_columns = new QHBoxLayout;
    m_columns->setSpacing(2);
    // The button columns take the group's spare height, and the title row below keeps its own.
    layout->addLayout(m_columns, 1);
    m_bottom = new QHBoxLayout;
    m_bottom->setSpacing(0);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("RibbonGroupTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_bottom->addWidget(m_title, 1);
    layout->addLayout(m_bottom);
}

QToolButton *TRibbonGroup::AddLargeButton(QAction *action)
{
    QToolButton *button = MakeButton(action, true, this);
    m_columns->addWidget(button);
    // Marking the column as full makes the next small item open a new column to the right of this
    // large button, instead of joining the column before it.
    m_smallInColumn = 3;
    return button;
}

QWidget *TRibbonGroup::NextSmallSlot()
{
    // Each column holds three rows, so the first, fourth and seventh small items open a new column
    // widget with its own grid. So does any small item that comes after a large button.
    if (m_smallInColumn >= 3) {
        auto *column = new QWidget(this);
        m_currentColumn = new QGridLayout(column);
        m_currentColumn->setContentsMargins(0, 0, 0, 0);
        m_currentColumn->setSpacing(0);
        m_columns->addWidget(column);
        m_smallInColumn = 0;
    }
    return m_currentColumn->parentWidget();
}

QToolButton *TRibbonGroup::AddSmallButton(QAction *action)
{
    QWidget *column = NextSmallSlot();
    QToolButton *button = MakeButton(action, false, column);
    // The row index is the count before the increment, so items land in rows 0, 1 and 2 of their
    // column.
    m_currentColumn->addWidget(button, m_smallInColumn++, 0);
    return button;
}

void TRibbonGroup::AddSmallWidget(QWidget *widget)
{
    QWidget *column = NextSmallSlot();
    // The widget is reparented into the current column widget, which owns it from then on.
    widget->setParent(column);
    m_currentColumn->addWidget(widget, m_smallInColumn++, 0);
}

QToolButton *TRibbonGroup::SetLauncher(QAction *action)
{
    // The launcher is built on the first call only; later calls just change the action it shows.
    if (!m_launcher) {
        m_launcher = new QToolButton(this);
        m_launcher->setObjectName(QStringLiteral("RibbonLauncher"));
        m_launcher->setAutoRaise(true);
        m_launcher->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_launcher->setIconSize(QSize(10, 10));
        m_launcher->setFixedSize(14, 14);
        m_bottom->addWidget(m_launcher);
    }
    m_launcher->setDefaultAction(action);
    // This comes after setDefaultAction, which would otherwise have given the launcher the
    // action's caption.
    m_launcher->setText(QStringLiteral("\u2198"));
    return m_launcher;
}

void TRibbonGroup::SetTitle(const QString &title)
{
    m_title->setText(title);
}

QString TRibbonGroup::Title() const
{
    return m_title->text();
}

TRibbonBar::TRibbonBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ribbon"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(4, 2, 4, 0);
    top->setSpacing(6);
    m_applicationButton = new QToolButton(this);
    m_applicationButton->setObjectName(QStringLiteral("ApplicationButton"));
    m_applicationButton->setPopupMode(QToolButton::InstantPopup);
    m_applicationButton->setIconSize(QSize(24, 24));
    m_applicationButton->setFixedSize(34, 30);
    top->addWidget(m_applicationButton);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("RibbonTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    top->addWidget(m_tabs);
    top->addStretch(1);
    layout->addLayout(top);
    m_pages = new QStackedWidget(this);
    m_pages->setFixedHeight(104);
    layout->addWidget(m_pages);
    // AddTab adds a tab and a page together, so a tab's index is also its page's index, and the
    // tab bar can drive the stack directly.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
}

int TRibbonBar::AddTab(const QString &title)
{
    // A page never squeezes its groups: narrower than they need, it scrolls.
    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("RibbonScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *page = new QFrame(scroll);
    page->setObjectName(QStringLiteral("RibbonPage"));
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(2, 3, 2, 3);
    row->setSpacing(2);
    // The trailing stretch keeps groups packed at the left, and AddGroup inserts before it.
    row->addStretch(1);
    scroll->setWidget(page);
    m_pages->addWidget(scroll);
    // The returned index is also the page's index in m_pages; callers pass it to AddGroup and
    // PageScroll.
    return m_tabs->addTab(title);
}

void TRibbonBar::SetTabTitle(int tab, const QString &title)
{
    m_tabs->setTabText(tab, title);
}

int TRibbonBar::TabCount() const
{
    return m_tabs->count();
}

QString TRibbonBar::TabTitle(int tab) const
{
    return m_tabs->tabText(tab);
}

void TRibbonBar::SetCurrentTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

QScrollArea *TRibbonBar::PageScroll(int tab) const
{
    // The cast holds because every page in m_pages is a QScrollArea made by AddTab.
    return static_cast<QScrollArea *>(m_pages->widget(tab));
}

TRibbonGroup *TRibbonBar::AddGroup(int tab, const QString &title)
{
    QWidget *page = PageScroll(tab)->widget();
    auto *row = static_cast<QHBoxLayout *>(page->layout());
    auto *group = new TRibbonGroup(title, page);
    row->insertWidget(row->count() - 1, group);  // before the closing stretch
    return group;
}

}  // namespace skiffmark
