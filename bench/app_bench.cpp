// The main window's reply path, measured end to end over a pseudo-terminal:
// from the reply's line feed reaching the port to the end of the repaint that
// shows it (target: under 1.5 ms median); the cost of one whole poll cycle
// (collect, check, store, log, repaint), with the memory it leaves behind
// (target: at most 0.5 % of a core at 5 Hz); and the time from a tool's write
// request to its confirmation while the link polls live at 5 Hz, against the
// simulator at 9600-baud pacing (target: one live exchange plus one write
// exchange, about 150 ms).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/link/clock.h"
#include "app/link/live_link.h"
#include "app/main_window.h"
#include "app/monitor_view.h"
#include "app/startup.h"
#include "dialogs/message_box.h"
#include "modbus/reply_frames.h"
#include "modbus/request_frames.h"
#include "platform/folders.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_process.h"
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

// A main window at 1920 x 1080 on a pty, past its wake-up phase, polling
// every few milliseconds so the benchmark need not wait for the timer.
struct Bench {
    Bench() {
        ::setenv("FLOWDECK_TEST_POLL_MS", "2", 1);
        platform::createProgramFolders();
        dialogs::setMessageBoxHandler([](const auto&) { return dialogs::BoxAnswer::Ok; });
        window.link().setPortName(pty.slavePath());
        window.link().start();
        window.link().assumeSettingsRead(22017);
        window.resize(1920, 1080 + 60);
        window.show();
        QApplication::processEvents();
        ::unsetenv("FLOWDECK_TEST_POLL_MS");
    }

    // Waits for the link's next poll, answers it and runs the event loop
    // until its frame is shown. Only the answer's part is timed.
    std::chrono::steady_clock::duration replyAndRepaint(int step) {
        std::string request;
        while (request.find('\n') == std::string::npos) {
            QApplication::processEvents();
            request += pty.drain();
        }
        const int before = window.view().framesShown();
        const auto start = std::chrono::steady_clock::now();
        pty.send(liveReply(step));
        while (window.view().framesShown() == before) {
            // Sleeps until something happens, as the program's event loop
            // does, so waiting for the line costs no processor time.
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return std::chrono::steady_clock::now() - start;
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
        state.SetIterationTime(
            std::chrono::duration<double>(bench.replyAndRepaint(++step)).count());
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

// A tool's write while the link polls live at 5 Hz, against the simulator at
// 9600-baud wire time: it waits at most for the exchange under way, then
// goes out before the next poll.
void BM_ToolWriteToConfirmationWhilePolling(benchmark::State& state) {
    testsupport::TempRoot root;
    platform::createProgramFolders();
    dialogs::setMessageBoxHandler([](const auto&) { return dialogs::BoxAnswer::Ok; });
    testsupport::SimProcess::Options options;
    options.fast = false;
    testsupport::SimProcess sim(options);
    serial::SerialPort port;
    app::SystemClock clock;
    app::MainWindow window(port, clock);
    window.link().setPortName(sim.linkPath());
    window.link().connect();
    while (!window.link().settingsReady()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    auto writer = window.link().writerFor("bench");
    std::int32_t value = 3000;
    const auto writeAndWait = [&] {
        bool confirmed = false;
        writer->write(117, ++value, std::nullopt,
                      [&](const app::WriteReport& report) { confirmed = report.confirmed(); });
        while (!confirmed) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    };
    writeAndWait();  // the first write reads the serial number for the journal
    std::vector<double> times;
    for (auto _ : state) {
        // Somewhere in the poll cycle, as a technician's click would be.
        const auto idleUntil =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(37 * (value % 5));
        while (std::chrono::steady_clock::now() < idleUntil) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        const auto start = std::chrono::steady_clock::now();
        writeAndWait();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
}
BENCHMARK(BM_ToolWriteToConfirmationWhilePolling)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
