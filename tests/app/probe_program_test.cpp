// flowdeck-probe --write as a technician runs it from a terminal: one
// register written through the confirmed, journalled path; a refused value
// puts nothing on the wire.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "settings/journal_reader.h"
#include "tests/support/message_recorder.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_root.h"

namespace {

using testsupport::SimProcess;
using testsupport::TempRoot;

// status stays -1 when the shell did not exit normally, for example when it was killed by a
// signal.
struct ProbeRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the probe through the shell under a 30-second timeout with stdin at /dev/null, so it cannot
// block on input, and captures stdout and stderr in files next to the root. The arguments are
// pasted into the command as they are, so callers quote paths themselves, as with --port below.
ProbeRun probe(const TempRoot& root, const std::string& arguments) {
    const std::string out = root.path() + ".stdout";
    const std::string err = root.path() + ".stderr";
    const std::string command =
        "timeout 30 '" PROBE_PATH "' " + arguments + " >'" + out + "' 2>'" + err + "' </dev/null";
    const int raw = std::system(command.c_str());
    // If the time limit is hit, timeout exits with 124, so a hung probe shows up as a wrong status
    // and not as a hang.
    ProbeRun result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, TempRoot::readFile(out),
                    TempRoot::readFile(err)};
    // Both capture files are removed, so the next call cannot read stale output.
    std::remove(out.c_str());
    std::remove(err.c_str());
    return result;
}

// Exit status 0 means the write was confirmed by its echo; 1 means it went out but was refused or
// never echoed; 2 means it was refused before anything was sent.
TEST(ProbeWrite, ExitsZeroOnlyWhenTheEchoConfirmsAndJournalsTheWrite) {
    struct Case {
        const char* what;
        std::vector<std::string> faults;
        std::string arguments;
        int status;
        std::vector<std::string> wire;
    };
    // Register 127 takes a signed value: -100 goes out as 65436, its 16-bit two's-complement form.
    // Register 117 is unsigned, so -5 and 70000 are refused.
    const std::vector<Case> cases = {
        {"confirmed", {}, "--write 117=2600", 0, {"write 117 2600 stored echo"}},
        {"signed value", {}, "--write 127=-100", 0, {"write 127 65436 stored echo"}},
        {"refused by the valve",
         {"--refuse-write", "117"},
         "--write 117=2600",
         1,
         {"write 117 2600 refused:3 exception:3"}},
        {"no echo",
         {"--drop-write-echo", "1"},
         "--write 117=2600",
         1,
         {"write 117 2600 stored none"}},
        {"refused before sending", {}, "--write 117=70000", 2, {}},
        {"unsigned takes no minus", {}, "--write 117=-5", 2, {}},
        {"letters", {}, "--write 117=12abc", 2, {}},
        {"not a settings register", {}, "--write 5=1", 2, {}},
        {"word the valve lacks", {}, "--write 200=1 --address 1", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh root and fresh folders for each case, so one case's journal cannot show up in
        // the next.
        TempRoot root;
        platform::createProgramFolders();
        SimProcess::Options options;
        options.writeLog = true;
        // Only the case for a word the valve lacks runs a version 25 simulator, which has fewer
        // settings words than version 28.
        options.softwareVersion = std::string(c.what) == "word the valve lacks" ? 25 : 28;
        options.extraArguments = c.faults;
        // --log-requests makes the simulator print what it hears, so "<-" in its error output
        // marks a request on the wire.
        options.extraArguments.push_back("--log-requests");
        SimProcess sim(options);
        const ProbeRun run = probe(root, "--port '" + sim.linkPath() + "' " + c.arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_EQ(sim.writeLog(), c.wire);
        // The case for a word the valve lacks is exempted from this check.
        if (c.status == 2 && c.what != std::string("word the valve lacks")) {
            EXPECT_EQ(sim.errorOutput().find("<-"), std::string::npos)
                << "nothing on the wire: " << sim.errorOutput();
        }
        // The simulator reports serial 22017, so the probe's journal is SN22017.csv. It must hold
        // something exactly when a write reached the wire.
        const std::string journal = TempRoot::readFile(platform::journalFolder() + "/SN22017.csv");
        EXPECT_EQ(journal.empty(), c.wire.empty()) << journal;
    }
}

// kill -9 while the echo of a write is on its way: the write reached the
// valve, and the journal says so, with its outcome unknown.
TEST(ProbeWrite, AWriteKilledInFlightLeavesItsSendingLine) {
    TempRoot root;
    platform::createProgramFolders();
    SimProcess::Options options;
    options.writeLog = true;
    // The echo is held back 5 s, so the probe is still waiting for it when it is killed.
    options.extraArguments = {"--delay-write-echo", "5000"};
    SimProcess sim(options);
    // The child runs the probe through "exec", which replaces the shell, so the pid killed below
    // is the probe itself. _exit(127) runs only if execl fails.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string command = "exec '" PROBE_PATH "' --port '" + sim.linkPath() +
                                    "' --write 117=2600 </dev/null >/dev/null 2>&1";
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Polls every 5 ms, for at most 20 s, until the simulator has logged the write.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sim.writeLog().empty() && std::chrono::steady_clock::now() < deadline) {
        ::usleep(5000);
    }
    ::kill(pid, SIGKILL);
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    // WIFSIGNALED shows the probe was still running and ended by the SIGKILL, not on its own.
    ASSERT_TRUE(WIFSIGNALED(raw)) << "the probe ended before it was killed";
    ASSERT_EQ(sim.writeLog(), std::vector<std::string>{"write 117 2600 stored echo"})
        << "the write reached the valve (its echo 5 s late)";

    const auto reading =
        settings::readJournal(settings::journalPath(platform::journalFolder(), 22017));
    EXPECT_EQ(reading.skippedLines, 0);
    ASSERT_EQ(reading.records.size(), 1u);
    const settings::JournalRecord& write = reading.records[0];
    EXPECT_EQ(write.tool, "flowdeck-probe");
    EXPECT_EQ(write.reg, 117);
    EXPECT_EQ(write.value, 2600);
    // 4000 is the register's value the probe read before writing.
    EXPECT_EQ(write.before, 4000) << "the probe reads the register before writing it";
    // With no outcome written after the sending line, the reader reports the write as Unknown.
    EXPECT_EQ(write.outcome, settings::WriteOutcome::Unknown);
    EXPECT_EQ(write.outcomeText, "outcome unknown (interrupted)");
}

// These runs pass no --port, so every refusal here comes from argument checks alone.
TEST(ProbeWrite, HelpAndBadArguments) {
    TempRoot root;
    const ProbeRun help = probe(root, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--write REGISTER=VALUE"), std::string::npos);
    // 256 does not fit the one-byte device address.
    EXPECT_EQ(probe(root, "--address 256").status, 2);
    EXPECT_EQ(probe(root, "--write 117").status, 2);
    const ProbeRun letters = probe(root, "--write x7=1");
    EXPECT_EQ(letters.status, 2);
    EXPECT_NE(letters.err.find("\"x7\" is not a register number."), std::string::npos)
        << letters.err;
    // Register 176 is accepted only as the store command, so a plain write to it is refused.
    EXPECT_EQ(probe(root, "--write 176=5").status, 2) << "176 takes the store command only";
    EXPECT_EQ(probe(root, "--frobnicate").status, 2);
}

}  // namespace
