// The main window's status bar: the run's time, the count, the state and
// the progress of a long operation, as the workspace reports them.
#pragma once

class QLabel;
class QMainWindow;
class QProgressBar;

namespace skiffmark {

struct TStatusBar;

class TMainStatusBar final {
public:
    explicit TMainStatusBar(QMainWindow &window);

    void Show(const TStatusBar &bar);

    QLabel *TimeLabel() const { return m_time; }
    QLabel *CountLabel() const { return m_count; }

private:
    QLabel *m_time;
    QLabel *m_count;
    QLabel *m_state;
    QProgressBar *m_progress;
};

}  // namespace skiffmark
