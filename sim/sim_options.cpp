/*
 * Turns the command line into ParsedOptions, walking argv once and filling SimOptions, its fault
 * and unplug settings, and the help and version flags. Each option with a value takes the next
 * argument and checks it with parseInt, parseRefusal or parseDuration against an inclusive range.
 * The first bad option sets error and stops the walk. usageText holds the help text.
 */
#include "sim/sim_options.h"

#include <charconv>
#include <string_view>

#include "platform/folders.h"

namespace sim {

namespace {

// The code used by --refuse-write when no ':CODE' follows the register.
constexpr int kDefaultRefusalCode = 3;  // illegal data value

// The whole text must be a decimal number from low to high, both included. An empty text, trailing
// characters as in "5x", or a value outside the range give nothing.
std::optional<int> parseInt(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// "REGISTER" or "REGISTER:CODE".
std::optional<std::pair<int, int>> parseRefusal(std::string_view text) {
    // The text before the colon, or all of it when there is none, is the register. "176" gives
    // (176, 3) and "176:4" gives (176, 4); "176:" and ":4" fail because one side is empty.
    const auto colon = text.find(':');
    const auto reg = parseInt(text.substr(0, colon), 0, 65535);
    if (!reg) {
        return std::nullopt;
    }
    if (colon == std::string_view::npos) {
        return std::pair(*reg, kDefaultRefusalCode);
    }
    const auto code = parseInt(text.substr(colon + 1), 1, 255);
    return code ? std::optional(std::pair(*reg, *code)) : std::nullopt;
}

// "5" and "5s" are seconds, "250ms" milliseconds.
std::optional<std::chrono::milliseconds> parseDuration(std::string_view text,
                                                       std::chrono::milliseconds low,
                                                       std::chrono::milliseconds high) {
    // Seconds unless "ms" ends the text. "ms" is checked first because it also ends in "s".
    // "250ms" gives 250 ms; "5s" and "5" give 5000 ms.
    long long scale = 1000;
    if (text.ends_with("ms")) {
        scale = 1;
        text.remove_suffix(2);
    } else if (text.ends_with("s")) {
        text.remove_suffix(1);
    }
    // The number itself may reach a day in milliseconds, and the bounds below then narrow it, so
    // "90000s" is refused for --unplug-for.
    const auto count = parseInt(text, 0, 86'400'000);
    if (!count) {
        return std::nullopt;
    }
    // The product is formed as long long, so even 86400000 times 1000 cannot overflow before the
    // bounds check.
    const std::chrono::milliseconds value(*count * scale);
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Every option named here has a branch in parseOptions, which also accepts -h for --help.
std::string usageText() {
    return R"(Usage: kfr22-sim [options]

Stands in for a KFR22 valve controller on a pseudo-terminal: answers Modbus
ASCII reads of the live block (registers 0-19) and the settings block (from
register 100), and writes of single settings registers.

Line and controller:
  --link PATH          where to link the line's device (default: the COM2
                       link in Flowdeck's ports folder, so Flowdeck's default
                       port reaches it)
  --version N          software version x 10 reported in register 11: 17, 25,
                       26 or 28 (10-99); sizes the settings block: 76 registers
                       below 26, 81 for 26 and 27, 120 from 28 (default 28)
  --address N          Modbus address 1-255 (default 1, or the stored one)
  --serial N           valve serial number 0-65535 in register 119 (default
                       22017, or the stored one)
  --store FILE         keep the settings in FILE: loaded at start when it
                       exists, written when 0x1234 is written to register 176
                       (default: settings live in memory only)
  --fast               answer at full speed instead of at 9600-baud wire time
  --log-requests       log every request and what became of it on stderr

Faults for tests (replies are counted from 1):
  --silent-after N     stop replying after N replies
  --bad-lrc-every N    give every Nth reply a wrong LRC
  --noise              send line-noise bytes before every reply
  --split-reply MS     send each reply in two pieces, MS milliseconds apart
  --exception-every N  answer every Nth request with an exception reply
  --exception-code C   the exception code of those replies, 1-255 (default 4)
  --slow MS            wait MS milliseconds before each reply
  --hang-up-after N    after N replies hang up the line, as an unplugged
                       adapter does, remove the link and exit
  --unplug-every T     unplug the adapter T after it was plugged in: once the
                       last reply is out, hang up the line and remove the
                       link (requests meanwhile are not heard); then plug it
                       back in, a new line linked at the same path, and carry
                       on with the same settings. T is in seconds, or as
                       "30s" or "250ms" (up to a day)
  --unplug-for T       how long it stays unplugged (default 2s; 0 to an hour)

Faults of writes (function 6), counted from 1 among the writes heard (own
address, good LRC), refused ones included; the store command, 0x1234 to
register 176, is a write like any other:
  --refuse-write R[:C] refuse writes to register R with exception code C,
                       1-255 (default 3, illegal data value) and change
                       nothing; may be given for several registers
  --drop-write-echo N  send no reply to the Nth write; it is carried out all
                       the same (unless refused)
  --wrong-write-echo N carry out the Nth write as sent (the register keeps the
                       value written) but echo the value + 1 (modulo 65536),
                       with a correct LRC; an exception reply stays as it is
  --delay-write-echo MS  send every reply to a write MS milliseconds later
                       (on top of --slow)
  --drop-write-echo and --wrong-write-echo may be given more than once. A
  dropped reply does not count as a reply for the faults above.

Request log:
  --log-requests       log every request and what became of it on stderr;
                       each write heard adds its own line
                       "kfr22-sim: write <register> <value> <result> <reply>"
  --write-log FILE     the same write lines, without "kfr22-sim: ", in FILE
                       (emptied at start), one line per write heard, each
                       flushed as it is written
  Fields are decimal. <result> is "stored" (carried out; for the store
  command, the settings stored) or "refused:<code>" (nothing changed).
  <reply> is what went on the line: "echo" (as written), "echo:<value>"
  (another value), "exception:<code>" or "none"; followed by " bad-lrc" when
  the reply's LRC was wrong.

  --help               show this text
  --version            (without N, last or before another option) print
                       the program's version

Unsupported functions get exception 1, registers outside the two blocks
exception 2, a bad count or value exception 3, a failed store exception 4.
Requests for another address or with a bad LRC get no reply. Like the
controller, it answers one request at a time: a request that arrives while a
reply is still due or on the line is not heard. Ends on SIGINT or SIGTERM and
removes the link.
)";
}

ParsedOptions parseOptions(int argc, const char* const* argv) {
    ParsedOptions parsed;
    SimOptions& o = parsed.options;
    // The default link is set first, so a --link anywhere later replaces it.
    o.linkPath = platform::portLinkFolder() + "COM2";

    // Remembered across the loop because --unplug-for is checked against --unplug-every only once
    // all arguments are read, in either order.
    bool unplugForGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        unplugForGiven = unplugForGiven || arg == "--unplug-for";
        // Records the option with its reason and returns parsed. The caller returns that at once,
        // so later arguments are left unread.
        auto fail = [&parsed, arg](const std::string& why) {
            parsed.error = std::string(arg) + ": " + why;
            return parsed;
        };
        // Takes the next argument as this option's value and moves i past it. It does so even when
        // that argument starts with '-', so "--store --fast" stores into a file named "--fast".
        auto needsValue = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        // Gives nothing when the value is missing or out of range; the caller fails with the range
        // message either way.
        auto intValue = [&](int low, int high) -> std::optional<int> {
            const auto text = needsValue();
            return text ? parseInt(*text, low, high) : std::nullopt;
        };
        auto range = [](int low, int high) {
            return "needs a number from " + std::to_string(low) + " to " + std::to_string(high);
        };
        // Upper bounds for counts and millisecond delays: a million, and ten minutes.
        constexpr int kMaxCount = 1000000;
        constexpr int kMaxMs = 600000;

        // --help only sets showHelp, and parsing goes on.
        if (arg == "--help" || arg == "-h") {
            parsed.showHelp = true;
        } else if (arg == "--fast") {
            o.fast = true;
        } else if (arg == "--log-requests") {
            o.logRequests = true;
        } else if (arg == "--noise") {
            o.faults.noise = true;
        } else if (arg == "--link" || arg == "--store" || arg == "--write-log") {
            const auto text = needsValue();
            // An empty path, as from "--store ''", is refused like a missing one.
            if (!text || text->empty()) {
                return fail("needs a path");
            }
            (arg == "--link"    ? o.linkPath
             : arg == "--store" ? o.controller.storePath
                                : o.writeLogPath) = std::string(*text);
        } else if (arg == "--refuse-write") {
            // A missing value and a malformed one give the same message.
            const auto text = needsValue();
            const auto refusal = text ? parseRefusal(*text) : std::nullopt;
            if (!refusal) {
                return fail("needs REGISTER or REGISTER:CODE, a register 0-65535 and a code 1-255");
            }
            // A register given again keeps only its last code.
            o.faults.refusedWrites[refusal->first] = refusal->second;
        } else if (arg == "--drop-write-echo" || arg == "--wrong-write-echo") {
            // Both targets are sets, so the same write number given twice counts once.
            const auto v = intValue(1, kMaxCount);
            if (!v) {
                return fail(range(1, kMaxCount));
            }
            (arg == "--drop-write-echo" ? o.faults.droppedWriteEchoes : o.faults.wrongWriteEchoes)
                .insert(*v);
        } else if (arg == "--delay-write-echo") {
            const auto v = intValue(0, kMaxMs);
            if (!v) {
                return fail(range(0, kMaxMs));
            }
            // Zero means no extra delay.
            o.faults.writeEchoDelayMs = *v;
        } else if (arg == "--unplug-every" || arg == "--unplug-for") {
            using std::chrono::hours;
            using std::chrono::milliseconds;
            const bool every = arg == "--unplug-every";
            const auto text = needsValue();
            // --unplug-every needs 1 ms to 24 h; --unplug-for allows 0 up to an hour.
            const auto value = text ? parseDuration(*text, milliseconds(every ? 1 : 0),
                                                    every ? hours(24) : hours(1))
                                    : std::nullopt;
            if (!value) {
                return fail(every ? "needs a time from 1ms to a day, as 30, 30s or 250ms"
                                  : "needs a time up to an hour, as 5, 5s or 250ms");
            }
            if (every) {
                // A later --unplug-every replaces an earlier one.
                o.unplug.every = *value;
            } else {
                o.unplug.unpluggedFor = *value;
            }
        } else if (arg == "--version" && (i + 1 >= argc || argv[i + 1][0] == '-')) {
            parsed.showVersion = true;
        } else if (arg == "--version") {
            // Only reached when an argument follows, so a failure here means it was not a number
            // from 10 to 99.
            const auto v = intValue(10, 99);
            if (!v) {
                return fail(range(10, 99));
            }
            o.controller.softwareVersion = *v;
        } else if (arg == "--address") {
            const auto v = intValue(1, 255);
            if (!v) {
                return fail(range(1, 255));
            }
            // Address 0 is refused, because the range starts at 1.
            o.controller.address = *v;
        } else if (arg == "--serial") {
            const auto v = intValue(0, 65535);
            if (!v) {
                return fail(range(0, 65535));
            }
            o.controller.serialNumber = *v;
        } else if (arg == "--silent-after" || arg == "--hang-up-after") {
            // Zero is allowed here, unlike the every-N options below, whose N must be at least 1
            // so that 0 stays their off value.
            const auto v = intValue(0, kMaxCount);
            if (!v) {
                return fail(range(0, kMaxCount));
            }
            (arg == "--silent-after" ? o.faults.silentAfter : o.faults.hangUpAfter) = *v;
        } else if (arg == "--bad-lrc-every" || arg == "--exception-every") {
            const auto v = intValue(1, kMaxCount);
            if (!v) {
                return fail(range(1, kMaxCount));
            }
            (arg == "--bad-lrc-every" ? o.faults.badLrcEvery : o.faults.exceptionEvery) = *v;
        } else if (arg == "--exception-code") {
            // Exception codes are bytes from 1 to 255; 0 is refused.
            const auto v = intValue(1, 255);
            if (!v) {
                return fail(range(1, 255));
            }
            o.faults.exceptionCode = *v;
        } else if (arg == "--split-reply" || arg == "--slow") {
            // --split-reply 0 still sets splitPauseMs, which is optional, so a zero pause differs
            // from the option being absent.
            const auto v = intValue(0, kMaxMs);
            if (!v) {
                return fail(range(0, kMaxMs));
            }
            if (arg == "--slow") {
                o.faults.slowMs = *v;
            } else {
                o.faults.splitPauseMs = *v;
            }
        } else {
            // Any argument not matched above, including a stray value, ends parsing.
            return fail("unknown option (see --help)");
        }
    }
    // The error is set without an early return, so the options parsed so far stay in parsed.
    if (unplugForGiven && !o.unplug.every) {
        parsed.error = "--unplug-for: needs --unplug-every";
    }
    return parsed;
}

}  // namespace sim
