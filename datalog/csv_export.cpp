#include "datalog/csv_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <vector>

#include "datalog/live_sample.h"
#include "datalog/live_values.h"
#include "datalog/log_reader.h"
#include "platform/regular_file.h"

namespace datalog {

namespace {

constexpr std::size_t kRecordsPerChunk = 4096;
constexpr std::size_t kOutputFlushSize = 1 << 16;

const char* const kEngineeringColumns[] = {
    "Fuel flow demand (PPH)",
    "Fuel flow feedback (PPH)",
    "Actuator feedback (%)",
    "Position feedback (%)",
    "Supply pressure (psig)",
    "Metered pressure (psig)",
    "Differential pressure (psig)",
    "PCD pressure (psig)",
    "Flow error (%)",
    "Position error (%)",
    "Flow integrator",
    "Selected accel slope",
    "Software version",
};

CsvExportResult failure(CsvExportError error, std::string text) {
    CsvExportResult result;
    result.error = error;
    result.errorText = std::move(text);
    return result;
}

// Records of the chunk from `first`, never beyond the records counted when
// the file was opened: a log that grows meanwhile is exported as it was
// checked.
std::size_t chunkSize(const LogFileReader& reader, std::int64_t first) {
    return static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(kRecordsPerChunk), reader.recordCount() - first));
}

// Checks that the opened file is a log, as Play Back does.
CsvExportResult checkLog(LogFileReader& reader) {
    const LogCheck check = checkLogFile(reader);
    switch (check.error) {
        case LogFileError::None:
            break;
        case LogFileError::CannotOpen:
            return failure(CsvExportError::CannotOpen, check.text);
        case LogFileError::NoWholeRecord:
            return failure(CsvExportError::NoWholeRecord, check.text);
        case LogFileError::NotALog:
            return failure(CsvExportError::NotALog, check.text);
    }
    CsvExportResult result;
    result.trailingBytes = reader.trailingBytes();
    return result;
}

// Local time as 2009-07-30T14:05:00. The date and minute part is worked out
// once per minute of records: samples come several a second.
class LocalTimeFormatter {
  public:
    char* format(std::int32_t time, char* out) {
        if (time < minuteStart_ || time - minuteStart_ >= 60) {
            convert(time);
        }
        const auto second = static_cast<int>(time - minuteStart_);
        out = std::copy(prefix_, prefix_ + prefixLength_, out);
        *out++ = static_cast<char>('0' + second / 10);
        *out++ = static_cast<char>('0' + second % 10);
        return out;
    }

  private:
    void convert(std::int32_t time) {
        const std::time_t seconds = time;
        std::tm local{};
        ::localtime_r(&seconds, &local);
        // A leap second (only in "right/" zones) is counted in the next minute.
        const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
        minuteStart_ = std::int64_t{time} - second;
        prefixLength_ = std::snprintf(prefix_, sizeof prefix_,
                                      "%04d-%02d-%02dT%02d:%02d:", local.tm_year + 1900,
                                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
        if (prefixLength_ < 0 || prefixLength_ >= static_cast<int>(sizeof prefix_)) {
            prefixLength_ = 0;
        }
    }

    std::int64_t minuteStart_ = std::numeric_limits<std::int64_t>::min() / 2;
    char prefix_[48] = {};
    int prefixLength_ = 0;
};

class RowWriter {
  public:
    explicit RowWriter(std::ostream& out) : out_(out) { buffer_.reserve(kOutputFlushSize + 1024); }

    void row(const LiveSample& sample, const std::string* change = nullptr) {
        char line[512];
        char* p = times_.format(sample.time, line);
        *p++ = ',';
        p = integer(p, sample.time);
        for (std::int16_t word : sample.registers.words) {
            *p++ = ',';
            p = integer(p, word);
        }
        const GaugeValues g = gaugeValues(sample.registers);
        const LiveRegisters& r = sample.registers;
        p = integerField(p, r[reg::kFlowDemand]);
        p = integerField(p, r[reg::kFlowFeedback]);
        p = fixedField(p, g.actuatorFeedback, 2);
        p = fixedField(p, g.positionFeedback, 1);
        p = fixedField(p, g.supplyPressure, 1);
        p = fixedField(p, g.meteredPressure, 1);
        p = fixedField(p, g.differentialPressure, 1);
        p = fixedField(p, g.pcdPressure, 1);
        p = integerField(p, flowErrorPercent(r[reg::kFlowFeedback], r[reg::kFlowDemand]));
        p = fixedField(p, positionErrorTrace(r[reg::kPositionFeedback], r[reg::kPositionReference]),
                       2);
        p = integerField(p, r[reg::kFlowIntegrator]);
        p = integerField(p, g.selectedAccelSlope);
        p = fixedField(p, g.softwareVersion, 1);
        buffer_.insert(buffer_.end(), line, p);
        if (change != nullptr) {
            buffer_.push_back(',');
            quoted(*change);
        }
        buffer_.push_back('\n');
        if (buffer_.size() >= kOutputFlushSize) {
            flush();
        }
    }

    void text(const std::string& s) { buffer_.insert(buffer_.end(), s.begin(), s.end()); }

    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

  private:
    // A text cell, quoted when it holds a comma, quote or line end.
    void quoted(const std::string& text) {
        if (text.find_first_of(",\"\r\n") == std::string::npos) {
            buffer_.insert(buffer_.end(), text.begin(), text.end());
            return;
        }
        buffer_.push_back('"');
        for (const char c : text) {
            if (c == '"') {
                buffer_.push_back('"');
            }
            buffer_.push_back(c);
        }
        buffer_.push_back('"');
    }

    // Each field is at most 24 characters, so a row stays well inside `line`.
    static char* integer(char* p, long value) { return std::to_chars(p, p + 24, value).ptr; }

    static char* integerField(char* p, long value) {
        *p++ = ',';
        return integer(p, value);
    }

    // A value rounded to 1 or 2 decimals, written from the scaled integer:
    // several times faster than formatting the double, and never "-0.0".
    static char* fixedField(char* p, double value, int decimals) {
        static constexpr long kScale[] = {1, 10, 100};
        const long scale = kScale[decimals];
        long scaled = std::lround(value * static_cast<double>(scale));
        *p++ = ',';
        if (scaled < 0) {
            *p++ = '-';
            scaled = -scaled;
        }
        p = integer(p, scaled / scale);
        *p++ = '.';
        long fraction = scaled % scale;
        for (long digit = scale / 10; digit > 0; digit /= 10) {
            *p++ = static_cast<char>('0' + fraction / digit);
            fraction %= digit;
        }
        return p;
    }

    std::ostream& out_;
    std::vector<char> buffer_;
    LocalTimeFormatter times_;
};

// Places each change at the record nearest to it in time while the rows go
// out. A row is held back until the next record's time is known, since a
// change between two records belongs to the nearer one (to the earlier on a
// tie, so a change within one second marks that second's first record).
class ChangeColumn {
  public:
    ChangeColumn(const CsvChanges& changes, RowWriter& writer) : writer_(writer) {
        for (const ChangeMark& change : changes) {
            changes_.push_back(&change);
        }
        std::stable_sort(
            changes_.begin(), changes_.end(),
            [](const ChangeMark* a, const ChangeMark* b) { return a->when < b->when; });
    }

    void row(const LiveSample& sample) {
        if (held_) {
            // Changes up to the midpoint of the two records go to the held one.
            take([&](std::time_t when) {
                return 2 * static_cast<std::int64_t>(when) <=
                       static_cast<std::int64_t>(held_->time) + sample.time;
            });
            writer_.row(*held_, &text_);
        }
        held_ = sample;
    }

    // The last record takes every change left.
    void finish() {
        if (held_) {
            take([](std::time_t) { return true; });
            writer_.row(*held_, &text_);
            held_.reset();
        }
    }

  private:
    template <typename Nearer>
    void take(Nearer nearer) {
        text_.clear();
        while (next_ < changes_.size() && nearer(changes_[next_]->when)) {
            if (!text_.empty()) {
                text_ += "; ";
            }
            text_ += changes_[next_]->tooltip;
            ++next_;
        }
    }

    RowWriter& writer_;
    std::vector<const ChangeMark*> changes_;
    std::size_t next_ = 0;
    std::optional<LiveSample> held_;
    std::string text_;
};

CsvExportResult writeCsv(LogFileReader& reader, CsvExportResult result, std::ostream& out,
                         const CsvChanges& changes) {
    RowWriter writer(out);
    const bool withChanges = !changes.empty();
    writer.text(csvHeaderRow(withChanges) + "\n");
    ChangeColumn changeColumn(changes, writer);
    std::vector<LiveSample> chunk;
    for (std::int64_t first = 0; first < reader.recordCount();
         first += static_cast<std::int64_t>(kRecordsPerChunk)) {
        reader.read(first, chunkSize(reader, first), chunk);
        for (const LiveSample& sample : chunk) {
            if (withChanges) {
                changeColumn.row(sample);
            } else {
                writer.row(sample);
            }
        }
        result.records += static_cast<std::int64_t>(chunk.size());
    }
    changeColumn.finish();
    writer.flush();
    out.flush();
    if (!out) {
        return failure(CsvExportError::WriteFailed, "The CSV output could not be written.");
    }
    return result;
}

// An output stream's buffer that hands what it is given straight to a
// replacement file (the rows are already gathered in large pieces).
class ReplacementFileBuffer : public std::streambuf {
  public:
    explicit ReplacementFileBuffer(platform::ReplacementFile& file) : file_(file) {}

  protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        return file_.write(std::string_view(bytes, static_cast<std::size_t>(count))) ? count : 0;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        return file_.write(std::string_view(&byte, 1)) ? c : traits_type::eof();
    }

  private:
    platform::ReplacementFile& file_;
};

}  // namespace

std::string CsvExportResult::warningText() const {
    if (trailingBytes == 0) {
        return {};
    }
    return "The last " + std::to_string(trailingBytes) +
           " bytes are a partial record and were skipped.";
}

std::string csvHeaderRow(bool withChanges) {
    std::string header = "Local time,Calendar time (s)";
    for (int k = 0; k < kLiveRegisterCount; ++k) {
        header += ",Reg " + std::to_string(k);
    }
    for (const char* column : kEngineeringColumns) {
        header += ',';
        header += column;
    }
    if (withChanges) {
        header += ",change";
    }
    return header;
}

CsvExportResult exportLogToCsv(const std::string& logPath, std::ostream& out,
                               const CsvChanges& changes) {
    LogFileReader reader(logPath);
    CsvExportResult checked = checkLog(reader);
    if (!checked.ok()) {
        return checked;
    }
    return writeCsv(reader, checked, out, changes);
}

CsvExportResult exportLogToCsvFile(const std::string& logPath, const std::string& csvPath,
                                   const CsvChanges& changes) {
    LogFileReader reader(logPath);
    CsvExportResult checked = checkLog(reader);
    if (!checked.ok()) {
        return checked;
    }
    // Written to a temporary file beside the output and renamed over it when
    // whole: never through a link, never into a FIFO or device, and never a
    // half-written CSV under the output's name.
    platform::ReplacementFile file;
    platform::FileError error;
    if (!file.open(csvPath, error)) {
        return failure(CsvExportError::WriteFailed,
                       "The CSV file could not be created: " + error.text(csvPath) + ".");
    }
    ReplacementFileBuffer buffer(file);
    std::ostream out(&buffer);
    CsvExportResult result = writeCsv(reader, checked, out, changes);
    if (!result.ok()) {
        return result;
    }
    if (!file.commit(error)) {
        return failure(CsvExportError::WriteFailed,
                       "The CSV output could not be written: " + error.text(csvPath) + ".");
    }
    return result;
}

}  // namespace datalog
