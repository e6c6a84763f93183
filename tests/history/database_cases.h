#pragma once

// The cases every database back end must pass, instantiated once for
// SQLite and once for a throwaway PostgreSQL server.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "history/database.h"
#include "tests/history/bench_folder.h"
#include "tests/support/temp_root.h"

namespace historytest {

struct Backend {
    std::string name;
    // The URL of a new, empty database; empty, with `skip` saying why, when
    // there is none to be had here.
    std::function<std::string(std::string& skip)> freshUrl;
};

class HistoryDatabaseTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override;

    // A new connection to the test's database, migrated.
    std::unique_ptr<history::Database> connect() const;
    std::int64_t count(const std::string& table);

    testsupport::TempRoot root_;
    std::string url_;
    std::unique_ptr<history::Database> db_;
    std::unique_ptr<BenchFolder> bench_;
};

std::string backendName(const ::testing::TestParamInfo<Backend>& info);

}  // namespace historytest
