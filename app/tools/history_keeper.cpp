/*
 * Keeps a session log per valve in event files on the window's thread, and runs database syncs and
 * history loads on one worker thread. The constructor starts the worker and listens for settings
 * reads; each read starts or switches the session, records the settings, and the first one asks
 * for a sync. Jobs pass to the worker through a mutex-guarded queue, and results come back as
 * queued Qt calls on context_, which the destructor cuts off by nulling receiver. Record and sync
 * problems meet in say, where a record problem outranks a sync problem and the listener hears only
 * changes.
 */
#include "app/tools/history_keeper.h"

#include <QMetaObject>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "history/queries.h"
#include "history/schema.h"
#include "history/sync.h"
#include "platform/folders.h"

namespace app {

// The worker thread: runs jobs one at a time with a database connection of
// its own, opened at the first job and opened again after a failure.
struct HistoryKeeper::Worker {
    using Job = std::function<void(Worker&)>;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;  // under mutex
    // Keeps at most one sync waiting in the queue.
    bool syncQueued = false;
    // True while a job runs outside the lock; waitIdle and the destructor wait for it to clear.
    bool busy = false;
    bool stopping = false;
    QObject* receiver = nullptr;  // under mutex; null once the keeper goes
    std::thread thread;

    // Worker thread only.
    std::string databaseUrl;
    std::string dataFolder;
    // Null until the first database() call and again after any DatabaseError, so the next job
    // reopens it.
    std::unique_ptr<history::Database> db;

    void push(Job job) {
        {
            const std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        // Notified after the lock is released, so the woken worker does not block on the mutex at
        // once.
        wake.notify_one();
    }

    // Hands an answer to the window's thread.
    void answer(std::function<void()> call) {
        // The destructor nulls receiver under this same mutex, so an answer is either posted
        // before that or not at all.
        const std::lock_guard lock(mutex);
        if (receiver != nullptr) {
            QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
        }
    }

    history::Database& database() {
        if (!db) {
            const auto location = history::parseDatabaseUrl(databaseUrl);
            // An unparsable URL is thrown as a DatabaseError carrying the parse message, so
            // callers handle it like any database failure.
            if (const auto* bad = std::get_if<std::string>(&location)) {
                throw history::DatabaseError(*bad, true);
            }
            db = history::openHistory(std::get<history::DatabaseLocation>(location),
                                      history::OpenMode::CreateIfMissing);
        }
        return *db;
    }

    // Runs a sync; the reason when the database failed, empty when it did
    // not. Files left out are flowdeck-history sync's to name, not the
    // status bar's.
    std::string syncNow() {
        try {
            history::sync(database(), {dataFolder, ""});
            return {};
        } catch (const history::DatabaseError& error) {
            db.reset();  // opened again next time
            return error.what();
        }
    }

    void run() {
        // The lock is held everywhere except while a job runs.
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            // Stopping is checked before the queue, so jobs still queued are dropped rather than
            // run.
            if (stopping) {
                break;
            }
            Job job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
            lock.unlock();
            job(*this);
            // The job's captures are released before the lock is taken again.
            job = nullptr;
            lock.lock();
            busy = false;
            // idle is signalled only once the queue is drained, which is the condition waitIdle
            // waits for.
            if (jobs.empty()) {
                idle.notify_all();
            }
        }
        // After a stop, every waiter is woken with busy clear.
        busy = false;
        idle.notify_all();
    }
};

HistoryKeeper::HistoryKeeper(LiveLink& link, Options options,
                             std::function<void(const std::string&)> note)
    : link_(link),
      options_(std::move(options)),
      noteListener_(std::move(note)),
      events_(options_.dataFolder + "/events"),
      bench_(history::benchName()),
      user_(history::userName()),
      worker_(std::make_shared<Worker>()) {
    // Set before the thread starts, so the first answer already has a receiver.
    worker_->receiver = &context_;
    worker_->databaseUrl = options_.databaseUrl;
    worker_->dataFolder = options_.dataFolder;
    // The thread holds its own shared_ptr to the worker, so the worker outlives the keeper if the
    // thread is detached.
    worker_->thread = std::thread([worker = worker_] { worker->run(); });
    settingsSubscription_ = link_.settingsRead.listen([this] { settingsRead(); });
}

HistoryKeeper::~HistoryKeeper() {
    bool busy = false;
    {
        std::unique_lock lock(worker_->mutex);
        // receiver is nulled first, so no answer reaches a keeper being destroyed.
        worker_->receiver = nullptr;
        worker_->stopping = true;
        worker_->jobs.clear();
        worker_->wake.notify_one();
        // The job under way ends soon with a database that answers.
        busy = !worker_->idle.wait_for(lock, std::chrono::seconds(5),
                                       [this] { return !worker_->busy; });
    }
    // One held up by a database that does not answer must not hold up the
    // program's end: the thread keeps its own share of the worker and ends
    // after that job.
    if (busy) {
        worker_->thread.detach();
    } else {
        worker_->thread.join();
    }
}

HistoryKeeper::Options HistoryKeeper::defaultOptions() {
    Options options;
    options.dataFolder = platform::dataFolder();
    // Trailing slashes are stripped because the constructor appends "/events": "/data//" becomes
    // "/data", while "/" is left as it is.
    while (options.dataFolder.size() > 1 && options.dataFolder.back() == '/') {
        options.dataFolder.pop_back();
    }
    options.databaseUrl = history::chosenDatabaseUrl(std::nullopt);
    return options;
}

std::time_t HistoryKeeper::now() const {
    return static_cast<std::time_t>(link_.clock().now().calendarSeconds);
}

void HistoryKeeper::say(const std::string& text) {
    // A record problem outranks the given text until it is cleared.
    const std::string shown = !recordProblem_.empty() ? recordProblem_ : text;
    // The listener hears only changes: the same text twice calls it once.
    if (shown != note_) {
        note_ = shown;
        if (noteListener_) {
            noteListener_(note_);
        }
    }
}

void HistoryKeeper::settingsRead() {
    const ValveImage& image = link_.image();
    const int serial = image.serialNumber();
    const std::time_t at = now();
    // A new session starts when none runs or another serial is read, and the old one is ended
    // first.
    if (!session_ || session_->serial != serial) {
        endSession(at);
        startSession(serial, at);
    }
    history::SettingsRecord record;
    record.softwareVersion = link_.state().softwareVersion();
    record.wordCount = image.wordCount();
    record.image = image.words();
    std::string error;
    if (!events_.settingsRead(serial, at, record, error)) {
        recordProblem_ = error;
    }
    say(syncProblem_);
    // Only the first settings read asks for a sync; later syncs come from toolClosed and finish.
    if (!syncedOnce_) {
        syncedOnce_ = true;
        requestSync();
    }
}

void HistoryKeeper::startSession(int serial, std::time_t at) {
    session_ = Session{serial, history::newSessionKey(bench_)};
    std::string error;
    // A successful start clears recordProblem_; a failed one stores its error.
    recordProblem_ =
        events_.sessionStarted(serial, at, {session_->key, bench_, user_, options_.program}, error)
            ? std::string()
            : error;
}

void HistoryKeeper::endSession(std::time_t at) {
    // Without a running session nothing is recorded.
    if (!session_) {
        return;
    }
    std::string error;
    if (!events_.sessionEnded(session_->serial, at, session_->key, error)) {
        recordProblem_ = error;
    }
    session_.reset();
}

std::optional<int> HistoryKeeper::sessionSerial() const {
    return session_ ? std::optional<int>(session_->serial) : std::nullopt;
}

void HistoryKeeper::requestSync() {
    {
        const std::lock_guard lock(worker_->mutex);
        // A sync that has not started yet already covers what this request would add.
        if (worker_->syncQueued) {
            return;  // the one waiting reads everything new anyway
        }
        worker_->syncQueued = true;
    }
    worker_->push([this](Worker& worker) {
        {
            const std::lock_guard lock(worker.mutex);
            // Cleared as the sync starts, so a request made during the sync queues another that
            // picks up later files.
            worker.syncQueued = false;
        }
        const std::string problem = worker.syncNow();
        // Runs on the window's thread, and only while the keeper still lists a receiver.
        worker.answer([this, problem] {
            syncProblem_ = problem.empty() ? std::string()
                                           : "The valve history was not synced (" + problem +
                                                 "); the next sync catches up.";
            say(syncProblem_);
        });
    });
}

void HistoryKeeper::toolClosed() {
    requestSync();
}

void HistoryKeeper::finish(std::chrono::milliseconds wait) {
    // The session's end is recorded before the last sync, so it is in the files that sync reads.
    endSession(now());
    requestSync();
    // A timeout only cuts the wait short; the worker keeps going.
    waitIdle(wait);
}

bool HistoryKeeper::waitIdle(std::chrono::milliseconds wait) {
    std::unique_lock lock(worker_->mutex);
    // Returns false when the queue is not drained within `wait`.
    return worker_->idle.wait_for(lock, wait,
                                  [this] { return worker_->jobs.empty() && !worker_->busy; });
}

dialogs::ValveHistoryLoader HistoryKeeper::loader() {
    return [this](int serial, std::function<void(dialogs::ValveHistoryData)> done) {
        // Each call queues its own job on the worker, behind any sync already waiting.
        worker_->push([serial, done = std::move(done)](Worker& worker) {
            dialogs::ValveHistoryData data;
            data.serial = serial;
            // What the files hold now first, so the latest tool is in it.
            const std::string syncProblem = worker.syncNow();
            try {
                history::Database& db = worker.database();
                const auto valve = history::findValve(db, serial);
                // A serial the database does not know gives a problem and no summary.
                if (!valve) {
                    data.problem =
                        "Valve S/N " + std::to_string(serial) + " is not in the valve history.";
                } else {
                    data.summary = history::summaryLine(*valve);
                    for (const auto& item : history::timelineOf(db, serial)) {
                        data.timeline.push_back(history::timelineLine(item));
                    }
                    data.snapshots = history::snapshotsOf(db, serial);
                    data.writes = history::heldWritesOf(db, serial);
                }
            } catch (const history::DatabaseError& error) {
                // The connection is dropped, so the next job reopens it.
                worker.db.reset();
                data.problem = std::string("The valve history cannot be read: ") + error.what();
            }
            // A sync problem is noted in the summary only when the history itself loaded.
            if (data.problem.empty() && !syncProblem.empty()) {
                data.summary += " (" + syncProblem + ")";
            }
            // done runs on the window's thread and is dropped if the keeper has gone.
            worker.answer([done, data] { done(data); });
        });
    };
}

}  // namespace app
