#pragma once

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/clock.h"
#include "app/command_table.h"
#include "app/display_scale.h"
#include "app/link/line_owner.h"
#include "app/link/port_wait.h"
#include "app/link_status.h"
#include "app/main_display.h"
#include "app/monitor_cycle.h"
#include "app/playback_link.h"
#include "app/read_back_check.h"
#include "app/sample_log.h"
#include "app/status_parts.h"
#include "app/tools/tool_host.h"
#include "datalog/playback.h"
#include "modbus/reply_text.h"
#include "platform/messages.h"
#include "serial/serial_port.h"

class QAction;
class QDialog;

namespace app {

class MonitorView;

// The one top-level window: the live monitoring cycle, the menu and its
// commands, the layout and the status bar. Commands arrive as ids from the
// menu, the keys and posted WM_COMMAND messages alike; the comm thread's
// notifications and the watchdog arrive as posted messages.
class MainWindow : public QMainWindow, public platform::MessageReceiver, public ToolHost {
  public:
    MainWindow(serial::SerialPort& port, const Clock& clock);
    ~MainWindow() override;

    platform::WindowHandle handle() const { return endpoint_.handle(); }
    void receiveMessage(const platform::Message& message) override;

    // Runs a command now, as the menu does.
    void command(int id);
    // Queues a command, as another window posting WM_COMMAND does.
    void postCommand(int id);

    // The port chosen (from comm_config.dat or the Comm Port dialog).
    const std::string& portName() const { return portName_; }
    void setPortName(const std::string& name) { portName_ = name; }

    const MonitorCycle& cycle() const { return cycle_; }
    // Benchmarks start past the wake-up phase and the settings read.
    void assumeSettingsRead(int serialNumber) { cycle_.assumeSettingsRead(serialNumber); }
    LineOwner& line() { return line_; }
    MonitorView& view() { return *view_; }
    MainDisplay& display() { return display_; }
    QString statusText(int part) const { return status_->text(part); }
    const LinkStatus& link() const { return link_; }
    // Looks for a port being waited for now (the timer does it once a
    // second).
    void checkWaitingPort() { portWait_.check(); }
    bool waitingForPort() const { return portWait_.waiting(); }
    bool pollTimerActive() const { return pollTimer_.isActive(); }
    int pollTimerInterval() const { return pollTimer_.interval(); }
    bool logEnabled() const { return log_.enabled(); }
    bool playbackActive() const { return playbackActive_; }
    datalog::PlaybackSession& playback() { return playback_; }
    // Runs the playback dialog modally; tests put in their own runner to
    // drive the dialog.
    void setPlaybackDialogRunner(std::function<void(QDialog&)> runner) {
        playbackRunner_ = std::move(runner);
    }
    bool zoomView() const { return zoomView_; }
    QAction* action(int id) const;
    const std::string& lastLogPath() const { return log_.lastPath(); }

    // How Exit ends the process (at once, exit code 0); tests put in their
    // own.
    void setExitHandler(std::function<void(int)> handler) { exitHandler_ = std::move(handler); }
    // How a confirmed close ends the program (the event loop ends once the
    // window is gone); tests that close a window put in their own, since an
    // ended loop would end every later dialog's loop in the same process.
    void setQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }

    // Arms the comm thread for this window (line feed).
    bool armForThisWindow();
    // After start-up opened the port, or failed to: polling and the watchdog
    // run only with an open port.
    void portOpenedAtStart(bool open);

    // ToolHost
    QWidget* toolParent() override { return this; }
    const MonitorState& monitorState() const override { return cycle_.state(); }
    void storeConfirmedWord(int word, std::int32_t value) override;
    void setDeviceAddress(int address) override { cycle_.setDeviceAddress(address); }
    std::unique_ptr<LineLease> borrowLine(const std::string& tool, std::string& refusal) override;
    bool controllerConnected() const override;
    bool readingSettings() const override;
    const Clock& clock() const override { return clock_; }
    void refreshDisplay() override;
    void expectReadBack(const std::string& tool,
                        const std::map<int, std::int32_t>& confirmed) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildMenu();
    void buildCommands();
    bool refuseWhileLent();
    void pollTick();
    void handleCommNotify();
    void handleCommTimeout();
    void handleLineLost();
    void connectController();
    // Opens the port and starts polling with a new settings phase; false
    // when the port could not be opened.
    bool openAndPoll();
    void portNotOpened();
    void portCameBack();
    void lendLine();
    void showLink(LinkStatus::State state, const std::string& detail = {});
    void disconnectController();
    void setLogging(bool enabled);
    void changeCommPort();
    void playBack();
    void showPortProperties();
    void destroyWindow();
    void refreshRejectionTip();

    serial::SerialPort& port_;
    const Clock& clock_;
    platform::WindowEndpoint endpoint_;
    MonitorCycle cycle_;
    LineOwner line_;
    CommandTable commands_;
    DisplayScale displayScale_;
    ReadBackCheck readBack_;
    LinkStatus link_;
    PortWait portWait_;
    std::string reconnectNote_;
    settings::SettingsImage shownSettings_{};
    // The settings phase of the last Connect has ended (valid replies came,
    // and the image is this valve's).
    bool settingsSinceConnect_ = false;
    MainDisplay display_;
    std::unique_ptr<StatusParts> status_;
    MonitorView* view_ = nullptr;
    QTimer pollTimer_;
    SampleLog log_;
    ChartForPlayback playbackChart_;
    GaugesForPlayback playbackGauges_;
    datalog::PlaybackSession playback_;
    datalog::PlaybackStartFolder playbackFolder_;
    std::function<void(QDialog&)> playbackRunner_;
    modbus::ReplyText reply_;
    std::map<int, QAction*> actions_;
    std::string portName_ = "COM2";
    bool zoomView_ = false;
    bool playbackActive_ = false;
    bool destroyed_ = false;
    std::function<void(int)> exitHandler_;
    std::function<void()> quitHandler_;
};

}  // namespace app
