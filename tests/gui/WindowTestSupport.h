// What the window tests share: serving the event loop, answering task
// dialogs, and the application shell on a settings file of its own.
#pragma once

#include "core/crawl/SiteWalker.h"
#include "gui/app/ApplicationShell.h"
#include "gui/main/MainWindow.h"
#include "gui/widgets/TaskDialog.h"
#include "support/TempHive.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace skiffmark {

// Serves the event loop until done() holds or a guard of many minutes runs
// out (only a hang reaches it); true when done() held.
inline bool ServeUntil(const std::function<bool()> &done, int guardMilliseconds = 600000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > guardMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

// Answers every task dialog that opens: the given button, after recording
// its instruction.
class TDialogAnswerer : public QObject {
public:
    explicit TDialogAnswerer(int answer = kAnswerOK) : m_button(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<TTaskDialogWindow *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto *instruction = dialog->findChild<QLabel *>(QStringLiteral("TaskInstruction")))
                instructions << instruction->text();
            const auto buttons = dialog->findChildren<QAbstractButton *>();
            for (QAbstractButton *button : buttons) {
                auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget());
                if (!box)
                    continue;
                const auto role = box->standardButton(button);
                if ((m_button == kAnswerYes && role == QDialogButtonBox::Yes) ||
                    (m_button == kAnswerNo && role == QDialogButtonBox::No) ||
                    (m_button == kAnswerOK && role == QDialogButtonBox::Ok)) {
                    button->click();
                    return;
                }
            }
            dialog->reject();
        });
        m_timer.start(50);
    }
    void SetButton(int answer) { m_button = answer; }
    QStringList instructions;

private:
    int m_button;
    QTimer m_timer;
};

// The application shell on a settings file of its own, without splash or checks.
struct TApplication {
    TApplication()
    {
        TShellStart start;
        start.hivePath = QString::fromStdString(folder.File("registry.sqlite"));
        start.splash = false;
        start.startupChecks = false;
        shell = std::make_unique<TApplicationShell>(start);
        shell->StartUp();
        Window().SetCloseConfirmed(true);
        Options().SetParameter("WalkerDefaultDepthSite", std::int32_t{0});
        Options().SetParameter("AgentSpeedFactor", std::int32_t{0});
        Options().SetParameter("AgentAdaptativeUse", false);
    }
    ~TApplication()
    {
        if (Window().isVisible())
            Window().close();
        ServeUntil([] { return TSiteWalker::RunningThreads() == 0; });
    }
    TMainWindow &Window() { return shell->Window(); }
    TOptions &Options() { return shell->Options(); }
    TWorkspace &Workspace() { return Window().Workspace(); }
    void AddSite(const std::string &url)
    {
        Workspace().SiteList().InsertSite(false, false, false, -1, 0, TSiteWalkerCapabilities::Create(Options()), url);
        Workspace().Status().RefreshMainWindow();
    }

    test::TTempDirectory folder;
    std::unique_ptr<TApplicationShell> shell;
};

}  // namespace skiffmark
