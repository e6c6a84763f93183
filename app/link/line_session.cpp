#include "app/link/line_session.h"

#include "app/link/line_events.h"

namespace app {

namespace {

// How often a waiting request looks at its deadline.
constexpr int kDeadlineCheckMs = 20;

}  // namespace

LineSession::LineSession(serial::SerialPort& port, const Clock& clock)
    : port_(port), clock_(clock), endpoint_(*this) {
    deadlineTimer_.setInterval(kDeadlineCheckMs);
    QObject::connect(&deadlineTimer_, &QTimer::timeout, [this] { checkDeadline(); });
}

LineSession::~LineSession() = default;

bool LineSession::run(modbus::Transaction transaction, Done done) {
    if (busy()) {
        return false;
    }
    current_.emplace(std::move(transaction));
    done_ = std::move(done);
    if (current_->outcome()) {
        finishWith(*current_->outcome());
        return true;
    }
    if (!port_.isOpen()) {
        current_->notSent("the port is not open");
        finishWith(*current_->outcome());
        return true;
    }
    // Whatever is waiting belongs to no request of ours: drop it, so an old
    // line cannot be taken for this request's reply.
    port_.clear();
    while (gatherer_.next(port_)) {
    }
    port_.clear();
    gatherer_.reset();
    if (!port_.arm(serial::CommWaitRequest::notifyWindow(handle()).onEventChar('\n'))) {
        current_->notSent("the comm thread could not be started");
        finishWith(*current_->outcome());
        return true;
    }
    const std::string& frame = current_->frame();
    if (port_.write(frame) != static_cast<int>(frame.size())) {
        port_.clear();
        current_->notSent("the request could not be written to the port");
        finishWith(*current_->outcome());
        return true;
    }
    current_->sent(clock_.processMs());
    deadlineTimer_.start();
    return true;
}

void LineSession::receiveMessage(const platform::Message& message) {
    if (message.id != platform::WM_COMMNOTIFY) {
        return;
    }
    takeLines();
    if (isHangUpNotice(message) && current_) {
        // No reply can come over a line that hung up; end the wait now.
        current_->onTime(current_->deadlineMs());
        if (current_->outcome()) {
            auto outcome = *current_->outcome();
            outcome.detail = "no reply: the line hung up (was the adapter unplugged?)";
            finishWith(outcome);
            return;
        }
    }
    if (port_.isOpen()) {
        port_.arm(serial::CommWaitRequest::notifyWindow(handle()).onEventChar('\n'));
    }
}

void LineSession::takeLines() {
    port_.clear();
    while (const auto line = gatherer_.next(port_)) {
        if (current_ && current_->onLine(*line)) {
            port_.clear();
            finishWith(*current_->outcome());
            return;
        }
    }
    port_.clear();
}

void LineSession::checkDeadline() {
    if (current_ && current_->onTime(clock_.processMs())) {
        finishWith(*current_->outcome());
    }
}

void LineSession::finishWith(const modbus::TransactionOutcome& decided) {
    // `decided` may live inside the request about to be let go.
    const modbus::TransactionOutcome outcome = decided;
    deadlineTimer_.stop();
    current_.reset();
    Done done = std::move(done_);
    done_ = nullptr;
    if (done) {
        done(outcome);
    }
}

}  // namespace app
