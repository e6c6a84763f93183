// The main window's reply path, measured end to end over a pseudo-terminal:
// from the reply's line feed reaching the port to the end of the repaint that
// shows it (target: under 1.5 ms median); and the cost of one whole poll
// cycle (collect, check, store, log, repaint), run back to back instead of
// every 200 ms, with the memory it leaves behind (target: at most 0.5 % of a
// core at 5 Hz).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/clock.h"
#include "app/main_window.h"
#include "app/monitor_view.h"
#include "app/startup.h"
#include "dialogs/message_box.h"
#include "modbus/reply_frames.h"
#include "platform/folders.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_root.h"

namespace {

std::string liveReply(int step) {
    std::vector<int> words;
    for (int k = 0; k < 20; ++k) {
        words.push_back(k == 11 ? 28 : (step * 7 + k * 100) % 4000);
    }
    return modbus::readReplyLine(1, words);
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

long residentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A main window at 1920 x 1080 on a pty, past its wake-up phase.
struct Bench {
    Bench() {
        platform::createProgramFolders();
        dialogs::setMessageBoxHandler([](const auto&) { return dialogs::BoxAnswer::Ok; });
        window.setPortName(pty.slavePath());
        port.open(serial::PortConfig(pty.slavePath()));
        window.portOpenedAtStart(true);
        window.assumeSettingsRead(22017);
        window.armForThisWindow();
        window.resize(1920, 1080 + 60);
        window.show();
        QApplication::processEvents();
    }

    // Sends one reply and runs the event loop until its frame is shown.
    void replyAndRepaint(int step) {
        const int before = window.view().framesShown();
        pty.send(liveReply(step));
        while (window.view().framesShown() == before) {
            // Sleeps until something happens, as the program's event loop
            // does, so waiting for the line costs no processor time.
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        pty.drain();  // the poll timer's requests
    }

    testsupport::TempRoot root;
    testsupport::PtyPair pty;
    app::SystemClock clock;
    serial::SerialPort port;
    app::MainWindow window{port, clock};
};

void BM_ReplyLineFeedToRepaint(benchmark::State& state) {
    Bench bench;
    int step = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bench.replyAndRepaint(++step);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_ReplyLineFeedToRepaint)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PollCycleCpuAndMemory(benchmark::State& state) {
    Bench bench;
    int step = 0;
    for (int warm = 0; warm < 50; ++warm) {
        bench.replyAndRepaint(++step);
    }
    const long rssBefore = residentKb();
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        bench.replyAndRepaint(++step);
    }
    const double cpuPerCycle =
        (processCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
    // At five cycles a second, as a share of one core.
    state.counters["core_pct_at_5Hz"] = cpuPerCycle * 5 * 100;
    state.counters["rss_growth_kb"] = static_cast<double>(residentKb() - rssBefore);
}
BENCHMARK(BM_PollCycleCpuAndMemory)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
