#include "app/tools/accel_tools.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "accel/accel_windows.h"
#include "accel/live_polling.h"
#include "app/link/live_link.h"
#include "dialogs/message_box.h"

namespace app {

namespace {

// The settings as the valve holds them now.
accel::ScheduleInputs currentInputs(ToolHost& host) {
    return accel::scheduleInputsFrom(host.link().image().words());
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

bool polling(LinkPhase phase) {
    return phase == LinkPhase::WakingUp || phase == LinkPhase::ReadingSettings ||
           phase == LinkPhase::Live;
}

// The open schedule window and the live samples it follows. The operating
// point comes from the monitoring cycle's own samples: there is no second
// poll. Owned by the command, so it ends with the main window's commands.
class ScheduleTool {
  public:
    explicit ScheduleTool(ToolHost& host) : host_(host) {
        timer_.setInterval(accel::kSchedulePollMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { showSilence(); });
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
        LiveLink& link = host_.link();
        polling_ = std::make_unique<accel::LivePolling>(link.clock().processMs());
        window_ = new accel::ScheduleWindow(host_.toolParent(), currentInputs(host_));
        window_->onClosed([this] { release(); });
        samples_ = link.sampled.listen([this](const datalog::ClockReading&) { sampled(); });
        phases_ = link.phaseChanged.listen([this](const PhaseChange&) { showSilence(); });
        showFillingTheScreen(*window_);
        timer_.start();
        showSilence();
    }

  private:
    void sampled() {
        if (!window_) {
            return;
        }
        const datalog::LiveRegisters& live = host_.link().state().liveRegisters;
        polling_->replyArrived(std::vector<std::int32_t>(live.words.begin(), live.words.end()),
                               host_.link().clock().processMs());
        showSilence();
        window_->showLive(*polling_->live());
    }

    // The point is marked stale at once when the link stops polling, and
    // when no sample came for too long.
    void showSilence() {
        if (!window_ || !polling_) {
            return;
        }
        const LiveLink& link = host_.link();
        if (link.phase() == LinkPhase::TimedOut) {
            window_->showNotice(accel::kNoReplyNotice);
        } else if (!polling(link.phase())) {
            window_->showNotice("Not live: " + link.notice() +
                                ". The point shows the last values received.");
        } else {
            window_->showNotice(polling_->silent(link.clock().processMs()) ? accel::kNoReplyNotice
                                                                           : "");
        }
    }

    void release() {
        timer_.stop();
        samples_.reset();
        phases_.reset();
        polling_.reset();
    }

    ToolHost& host_;
    QPointer<accel::ScheduleWindow> window_;
    std::unique_ptr<accel::LivePolling> polling_;
    Signal<datalog::ClockReading>::Subscription samples_;
    Signal<PhaseChange>::Subscription phases_;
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
