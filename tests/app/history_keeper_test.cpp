// Flowdeck's side of the valve history against the simulator: a settings
// phase opens a session and records its snapshot, Exit ends the session and
// syncs, a database that cannot be reached is said in the status bar and
// caught up with later, and the Valve History dialog's loader.
#include "app/tools/history_keeper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "app/command_ids.h"
#include "history/event_log.h"
#include "history/schema.h"
#include "tests/app/main_window_fixture.h"

namespace {

using testsupport::MainWindowFixture;
using testsupport::TempRoot;

// Runs a query whose first row and first column hold an integer, such as a count(*), and returns
// that value; at() throws if the result has no row or column.
std::int64_t countIn(history::Database& db, const std::string& sql) {
    return history::integer(db.run(sql).rows.at(0).at(0));
}

// With FLOWDECK_DATABASE unset, the keeper writes to history::defaultDatabasePath(), which the
// test opens after Exit to read back what the session left.
TEST(HistoryKeeper, ASettingsPhaseOpensASessionAndExitEndsItAndSyncs) {
    ::unsetenv("FLOWDECK_DATABASE");
    MainWindowFixture f;
    // The session is opened by the settings phase, so nothing is checked until the fixture reports
    // the window settled.
    ASSERT_TRUE(f.runUntil([&] { return f.settledNow(); }));
    app::HistoryKeeper* keeper = f.window->history();
    ASSERT_NE(keeper, nullptr);
    // The session is keyed by the serial number read into the link's settings image.
    const int serial = f.window->link().image().serialNumber();
    EXPECT_EQ(keeper->sessionSerial(), serial);

    // Exit ends the session and syncs it; a single exit code of 0 and a cleared session serial
    // show the exit went through.
    f.window->command(app::cmd::kExit);
    EXPECT_EQ(f.exitCodes, std::vector<int>{0});
    EXPECT_FALSE(keeper->sessionSerial());

    // MustExist makes the open fail if the sync never wrote the file, instead of creating an empty
    // database.
    const auto db = history::openHistory({history::Dialect::Sqlite, history::defaultDatabasePath()},
                                         history::OpenMode::MustExist);
    const auto session =
        db->run("SELECT serial, bench, program, started, ended FROM sessions").rows;
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(history::integer(session[0][0]), serial);
    EXPECT_EQ(history::text(session[0][1]), history::benchName());
    EXPECT_EQ(history::text(session[0][2]), "Flowdeck");
    // The start time comes from the fixture's clock, and a non-null ended column shows that Exit
    // closed the session.
    EXPECT_EQ(history::integer(session[0][3]), f.clock.reading.calendarSeconds);
    EXPECT_FALSE(history::isNull(session[0][4]));
    EXPECT_EQ(countIn(*db, "SELECT count(*) FROM snapshots WHERE origin = 'settings'"), 1);
    // The valves row stores 28, which the dialog summary below shows as software version 2.8.
    EXPECT_EQ(countIn(*db, "SELECT software_version FROM valves"), 28);

    // What the Valve History dialog is given for the valve.
    std::optional<dialogs::ValveHistoryData> data;
    // The loader answers through the callback rather than on return, so the event loop is pumped
    // until the data arrives.
    keeper->loader()(serial, [&](dialogs::ValveHistoryData d) { data = std::move(d); });
    ASSERT_TRUE(f.runUntil([&] { return data.has_value(); }));
    EXPECT_EQ(data->problem, "");
    EXPECT_EQ(data->summary.rfind(
                  "Valve S/N " + std::to_string(serial) + ", software version 2.8, last seen ", 0),
              0u)
        << data->summary;
    ASSERT_EQ(data->timeline.size(), 2u);  // the session and its snapshot
    EXPECT_NE(data->timeline[0].find("session   Flowdeck on "), std::string::npos);
    EXPECT_EQ(data->snapshots.size(), 1u);
    EXPECT_EQ(data->snapshots[0].image, f.image());

    std::optional<dialogs::ValveHistoryData> unknown;
    // A serial with no rows still gets a callback, with the problem text set in place of data.
    keeper->loader()(1, [&](dialogs::ValveHistoryData d) { unknown = std::move(d); });
    ASSERT_TRUE(f.runUntil([&] { return unknown.has_value(); }));
    EXPECT_EQ(unknown->problem, "Valve S/N 1 is not in the valve history.");
}

TEST(HistoryKeeper, ADatabaseThatCannotBeReachedIsSaidAndTheNextSyncCatchesUp) {
    // mkdtemp replaces the XXXXXX inside the writable array, so afterwards pattern holds the name
    // of the created directory.
    char pattern[] = "/tmp/flowdeck-history-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // The database lies in a subdirectory that does not exist yet, so the first sync cannot create
    // the file.
    const std::string later = std::string(pattern) + "/later";
    const std::string path = later + "/history.sqlite";
    ::setenv("FLOWDECK_DATABASE", path.c_str(), 1);
    {
        MainWindowFixture f;
        ASSERT_TRUE(f.runUntil([&] { return f.settledNow(); }));
        app::HistoryKeeper* keeper = f.window->history();
        // waitIdle lets the failed sync finish before the status bar is read, and returns false if
        // that takes more than 10 seconds.
        ASSERT_TRUE(keeper->waitIdle(std::chrono::seconds(10)));
        // Status bar field 2 carries the history notice.
        const auto notice = [&] { return f.window->statusText(2).toStdString(); };
        ASSERT_TRUE(f.runUntil([&] {
            return notice().find("The valve history was not synced (") != std::string::npos;
        })) << notice();
        EXPECT_NE(notice().find(path), std::string::npos) << notice();
        EXPECT_NE(notice().find("the next sync catches up."), std::string::npos);
        // Monitoring went on: the note shows only while values are live.
        EXPECT_EQ(f.window->link().phase(), app::LinkPhase::Live);

        // Creating the missing directory is what lets the next sync succeed.
        ASSERT_EQ(::mkdir(later.c_str(), 0700), 0);
        keeper->toolClosed();  // as a tool closing does
        ASSERT_TRUE(keeper->waitIdle(std::chrono::seconds(10)));
        // The notice is removed once a sync succeeds, so the status text no longer mentions the
        // valve history.
        ASSERT_TRUE(f.runUntil([&] { return notice().find("valve history") == std::string::npos; }))
            << notice();
        const auto db =
            history::openHistory({history::Dialect::Sqlite, path}, history::OpenMode::MustExist);
        // The snapshot and the session from before the failure were both written by the later
        // sync.
        EXPECT_EQ(countIn(*db, "SELECT count(*) FROM snapshots"), 1);
        EXPECT_EQ(countIn(*db, "SELECT count(*) FROM sessions"), 1);
    }
    ::unsetenv("FLOWDECK_DATABASE");
    // The fixture was destroyed at the end of its block before the variable is unset and the
    // temporary tree removed; the shell command's status is not checked.
    [[maybe_unused]] const int removed =
        std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

}  // namespace
