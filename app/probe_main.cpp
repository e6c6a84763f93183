// flowdeck-probe: checks the link to the controller without the main window.
// It opens the port named in comm_config.dat, runs one complete exchange and
// prints what it read: the live block and the settings block.
#include <QCoreApplication>
#include <cstdio>
#include <string_view>

#include "app/first_exchange.h"
#include "platform/folders.h"
#include "resources/version.h"
#include "serial/comm_config.h"
#include "serial/serial_port.h"

namespace {

// Prints five words per line, numbered from firstRegister. With seven words the lines break after
// the fifth and the seventh; an empty list prints only the title.
void printWords(const char* title, int firstRegister, const std::vector<std::int32_t>& words) {
    std::printf("%s\n", title);
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::printf("  %3d: %6d%s", firstRegister + static_cast<int>(i), words[i],
                    (i % 5 == 4 || i + 1 == words.size()) ? "\n" : "");
    }
}

void printLive(const std::vector<std::int32_t>& r) {
    // Registers are read as signed 16-bit values before scaling. Position and pressures are in
    // tenths, the actuator value is divided by 40.96 so 4096 shows 100.0 %, and a version of 28
    // shows 2.8.
    const auto s = [&](int k) { return static_cast<std::int16_t>(r[static_cast<std::size_t>(k)]); };
    std::printf("Fuel flow demand   %6d PPH     feedback %6d PPH\n", s(1), s(0));
    std::printf("Position feedback  %6.1f %%       actuator %6.1f %%\n", s(2) * 0.1, s(5) / 40.96);
    std::printf("Supply             %6.1f psig    metered  %6.1f psig   PCD %6.1f psig\n",
                s(3) * 0.1, s(4) * 0.1, s(9) * 0.1);
    std::printf("Software version   %6.1f         selected accel slope %d\n", s(11) / 10.0, s(12));
}

}  // namespace

int main(int argc, char** argv) {
    // --version is answered before Qt is set up and before any port is opened.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("flowdeck-probe %s\n", resources::kProjectVersion);
        return 0;
    }
    QCoreApplication application(argc, argv);
    platform::createProgramFolders();

    const std::string portName = serial::startupPortName();
    serial::SerialPort port;
    // A port that fails to open is described on standard error, and the probe exits with 1.
    if (!port.open(serial::PortConfig(portName))) {
        std::fprintf(
            stderr, "%s\n",
            serial::describeOpenFailure(port.lastOpenFailure(), portName, port.devicePath())
                .c_str());
        return 1;
    }
    std::printf("Port %s (%s): 9600 baud, 8 data bits, no parity, 1 stop bit\n", portName.c_str(),
                port.devicePath().c_str());

    // status stays 1 unless the exchange reports success. The callback ends the event loop, so
    // main returns whatever the callback left in status.
    int status = 1;
    app::FirstExchange exchange(port, 1);
    exchange.start([&](const app::FirstExchange::Result& result) {
        if (result.ok) {
            printLive(result.live);
            printWords("Live registers 0-19:", 0, result.live);
            std::printf("Settings block: %d registers (serial number %d, address %d)\n",
                        result.settingsWordCount, result.settings[19], result.settings[20]);
            printWords("Settings registers:", 100, result.settings);
            status = 0;
        } else {
            std::fprintf(stderr, "%s\n", result.error.c_str());
        }
        std::printf("Rejected reply lines: %s\n", result.rejections.summary().c_str());
        QCoreApplication::exit(status);
    });
    // The exchange runs inside the event loop, and exec returns once the callback calls exit.
    QCoreApplication::exec();
    return status;
}
