// The GUI thread of the desktop application: a walker's call runs on Qt's
// main thread through a blocking queued call, and every wait of the GUI
// thread keeps Qt's event queue, and with it those calls, served.
#pragma once

#include "core/platform/GuiLoop.h"

#include <QObject>

namespace skiffmark {

class TQtGuiSync final : public QObject, public TGuiSync, public TMessagePump {
    Q_OBJECT

public:
    // Belongs to the thread that makes it, which must be Qt's main thread.
    explicit TQtGuiSync(QObject *parent = nullptr);

    void RunAndWait(std::function<void()> work) override;
    bool IsGuiThread() const override;
    // Serves the event queue for maxWait (at least once).
    void LetPendingRun(std::chrono::milliseconds maxWait) override;
};

}  // namespace skiffmark
