// flowdeck-history started as a process: its output and exit status for
// each command, against the bench's own SQLite file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/history/bench_folder.h"
#include "tests/support/temp_root.h"

namespace historytest {
namespace {

using testsupport::TempRoot;

// Holds the exit status and the text written to standard output and standard error; status stays
// -1 when the shell did not exit normally.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool through the shell with TZ=UTC, so printed times do not depend on the local zone.
// environment is a prefix that sets variables for this command only, and the run has no input and
// at most 60 seconds under timeout. Both outputs go to files in the temporary root, overwritten by
// each run, and are read back. args is pasted in unquoted, so callers quote anything with spaces.
ToolRun historyTool(const TempRoot& root, const std::string& args,
                    const std::string& environment = "") {
    const std::string out = root.path() + "/.stdout";
    const std::string err = root.path() + "/.stderr";
    const std::string command = "TZ=UTC " + environment + " timeout 60 '" HISTORY_PATH "' " + args +
                                " </dev/null >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = TempRoot::readFile(out);
    run.err = TempRoot::readFile(err);
    return run;
}

class HistoryProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ::unsetenv("FLOWDECK_DATABASE");
        bench_.snapshot(1234, kNoon, imageFrom(1000));
        bench_.write(1234, kNoon + 60, 117, 1017, 2500);
        bench_.write(1234, kNoon + 70, 118, 1018, 120);
        settings::SettingsImage later = imageFrom(1000);
        later[17] = 2500;
        later[18] = 120;
        bench_.snapshot(1234, kNoon + 3600, later);
    }

    TempRoot root_;
    // Members are built in declaration order, so root_ exists before bench_ takes its path.
    BenchFolder bench_{root_.path() + "/NVLLiquidValve/"};
};

TEST_F(HistoryProgram, SyncThenValvesShowAndDiff) {
    const ToolRun sync = historyTool(root_, "sync");
    EXPECT_EQ(sync.status, 0) << sync.err;
    EXPECT_NE(sync.out.find("2 writes and 2 snapshots from 2 files."), std::string::npos)
        << sync.out;
    EXPECT_NE(historyTool(root_, "sync").out.find(": nothing new."), std::string::npos);

    const ToolRun valves = historyTool(root_, "valves");
    EXPECT_EQ(valves.status, 0);
    EXPECT_EQ(valves.out, "1234  2.8  2026-12-12 13:00:00  2\n");

    const ToolRun show = historyTool(root_, "show 1234 --since '2026-12-12 12:01'");
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out,
              "Valve S/N 1234, software version 2.8, last seen 2026-12-12 13:00:00, 2 writes\n"
              "2026-12-12 12:01:00  write     register 117 max_flow 1017 → 2500 confirmed "
              "(Calibration Data)\n"
              "2026-12-12 12:01:10  write     register 118 min_flow 1018 → 120 confirmed "
              "(Calibration Data)\n"
              "2026-12-12 13:00:00  settings  read: 120 words, software version 2.8 (2 words "
              "differ from the snapshot before)\n");

    const ToolRun diff = historyTool(root_, "diff 1234 '2026-12-12 12:00:30' 2026-12-12");
    // diff exits 1 when the settings at the two times differ and 0 when they match, as they do at
    // a time after both writes.
    EXPECT_EQ(diff.status, 1);  // they differ
    EXPECT_EQ(diff.out, "117 max_flow 1017 2500\n118 min_flow 1018 120\n");
    EXPECT_EQ(historyTool(root_, "diff 1234 '2026-12-12 12:30' 2026-12-12").status, 0);
}

TEST_F(HistoryProgram, ExitStatusSaysWhatWasWrong) {
    ASSERT_EQ(historyTool(root_, "sync").status, 0);
    struct Case {
        std::string args;
        std::string environment;
        int status;
        std::string err;  // a part of standard error
    };
    // The expected statuses are 2 for a missing command or a database that cannot be used, 1 when
    // nothing is recorded for the valve, time or settings asked for, and 0 for help. err is
    // matched as a part of standard error, and every case runs after the sync above.
    const std::vector<Case> cases = {
        {"--help", "", 0, ""},
        {"", "", 2, "Say what to do: sync, valves, show or diff."},
        {"show 99", "", 1, "Valve S/N 99 is not in the history of the SQLite file "},
        {"show 1234 --since 2027-01-01", "", 1, "Nothing is recorded for valve S/N 1234 since"},
        {"diff 1234 2026-12-11 now", "", 1,
         "No settings of valve S/N 1234 are recorded at or "
         "before 2026-12-11 23:59:59."},
        {"valves --database postgresql:///x?host=/nonexistent-flowdeck", "", 2,
         "The PostgreSQL server cannot be reached: "},
        {"valves", "FLOWDECK_DATABASE=postgresql:///x?host=/nonexistent-flowdeck", 2,
         "The PostgreSQL server cannot be reached: "},
        {"valves --database " + root_.path() + "/none.sqlite", "", 2,
         "does not exist: run flowdeck-history sync first."},
        {"valves --database mysql://plant", "", 2, "Unknown kind of database \"mysql\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun run = historyTool(root_, c.args, c.environment);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    EXPECT_NE(historyTool(root_, "--help").out.find("flowdeck-history show SERIAL"),
              std::string::npos);
}

}  // namespace
}  // namespace historytest
