#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/link/clock.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "platform/folders.h"
#include "serial/serial_port.h"
#include "tests/support/box_recorder.h"
#include "tests/support/message_recorder.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_root.h"

namespace testsupport {

// A clock the test moves: the watchdog's milliseconds and the local time.
class ManualClock : public app::Clock {
  public:
    std::int64_t processMs() const override { return ms; }
    datalog::ClockReading now() const override { return reading; }

    std::int64_t ms = 1'000'000;
    datalog::ClockReading reading{1248962700, 2009, 7, 30, 14, 5, 0};
};

// Each modal dialog that opens is handed to the next handler in turn, from
// inside its own event loop, as a person at the keyboard would handle it.
class DialogAnswerer {
  public:
    using Handler = std::function<void(QDialog&)>;

    explicit DialogAnswerer(std::vector<Handler> handlers) : handlers_(std::move(handlers)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answerOpenDialog(); });
        poll_.start(10);
    }
    std::size_t answered() const { return next_; }

  private:
    void answerOpenDialog() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog == last_ || next_ >= handlers_.size()) {
            return;
        }
        last_ = dialog;
        handlers_[next_++](*dialog);
    }

    std::vector<Handler> handlers_;
    std::size_t next_ = 0;
    QDialog* last_ = nullptr;
    QTimer poll_;
};

// A temporary program folder, the simulator linked as COM2 in it, and the
// main window started on it as the program starts.
class MainWindowFixture {
  public:
    explicit MainWindowFixture(int softwareVersion = 28, std::vector<std::string> simFaults = {},
                               bool startSim = true, const std::string& commConfig = {}) {
        platform::createProgramFolders();
        if (!commConfig.empty()) {
            TempRoot::writeFile(platform::dataFolder() + "comm_config.dat", commConfig);
        }
        if (startSim) {
            SimProcess::Options options;
            options.linkPath = platform::portLinkFolder() + "COM2";
            options.softwareVersion = softwareVersion;
            options.extraArguments = {"--log-requests"};
            options.writeLog = true;
            for (auto& fault : simFaults) {
                options.extraArguments.push_back(fault);
            }
            sim = std::make_unique<SimProcess>(options);
        }
        // As the program does: no port is opened before start-up has read
        // comm_config.dat.
        port = std::make_unique<serial::SerialPort>();
        window = std::make_unique<app::MainWindow>(*port, clock);
        window->setExitHandler([this](int code) { exitCodes.push_back(code); });
        window->setQuitHandler([this] { ++quits; });
        portReady = app::startUp(*window, false);
    }

    const app::MonitorState& state() { return window->link().state(); }
    const settings::SettingsImage& image() { return window->link().image().words(); }
    // The link has read the valve's settings in this connection and is live.
    bool settledNow() {
        return window->link().phase() == app::LinkPhase::Live && window->link().settingsReady();
    }

    // Runs the event loop until `done` or the time-out.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
        return pumpUntil(done, timeoutMs);
    }

    TempRoot root;  // first: everything below lives in it
    BoxRecorder boxes;
    ManualClock clock;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<serial::SerialPort> port;
    std::unique_ptr<app::MainWindow> window;
    std::vector<int> exitCodes;
    int quits = 0;
    bool portReady = false;
};

}  // namespace testsupport
