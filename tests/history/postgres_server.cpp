/*
 * Starts one throwaway PostgreSQL server per test program on first request and hands out new,
 * empty databases on it. shared() makes a single attempt and keeps either the server or the reason
 * for the failure in function-local statics; stopShared() destroys the server, and its destructor
 * stops it and removes its folder. start() finds the server binaries and makes a temporary folder.
 * When running as root, it gives that folder to another user and prefixes every command with
 * runuser. It then runs initdb and pg_ctl with the socket in that folder. createDatabase()
 * connects to the postgres database as flowdeck and creates the next historyN.
 */
#include "tests/history/postgres_server.h"

#include <glob.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "history/database.h"

namespace historytest {

namespace {

// Function-local statics hold the one server and the reason it could not start, built on first
// use.
std::unique_ptr<PostgresServer>& instance() {
    static std::unique_ptr<PostgresServer> server;
    return server;
}

std::string& reason() {
    static std::string text;
    return text;
}

// Set on the first call to shared(), so a start that failed is not tried again.
bool tried = false;

// The newest server's bin folder; empty when none is installed.
std::string serverBinaries() {
    // Among the pg_ctl paths found, keeps the folder that also has an executable initdb and is
    // greatest in string order.
    glob_t found{};
    std::string bin;
    if (::glob("/usr/lib/postgresql/*/bin/pg_ctl", 0, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
            const std::string path = found.gl_pathv[i];
            const std::string folder = path.substr(0, path.rfind('/'));
            if (::access((folder + "/initdb").c_str(), X_OK) == 0 && folder > bin) {
                bin = folder;
            }
        }
    }
    ::globfree(&found);
    return bin;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

bool PostgresServer::binariesMissing() {
    return serverBinaries().empty();
}

PostgresServer* PostgresServer::shared() {
    if (!tried) {
        tried = true;
        // Built with new because the constructor is private.
        std::unique_ptr<PostgresServer> server(new PostgresServer);
        if (server->start(reason())) {
            instance() = std::move(server);
        }
    }
    return instance().get();
}

const std::string& PostgresServer::why() {
    return reason();
}

void PostgresServer::stopShared() {
    instance().reset();
}

bool PostgresServer::start(std::string& error) {
    bin_ = serverBinaries();
    if (bin_.empty()) {
        error = "no PostgreSQL server binaries (initdb, pg_ctl) under /usr/lib/postgresql/*/bin";
        return false;
    }
    char pattern[] = "/tmp/flowdeck-pg-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        error = "no temporary folder";
        return false;
    }
    folder_ = pattern;
    // The server refuses to run as root, so the folder is given to postgres, or else to nobody,
    // and every later command runs through runuser as that user.
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam("postgres");
        if (user == nullptr) {
            user = ::getpwnam("nobody");
        }
        if (user == nullptr || ::chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            error = "no user other than root to run the server as";
            return false;
        }
        runAs_ = "runuser -u " + std::string(user->pw_name) + " -- ";
    }
    // initdb's output goes to a file of ours; the server's log must be the
    // server user's to write.
    const std::string log = folder_ + "/initdb.log";
    const std::string serverLog = folder_ + "/server.log";
    const std::string initdb = runAs_ + "'" + bin_ + "/initdb' -D '" + folder_ +
                               "/data' -U flowdeck --auth=trust -E UTF8 --no-sync >'" + log +
                               "' 2>&1";
    if (std::system(initdb.c_str()) != 0) {
        error = "initdb failed: " + fileText(log);
        return false;
    }
    // -w waits up to 60 seconds for the start; the socket goes in the folder, listen_addresses=''
    // leaves out TCP, and -F turns fsync off.
    const std::string start = runAs_ + "'" + bin_ + "/pg_ctl' -D '" + folder_ +
                              "/data' -w -t 60 -l '" + serverLog + "' -o \"-k '" + folder_ +
                              "' -c listen_addresses='' -F\" start >/dev/null 2>&1";
    if (std::system(start.c_str()) != 0) {
        error = "pg_ctl start failed: " + fileText(serverLog);
        return false;
    }
    // Set only after a successful start, so the destructor stops only a running server; the folder
    // is removed either way once mkdtemp has made it.
    running_ = true;
    return true;
}

PostgresServer::~PostgresServer() {
    if (running_) {
        const std::string stop = runAs_ + "'" + bin_ + "/pg_ctl' -D '" + folder_ +
                                 "/data' -m immediate -w stop >/dev/null 2>&1";
        [[maybe_unused]] const int stopped = std::system(stop.c_str());
    }
    if (!folder_.empty()) {
        [[maybe_unused]] const int removed = std::system(("rm -rf '" + folder_ + "'").c_str());
    }
}

std::string PostgresServer::createDatabase() {
    // The counter gives each call a new name: history1, history2 and so on.
    const std::string name = "history" + std::to_string(++databases_);
    auto admin = history::openPostgres("postgresql:///postgres?host=" + folder_ + "&user=flowdeck");
    admin->script("CREATE DATABASE " + name);
    return "postgresql:///" + name + "?host=" + folder_ + "&user=flowdeck";
}

}  // namespace historytest
