/*
 * Sends a WriteRun step by step through the writer, pacing sends by the injected clock and a
 * single-shot timer. Each step's report goes to onReport(), which updates the image and callbacks
 * and then calls sendNext() again. end() hands the finished run to the callback.
 */
#include "app/link/run_driver.h"

#include <algorithm>

namespace app {

RunDriver::RunDriver(ValveWriter& writer, const Clock& clock, int paceMs)
    : writer_(writer), clock_(clock), paceMs_(paceMs) {
    paceTimer_.setSingleShot(true);
    QObject::connect(&paceTimer_, &QTimer::timeout, [this] { sendNext(); });
}

bool RunDriver::start(settings::WriteRun run, settings::SettingsImage& image, Callbacks callbacks) {
    if (running() || !run.refusal().empty()) {
        return false;
    }
    run_.emplace(std::move(run));
    image_ = &image;
    callbacks_ = std::move(callbacks);
    stopRequested_ = false;
    // Setting this one pace in the past makes the first step's wait zero, so it goes out at once.
    lastSentMs_ = clock_.processMs() - paceMs_;
    if (callbacks_.progress) {
        callbacks_.progress(0, run_->total());
    }
    sendNext();
    return true;
}

void RunDriver::stop() {
    if (!running()) {
        return;
    }
    stopRequested_ = true;
    if (!inFlight_) {
        paceTimer_.stop();
        run_->failed("not sent: the run was stopped");
        end();
    }
}

void RunDriver::sendNext() {
    if (!run_) {
        return;
    }
    const auto step = run_->next();
    if (!step) {
        end();
        return;
    }
    // With a pace of 200, a last send at 1000 and now 1150, the wait is 50 and the timer calls
    // sendNext() again then; the cap keeps the wait to one pace even if the clock moved back.
    const std::int64_t wait = lastSentMs_ + paceMs_ - clock_.processMs();
    if (wait > 0) {
        paceTimer_.start(static_cast<int>(std::min<std::int64_t>(wait, paceMs_)));
        return;
    }
    // The store step writes no settings word, so it has no previous value to pass.
    const std::optional<std::int32_t> before =
        step->store ? std::nullopt
                    : std::optional<std::int32_t>((*image_)[static_cast<std::size_t>(step->word)]);
    inFlight_ = true;
    lastSentMs_ = clock_.processMs();
    const settings::RunStep sending = *step;
    const bool accepted =
        writer_.write(step->reg, step->value, before,
                      [this, sending](const WriteReport& report) { onReport(sending, report); });
    if (!accepted) {
        // Another write holds the writer: nothing was sent for this word.
        inFlight_ = false;
        run_->failed("not sent: another write was still under way");
        end();
    }
}

void RunDriver::onReport(const settings::RunStep& step, const WriteReport& report) {
    inFlight_ = false;
    if (!run_) {
        return;
    }
    if (!report.confirmed()) {
        run_->failed(report.text());
        end();
        return;
    }
    run_->confirmed();
    // The store step updates neither the image nor the progress count.
    if (!step.store) {
        (*image_)[static_cast<std::size_t>(step.word)] = step.value;
        if (callbacks_.wordConfirmed) {
            callbacks_.wordConfirmed({step.word, step.value});
        }
        if (callbacks_.progress) {
            callbacks_.progress(run_->written(), run_->total());
        }
    }
    // A journal error ends the run only while steps remain; on the last step the run finishes
    // normally.
    if (!report.journalError.empty() && run_->next()) {
        run_->failed("not sent: " + report.journalError);
        end();
        return;
    }
    // A stop asked for while a write was in flight takes effect here, once that write's answer has
    // come.
    if (stopRequested_ && run_->next()) {
        run_->failed("not sent: the run was stopped");
        end();
        return;
    }
    sendNext();
}

void RunDriver::end() {
    paceTimer_.stop();
    if (!run_) {
        return;
    }
    // The run is moved out and reset before the callback, so running() is already false inside
    // `finished` and a new run may start from it.
    settings::WriteRun finished = std::move(*run_);
    run_.reset();
    if (callbacks_.finished) {
        callbacks_.finished(finished);
    }
}

}  // namespace app
