// The simulator's command line: fault options and their errors.

#include "sim/sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

// Puts a program name in front, as argv has, and passes pointers into args, which lives until
// parseOptions returns.
sim::ParsedOptions parse(std::vector<std::string> args) {
    args.insert(args.begin(), "kfr22-sim");
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    return sim::parseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(SimOptions, WriteFaultsAndUnplugCycle) {
    const sim::ParsedOptions parsed =
        parse({"--refuse-write",     "117",    "--refuse-write",     "176:2",
               "--refuse-write",     "118:4",  "--refuse-write",     "118:3",
               "--drop-write-echo",  "2",      "--drop-write-echo",  "5",
               "--wrong-write-echo", "3",      "--delay-write-echo", "250",
               "--write-log",        "/tmp/w", "--unplug-every",     "250ms",
               "--unplug-for",       "1"});
    ASSERT_EQ(parsed.error, "");
    const sim::SimOptions& o = parsed.options;
    // A bare register gets code 3. For register 118, the later of 118:4 and 118:3 is kept.
    EXPECT_EQ(o.faults.refusedWrites, (std::map<int, int>{{117, 3}, {118, 3}, {176, 2}}));
    EXPECT_EQ(o.faults.droppedWriteEchoes, (std::set<int>{2, 5}));
    EXPECT_EQ(o.faults.wrongWriteEchoes, (std::set<int>{3}));
    EXPECT_EQ(o.faults.writeEchoDelayMs, 250);
    EXPECT_EQ(o.writeLogPath, "/tmp/w");
    EXPECT_EQ(o.unplug.every, milliseconds(250));
    // Durations take an ms or s suffix; a bare number counts as seconds, so 1 becomes 1000 ms.
    EXPECT_EQ(o.unplug.unpluggedFor, milliseconds(1000));

    EXPECT_EQ(parse({"--unplug-every", "30s"}).options.unplug.every, milliseconds(30000));
    // With no --unplug-for given, unpluggedFor is 2000 ms here.
    EXPECT_EQ(parse({"--unplug-every", "3"}).options.unplug.unpluggedFor, milliseconds(2000));
    // Without --unplug-every the unplug cycle stays off.
    EXPECT_FALSE(parse({}).options.unplug.every);
}

TEST(SimOptions, BadValuesAreRefusedWithTheOptionNamed) {
    // Missing and non-numeric values, out-of-range registers and codes, zero and negative counts,
    // a fractional delay, an empty path, malformed or too-large durations, and --unplug-for
    // without --unplug-every must all be refused.
    const std::vector<std::vector<std::string>> bad = {
        {"--refuse-write"},
        {"--refuse-write", "x"},
        {"--refuse-write", "65536"},
        {"--refuse-write", "117:"},
        {"--refuse-write", "117:0"},
        {"--refuse-write", "117:256"},
        {"--refuse-write", "117:3:4"},
        {"--drop-write-echo", "0"},
        {"--wrong-write-echo", "-1"},
        {"--delay-write-echo", "1.5"},
        {"--write-log", ""},
        {"--unplug-every", "0"},
        {"--unplug-every", "25h"},
        {"--unplug-every", "90000"},
        {"--unplug-every", "ms"},
        {"--unplug-for", "2"},
        {"--unplug-every", "5", "--unplug-for", "3601"},
    };
    for (const auto& args : bad) {
        const std::string error = parse(args).error;
        EXPECT_NE(error, "") << args.front();
        // The error must name the option; in the one four-word case it must name the third word,
        // --unplug-for.
        EXPECT_NE(error.find(args.size() > 2 ? args[2] : args.front()), std::string::npos) << error;
    }
}

TEST(SimOptions, HelpListsEveryOption) {
    const std::string help = sim::usageText();
    for (const char* option :
         {"--refuse-write", "--drop-write-echo", "--wrong-write-echo", "--delay-write-echo",
          "--write-log", "--unplug-every", "--unplug-for", "--log-requests"}) {
        // usageText must mention each listed option by name.
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
