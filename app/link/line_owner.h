#pragma once

#include <functional>
#include <memory>
#include <string>

#include "serial/serial_port.h"

namespace app {

class LineOwner;

// The line lent to one tool. While the lease lives the tool alone talks over
// the port; destroying the lease gives the line back.
class LineLease {
  public:
    ~LineLease();
    LineLease(const LineLease&) = delete;
    LineLease& operator=(const LineLease&) = delete;

    serial::SerialPort& port();
    const std::string& tool() const { return tool_; }

  private:
    friend class LineOwner;
    LineLease(LineOwner& owner, std::string tool) : owner_(owner), tool_(std::move(tool)) {}

    LineOwner& owner_;
    std::string tool_;
};

// The one owner of the serial line: the monitoring cycle holds it unless a
// tool has borrowed it. Lending stops the monitoring (the poll timer) and
// giving back restarts it with Connect; a second borrower is refused.
class LineOwner {
  public:
    struct Hooks {
        std::function<void()> lent;      // stop polling
        std::function<void()> returned;  // take the line again: run Connect
    };

    LineOwner(serial::SerialPort& port, Hooks hooks);

    // The lease, or nothing with `refusal` saying who holds the line.
    std::unique_ptr<LineLease> borrow(const std::string& tool, std::string& refusal);
    bool lent() const { return !borrower_.empty(); }
    const std::string& borrower() const { return borrower_; }
    // The text a refused request shows.
    std::string busyText() const;

    // Closes the port when it is open and opens `portName`: the one place the
    // port is (re)opened. False when it could not be opened; the port's
    // lastOpenFailure() says why.
    bool reopen(const std::string& portName);
    serial::SerialPort& port() { return port_; }

  private:
    friend class LineLease;
    void giveBack();

    serial::SerialPort& port_;
    Hooks hooks_;
    std::string borrower_;
};

}  // namespace app
