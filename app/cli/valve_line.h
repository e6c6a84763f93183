#pragma once

#include <memory>
#include <optional>

#include "app/cli/settings_command_line.h"
#include "app/link/clock.h"
#include "app/link/line_queue.h"
#include "app/link/valve_reader.h"
#include "serial/serial_port.h"

namespace app::cli {

// The line to the controller for one command: the port (--port, else the
// one in comm_config.dat), the queue every exchange goes through and a
// reader at the command's address.
class ValveLine {
  public:
    explicit ValveLine(const SettingsCommand& command) : command_(command) {}

    // False, having said why, when the port is refused or does not open.
    bool open();

    // The controller's word count and settings block, read once; nothing,
    // having said why, when it does not answer.
    std::optional<ValveSnapshot> read();

    LineQueue& queue() { return *queue_; }
    ValveReader& reader() { return *reader_; }
    const Clock& clock() const { return clock_; }
    int address() const { return command_.address; }

  private:
    const SettingsCommand& command_;
    serial::SerialPort port_;
    SystemClock clock_;
    std::unique_ptr<LineQueue> queue_;
    std::unique_ptr<ValveReader> reader_;
    std::optional<ValveSnapshot> snapshot_;
};

}  // namespace app::cli
