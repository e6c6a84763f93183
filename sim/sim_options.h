#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "sim/controller.h"

namespace sim {

// Faults the simulator can put on the line for tests. Replies are counted
// from 1 in the order they are sent.
struct FaultOptions {
    std::optional<int> silentAfter;   // send no reply after this many
    int badLrcEvery = 0;              // every Nth reply with a wrong LRC; 0 off
    bool noise = false;               // line noise before every reply
    std::optional<int> splitPauseMs;  // send each reply in two halves with this pause
    int exceptionEvery = 0;           // every Nth reply an exception reply; 0 off
    int exceptionCode = 4;            // the code those exception replies carry
    int slowMs = 0;                   // extra delay before each reply
    std::optional<int> hangUpAfter;   // hang up the line after this many replies

    // Faults of writes (function 6), counted from 1 among the writes the
    // controller hears (its own address, a good LRC).
    std::map<int, int> refusedWrites;  // register -> exception code; nothing stored
    std::set<int> droppedWriteEchoes;  // these writes are carried out, no reply sent
    std::set<int> wrongWriteEchoes;    // carried out, the echo carries value + 1
    int writeEchoDelayMs = 0;          // extra delay before every reply to a write
};

// Unplugging and plugging back in the adapter, again and again: the line is
// hung up `every` after it was plugged in and comes back `unpluggedFor` later.
struct UnplugOptions {
    std::optional<std::chrono::milliseconds> every;
    std::chrono::milliseconds unpluggedFor{2000};
};

struct SimOptions {
    std::string linkPath;  // default: the port link folder's COM2
    ControllerOptions controller;
    bool fast = false;         // answer at full speed instead of 9600-baud pace
    bool logRequests = false;  // log every request on stderr
    std::string writeLogPath;  // one line for every write heard; empty: none
    FaultOptions faults;
    UnplugOptions unplug;
};

struct ParsedOptions {
    SimOptions options;
    bool showHelp = false;
    bool showVersion = false;  // --version without a value: the program's version
    std::string error;         // non-empty: the arguments were not understood
};

ParsedOptions parseOptions(int argc, const char* const* argv);

// The --help text, listing every option.
std::string usageText();

}  // namespace sim
