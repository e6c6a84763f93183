/*
 * Drives a LinkCycle over a real serial port. It opens and closes the port, offers the cycle's
 * polls to the LineQueue on a timer, feeds their outcomes back, and applies each CycleStep by
 * reporting phase changes, taking a completed settings read into image_, and signalling samples.
 * portWait_ watches for a missing or unplugged port and calls portCameBack, which opens it again.
 * Tools get ValveWriters that share the same queue; their write reports update both image_ and the
 * cycle's copy of the settings, and checkReadBack reads the block again to compare.
 */
#include "app/link/live_link.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "app/link/poll_period.h"
#include "app/link/read_back_check.h"
#include "platform/folders.h"
#include "serial/comm_config.h"
#include "settings/download_plan.h"
#include "settings/register_map.h"
#include "settings/settings_file.h"

namespace app {

LiveLink::LiveLink(serial::SerialPort& port, const Clock& clock)
    : port_(port),
      clock_(clock),
      queue_(port, clock),
      portWait_(clock, platform::portLinkFolder(), [this] { portCameBack(); }) {
    // A hang-up from the comm thread goes to lineLost. Any answer to any request, polls and tools'
    // alike, restarts the watchdog count.
    QObject::connect(&pollTimer_, &QTimer::timeout, [this] { pollTick(); });
    queue_.setHangUpHandler([this] { lineLost(); });
    queue_.setAnswerHandler([this] { cycle_.heardFrom(clock_.processMs()); });
}

LiveLink::~LiveLink() {
    pollTimer_.stop();
    portWait_.stop();
}

bool LiveLink::start() {
    return open(true);
}

bool LiveLink::connect() {
    return open(false);
}

// The order matters: stop watching and polling, end every queued request with a reason, close the
// port if it is open, and only then open it anew.
bool LiveLink::open(bool firstStart) {
    portWait_.stop();
    pollTimer_.stop();
    queue_.dropAll("the port was opened anew (Connect)");
    port_.clear();
    if (port_.isOpen()) {
        port_.close();
    }
    if (!port_.open(serial::PortConfig(portName_))) {
        // Only NotFound counts as missing and starts the watcher; any other failure leaves the
        // link Closed and unwatched.
        const bool missing = port_.lastOpenFailure() == serial::OpenFailure::NotFound;
        if (missing) {
            // An adapter not plugged in yet is waited for.
            portWait_.start(portName_, serial::PortWatcher::Wait::ForPresence);
        }
        const std::string why = missing ? "waiting for " + portName_ + " to be plugged in"
                                        : portName_ + " could not be opened: " + openFailureText();
        // Requests submitted while the port stays closed are refused with this reason.
        queue_.setUnavailableReason(why);
        apply(cycle_.portNotOpened(missing, why));
        return false;
    }
    // An empty reason restores the queue's default text for a closed port.
    queue_.setUnavailableReason({});
    // Whoever answers now may be another valve.
    image_.forget();
    apply(cycle_.portOpened(clock_.processMs(), firstStart));
    // A first start polls at kFirstPollPeriodMs; later opens poll at kPollPeriodMs, both passed
    // through pollPeriodMs.
    pollTimer_.start(pollPeriodMs(firstStart ? kFirstPollPeriodMs : kPollPeriodMs));
    // The first poll goes out at once instead of one period later.
    pollTick();
    return true;
}

std::string LiveLink::openFailureText() const {
    return serial::describeOpenFailure(port_.lastOpenFailure(), portName_, port_.devicePath());
}

// The timer stops first so no new poll is offered after dropAll. The reason is set before dropAll,
// so requests submitted afterwards are refused with the same text.
void LiveLink::closePort(const std::string& why) {
    pollTimer_.stop();
    queue_.setUnavailableReason(why);
    queue_.dropAll(why);
    port_.clear();
    if (port_.isOpen()) {
        port_.close();
    }
}

void LiveLink::disconnect() {
    portWait_.stop();
    closePort("the controller was disconnected (Action > Disconnect)");
    apply(cycle_.disconnected());
}

void LiveLink::playBack() {
    portWait_.stop();
    closePort("a recording is being played back; choose Connect to talk to the valve");
    apply(cycle_.playingBack());
}

void LiveLink::refusePort(const std::string& why) {
    closePort(why);
    apply(cycle_.portNotOpened(false, why));
}

void LiveLink::lineLost() {
    // No reply can come over a line that hung up (a USB adapter pulled
    // out): say so now instead of waiting for the watchdog, and watch for
    // the device to come back. A replugged adapter may come back as the
    // very same node; opening it tells a dead node from a new one.
    const CycleStep step = cycle_.hungUp(portName_);
    closePort("the line " + portName_ + " was lost (adapter unplugged?)");
    portWait_.start(portName_, serial::PortWatcher::Wait::ForPresence);
    apply(step);
}

void LiveLink::portCameBack() {
    if (open(false)) {
        // reconnecting_ makes apply report reconnectedAt_ once the cycle reaches Live again.
        reconnectedAt_ = clock_.now();
        reconnecting_ = true;
        return;
    }
    // Not ready yet (a node that is going away, permissions still being
    // set): look again in a second, without a box.
    portWait_.start(portName_, serial::PortWatcher::Wait::ForPresence);
    const std::string why =
        "waiting for " + portName_ + " to open (" + openFailureText().substr(0, 80) + ")";
    queue_.setUnavailableReason(why);
    apply(cycle_.portNotOpened(true, why));
}

void LiveLink::pollTick() {
    const CycleStep expired = cycle_.checkWatchdog(clock_.processMs());
    if (expired.phaseChanged) {
        pollTimer_.stop();
        apply(expired, true);
        return;
    }
    // At most one poll is out at a time: a new one is offered only when none is waiting and none
    // is under way.
    if (queue_.pollWaiting() || queue_.polling()) {
        return;  // the last poll is still out: no second one behind it
    }
    const auto poll = cycle_.nextPoll();
    if (!poll) {
        return;
    }
    const Poll::Block block = poll->block;
    // block is captured by value so the outcome is routed to the right handler. If the phase has
    // moved on by then, answered drops it.
    queue_.offerPoll({poll->transaction, poll->wakeUpByte},
                     [this, block](const modbus::TransactionOutcome& outcome) {
                         apply(cycle_.answered(block, outcome, clock_.processMs()));
                     });
}

void LiveLink::apply(const CycleStep& step, bool watchdog) {
    // A step is reported only when the phase changed or the notice differs, so repeating the same
    // notice is not reported again.
    if (step.phaseChanged || step.notice != notice_) {
        notice_ = step.notice;
        // TimedOut can also come from a refused settings read through answered, so the poll timer
        // is stopped here as well as in pollTick.
        if (phase() == LinkPhase::TimedOut) {
            pollTimer_.stop();
        }
        PhaseChange change;
        change.phase = phase();
        change.notice = notice_;
        change.watchdogExpired = watchdog;
        // Only the first arrival at Live after portCameBack carries the reconnect time; later
        // phase changes do not.
        if (phase() == LinkPhase::Live && reconnecting_) {
            reconnecting_ = false;
            change.reconnectedAt = reconnectedAt_;
            // One line on stderr per reconnect, for soak runs to time them.
            std::fprintf(
                stderr, "flowdeck: live again on %s at %.3f\n", portName_.c_str(),
                std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                    .count());
        }
        phaseChanged(change);
    }
    // settingsRead is signalled even when saving the working copy fails; saveWorkingCopy reports
    // that failure through note.
    if (step.settingsRead) {
        image_.takeRead(cycle_.settings(), cycle_.state().settingsWordCount);
        saveWorkingCopy();
        settingsRead();
    }
    if (step.sample) {
        sampled(clock_.now());
    }
}

void LiveLink::moveToAddress(int address) {
    setDeviceAddress(address);
    // The new address is used even when it cannot be written to the comm settings file; only a
    // note says so.
    if (!serial::writePortSettings(serial::commConfigPath(), portName_, address)) {
        note("The new device address " + std::to_string(address) + " could not be kept in " +
             serial::commConfigPath() + "; set it again under Setup > Comm Port after a restart.");
    }
}

std::unique_ptr<ValveWriter> LiveLink::writerFor(const std::string& tool) {
    // The serial number is read from the valve before the first write, so
    // the journal is always the valve's own, whatever the monitor last saw.
    auto writer = std::make_unique<ValveWriter>(
        queue_, clock_,
        ValveWriter::Config{tool, deviceAddress(), modbus::kWriteEchoTimeoutMs,
                            platform::journalFolder()});
    writer->setObserver([this](const WriteReport& report) { writeDecided(report); });
    return writer;
}

void LiveLink::writeDecided(const WriteReport& report) {
    // Of the writes to the save register, only a confirmed store command marks the image stored;
    // any other write there is ignored.
    if (report.reg == settings::kSaveDataRegister) {
        if (report.value == settings::kStoreCommand && report.confirmed()) {
            image_.stored();
            writeConfirmed(report);
        }
        return;
    }
    // A register outside the settings block leaves both copies of the settings alone.
    const auto word = settings::wordOfRegister(report.reg);
    if (!word) {
        return;
    }
    if (report.confirmed()) {
        image_.confirmed(*word, report.value);
        cycle_.storeConfirmedWord(*word, report.value);
        writeConfirmed(report);
        return;
    }
    // An undecided write marks the word unknown. When the report says what the valve holds, that
    // value goes into both image_ and the cycle.
    if (report.undecided()) {
        image_.unknown(*word);
        if (report.held) {
            image_.held(*word, *report.held);
            cycle_.storeConfirmedWord(*word, *report.held);
        }
    }
}

void LiveLink::checkReadBack(const std::string& tool,
                             const std::map<int, std::int32_t>& confirmed) {
    // There is nothing to compare when no write was confirmed or the image was never read.
    if (confirmed.empty() || !image_.known()) {
        return;
    }
    const int count = image_.wordCount();
    // The read-back goes through submit with the wake byte, so it runs ahead of the next poll.
    queue_.submit(
        {modbus::Transaction::read(deviceAddress(), settings::kSettingsFirstRegister, count,
                                   modbus::kDefaultReplyTimeoutMs),
         true},
        [this, tool, confirmed, count](const modbus::TransactionOutcome& outcome) {
            // A failed or wrong-size read-back only warns and leaves the image unchanged.
            if (outcome.result != modbus::TransactionResult::Confirmed ||
                outcome.words.size() != static_cast<std::size_t>(count)) {
                warning("The settings could not be read back after " + tool + " (" +
                        modbus::describe(outcome) +
                        "). What the valve holds is checked again at the next Connect.");
                return;
            }
            // The copy starts from the image's words, so any word past count keeps the image's
            // value.
            settings::SettingsImage readBack = image_.words();
            for (int k = 0; k < count; ++k) {
                readBack[static_cast<std::size_t>(k)] = outcome.words[static_cast<std::size_t>(k)];
            }
            ReadBackCheck check;
            check.expect(tool, confirmed);
            const std::string differences = check.check(readBack, count);
            // Each confirmed word whose read-back value differs from the image is recorded as held
            // with the valve's value; words at or past count are skipped.
            for (const auto& [word, value] : confirmed) {
                if (word < count && !settings::sameSetting(readBack[static_cast<std::size_t>(word)],
                                                           image_[word])) {
                    image_.held(word, readBack[static_cast<std::size_t>(word)]);
                }
            }
            if (!differences.empty()) {
                warning(differences);
            }
        });
}

bool LiveLink::saveWorkingCopy() {
    std::string error;
    const std::string path = platform::settingsWorkingCopyPath();
    if (settings::writeSettingsFile(path, image_.words(), image_.wordCount(), error)) {
        // An empty note clears any earlier failure message.
        note({});  // any earlier failure is over
        return true;
    }
    note("The working copy " + path + " could not be written (" + error +
         "). Nothing was sent to the valve; Flowdeck goes on with the settings it read.");
    return false;
}

void LiveLink::assumeSettingsRead(int serialNumber) {
    // Does nothing while the port is closed, so the cycle never goes Live without a line.
    if (!port_.isOpen()) {
        return;
    }
    cycle_.assumeSettingsRead(serialNumber);
    settings::SettingsImage words = image_.words();
    words[settings::word::kSerialNumber] = serialNumber;
    // The image takes the current words with the given serial number in place, sized to the
    // cycle's settingsWordCount.
    image_.takeRead(words, cycle_.state().settingsWordCount);
    notice_.clear();
    // The timer restarts at the normal period; no poll is sent until its first tick.
    pollTimer_.start(pollPeriodMs(kPollPeriodMs));
}

}  // namespace app
