#pragma once

// Building log files for tests: samples from a few named registers, files
// from samples (optionally with a partial record after them), and a scoped
// TZ setting for local times that do not depend on the machine.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "datalog/live_sample.h"

namespace datalog_test {

using RegisterValues = std::vector<std::pair<std::size_t, std::int16_t>>;

datalog::LiveSample sample(std::int32_t time, const RegisterValues& registers = {});

// Writes the records, then `partialBytes` bytes of a further record.
void writeLog(const std::string& path, const std::vector<datalog::LiveSample>& samples,
              std::size_t partialBytes = 0);

// `count` records from time `firstTime` on, one a second; record i holds i in
// register 0 and 28 (version 2.8) in register 11, so tests can tell them apart.
std::vector<datalog::LiveSample> numberedSamples(int count, std::int32_t firstTime = 1248955500);

long fileSize(const std::string& path);

// Central European time with its summer rule, set for the life of the object.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz = "CET-1CEST,M3.5.0,M10.5.0/3");
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace datalog_test
