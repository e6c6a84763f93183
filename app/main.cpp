// Flowdeck: the main window polls the controller on the configured port.
#include <QApplication>

#include "app/clock.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "serial/serial_port.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The port object tries the default port at once; a failure is silent,
    // and start-up opens the configured port in its place.
    serial::SerialPort port{serial::PortConfig("COM2")};
    app::SystemClock clock;
    app::MainWindow window(port, clock);
    app::startUp(window, port);
    return QApplication::exec();
}
