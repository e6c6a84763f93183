// Flowdeck: the main window polls the controller on the configured port.
#include <QApplication>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/link/clock.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "dialogs/message_box.h"
#include "platform/display_text.h"
#include "platform/folders.h"
#include "platform/instance_lock.h"
#include "resources/version.h"
#include "serial/serial_port.h"

namespace {

// A message before the main window exists: a box where a person can see
// one, standard error where no screen is (offscreen runs, scripts), since a
// box there would wait for a click that never comes.
void reportStartMessage(const std::string& text, const std::string& caption) {
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") {
        std::fprintf(stderr, "flowdeck: %s\n", text.c_str());
        return;
    }
    dialogs::showMessageBox(
        {nullptr, text, caption, dialogs::BoxIcon::Warning, dialogs::BoxButtons::Ok});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("flowdeck %s\n", resources::kProjectVersion);
        return 0;
    }
    QApplication application(argc, argv);

    // One Flowdeck per data folder, settled before anything is opened or
    // written: a second instance would share the working copy of the
    // settings and the log files, and delete the working copy on closing.
    platform::makeFolders(platform::dataFolder());
    platform::InstanceLock instance(platform::instanceLockPath());
    switch (instance.acquire()) {
        case platform::InstanceLock::Result::Acquired:
            break;
        case platform::InstanceLock::Result::HeldElsewhere:
            reportStartMessage(
                "Flowdeck is already running.\nOnly one Flowdeck can use the data folder " +
                    platform::escapeForDisplay(platform::dataFolder()) +
                    " at a time; use the window that is open.",
                "Notice");
            return 1;
        case platform::InstanceLock::Result::Failed:
            // Without the lock a second instance could share the folder
            // unseen, so none starts.
            reportStartMessage("Flowdeck cannot lock its data folder: " +
                                   platform::escapeForDisplay(instance.problem()) +
                                   ".\nRemove what is there (or make the folder writable) and "
                                   "start Flowdeck again.",
                               "Notice");
            return 1;
    }

    // No port is opened before start-up has read comm_config.dat: a refused
    // file opens nothing at all.
    serial::SerialPort port;
    app::SystemClock clock;
    app::MainWindow window(port, clock);
    app::startUp(window);
    return QApplication::exec();
}
