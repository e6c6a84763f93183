#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/command_table.h"
#include "app/display_scale.h"
#include "app/link/clock.h"
#include "app/link/live_link.h"
#include "app/link_status.h"
#include "app/main_display.h"
#include "app/playback_link.h"
#include "app/sample_log.h"
#include "app/status_parts.h"
#include "app/tools/tool_host.h"
#include "datalog/playback.h"
#include "platform/messages.h"
#include "serial/serial_port.h"

class QAction;
class QDialog;

namespace app {

class HistoryKeeper;
class MonitorView;

// The one top-level window: the menu and its commands, the status bar and
// the view of the live values. The link to the controller (polling, the
// watchdog, reconnecting, the settings image) is the LiveLink's; the window
// shows what it hears from it. Commands arrive as ids from the menu, the
// keys and posted kCommandMessage messages alike.
class MainWindow : public QMainWindow, public platform::MessageReceiver, public ToolHost {
  public:
    MainWindow(serial::SerialPort& port, const Clock& clock);
    ~MainWindow() override;

    platform::WindowHandle handle() const { return endpoint_.handle(); }
    void receiveMessage(const platform::Message& message) override;

    // Runs a command now, as the menu does.
    void command(int id);
    // Queues a command, as another window posting kCommandMessage does.
    void postCommand(int id);

    MonitorView& view() { return *view_; }
    MainDisplay& display() { return display_; }
    QString statusText(int part) const { return status_->text(part); }
    const LinkStatus& linkStatus() const { return linkStatus_; }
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

    // ToolHost
    QWidget* toolParent() override { return this; }
    LiveLink& link() override { return link_; }
    void refreshDisplay() override;
    HistoryKeeper* history() override { return history_.get(); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildCommands();
    void listenToLink();
    void sampled(const datalog::ClockReading& now);
    void phaseChanged(const PhaseChange& change);
    void settingsRead();
    void showNotice();
    void connectController();
    void setLogging(bool enabled);
    void changeCommPort();
    void playBack();
    void showPortProperties();
    void destroyWindow();

    LiveLink link_;
    platform::WindowEndpoint endpoint_;
    CommandTable commands_;
    DisplayScale displayScale_;
    LinkStatus linkStatus_;
    std::string reconnectNote_;
    std::string linkNote_;
    settings::SettingsImage shownSettings_{};
    MainDisplay display_;
    std::unique_ptr<StatusParts> status_;
    MonitorView* view_ = nullptr;
    SampleLog log_;
    ChartForPlayback playbackChart_;
    GaugesForPlayback playbackGauges_;
    datalog::PlaybackSession playback_;
    datalog::PlaybackStartFolder playbackFolder_;
    std::function<void(QDialog&)> playbackRunner_;
    std::map<int, QAction*> actions_;
    std::vector<Signal<>::Subscription> subscriptions_;
    Signal<datalog::ClockReading>::Subscription sampleSubscription_;
    Signal<PhaseChange>::Subscription phaseSubscription_;
    Signal<std::string>::Subscription warningSubscription_;
    Signal<std::string>::Subscription noteSubscription_;
    Signal<WriteReport>::Subscription writeSubscription_;
    std::unique_ptr<HistoryKeeper> history_;
    std::string historyNote_;
    bool zoomView_ = false;
    bool playbackActive_ = false;
    bool destroyed_ = false;
    std::function<void(int)> exitHandler_;
    std::function<void()> quitHandler_;
};

}  // namespace app
