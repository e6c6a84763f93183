// flowdeck-settings started as a process against the simulator: its output,
// its exit status and what reached the wire.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "settings/journal_reader.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_root.h"

namespace {

using testsupport::SimProcess;
using testsupport::TempRoot;

// Result of one run of the tool. status is the exit code, or -1 when the process did not exit
// normally. out and err hold everything the tool wrote to standard output and standard error.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs flowdeck-settings with `args` (quoted by the caller where needed)
// and `input` on its standard input.
ToolRun settingsTool(const TempRoot& root, const std::string& args, const std::string& input = "") {
    // The three redirection files live in the test's root and are overwritten on each call, so a
    // run's output must be read before the next call in the same root.
    const std::string in = root.path() + "/.stdin";
    const std::string out = root.path() + "/.stdout";
    const std::string err = root.path() + "/.stderr";
    TempRoot::writeFile(in, input);
    // args goes into the shell command as given, so any path inside it must carry its own single
    // quotes, as the callers write them. timeout ends a hung run after 60 seconds.
    const std::string command =
        "timeout 60 '" SETTINGS_PATH "' " + args + " <'" + in + "' >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    ToolRun run;
    // A run ended by a signal gets -1, which no test expects, so such a run fails its status check
    // instead of passing as some exit code.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = TempRoot::readFile(out);
    run.err = TempRoot::readFile(err);
    return run;
}

// Turns on the simulator's write log, which the tests compare against. The fault flags, such as
// --refuse-write 117, are passed to the simulator as extra arguments.
SimProcess::Options simWith(std::vector<std::string> faults) {
    SimProcess::Options options;
    options.writeLog = true;
    options.extraArguments = std::move(faults);
    return options;
}

// The file with word k's value replaced, for each change.
std::string changed(std::string text, const std::vector<std::pair<int, int>>& changes) {
    // Splits at each space and keeps only words that are followed by a space. Settings files end
    // in a space, so all 120 words are kept and the empty remainder is dropped. Each k in changes
    // must be below the number of words.
    std::vector<std::string> words;
    for (std::size_t at = 0, end; (end = text.find(' ', at)) != std::string::npos; at = end + 1) {
        words.push_back(text.substr(at, end - at));
    }
    // The tool reports word k as register 100 + k. Changing word 17 to 3500 therefore shows up as
    // "117 max_flow 4000 3500".
    for (const auto& [k, value] : changes) {
        words[static_cast<std::size_t>(k)] = std::to_string(value);
    }
    // Rejoined with a space after every word, the same layout that read -o writes.
    std::string result;
    for (const auto& w : words) {
        result += w + " ";
    }
    return result;
}

// Round trip: the file just read from the valve, compared with the valve and then downloaded, must
// give no differences and no write at all.
TEST(SettingsProgram, ReadThenDiffThenDownloadOfTheFileJustReadChangesNothing) {
    TempRoot root;
    SimProcess sim(simWith({}));
    const std::string port = " --port '" + sim.linkPath() + "'";
    const std::string file = root.path() + "/valve.dat";

    const ToolRun readRun = settingsTool(root, "read -o '" + file + "'" + port);
    ASSERT_EQ(readRun.status, 0) << readRun.err;
    EXPECT_NE(readRun.err.find("Valve S/N 22017, software version 2.8: 120 settings words."),
              std::string::npos)
        << readRun.err;
    const std::string text = TempRoot::readFile(file);
    // One space follows each of the 120 words, the last one included.
    EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 120);
    EXPECT_EQ(text.back(), ' ');
    // Without -o, the same text goes to standard output.
    EXPECT_EQ(settingsTool(root, "read" + port).out, text) << "the same on standard output";

    // The operand valve stands for the controller on --port, so this compares the file with what
    // the valve holds now. Status 0 and empty output mean they are equal.
    const ToolRun same = settingsTool(root, "diff '" + file + "' valve" + port);
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "");

    const ToolRun download = settingsTool(root, "download '" + file + "'" + port);
    EXPECT_EQ(download.status, 0) << download.err;
    EXPECT_NE(download.err.find("already holds the settings"), std::string::npos) << download.err;
    // Nothing differed, so the simulator saw no write.
    EXPECT_TRUE(sim.writeLog().empty());

    // Two files that differ: a line per word, status 1.
    const std::string other = root.path() + "/other.dat";
    // Words 17 and 27 change, so registers 117 and 127 differ. diff needs no port here because
    // both operands are files.
    TempRoot::writeFile(other, changed(text, {{17, 3500}, {27, -100}}));
    const ToolRun diff = settingsTool(root, "diff '" + file + "' '" + other + "'");
    EXPECT_EQ(diff.status, 1);
    // Each differing word gives one line of "register name first second", in register order, and
    // any difference gives status 1.
    EXPECT_EQ(diff.out, "117 max_flow 4000 3500\n127 offset1 200 -100\n");
}

TEST(SettingsProgram, DownloadAsksWritesStoresAndReadsBack) {
    TempRoot root;
    SimProcess sim(simWith({}));
    const std::string port = " --port '" + sim.linkPath() + "'";
    const std::string file = root.path() + "/valve.dat";
    ASSERT_EQ(settingsTool(root, "read -o '" + file + "'" + port).status, 0);
    // Word 17 is Maximum Flow and word 19 is the serial number, register 119, here changed to 999.
    TempRoot::writeFile(file, changed(TempRoot::readFile(file), {{17, 3500}, {19, 999}}));

    // Answering n declines the download, which gives status 1 and no write.
    const ToolRun declined = settingsTool(root, "download '" + file + "'" + port, "n\n");
    EXPECT_EQ(declined.status, 1);
    // Without --take-serial the serial number word is left out, so only register 117 is offered.
    EXPECT_EQ(declined.out, "117 max_flow 4000 3500\n") << "the serial number is kept";
    EXPECT_NE(declined.err.find("Write this setting into valve S/N 22017? [y/N]"),
              std::string::npos)
        << declined.err;
    EXPECT_TRUE(sim.writeLog().empty());

    // --take-serial adds register 119 to the writes, --pace-ms 0 removes the wait between writes,
    // and y answers the prompt.
    const ToolRun accepted =
        settingsTool(root, "download '" + file + "' --pace-ms 0 --take-serial" + port, "y\n");
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    // Three writes go out but only two settings are counted: the final write to 176 follows the
    // two settings and is not one of them.
    EXPECT_NE(accepted.err.find("2 settings written and stored, read back as sent."),
              std::string::npos)
        << accepted.err;
    // A backup of the valve, named after its serial number, is taken before writing.
    EXPECT_NE(accepted.err.find("Backup of the valve's settings: " + platform::backupsFolder() +
                                "/SN22017_"),
              std::string::npos);
    EXPECT_EQ(sim.writeLog(),
              (std::vector<std::string>{"write 117 3500 stored echo", "write 119 999 stored echo",
                                        "write 176 4660 stored echo"}));
    // The journal file is named after the serial number the valve had before the download. Its
    // line records register 119 going from 22017 to 999, confirmed.
    const std::string journal = TempRoot::readFile(platform::journalFolder() + "/SN22017.csv");
    EXPECT_NE(journal.find(",flowdeck-settings,119,serial_number,22017,999,confirmed,"),
              std::string::npos)
        << journal;
    // The valve history learns of the download from the valve's event file.
    const std::string events = TempRoot::readFile(platform::dataFolder() + "events/SN22017.csv");
    // The event line names the file that was downloaded and the backup file, whose name starts
    // SN22017_ and ends in .dat.
    EXPECT_NE(events.find(",download,flowdeck-settings," + file + ",SN22017_"), std::string::npos)
        << events;
    EXPECT_NE(events.find(".dat,completed,"), std::string::npos) << events;
}

TEST(SettingsProgram, ARefusedWordStopsTheRunAndTheChangedWordsAreRestored) {
    TempRoot root;
    // The simulator refuses any write to register 117, the third of the three changed words.
    SimProcess sim(simWith({"--refuse-write", "117"}));
    const std::string port = " --port '" + sim.linkPath() + "'";
    const std::string file = root.path() + "/valve.dat";
    ASSERT_EQ(settingsTool(root, "read -o '" + file + "'" + port).status, 0);
    // Words 1, 2 and 17 change from their backup values, which the restore below shows as 410,
    // 1000 and 4000.
    TempRoot::writeFile(file, changed(TempRoot::readFile(file), {{1, 411}, {2, 1001}, {17, 3500}}));

    // --yes skips the prompt.
    const ToolRun run = settingsTool(root, "download '" + file + "' --yes --pace-ms 0" + port);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.err.find("2 of 3 written, not stored. Maximum Flow (register 117) failed: refused"),
        std::string::npos)
        << run.err;
    // Only the two words written before the refusal go back to their backup values. The refused
    // word was never changed.
    EXPECT_NE(run.err.find("Restored 2 settings from the backup"), std::string::npos) << run.err;
    // The refused write is answered with exception 3, and the write to 176 never goes out.
    EXPECT_EQ(sim.writeLog(),
              (std::vector<std::string>{"write 101 411 stored echo", "write 102 1001 stored echo",
                                        "write 117 3500 refused:3 exception:3",
                                        "write 101 410 stored echo", "write 102 1000 stored echo"}))
        << "no store command";
}

TEST(SettingsProgram, BadUsageABadFileOrNoControllerExitWithTwoAndWriteNothing) {
    TempRoot root;
    SimProcess sim(simWith({}));
    const std::string port = " --port '" + sim.linkPath() + "'";
    TempRoot::writeFile(root.path() + "/text.dat", "1 2 three");
    TempRoot::writeFile(root.path() + "/short.dat", "1 2 3 ");
    TempRoot::writeFile(root.path() + "/empty.dat", "");
    struct Case {
        std::string args;
        const char* says;
    };
    // Each case must fail before any write: usage errors, unreadable or malformed settings files
    // and a port that does not exist all give status 2 and name the problem on standard error.
    const Case cases[] = {
        {"", "Say what to do"},
        {"upload x", "Unknown command \"upload\""},
        {"download" + port, "download needs one settings file"},
        {"read --address 0" + port, "--address needs a whole number from 1 to 255"},
        {"download x.dat --pace-ms fast" + port, "--pace-ms needs"},
        {"diff a.dat", "diff needs two operands"},
        {"download '" + root.path() + "/text.dat' --yes" + port, "not a whole number"},
        {"download '" + root.path() + "/short.dat' --yes" + port, "holds 3 numbers"},
        {"diff '" + root.path() + "/missing.dat' valve" + port, "could not be opened"},
        {"diff '" + root.path() + "/empty.dat' '" + root.path() + "/short.dat'",
         "empty.dat holds no numbers, so it is no settings file"},
        {"read --port '" + root.path() + "/no-such-port'", "no-such-port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun run = settingsTool(root, c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // The simulator ran through every case, yet no case wrote to it.
    EXPECT_TRUE(sim.writeLog().empty());
    // --help is the one call here that succeeds.
    EXPECT_EQ(settingsTool(root, "--help").status, 0);
}

// read -o writes a regular file or nothing: a device, FIFO, folder or link
// at the path is refused with status 2 and left as it was, and a file that
// happens to be named like a temporary file is not touched.
TEST(SettingsProgram, ReadOutputThatIsNotARegularFileIsRefusedAndLeftAlone) {
    TempRoot root;
    SimProcess sim(simWith({}));
    const std::string port = " --port '" + sim.linkPath() + "'";
    const std::string victim = root.path() + "/victim.txt";
    struct Case {
        const char* what;
        // make creates the object at a path and reports whether it could. type is the file type
        // that lstat must still see afterwards.
        std::function<bool(const std::string&)> make;
        mode_t type;
    };
    const std::vector<Case> cases = {
        {"a device",
         [](const std::string& p) {
             return ::mknod(p.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
         },
         S_IFCHR},
        {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, S_IFIFO},
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }, S_IFDIR},
        {"a symbolic link",
         [&](const std::string& p) { return ::symlink(victim.c_str(), p.c_str()) == 0; }, S_IFLNK},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // victim is rewritten each round, so a write through the link in any round shows up in
        // that round's check.
        TempRoot::writeFile(victim, "keep me");
        // Each case gets a fresh path, out1 to out4, so an object left by one case cannot affect
        // the next.
        const std::string output = root.path() + "/out" + std::to_string(++n);
        if (!c.make(output)) {
            // Only the device may be impossible to make. Any other kind that fails to appear fails
            // the test.
            EXPECT_EQ(c.type, S_IFCHR) << "could not be made";  // containers may forbid nodes
            continue;
        }
        const ToolRun run = settingsTool(root, "read -o '" + output + "'" + port);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(output + " could not be written: it is " + c.what +
                               ", not a regular file."),
                  std::string::npos)
            << run.err;
        struct stat st {};
        // lstat rather than stat, so the link itself is checked instead of victim, and its file
        // type must be unchanged.
        ASSERT_EQ(::lstat(output.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        EXPECT_EQ(TempRoot::readFile(victim), "keep me");
    }
    const std::string file = root.path() + "/valve.dat";
    // A file at the output path plus .new belongs to someone else. The read must succeed and leave
    // that file exactly as it was.
    TempRoot::writeFile(file + ".new", "someone else's file");
    ASSERT_EQ(settingsTool(root, "read -o '" + file + "'" + port).status, 0);
    EXPECT_EQ(TempRoot::readFile(file + ".new"), "someone else's file");
    const std::string text = TempRoot::readFile(file);
    EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 120);
}

// After a write whose echo never came, the valve's value is in doubt: the
// restore's journal line says "unknown" as the value before, not the
// backup's value.
TEST(SettingsProgram, ARestoreAfterAnUnansweredWriteJournalsTheValueBeforeAsUnknown) {
    TempRoot root;
    // The third write's echo, the one for register 117, never comes.
    SimProcess sim(simWith({"--drop-write-echo", "3"}));
    const std::string port = " --port '" + sim.linkPath() + "'";
    const std::string file = root.path() + "/valve.dat";
    ASSERT_EQ(settingsTool(root, "read -o '" + file + "'" + port).status, 0);
    TempRoot::writeFile(file, changed(TempRoot::readFile(file), {{1, 411}, {2, 1001}, {17, 3500}}));
    const ToolRun run = settingsTool(root, "download '" + file + "' --yes --pace-ms 0" + port);
    EXPECT_EQ(run.status, 1) << run.err;
    // After the unanswered write, the tool restores all three words, 117 included, because the
    // valve may have carried that write out. No store follows.
    EXPECT_EQ(sim.writeLog(), (std::vector<std::string>{
                                  "write 101 411 stored echo", "write 102 1001 stored echo",
                                  "write 117 3500 stored none", "write 101 410 stored echo",
                                  "write 102 1000 stored echo", "write 117 4000 stored echo"}))
        << run.err;
    // There is one journal record per write, in wire order: three for the download and three for
    // the restore.
    const auto records =
        settings::readJournal(settings::journalPath(platform::journalFolder(), 22017)).records;
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[2].outcome, settings::WriteOutcome::NoReply);
    // The before-value of the unanswered write was known from the backup, 4000.
    EXPECT_EQ(records[2].before, 4000);
    // The restore of 101 starts from 411 because the download's echo for 101 confirmed that value.
    EXPECT_EQ(records[3].before, 411) << "confirmed by its echo";
    EXPECT_EQ(records[4].before, 1001);
    EXPECT_EQ(records[5].reg, 117);
    EXPECT_EQ(records[5].before, std::nullopt) << "the valve held 3500, not the backup's 4000";
    EXPECT_EQ(records[5].outcome, settings::WriteOutcome::Confirmed);
}

}  // namespace

namespace {

TEST(SettingsProgram, CtrlCDuringADownloadStopsAfterTheWriteUnderWayAndRestores) {
    TempRoot root;
    // Each write's echo comes late, which leaves time to interrupt while the first write is still
    // waiting.
    SimProcess sim(simWith({"--delay-write-echo", "700"}));
    const std::string port = " --port '" + sim.linkPath() + "'";
    const std::string file = root.path() + "/valve.dat";
    ASSERT_EQ(settingsTool(root, "read -o '" + file + "'" + port).status, 0);
    TempRoot::writeFile(file, changed(TempRoot::readFile(file), {{1, 411}, {2, 1001}, {17, 3500}}));

    const std::string err = root.path() + "/.stderr";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // exec makes the shell replace itself with the tool, so pid is the tool's own process and
        // SIGINT reaches the tool, not a shell.
        const std::string command = "exec '" SETTINGS_PATH "' download '" + file +
                                    "' --yes --pace-ms 0" + port + " </dev/null >/dev/null 2>'" +
                                    err + "'";
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The technician presses Ctrl-C while the first word waits for its echo.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 10 ms, for at most 20 seconds, until the first write appears in the log.
    while (sim.writeLog().empty() && std::chrono::steady_clock::now() < deadline) {
        ::usleep(10000);
    }
    // Exactly one write must be under way when the signal is sent, or the expected log below would
    // not hold.
    ASSERT_EQ(sim.writeLog().size(), 1u);
    ::kill(pid, SIGINT);
    int raw = 0;
    // Reaps the child so that its exit status can be checked.
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw)) << "the signal did not end the program mid-run";
    // Status 1 follows a complete restore.
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    const std::string said = TempRoot::readFile(err);
    EXPECT_NE(said.find("Stopping after the write under way"), std::string::npos) << said;
    EXPECT_NE(said.find("Restored 1 setting from the backup"), std::string::npos) << said;
    // Only 101 was written, so only 101 is restored, back to 410.
    EXPECT_EQ(sim.writeLog(),
              (std::vector<std::string>{"write 101 411 stored echo", "write 101 410 stored echo"}))
        << "the word under way was answered, nothing more was sent, no store, then restored";
}

}  // namespace

namespace {

// Finds the line "reg value" in the simulator's store file and returns the value, or "" when the
// register is absent. The key starts with a newline, so only lines after the first can match. For
// "...\n117 3500\n" and reg 117 the result is "3500". A matching last line with no newline returns
// the rest of the text.
std::string storedWord(const std::string& storeFile, int reg) {
    const std::string text = TempRoot::readFile(storeFile);
    const std::string key = "\n" + std::to_string(reg) + " ";
    const auto at = text.find(key);
    return at == std::string::npos
               ? ""
               : text.substr(at + key.size(), text.find('\n', at + 1) - at - key.size());
}

// What the program says, its exit status, the valve's words and the
// journal agree for each outcome of a download's writes and store.
TEST(SettingsProgram, EachWriteOutcomeIsReportedAsTheValveHoldsIt) {
    struct Case {
        const char* what;
        std::vector<std::string> faults;
        int status;
        const char* said;
        std::vector<std::string> wire;
        const char* stored117;  // the valve's stored Maximum Flow; "" when it never stored
    };
    // In the first case the fourth write is the store, to register 176. Its echo is dropped, so
    // the tool checks and sends the store again, which the log shows as a second 176 write.
    const std::vector<Case> cases = {
        {"the store's echo is lost, but the valve stored: checked, sent again, done",
         {"--drop-write-echo", "4"},
         0,
         "3 settings written and stored, read back as sent.",
         {"write 101 411 stored echo", "write 102 1001 stored echo", "write 117 3500 stored echo",
          "write 176 4660 stored none", "write 176 4660 stored echo"},
         "3500"},
        {"a refusal, then the restore's echo is wrong: the valve is left changed",
         {"--refuse-write", "117", "--wrong-write-echo", "4"},
         3,
         "These settings still differ from the backup ",
         {"write 101 411 stored echo", "write 102 1001 stored echo",
          "write 117 3500 refused:3 exception:3", "write 101 410 stored echo:411"},
         ""},
    };
    // Each case gets its own root, store file and simulator, so nothing carries over between
    // cases.
    for (const Case& c : cases) {
        TempRoot root;
        const std::string store = root.path() + "/valve-store.txt";
        std::vector<std::string> faults = c.faults;
        // --store has the simulator keep its stored words in this file, which storedWord reads
        // below.
        faults.insert(faults.end(), {"--store", store});
        SimProcess sim(simWith(faults));
        const std::string port = " --port '" + sim.linkPath() + "'";
        const std::string file = root.path() + "/valve.dat";
        ASSERT_EQ(settingsTool(root, "read -o '" + file + "'" + port).status, 0) << c.what;
        TempRoot::writeFile(file,
                            changed(TempRoot::readFile(file), {{1, 411}, {2, 1001}, {17, 3500}}));

        const ToolRun run = settingsTool(root, "download '" + file + "' --yes --pace-ms 0" + port);
        // Status 3 means the valve was left different from its backup, as in the second case.
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << "\n" << run.err;
        EXPECT_EQ(sim.writeLog(), c.wire) << c.what;
        // In the second case nothing was ever stored, so register 117 is absent and storedWord
        // returns "".
        EXPECT_EQ(storedWord(store, 117), c.stored117) << c.what;
        if (c.status == 3) {
            // The restore stopped after 101's wrong echo, so 102 never went back and is listed
            // with its backup and current values.
            EXPECT_NE(run.err.find("Flow Demand Gain (register 102): 1000 -> 1001"),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(run.err.find("LVDT Offset (register 101): 1000"), std::string::npos)
                << "the valve holds 101's backup value: read back, not listed";
        }
        // The journal holds one line per write that went out, in order.
        const auto records =
            settings::readJournal(settings::journalPath(platform::journalFolder(), 22017)).records;
        // One record per line of the wire log, each matched to its line by register.
        ASSERT_EQ(records.size(), c.wire.size()) << c.what;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_NE(c.wire[i].find("write " + std::to_string(records[i].reg) + " "),
                      std::string::npos)
                << c.what << " line " << i;
        }
    }
}

// Ctrl-C while a word waits for an echo that never comes: that word may have
// been carried out, so it is read back and restored with the others.
TEST(SettingsProgram, CtrlCDuringAnUnansweredWriteRestoresThatWordToo) {
    TempRoot root;
    // The first write's echo never comes, so the tool is still waiting on it when SIGINT arrives.
    SimProcess sim(simWith({"--drop-write-echo", "1"}));
    const std::string port = " --port '" + sim.linkPath() + "'";
    const std::string file = root.path() + "/valve.dat";
    ASSERT_EQ(settingsTool(root, "read -o '" + file + "'" + port).status, 0);
    TempRoot::writeFile(file, changed(TempRoot::readFile(file), {{1, 411}, {2, 1001}, {17, 3500}}));

    const std::string err = root.path() + "/.stderr";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string command = "exec '" SETTINGS_PATH "' download '" + file +
                                    "' --yes --pace-ms 0" + port + " </dev/null >/dev/null 2>'" +
                                    err + "'";
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sim.writeLog().empty() && std::chrono::steady_clock::now() < deadline) {
        ::usleep(10000);
    }
    ASSERT_EQ(sim.writeLog().size(), 1u);
    ::kill(pid, SIGINT);
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1) << "fully restored";
    const std::string said = TempRoot::readFile(err);
    // After the interrupt the tool reads 101 back and reports 411 before restoring it.
    EXPECT_NE(said.find("the valve now holds 411"), std::string::npos) << said;
    EXPECT_NE(said.find("Restored 1 setting from the backup"), std::string::npos) << said;
    // Only 101 went out, so only 101 is restored, and no store is sent.
    EXPECT_EQ(sim.writeLog(),
              (std::vector<std::string>{"write 101 411 stored none", "write 101 410 stored echo"}));
}

}  // namespace
