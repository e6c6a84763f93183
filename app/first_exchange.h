#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modbus/reply_text.h"
#include "modbus/reply_validation.h"
#include "platform/messages.h"
#include "serial/serial_port.h"

namespace app {

// One complete conversation with the controller, as the monitoring cycle
// will hold it: wake it with SUB, read the live block, then read the
// settings block of the size its software version calls for. Each request
// waits for its reply line through the comm thread's notification.
class FirstExchange : public platform::MessageReceiver {
  public:
    struct Result {
        bool ok = false;
        std::string error;                   // why it stopped, when not ok
        std::vector<std::int32_t> live;      // registers 0..19
        std::vector<std::int32_t> settings;  // registers 100.. (settingsWordCount words)
        int settingsWordCount = 0;
        modbus::RejectionCounters rejections;
    };

    // Talks over `port`, which must be open; `deviceAddress` is 0..255.
    FirstExchange(serial::SerialPort& port, int deviceAddress, int replyTimeoutMs = 3000);

    // Runs the conversation in the event loop and calls `done` at the end.
    void start(std::function<void(const Result&)> done);

    void receiveMessage(const platform::Message& message) override;

  private:
    enum class Step { Live, Settings, Finished };

    void sendRequest();
    void finish(bool ok, const std::string& error);
    void onTimeout();

    serial::SerialPort& port_;
    const int deviceAddress_;
    platform::WindowEndpoint endpoint_;
    QTimer replyTimer_;
    Step step_ = Step::Live;
    int attempts_ = 0;
    modbus::ReplyText reply_;
    Result result_;
    std::function<void(const Result&)> done_;
};

}  // namespace app
