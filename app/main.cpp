// Flowdeck: the main window polls the controller on the configured port.
#include <QApplication>
#include <cstdio>
#include <string_view>

#include "app/clock.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "resources/version.h"
#include "serial/serial_port.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("flowdeck %s\n", resources::kProjectVersion);
        return 0;
    }
    QApplication application(argc, argv);
    // The port object tries the default port at once; a failure is silent,
    // and start-up opens the configured port in its place.
    serial::SerialPort port{serial::PortConfig("COM2")};
    app::SystemClock clock;
    app::MainWindow window(port, clock);
    app::startUp(window, port);
    return QApplication::exec();
}
