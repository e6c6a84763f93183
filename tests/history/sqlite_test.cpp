// The history on the bench's SQLite file, what is particular to that file,
// the event records Flowdeck writes, and the texts a person types.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "history/command_line.h"
#include "history/event_log.h"
#include "history/schema.h"
#include "history/when.h"
#include "tests/history/database_cases.h"

namespace historytest {
namespace {

using testsupport::TempRoot;

// Runs the shared HistoryDatabaseTest cases against SQLite. The lambda's static counter keeps
// rising across calls, so each call names a fresh file (history1.sqlite, history2.sqlite and so
// on) in the folder FLOWDECK_ROOT names, and no two cases share a database.
INSTANTIATE_TEST_SUITE_P(Sqlite, HistoryDatabaseTest,
                         ::testing::Values(Backend{
                             "Sqlite",
                             [](std::string&) {
                                 static int n = 0;
                                 return std::string(std::getenv("FLOWDECK_ROOT")) + "/history" +
                                        std::to_string(++n) + ".sqlite";
                             }}),
                         backendName);

// Restores the umask when it goes.
class Umask {
  public:
    // The mask ::umask returns is the one in force before this call, so the destructor puts
    // exactly that back. Copying is deleted so the restore happens only once.
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t old_;
};

// lstat reports a symbolic link's own type, not its target's. If the call fails, the zeroed struct
// makes the result 0, so any comparison with a real file's mode fails.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

// There are three steps. A missing file under MustExist is an unreachable-database error that says
// to sync. A file made under CreateIfMissing is 0644 even with umask 077. A link, FIFO or folder
// at the database path, or a FIFO at its -wal name, is refused and left as it was.
TEST(SqliteHistory, OnlyARegularFileIsUsedAndANewOneIs0644WhateverTheUmask) {
    TempRoot root;
    const std::string path = root.path() + "/history.sqlite";
    try {
        history::openSqlite(path, history::OpenMode::MustExist);
        FAIL() << "a missing file was opened";
    } catch (const history::DatabaseError& error) {
        EXPECT_TRUE(error.unreachable());
        EXPECT_NE(std::string(error.what()).find("does not exist: run flowdeck-history sync"),
                  std::string::npos);
    }
    {
        // Under 077 a mode taken from the umask alone would lose its group and other bits, so
        // reading 0644 afterwards shows the mode is set explicitly.
        const Umask mask(077);
        history::openHistory({history::Dialect::Sqlite, path}, history::OpenMode::CreateIfMissing);
    }
    EXPECT_EQ(modeOf(path) & 0777, 0644u);

    // The link case points here. The file must still be empty at the end, which shows the open
    // neither followed the link nor wrote through it.
    const std::string target = root.path() + "/elsewhere";
    TempRoot::writeFile(target, "");
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        std::string kind;
    };
    const std::vector<Case> cases = {
        {"link.sqlite",
         [&](const std::string& p) { ASSERT_EQ(::symlink(target.c_str(), p.c_str()), 0); },
         "a symbolic link"},
        {"fifo.sqlite", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "a FIFO"},
        {"folder.sqlite", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); },
         "a folder"},
        {"side.sqlite-wal", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "a FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string at = root.path() + "/" + c.name;
        c.make(at);
        const mode_t before = modeOf(at);
        // ".sqlite" is seven characters, so this cuts each name just after it. "side.sqlite-wal"
        // becomes "side.sqlite", which opens the main database while the FIFO sits at its WAL
        // name; the other names are left whole.
        const std::string database = at.substr(0, at.find(".sqlite") + 7);
        try {
            history::openSqlite(database, history::OpenMode::CreateIfMissing);
            FAIL() << "opened";
        } catch (const history::DatabaseError& error) {
            // The message names the offending path. In the WAL case that is the side file, not the
            // database that was asked for.
            EXPECT_EQ(std::string(error.what()), at + " is " + c.kind + ", not a regular file");
        }
        EXPECT_EQ(modeOf(at), before);
    }
    EXPECT_EQ(TempRoot::readFile(target), "");
}

// 4096 bytes of 'x' are not a database header. Opening must fail as unreachable with the reason in
// its text, and the file must read back byte for byte unchanged.
TEST(SqliteHistory, AFileThatIsNoDatabaseIsRefusedWithTheReason) {
    TempRoot root;
    const std::string path = root.path() + "/history.sqlite";
    TempRoot::writeFile(path, std::string(4096, 'x'));
    try {
        history::openHistory({history::Dialect::Sqlite, path}, history::OpenMode::MustExist);
        FAIL() << "opened";
    } catch (const history::DatabaseError& error) {
        EXPECT_TRUE(error.unreachable());
        EXPECT_NE(std::string(error.what()).find("file is not a database"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(TempRoot::readFile(path), std::string(4096, 'x'));
}

TEST(DatabaseUrl, NamesTheBackEnd) {
    struct Case {
        std::string url;
        std::optional<history::Dialect> dialect;
        std::string target;  // or the start of the error
    };
    const std::vector<Case> cases = {
        {"postgresql:///flowdeck?host=/run/postgresql&user=bench", history::Dialect::Postgres,
         "postgresql:///flowdeck?host=/run/postgresql&user=bench"},
        {"postgres://plant/flowdeck", history::Dialect::Postgres, "postgres://plant/flowdeck"},
        {"/srv/history.sqlite", history::Dialect::Sqlite, "/srv/history.sqlite"},
        {"sqlite:///srv/h.sqlite", history::Dialect::Sqlite, "/srv/h.sqlite"},
        {"sqlite:h.sqlite", history::Dialect::Sqlite, "h.sqlite"},
        {"mysql://plant/x", std::nullopt, "Unknown kind of database \"mysql\""},
        {"sqlite:", std::nullopt, "The database URL \"sqlite:\" names no file."},
        {"", std::nullopt, "The database URL is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto parsed = history::parseDatabaseUrl(c.url);
        if (c.dialect) {
            const auto& location = std::get<history::DatabaseLocation>(parsed);
            EXPECT_EQ(location.dialect, *c.dialect);
            EXPECT_EQ(location.target, c.target);
        } else {
            // Error texts are checked only as prefixes: rfind with a start of 0 can match only at
            // position 0.
            EXPECT_EQ(std::get<std::string>(parsed).rfind(c.target, 0), 0u)
                << std::get<std::string>(parsed);
        }
    }
}

// The explicit option wins, then a non-empty FLOWDECK_DATABASE, then history.sqlite in the
// NVLLiquidValve folder under the root. An empty variable counts as unset. The variable is cleared
// at the end so later tests don't inherit it.
TEST(DatabaseUrl, TheOptionThenTheEnvironmentThenTheBenchFile) {
    TempRoot root;
    ::unsetenv("FLOWDECK_DATABASE");
    EXPECT_EQ(history::chosenDatabaseUrl(std::nullopt),
              root.path() + "/NVLLiquidValve/history.sqlite");
    ::setenv("FLOWDECK_DATABASE", "postgresql:///plant", 1);
    EXPECT_EQ(history::chosenDatabaseUrl(std::nullopt), "postgresql:///plant");
    EXPECT_EQ(history::chosenDatabaseUrl(std::string("/x.sqlite")), "/x.sqlite");
    ::setenv("FLOWDECK_DATABASE", "", 1);
    EXPECT_EQ(history::chosenDatabaseUrl(std::nullopt),
              root.path() + "/NVLLiquidValve/history.sqlite");
    ::unsetenv("FLOWDECK_DATABASE");
}

// Writes one event of each kind for serial 42 and reads the file back. Commas, quotes and a line
// end inside values survive the CSV, and only the first wordCount words of the settings image are
// compared. endOffset equal to the file size shows that nothing was left unread.
TEST(EventLog, EveryKindOfEventReadsBackAsWritten) {
    TempRoot root;
    history::EventLog log(root.path() + "/events");
    std::string error;
    history::SettingsRecord settings;
    settings.softwareVersion = 25;
    settings.wordCount = 76;
    settings.image = imageFrom(-5);
    history::TravelerRecord traveler;
    traveler.output = "printed";
    traveler.destination = "Office, 2nd \"floor\"";
    traveler.fields = {"ACME,\nInc.", "", "", "", "", "", "last"};
    ASSERT_TRUE(log.sessionStarted(42, kNoon, {"k:1", "bench7", "anna", "Flowdeck"}, error));
    ASSERT_TRUE(log.settingsRead(42, kNoon + 1, settings, error));
    ASSERT_TRUE(log.downloaded(
        42, kNoon + 2,
        {"flowdeck-settings", "/a,b.dat", "SN42_x.dat", "stopped", "Stopped after 3 words."},
        error));
    ASSERT_TRUE(log.travelerMade(42, kNoon + 3, traveler, error));
    ASSERT_TRUE(log.sessionEnded(42, kNoon + 4, "k:1", error));

    const std::string text = TempRoot::readFile(history::eventsPath(log.folder(), 42));
    EXPECT_EQ(text.rfind("time,event,details\n", 0), 0u);
    const history::EventReading reading = history::readEventsText(text);
    EXPECT_EQ(reading.skippedLines, 0);
    EXPECT_EQ(reading.endOffset, text.size());
    ASSERT_EQ(reading.events.size(), 5u);
    EXPECT_EQ(reading.events[0].when, kNoon);
    EXPECT_EQ(history::sessionOf(reading.events[0])->user, "anna");
    const auto read = history::settingsOf(reading.events[1]);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->softwareVersion, 25);
    EXPECT_EQ(read->wordCount, 76);
    EXPECT_TRUE(std::equal(read->image.begin(), read->image.begin() + 76, settings.image.begin()));
    EXPECT_EQ(history::downloadOf(reading.events[2])->file, "/a,b.dat");
    const auto made = history::travelerOf(reading.events[3]);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->destination, "Office, 2nd \"floor\"");
    // The line end inside the first field comes back as a space.
    EXPECT_EQ(made->fields[0], "ACME, Inc.");  // a line end would split the record
    EXPECT_EQ(made->fields[6], "last");
    EXPECT_EQ(history::sessionEndOf(reading.events[4]), "k:1");
    // A reading from the middle starts at a line.
    EXPECT_EQ(
        history::readEventsText(text.substr(reading.events[3].offset), reading.events[3].offset)
            .events.front()
            .offset,
        reading.events[3].offset);
}

// A file made under umask 077 is still 0644. A half line appended with no line end is cut away
// before the next event is written, so the reader sees two whole events and no skipped line. A
// link at serial 2's path makes the write fail while its target keeps its one byte.
TEST(EventLog, ATornLineIsCutOffBeforeTheNextAndTheFileIsTheProgramsOwn) {
    TempRoot root;
    const std::string folder = root.path() + "/events";
    history::EventLog log(folder);
    std::string error;
    {
        const Umask mask(077);
        ASSERT_TRUE(log.sessionEnded(1, kNoon, "a", error));
    }
    const std::string path = history::eventsPath(folder, 1);
    EXPECT_EQ(modeOf(path) & 0777, 0644u);
    const std::string whole = TempRoot::readFile(path);
    // Appending a partial session line with no newline mimics a write cut off mid-line.
    TempRoot::writeFile(path, whole + "2026-12-12T12:00:01Z,sess");
    ASSERT_TRUE(log.sessionEnded(1, kNoon + 2, "b", error));
    const auto reading = history::readEventsText(TempRoot::readFile(path));
    EXPECT_EQ(reading.skippedLines, 0);
    ASSERT_EQ(reading.events.size(), 2u);
    EXPECT_EQ(history::sessionEndOf(reading.events[1]), "b");

    // A link at the name of another valve's file is refused and left.
    const std::string target = root.path() + "/target";
    TempRoot::writeFile(target, "x");
    ASSERT_EQ(::symlink(target.c_str(), history::eventsPath(folder, 2).c_str()), 0);
    EXPECT_FALSE(log.sessionEnded(2, kNoon, "c", error));
    EXPECT_EQ(error, "The history record " + history::eventsPath(folder, 2) +
                         " is a symbolic link, not a regular file.");
    EXPECT_EQ(TempRoot::readFile(target), "x");
}

TEST(EventLog, LinesThatAreNotEventsAreSkippedAndCounted) {
    // Three of the seven lines after the header are skipped: an unknown kind ("lunch"), a time
    // that is no timestamp, and an unclosed quote. The settings line with "x" still counts as an
    // event. The final line has no line end, so it is neither an event nor skipped.
    const std::string text =
        "time,event,details\n"
        "2026-12-12T12:00:00Z,session end,k\n"
        "2026-12-12T12:00:00Z,lunch,k\n"
        "yesterday,session end,k\n"
        "2026-12-12T12:00:00Z,\"broken,session end\n"
        "2026-12-12T12:00:01Z,settings,28,3,1 2 x\n"
        "2026-12-12T12:00:02Z,session end,k2\n"
        "2026-12-12T12:00:03Z,session";
    const auto reading = history::readEventsText(text);
    EXPECT_EQ(reading.skippedLines, 3);
    ASSERT_EQ(reading.events.size(), 3u);
    EXPECT_FALSE(history::settingsOf(reading.events[1]));  // "x" is no word
    EXPECT_EQ(reading.endOffset, text.rfind('\n') + 1);    // the torn end waits
}

// TZ is set to UTC so local forms read the same as Z forms. From the day's start, a date alone is
// second 0 under Start and day + 86399 under End. 14:30 is 14.5 × 3600 = 52200, and +01:00 moves
// 14:30:05 back an hour: 52205 − 3600 = 48605.
TEST(When, ReadsTheFormsAPersonTypes) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    struct Case {
        std::string text;
        history::DayPart part;
        std::optional<std::time_t> expected;
    };
    const std::time_t day = 1797033600;  // 2026-12-12 00:00:00 UTC
    const std::vector<Case> cases = {
        {"2026-12-12", history::DayPart::Start, day},
        {"2026-12-12", history::DayPart::End, day + 86399},
        {"2026-12-12 14:30", history::DayPart::End, day + 52200},
        {"2026-12-12T14:30:05", history::DayPart::Start, day + 52205},
        {"2026-12-12T14:30:05+01:00", history::DayPart::Start, day + 48605},
        {"2026-12-12T14:30:05Z", history::DayPart::Start, day + 52205},
        {"now", history::DayPart::Start, 1234},
        {"2026-02-31", history::DayPart::Start, std::nullopt},
        {"2026-12-12 24:00", history::DayPart::Start, std::nullopt},
        {"2026-12-12T14:30:5", history::DayPart::Start, std::nullopt},
        {"2026-12-12 14:30 ", history::DayPart::Start, std::nullopt},
        {"12/12/2026", history::DayPart::Start, std::nullopt},
        {"", history::DayPart::Start, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // "now" comes from the third argument, 1234, not from the clock. End stretches only a bare
        // date: 14:30 under End stays at 52200, not the end of that minute. Every malformed form
        // gives no time.
        EXPECT_EQ(history::parseWhen(c.text, c.part, 1234), c.expected);
    }
    // localTimeText formats in the TZ set above, which is what fixes the expected text.
    EXPECT_EQ(history::localTimeText(day + 52205), "2026-12-12 14:30:05");
    ::unsetenv("TZ");
    ::tzset();
}

// The now passed in is day + 43200, noon of the day used here. Options may come before the
// command, --help anywhere turns the line into Help, and each refusal is matched as a usage-text
// prefix.
TEST(HistoryCommandLine, ParsesEachCommandAndRefusesWhatIsNotOne) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    using Action = history::HistoryCommand::Action;
    struct Case {
        std::vector<std::string> args;
        std::optional<Action> action;  // none: a usage error starting with `text`
        std::string text;
    };
    const std::vector<Case> cases = {
        {{"sync"}, Action::Sync, ""},
        {{"--database", "/x.sqlite", "valves"}, Action::Valves, ""},
        {{"show", "1234", "--since", "2026-12-12"}, Action::Show, ""},
        {{"diff", "1234", "2026-12-01", "now"}, Action::Diff, ""},
        {{"show", "1234", "--help"}, Action::Help, ""},
        {{"--help"}, Action::Help, ""},
        {{}, std::nullopt, "Say what to do"},
        {{"list"}, std::nullopt, "Unknown command \"list\""},
        {{"show"}, std::nullopt, "show needs one valve serial number."},
        {{"show", "12a"}, std::nullopt, "\"12a\" is not a valve serial number."},
        {{"show", "1", "--since", "May"}, std::nullopt, "--since: \"May\" is not a date"},
        {{"diff", "1", "2026-12-01"}, std::nullopt, "diff needs a valve serial number and two"},
        {{"diff", "1", "2026-12-01", "soon"}, std::nullopt, "\"soon\" is not a date and time"},
        {{"valves", "--since", "2026-12-01"}, std::nullopt, "Unknown option --since for valves."},
        {{"sync", "--database"}, std::nullopt, "--database needs a URL"},
        {{"sync", "extra"}, std::nullopt, "sync takes no operands."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto parsed = history::parseHistoryCommand(c.args, 1797076800);
        if (c.action) {
            ASSERT_TRUE(std::holds_alternative<history::HistoryCommand>(parsed))
                << std::get<std::string>(parsed);
            EXPECT_EQ(std::get<history::HistoryCommand>(parsed).action, *c.action);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
            EXPECT_EQ(std::get<std::string>(parsed).rfind(c.text, 0), 0u)
                << std::get<std::string>(parsed);
        }
    }
    // A bare first date in diff means the end of that day: day − 1 = 1797033599. An explicit 12:00
    // gives day + 43200. --since with a bare date takes the day's start instead.
    const auto diff = std::get<history::HistoryCommand>(
        history::parseHistoryCommand({"diff", "77", "2026-12-11", "2026-12-12 12:00"}, 0));
    EXPECT_EQ(diff.serial, 77);
    EXPECT_EQ(diff.first, 1797033599);  // the end of the 11th
    EXPECT_EQ(diff.second, 1797076800);
    const auto show = std::get<history::HistoryCommand>(history::parseHistoryCommand(
        {"show", "5", "--since", "2026-12-12", "--database", "postgresql:///p"}, 0));
    EXPECT_EQ(show.since, 1797033600);  // the start of the day
    EXPECT_EQ(show.database, "postgresql:///p");
    ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace historytest
