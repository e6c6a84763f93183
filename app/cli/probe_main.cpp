// flowdeck-probe: checks the link to the controller without the main window.
// It opens the port (named in comm_config.dat unless --port says), runs one
// complete exchange and prints what it read: the live block and the settings
// block. With --write it writes one register through the confirmed path.
#include <QCoreApplication>
#include <cstdio>

#include "app/cli/probe_options.h"
#include "app/link/clock.h"
#include "app/link/line_queue.h"
#include "app/link/valve_reader.h"
#include "app/link/valve_writer.h"
#include "platform/folders.h"
#include "resources/version.h"
#include "serial/comm_config.h"
#include "serial/serial_port.h"
#include "settings/register_map.h"
#include "settings/write_journal.h"

namespace {

void printWords(const char* title, int firstRegister, const std::vector<std::int32_t>& words) {
    std::printf("%s\n", title);
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::printf("  %3d: %6d%s", firstRegister + static_cast<int>(i), words[i],
                    (i % 5 == 4 || i + 1 == words.size()) ? "\n" : "");
    }
}

void printLive(const std::vector<std::int32_t>& r) {
    namespace live = settings::live;
    // Each word is read as a signed 16-bit value, so 65535 prints as -1. r must reach every live
    // index used below, because it is indexed without a check.
    const auto s = [&](std::size_t k) { return static_cast<std::int16_t>(r[k]); };
    std::printf("Fuel flow demand   %6d PPH     feedback %6d PPH\n", s(live::kFlowDemand),
                s(live::kFlowFeedback));
    // Position and pressures are printed in tenths, so 1234 shows as 123.4; the actuator word is
    // divided by 40.96 as written.
    std::printf("Position feedback  %6.1f %%       actuator %6.1f %%\n",
                s(live::kPositionFeedback) * 0.1, s(live::kActuatorFeedback) / 40.96);
    std::printf("Supply             %6.1f psig    metered  %6.1f psig   PCD %6.1f psig\n",
                s(live::kSupplyPressure) * 0.1, s(live::kMeteredPressure) * 0.1,
                s(live::kPcdPressure) * 0.1);
    // The version word is in tenths too: 23 prints as 2.3.
    std::printf("Software version   %6.1f         selected accel slope %d\n",
                s(live::kSoftwareVersion) / 10.0, s(live::kSelectedSlope));
}

// Reads the software version (to know which registers the valve has), then
// writes through the confirmed, journalled path. 0 only when the echo
// confirmed the write.
int writeOneRegister(app::LineQueue& queue, const app::Clock& clock,
                     const app::ProbeOptions& options) {
    app::ValveWriter writer(queue, clock,
                            {"flowdeck-probe", options.address, modbus::kWriteEchoTimeoutMs,
                             platform::journalFolder()});
    // Copied out of options; main calls this only when options.write is set.
    const app::ProbeOptions::Write write = *options.write;
    // Stays 1 unless finish() runs, and is returned once exec() comes back.
    int status = 1;
    // Records the exit code and ends the event loop that this function is blocked in.
    const auto finish = [&](int code) {
        status = code;
        QCoreApplication::exit(code);
    };
    const int versionRegister = static_cast<int>(settings::live::kSoftwareVersion);
    queue.submit(
        {modbus::Transaction::read(options.address, versionRegister, 1,
                                   modbus::kDefaultReplyTimeoutMs),
         true},
        [&](const modbus::TransactionOutcome& version) {
            if (version.result != modbus::TransactionResult::Confirmed) {
                std::fprintf(stderr,
                             "Nothing was written: the software version could not be "
                             "read (%s).\n",
                             modbus::describe(version).c_str());
                finish(1);
                return;
            }
            // The version decides how many settings words this valve has; with 60 words, the
            // refusal below reads "100 to 159".
            const int count = settings::settingsWordCountFor(version.words[0]);
            const auto word = settings::wordOfRegister(write.reg);
            // The store register has no settings word, so it is exempt here. For every other
            // register, checkWrite has already refused registers without a word, so *word is set.
            if (write.reg != settings::kSaveDataRegister && !settings::wordInSet(*word, count)) {
                std::fprintf(stderr,
                             "Nothing was written: this valve has %d settings registers "
                             "(100 to %d).\n",
                             count, 99 + count);
                finish(2);
                return;
            }
            // before is the value the register held, for the journal; the store command is sent
            // without one.
            const auto send = [&](std::optional<std::int32_t> before) {
                writer.write(write.reg, write.value, before, [&](const app::WriteReport& r) {
                    std::printf("Register %d = %d: %s\n", write.reg, write.value, r.text().c_str());
                    if (!r.journalError.empty()) {
                        std::fprintf(stderr, "%s\n", r.journalError.c_str());
                    }
                    if (writer.serialNumber()) {
                        std::printf(
                            "Journal: %s\n",
                            settings::journalPath(platform::journalFolder(), *writer.serialNumber())
                                .c_str());
                    }
                    // Exit 0 needs both a confirmed echo and a journal entry written without
                    // error.
                    finish(r.confirmed() && r.journalError.empty() ? 0 : 1);
                });
            };
            if (write.reg == settings::kSaveDataRegister) {
                send(std::nullopt);  // a command: there is no value before it
                return;
            }
            // The register first, so the journal has the value it held.
            queue.submit({modbus::Transaction::read(options.address, write.reg, 1,
                                                    modbus::kDefaultReplyTimeoutMs)},
                         [&, send](const modbus::TransactionOutcome& current) {
                             // Exactly one word must come back; anything else stops the run before
                             // any write is sent.
                             if (current.result != modbus::TransactionResult::Confirmed ||
                                 current.words.size() != 1) {
                                 std::fprintf(stderr,
                                              "Nothing was written: register %d could not be read "
                                              "first (%s).\n",
                                              write.reg, modbus::describe(current).c_str());
                                 finish(1);
                                 return;
                             }
                             send(current.words[0]);
                         });
        });
    // The callbacks above capture this function's locals by reference, and those locals stay valid
    // while exec() runs here.
    QCoreApplication::exec();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const app::ProbeOptions options = app::parseProbeOptions(argc, argv);
    // Refusals are checked first, then help and version, all before the application object exists
    // and before any port is opened. A refusal exits with 2, as the usage text says.
    if (!options.error.empty()) {
        std::fprintf(stderr, "flowdeck-probe: %s\n", options.error.c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(app::probeUsageText().c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("flowdeck-probe %s\n", resources::kProjectVersion);
        return 0;
    }
    QCoreApplication application(argc, argv);
    platform::createProgramFolders();

    std::string portName;
    // --port takes precedence over the configured port. A configured name that startupPort()
    // refuses ends the program with 1.
    if (options.port) {
        portName = *options.port;
    } else {
        const serial::PortNameRead configured = serial::startupPort();
        if (configured.refused()) {
            std::fprintf(stderr, "%s\n", configured.message.c_str());
            return 1;
        }
        portName = configured.name;
    }
    serial::SerialPort port;
    if (!port.open(serial::PortConfig(portName))) {
        std::fprintf(
            stderr, "%s\n",
            serial::describeOpenFailure(port.lastOpenFailure(), portName, port.devicePath())
                .c_str());
        return 1;
    }
    std::printf("Port %s (%s): 9600 baud, 8 data bits, no parity, 1 stop bit\n", portName.c_str(),
                port.devicePath().c_str());

    const app::SystemClock clock;
    app::LineQueue queue(port, clock);
    // --write replaces the read: the probe then only writes.
    if (options.write) {
        return writeOneRegister(queue, clock, options);
    }

    int status = 1;
    app::ValveReader reader(queue, options.address);
    reader.readAll([&](const app::ValveSnapshot& result) {
        if (result.ok) {
            printLive(result.live);
            printWords("Live registers 0-19:", 0, result.live);
            // The settings block is the first settingsWordCount words of the image; the serial
            // number and the address are taken from that copy.
            const std::vector<std::int32_t> block(result.image.begin(),
                                                  result.image.begin() + result.settingsWordCount);
            std::printf("Settings block: %d registers (serial number %d, address %d)\n",
                        result.settingsWordCount, block[settings::word::kSerialNumber],
                        block[settings::word::kModbusAddress]);
            printWords("Settings registers:", settings::kSettingsFirstRegister, block);
            status = 0;
        } else {
            std::fprintf(stderr, "%s\n", result.error.c_str());
        }
        // The rejection summary is printed whether or not the read succeeded.
        std::printf("Rejected reply lines: %s\n", queue.rejections().summary().c_str());
        QCoreApplication::exit(status);
    });
    QCoreApplication::exec();
    return status;
}
