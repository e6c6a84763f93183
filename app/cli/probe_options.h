#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

// What flowdeck-probe was asked to do.
struct ProbeOptions {
    std::optional<std::string> port;  // default: the port in comm_config.dat
    int address = 1;
    struct Write {
        int reg = 0;
        std::int32_t value = 0;
    };
    std::optional<Write> write;
    bool showHelp = false;
    bool showVersion = false;
    std::string error;  // set: the arguments were refused; nothing is sent
};

// Parses the command line. A --write value is checked by its register's
// kind here, before any port is opened, so a refused value puts nothing on
// the wire.
ProbeOptions parseProbeOptions(int argc, const char* const* argv);

std::string probeUsageText();

}  // namespace app
