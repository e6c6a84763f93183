#pragma once

#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "serial/comm_wait_request.h"
#include "serial/input_queue.h"
#include "serial/modem_lines.h"
#include "serial/open_failure.h"
#include "serial/port_config.h"
#include "serial/port_stream_buf.h"

namespace serial {

class CommThread;

// The program's one serial port, as a character stream. Requests are written
// to it as text (each write goes out at once, exactly as given); replies are
// read from it a character at a time. A read when nothing is waiting fails at
// once and leaves the stream in its end-of-data state, which the reader
// clears before its next collection. Input and output share one failure
// state. Use from the GUI thread only; the comm thread it owns talks to the
// GUI thread through posted messages.
class SerialPort : public std::iostream, private ByteChannel {
  public:
    SerialPort();
    // Tries to open the port at once; a failure is silent (failbit set).
    explicit SerialPort(const PortConfig& config);
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the port exclusively (no other open of the device, from this or
    // another process, succeeds while it is open) and applies the line
    // settings. Fails, changing nothing, when a port is already open.
    bool open(const PortConfig& config);
    // Ends the comm thread (posting nothing), then closes the port.
    bool close();
    bool isOpen() const { return fd_ >= 0; }

    // Starts the comm thread when there is none, re-applies the line settings
    // when the event character changes, and hands the thread this wait.
    bool arm(const CommWaitRequest& request);

    // Sends exactly these bytes; the count sent, or -1 (failbit set).
    int write(std::string_view bytes);

    // Why the last open failed, and the device path it tried.
    OpenFailure lastOpenFailure() const { return lastFailure_; }
    const std::string& devicePath() const { return devicePath_; }
    const PortConfig& appliedConfig() const { return applied_; }
    // How many times line settings were applied since the port was opened.
    int lineSettingsApplications() const { return lineSettingsApplications_; }
    // Replaces how DTR and RTS are lowered after each open (tests).
    void setModemLineClearer(ModemLineClearer clearer) { clearLines_ = std::move(clearer); }
    // Whether the last open managed to lower DTR and RTS. A pseudo-terminal
    // has no modem lines and says no; the port works all the same.
    bool modemLinesLowered() const { return modemLinesLowered_; }
    // True once the line has hung up (device unplugged) while open.
    bool lineDown() const;
    std::size_t droppedInputBytes() const { return queue_.droppedBytes(); }

  private:
    std::size_t readAvailable(char* dest, std::size_t max) override;
    long writeAll(const char* bytes, std::size_t count) override;
    bool applyLineSettings();
    bool openFailed(OpenFailure reason);

    int fd_ = -1;
    std::unique_ptr<CommThread> thread_;
    PortConfig applied_{""};
    InputQueue queue_;
    PortStreamBuf buffer_;
    OpenFailure lastFailure_ = OpenFailure::None;
    std::string devicePath_;
    int lineSettingsApplications_ = 0;
    ModemLineClearer clearLines_ = clearModemLines;
    bool modemLinesLowered_ = false;
};

}  // namespace serial
