// The hourly log files: record layout, names, the append rules and reading
// back, including files damaged by a short write.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "datalog/live_sample.h"
#include "datalog/log_file_name.h"
#include "datalog/log_reader.h"
#include "datalog/log_writer.h"
#include "platform/folders.h"
#include "tests/datalog/log_fixtures.h"
#include "tests/support/temp_root.h"

namespace {

using datalog::AppendOutcome;
using datalog::ClockReading;
using datalog::LiveSample;
using datalog_test::fileSize;
using datalog_test::sample;
using testsupport::TempRoot;

// Each record is the 32-bit time followed by the registers, all little-endian, so register k
// starts at byte 4 + 2k: register 11 at 26 and register 19 at 42. A value of -2 is 0xFFFE and is
// stored as FE FF, and INT16_MIN is 0x8000 and is stored as 00 80.
TEST(LiveSampleRecord, ExactLittleEndianBytes) {
    const LiveSample s = sample(0x12345678, {{0, -2}, {1, INT16_MIN}, {11, 28}, {19, 0x1234}});
    const datalog::SampleBytes bytes = datalog::encodeSample(s);
    datalog::SampleBytes expected{};
    const std::vector<std::pair<std::size_t, std::uint8_t>> set = {
        {0, 0x78},  {1, 0x56},  {2, 0x34}, {3, 0x12},  // time
        {4, 0xFE},  {5, 0xFF},                         // register 0 = -2
        {6, 0x00},  {7, 0x80},                         // register 1 = -32768
        {26, 28},   {27, 0},                           // register 11
        {42, 0x34}, {43, 0x12},                        // register 19
    };
    // Only the listed offsets are set. Every other byte of the value-initialised array stays zero,
    // so the registers that sample() leaves unnamed must also encode as zero.
    for (const auto& [offset, value] : set) {
        expected[offset] = value;
    }
    EXPECT_EQ(bytes, expected);
}

// encodeSample and decodeSample must be exact inverses for the widest times and register values,
// in both signs.
TEST(LiveSampleRecord, RoundTripKeepsSignsAndExtremes) {
    std::vector<LiveSample> samples = {
        sample(0),
        sample(-1, {{0, -1}, {5, -410}, {19, INT16_MAX}}),
        sample(INT32_MIN, {{1, INT16_MIN}, {17, INT16_MAX}}),
        sample(INT32_MAX),
    };
    // Gives every register of the first sample a different negative value: register 0 gets -7,
    // register 1 gets -1007 and register 19 gets -19007. A swapped or shifted register would then
    // not decode equal.
    for (std::size_t k = 0; k < datalog::kLiveRegisterCount; ++k) {
        samples[0].registers[k] = static_cast<std::int16_t>(-1000 * static_cast<int>(k) - 7);
    }
    for (const LiveSample& s : samples) {
        const datalog::SampleBytes bytes = datalog::encodeSample(s);
        EXPECT_EQ(datalog::decodeSample(bytes), s) << "time " << s.time;
    }
}

TEST(LogFileName, SerialAndLocalDateWithoutLeadingZeros) {
    struct Case {
        int serial, year, month, day, hour;
        const char* name;
    };
    // Month, day and hour carry no zero padding, so July 30 at 14:00 becomes 2009_7_30_14, and
    // hour zero is a plain 0.
    for (const Case& c : std::vector<Case>{
             {1234, 2009, 7, 30, 14, "SN1234_2009_7_30_14.log"},
             {0, 2024, 1, 5, 0, "SN0_2024_1_5_0.log"},  // before the first settings reply
             {65535, 2031, 12, 31, 23, "SN65535_2031_12_31_23.log"},
         }) {
        EXPECT_EQ(datalog::logFileName(c.serial, c.year, c.month, c.day, c.hour), c.name);
    }
}

// A clock that reads the given times in turn.
class StepClock {
  public:
    explicit StepClock(std::vector<ClockReading> readings) : readings_(std::move(readings)) {}
    datalog::ClockSource source() {
        // The returned function captures this, so the StepClock must outlive any writer that holds
        // it. Each call takes the next reading, and readings_.at throws std::out_of_range once the
        // readings run out, which fails the test rather than reading past the end.
        return [this] { return readings_.at(next_++); };
    }

  private:
    std::vector<ClockReading> readings_;
    // Index of the reading that the next call returns.
    std::size_t next_ = 0;
};

// SetUp makes the data folder before any writer runs, because appending into a missing folder ends
// in OpenFailed. inData joins names without a separator, so dataFolder() is expected to end in
// one.
class LogWriterTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(platform::makeFolders(platform::dataFolder())); }
    std::string inData(const std::string& name) const { return platform::dataFolder() + name; }

    TempRoot root_;
};

TEST_F(LogWriterTest, LoggingOffStillCreatesTheEmptyHourFile) {
    // A reading holds the epoch time, then the local year, month, day, hour, minute and second.
    // The file name is built from the reading's date and hour.
    StepClock clock({{1248955500, 2009, 7, 30, 14, 5, 0}});
    datalog::LogWriter writer(clock.source());
    // With logging off, the sample is not stored, but the hour's file is still opened, so it
    // exists with zero bytes. Serial 0 gives the SN0 prefix.
    EXPECT_EQ(writer.append(0, sample(0, {{0, 9}}).registers, false), AppendOutcome::LoggingOff);
    EXPECT_EQ(writer.lastPath(), inData("SN0_2009_7_30_14.log"));
    EXPECT_EQ(fileSize(writer.lastPath()), 0);
}

// Only the first two appends read the clock. The third passes its own reading to appendAt, so the
// two-reading StepClock is never asked a third time. 23:59:59 on July 31 goes to the hour 23 file,
// and the next second goes to August 1, hour 0.
TEST_F(LogWriterTest, MidnightStartsTheNextDaysHourZeroFile) {
    StepClock clock({
        {1249077599, 2009, 7, 31, 23, 59, 59},
        {1249077600, 2009, 8, 1, 0, 0, 0},
    });
    datalog::LogWriter writer(clock.source());
    const std::vector<LiveSample> written = {
        sample(1249077599, {{0, -1}, {19, 77}}),
        sample(1249077600, {{1, INT16_MIN}}),
        sample(1249077601, {{5, 4096}}),
    };
    std::vector<std::string> paths;
    // Only the registers are passed in. Each record's time comes from the clock reading, which is
    // set to match the sample's time so that the read-back compares equal.
    for (const LiveSample& s : {written[0], written[1]}) {
        EXPECT_EQ(writer.append(1234, s.registers, true), AppendOutcome::Written);
        paths.push_back(writer.lastPath());
    }
    // A reading the caller took itself.
    EXPECT_EQ(writer.appendAt({1249077601, 2009, 8, 1, 0, 0, 1}, 1234, written[2].registers, true),
              AppendOutcome::Written);
    paths.push_back(writer.lastPath());
    EXPECT_EQ(paths[0], inData("SN1234_2009_7_31_23.log"));
    EXPECT_EQ(paths[1], inData("SN1234_2009_8_1_0.log"));
    EXPECT_EQ(paths[2], paths[1]);

    std::vector<LiveSample> read;
    datalog::LogFileReader oldHour(paths[0]);
    EXPECT_EQ(oldHour.recordCount(), 1);
    // read replaces the vector's contents rather than adding to them, which is why the same vector
    // can be reused for the second file. Asking for 10 records returns only those present.
    oldHour.read(0, 10, read);
    EXPECT_EQ(read, std::vector<LiveSample>(written.begin(), written.begin() + 1));
    datalog::LogFileReader newHour(paths[1]);
    EXPECT_EQ(newHour.recordCount(), 2);
    newHour.read(0, 10, read);
    EXPECT_EQ(read, std::vector<LiveSample>(written.begin() + 1, written.end()));
}

// appendSampleToFile makes no folders. The sample is dropped with OpenFailed and stat finds no
// file, so fileSize gives -1.
TEST_F(LogWriterTest, MissingDataFolderDropsTheSampleQuietly) {
    const std::string path = root_.path() + "/gone/SN0_2009_7_30_14.log";
    EXPECT_EQ(datalog::appendSampleToFile(path, sample(1), true), AppendOutcome::OpenFailed);
    EXPECT_EQ(fileSize(path), -1);
}

// The file starts as one record plus 10 bytes of another, 54 bytes in all. The append first cuts
// it back to 44 so the new record starts on a record boundary, leaving 88 bytes and no trailing
// bytes.
TEST_F(LogWriterTest, PartialRecordLeftAtTheEndIsCutBeforeTheNextRecord) {
    const std::string path = inData("SN1_2009_7_30_14.log");
    datalog_test::writeLog(path, {sample(100)}, 10);
    EXPECT_EQ(datalog::appendSampleToFile(path, sample(101, {{3, -3}}), true),
              AppendOutcome::Written);
    datalog::LogFileReader reader(path);
    EXPECT_EQ(reader.trailingBytes(), 0);
    std::vector<LiveSample> read;
    ASSERT_EQ(reader.read(0, 5, read), 2u);
    EXPECT_EQ(read[1], sample(101, {{3, -3}}));
}

TEST_F(LogWriterTest, ShortWriteIsCutBackToTheLastWholeRecord) {
    const std::string path = inData("SN1_2009_7_30_15.log");
    datalog_test::writeLog(path, {sample(100)});
    // A file size limit 20 bytes past the first record stands in for a full
    // disk; it is set in a child process so this one keeps writing freely.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Going past RLIMIT_FSIZE would otherwise kill the child with SIGXFSZ. With the signal
        // ignored, the write fails with an error instead, and appendSampleToFile can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // A 64-byte limit leaves room for only 20 of the second record's 44 bytes, so the write
        // comes out short.
        const rlimit limit{44 + 20, 44 + 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child reports only through its exit status, which is 0 just for WriteFailed. _exit
        // leaves without running the exit handlers of this copy of the process.
        const AppendOutcome outcome = datalog::appendSampleToFile(path, sample(101), true);
        ::_exit(outcome == AppendOutcome::WriteFailed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the short write is reported";
    // The cut leaves exactly the first record, 44 bytes. The next append therefore lands whole,
    // and reading back gives records 100 and 102 with nothing of 101.
    EXPECT_EQ(fileSize(path), 44) << "no partial record is left";

    EXPECT_EQ(datalog::appendSampleToFile(path, sample(102), true), AppendOutcome::Written);
    std::vector<LiveSample> read;
    datalog::LogFileReader(path).read(0, 5, read);
    EXPECT_EQ(read, (std::vector<LiveSample>{sample(100), sample(102)}));
}

// Three records and 30 bytes make 162 bytes. recordCount is 162 / 44 rounded down, which is 3, and
// trailingBytes holds the remaining 30, which read never returns.
TEST(LogFileReader, TrailingPartialRecordIsNeverRead) {
    TempRoot root;
    const std::string path = root.path() + "/partial.log";
    const auto samples = datalog_test::numberedSamples(3);
    datalog_test::writeLog(path, samples, 30);
    datalog::LogFileReader reader(path);
    EXPECT_EQ(reader.error(), datalog::LogFileError::None);
    EXPECT_EQ(reader.recordCount(), 3);
    EXPECT_EQ(reader.trailingBytes(), 30);
    std::vector<LiveSample> read;
    EXPECT_EQ(reader.read(0, 10, read), 3u);
    EXPECT_EQ(read, samples);
    // Starting at record 2 leaves one record, and starting at the record count returns none.
    EXPECT_EQ(reader.read(2, 10, read), 1u);
    EXPECT_EQ(read.front(), samples[2]);
    EXPECT_EQ(reader.read(3, 10, read), 0u);
}

// An empty file and a 43-byte file, one byte short of a record, both open but hold no whole
// record. A missing path, a folder and a FIFO cannot be opened at all.
TEST(LogFileReader, UnreadableAndRecordlessFilesAreErrors) {
    TempRoot root;
    datalog_test::writeLog(root.path() + "/empty.log", {});
    datalog_test::writeLog(root.path() + "/short.log", {}, 43);
    const std::string fifo = root.path() + "/fifo.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::string path;
        datalog::LogFileError error;
    };
    for (const Case& c : std::vector<Case>{
             {root.path() + "/missing.log", datalog::LogFileError::CannotOpen},
             {root.path(), datalog::LogFileError::CannotOpen},  // a folder
             {fifo, datalog::LogFileError::CannotOpen},         // refused, never waited on
             {root.path() + "/empty.log", datalog::LogFileError::NoWholeRecord},
             {root.path() + "/short.log", datalog::LogFileError::NoWholeRecord},
         }) {
        EXPECT_EQ(datalog::LogFileReader(c.path).error(), c.error) << c.path;
    }
    // These texts are the exact words shown to the user for each error.
    EXPECT_EQ(datalog::logFileErrorText(datalog::LogFileError::CannotOpen),
              "This log file could not be opened.");
    EXPECT_EQ(datalog::logFileErrorText(datalog::LogFileError::NoWholeRecord),
              "This log file holds no whole record.");
}

}  // namespace
