#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/command_ids.h"
#include "app/link/line_events.h"
#include "app/monitor_view.h"
#include "app/poll_period.h"
#include "app/tools/tools.h"
#include "dialogs/comm_settings_dialog.h"
#include "dialogs/message_box.h"
#include "dialogs/playback_dialog.h"
#include "dialogs/port_properties_dialog.h"
#include "modbus/reply_collector.h"
#include "modbus/request_frames.h"
#include "platform/folders.h"
#include "resources/menu_resource.h"
#include "resources/pictures.h"
#include "resources/texts.h"
#include "serial/comm_config.h"
#include "settings/settings_file.h"

namespace app {

namespace {

using dialogs::BoxButtons;
using dialogs::BoxIcon;

void messageBox(QWidget* owner, const std::string& text, const std::string& caption, BoxIcon icon) {
    dialogs::showMessageBox({owner, text, caption, icon, BoxButtons::Ok});
}

void endProcessNow(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

MainWindow::MainWindow(serial::SerialPort& port, const Clock& clock)
    : port_(port),
      clock_(clock),
      endpoint_(*this),
      line_(port, {[this] { lendLine(); }, [this] { postCommand(cmd::kConnect); }}),
      portWait_(clock, platform::portLinkFolder(), [this] { portCameBack(); }),
      log_(clock),
      playbackChart_(display_.chart()),
      playbackGauges_(
          [this](const datalog::LiveRegisters& r) { cycle_.showRecordedSample(r); },
          [this](const std::string& text) { status_->setText(1, QString::fromStdString(text)); }),
      playback_(playbackChart_, playbackGauges_),
      playbackRunner_([](QDialog& dialog) { dialog.exec(); }),
      exitHandler_(endProcessNow),
      quitHandler_([] { QCoreApplication::exit(0); }) {
    setWindowTitle(resources::kMainWindowTitle);
    setWindowIcon(resources::appIcon());
    setFocusPolicy(Qt::StrongFocus);
    buildMenu();
    buildCommands();

    status_ = std::make_unique<StatusParts>(*statusBar());
    status_->setText(0, "KFR22 S/N :");
    status_->setText(1, "Software Ver :");
    showLink(LinkStatus::State::Connecting);
    refreshRejectionTip();

    view_ = new MonitorView(this, [this](platform::Canvas& canvas, int width, int height) {
        FrameInputs inputs;
        inputs.live = &cycle_.state().liveRegisters;
        shownSettings_ = displayScale_.applyTo(cycle_.state().settingsImage);
        inputs.settingsImage = &shownSettings_;
        inputs.zoomView = zoomView_;
        inputs.playbackActive = playbackActive_;
        inputs.showPlaybackPosition = [this] { playback_.showPosition(); };
        inputs.calendarSeconds = clock_.now().calendarSeconds;
        inputs.keptFrame = view_->composingOnKeptFrame();
        return display_.compose(canvas, width, height, inputs);
    });
    view_->setFocusPolicy(Qt::StrongFocus);
    setCentralWidget(view_);

    // The watchdog counts from the start of the program.
    cycle_.restartWatchdog(clock_.processMs());
    connect(&pollTimer_, &QTimer::timeout, this, [this] { pollTick(); });
    pollTimer_.start(pollPeriodMs(kFirstPollPeriodMs));
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenu() {
    for (const resources::MenuPopup& popup : resources::mainMenu()) {
        QMenu* menu = menuBar()->addMenu(popup.title);
        QMenu* submenu = nullptr;
        const char* submenuTitle = nullptr;
        for (const resources::MenuEntry& entry : popup.entries) {
            if (entry.id == 0) {
                menu->addSeparator();
                continue;
            }
            QMenu* target = menu;
            if (entry.submenu != nullptr) {
                if (submenu == nullptr || submenuTitle != entry.submenu) {
                    submenu = menu->addMenu(entry.submenu);
                    submenuTitle = entry.submenu;
                }
                target = submenu;
            }
            QAction* action = target->addAction(entry.text);
            action->setData(entry.id);
            if (entry.submenu != nullptr) {
                action->setCheckable(true);
                action->setChecked(entry.checked);
            }
            const int id = entry.id;
            connect(action, &QAction::triggered, this, [this, id] { command(id); });
            actions_[id] = action;
        }
    }
}

QAction* MainWindow::action(int id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

void MainWindow::receiveMessage(const platform::Message& message) {
    switch (message.id) {
        case platform::WM_COMMNOTIFY:
            handleCommNotify();
            if (isHangUpNotice(message) && port_.lineDown()) {
                handleLineLost();
            }
            break;
        case kWatchdogExpiredMessage:
            handleCommTimeout();
            break;
        case platform::WM_COMMAND:
            command(static_cast<int>(message.wParam & 0xFFFF));
            break;
        default:
            break;
    }
}

void MainWindow::postCommand(int id) {
    platform::postMessage(handle(), platform::WM_COMMAND, static_cast<std::uintptr_t>(id), 0);
}

bool MainWindow::armForThisWindow() {
    return port_.arm(serial::CommWaitRequest::notifyWindow(handle()).onEventChar('\n'));
}

void MainWindow::portOpenedAtStart(bool open) {
    cycle_.setPortReady(open);
    if (!open) {
        pollTimer_.stop();
        portNotOpened();
    }
}

void MainWindow::portNotOpened() {
    if (portName_.empty()) {
        showLink(LinkStatus::State::NoPort, serial::noPortStatus());
        return;
    }
    // A port that is not there yet (the adapter not plugged in) is waited
    // for; other failures need the user.
    if (port_.lastOpenFailure() == serial::OpenFailure::NotFound) {
        portWait_.start(portName_, serial::PortWatcher::Wait::ForPresence);
        showLink(LinkStatus::State::WaitingForPort,
                 "waiting for " + portName_ + " to be plugged in");
        return;
    }
    showLink(LinkStatus::State::NoPort, portName_ + " could not be opened");
}

void MainWindow::portCameBack() {
    if (line_.lent()) {
        return;  // the tool's hand-back runs Connect
    }
    if (!openAndPoll()) {
        // Not ready yet (a node that is going away, permissions still being
        // set): look again in a second, without a box.
        portWait_.start(portName_, serial::PortWatcher::Wait::ForPresence);
        showLink(
            LinkStatus::State::WaitingForPort,
            "waiting for " + portName_ + " to open (" +
                serial::describeOpenFailure(port_.lastOpenFailure(), portName_, port_.devicePath())
                    .substr(0, 80) +
                ")");
        return;
    }
    reconnectNote_ = "Reconnected to " + portName_ + " at " + timeOfDay(clock_.now());
}

void MainWindow::lendLine() {
    pollTimer_.stop();
    portWait_.stop();
    showLink(LinkStatus::State::ToolHoldsLine, "the line is lent to " + line_.borrower());
}

void MainWindow::showLink(LinkStatus::State state, const std::string& detail) {
    if (state != LinkStatus::State::Live) {
        reconnectNote_.clear();
    }
    if (state == LinkStatus::State::Live && link_.state() == LinkStatus::State::Connecting &&
        !reconnectNote_.empty()) {
        // One line on stderr per reconnect, for soak runs to time them.
        std::fprintf(
            stderr, "flowdeck: live again on %s at %.3f\n", portName_.c_str(),
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    }
    link_.set(state, clock_.now(), detail);
    const std::string notice = reconnectNote_.empty() ? resources::kStatusNotice : reconnectNote_;
    status_->setText(2, QString::fromStdString(noticeText(link_, log_.statusText(), notice)));
}

void MainWindow::storeConfirmedWord(int word, std::int32_t value) {
    cycle_.storeConfirmedWord(word, value);
}

std::unique_ptr<LineLease> MainWindow::borrowLine(const std::string& tool, std::string& refusal) {
    return line_.borrow(tool, refusal);
}

bool MainWindow::controllerConnected() const {
    return port_.isOpen() && cycle_.state().portReady && settingsSinceConnect_;
}

bool MainWindow::readingSettings() const {
    return port_.isOpen() && cycle_.state().portReady && pollTimer_.isActive() &&
           !settingsSinceConnect_;
}

void MainWindow::refreshDisplay() {
    view_->update();
}

void MainWindow::expectReadBack(const std::string& tool,
                                const std::map<int, std::int32_t>& confirmed) {
    readBack_.expect(tool, confirmed);
}

bool MainWindow::refuseWhileLent() {
    if (!line_.lent()) {
        return false;
    }
    messageBox(this, line_.busyText(), "Notice", BoxIcon::Information);
    return true;
}

void MainWindow::pollTick() {
    if (!port_.isOpen() || line_.lent()) {
        // Nothing to poll: no port, or a tool holds the line.
        pollTimer_.stop();
        return;
    }
    const PollRequest poll = cycle_.tick(clock_.processMs());
    if (poll.wakeUpByte) {
        port_.write(std::string(1, modbus::kSub));
    }
    if (!poll.request.empty()) {
        port_.write(poll.request);
    }
    if (poll.watchdogExpired) {
        platform::postMessage(handle(), kWatchdogExpiredMessage, 0, 0);
    }
}

void MainWindow::handleCommNotify() {
    if (!cycle_.state().portReady) {
        messageBox(this, "Communication timeout.", "COMMNOTIFY Notice", BoxIcon::Warning);
        return;
    }
    // A failed write leaves the stream failed; clear it so the reply is read.
    port_.clear();
    modbus::collectReply(port_, reply_);
    port_.clear();

    const ReplyOutcome outcome = cycle_.handleReply(reply_, clock_.processMs());
    const MonitorState& state = cycle_.state();
    if (outcome.settingsPhaseEnded) {
        settingsSinceConnect_ = true;
        settings::writeSettingsFile(platform::settingsWorkingCopyPath(), state.settingsImage,
                                    state.settingsWordCount);
        const std::string differences =
            readBack_.check(state.settingsImage, state.settingsWordCount);
        if (!differences.empty()) {
            messageBox(this, differences, "Warning", BoxIcon::Warning);
        }
    }
    if (outcome.stored == ReplyOutcome::Stored::Settings) {
        displayScale_.reset();  // the valve's own flow scale again
        status_->setText(0, QString::fromStdString(outcome.serialNumberText));
        status_->setText(1, QString::fromStdString(outcome.softwareVersionText));
    }
    if (outcome.handled) {
        const datalog::ClockReading now = clock_.now();
        status_->setText(3, QString::fromStdString(statusTimeText(
                                now.year, now.month, now.day, now.hour, now.minute, now.second)));
        // The file's hour and the status bar's time come from one reading.
        log_.file(now, state);
        showLink(LinkStatus::State::Live);
        if (!playbackActive_) {
            display_.addLivePoint(state.liveRegisters, state.settingsImage, now.calendarSeconds);
        }
    }
    refreshRejectionTip();
    view_->refresh();
    armForThisWindow();
}

void MainWindow::handleLineLost() {
    // The line hung up (a USB adapter pulled out): no reply can come, so say
    // so now instead of waiting for the watchdog.
    // It is watched for and reconnected by itself when it comes back.
    pollTimer_.stop();
    // Any device at the path counts; opening it tells a dead node from a
    // new one (a replugged adapter may come back as the very same node).
    portWait_.start(portName_, serial::PortWatcher::Wait::ForPresence);
    showLink(
        LinkStatus::State::WaitingForPort,
        "the line " + portName_ + " hung up (adapter unplugged?); waiting for it to come back");
    view_->update();
}

void MainWindow::handleCommTimeout() {
    if (!pollTimer_.isActive()) {
        return;  // polling already stopped: a late expiry says nothing twice
    }
    pollTimer_.stop();
    showLink(LinkStatus::State::TimedOut);
    messageBox(this, "Communication Time-Out", "Warning", BoxIcon::Warning);
    view_->update();
}

void MainWindow::refreshRejectionTip() {
    status_->setToolTip(
        3, QString::fromStdString("Reply lines turned away: " + cycle_.rejectionSummary()));
}

void MainWindow::buildCommands() {
    commands_.add(cmd::kConnect, [this] { connectController(); });
    commands_.add(cmd::kDisconnect, [this] { disconnectController(); });
    commands_.add(cmd::kLogEnable, [this] { setLogging(true); });
    commands_.add(cmd::kLogDisable, [this] { setLogging(false); });
    commands_.add(cmd::kExit, [this] { exitHandler_(0); });
    commands_.add(cmd::kZoomIn, [this] { zoomView_ = true; });
    commands_.add(cmd::kZoomOut, [this] { zoomView_ = false; });
    commands_.add(cmd::kCommPort, [this] { changeCommPort(); });
    commands_.add(cmd::kPlayBack, [this] { playBack(); });
    commands_.add(cmd::kCommPortProperties, [this] { showPortProperties(); });
    commands_.add(cmd::kScalingSetting, [this] {
        if (displayScale_.edit(this, cycle_.state().settingsImage)) {
            view_->update();
        }
    });
    registerTools(commands_, *this);
}

void MainWindow::command(int id) {
    commands_.run(id);
}

void MainWindow::connectController() {
    if (refuseWhileLent()) {
        return;
    }
    portWait_.stop();
    if (!openAndPoll()) {
        // Say why now; no polling and no watchdog run without a port.
        messageBox(
            this,
            serial::describeOpenFailure(port_.lastOpenFailure(), portName_, port_.devicePath()),
            "Notice", BoxIcon::Warning);
        portNotOpened();
    }
}

bool MainWindow::openAndPoll() {
    playbackActive_ = false;
    display_.clearChart();
    settingsSinceConnect_ = false;
    if (!line_.reopen(portName_)) {
        pollTimer_.stop();
        cycle_.setPortReady(false);
        view_->update();
        return false;
    }
    cycle_.setPortReady(true);
    armForThisWindow();
    // A new settings phase: the valve on the line may not be the one that
    // was there before, and its samples must be filed under its own number.
    cycle_.requestSettings();
    port_.write(std::string(1, modbus::kSub));
    status_->setText(
        0, QString("KFR22 S/N :%1").arg(cycle_.state().settingsImage[settings::kSerialNumberWord]));
    pollTimer_.start(pollPeriodMs(kPollPeriodMs));
    cycle_.restartWatchdog(clock_.processMs());
    showLink(LinkStatus::State::Connecting);
    platform::postMessage(handle(), platform::WM_COMMNOTIFY, 0, 0);
    return true;
}

void MainWindow::disconnectController() {
    if (refuseWhileLent()) {
        return;
    }
    pollTimer_.stop();
    portWait_.stop();
    port_.clear();
    if (port_.isOpen()) {
        port_.close();
    }
    showLink(LinkStatus::State::Disconnected);
}

void MainWindow::setLogging(bool enabled) {
    log_.setEnabled(enabled);
    action(cmd::kLogEnable)->setChecked(enabled);
    action(cmd::kLogDisable)->setChecked(!enabled);
}

void MainWindow::changeCommPort() {
    if (refuseWhileLent()) {
        return;
    }
    // Monitoring goes on while the dialog is up; Cancel leaves it as it was.
    dialogs::CommSettingsDialog dialog(this, {portName_, cycle_.state().deviceAddress});
    if (dialog.exec() != QDialog::Accepted || !dialog.settings()) {
        return;
    }
    pollTimer_.stop();
    portWait_.stop();
    portName_ = dialog.settings()->portName;
    cycle_.setDeviceAddress(dialog.settings()->deviceAddress);
    line_.reopen(portName_);
    showPortProperties();
    serial::writePortName(serial::commConfigPath(), portName_);
    if (port_.isOpen()) {
        cycle_.requestSettings();
        postCommand(cmd::kConnect);
        return;
    }
    cycle_.setPortReady(false);
    std::string text = "Connection failed.";
    if (port_.lastOpenFailure() == serial::OpenFailure::PermissionDenied) {
        text += "\n\n" +
                serial::describeOpenFailure(port_.lastOpenFailure(), portName_, port_.devicePath());
    }
    messageBox(nullptr, text, "Communication Timeout", BoxIcon::None);
}

void MainWindow::playBack() {
    if (refuseWhileLent()) {
        return;
    }
    // The chart now shows the recording until Connect brings live values
    // back; the log file is closed after every sample already.
    playbackActive_ = true;
    pollTimer_.stop();
    portWait_.stop();
    showLink(LinkStatus::State::PlayingBack);
    port_.clear();
    if (port_.isOpen()) {
        port_.close();
    }
    dialogs::PlaybackDialog dialog(this, playback_, playbackFolder_, [this] { view_->update(); });
    playbackRunner_(dialog);
}

void MainWindow::showPortProperties() {
    serial::PortConfig config(portName_);
    dialogs::PortPropertiesDialog dialog(this, config, port_.devicePath());
    dialog.exec();  // the platform's settings are fixed; the result is not applied
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (destroyed_) {
        event->accept();
        return;
    }
    const auto answer =
        dialogs::showMessageBox({nullptr, "Are you sure you want to close window?",
                                 "Confirm Window Close", BoxIcon::Question, BoxButtons::YesNo});
    if (answer != dialogs::BoxAnswer::Yes) {
        event->ignore();
        return;
    }
    destroyWindow();
    event->accept();
}

void MainWindow::destroyWindow() {
    destroyed_ = true;
    pollTimer_.stop();
    // The working copy lives only while the program runs.
    std::remove(platform::settingsWorkingCopyPath().c_str());
    QMetaObject::invokeMethod(
        this, [this] { quitHandler_(); }, Qt::QueuedConnection);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_F2:
            postCommand(cmd::kCalibrationData);
            break;
        case Qt::Key_F3:
            postCommand(cmd::kValveSettings);
            break;
        case Qt::Key_F4:
            postCommand(cmd::kUploadSettings);
            break;
        case Qt::Key_F5:
            postCommand(cmd::kDownloadSetting);
            break;
        case Qt::Key_Escape:
            postCommand(cmd::kExit);
            break;
        default:
            QMainWindow::keyPressEvent(event);
            break;
    }
}

}  // namespace app
