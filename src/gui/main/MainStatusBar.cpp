/*
 * Builds the main window's status bar from three labels and a progress bar, and Show copies one
 * TStatusBar snapshot into them, so the constructor must run before any Show.
 */
#include "gui/main/MainStatusBar.h"

#include "core/i18n/Messages.h"
#include "core/workspace/Workspace.h"
#include "gui/widgets/TaskDialog.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

namespace skiffmark {

TMainStatusBar::TMainStatusBar(QMainWindow &window)
    : m_time(new QLabel(&window)), m_count(new QLabel(&window)), m_state(new QLabel(&window)),
      m_progress(new QProgressBar(&window))
{
    // The range makes bar.progress a percentage; Qt ignores a value outside 0..100 and keeps the
    // last one.
    m_progress->setRange(0, 100);
    m_progress->setMaximumWidth(220);
    m_progress->hide();
    m_time->setMinimumWidth(80);
    m_count->setMinimumWidth(160);
    window.statusBar()->addWidget(m_time);
    window.statusBar()->addWidget(m_count);
    // Stretch 1 gives the state label all width left over; the progress bar is permanent, so it
    // sits at the right edge.
    window.statusBar()->addWidget(m_state, 1);
    window.statusBar()->addPermanentWidget(m_progress);
}

void TMainStatusBar::Show(const TStatusBar &bar)
{
    m_time->setText(QString::fromStdString(bar.time));
    m_time->setEnabled(bar.timeEnabled);
    m_count->setText(QString::fromStdString(bar.count));
    m_count->setEnabled(bar.countEnabled);
    // Unlike time and count, the state goes through DialogText rather than being shown as a plain
    // string.
    m_state->setText(DialogText(bar.state));
    m_state->setEnabled(bar.stateEnabled);
    m_progress->setVisible(bar.progressVisible);
    m_progress->setValue(bar.progress);
}

}  // namespace skiffmark
