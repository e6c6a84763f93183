#include "app/tools/accel_tools.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "accel/accel_windows.h"
#include "accel/live_polling.h"
#include "app/tools/tool_line.h"
#include "app/tools/working_copy.h"
#include "dialogs/message_box.h"

namespace app {

namespace {

const char* const kScheduleTool = "the Accel Schedule window";

// The settings as they are now: the valve's, with the working copy over them.
accel::ScheduleInputs currentInputs(const ToolHost& host) {
    const MonitorState& state = host.monitorState();
    return accel::scheduleInputsFrom(
        loadWorkingCopy(state.settingsImage, state.settingsWordCount).image);
}

// Maximised where a window manager does it; where none does (a bare X
// server, a kiosk session) the window still fills the screen instead of
// opening at the few pixels its empty layout asks for.
void showFillingTheScreen(QWidget& window) {
    if (const QScreen* screen = window.screen()) {
        window.setGeometry(screen->availableGeometry());
    }
    window.showMaximized();
}

void notice(QWidget* owner, const std::string& text) {
    dialogs::showMessageBox(
        {owner, text, "Notice", dialogs::BoxIcon::Information, dialogs::BoxButtons::Ok});
}

// The open schedule window, its hold on the line and its polling. Owned by
// the command, so it ends with the main window's commands, before the line.
class ScheduleTool {
  public:
    explicit ScheduleTool(ToolHost& host) : host_(host) {
        timer_.setInterval(accel::kSchedulePollMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    ~ScheduleTool() {
        release();
        delete window_.data();
    }
    ScheduleTool(const ScheduleTool&) = delete;
    ScheduleTool& operator=(const ScheduleTool&) = delete;

    void open() {
        if (window_) {
            notice(window_, "The Accel Schedule window is already open.");
            window_->raise();
            window_->activateWindow();
            return;
        }
        std::string refusal;
        line_ = ToolLine::borrow(host_, kScheduleTool, refusal);
        if (!line_) {
            notice(host_.toolParent(), refusal);
            return;
        }
        polling_ = std::make_unique<accel::LivePolling>(host_.clock().processMs());
        window_ = new accel::ScheduleWindow(host_.toolParent(), currentInputs(host_));
        window_->onClosed([this] { release(); });
        showFillingTheScreen(*window_);
        timer_.start();
        tick();
    }

  private:
    void tick() {
        if (!line_ || !window_) {
            return;
        }
        const std::int64_t now = host_.clock().processMs();
        window_->showNotice(polling_->silent(now) ? accel::kNoReplyNotice : "");
        if (line_->session().busy()) {
            return;  // the last request is still waiting for its reply
        }
        line_->session().run(
            modbus::Transaction::read(
                host_.monitorState().deviceAddress, settings::live::kFirstRegister,
                settings::live::kRegisterCount, modbus::kDefaultReplyTimeoutMs),
            [this](const modbus::TransactionOutcome& outcome) { replied(outcome); });
    }

    void replied(const modbus::TransactionOutcome& outcome) {
        if (outcome.result != modbus::TransactionResult::Confirmed || !window_) {
            return;
        }
        polling_->replyArrived(outcome.words, host_.clock().processMs());
        window_->showNotice("");
        window_->showLive(*polling_->live());
    }

    // Stops polling and gives the line back; the main window runs Connect.
    void release() {
        timer_.stop();
        line_.reset();
        polling_.reset();
    }

    ToolHost& host_;
    QPointer<accel::ScheduleWindow> window_;
    std::unique_ptr<ToolLine> line_;
    std::unique_ptr<accel::LivePolling> polling_;
    QTimer timer_;
};

}  // namespace

std::function<void()> accelSlopesCommand(ToolHost& host) {
    auto zoomed = std::make_shared<bool>(false);
    return [&host, zoomed] {
        auto* window = new accel::SlopesWindow(host.toolParent(), currentInputs(host), *zoomed);
        window->onZoomChanged([zoomed](bool now) { *zoomed = now; });
        showFillingTheScreen(*window);
    };
}

std::function<void()> accelScheduleCommand(ToolHost& host) {
    auto tool = std::make_shared<ScheduleTool>(host);
    return [tool] { tool->open(); };
}

}  // namespace app
