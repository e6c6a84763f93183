#pragma once

#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "app/link/clock.h"
#include "modbus/line_gatherer.h"
#include "modbus/transaction.h"
#include "platform/messages.h"
#include "serial/serial_port.h"

namespace app {

// The one reader of the serial line. Every exchange with the controller, the
// monitoring cycle's polls and the tools' reads, writes and store commands
// alike, goes through this queue: one request at a time, each sent once and
// waited for until its reply decides it or its deadline passes. Requests
// from tools go before the next poll, so a write waits at most for the
// exchange under way. The queue arms the comm thread for itself and gathers
// reply lines whole; a line that is not the answer to the request under way
// is turned away and counted.
class LineQueue : public platform::MessageReceiver {
  public:
    using Done = std::function<void(const modbus::TransactionOutcome&)>;
    // Who queued a request, so a tool that closes can take its requests back.
    using Owner = const void*;

    struct Request {
        modbus::Transaction transaction;
        // A lone SUB byte goes first, to wake a controller that may sleep.
        bool wakeUpByte = false;
    };

    LineQueue(serial::SerialPort& port, const Clock& clock);
    ~LineQueue() override;
    LineQueue(const LineQueue&) = delete;
    LineQueue& operator=(const LineQueue&) = delete;

    // Queues a request behind the exchange under way and the requests queued
    // before it. `done` is called once with the outcome: at once when the
    // request cannot be sent (the port is closed, the frame cannot be built).
    void submit(Request request, Done done, Owner owner = nullptr);
    // The monitoring cycle's poll: it goes when the line is free and no other
    // request waits. A poll not yet sent is replaced by a newer one.
    void offerPoll(Request request, Done done);
    bool pollWaiting() const { return poll_.has_value(); }

    // Takes back the requests of `owner` not yet sent (their callbacks are
    // not called) and forgets the callback of the one under way. Returns how
    // many were taken back.
    int forget(Owner owner);
    // Every request not yet sent ends NotSent with `why`; the one under way
    // ends too (the port was closed or lost).
    void dropAll(const std::string& why);

    bool idle() const { return !current_ && queue_.empty() && !poll_; }
    // Requests waiting to be sent (polls not counted).
    std::size_t waiting() const { return queue_.size(); }
    // True while the exchange under way is a poll.
    bool polling() const { return current_ && current_->poll; }

    // Whether the echo of a write of `value` to `reg` came after that write
    // had been given up on since the last ask; asking clears it.
    bool takeLateEcho(int reg, std::int32_t value);

    // Called on the GUI thread when the comm thread reports a hang-up.
    void setHangUpHandler(std::function<void()> handler) { hangUp_ = std::move(handler); }
    // Called whenever the controller answered a request (confirmed, refused
    // or echoed otherwise): it is alive.
    void setAnswerHandler(std::function<void()> handler) { answered_ = std::move(handler); }
    // Why nothing can be sent while the port is closed ("the line COM2 was
    // lost"), for the requests refused meanwhile; empty: "the port is not
    // open".
    void setUnavailableReason(std::string why) { unavailable_ = std::move(why); }

    // Lines turned away, by kind, over the life of the queue.
    const modbus::RejectionCounters& rejections() const { return rejections_; }
    // Lines that came while no request was waiting for one.
    std::uint64_t unasked() const { return unasked_; }
    // For a tooltip: "bad checksum 2, unasked 1", or "none".
    std::string rejectionSummary() const;

    // Ends the wait of a request whose deadline has passed. A timer calls
    // it; tests call it after moving their clock.
    void checkDeadline();

    void receiveMessage(const platform::Message& message) override;
    platform::WindowHandle handle() const { return endpoint_.handle(); }

  private:
    struct Entry {
        Request request;
        Done done;
        Owner owner = nullptr;
        bool poll = false;
    };

    void startNext();
    bool send(Entry& entry);
    void takeLines();
    void finishCurrent(const modbus::TransactionOutcome& outcome);
    void noteTurnedAway(const modbus::ReplyText& line);
    void arm();

    serial::SerialPort& port_;
    const Clock& clock_;
    platform::WindowEndpoint endpoint_;
    QTimer deadlineTimer_;
    modbus::LineGatherer gatherer_;
    std::deque<Entry> queue_;
    std::optional<Entry> poll_;
    std::optional<Entry> current_;
    // The frame of the last write given up on for want of an echo, and
    // whether its echo came after all.
    std::string expiredWriteFrame_;
    int expiredReg_ = -1;
    std::int32_t expiredValue_ = 0;
    bool lateEchoSeen_ = false;
    std::function<void()> hangUp_;
    std::function<void()> answered_;
    std::string unavailable_;
    modbus::RejectionCounters rejections_;
    std::uint64_t unasked_ = 0;
    bool starting_ = false;
};

}  // namespace app
