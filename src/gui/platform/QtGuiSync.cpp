/*
 * Runs other threads' work on the GUI thread and lets the GUI thread wait while Qt's event queue
 * keeps being served.
 */
#include "gui/platform/QtGuiSync.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <exception>

namespace skiffmark {

TQtGuiSync::TQtGuiSync(QObject *parent) : QObject(parent) {}

bool TQtGuiSync::IsGuiThread() const
{
    return QThread::currentThread() == thread();
}

void TQtGuiSync::RunAndWait(std::function<void()> work)
{
    if (IsGuiThread()) {
        work();  // blocking here would wait for ourselves
        return;
    }
    std::exception_ptr error;
    // The caller blocks until the lambda has run on this object's thread; an exception thrown
    // there is caught and rethrown in the caller's thread.
    QMetaObject::invokeMethod(
        this,
        [&] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

void TQtGuiSync::LetPendingRun(std::chrono::milliseconds maxWait)
{
    // Pending events are served once even when maxWait is zero or negative.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (maxWait.count() <= 0)
        return;
    // Sleeps in an event loop of its own: whatever comes meanwhile is served.
    QEventLoop loop;
    // The timer ends the local loop after maxWait.
    QTimer::singleShot(static_cast<int>(maxWait.count()), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace skiffmark
