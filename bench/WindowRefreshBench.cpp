// What a full refresh of the main window costs with fifty sites and a million
// results: the sync of every view and the paint that follows, as the refresh
// timer does it during a run while walkers keep handing results over.
//
//   bench_window_refresh [RESULTS]   (Qt's offscreen platform unless set)
#include "core/crawl/SiteWalker.h"
#include "core/workspace/Workspace.h"
#include "gui/app/ApplicationShell.h"
#include "gui/main/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace skiffmark;

namespace {

constexpr int kSites = 50;
constexpr int kHandOver = 2400;  // ten pages of 240 links between two refreshes
constexpr int kRounds = 40;

struct TFigures {
    double median = 0;
    double worst = 0;
    long overBudget = 0;  // refreshes longer than a frame (16 ms)
};

TFigures Summarise(std::vector<double> milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    const long over = std::count_if(milliseconds.begin(), milliseconds.end(), [](double ms) { return ms > 16.0; });
    return {milliseconds[milliseconds.size() / 2], milliseconds.back(), over};
}

void AddResults(TWorkspace &workspace, std::size_t &next, int count)
{
    for (int i = 0; i < count; ++i, ++next)
        workspace.AddFoundItem("http://site" + std::to_string(next % kSites) + ".example/page/" + std::to_string(next) +
                                   ".html",
                               "http://site" + std::to_string(next % kSites) + ".example/", 1);
}

// One refresh as the timer runs it, then a synchronous paint of the window.
double RefreshMilliseconds(TMainWindow &window)
{
    QElapsedTimer timer;
    timer.start();
    window.Workspace().Status().RefreshMainWindow();
    window.repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

TFigures RefreshWhileResultsArrive(TMainWindow &window, std::size_t &next)
{
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        AddResults(window.Workspace(), next, kHandOver);
        times.push_back(RefreshMilliseconds(window));
        QCoreApplication::processEvents();
    }
    return Summarise(times);
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::size_t results = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;

    QTemporaryDir folder;
    TShellStart start;
    start.hivePath = folder.filePath(QStringLiteral("registry.sqlite"));
    start.splash = false;
    start.startupChecks = false;
    TApplicationShell shell(start);
    if (!shell.StartUp()) {
        std::fprintf(stderr, "the window could not start\n");
        return 1;
    }
    TMainWindow &window = shell.Window();
    window.SetCloseConfirmed(true);
    TWorkspace &workspace = window.Workspace();
    for (int i = 0; i < kSites; ++i)
        workspace.SiteList().InsertSite(false, false, false, -1, 0, TSiteWalkerCapabilities::Create(shell.Options()),
                                        "http://site" + std::to_string(i) + ".example/");

    QElapsedTimer fill;
    fill.start();
    std::size_t next = 0;
    AddResults(workspace, next, static_cast<int>(results));
    const double fillSeconds = static_cast<double>(fill.elapsed()) / 1000.0;
    const double first = RefreshMilliseconds(window);

    std::printf("window refresh, %d sites, %zu results (added in %.1f s), %d new results between refreshes\n", kSites,
                results, fillSeconds, kHandOver);
    std::printf("  first refresh after the fill       %7.2f ms\n", first);
    const TFigures top = RefreshWhileResultsArrive(window, next);
    std::printf("  list at the top     median %7.2f ms   worst %7.2f ms   %ld of %d over 16 ms\n", top.median,
                top.worst, top.overBudget, kRounds);

    auto *view = window.findChild<QTableView *>(QStringLiteral("URLView"));
    view->scrollToBottom();
    const TFigures bottom = RefreshWhileResultsArrive(window, next);
    std::printf("  list at the bottom  median %7.2f ms   worst %7.2f ms   %ld of %d over 16 ms\n", bottom.median,
                bottom.worst, bottom.overBudget, kRounds);

    // The filter runs in slices on the event loop: the longest slice is how
    // long a key press may wait meanwhile.
    QElapsedTimer filterTimer;
    filterTimer.start();
    window.SetResultFilter(QStringLiteral("/7"), false);
    double longestSlice = 0;
    while (window.ResultFilterRunning()) {
        QElapsedTimer slice;
        slice.start();
        QCoreApplication::processEvents();
        longestSlice = std::max(longestSlice, static_cast<double>(slice.nsecsElapsed()) / 1e6);
    }
    std::printf("  filter \"/7\" over all rows    %7.0f ms in all, longest slice %.2f ms (%d shown)\n",
                static_cast<double>(filterTimer.elapsed()), longestSlice, window.ShownResultCount());
    const TFigures filtered = RefreshWhileResultsArrive(window, next);
    std::printf("  filtered list       median %7.2f ms   worst %7.2f ms   %ld of %d over 16 ms\n", filtered.median,
                filtered.worst, filtered.overBudget, kRounds);

    // Every row again, sorted by the address as a click on its header does;
    // rows that arrive then go to their places at each refresh.
    window.SetResultFilter(QString(), false);
    while (window.ResultFilterRunning())
        QCoreApplication::processEvents();
    view->selectRow(0);
    QElapsedTimer sortTimer;
    sortTimer.start();
    view->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    std::printf("  sort by address over %d rows  %7.0f ms\n", window.ShownResultCount(),
                static_cast<double>(sortTimer.elapsed()));
    const TFigures sorted = RefreshWhileResultsArrive(window, next);
    std::printf("  sorted list         median %7.2f ms   worst %7.2f ms   %ld of %d over 16 ms\n", sorted.median,
                sorted.worst, sorted.overBudget, kRounds);
    sortTimer.restart();
    view->horizontalHeader()->setSortIndicator(3, Qt::DescendingOrder);
    std::printf("  sort by pages found on       %7.0f ms\n", static_cast<double>(sortTimer.elapsed()));
    std::fflush(stdout);
    window.close();
    return 0;
}
