// Writes to a valve through the one confirmed path, against the simulator
// over a pseudo-terminal: what reaches the wire, what the settings image
// takes and what the journal records.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/link/line_queue.h"
#include "app/link/run_driver.h"
#include "app/link/valve_writer.h"
#include "platform/folders.h"
#include "settings/journal_reader.h"
#include "tests/app/main_window_fixture.h"

namespace {

using modbus::TransactionResult;
using testsupport::ManualClock;
using testsupport::pumpUntil;
using testsupport::SimProcess;
using testsupport::TempRoot;

// The valve's journal as its reader pairs it: one record per attempt.
std::vector<settings::JournalRecord> journal(int serial) {
    // Reading goes through the same path builder the writer uses, so a record written under any
    // other serial number is simply not found here.
    const auto reading =
        settings::readJournal(settings::journalPath(platform::journalFolder(), serial));
    // Every line in the file must pair into a record; one malformed or unpaired line fails the
    // calling test while it still returns whatever records were read.
    EXPECT_EQ(reading.skippedLines, 0);
    return reading.records;
}

// The simulator on a fresh line, a port open on it, and the writer's path.
struct WritePath {
    // Each simulator option in faults is passed as extra arguments. A fresh SimProcess is started
    // per path, so every case begins with an empty write log and its own link.
    explicit WritePath(std::vector<std::string> faults) {
        // TempRoot is the first member, so it is constructed before this body runs and the program
        // folders are created inside it.
        platform::createProgramFolders();
        SimProcess::Options options;
        options.extraArguments = std::move(faults);
        // The write log is what the tests compare against: one text line per write request the
        // simulator handled.
        options.writeLog = true;
        sim = std::make_unique<SimProcess>(options);
        EXPECT_TRUE(port.open(serial::PortConfig(sim->linkPath())));
        queue = std::make_unique<app::LineQueue>(port, clock);
        // The third config value is the echo time limit in milliseconds; waitFor advances the
        // clock by exactly that much per round, and the last test swaps in
        // modbus::kWriteEchoTimeoutMs instead.
        writer = std::make_unique<app::ValveWriter>(
            *queue, clock, app::ValveWriter::Config{"test", 1, 1000, platform::journalFolder()});
    }

    // Waits for the report, moving the clock past each deadline in turn (the
    // write's, then that of the read that follows an undecided write).
    void waitFor(const std::optional<app::WriteReport>& report) {
        // At most four rounds. One round covers the write's deadline and the others cover the
        // reads that may follow, including a repeated read, so a report that never comes ends the
        // loop rather than hanging.
        for (int round = 0; round < 4 && !report; ++round) {
            // Let a reply that is on its way arrive before the deadline passes.
            pumpUntil([&] { return report.has_value(); }, 400);
            // The clock is manual, so a deadline passes only when the test moves it and then asks
            // the queue to check.
            clock.ms += 1000;
            queue->checkDeadline();
            pumpUntil([&] { return report.has_value(); }, 200);
        }
    }

    std::optional<app::WriteReport> write(int reg, int value) {
        std::optional<app::WriteReport> report;
        writer->write(reg, value, 0, [&](const app::WriteReport& r) { report = r; });
        return report;
    }

    // Members are destroyed in reverse order, so the writer goes before the queue it holds, the
    // queue before the port and clock, and the temporary root last.
    TempRoot root;
    ManualClock clock;
    std::unique_ptr<SimProcess> sim;
    serial::SerialPort port;
    std::unique_ptr<app::LineQueue> queue;
    std::unique_ptr<app::ValveWriter> writer;
};

TEST(ConfirmedWrite, OutcomesOnTheWire) {
    struct Case {
        const char* what;
        std::vector<std::string> faults;
        TransactionResult result;
        const char* wire;  // the simulator's record of the write
        settings::WriteOutcome journalled;
        // What the register was read to hold after an undecided write.
        std::optional<int> held = std::nullopt;
    };
    // held is set only where the write was undecided and a register read could still find 2500.
    // With a bad checksum on every reply the case expects no held value.
    const Case cases[] = {
        {"echo ok",
         {},
         TransactionResult::Confirmed,
         "write 117 2500 stored echo",
         settings::WriteOutcome::Confirmed},
        {"echo split in pieces",
         {"--split-reply", "40"},
         TransactionResult::Confirmed,
         "write 117 2500 stored echo",
         settings::WriteOutcome::Confirmed},
        {"echo after noise",
         {"--noise"},
         TransactionResult::Confirmed,
         "write 117 2500 stored echo",
         settings::WriteOutcome::Confirmed},
        {"echo late but in time",
         {"--delay-write-echo", "150"},
         TransactionResult::Confirmed,
         "write 117 2500 stored echo",
         settings::WriteOutcome::Confirmed},
        {"wrong value in the echo",
         {"--wrong-write-echo", "1"},
         TransactionResult::Unconfirmed,
         "write 117 2500 stored echo:2501",
         settings::WriteOutcome::Unconfirmed,
         2500},
        {"exception",
         {"--refuse-write", "117"},
         TransactionResult::Refused,
         "write 117 2500 refused:3 exception:3",
         settings::WriteOutcome::Refused},
        {"bad checksum",
         {"--bad-lrc-every", "1"},
         TransactionResult::NoReply,
         "write 117 2500 stored echo bad-lrc",
         settings::WriteOutcome::NoReply},
        {"silence",
         {"--drop-write-echo", "1"},
         TransactionResult::NoReply,
         "write 117 2500 stored none",
         settings::WriteOutcome::NoReply,
         2500},
    };
    // Every case gets its own WritePath, so journals and write logs from one case never leak into
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WritePath path(c.faults);
        // Known from a settings read, so the bad-checksum case reaches the write.
        path.writer->setSerialNumber(22017);
        std::optional<app::WriteReport> report;
        ASSERT_TRUE(
            path.writer->write(117, 2500, 2400, [&](const app::WriteReport& r) { report = r; }));
        // Wait until the request is really on the wire, or a report already exists, before any
        // clock movement; otherwise the deadline could pass before the write was sent.
        ASSERT_TRUE(pumpUntil([&] { return report || path.sim->writeLog().size() == 1; }, 5000));
        // This returns at once when the report came in the first pump, as it does in the echo
        // cases.
        path.waitFor(report);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->outcome.result, c.result) << report->text();
        EXPECT_EQ(report->held, c.held) << report->text();
        // Exactly one write line in every case: an undecided write is followed by reads, never by
        // a second write.
        EXPECT_EQ(path.sim->writeLog(), std::vector<std::string>{c.wire});

        // One record per attempt, even where reads followed the write.
        const auto records = journal(22017);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].tool, "test");
        EXPECT_EQ(records[0].reg, 117);
        EXPECT_EQ(records[0].name, "max_flow");
        EXPECT_EQ(records[0].before, 2400);
        EXPECT_EQ(records[0].value, 2500);
        EXPECT_EQ(records[0].outcome, c.journalled);
        // The journal holds the same wording the caller was given.
        EXPECT_EQ(records[0].outcomeText, report->text());
    }
}

// The sending line is on the disk before the request goes out; while the
// echo is awaited the attempt reads as not decided yet.
TEST(ConfirmedWrite, TheJournalHasTheWriteBeforeTheWireDoes) {
    WritePath path({"--delay-write-echo", "300"});
    path.writer->setSerialNumber(22017);
    std::optional<app::WriteReport> report;
    ASSERT_TRUE(
        path.writer->write(117, 2500, 2400, [&](const app::WriteReport& r) { report = r; }));
    // No pumping has happened yet, so this record must have been written inside write() itself,
    // before the request could reach the simulator.
    auto records = journal(22017);
    ASSERT_EQ(records.size(), 1u) << "journalled as the write was handed on";
    EXPECT_EQ(records[0].outcome, settings::WriteOutcome::Unknown);
    EXPECT_EQ(records[0].outcomeText, "outcome unknown (interrupted)");
    ASSERT_TRUE(pumpUntil([&] { return path.sim->writeLog().size() == 1; }, 5000));
    // The 300 ms delay is real time while the manual clock stands still, so the deadline cannot
    // pass; the echo simply has not arrived yet.
    EXPECT_FALSE(report) << "the echo is still on its way";
    ASSERT_TRUE(pumpUntil([&] { return report.has_value(); }, 5000));
    EXPECT_TRUE(report->confirmed()) << report->text();
    records = journal(22017);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].outcome, settings::WriteOutcome::Confirmed);
    ASSERT_TRUE(records[0].decided);
    // Deciding the outcome updates the same record rather than adding a second one, and its
    // decided time cannot come before its sent time.
    EXPECT_GE(*records[0].decided, records[0].sent);

    // A journal that cannot take the sending line (a FIFO at its name):
    // nothing goes out, and nothing waits on the FIFO.
    WritePath blocked({});
    platform::makeFolders(platform::journalFolder());
    // Opening a FIFO for writing blocks until a reader appears, so the writer has to notice the
    // FIFO instead of opening it.
    ASSERT_EQ(::mkfifo(settings::journalPath(platform::journalFolder(), 22017).c_str(), 0600), 0);
    blocked.writer->setSerialNumber(22017);
    report.reset();
    blocked.writer->write(117, 2500, 2400, [&](const app::WriteReport& r) { report = r; });
    // The refusal arrives synchronously from write(), with no pumping at all.
    ASSERT_TRUE(report);
    EXPECT_EQ(report->outcome.result, TransactionResult::NotSent);
    EXPECT_NE(report->text().find("is a FIFO, not a regular file"), std::string::npos)
        << report->text();
    // The predicate is never true: this just gives any stray request 200 ms to reach the simulator
    // before the empty write log is checked.
    pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(blocked.sim->writeLog().empty());
}

TEST(ConfirmedWrite, ReadsTheSerialNumberFirstAndRefusesWithoutAJournal) {
    WritePath path({});
    std::optional<app::WriteReport> report;
    // No serial number is set, so the writer must first read register 119 to learn which journal
    // to use before it writes.
    path.writer->write(117, 2500, 2400, [&](const app::WriteReport& r) { report = r; });
    ASSERT_TRUE(pumpUntil([&] { return report.has_value(); }));
    EXPECT_TRUE(report->confirmed()) << report->text();
    EXPECT_EQ(path.writer->serialNumber(), 22017) << "read from register 119";
    EXPECT_EQ(journal(22017).size(), 1u);

    // A journal that cannot be written: nothing goes out.
    WritePath blocked({});
    // A plain file sits where the journal folder should be, so the folder cannot be created and no
    // journal can be opened.
    TempRoot::writeFile(platform::journalFolder(), "not a folder");
    report.reset();
    blocked.writer->setSerialNumber(22017);
    blocked.writer->write(117, 2500, 2400, [&](const app::WriteReport& r) { report = r; });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->outcome.result, TransactionResult::NotSent);
    EXPECT_NE(report->text().find("must not change without a record"), std::string::npos);
    pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(blocked.sim->writeLog().empty());

    // A value that cannot be sent exactly: nothing at all on the wire.
    WritePath refused({"--log-requests"});
    report.reset();
    // 70000 is above 65535, so it does not fit one 16-bit register and is turned down before
    // anything is queued.
    refused.writer->write(117, 70000, 2400, [&](const app::WriteReport& r) { report = r; });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->outcome.result, TransactionResult::NotSent);
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(refused.sim->errorOutput().find("<-"), std::string::npos);
}

// Once the valve confirms a new serial number, the writes after it belong
// to the valve under that number: each goes into its own valve's journal.
TEST(ConfirmedWrite, WritesAfterASerialNumberChangeGoIntoTheNewSerialsJournal) {
    WritePath path({});
    std::optional<app::WriteReport> report;
    const auto writeAndWait = [&](int reg, int value) {
        report.reset();
        path.writer->write(reg, value, 0, [&](const app::WriteReport& r) { report = r; });
        EXPECT_TRUE(pumpUntil([&] { return report.has_value(); }));
        EXPECT_TRUE(report && report->confirmed());
    };
    writeAndWait(117, 4100);
    // This write goes to the serial number register itself; once it is confirmed, the writer
    // switches to the new number.
    writeAndWait(119, 22018);
    writeAndWait(117, 4200);
    EXPECT_EQ(path.writer->serialNumber(), 22018);
    const auto before = journal(22017);
    const auto after = journal(22018);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[1].reg, 119) << "the change itself is the old serial's";
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].reg, 117);
    EXPECT_EQ(after[0].value, 4200);
}

TEST(ConfirmedWrite, ARunRefusedMidwayStoresNothingAndKeepsOnlyConfirmedWords) {
    WritePath path({"--refuse-write", "102"});
    path.writer->setSerialNumber(22017);
    // The driver writes the run's words through the same writer, so each word gets the same
    // journalling and confirmation as a single write.
    app::RunDriver driver(*path.writer, path.clock, 0);
    settings::SettingsImage image{};
    image[0] = 10;
    image[1] = 11;
    image[2] = 12;
    image[3] = 13;
    settings::SettingsImage before = image;
    std::optional<settings::WriteRun> finished;
    std::vector<int> confirmedWords;
    // Words map to registers 100 onward on the wire (word 2 is register 102), which is why the
    // simulator's refusal of 102 lands on the third word.
    settings::WriteRun run({{0, 500}, {1, 501}, {2, 502}, {3, 503}}, 120, true);
    // Callbacks in order: one per confirmed word, an unused slot, and one for the finished run.
    ASSERT_TRUE(driver.start(std::move(run), image,
                             {[&](const settings::RunWord& w) { confirmedWords.push_back(w.word); },
                              nullptr, [&](const settings::WriteRun& r) { finished = r; }}));
    ASSERT_TRUE(pumpUntil([&] { return finished.has_value(); }, 5000));
    EXPECT_FALSE(finished->succeeded());
    // Words 0 and 1 were confirmed before word 2 was refused, so two count as written.
    EXPECT_EQ(finished->written(), 2);
    EXPECT_EQ(finished->failureText(),
              "2 of 4 written, not stored. Flow Demand Gain (register 102) failed: refused by the "
              "controller (exception 03, illegal data value).");
    // The refused word never reaches the per-word callback; only confirmed words do.
    EXPECT_EQ(confirmedWords, (std::vector<int>{0, 1}));
    EXPECT_EQ(image[0], 500);
    EXPECT_EQ(image[1], 501);
    EXPECT_EQ(image[2], before[2]) << "the refused word keeps its confirmed value";
    EXPECT_EQ(image[3], before[3]) << "nothing after the failure was sent";

    // Give any stray request time to arrive, such as the store command that must not follow a
    // failed run.
    pumpUntil([] { return false; }, 200);
    const std::vector<std::string> wire = {"write 100 500 stored echo", "write 101 501 stored echo",
                                           "write 102 502 refused:3 exception:3"};
    EXPECT_EQ(path.sim->writeLog(), wire) << "no store command on the wire";
    // The journal holds one attempt per write on the wire, in order.
    const auto records = journal(22017);
    ASSERT_EQ(records.size(), wire.size());
    // Each wire line begins "write <register> <value>"; parsing the first three fields lets each
    // journal record be checked against its own wire write, in order.
    for (std::size_t i = 0; i < wire.size(); ++i) {
        std::istringstream fields(wire[i]);
        std::string kind;
        int reg = 0;
        int value = 0;
        fields >> kind >> reg >> value;
        EXPECT_EQ(records[i].reg, reg);
        EXPECT_EQ(records[i].value, value);
    }
    EXPECT_EQ(records[2].outcome, settings::WriteOutcome::Refused);
}

TEST(ConfirmedWrite, AWholeRunEndsWithOneConfirmedStore) {
    WritePath path({});
    path.writer->setSerialNumber(22017);
    app::RunDriver driver(*path.writer, path.clock, 0);
    settings::SettingsImage image{};
    std::optional<settings::WriteRun> finished;
    ASSERT_TRUE(
        driver.start(settings::WriteRun({{17, 2600}, {27, -100}}, 120, true), image,
                     {nullptr, nullptr, [&](const settings::WriteRun& r) { finished = r; }}));
    ASSERT_TRUE(pumpUntil([&] { return finished.has_value(); }, 5000));
    EXPECT_TRUE(finished->succeeded()) << finished->failureText();
    // After the two words, one store write goes to register 176; it is the third and last write.
    EXPECT_EQ(path.sim->writeLog(),
              (std::vector<std::string>{"write 117 2600 stored echo", "write 127 65436 stored echo",
                                        "write 176 4660 stored echo"}));
    const auto records = journal(22017);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].reg, 176);
    EXPECT_EQ(records[2].name, "save_data_command");
    EXPECT_EQ(records[2].value, 4660);
    // The store write is journalled like any other attempt and marked as a store.
    EXPECT_TRUE(records[2].store);
    EXPECT_EQ(records[2].outcome, settings::WriteOutcome::Confirmed);
}

TEST(ConfirmedWrite, AnEchoAfterTheTimeLimitIsCalledLateAndTheRegisterIsRead) {
    WritePath path({"--delay-write-echo", "300"});
    path.writer->setSerialNumber(22017);
    std::optional<app::WriteReport> report;
    path.writer->write(117, 2500, 2400, [&](const app::WriteReport& r) { report = r; });
    ASSERT_TRUE(pumpUntil([&] { return path.sim->writeLog().size() == 1; }, 5000));
    // The time limit passes before the echo arrives. A controller still busy
    // with the write may not hear the first read of the register; the read
    // is asked again.
    path.clock.ms += 1000;
    path.queue->checkDeadline();
    path.waitFor(report);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->outcome.result, TransactionResult::NoReply);
    EXPECT_TRUE(report->lateEcho) << report->text();
    // The read-back found the new value, yet the result stays NoReply: only an echo in time
    // confirms a write.
    EXPECT_EQ(report->held, 2500);
    EXPECT_NE(report->text().find("the echo came late"), std::string::npos) << report->text();
    const auto records = journal(22017);
    ASSERT_EQ(records.size(), 1u);
    // The journal tells a late echo apart from silence, although the report's result is NoReply in
    // both cases.
    EXPECT_EQ(records[0].outcome, settings::WriteOutcome::Late);
}

TEST(ConfirmedWrite, WritesWaitFiveSecondsForTheirEcho) {
    WritePath path({"--delay-write-echo", "1500"});
    // A second writer on the same queue, using the standard echo limit instead of the fixture's
    // 1000 ms.
    app::ValveWriter writer(*path.queue, path.clock,
                            {"test", 1, modbus::kWriteEchoTimeoutMs, platform::journalFolder()});
    writer.setSerialNumber(22017);
    std::optional<app::WriteReport> report;
    writer.write(117, 2500, 2400, [&](const app::WriteReport& r) { report = r; });
    ASSERT_TRUE(pumpUntil([&] { return path.sim->writeLog().size() == 1; }, 5000));
    // 1500 ms is well below the standard limit, so checkDeadline expires nothing and the echo,
    // delayed 1500 ms in real time, still confirms the write.
    path.clock.ms += 1500;  // a slow controller's echo, well inside the limit
    path.queue->checkDeadline();
    ASSERT_TRUE(pumpUntil([&] { return report.has_value(); }, 5000));
    EXPECT_TRUE(report->confirmed()) << report->text();
}

}  // namespace
