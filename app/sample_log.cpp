/*
 * Files each live sample under the valve's serial number through the log writer. While
 * serialNumberRead is false, samples are held in unfiled_; once it is true, the held ones are
 * written ahead of the current sample. Every append's result goes to health_ for the status text.
 */
#include "app/sample_log.h"

#include "app/link/link_cycle.h"

namespace app {

// The writer's clock callback captures clock by reference, so the clock must outlive this log.
SampleLog::SampleLog(const Clock& clock) : writer_([&clock] { return clock.now(); }) {}

void SampleLog::file(const datalog::ClockReading& now, const MonitorState& state) {
    if (!state.serialNumberRead) {
        // Whose samples these are is not known until the settings are read.
        unfiled_.hold(now, state.liveRegisters, enabled_);
        return;
    }
    unfiled_.fileAll([&](const UnfiledSamples::Sample& held) {
        append(held.at, state.serialNumber, held.registers, held.logEnabled);
    });
    append(now, state.serialNumber, state.liveRegisters, enabled_);
}

void SampleLog::append(const datalog::ClockReading& at, int serialNumber,
                       const datalog::LiveRegisters& registers, bool enabled) {
    const auto appended = writer_.appendAt(at, serialNumber, registers, enabled);
    health_.record(appended, writer_.lastError(), writer_.lastPath());
}

}  // namespace app
