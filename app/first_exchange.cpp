/*
 * Holds one wake-and-read conversation with the controller over an open port, driven by the event
 * loop. start() arms the port to notify the endpoint on each newline, and sendRequest() writes SUB
 * and then a read of the live block. receiveMessage() collects and checks each reply line; a live
 * reply of the right size sets how many settings words the second request asks for. The
 * single-shot timer resends the current request until the tries run out. finish() stops the timer
 * and hands the result to the callback, and Step::Finished then makes late messages and timeouts
 * do nothing.
 */
#include "app/first_exchange.h"

#include "datalog/live_values.h"
#include "modbus/reply_collector.h"
#include "modbus/request_frames.h"
#include "settings/settings_image.h"

namespace app {

namespace {

using datalog::kLiveFirstRegister;
using datalog::kLiveRegisterCount;
using settings::kSettingsFirstRegister;
// A line may be lost or rejected; each request is tried this many times.
constexpr int kAttempts = 3;

}  // namespace

FirstExchange::FirstExchange(serial::SerialPort& port, int deviceAddress, int replyTimeoutMs)
    : port_(port), deviceAddress_(deviceAddress), endpoint_(*this) {
    replyTimer_.setSingleShot(true);
    replyTimer_.setInterval(replyTimeoutMs);
    QObject::connect(&replyTimer_, &QTimer::timeout, [this] { onTimeout(); });
}

void FirstExchange::start(std::function<void(const Result&)> done) {
    done_ = std::move(done);
    step_ = Step::Live;
    attempts_ = 0;
    port_.clear();
    // Notification is set up before any request goes out, so the first reply line raises a
    // message.
    if (!port_.arm(serial::CommWaitRequest::notifyWindow(endpoint_.handle()).onEventChar('\n'))) {
        finish(false, "The comm thread could not be started.");
        return;
    }
    sendRequest();
}

void FirstExchange::sendRequest() {
    // attempts_ counts tries of the current request; start() and each accepted reply reset it, so
    // the limit holds per request.
    ++attempts_;
    char request[18];
    const bool live = step_ == Step::Live;
    const int first = live ? kLiveFirstRegister : kSettingsFirstRegister;
    const int count = live ? kLiveRegisterCount : result_.settingsWordCount;
    // A nonzero return from the builder is reported as an address out of range.
    if (modbus::buildReadRequest(deviceAddress_, first, count, request) != 0) {
        finish(false, "The device address must be 0 to 255.");
        return;
    }
    // The wake-up byte goes alone, just ahead of the request.
    if (port_.write(std::string(1, modbus::kSub)) != 1 || port_.write(request) < 0) {
        finish(false, "The request could not be written to the port.");
        return;
    }
    // Restarted on each send; only an accepted reply or finish() stops it, and otherwise
    // onTimeout() resends or gives up.
    replyTimer_.start();
}

void FirstExchange::receiveMessage(const platform::Message& message) {
    if (message.id != platform::WM_COMMNOTIFY || step_ == Step::Finished) {
        return;
    }
    // A notification with no event mask while the line is down is taken as a hang-up.
    if (message.wParam == 0 && port_.lineDown()) {
        finish(false, "The line hung up (was the adapter unplugged?).");
        return;
    }
    modbus::collectReply(port_, reply_);
    port_.clear();
    const auto reply = modbus::acceptReadReply(reply_, deviceAddress_, result_.rejections);
    const bool live = step_ == Step::Live;
    const int expectedWords = live ? kLiveRegisterCount : result_.settingsWordCount;
    // Re-armed after every message, accepted or not, so the next line raises another message.
    port_.arm(serial::CommWaitRequest::notifyWindow(endpoint_.handle()).onEventChar('\n'));
    if (!reply || static_cast<int>(reply->words.size()) != expectedWords) {
        // Not the block asked for: wait for the timer to ask again.
        return;
    }
    replyTimer_.stop();
    attempts_ = 0;
    if (live) {
        result_.live = reply->words;
        // The size of the settings block depends on the software version word in the live block.
        result_.settingsWordCount =
            settings::settingsWordCountFor(result_.live[datalog::reg::kSoftwareVersion]);
        step_ = Step::Settings;
        sendRequest();
    } else {
        result_.settings = reply->words;
        finish(true, {});
    }
}

void FirstExchange::onTimeout() {
    if (step_ == Step::Finished) {
        return;
    }
    // With three attempts, a request is sent once and resent twice; at the third timeout attempts_
    // is 3 and the exchange ends.
    if (attempts_ < kAttempts) {
        sendRequest();
        return;
    }
    finish(false, "The controller did not answer.");
}

void FirstExchange::finish(bool ok, const std::string& error) {
    // Marked finished before the callback runs, so a message or timeout that arrives during or
    // after it is ignored.
    step_ = Step::Finished;
    replyTimer_.stop();
    result_.ok = ok;
    result_.error = error;
    if (done_) {
        done_(result_);
    }
}

}  // namespace app
