// Log write failures are reported: once when they start, with a count of the
// records not written, and again when writing works again.
#include "datalog/log_health.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "datalog/log_writer.h"
#include "platform/folders.h"
#include "tests/datalog/log_fixtures.h"
#include "tests/support/temp_root.h"

namespace {

using datalog::AppendOutcome;
using datalog::LogHealth;
using Change = LogHealth::Change;
using testsupport::TempRoot;

// Each step records one outcome, then checks the change reported and the status line. Only the
// first failure after success reports Failed, and its reason is kept even when a later failure has
// a different errno. LoggingOff neither counts nor ends a failure. The first Written after
// failures reports Resumed with the count, and a new failure starts counting again from 1.
TEST(LogHealth, OneMessagePerFailureACountAndAResumeNotice) {
    struct Step {
        AppendOutcome outcome;
        int error;
        Change change;
        std::string status;
    };
    const std::vector<Step> steps = {
        {AppendOutcome::Written, 0, Change::None, ""},
        {AppendOutcome::LoggingOff, 0, Change::None, ""},
        {AppendOutcome::WriteFailed, ENOSPC, Change::Failed,
         "Logging failed (the disk is full): 1 record not written"},
        // Later failures only count, whatever their reason.
        {AppendOutcome::OpenFailed, EACCES, Change::None,
         "Logging failed (the disk is full): 2 records not written"},
        {AppendOutcome::LoggingOff, 0, Change::None,
         "Logging failed (the disk is full): 2 records not written"},
        {AppendOutcome::WriteFailed, ENOSPC, Change::None,
         "Logging failed (the disk is full): 3 records not written"},
        {AppendOutcome::Written, 0, Change::Resumed, "Logging resumed: 3 records were not written"},
        {AppendOutcome::Written, 0, Change::None, "Logging resumed: 3 records were not written"},
        // A new failure starts a new count and a new message.
        {AppendOutcome::OpenFailed, ENOENT, Change::Failed,
         "Logging failed (the log folder is missing): 1 record not written"},
        {AppendOutcome::Written, 0, Change::Resumed, "Logging resumed: 1 record was not written"},
    };
    LogHealth health;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(health.record(steps[i].outcome, steps[i].error, "/data/SN1.log"), steps[i].change)
            << "step " << i;
        EXPECT_EQ(health.statusText(), steps[i].status) << "step " << i;
    }
    // The total spans both failure runs: 3 records in the first and 1 in the second make 4.
    EXPECT_EQ(health.totalNotWritten(), 4);
    // Once the resume notice is cleared, the status line is empty again.
    health.clearResumeNotice();
    EXPECT_EQ(health.statusText(), "");
    EXPECT_EQ(health.failureMessage(), "") << "nothing is failing";
}

// EDQUOT is worded the same way as ENOSPC. An errno with no wording of its own, here EMFILE, gives
// the system's description of it.
TEST(LogHealth, ReasonsSayWhatWentWrong) {
    struct Case {
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {ENOSPC, "the disk is full"},
        {EDQUOT, "the disk is full"},
        {EACCES, "the log folder is not writable"},
        {EROFS, "the log folder is on a read-only disk"},
        {ENOENT, "the log folder is missing"},
        {datalog::kLogNotARegularFile, "the log file's name is taken by a folder or special file"},
        {EMFILE, "Too many open files"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(datalog::logFailureReason(c.error), c.reason);
    }
    // The full message names the reason and the file the write was meant for.
    LogHealth health;
    health.record(AppendOutcome::OpenFailed, EACCES, "/data/SN7_2009_7_30_14.log");
    EXPECT_EQ(health.failureMessage(),
              "Logging failed: the log folder is not writable.\n"
              "Log file: /data/SN7_2009_7_30_14.log\n"
              "Samples are not being recorded. Monitoring goes on, and logging resumes by itself "
              "once the file can be written again.");
}

// Runs `body` in a child process without root's right to write anywhere
// (tests run as root in CI); its exit status is the result.
bool runUnprivileged(const std::function<bool()>& body) {
    // The child drops to uid and gid 65534 only when it runs as root. The group is changed first,
    // because after setuid the process may no longer change it. A failed drop exits with 2, which
    // the parent counts as a failure, just like a false result.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);
        }
        ::_exit(body() ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    // Only a normal exit with status 0 counts as success, so a child killed by a signal counts as
    // failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The parent opens the root folder to everyone and gives the data folder to uid 65534. The
// unprivileged child can then reach the folder and, as its owner, change its mode.
TEST(LogHealth, AReadOnlyLogFolderIsReportedAndTheResumeSeen) {
    TempRoot root;
    ASSERT_TRUE(platform::makeFolders(platform::dataFolder()));
    const std::string folder = platform::dataFolder();
    // The unprivileged child must reach the folder and own it.
    ::chmod(root.path().c_str(), 0755);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);

    const bool reported = runUnprivileged([&] {
        // The clock always returns the same reading, so every append goes to SN7_2009_7_30_14.log.
        datalog::LogWriter writer(
            [] { return datalog::ClockReading{1248955500, 2009, 7, 30, 14, 5, 0}; });
        LogHealth health;
        // Each append passes its outcome, errno and path straight to LogHealth.
        const auto append = [&] {
            const AppendOutcome outcome = writer.append(7, {}, true);
            return health.record(outcome, writer.lastError(), writer.lastPath());
        };
        // The hour's file cannot be made in a read-only folder.
        ::chmod(folder.c_str(), 0555);
        // With the folder read-only, the first failure reports Failed and the second one only adds
        // to the count.
        bool ok = append() == Change::Failed && append() == Change::None;
        ok = ok && health.statusText() ==
                       "Logging failed (the log folder is not writable): 2 records not written";
        ::chmod(folder.c_str(), 0755);
        // After the mode is restored, the next append writes and reports Resumed with the 2 lost
        // records.
        ok = ok && append() == Change::Resumed;
        ok = ok && health.statusText() == "Logging resumed: 2 records were not written";
        return ok;
    });
    EXPECT_TRUE(reported);
    // Only the append made after the folder was restored wrote anything, so the file holds one
    // 44-byte record.
    EXPECT_EQ(datalog_test::fileSize(folder + "SN7_2009_7_30_14.log"), 44)
        << "the record after the failure";
}

// The paths are a FIFO, a folder, a link to a 50-byte text file and a link to nothing.
// appendSampleToFile refuses each of them with kLogNotARegularFile instead of opening it.
TEST(LogHealth, APipeOrFolderWhereTheLogBelongsIsRefusedAtOnce) {
    TempRoot root;
    ASSERT_TRUE(platform::makeFolders(platform::dataFolder()));
    const std::string fifo = platform::dataFolder() + "fifo.log";
    const std::string folder = platform::dataFolder() + "folder.log";
    // A link at the hour's name is never followed: the text file it points
    // to is neither cut to whole records nor appended to.
    const std::string victim = root.path() + "/notes.txt";
    const std::string link = platform::dataFolder() + "link.log";
    const std::string dangling = platform::dataFolder() + "dangling.log";
    // Cutting this file to whole records would leave 44 of its 50 bytes, so an unchanged file
    // shows it was never opened for writing.
    TempRoot::writeFile(victim, "a text file of 50 bytes, not a multiple of 44 ...\n");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(::symlink((root.path() + "/made.log").c_str(), dangling.c_str()), 0);
    for (const std::string& path : {fifo, folder, link, dangling}) {
        int error = 0;
        EXPECT_EQ(datalog::appendSampleToFile(path, datalog_test::sample(1), true, &error),
                  AppendOutcome::OpenFailed)
            << path;
        EXPECT_EQ(error, datalog::kLogNotARegularFile) << path;
    }
    EXPECT_EQ(TempRoot::readFile(victim), "a text file of 50 bytes, not a multiple of 44 ...\n");
    // The target of the dangling link is not created.
    EXPECT_EQ(datalog_test::fileSize(root.path() + "/made.log"), -1);
    // A path under a missing folder is told apart from the refused paths: it fails with plain
    // ENOENT.
    int error = 0;
    EXPECT_EQ(datalog::appendSampleToFile(root.path() + "/gone/x.log", datalog_test::sample(1),
                                          true, &error),
              AppendOutcome::OpenFailed);
    EXPECT_EQ(error, ENOENT);
}

}  // namespace
