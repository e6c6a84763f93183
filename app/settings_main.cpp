// flowdeck-settings: reads a valve's settings into a settings file, compares
// settings files and valves, and downloads a settings file into a valve, for
// production benches and scripts. The same core as the dialogs: the checked
// file reader, the compare list, the backup, the confirmed paced run with
// its store and read-back. Progress goes to standard error.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/clock.h"
#include "app/history_records.h"
#include "app/link/line_queue.h"
#include "app/link/valve_reader.h"
#include "app/link/valve_writer.h"
#include "app/settings_command_line.h"
#include "app/tools/download_runner.h"
#include "platform/folders.h"
#include "resources/version.h"
#include "serial/comm_config.h"
#include "serial/serial_port.h"
#include "settings/download_plan.h"
#include "settings/register_map.h"
#include "settings/settings_file.h"
#include "settings/settings_file_check.h"

namespace {

using app::SettingsCommand;

constexpr int kSuccess = 0;
constexpr int kDifferent = 1;    // differences found, declined, or a failed run
constexpr int kTrouble = 2;      // bad usage, a bad file, no controller: nothing written
constexpr int kLeftChanged = 3;  // a failed run whose restore did not complete
constexpr const char* kTool = "flowdeck-settings";

// All messages go to standard error, so standard output carries only data: the settings numbers
// and the difference lines.
void say(const std::string& text) {
    std::cerr << text << '\n';
}

// The line to the controller: the port, the queue every exchange goes
// through and a reader.
class ValveLine {
  public:
    // command_ is a reference, so the command must outlive the line.
    explicit ValveLine(const SettingsCommand& command) : command_(command) {}

    // False, having said why, when the port is refused or does not open.
    bool open() {
        std::string name;
        // An explicit port wins. Otherwise the configured start-up port is used, and a refused
        // configuration ends here with its message.
        if (command_.port) {
            name = *command_.port;
        } else {
            const serial::PortNameRead configured = serial::startupPort();
            if (configured.refused()) {
                say(configured.message);
                return false;
            }
            name = configured.name;
        }
        if (!port_.open(serial::PortConfig(name))) {
            say(serial::describeOpenFailure(port_.lastOpenFailure(), name, port_.devicePath()));
            return false;
        }
        // The queue and reader exist only after a successful open; queue(), reader() and read()
        // dereference them, so open must succeed first.
        queue_ = std::make_unique<app::LineQueue>(port_, clock_);
        reader_ = std::make_unique<app::ValveReader>(*queue_, command_.address);
        return true;
    }

    // The controller's word count and settings block; nothing, having said
    // why, when it does not answer.
    std::optional<app::ValveSnapshot> read() {
        // The snapshot is read once and reused, so comparing the valve with itself talks to it
        // only once. readAll may answer before it returns, so exec runs only when it has not,
        // since a quit before exec would not end the loop.
        if (!snapshot_) {
            QEventLoop loop;
            reader_->readAll([&](const app::ValveSnapshot& s) {
                snapshot_ = s;
                loop.quit();
            });
            if (!snapshot_) {
                loop.exec();
            }
        }
        // A failed snapshot stays cached, so each later read repeats its message; a silent
        // controller adds the connection hint.
        if (!snapshot_->ok) {
            say(snapshot_->error +
                (snapshot_->silent ? " Is the controller connected and on?" : ""));
            return std::nullopt;
        }
        return snapshot_;
    }

    app::LineQueue& queue() { return *queue_; }
    app::ValveReader& reader() { return *reader_; }
    const app::Clock& clock() const { return clock_; }
    int address() const { return command_.address; }

  private:
    const SettingsCommand& command_;
    serial::SerialPort port_;
    app::SystemClock clock_;
    std::unique_ptr<app::LineQueue> queue_;
    std::unique_ptr<app::ValveReader> reader_;
    std::optional<app::ValveSnapshot> snapshot_;
};

// Progress of a run on standard error: a bar redrawn in place on a
// terminal, a line per word otherwise.
class Progress {
  public:
    // Remembers the last word's title and shown value for the next progress line.
    void word(const settings::RunWord& w) {
        last_ = settings::wordTitle(w.word) + " = " +
                std::to_string(settings::shownValue(w.word, w.value));
    }
    // A done of 0 draws nothing. The bar has 30 cells: 7 of 20 confirmed fill 7 * 30 / 20 = 10,
    // and a total of 0 fills all of them. The carriage return redraws the bar in place, and the
    // escape clears the rest of the line.
    void step(int done, int total) {
        if (done == 0) {
            return;
        }
        if (!terminal_) {
            std::cerr << done << "/" << total << " confirmed: " << last_ << '\n';
            return;
        }
        constexpr int kWidth = 30;
        const int filled = total > 0 ? done * kWidth / total : kWidth;
        std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                  << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << done
                  << "/" << total << "  " << last_ << "\x1b[K" << std::flush;
        drawn_ = true;
    }
    // Ends a drawn bar with a newline so the next message starts on its own line; without a bar it
    // writes nothing.
    void end() {
        if (drawn_) {
            std::cerr << '\n';
            drawn_ = false;
        }
    }

  private:
    // Whether standard error is a terminal is decided once, when the Progress is made.
    bool terminal_ = ::isatty(STDERR_FILENO) == 1;
    bool drawn_ = false;
    std::string last_;
};

// Each number is followed by a space, the last one too, and no newline is added.
std::string settingsText(const settings::SettingsImage& image, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += std::to_string(image[static_cast<std::size_t>(k)]) + ' ';
    }
    return text;
}

int readCommand(const SettingsCommand& command) {
    ValveLine line(command);
    if (!line.open()) {
        return kTrouble;
    }
    const auto valve = line.read();
    if (!valve) {
        return kTrouble;
    }
    // The version register holds tenths, so 28 prints as 2.8.
    say("Valve S/N " + std::to_string(valve->image[settings::word::kSerialNumber]) +
        ", software version " + std::to_string(valve->softwareVersion / 10) + "." +
        std::to_string(valve->softwareVersion % 10) + ": " +
        std::to_string(valve->settingsWordCount) + " settings words.");
    if (command.output.empty()) {
        std::cout << settingsText(valve->image, valve->settingsWordCount) << std::flush;
        // With no output file the numbers go to standard output, and a failed stream turns the
        // result into kTrouble.
        return std::cout ? kSuccess : kTrouble;
    }
    std::string error;
    if (!settings::writeSettingsFile(command.output, valve->image, valve->settingsWordCount,
                                     error)) {
        say(command.output + " could not be written: " + error + ".");
        return kTrouble;
    }
    say("Written to " + command.output + ".");
    return kSuccess;
}

// One side of a comparison: a checked file, or the valve.
struct Side {
    std::string label;
    settings::SettingsImage image{};
    int words = 0;
    bool valve = false;
};

// A line is opened only for the first valve operand and shared through line, so two valve operands
// use one port and one cached read.
std::optional<Side> loadSide(const std::string& operand, std::unique_ptr<ValveLine>& line,
                             const SettingsCommand& command) {
    Side side;
    side.label = operand;
    if (operand == app::kValveOperand) {
        if (!line) {
            line = std::make_unique<ValveLine>(command);
            if (!line->open()) {
                return std::nullopt;
            }
        }
        const auto valve = line->read();
        if (!valve) {
            return std::nullopt;
        }
        side.image = valve->image;
        side.words = valve->settingsWordCount;
        side.valve = true;
        return side;
    }
    const settings::SettingsFileContents file = settings::readCheckedSettingsFile(operand);
    if (!file.readable()) {
        say(file.refusal);
        return std::nullopt;
    }
    side.image = file.image;
    side.words = file.wordsInFile;
    return side;
}

int diffCommand(const SettingsCommand& command) {
    std::unique_ptr<ValveLine> line;
    const auto a = loadSide(command.first, line, command);
    if (!a) {
        return kTrouble;
    }
    const auto b = loadSide(command.second, line, command);
    if (!b) {
        return kTrouble;
    }
    // Against a valve, a file is read for the valve's words; two files are
    // compared over the words both hold.
    int count = std::min(a->words, b->words);
    bool countsDiffer = false;
    // For a file against the valve, the count becomes the valve's word count. A file with fewer
    // numbers ends with kTrouble, and a longer one is compared over the valve's words with a note.
    // For example, a file of 80 numbers against a valve of 76 words compares 76.
    for (const Side* file : {&*a, &*b}) {
        const Side& valve = file == &*a ? *b : *a;
        if (!file->valve && valve.valve) {
            count = valve.words;
            if (file->words < valve.words) {
                say(file->label + " holds " + std::to_string(file->words) +
                    " numbers; the valve has " + std::to_string(valve.words) + " settings words.");
                return kTrouble;
            }
            if (file->words > valve.words) {
                say("Only the first " + std::to_string(valve.words) + " of the " +
                    std::to_string(file->words) + " numbers in " + file->label +
                    " are compared: the valve has no more settings words.");
            }
        }
    }
    // Two files of different lengths are compared over the shorter one, so files of 76 and 80
    // numbers compare 76 words. The run then returns kDifferent even when those words agree.
    if (!a->valve && !b->valve && a->words != b->words) {
        countsDiffer = true;
        say(a->label + " holds " + std::to_string(a->words) + " numbers, " + b->label + " holds " +
            std::to_string(b->words) + "; the first " + std::to_string(count) + " are compared.");
    }
    const auto differences = settings::differingWords(a->image, b->image, count);
    // Each difference is one line giving the register, the name and both shown values, the first
    // operand's value first.
    for (const auto& d : differences) {
        std::cout << settings::registerOfWord(d.word) << ' ' << settings::parameterName(d.word)
                  << ' ' << settings::shownValue(d.word, d.first) << ' '
                  << settings::shownValue(d.word, d.second) << '\n';
    }
    std::cout << std::flush;
    return differences.empty() && !countsDiffer ? kSuccess : kDifferent;
}

// Only y, Y, yes or Yes agree. End of input counts as no and ends the prompt line.
bool askYes(const std::string& question) {
    std::cerr << question << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::cerr << '\n';
        return false;
    }
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

// Ctrl-C or a termination request during a download: the run must not end
// with the valve half-written, so the signal only asks the run to stop after
// the write under way; the changed words are then restored as after any
// failure.
volatile sig_atomic_t interruptRequested = 0;

// The handler only sets the flag; the event loop acts on it.
extern "C" void requestInterrupt(int) {
    interruptRequested = 1;
}

// Routes SIGINT, SIGTERM and SIGHUP to the flag for the guard's lifetime and puts back the
// previous actions when it is destroyed. Copying is deleted so they are put back only once.
// SA_RESTART resumes system calls that the signal interrupts.
class InterruptGuard {
  public:
    InterruptGuard() {
        struct sigaction action {};
        action.sa_handler = requestInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, &oldInt_);
        ::sigaction(SIGTERM, &action, &oldTerm_);
        ::sigaction(SIGHUP, &action, &oldHup_);
    }
    ~InterruptGuard() {
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
        ::sigaction(SIGHUP, &oldHup_, nullptr);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

  private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
    struct sigaction oldHup_ {};
};

// The checks run in an order that leaves the valve untouched until the run: file, port, valve
// read, word count, a longer file, the plan and the confirmation. Each refusal says Nothing was
// written.
int downloadCommand(const SettingsCommand& command) {
    // The file first: a bad file never reaches the port.
    const settings::SettingsFileContents file = settings::readCheckedSettingsFile(command.first);
    if (!file.readable()) {
        say(file.refusal + " Nothing was written.");
        return kTrouble;
    }
    ValveLine line(command);
    if (!line.open()) {
        return kTrouble;
    }
    const auto valve = line.read();
    if (!valve) {
        say("Nothing was written.");
        return kTrouble;
    }
    const int count = valve->settingsWordCount;
    // The file is judged against the valve's word count, which is known only after the read.
    if (const std::string refusal = file.refusalFor(count); !refusal.empty()) {
        say(refusal + " Nothing was written.");
        return kTrouble;
    }
    if (file.longerThan(count)) {
        // With yes given, a longer file goes in cut to the valve's words, with a note. Otherwise
        // the question decides, and a no returns kDifferent.
        if (command.yes) {
            say("Only the first " + std::to_string(count) + " of the " +
                std::to_string(file.wordsInFile) + " numbers in " + file.path +
                " go in: the valve has no more settings words.");
        } else if (!askYes(file.longerQuestion(count))) {
            say("Nothing was written.");
            return kDifferent;
        }
    }
    const settings::DownloadPlan plan =
        settings::planDownload(valve->image, file.image, count, command.takeSerial);
    for (const std::string& kept : plan.kept) {
        say(kept);
    }
    // A plan with nothing to change returns success without writing.
    if (plan.nothingToWrite()) {
        say("Valve S/N " + std::to_string(valve->image[settings::word::kSerialNumber]) +
            " already holds the settings of " + file.path + "; nothing was written.");
        return kSuccess;
    }
    // The planned changes are listed on standard output before the question, in the same form diff
    // uses.
    for (const auto& change : plan.changes) {
        std::cout << settings::registerOfWord(change.word) << ' '
                  << settings::parameterName(change.word) << ' '
                  << settings::shownValue(change.word, change.first) << ' '
                  << settings::shownValue(change.word, change.second) << '\n';
    }
    std::cout << std::flush;
    // For example, one change reads this setting, and three read these 3 settings.
    const std::string changes = plan.changes.size() == 1
                                    ? "this setting"
                                    : "these " + std::to_string(plan.changes.size()) + " settings";
    if (!command.yes &&
        !askYes("Write " + changes + " into valve S/N " +
                std::to_string(valve->image[settings::word::kSerialNumber]) + "?")) {
        say("Nothing was written.");
        return kDifferent;
    }

    app::ValveWriter writer(
        line.queue(), line.clock(),
        {kTool, line.address(), modbus::kWriteEchoTimeoutMs, platform::journalFolder()});
    app::DownloadRunner runner(writer, line.reader(), line.clock(),
                               {command.paceMs, platform::backupsFolder()});
    Progress progress;
    QEventLoop loop;
    std::optional<app::DownloadReport> report;
    // The guard lives until the command returns, so it covers the run and any restore.
    const InterruptGuard guard;
    bool stopping = false;
    bool restoring = false;
    QTimer interruptWatch;
    // The flag is polled every 50 ms and cleared each time it is seen. The first interrupt asks
    // the runner to stop after the write under way, and later ones while stopping are dropped.
    // During the restore they only print a notice to wait.
    QObject::connect(&interruptWatch, &QTimer::timeout, [&] {
        if (interruptRequested == 0) {
            return;
        }
        interruptRequested = 0;
        progress.end();
        if (restoring) {
            say("Restoring the valve's settings; please wait until it is done.");
        } else if (!stopping) {
            stopping = true;
            say("Stopping after the write under way; the changed settings will be restored.");
            runner.stop();
        }
    });
    interruptWatch.start(50);
    // The phase callback ends a drawn bar before printing its message; the final callback stores
    // the report and quits the loop.
    runner.start(plan, {[&](int done, int total) { progress.step(done, total); },
                        [&](const settings::RunWord& w) { progress.word(w); },
                        [&](const std::string& phase) {
                            progress.end();
                            say(phase);
                        },
                        [&](const app::DownloadReport& r) {
                            report = r;
                            loop.quit();
                        }});
    // As in read, exec runs only when the report has not already come back.
    if (!report) {
        loop.exec();
    }
    progress.end();
    // The valve history learns of the download at its next sync.
    if (const std::string problem =
            app::recordDownload(valve->image[settings::word::kSerialNumber],
                                static_cast<std::time_t>(line.clock().now().calendarSeconds), kTool,
                                file.path, *report);
        !problem.empty()) {
        say(problem);
    }
    if (!report->backupPath.empty()) {
        say("Backup of the valve's settings: " + report->backupPath);
    }
    say(report->text);
    // Completed is success, NotReadBack is kDifferent and NotStarted is kTrouble; only Stopped
    // goes on to the restore.
    switch (report->result) {
        case app::DownloadReport::Result::Completed:
            return kSuccess;
        case app::DownloadReport::Result::NotReadBack:
            return kDifferent;
        case app::DownloadReport::Result::NotStarted:
            return kTrouble;
        case app::DownloadReport::Result::Stopped:
            break;
    }
    // With none of the download's values in the valve, there is nothing to put back.
    if (!report->restorable()) {
        say("The valve holds none of the download's values; nothing to restore.");
        return kDifferent;
    }
    say(report->changed.size() == 1
            ? std::string("Restoring the changed setting from the backup...")
            : "Restoring the " + std::to_string(report->changed.size()) +
                  " changed settings from the backup...");
    std::optional<app::RestoreReport> restored;
    // Setting restoring makes later interrupts only print a notice.
    restoring = true;
    runner.restore([&](const app::RestoreReport& r) {
        restored = r;
        loop.quit();
    });
    if (!restored) {
        loop.exec();
    }
    progress.end();
    say(restored->text);
    // The valve is left changed when the restore did not complete: a
    // script must not take that for an ordinary failed run.
    return restored->ok ? kDifferent : kLeftChanged;
}

}  // namespace

// --version is answered before Qt is set up or any arguments are parsed.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("flowdeck-settings %s\n", resources::kProjectVersion);
        return 0;
    }
    QCoreApplication application(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = app::parseSettingsCommand(args);
    // A parse that yields a string is a usage error: it is printed with the help hint, and the
    // program ends with kTrouble.
    if (const auto* usage = std::get_if<std::string>(&parsed)) {
        say(*usage);
        say("flowdeck-settings --help shows how to use it.");
        return kTrouble;
    }
    const SettingsCommand& command = std::get<SettingsCommand>(parsed);
    switch (command.action) {
        case SettingsCommand::Action::Read:
            return readCommand(command);
        case SettingsCommand::Action::Diff:
            return diffCommand(command);
        case SettingsCommand::Action::Download:
            return downloadCommand(command);
        // Help leaves the switch, and the usage text is then printed on standard output with
        // success.
        case SettingsCommand::Action::Help:
            break;
    }
    std::cout << app::settingsUsageText();
    return kSuccess;
}
