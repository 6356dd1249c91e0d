// The desktop application: skiffmark [--no-splash] [--hive FILE] [FILE.zolx]
#include "gui/app/ApplicationShell.h"
#include "gui/main/MainWindow.h"

#include <QApplication>
#include <QSocketNotifier>

#include <QStyleFactory>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A termination request (from the session manager, or kill) closes the
// window as the user would, so that the walk stops and the options are saved.
int g_terminationPipe[2] = {-1, -1};

// The handler only writes one byte to the socket pair. The Qt work happens later in the event
// loop, when the notifier sees that byte. The write's result is deliberately ignored.
void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = write(g_terminationPipe[0], &byte, 1);
}

// A non-empty Qt platform variable counts as a display without any further check. Otherwise an X11
// or Wayland display variable must be set and non-empty.
bool HasDisplay()
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char **argv)
{
    skiffmark::TShellStart start;
    // Any argument that is not recognised becomes the session file, so a later one replaces an
    // earlier one. "--hive" consumes the argument after it.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-splash") == 0) {
            start.splash = false;
        } else if (std::strcmp(argv[i], "--hive") == 0 && i + 1 < argc) {
            start.hivePath = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::puts("usage: skiffmark [--no-splash] [--hive FILE] [FILE.zolx]\n"
                      "The headless program, for terminals and scripts: skiffmark-cli --help");
            return 0;
        } else {
            start.sessionFile = QString::fromLocal8Bit(argv[i]);
        }
    }
    // This is checked before QApplication is constructed. A missing display ends with a message
    // and exit code 2, while a failed shell start-up gives 1.
    if (!HasDisplay()) {
        std::fputs("skiffmark: no display to open the window on; for a terminal, use the headless "
                   "program: skiffmark-cli --help (or scripts/run.sh --cli --help)\n",
                   stderr);
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Skiffmark"));
    QApplication::setOrganizationName(QStringLiteral("Orvendel"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    skiffmark::TApplicationShell shell(start);
    if (!shell.StartUp())
        return 1;
    // The notifier is declared after the shell, so it is destroyed first, and its lambda never
    // outlives the shell it refers to.
    std::unique_ptr<QSocketNotifier> termination;
    // If socketpair fails, no handlers are installed and both signals keep their default action.
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_terminationPipe) == 0) {
        termination = std::make_unique<QSocketNotifier>(g_terminationPipe[1], QSocketNotifier::Read);
        // Drains the byte, marks the close as confirmed and closes the main window, the same path
        // the user's close takes.
        QObject::connect(termination.get(), &QSocketNotifier::activated, [&shell] {
            char byte = 0;
            [[maybe_unused]] const auto read = ::read(g_terminationPipe[1], &byte, 1);
            shell.Window().SetCloseConfirmed(true);
            shell.Window().close();
        });
        // The handlers are installed only after the notifier exists, so a byte written by the
        // handler always has a reader.
        std::signal(SIGTERM, OnTerminationSignal);
        std::signal(SIGINT, OnTerminationSignal);
    }
    return QApplication::exec();
}
