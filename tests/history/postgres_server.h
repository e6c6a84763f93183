#pragma once

// A throwaway PostgreSQL server for the tests: initdb and pg_ctl from
// /usr/lib/postgresql/*/bin in a temporary folder, listening only on a Unix
// socket there, run as a user that is not root (the server refuses root:
// as root, the folder is given to "postgres" or "nobody" and the programs
// run through runuser). Started at the first use and stopped when the test
// program ends.

#include <string>

namespace historytest {

class PostgresServer {
  public:
    // The running server; nullptr when none could be started (why()).
    static PostgresServer* shared();
    // Why there is no server: the binaries are missing, or the start failed.
    static const std::string& why();
    // Whether the server binaries are missing (the tests skip then).
    static bool binariesMissing();
    static void stopShared();

    // A new, empty database; its libpq URI.
    std::string createDatabase();
    const std::string& socketFolder() const { return folder_; }

    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

  private:
    PostgresServer() = default;
    bool start(std::string& error);

    std::string bin_;
    std::string folder_;
    std::string runAs_;  // "runuser -u USER -- " when root
    int databases_ = 0;
    bool running_ = false;
};

}  // namespace historytest
