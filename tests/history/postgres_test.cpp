// The history on a real PostgreSQL server, started in a temporary folder
// for this run. Skipped, saying so, only where the server's programs are
// not installed.
#include <gtest/gtest.h>

#include "tests/history/database_cases.h"
#include "tests/history/postgres_server.h"

namespace historytest {
namespace {

// Stops the server when the tests are done.
class ServerEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { PostgresServer::stopShared(); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

std::string freshPostgresDatabase(std::string& skip) {
    PostgresServer* server = PostgresServer::shared();
    if (server == nullptr && PostgresServer::binariesMissing()) {
        skip = "PostgreSQL tests skipped: " + PostgresServer::why();
        return {};
    }
    if (server == nullptr) {
        // Installed but not started: a failure, never a skip.
        ADD_FAILURE() << "The PostgreSQL server did not start: " << PostgresServer::why();
        skip = "no server";
        return {};
    }
    return server->createDatabase();
}

INSTANTIATE_TEST_SUITE_P(Postgres, HistoryDatabaseTest,
                         ::testing::Values(Backend{"Postgres", freshPostgresDatabase}),
                         backendName);

TEST(PostgresServerForTests, StartsWhereTheServerIsInstalled) {
    if (PostgresServer::binariesMissing()) {
        GTEST_SKIP() << "PostgreSQL tests skipped: no PostgreSQL server binaries (initdb, "
                        "pg_ctl) under /usr/lib/postgresql/*/bin";
    }
    // Installed but not started is a failure, not a skip.
    EXPECT_NE(PostgresServer::shared(), nullptr) << PostgresServer::why();
}

TEST(PostgresHistory, AServerThatCannotBeReachedIsSaidWithTheReason) {
    try {
        history::openPostgres("postgresql:///flowdeck?host=/nonexistent-flowdeck&user=bench");
        FAIL() << "connected";
    } catch (const history::DatabaseError& error) {
        EXPECT_TRUE(error.unreachable());
        const std::string text = error.what();
        EXPECT_EQ(text.rfind("The PostgreSQL server cannot be reached: ", 0), 0u) << text;
        EXPECT_NE(text.find("/nonexistent-flowdeck/.s.PGSQL.5432"), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace historytest
