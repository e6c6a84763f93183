#pragma once

#include <QObject>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/link/live_link.h"
#include "dialogs/valve_history_dialog.h"
#include "history/event_log.h"

namespace app {

// Flowdeck's side of the valve history.
//
// - Records what only Flowdeck knows in the event files: a session per
//   valve (from the settings phase that found it until another valve is
//   found or the program ends) and the settings each phase read.
// - Syncs the data folder into the history database on a worker thread of
//   its own, after the first settings phase, after each tool and at exit.
//   A database that cannot be reached never holds up the window, the
//   polling or the logging: the status bar says so (note) and the next sync
//   catches up, since the files are the source.
// - Loads a valve's history for the Valve History dialog on the same
//   worker.
//
// Thread contract: everything here is called on the window's thread; the
// worker touches only its queue, its own database connection and the
// answers it hands back, which run on the window's thread again.
class HistoryKeeper {
  public:
    struct Options {
        std::string dataFolder;   // platform::dataFolder()
        std::string databaseUrl;  // history::chosenDatabaseUrl()
        std::string program = "Flowdeck";
    };
    // `note` gets the status bar's text about the history: empty when all
    // is well.
    HistoryKeeper(LiveLink& link, Options options, std::function<void(const std::string&)> note);
    ~HistoryKeeper();
    HistoryKeeper(const HistoryKeeper&) = delete;
    HistoryKeeper& operator=(const HistoryKeeper&) = delete;

    // Options from the environment, as the other programs find the folder
    // and the database.
    static Options defaultOptions();

    // A tool closed: its writes, downloads and Travelers go to the database
    // in the background.
    void toolClosed();
    // The program ends: the session's end is recorded and a last sync is
    // waited for, at most `wait`; what it did not finish the next start
    // catches up.
    void finish(std::chrono::milliseconds wait = std::chrono::seconds(3));

    // The Valve History dialog's loader (the valve's timeline, snapshots and
    // confirmed writes, after a sync).
    dialogs::ValveHistoryLoader loader();

    // The running session's valve; none before the first settings phase.
    std::optional<int> sessionSerial() const;
    // Waits until the worker has nothing left to do (tests).
    bool waitIdle(std::chrono::milliseconds wait);
    const std::string& lastNote() const { return note_; }

  private:
    struct Worker;

    void settingsRead();
    void startSession(int serial, std::time_t now);
    void endSession(std::time_t now);
    void requestSync();
    void say(const std::string& text);
    std::time_t now() const;

    LiveLink& link_;
    Options options_;
    std::function<void(const std::string&)> noteListener_;
    history::EventLog events_;
    std::string bench_;
    std::string user_;
    struct Session {
        int serial = 0;
        std::string key;
    };
    std::optional<Session> session_;
    bool syncedOnce_ = false;
    std::string note_;
    std::string recordProblem_;
    std::string syncProblem_;
    Signal<>::Subscription settingsSubscription_;
    QObject context_;  // what the worker's answers are delivered to
    std::shared_ptr<Worker> worker_;
};

}  // namespace app
