// A ribbon of our own: an application button and tabs above pages of
// command groups. A group holds large buttons (icon over text), small ones
// (three to a column) and other widgets such as drop-down lists, with its
// caption underneath and an optional launcher at its bottom-right corner.
// Buttons show the QActions they are given, so enabling, captions and
// screen-tips follow the actions.
#pragma once

#include <QFrame>
#include <QWidget>

class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace skiffmark {

class TRibbonGroup final : public QFrame {
    Q_OBJECT

public:
    explicit TRibbonGroup(const QString &title, QWidget *parent = nullptr);

    QToolButton *AddLargeButton(QAction *action);
    QToolButton *AddSmallButton(QAction *action);
    // A widget in the small-button columns (a drop-down list with its label, say).
    void AddSmallWidget(QWidget *widget);
    // The launcher at the bottom-right corner, showing action.
    QToolButton *SetLauncher(QAction *action);
    void SetTitle(const QString &title);
    QString Title() const;

private:
    QWidget *NextSmallSlot();

    QHBoxLayout *m_columns = nullptr;
    QGridLayout *m_currentColumn = nullptr;
    int m_smallInColumn = 3;  // a new column starts with the next small item
    QHBoxLayout *m_bottom = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_launcher = nullptr;
};

class TRibbonBar final : public QWidget {
    Q_OBJECT

public:
    explicit TRibbonBar(QWidget *parent = nullptr);

    int AddTab(const QString &title);
    void SetTabTitle(int tab, const QString &title);
    int TabCount() const;
    QString TabTitle(int tab) const;
    void SetCurrentTab(int tab);
    TRibbonGroup *AddGroup(int tab, const QString &title);
    // The round button at the left of the tabs, which opens the application menu.
    QToolButton *ApplicationButton() const { return m_applicationButton; }
    // What holds a tab's groups: it scrolls sideways only when they do not fit.
    QScrollArea *PageScroll(int tab) const;

private:
    QToolButton *m_applicationButton = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
};

}  // namespace skiffmark
