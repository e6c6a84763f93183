#include "app/startup.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>

#include "app/main_window.h"
#include "dialogs/message_box.h"
#include "platform/folders.h"
#include "serial/comm_config.h"
#include "serial/serial_port.h"

namespace app {

namespace {

constexpr int kFadeInMs = 500;

void showWithFadeIn(MainWindow& window) {
    // Fill the screen even where no window manager maximises windows.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window.setGeometry(screen->availableGeometry());
    }
    // Platforms without window opacity (offscreen, minimal) just show it.
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") {
        window.showMaximized();
        return;
    }
    window.setWindowOpacity(0.0);
    window.showMaximized();
    auto* fade = new QPropertyAnimation(&window, "windowOpacity", &window);
    fade->setDuration(kFadeInMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

bool startUp(MainWindow& window, bool show) {
    // Without these folders the log files and the working copy of the
    // settings could never be written.
    platform::createProgramFolders();
    if (show) {
        showWithFadeIn(window);
    }
    LiveLink& link = window.link();
    const serial::PortNameRead configured = serial::startupPort();
    if (configured.refused()) {
        // A bad comm_config.dat opens nothing, not even the default port:
        // the name in it is not to be trusted to be the controller's. The
        // status bar says so until a port is chosen in Setup > Comm Port.
        link.setPortName({});
        link.refusePort(serial::noPortStatus());
        dialogs::showMessageBox({nullptr, configured.message, "Notice", dialogs::BoxIcon::Warning,
                                 dialogs::BoxButtons::Ok});
        return false;
    }
    link.setPortName(configured.name);
    link.setDeviceAddress(configured.address.value_or(1));
    if (link.start()) {
        return true;
    }
    dialogs::showMessageBox({nullptr, link.openFailureText(), "Notice", dialogs::BoxIcon::Warning,
                             dialogs::BoxButtons::Ok});
    return false;
}

}  // namespace app
