// CSV export of log files: the rows of a known file, a damaged end, and
// files that are not logs at all.
#include "datalog/csv_export.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/datalog/log_fixtures.h"
#include "tests/support/temp_root.h"

namespace {

using datalog::CsvExportError;
using datalog_test::sample;
using testsupport::TempRoot;

// The header the export must write, word for word: local and calendar time, twenty raw register
// columns named by index, then the derived display values in the order the expected rows fill
// them. KnownFileRowByRow also requires csvHeaderRow to return this same text.
const char* const kHeader =
    "Local time,Calendar time (s),Reg 0,Reg 1,Reg 2,Reg 3,Reg 4,Reg 5,Reg 6,Reg 7,Reg 8,Reg 9,"
    "Reg 10,Reg 11,Reg 12,Reg 13,Reg 14,Reg 15,Reg 16,Reg 17,Reg 18,Reg 19,"
    "Fuel flow demand (PPH),Fuel flow feedback (PPH),Actuator feedback (%),"
    "Position feedback (%),Supply pressure (psig),Metered pressure (psig),"
    "Differential pressure (psig),PCD pressure (psig),Flow error (%),Position error (%),"
    "Flow integrator,Selected accel slope,Software version";

// 2009-07-30 12:05:00 UTC, 14:05:00 in Central European summer time.
constexpr std::int32_t kNoon = 1248955500;

// Three records: one with a spread of registers set, one 59 s later, and one a second after that.
// The last holds INT16_MIN and INT16_MAX, so the derived columns are checked at the ends of the
// 16-bit range. Registers left out come out as 0 in the rows.
std::vector<datalog::LiveSample> knownSamples() {
    return {
        sample(kNoon, {{0, 150},
                       {1, 100},
                       {2, 555},
                       {3, 1234},
                       {4, 234},
                       {5, 2048},
                       {9, -15},
                       {11, 28},
                       {12, 3},
                       {17, 2048},
                       {19, -7}}),
        sample(kNoon + 59, {{0, 10}, {2, -20}, {5, 4097}, {11, 28}}),
        sample(kNoon + 60, {{0, INT16_MIN},
                            {1, INT16_MAX},
                            {3, INT16_MIN},
                            {4, INT16_MAX},
                            {5, -410},
                            {11, 28},
                            {19, INT16_MAX}}),
    };
}

// The expected export of knownSamples, header first. For example, supply 123.4 is register 3
// (1234) in tenths, and differential 100.0 is 1234 - 234 in tenths. The local-time column needs
// zone_ to give the Central European summer time named at kNoon.
const std::vector<std::string> kKnownRows = {
    kHeader,
    "2009-07-30T14:05:00,1248955500,150,100,555,1234,234,2048,0,0,0,-15,0,28,3,0,0,0,0,2048,0,-7,"
    "100,150,50.00,55.5,123.4,23.4,100.0,-1.5,50,0.59,-7,3,2.8",
    "2009-07-30T14:05:59,1248955559,10,0,-20,0,0,4097,0,0,0,0,0,28,0,0,0,0,0,0,0,0,"
    "0,10,100.00,-2.0,0.0,0.0,0.0,0.0,0,0.00,0,0,2.8",
    "2009-07-30T14:06:00,1248955560,-32768,32767,0,-32768,32767,-410,0,0,0,0,0,28,0,0,0,0,0,0,0,"
    "32767,32767,-32768,-10.01,0.0,-3276.8,3276.7,-6553.5,0.0,200,0.00,32767,0,2.8",
};

// Splits the text at each newline and drops the newline. A final newline adds no empty last line,
// so a file that ends in one compares equal to kKnownRows.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// Each test gets its own TempRoot for the files it writes and holds a ScopedTimeZone for its whole
// run. path joins a file name onto that root.
class CsvExportTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return root_.path() + "/" + name; }

    TempRoot root_;
    datalog_test::ScopedTimeZone zone_;
};

TEST_F(CsvExportTest, KnownFileRowByRow) {
    datalog_test::writeLog(path("known.log"), knownSamples());
    std::ostringstream out;
    const datalog::CsvExportResult result = datalog::exportLogToCsv(path("known.log"), out);
    EXPECT_TRUE(result.ok()) << result.errorText;
    EXPECT_EQ(result.records, 3);
    EXPECT_EQ(result.warningText(), "");
    EXPECT_EQ(lines(out.str()), kKnownRows);
    EXPECT_EQ(datalog::csvHeaderRow(), kHeader);
}

// Each change sits at the record nearest to it: kNoon, kNoon+59 and
// kNoon+60 share out the changes by midpoints, ties going to the earlier
// record; changes outside the file go to its first or last record.
TEST_F(CsvExportTest, ChangeColumnHoldsEachChangeAtTheNearestRecord) {
    datalog_test::writeLog(path("known.log"), knownSamples());
    const auto change = [](std::time_t when, const std::string& text) {
        return datalog::ChangeMark{when, "x", text};
    };
    // The changes are listed out of time order. The rows show that within each record the texts
    // keep the order of this list, joined by "; ". The midpoint between kNoon and kNoon+59 is
    // kNoon+29.5, so +29 goes to the first record and +30 to the second. +99 and +120 lie past the
    // last record and join it.
    const datalog::CsvChanges changes = {
        change(kNoon + 60, "late"),           change(kNoon - 100, "before the file"),
        change(kNoon + 29, "nearer first"),   change(kNoon + 30, "nearer second"),
        change(kNoon + 59, "on second, a"),   change(kNoon + 59, "on second, b"),
        change(kNoon + 99, "Gain 1, then 2"), change(kNoon + 120, "say \"stored\""),
    };
    std::ostringstream out;
    ASSERT_TRUE(datalog::exportLogToCsv(path("known.log"), out, changes).ok());
    const std::vector<std::string> rows = lines(out.str());
    ASSERT_EQ(rows.size(), 4U);
    // The header gains a change column only when changes are passed; KnownFileRowByRow passes
    // none.
    EXPECT_EQ(rows[0], std::string(kHeader) + ",change");
    EXPECT_EQ(rows[1], kKnownRows[1] + ",before the file; nearer first");
    EXPECT_EQ(rows[2], kKnownRows[2] + ",\"nearer second; on second, a; on second, b\"");
    // A field that holds a comma or a quote is wrapped in quotes, and quotes inside it are
    // doubled, as usual in CSV.
    EXPECT_EQ(rows[3], kKnownRows[3] + ",\"late; Gain 1, then 2; say \"\"stored\"\"\"");
}

TEST_F(CsvExportTest, PartialRecordAtTheEndIsSkippedAndReported) {
    // The third argument appends that many bytes after the whole records. The export skips them,
    // counts them in trailingBytes and still writes the three known rows.
    datalog_test::writeLog(path("partial.log"), knownSamples(), 17);
    std::ostringstream out;
    const datalog::CsvExportResult result = datalog::exportLogToCsv(path("partial.log"), out);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.records, 3);
    EXPECT_EQ(result.trailingBytes, 17);
    EXPECT_EQ(result.warningText(), "The last 17 bytes are a partial record and were skipped.");
    EXPECT_EQ(lines(out.str()), kKnownRows);
}

TEST_F(CsvExportTest, FilesThatAreNotLogsExportNothing) {
    TempRoot::writeFile(path("notes.log"),
                        "Valve 1234 was serviced on 30 July; the actuator feedback drifted by "
                        "two percent and was trimmed before the run.\n");
    datalog_test::writeLog(path("empty.log"), {});
    // 43 bytes and no record is too short for a whole one, so the result is NoWholeRecord rather
    // than NotALog.
    datalog_test::writeLog(path("short.log"), {}, 43);
    // Records stamped at time 0 are refused as NotALog.
    datalog_test::writeLog(path("zeros.log"), {sample(0), sample(0)});
    // Timestamps three days apart make the file NotALog; two days apart is still accepted.
    datalog_test::writeLog(path("three-days.log"), {sample(kNoon), sample(kNoon + 3 * 86400)});
    datalog_test::writeLog(path("two-days.log"), {sample(kNoon), sample(kNoon + 2 * 86400)});
    struct Case {
        std::string name;
        CsvExportError error;
    };
    for (const Case& c : std::vector<Case>{
             {"missing.log", CsvExportError::CannotOpen},
             {"empty.log", CsvExportError::NoWholeRecord},
             {"short.log", CsvExportError::NoWholeRecord},
             {"notes.log", CsvExportError::NotALog},
             {"zeros.log", CsvExportError::NotALog},
             {"three-days.log", CsvExportError::NotALog},
             {"two-days.log", CsvExportError::None},  // the widest spread still taken
         }) {
        std::ostringstream out;
        const datalog::CsvExportResult result = datalog::exportLogToCsv(path(c.name), out);
        EXPECT_EQ(result.error, c.error) << c.name;
        // On any failure the result carries a message, and nothing at all reaches the stream, not
        // even the header.
        if (c.error != CsvExportError::None) {
            EXPECT_NE(result.errorText, "") << c.name;
            EXPECT_EQ(out.str(), "") << c.name;
        }
    }
}

TEST_F(CsvExportTest, CsvFileIsOnlyLeftForAnExportedLog) {
    datalog_test::writeLog(path("known.log"), knownSamples());
    datalog_test::writeLog(path("zeros.log"), {sample(0)});

    EXPECT_TRUE(datalog::exportLogToCsvFile(path("known.log"), path("known.csv")).ok());
    EXPECT_EQ(lines(TempRoot::readFile(path("known.csv"))), kKnownRows);

    EXPECT_EQ(datalog::exportLogToCsvFile(path("zeros.log"), path("zeros.csv")).error,
              CsvExportError::NotALog);
    // The file variant leaves a CSV only when the export succeeds. fileSize gives -1 here, as for
    // a name with nothing there.
    EXPECT_EQ(datalog_test::fileSize(path("zeros.csv")), -1);

    const datalog::CsvExportResult unwritable =
        datalog::exportLogToCsvFile(path("known.log"), path("no-such-folder/known.csv"));
    EXPECT_EQ(unwritable.error, CsvExportError::WriteFailed);
    // The message names the path and ends with the system's reason for the failed create.
    EXPECT_EQ(unwritable.errorText,
              "The CSV file could not be created: " + path("no-such-folder/known.csv") +
                  ": No such file or directory.");

    std::ostream broken(nullptr);  // every write fails
    // A failing output stream is reported as WriteFailed rather than ok, even though the log
    // itself is good.
    EXPECT_EQ(datalog::exportLogToCsv(path("known.log"), broken).error,
              CsvExportError::WriteFailed);
}

}  // namespace
