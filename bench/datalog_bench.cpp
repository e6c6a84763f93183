// Playback and export over a full day of logging: 432,000 records (one every
// 200 ms for 24 hours) in one file, generated once in a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string>

#include "datalog/csv_export.h"
#include "datalog/live_sample.h"
#include "datalog/playback.h"

namespace {

// 24 hours times 3600 seconds times 5 records a second gives 432,000 records.
constexpr int kDayOfRecords = 432000;

// The day's file, written on first use and removed at exit.
class DayFile {
  public:
    // As a function-local static, the file is written once when a benchmark first asks, and its
    // destructor removes it at program exit.
    static const DayFile& get() {
        static const DayFile file;
        return file;
    }
    const std::string& path() const { return path_; }
    // Counts 44 bytes per record, so 432,000 records come to 19,008,000 bytes, the input size the
    // export benchmark reports.
    std::int64_t bytes() const { return static_cast<std::int64_t>(kDayOfRecords) * 44; }

  private:
    DayFile() {
        // mkdtemp replaces the trailing X characters in place, so the buffer must be a writable
        // array.
        char folder[] = "/tmp/flowdeck-bench-XXXXXX";
        if (::mkdtemp(folder) == nullptr) {
            // Without its file no benchmark can run, so the process stops here.
            std::abort();
        }
        folder_ = folder;
        path_ = folder_ + "/SN1234_2009_7_30_14.log";
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        if (out == nullptr) {
            std::abort();
        }
        datalog::LiveSample sample;
        for (int i = 0; i < kDayOfRecords; ++i) {
            // Five records a second over the 24 hours.
            sample.time = 1248912000 + i / 5;
            for (std::size_t k = 0; k < datalog::kLiveRegisterCount; ++k) {
                // The pattern varies by record and register but stays within int16: the remainder
                // 0 to 8191 minus 1000 spans -1000 to 7191.
                sample.registers[k] =
                    static_cast<std::int16_t>((i * 31 + static_cast<int>(k) * 977) % 8192 - 1000);
            }
            // Register 11, the software version times ten, is fixed at 28 in every record.
            sample.registers[11] = 28;
            const datalog::SampleBytes bytes = datalog::encodeSample(sample);
            std::fwrite(bytes.data(), bytes.size(), 1, out);
        }
        std::fclose(out);
    }
    ~DayFile() {
        std::remove(path_.c_str());
        ::rmdir(folder_.c_str());
    }

    std::string folder_;
    std::string path_;
};

// This chart and the display below discard everything; DoNotOptimize keeps the calls from being
// removed, so only loading and decoding are timed.
class NullChart : public datalog::PlaybackChart {
  public:
    explicit NullChart(int length) : length_(length) {}
    int windowLength() const override { return length_; }
    void clear() override {}
    void advanceWithTime(std::time_t recorded) override { benchmark::DoNotOptimize(recorded); }
    void setSample(double value, int trace) override {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(trace);
    }
    void addMarker(const std::string& label, const std::string&) override {
        benchmark::DoNotOptimize(label.size());
    }
    void setCursor(int index) override { benchmark::DoNotOptimize(index); }

  private:
    int length_;
};

class NullDisplay : public datalog::PlaybackDisplay {
  public:
    void showRegisters(const datalog::LiveRegisters& r) override { benchmark::DoNotOptimize(r); }
    void showSoftwareVersion(const std::string& text) override { benchmark::DoNotOptimize(text); }
};

// Loads windows spread over the whole day, a different one every time.
void BM_LoadPlaybackWindow(benchmark::State& state) {
    const std::string& path = DayFile::get().path();
    const int length = static_cast<int>(state.range(0));
    NullChart chart(length);
    NullDisplay display;
    datalog::LoadedWindow window;
    int position = 0;
    for (auto _ : state) {
        datalog::loadPlaybackWindow(path, position, chart, display, window);
        benchmark::DoNotOptimize(window.records.data());
        // Steps 7919 window lengths around the day, so each load starts somewhere new; with a
        // length of 500 the positions run 0, 71,500, 143,000 and so on.
        position = (position + 7919 * length) % kDayOfRecords;
    }
    // Throughput counts length + 1 records per loaded window.
    state.SetItemsProcessed(state.iterations() * (length + 1));
}
BENCHMARK(BM_LoadPlaybackWindow)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A stream buffer that accepts and drops every write, so the export's cost excludes output I/O.
class DiscardBuf : public std::streambuf {
  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// The whole day to CSV; bytes per second are input (log) bytes.
void BM_ExportDayToCsv(benchmark::State& state) {
    const DayFile& day = DayFile::get();
    DiscardBuf discard;
    std::ostream out(&discard);
    for (auto _ : state) {
        const datalog::CsvExportResult result = datalog::exportLogToCsv(day.path(), out);
        // A short record count ends the run with an error instead of timing a partial export.
        if (result.records != kDayOfRecords) {
            state.SkipWithError("export failed");
            break;
        }
    }
    // Bytes per second are based on the input log's size, not on the CSV text produced.
    state.SetBytesProcessed(state.iterations() * day.bytes());
}
BENCHMARK(BM_ExportDayToCsv)->Unit(benchmark::kMillisecond);

}  // namespace
