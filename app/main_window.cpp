/*
 * Builds and runs the main window: the live link, the sample log, the playback session, the menu,
 * the status bar and the monitor view whose paint callback composes the display. Every command,
 * whether from a menu, a key or a posted message, goes through one command table keyed by id. The
 * view's callback takes a fresh snapshot of the link's state on each paint, so painting never
 * reads registers mid-change. Closing asks first, then disconnects, finishes the history and
 * queues the quit.
 */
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
#include "app/link/change_marks.h"
#include "app/main_menu.h"
#include "app/monitor_view.h"
#include "app/tool_commands.h"
#include "app/tools/history_keeper.h"
#include "dialogs/comm_settings_dialog.h"
#include "dialogs/message_box.h"
#include "dialogs/playback_dialog.h"
#include "dialogs/port_properties_dialog.h"
#include "platform/folders.h"
#include "resources/pictures.h"
#include "resources/texts.h"
#include "serial/comm_config.h"

namespace app {

namespace {

using dialogs::BoxButtons;
using dialogs::BoxIcon;

void messageBox(QWidget* owner, const std::string& text, const std::string& caption, BoxIcon icon) {
    dialogs::showMessageBox({owner, text, caption, icon, BoxButtons::Ok});
}

// std::_Exit skips atexit handlers and static destructors and need not flush stdio, so all C
// streams are flushed first.
void endProcessNow(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

// Members are built in their declaration order, and display_ comes before playbackChart_, so
// display_.chart() is ready here. The gauge lambdas use status_, which is only set in the body, so
// they must not run before it.
MainWindow::MainWindow(serial::SerialPort& port, const Clock& clock)
    : link_(port, clock),
      endpoint_(*this),
      log_(clock),
      playbackChart_(display_.chart()),
      playbackGauges_(
          [this](const datalog::LiveRegisters& r) { link_.showRecordedSample(r); },
          [this](const std::string& text) { status_->setText(1, QString::fromStdString(text)); }),
      playback_(playbackChart_, playbackGauges_),
      playbackRunner_([](QDialog& dialog) { dialog.exec(); }),
      exitHandler_(endProcessNow),
      quitHandler_([] { QCoreApplication::exit(0); }) {
    setWindowTitle(resources::kMainWindowTitle);
    setWindowIcon(resources::appIcon());
    setFocusPolicy(Qt::StrongFocus);
    // Ids are looked up when an item fires, so building the menu before the command table is fine.
    actions_ = buildMainMenu(*menuBar(), [this](int id) { command(id); });
    buildCommands();

    status_ = std::make_unique<StatusParts>(*statusBar());
    status_->setText(0, "KFR22 S/N :");
    status_->setText(1, "Software Ver :");

    // Each compose copies the live registers and the display-scaled settings into FrameInputs;
    // shownSettings_ keeps the scaled copy from the last paint.
    view_ = new MonitorView(this, [this](platform::Canvas& canvas, int width, int height) {
        FrameInputs inputs;
        inputs.live = link_.state().liveRegisters;
        shownSettings_ = displayScale_.applyTo(link_.image().words());
        inputs.settingsImage = shownSettings_;
        inputs.zoomView = zoomView_;
        inputs.playbackActive = playbackActive_;
        inputs.calendarSeconds = link_.clock().now().calendarSeconds;
        inputs.keptFrame = view_->composingOnKeptFrame();
        return display_.compose(canvas, width, height, inputs);
    });
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->setToolTipSource([this](int x, int y) { return display_.markerTooltipAt(x, y); });
    setCentralWidget(view_);
    playback_.setChangeMarkSource(
        [](const std::string& path) { return journalMarksFor(path, platform::journalFolder()); });
    listenToLink();
    // The history's notes take the place of the default notice until a link note takes precedence.
    history_ = std::make_unique<HistoryKeeper>(link_, HistoryKeeper::defaultOptions(),
                                               [this](const std::string& text) {
                                                   historyNote_ = text;
                                                   showNotice();
                                               });
    linkStatus_.set(link_.phase(), link_.clock().now(), "starting");
    showNotice();
}

MainWindow::~MainWindow() = default;

QAction* MainWindow::action(int id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

void MainWindow::receiveMessage(const platform::Message& message) {
    if (message.id == platform::kCommandMessage) {
        // Only the low 16 bits carry the command id, so a code of 0x10005 runs command 5.
        command(static_cast<int>(message.code & 0xFFFF));
    }
}

void MainWindow::postCommand(int id) {
    platform::postMessage(handle(), platform::kCommandMessage, static_cast<std::uintptr_t>(id), 0);
}

void MainWindow::showNotice() {
    // Precedence runs link note, then history note, then reconnect note, then the default notice;
    // with only a reconnect note set, that note is shown.
    std::string notice = reconnectNote_.empty() ? resources::kStatusNotice : reconnectNote_;
    if (!linkNote_.empty()) {
        notice = linkNote_;
    } else if (!historyNote_.empty()) {
        notice = historyNote_;
    }
    status_->setText(StatusParts::kNoticePart,
                     QString::fromStdString(noticeText(linkStatus_, log_.statusText(), notice)));
}

void MainWindow::refreshDisplay() {
    view_->update();
}

void MainWindow::buildCommands() {
    commands_.add(cmd::kConnect, [this] { connectController(); });
    commands_.add(cmd::kDisconnect, [this] { link_.disconnect(); });
    commands_.add(cmd::kLogEnable, [this] { setLogging(true); });
    commands_.add(cmd::kLogDisable, [this] { setLogging(false); });
    // The history is finished first, because the default exit handler ends the process at once
    // without running destructors.
    commands_.add(cmd::kExit, [this] {
        history_->finish();
        exitHandler_(0);
    });
    // The zoom commands only set the flag; the next compose reads it.
    commands_.add(cmd::kZoomIn, [this] { zoomView_ = true; });
    commands_.add(cmd::kZoomOut, [this] { zoomView_ = false; });
    commands_.add(cmd::kCommPort, [this] { changeCommPort(); });
    commands_.add(cmd::kPlayBack, [this] { playBack(); });
    commands_.add(cmd::kCommPortProperties, [this] { showPortProperties(); });
    commands_.add(cmd::kScalingSetting, [this] {
        // The view is repainted only when the scaling dialog reports a change.
        if (displayScale_.edit(this, link_.image().words())) {
            view_->update();
        }
    });
    registerTools(commands_, *this);
}

void MainWindow::command(int id) {
    commands_.run(id);
}

void MainWindow::connectController() {
    // Leaving playback and clearing the chart come before connecting, so no recorded points mix
    // with new live ones.
    playbackActive_ = false;
    display_.clearChart();
    status_->setText(0, QString("KFR22 S/N :%1").arg(link_.image().serialNumber()));
    if (!link_.connect()) {
        // Say why now; no polling and no watchdog run without a port.
        messageBox(this, link_.openFailureText(), "Notice", BoxIcon::Warning);
    }
    view_->update();
}

void MainWindow::setLogging(bool enabled) {
    log_.setEnabled(enabled);
    action(cmd::kLogEnable)->setChecked(enabled);
    action(cmd::kLogDisable)->setChecked(!enabled);
}

void MainWindow::changeCommPort() {
    // Monitoring goes on while the dialog is up; Cancel leaves it as it was.
    dialogs::CommSettingsDialog dialog(this, {link_.portName(), link_.deviceAddress()});
    // A cancelled dialog, or one with no settings, leaves the port, the address and the connection
    // untouched.
    if (dialog.exec() != QDialog::Accepted || !dialog.settings()) {
        return;
    }
    link_.setPortName(dialog.settings()->portName);
    link_.setDeviceAddress(dialog.settings()->deviceAddress);
    // The new port and address are stored on the link before it disconnects, so the reconnect
    // below opens the new port; they are then saved to the comm config file.
    link_.disconnect();
    showPortProperties();
    serial::writePortSettings(serial::commConfigPath(), link_.portName(), link_.deviceAddress());
    playbackActive_ = false;
    display_.clearChart();
    if (link_.connect()) {
        return;
    }
    std::string text = "Connection failed.";
    // The open-failure details are added only when permission was denied; other failures show just
    // the short text.
    if (link_.port().lastOpenFailure() == serial::OpenFailure::PermissionDenied) {
        text += "\n\n" + link_.openFailureText();
    }
    messageBox(nullptr, text, "Communication Timeout", BoxIcon::None);
}

void MainWindow::playBack() {
    // The chart now shows the recording until Connect brings live values
    // back; the log file is closed after every sample already.
    playbackActive_ = true;
    // The link is told of playback before the dialog runs, and the repaint callback refreshes the
    // view while playback steps.
    link_.playBack();
    dialogs::PlaybackDialog dialog(this, playback_, playbackFolder_, [this] { view_->update(); });
    playbackRunner_(dialog);
}

void MainWindow::showPortProperties() {
    serial::PortConfig config(link_.portName());
    dialogs::PortPropertiesDialog dialog(this, config, link_.port().devicePath());
    dialog.exec();  // the platform's settings are fixed; the result is not applied
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // After a confirmed close, a later close event is accepted without asking again.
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
    // The link is disconnected and the history finished before the working copy is removed.
    link_.disconnect();
    history_->finish();
    // The working copy lives only while the program runs.
    std::remove(platform::settingsWorkingCopyPath().c_str());
    // The quit is queued, so it runs only after this close event returns and the window can go.
    QMetaObject::invokeMethod(
        this, [this] { quitHandler_(); }, Qt::QueuedConnection);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Mapped keys post their command rather than run it, so it runs after the key event returns;
    // Escape is treated like Exit.
    static const std::map<int, int> kKeys = {{Qt::Key_F2, cmd::kCalibrationData},
                                             {Qt::Key_F3, cmd::kValveSettings},
                                             {Qt::Key_F4, cmd::kUploadSettings},
                                             {Qt::Key_F5, cmd::kDownloadSetting},
                                             {Qt::Key_Escape, cmd::kExit}};
    const auto found = kKeys.find(event->key());
    if (found == kKeys.end()) {
        // Keys without a command go to QMainWindow's usual handling.
        QMainWindow::keyPressEvent(event);
        return;
    }
    postCommand(found->second);
}

}  // namespace app
