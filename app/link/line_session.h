#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/clock.h"
#include "modbus/line_gatherer.h"
#include "modbus/transaction.h"
#include "platform/messages.h"
#include "serial/serial_port.h"

namespace app {

// Runs requests on the line for whoever holds it: one request at a time,
// each sent once and waited for until its reply decides it or its deadline
// passes. The session arms the comm thread for itself, so while it is
// armed the notifications come here; it gathers reply lines whole.
class LineSession : public platform::MessageReceiver {
  public:
    using Done = std::function<void(const modbus::TransactionOutcome&)>;

    LineSession(serial::SerialPort& port, const Clock& clock);
    ~LineSession() override;

    // Sends the request and calls `done` once with its outcome (at once when
    // it cannot be sent). False when a request is still under way: nothing
    // is sent then.
    bool run(modbus::Transaction transaction, Done done);
    bool busy() const { return current_.has_value(); }

    // Ends the wait of a request whose deadline has passed. A timer calls it;
    // tests call it after moving their clock.
    void checkDeadline();

    void receiveMessage(const platform::Message& message) override;
    platform::WindowHandle handle() const { return endpoint_.handle(); }

  private:
    void takeLines();
    void finishWith(const modbus::TransactionOutcome& outcome);

    serial::SerialPort& port_;
    const Clock& clock_;
    platform::WindowEndpoint endpoint_;
    QTimer deadlineTimer_;
    modbus::LineGatherer gatherer_;
    std::optional<modbus::Transaction> current_;
    Done done_;
};

}  // namespace app
