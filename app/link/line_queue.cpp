#include "app/link/line_queue.h"

#include "app/link/line_events.h"
#include "modbus/request_frames.h"

namespace app {

namespace {

// How often a waiting request looks at its deadline.
constexpr int kDeadlineCheckMs = 20;

modbus::TransactionOutcome notSentOutcome(const std::string& why) {
    modbus::TransactionOutcome outcome;
    outcome.result = modbus::TransactionResult::NotSent;
    outcome.detail = "not sent: " + why;
    return outcome;
}

}  // namespace

LineQueue::LineQueue(serial::SerialPort& port, const Clock& clock)
    : port_(port), clock_(clock), endpoint_(*this) {
    deadlineTimer_.setInterval(kDeadlineCheckMs);
    QObject::connect(&deadlineTimer_, &QTimer::timeout, [this] { checkDeadline(); });
}

LineQueue::~LineQueue() = default;

void LineQueue::submit(Request request, Done done, Owner owner) {
    queue_.push_back({std::move(request), std::move(done), owner, false});
    startNext();
}

void LineQueue::offerPoll(Request request, Done done) {
    poll_ = Entry{std::move(request), std::move(done), nullptr, true};
    startNext();
}

int LineQueue::forget(Owner owner) {
    if (owner == nullptr) {
        return 0;
    }
    int taken = 0;
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->owner == owner) {
            it = queue_.erase(it);
            ++taken;
        } else {
            ++it;
        }
    }
    if (current_ && current_->owner == owner) {
        current_->done = nullptr;  // the answer still ends the exchange
    }
    return taken;
}

void LineQueue::dropAll(const std::string& why) {
    std::deque<Entry> dropped;
    dropped.swap(queue_);
    if (poll_) {
        dropped.push_back(std::move(*poll_));
        poll_.reset();
    }
    std::optional<Entry> sent;
    sent.swap(current_);
    deadlineTimer_.stop();
    gatherer_.reset();
    if (sent && sent->done) {
        // It went out: whether the controller carried it out is unknown.
        modbus::TransactionOutcome outcome;
        outcome.result = modbus::TransactionResult::NoReply;
        outcome.detail = "no reply: " + why;
        sent->done(outcome);
    }
    for (Entry& entry : dropped) {
        if (entry.done) {
            entry.done(notSentOutcome(why));
        }
    }
}

void LineQueue::startNext() {
    if (starting_) {
        return;
    }
    starting_ = true;
    while (!current_ && (!queue_.empty() || poll_)) {
        std::optional<Entry> next;
        if (!queue_.empty()) {
            next.emplace(std::move(queue_.front()));
            queue_.pop_front();
        } else {
            next.swap(poll_);
        }
        if (send(*next)) {
            current_ = std::move(next);
            deadlineTimer_.start();
            break;
        }
        if (next->done) {
            next->done(*next->request.transaction.outcome());
        }
    }
    starting_ = false;
}

bool LineQueue::send(Entry& entry) {
    modbus::Transaction& transaction = entry.request.transaction;
    if (transaction.outcome()) {
        return false;  // could not be built: its outcome says why
    }
    if (!port_.isOpen()) {
        transaction.notSent(unavailable_.empty() ? "the port is not open" : unavailable_);
        return false;
    }
    // Whatever is waiting belongs to no request of ours (a reply that came
    // after its deadline): it is judged now, so an old line is never taken
    // for this request's reply.
    takeLines();
    gatherer_.reset();
    arm();
    if (entry.request.wakeUpByte && port_.write(std::string(1, modbus::kSub)) != 1) {
        port_.clear();
        transaction.notSent("the wake-up byte could not be written to the port");
        return false;
    }
    const std::string& frame = transaction.frame();
    if (port_.write(frame) != static_cast<int>(frame.size())) {
        port_.clear();
        transaction.notSent("the request could not be written to the port");
        return false;
    }
    transaction.sent(clock_.processMs());
    if (transaction.isWrite()) {
        expiredWriteFrame_.clear();  // a new write: an older one's echo no longer counts
    }
    return true;
}

void LineQueue::arm() {
    if (port_.isOpen()) {
        port_.arm(serial::CommWaitRequest::notifyWindow(handle()).onEventChar('\n'));
    }
}

void LineQueue::receiveMessage(const platform::Message& message) {
    if (message.id != platform::kLineEventMessage) {
        return;
    }
    takeLines();
    if (isHangUpNotice(message)) {
        // No reply can come over a line that hung up. Whoever owns the port
        // closes it; what was queued ends with the reason.
        if (hangUp_) {
            hangUp_();
        }
        dropAll("the line hung up (was the adapter unplugged?)");
        return;
    }
    arm();
}

void LineQueue::takeLines() {
    if (!port_.isOpen()) {
        return;
    }
    port_.clear();
    while (const auto line = gatherer_.next(port_)) {
        if (current_ && current_->request.transaction.onLine(*line)) {
            port_.clear();
            finishCurrent(*current_->request.transaction.outcome());
            port_.clear();
            continue;  // the next request, if any, judges what follows
        }
        noteTurnedAway(*line);
    }
    port_.clear();
}

void LineQueue::noteTurnedAway(const modbus::ReplyText& line) {
    if (!expiredWriteFrame_.empty() && line.digits() == expiredWriteFrame_) {
        lateEchoSeen_ = true;
        return;
    }
    if (!current_) {
        ++unasked_;  // nothing was waiting for it: a reply after its deadline
    }
}

bool LineQueue::takeLateEcho(int reg, std::int32_t value) {
    const bool seen = lateEchoSeen_ && reg == expiredReg_ && value == expiredValue_;
    lateEchoSeen_ = false;
    return seen;
}

void LineQueue::checkDeadline() {
    if (current_ && current_->request.transaction.onTime(clock_.processMs())) {
        finishCurrent(*current_->request.transaction.outcome());
    }
}

void LineQueue::finishCurrent(const modbus::TransactionOutcome& decided) {
    // `decided` lives inside the entry about to be let go.
    const modbus::TransactionOutcome outcome = decided;
    deadlineTimer_.stop();
    Entry entry = std::move(*current_);
    current_.reset();
    const modbus::Transaction& transaction = entry.request.transaction;
    for (std::size_t kind = 0; kind < modbus::kReplyFaultKinds; ++kind) {
        const auto fault = static_cast<modbus::ReplyFault>(kind);
        for (std::uint64_t n = outcome.rejections.of(fault); n > 0; --n) {
            rejections_.add(fault);
        }
    }
    if (transaction.isWrite() && outcome.result == modbus::TransactionResult::NoReply) {
        // Its echo may still come: the controller may have carried it out.
        expiredWriteFrame_ = transaction.frame().substr(1);
        expiredReg_ = transaction.reg();
        expiredValue_ = transaction.value();
        lateEchoSeen_ = false;
    }
    if (answered_ && outcome.result != modbus::TransactionResult::NoReply &&
        outcome.result != modbus::TransactionResult::NotSent) {
        answered_();
    }
    if (entry.done) {
        entry.done(outcome);
    }
    startNext();
}

std::string LineQueue::rejectionSummary() const {
    std::string text = rejections_.total() == 0 ? std::string() : rejections_.summary();
    if (unasked_ > 0) {
        text += (text.empty() ? "" : ", ") + std::string("unasked ") + std::to_string(unasked_);
    }
    return text.empty() ? "none" : text;
}

}  // namespace app
