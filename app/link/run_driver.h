#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/link/clock.h"
#include "app/link/valve_writer.h"
#include "settings/settings_image.h"
#include "settings/write_run.h"

namespace app {

// The paces of the two kinds of run: Update All and a download.
inline constexpr int kUpdateAllPaceMs = 200;
inline constexpr int kDownloadPaceMs = 700;

// Carries out a WriteRun through the ValveWriter: one word at a time, the
// next sent only after the previous one was confirmed and at least the pace
// after it went out; the store command last, only when every word was
// confirmed. The image takes each word on its own confirmation, so it never
// holds a value the valve did not confirm.
class RunDriver {
  public:
    struct Callbacks {
        std::function<void(const settings::RunWord&)> wordConfirmed;
        std::function<void(int written, int total)> progress;
        std::function<void(const settings::WriteRun&)> finished;
    };

    RunDriver(ValveWriter& writer, const Clock& clock, int paceMs);

    // Starts the run; `image` is updated word by word on confirmation. False
    // when the run was refused before sending (its refusal() says why) or a
    // run is under way; `finished` is then not called.
    bool start(settings::WriteRun run, settings::SettingsImage& image, Callbacks callbacks);
    // Stops after the write under way has its answer; nothing more is sent.
    void stop();
    bool running() const { return run_.has_value(); }
    const std::optional<settings::WriteRun>& run() const { return run_; }

  private:
    void sendNext();
    void onReport(const settings::RunStep& step, const WriteReport& report);
    void end();

    ValveWriter& writer_;
    const Clock& clock_;
    int paceMs_;
    std::optional<settings::WriteRun> run_;
    settings::SettingsImage* image_ = nullptr;
    Callbacks callbacks_;
    QTimer paceTimer_;
    std::int64_t lastSentMs_ = 0;
    bool stopRequested_ = false;
    bool inFlight_ = false;
};

}  // namespace app
