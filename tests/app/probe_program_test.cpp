// flowdeck-probe --write as a technician runs it from a terminal: one
// register written through the confirmed, journalled path; a refused value
// puts nothing on the wire.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "tests/support/message_recorder.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_root.h"

namespace {

using testsupport::SimProcess;
using testsupport::TempRoot;

struct ProbeRun {
    int status = -1;
    std::string out;
    std::string err;
};

ProbeRun probe(const TempRoot& root, const std::string& arguments) {
    const std::string out = root.path() + ".stdout";
    const std::string err = root.path() + ".stderr";
    const std::string command =
        "timeout 30 '" PROBE_PATH "' " + arguments + " >'" + out + "' 2>'" + err + "' </dev/null";
    const int raw = std::system(command.c_str());
    ProbeRun result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, TempRoot::readFile(out),
                    TempRoot::readFile(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return result;
}

TEST(ProbeWrite, ExitsZeroOnlyWhenTheEchoConfirmsAndJournalsTheWrite) {
    struct Case {
        const char* what;
        std::vector<std::string> faults;
        std::string arguments;
        int status;
        std::vector<std::string> wire;
    };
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
        TempRoot root;
        platform::createProgramFolders();
        SimProcess::Options options;
        options.writeLog = true;
        options.softwareVersion = std::string(c.what) == "word the valve lacks" ? 25 : 28;
        options.extraArguments = c.faults;
        options.extraArguments.push_back("--log-requests");
        SimProcess sim(options);
        const ProbeRun run = probe(root, "--port '" + sim.linkPath() + "' " + c.arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_EQ(sim.writeLog(), c.wire);
        if (c.status == 2 && c.what != std::string("word the valve lacks")) {
            EXPECT_EQ(sim.errorOutput().find("<-"), std::string::npos)
                << "nothing on the wire: " << sim.errorOutput();
        }
        const std::string journal = TempRoot::readFile(platform::journalFolder() + "/SN22017.csv");
        EXPECT_EQ(journal.empty(), c.wire.empty()) << journal;
    }
}

TEST(ProbeWrite, HelpAndBadArguments) {
    TempRoot root;
    const ProbeRun help = probe(root, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--write REGISTER=VALUE"), std::string::npos);
    EXPECT_EQ(probe(root, "--address 256").status, 2);
    EXPECT_EQ(probe(root, "--write 117").status, 2);
    const ProbeRun letters = probe(root, "--write x7=1");
    EXPECT_EQ(letters.status, 2);
    EXPECT_NE(letters.err.find("\"x7\" is not a register number."), std::string::npos)
        << letters.err;
    EXPECT_EQ(probe(root, "--write 176=5").status, 2) << "176 takes the store command only";
    EXPECT_EQ(probe(root, "--frobnicate").status, 2);
}

}  // namespace
