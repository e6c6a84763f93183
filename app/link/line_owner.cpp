/*
 * Lends the single serial line to one tool at a time. borrow() records the borrower's name and
 * runs the lent hook; the line counts as free only while that name is empty. The lease's
 * destructor calls giveBack(), which clears the name and runs the returned hook, so a tool holds
 * the line for as long as it keeps the lease.
 */
#include "app/link/line_owner.h"

namespace app {

LineLease::~LineLease() {
    owner_.giveBack();
}

serial::SerialPort& LineLease::port() {
    return owner_.port();
}

LineOwner::LineOwner(serial::SerialPort& port, Hooks hooks)
    : port_(port), hooks_(std::move(hooks)) {}

std::string LineOwner::busyText() const {
    return "The serial line is in use by " + borrower_ + ". Close it first, then try again.";
}

std::unique_ptr<LineLease> LineOwner::borrow(const std::string& tool, std::string& refusal) {
    if (lent()) {
        refusal = busyText();
        return nullptr;
    }
    // An empty tool name would leave the line looking free while it is lent, so a placeholder name
    // is used instead.
    borrower_ = tool.empty() ? std::string("a tool") : tool;
    if (hooks_.lent) {
        hooks_.lent();
    }
    return std::unique_ptr<LineLease>(new LineLease(*this, borrower_));
}

void LineOwner::giveBack() {
    borrower_.clear();
    if (hooks_.returned) {
        hooks_.returned();
    }
}

bool LineOwner::reopen(const std::string& portName) {
    port_.clear();
    if (port_.isOpen()) {
        port_.close();
    }
    return port_.open(serial::PortConfig(portName));
}

}  // namespace app
