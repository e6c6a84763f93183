// The main window's answers to the link's events: each sample (status bar
// time, the hourly log, the chart's newest point), each phase change and
// settings read, each confirmed write (a change marker) and the link's notes.
#include <QStatusBar>
#include <cstdio>

#include "app/link/change_marks.h"
#include "app/main_window.h"
#include "app/monitor_view.h"
#include "dialogs/message_box.h"

namespace app {

namespace {

// A warning box over the window, with OK.
void warnOver(QWidget* window, const std::string& text) {
    dialogs::showMessageBox(
        {window, text, "Warning", dialogs::BoxIcon::Warning, dialogs::BoxButtons::Ok});
}

}  // namespace

void MainWindow::listenToLink() {
    sampleSubscription_ =
        link_.sampled.listen([this](const datalog::ClockReading& now) { sampled(now); });
    phaseSubscription_ =
        link_.phaseChanged.listen([this](const PhaseChange& change) { phaseChanged(change); });
    subscriptions_.push_back(link_.settingsRead.listen([this] { settingsRead(); }));
    warningSubscription_ =
        link_.warning.listen([this](const std::string& text) { warnOver(this, text); });
    writeSubscription_ = link_.writeConfirmed.listen([this](const WriteReport& report) {
        if (const auto mark = changeMarkOf(report)) {
            display_.addChangeMarker(mark->label, mark->tooltip);
            view_->update();
        }
    });
    noteSubscription_ = link_.note.listen([this](const std::string& text) {
        linkNote_ = text;
        showNotice();
    });
}

void MainWindow::sampled(const datalog::ClockReading& now) {
    const MonitorState& state = link_.state();
    status_->setText(3, QString::fromStdString(statusTimeText(now)));
    // The file's hour and the status bar's time come from one reading.
    log_.file(now, state);
    if (!playbackActive_) {
        display_.addLivePoint(state.liveRegisters, link_.image().words(), now.calendarSeconds);
    }
    status_->setToolTip(
        3, QString::fromStdString("Reply lines turned away: " + link_.queue().rejectionSummary()));
    showNotice();
    view_->refresh();
}

void MainWindow::phaseChanged(const PhaseChange& change) {
    if (change.reconnectedAt) {
        reconnectNote_ =
            "Reconnected to " + link_.portName() + " at " + timeOfDay(*change.reconnectedAt);
    } else if (change.phase != LinkPhase::Live) {
        reconnectNote_.clear();
    }
    linkStatus_.set(change.phase, link_.clock().now(), change.notice);
    showNotice();
    view_->update();
    if (change.watchdogExpired) {
        warnOver(this, "Communication Time-Out");
    }
}

void MainWindow::settingsRead() {
    displayScale_.reset();  // the valve's own flow scale again
    status_->setText(0, QString("KFR22 S/N : %1").arg(link_.image().serialNumber()));
    char version[64];
    std::snprintf(version, sizeof version, "Software Ver : %.1f",
                  link_.state().softwareVersion() / 10.0);
    status_->setText(1, version);
    showNotice();
}

}  // namespace app
