// The flowdeck and flowdeck-probe programs as a user starts them: a second
// Flowdeck on a data folder is refused and changes nothing, and a pipe in
// place of comm_config.dat is refused at once instead of blocking.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "platform/folders.h"
#include "platform/instance_lock.h"
#include "serial/comm_config.h"
#include "tests/support/temp_root.h"

namespace {

using testsupport::TempRoot;

struct ProgramRun {
    int status = -1;
    std::string err;
};

// Runs a program in the temporary root with a time limit, so a program that
// blocks fails the test instead of hanging it.
ProgramRun run(const TempRoot& root, const std::string& program) {
    const std::string err = root.path() + ".stderr";
    const std::string command = "timeout 30 '" + program + "' 2>'" + err + "' </dev/null";
    const int raw = std::system(command.c_str());
    ProgramRun result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.err = TempRoot::readFile(err);
    std::remove(err.c_str());
    return result;
}

// Every file under the folder with its contents and modification time.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    QDirIterator it(QString::fromStdString(folder),
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const std::string path = it.next().toStdString();
        struct stat st {};
        ::lstat(path.c_str(), &st);
        files[path] = TempRoot::readFile(path) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec);
    }
    return files;
}

TEST(Programs, ASecondFlowdeckIsRefusedAndTouchesNothing) {
    TempRoot root;
    ASSERT_TRUE(platform::createProgramFolders());
    TempRoot::writeFile(platform::settingsWorkingCopyPath(), "the first instance's settings");
    TempRoot::writeFile(serial::commConfigPath(), "COM4");
    // The first instance holds the data folder's lock.
    platform::InstanceLock first(platform::instanceLockPath());
    ASSERT_EQ(first.acquire(), platform::InstanceLock::Result::Acquired);
    const auto before = snapshot(root.path());

    const ProgramRun second = run(root, FLOWDECK_PATH);
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("Flowdeck is already running."), std::string::npos) << second.err;
    EXPECT_EQ(snapshot(root.path()), before);
}

// Whatever stands at the lock's name in place of a regular file stops the
// start with a message: without the lock two instances could share the
// folder unseen. A link is not followed, so its target is not created.
TEST(Programs, ALockThatIsNotARegularFileStopsTheStart) {
    TempRoot root;
    ASSERT_TRUE(platform::createProgramFolders());
    const std::string lock = platform::instanceLockPath();
    const std::string target = root.path() + "/created-through-the-link";
    struct Case {
        const char* what;
        std::function<bool()> make;
    };
    const Case cases[] = {
        {"a folder", [&] { return ::mkdir(lock.c_str(), 0700) == 0; }},
        {"a symbolic link", [&] { return ::symlink(target.c_str(), lock.c_str()) == 0; }},
        {"a FIFO", [&] { return ::mkfifo(lock.c_str(), 0600) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        const ProgramRun flowdeck = run(root, FLOWDECK_PATH);
        EXPECT_EQ(flowdeck.status, 1);
        EXPECT_NE(flowdeck.err.find("Flowdeck cannot lock its data folder: " + lock + " is " +
                                    c.what + ", not a regular file."),
                  std::string::npos)
            << flowdeck.err;
        EXPECT_NE(::access(target.c_str(), F_OK), 0);
        ::rmdir(lock.c_str());
        ::unlink(lock.c_str());
    }
}

TEST(Programs, ThePipeAsCommConfigIsRefusedByTheProbe) {
    TempRoot root;
    ASSERT_TRUE(platform::createProgramFolders());
    ASSERT_EQ(::mkfifo(serial::commConfigPath().c_str(), 0644), 0);
    const ProgramRun probe = run(root, PROBE_PATH);
    EXPECT_EQ(probe.status, 1);
    EXPECT_NE(probe.err.find("is not a regular file, so no port was opened"), std::string::npos)
        << probe.err;
}

}  // namespace
