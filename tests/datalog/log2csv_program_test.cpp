// The flowdeck-log2csv program as a user runs it: several files at once,
// standard output, a damaged end, files that are not logs, bad arguments.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/datalog/log_fixtures.h"
#include "tests/support/temp_root.h"

namespace {

using testsupport::TempRoot;

// The outcome of one run: the exit code, or -1 when the program did not exit normally, and
// everything it wrote to standard output and standard error.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

class Log2CsvTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return root_.path() + "/" + name; }

    // Runs the program with local time in Central European time.
    ProgramRun run(const std::string& arguments) const {
        // The POSIX TZ string gives CET one hour east of UTC and CEST from the last Sunday of
        // March to the last Sunday of October at 03:00. LOG2CSV_PATH is pasted in single quotes.
        // Both streams go to files under the root, which each run overwrites and which are read
        // back afterwards.
        const std::string command = "TZ='CET-1CEST,M3.5.0,M10.5.0/3' '" LOG2CSV_PATH "' " +
                                    arguments + " >" + path("stdout") + " 2>" + path("stderr");
        const int raw = std::system(command.c_str());
        ProgramRun result;
        // std::system returns a wait status, so the exit code is taken only when the shell exited
        // normally.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = TempRoot::readFile(path("stdout"));
        result.err = TempRoot::readFile(path("stderr"));
        return result;
    }

    // Writes the given number of records from numberedSamples, then partialBytes stray bytes that
    // make no whole record.
    void writeGoodLog(const std::string& name, int records, std::size_t partialBytes = 0) const {
        datalog_test::writeLog(path(name), datalog_test::numberedSamples(records), partialBytes);
    }

    // Counts newlines: a CSV with N records has N + 1, the header included.
    static std::size_t lineCount(const std::string& text) {
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    TempRoot root_;
};

TEST_F(Log2CsvTest, ConvertsSeveralFilesNextToThemselves) {
    writeGoodLog("SN7_2009_7_30_14.log", 5);
    writeGoodLog("SN7_2009_7_30_15.log", 3);
    // Without -o, each output goes next to its input, with .log replaced by .csv.
    const ProgramRun r = run(path("SN7_2009_7_30_14.log") + " " + path("SN7_2009_7_30_15.log"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string first = TempRoot::readFile(path("SN7_2009_7_30_14.csv"));
    EXPECT_EQ(lineCount(first), 6u);
    // These 31 characters are the local and calendar time of the first record plus their commas:
    // 19 + 1 + 10 + 1.
    EXPECT_EQ(first.substr(first.find('\n') + 1, 31), "2009-07-30T14:05:00,1248955500,");
    EXPECT_EQ(lineCount(TempRoot::readFile(path("SN7_2009_7_30_15.csv"))), 4u);
    EXPECT_NE(r.out.find("5 records"), std::string::npos) << r.out;
}

TEST_F(Log2CsvTest, StandardOutputAndPartialRecordWarning) {
    writeGoodLog("partial.log", 4, 20);
    // -o - sends the CSV to standard output, so the header and the 4 whole records make 5 lines,
    // while the warning goes to standard error.
    const ProgramRun r = run("-o - " + path("partial.log"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lineCount(r.out), 5u);
    EXPECT_EQ(r.out.rfind("Local time,", 0), 0u);
    EXPECT_NE(r.err.find("warning: The last 20 bytes are a partial record"), std::string::npos)
        << r.err;
}

TEST_F(Log2CsvTest, FilesThatAreNotLogsFailWithoutOutputButOthersConvert) {
    TempRoot::writeFile(path("notes.log"), std::string(100, '\x01') + std::string(100, '\x7f'));
    TempRoot::writeFile(path("empty.log"), "");
    writeGoodLog("good.log", 2);
    // One bad input does not stop the rest: each failure is reported by name, the exit status
    // becomes 1, and good.log is still converted.
    const ProgramRun r = run(path("notes.log") + " " + path("missing.log") + " " +
                             path("empty.log") + " " + path("good.log"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("notes.log: This file is not a log file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("missing.log: This log file could not be opened."), std::string::npos);
    EXPECT_NE(r.err.find("empty.log: This log file holds no whole record."), std::string::npos);
    // fileSize gives -1 where no file exists, so this shows no CSV is left for a refused input.
    EXPECT_EQ(datalog_test::fileSize(path("notes.csv")), -1);
    EXPECT_EQ(datalog_test::fileSize(path("empty.csv")), -1);
    EXPECT_EQ(lineCount(TempRoot::readFile(path("good.csv"))), 3u);
}

TEST_F(Log2CsvTest, NeverWritesOverAnInput) {
    writeGoodLog("a.log", 1);
    writeGoodLog("b.log", 2);
    writeGoodLog("c.log", 3);
    // c.csv, the output c.log would get, is a link to b.log; d.csv a second
    // hard link of a.log; e.csv a link to a.log that has no .csv of its own.
    ASSERT_EQ(::symlink(path("b.log").c_str(), path("c.csv").c_str()), 0);
    writeGoodLog("d.log", 4);
    // d.csv and a.log are now the same file, so writing d.log's CSV would write over a.log.
    ASSERT_EQ(::link(path("a.log").c_str(), path("d.csv").c_str()), 0);
    // This target is relative and resolves in the folder of e.csv, so it names a.log there.
    ASSERT_EQ(::symlink("a.log", path("e.csv").c_str()), 0);
    writeGoodLog("x.log", 1);
    // x.csv exists so it can also be passed as an input.
    TempRoot::writeFile(path("x.csv"), "");
    struct Case {
        std::string arguments;
        std::string refused;  // the input whose output is refused
    };
    const Case cases[] = {
        {"-o " + path("a.log") + " " + path("a.log"), "a.log"},
        {"-o " + path("e.csv") + " " + path("a.log"), "a.log"},  // through a link
        {path("b.log") + " " + path("c.log"), "c.log"},          // another input
        {path("d.log") + " " + path("a.log"), "d.log"},          // a hard link
        // An input that is a CSV's name: its own output is a.csv, but x.log's
        // output x.csv is an input too.
        {path("x.log") + " " + path("x.csv"), "x.log"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run(c.arguments);
        // Each case exits 1, and the message names the input whose output would land on an input.
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_NE(r.err.find(c.refused + ": the output "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("is one of the input files; nothing was written"), std::string::npos);
    }
    // Each log still has its size of 44 bytes per record, so no case wrote over any of them.
    EXPECT_EQ(datalog_test::fileSize(path("a.log")), 44);
    EXPECT_EQ(datalog_test::fileSize(path("b.log")), 2 * 44);
    EXPECT_EQ(datalog_test::fileSize(path("c.log")), 3 * 44);
    EXPECT_EQ(datalog_test::fileSize(path("d.log")), 4 * 44);
}

// What can stand at an output's name is never written through, never waited
// on and never replaced: only a regular file (or nothing) takes the CSV.
TEST_F(Log2CsvTest, AnOutputThatIsNotARegularFileIsRefusedAndLeftAsItIs) {
    writeGoodLog("a.log", 1);
    TempRoot::writeFile(path("victim.txt"), "keep me");
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> make;
        mode_t type;
        const char* kind;
    };
    // Each case places something other than a regular file at the output name. The second link
    // points at new.csv, which does not exist.
    const std::vector<Case> cases = {
        {"a link to a victim",
         [&](const std::string& p) {
             return ::symlink(path("victim.txt").c_str(), p.c_str()) == 0;
         },
         S_IFLNK, "a symbolic link"},
        {"a link to nothing",
         [&](const std::string& p) { return ::symlink(path("new.csv").c_str(), p.c_str()) == 0; },
         S_IFLNK, "a symbolic link"},
        {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, S_IFIFO,
         "a FIFO"},
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }, S_IFDIR,
         "a folder"},
        {"a device",
         [](const std::string& p) {
             return ::mknod(p.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
         },
         S_IFCHR, "a device"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name per case, out1.csv onward, so no case sees what an earlier one made.
        const std::string output = path("out" + std::to_string(++n) + ".csv");
        if (!c.make(output)) {
            EXPECT_EQ(c.type, S_IFCHR) << "could not be made";  // containers may forbid nodes
            continue;
        }
        const ProgramRun r = run("-o " + output + " " + path("a.log"));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(output + " is " + c.kind + ", not a regular file"), std::string::npos)
            << r.err;
        struct stat st {};
        // lstat does not follow links, so this checks that the thing at the output name itself
        // still has its old type.
        ASSERT_EQ(::lstat(output.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        EXPECT_EQ(TempRoot::readFile(path("victim.txt")), "keep me");
        EXPECT_EQ(datalog_test::fileSize(path("new.csv")), -1) << "nothing made through a link";
    }
    // A plain file there is replaced, with the mode of every file of ours.
    TempRoot::writeFile(path("plain.csv"), "old");
    // With the umask at 0, the mode comes from the program alone. The old mask is restored right
    // after the run, so later tests are not affected.
    const mode_t old = ::umask(0);
    const ProgramRun r = run("-o " + path("plain.csv") + " " + path("a.log"));
    ::umask(old);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lineCount(TempRoot::readFile(path("plain.csv"))), 2u);
    struct stat st {};
    ASSERT_EQ(::stat(path("plain.csv").c_str(), &st), 0);
    // Only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(Log2CsvTest, PipesAndFoldersAreRefusedWithoutWaiting) {
    // A FIFO that nobody writes would block a plain open forever.
    ASSERT_EQ(::mkfifo(path("pipe.log").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(path("folder.log").c_str(), 0755), 0);
    writeGoodLog("good.log", 2);
    // The FIFO and the folder are passed before good.log; if opening the FIFO waited, the run
    // would never return.
    const ProgramRun r = run(path("pipe.log") + " " + path("folder.log") + " " + path("good.log"));
    EXPECT_EQ(r.status, 1);
    for (const char* name : {"pipe.log: ", "folder.log: "}) {
        EXPECT_NE(r.err.find(std::string(name) + "This is not a regular file"), std::string::npos)
            << r.err;
    }
    EXPECT_EQ(datalog_test::fileSize(path("pipe.csv")), -1);
    EXPECT_EQ(lineCount(TempRoot::readFile(path("good.csv"))), 3u);
}

TEST_F(Log2CsvTest, CommandLineErrorsAndHelp) {
    writeGoodLog("a.log", 1);
    // No arguments, -o with two inputs, an unknown option, and -o naming its own input each fail
    // with a message.
    for (const std::string& arguments :
         {std::string(), "-o " + path("x.csv") + " " + path("a.log") + " " + path("a.log"),
          "--frobnicate " + path("a.log"), "-o " + path("a.log") + " " + path("a.log")}) {
        const ProgramRun r = run(arguments);
        EXPECT_NE(r.status, 0) << arguments;
        EXPECT_NE(r.err, "") << arguments;
    }
    EXPECT_EQ(datalog_test::fileSize(path("a.log")), 44) << "the input is never overwritten";

    const ProgramRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    // rfind at position 0 matches only at the start, so this checks that the usage line is the
    // first thing printed.
    EXPECT_EQ(help.out.rfind("Usage: flowdeck-log2csv", 0), 0u);
}

}  // namespace
