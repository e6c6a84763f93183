#pragma once

#include <string>

#include "app/link/clock.h"
#include "app/unfiled_samples.h"
#include "datalog/log_health.h"
#include "datalog/log_writer.h"

namespace app {

struct MonitorState;

// The hourly log of live samples as the main window keeps it: each handled
// reply appends one sample under the valve's serial number; samples that
// arrive before that number is known in this connection are held and filed
// under it later; write failures are followed so the status bar can say so
// once, count what was lost and say when logging resumed.
class SampleLog {
  public:
    explicit SampleLog(const Clock& clock);

    // Appends the current live registers (or holds them, see above).
    void file(const datalog::ClockReading& now, const MonitorState& state);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    const std::string& lastPath() const { return writer_.lastPath(); }
    // Empty while logging works; the failure or the resume notice otherwise.
    std::string statusText() const { return health_.statusText(); }

  private:
    void append(const datalog::ClockReading& at, int serialNumber,
                const datalog::LiveRegisters& registers, bool enabled);

    datalog::LogWriter writer_;
    datalog::LogHealth health_;
    UnfiledSamples unfiled_;
    bool enabled_ = true;
};

}  // namespace app
