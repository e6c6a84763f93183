/*
 * Turns flowdeck-probe's arguments into a ProbeOptions, stopping at the first refusal and keeping
 * its text in error. Numbers go through wholeNumber. A --write spec goes through checkWrite, which
 * splits REGISTER=VALUE, allows only the store command on the store register, and otherwise checks
 * the value by the kind of its settings word. A refused write leaves o.write unset, so nothing
 * reaches the wire.
 */
#include "app/cli/probe_options.h"

#include <charconv>
#include <string_view>

#include "settings/register_map.h"
#include "settings/value_text.h"

namespace app {

namespace {

// Decimal only, and the whole text must be used: "42" and "-3" pass, while "", " 42", "+42", "42x"
// and values outside int fail.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string checkWrite(std::string_view spec, ProbeOptions::Write& write) {
    // Splits at the first '=': "117=2500" gives the register text "117" and the value text "2500",
    // and everything after that '=' goes to the value check.
    const auto equals = spec.find('=');
    if (equals == std::string_view::npos) {
        return "--write needs REGISTER=VALUE, for example --write 117=2500.";
    }
    const auto reg = wholeNumber(spec.substr(0, equals));
    const std::string_view valueText = spec.substr(equals + 1);
    if (!reg) {
        std::string refusal = "\"";
        refusal.append(spec.substr(0, equals)).append("\" is not a register number.");
        return refusal;
    }
    if (*reg == settings::kSaveDataRegister) {
        // The store command register takes the store command only.
        const auto value = wholeNumber(valueText);
        // A missing or unparsable number is nullopt, which never equals the command, so it is
        // refused as well.
        if (value != settings::kStoreCommand) {
            return "Register 176 is the store command: only 4660 (0x1234) may be written to it.";
        }
        // On success the result is an empty string, and write is filled only then.
        write = {*reg, *value};
        return {};
    }
    const auto word = settings::wordOfRegister(*reg);
    if (!word) {
        return "Register " + std::to_string(*reg) +
               " is not a settings register: choose 100 to 219.";
    }
    // The value text is checked against its word's kind, and any refusal is prefixed with the
    // word's title.
    const settings::ParsedValue parsed = settings::parseWordText(*word, valueText);
    if (!parsed) {
        return settings::wordTitle(*word) + ": " + parsed.refusal;
    }
    write = {*reg, *parsed.value};
    return {};
}

}  // namespace

std::string probeUsageText() {
    return R"(Usage: flowdeck-probe [options]

Checks the link to a KFR22 controller without the main window: reads the live
block and the settings block and prints them. With --write it writes one
settings register instead, confirmed by the controller's echo and recorded in
the valve's write journal.

  --port NAME              the port to open (COM2, /dev/ttyUSB0, ...); default:
                           the port in comm_config.dat, or COM2
  --address N              the controller's Modbus address, 0-255 (default 1)
  --write REGISTER=VALUE   write VALUE to settings register REGISTER (100-219),
                           checked by the register's kind first; 176=4660 sends
                           the store command
  --version                print the program's version
  --help                   show this text

Exit status: 0 when the exchange (or the write's echo) succeeded; 1 when the
port, the controller or the write failed; 2 when the arguments were refused
(nothing was sent).
)";
}

ProbeOptions parseProbeOptions(int argc, const char* const* argv) {
    ProbeOptions o;
    // The loop stops at the first error, so later arguments are never looked at. A repeated option
    // keeps its last value.
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        const std::string_view arg = argv[i];
        // Consumes the next argument by advancing i. When none is left, it sets the error and
        // returns nullopt.
        const auto needValue = [&](std::string_view name) -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                o.error = std::string(name) + " needs a value.";
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        // --help does not end parsing: a later bad argument still sets error, and main reports
        // that error instead of the help.
        if (arg == "--help" || arg == "-h") {
            o.showHelp = true;
        } else if (arg == "--version") {
            o.showVersion = true;
        } else if (arg == "--port") {
            if (const auto v = needValue(arg)) {
                if (v->empty()) {
                    o.error = "--port needs a port name.";
                } else {
                    o.port = std::string(*v);
                }
            }
        } else if (arg == "--address") {
            if (const auto v = needValue(arg)) {
                const auto address = wholeNumber(*v);
                // Addresses 0 to 255 are accepted here.
                if (!address || *address < 0 || *address > 255) {
                    o.error = "--address takes 0 to 255.";
                } else {
                    o.address = *address;
                }
            }
        } else if (arg == "--write") {
            if (const auto v = needValue(arg)) {
                ProbeOptions::Write write;
                o.error = checkWrite(*v, write);
                if (o.error.empty()) {
                    o.write = write;
                }
            }
        } else {
            o.error = "Unknown option " + std::string(arg) + " (see --help).";
        }
    }
    return o;
}

}  // namespace app
