#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <cstdio>
#include <cstdlib>

#include "app/command_ids.h"
#include "app/monitor_view.h"
#include "dialogs/about_dialog.h"
#include "dialogs/comm_settings_dialog.h"
#include "dialogs/message_box.h"
#include "dialogs/playback_dialog.h"
#include "dialogs/port_properties_dialog.h"
#include "dialogs/scale_settings_dialog.h"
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
      log_([&clock] { return clock.now(); }),
      playbackChart_(display_.chart()),
      playbackGauges_(
          cycle_.state().liveRegisters,
          [this](const std::string& text) { status_->setText(1, QString::fromStdString(text)); }),
      playback_(playbackChart_, playbackGauges_),
      playbackRunner_([](QDialog& dialog) { dialog.exec(); }),
      exitHandler_(endProcessNow) {
    setWindowTitle(resources::kMainWindowTitle);
    setWindowIcon(resources::appIcon());
    setFocusPolicy(Qt::StrongFocus);
    buildMenu();

    status_ = std::make_unique<StatusParts>(*statusBar());
    status_->setText(0, "KFR22 S/N :");
    status_->setText(1, "Software Ver :");
    status_->setText(2, resources::kStatusNotice);
    refreshRejectionTip();

    view_ = new MonitorView(this, [this](platform::Canvas& canvas, int width, int height) {
        FrameInputs inputs;
        inputs.live = &cycle_.state().liveRegisters;
        inputs.settingsImage = &cycle_.state().settingsImage;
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
    pollTimer_.start(kFirstPollPeriodMs);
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
            if (message.wParam == 0 && message.lParam != 0 && port_.lineDown()) {
                handleLineLost();
            }
            break;
        case platform::WM_APP:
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

void MainWindow::pollTick() {
    const PollRequest poll = cycle_.tick(clock_.processMs());
    if (poll.wakeUpByte) {
        port_.write(std::string(1, modbus::kSub));
    }
    if (!poll.request.empty()) {
        port_.write(poll.request);
    }
    if (poll.watchdogExpired) {
        platform::postMessage(handle(), platform::WM_APP, 0, 0);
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
        settings::writeSettingsFile(platform::settingsWorkingCopyPath(), state.settingsImage,
                                    state.settingsWordCount);
    }
    if (outcome.stored == ReplyOutcome::Stored::Settings) {
        status_->setText(0, QString::fromStdString(outcome.serialNumberText));
        status_->setText(1, QString::fromStdString(outcome.softwareVersionText));
    }
    if (outcome.handled) {
        const datalog::ClockReading now = clock_.now();
        status_->setText(3, QString::fromStdString(statusTimeText(
                                now.year, now.month, now.day, now.hour, now.minute, now.second)));
        // The file's hour and the status bar's time come from one reading.
        log_.appendAt(now, state.serialNumber, state.liveRegisters, logEnabled_);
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
    pollTimer_.stop();
    messageBox(this,
               "The connection to the controller was lost: the serial port " + portName_ +
                   " hung up (was the adapter unplugged?).\nReconnect it, then choose Connect.",
               "Warning", BoxIcon::Warning);
    view_->update();
}

void MainWindow::handleCommTimeout() {
    pollTimer_.stop();
    messageBox(this, "Communication Time-Out", "Warning", BoxIcon::Warning);
    view_->update();
}

void MainWindow::refreshRejectionTip() {
    status_->setToolTip(
        3, QString::fromStdString("Reply lines turned away: " + cycle_.rejectionSummary()));
}

void MainWindow::command(int id) {
    switch (id) {
        case cmd::kConnect:
            connectController();
            break;
        case cmd::kDisconnect:
            disconnectController();
            break;
        case cmd::kLogEnable:
            setLogging(true);
            break;
        case cmd::kLogDisable:
            setLogging(false);
            break;
        case cmd::kExit:
            exitHandler_(0);
            break;
        case cmd::kZoomIn:
            zoomView_ = true;
            break;
        case cmd::kZoomOut:
            zoomView_ = false;
            break;
        case cmd::kCommPort:
            changeCommPort();
            break;
        case cmd::kPlayBack:
            playBack();
            break;
        case cmd::kCommPortProperties:
            showPortProperties();
            break;
        case cmd::kScalingSetting: {
            dialogs::ScaleSettingsDialog dialog(this, this, cycle_.state().settingsImage);
            dialog.exec();
            break;
        }
        case cmd::kAbout: {
            dialogs::AboutDialog dialog(this);
            dialog.exec();
            break;
        }
        default:
            // The Accel views and the Calibration tools are wired in by their
            // own windows; other ids do nothing.
            break;
    }
}

void MainWindow::connectController() {
    playbackActive_ = false;
    display_.clearChart();
    port_.clear();
    if (port_.isOpen()) {
        port_.close();
    }
    port_.open(serial::PortConfig(portName_));
    port_.write(std::string(1, modbus::kSub));
    status_->setText(
        0, QString("KFR22 S/N :%1").arg(cycle_.state().settingsImage[settings::kSerialNumberWord]));
    pollTimer_.start(kPollPeriodMs);
    cycle_.restartWatchdog(clock_.processMs());
    platform::postMessage(handle(), platform::WM_COMMNOTIFY, 0, 0);
}

void MainWindow::disconnectController() {
    pollTimer_.stop();
    port_.clear();
    if (port_.isOpen()) {
        port_.close();
    }
}

void MainWindow::setLogging(bool enabled) {
    logEnabled_ = enabled;
    action(cmd::kLogEnable)->setChecked(enabled);
    action(cmd::kLogDisable)->setChecked(!enabled);
}

void MainWindow::changeCommPort() {
    // The Disconnect runs as soon as events are handled, while the dialog is
    // up: polling stops and the port is let go before it is reopened.
    postCommand(cmd::kDisconnect);
    dialogs::CommSettingsDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted || !dialog.settings()) {
        return;
    }
    portName_ = dialog.settings()->portName;
    cycle_.state().deviceAddress = dialog.settings()->deviceAddress;
    port_.clear();
    if (port_.isOpen()) {
        port_.close();
    }
    port_.open(serial::PortConfig(portName_));
    showPortProperties();
    serial::writePortName(serial::commConfigPath(), portName_);
    if (port_.isOpen()) {
        cycle_.requestSettings();
        postCommand(cmd::kConnect);
        return;
    }
    std::string text = "Connection failed.";
    if (port_.lastOpenFailure() == serial::OpenFailure::PermissionDenied) {
        text += "\n\n" +
                serial::describeOpenFailure(port_.lastOpenFailure(), portName_, port_.devicePath());
    }
    messageBox(nullptr, text, "Communication Timeout", BoxIcon::None);
}

void MainWindow::playBack() {
    // The chart now shows the recording until Connect brings live values
    // back; the log file is closed after every sample already.
    playbackActive_ = true;
    pollTimer_.stop();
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
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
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
