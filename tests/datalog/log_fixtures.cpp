/*
 * Builds the samples and log files that the datalog tests compare against, measures file sizes and
 * sets TZ for a scope. writeLog encodes records with encodeSample, so the bytes on disk follow the
 * same layout the writer and reader use.
 */
#include "tests/datalog/log_fixtures.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

namespace datalog_test {

// Registers that are not listed keep LiveSample's default values, and a register listed twice
// takes its last value.
datalog::LiveSample sample(std::int32_t time, const RegisterValues& registers) {
    datalog::LiveSample s;
    s.time = time;
    for (const auto& [k, value] : registers) {
        s.registers[k] = value;
    }
    return s;
}

// The stream is opened with truncation, so any existing file at the path is replaced.
void writeLog(const std::string& path, const std::vector<datalog::LiveSample>& samples,
              std::size_t partialBytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const datalog::LiveSample& s : samples) {
        const datalog::SampleBytes bytes = datalog::encodeSample(s);
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // The partial bytes are the first partialBytes bytes of this encoded filler record.
    const datalog::SampleBytes filler = datalog::encodeSample(sample(1248955500, {{0, 0x5A5A}}));
    out.write(reinterpret_cast<const char*>(filler.data()),
              static_cast<std::streamsize>(partialBytes));
}

std::vector<datalog::LiveSample> numberedSamples(int count, std::int32_t firstTime) {
    std::vector<datalog::LiveSample> samples;
    for (int i = 0; i < count; ++i) {
        samples.push_back(sample(firstTime + i, {{0, static_cast<std::int16_t>(i)}, {11, 28}}));
    }
    return samples;
}

// Returns -1 when stat fails, so tests can tell a missing path from an empty file.
long fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Saves any earlier TZ value and calls tzset, so local-time conversions use the new zone at once.
ScopedTimeZone::ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
        hadPrevious_ = true;
        previous_ = old;
    }
    ::setenv("TZ", tz, 1);
    ::tzset();
}

// Puts back the saved TZ, or removes it when there was none, then calls tzset again.
ScopedTimeZone::~ScopedTimeZone() {
    if (hadPrevious_) {
        ::setenv("TZ", previous_.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

}  // namespace datalog_test
