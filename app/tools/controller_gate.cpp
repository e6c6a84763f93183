/*
 * Lets the tools that talk to the valve start only with an open port and settings that are ready.
 * waitForSettings runs a local event loop until the link leaves its settings-reading phase or
 * twice the watchdog time passes. requireConnectedController shows a warning box with
 * notConnectedText when that check fails.
 */
#include "app/tools/controller_gate.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "app/link/live_link.h"
#include "app/tools/write_texts.h"
#include "dialogs/message_box.h"

namespace app {

namespace {

// Longer than the watchdog: a silent controller ends the wait by itself.
constexpr int kLongestWaitMs = 2 * kWatchdogMs;

bool connected(LiveLink& link) {
    return link.port().isOpen() && link.settingsReady();
}

}  // namespace

bool waitForSettings(ToolHost& host) {
    LiveLink& link = host.link();
    if (link.readingSettings()) {
        QEventLoop loop;
        // The subscription lives only for this block, so the listener cannot quit a loop that is
        // already gone.
        auto subscription = link.phaseChanged.listen([&](const PhaseChange&) {
            if (!link.readingSettings()) {
                loop.quit();
            }
        });
        // This timer bounds the wait even when no phase change ever arrives.
        QTimer::singleShot(kLongestWaitMs, &loop, &QEventLoop::quit);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        loop.exec();
        QApplication::restoreOverrideCursor();
    }
    return connected(link);
}

bool requireConnectedController(ToolHost& host) {
    if (waitForSettings(host)) {
        return true;
    }
    dialogs::showMessageBox({host.toolParent(), notConnectedText(host), "Notice",
                             dialogs::BoxIcon::Warning, dialogs::BoxButtons::Ok});
    return false;
}

const char* notConnectedText(ToolHost& host) {
    // After a wait that timed out the link may still be reading, so that case gets its own text.
    return host.link().readingSettings() ? kStillReadingText : kNotConnectedText;
}

}  // namespace app
