#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace settings {

// The write journal of one valve: NVLLiquidValve/journal/SN<serial>.csv, a
// CSV file with one header line, written ahead of the wire. Every write
// attempt from any tool leaves two lines:
//
//   time,tool,register,name,value before,value sent,result,command,entry,line
//   2026-12-12T21:40:44+01:00,Calibration Data,117,max_flow,2400,2500,sending,,17,sending
//   2026-12-12T21:40:45+01:00,Calibration Data,117,max_flow,2400,2500,confirmed,,17,confirmed
//
// - The "sending" line is appended and synced to the disk before the first
//   byte of the request goes out; when it cannot be written, nothing is sent.
//   Its time is when the request was sent.
// - The outcome line repeats the attempt's fields, so each line reads on its
//   own in a spreadsheet, and carries the same entry number; its time is when
//   the outcome was decided. "line" says which it is: "sending", or the
//   outcome: "confirmed", "refused", "no reply", "late" (the echo came after
//   the time limit), "unconfirmed" (an echo named another register or value)
//   or "not sent". "result" is the outcome in words ("refused by the
//   controller (exception 03, illegal data value)", "no reply within
//   1000 ms"). A later outcome line for the same entry (a late echo after a
//   "no reply") replaces the earlier one.
// - "entry" numbers the attempts of one file: 1, 2, 3 ... A sending line
//   without an outcome line is a write whose outcome is unknown (the program
//   ended while it was under way).
// - "value before" is what the valve was last confirmed to hold, or
//   "unknown"; "command" is "store" for the store command.
//
// Files begun before the journal was written ahead hold lines of the first
// eight columns only, each one complete attempt with its result
// (kLegacyHeader); readJournal reads both kinds, also mixed in one file.
//
// Each line goes out in one write() on a descriptor opened with O_APPEND,
// under an flock held by every writer of the file, and is synced at once. A
// short write (a full disk) is cut back to the last whole line, and so is a
// torn line left by a program that died in the middle of one, before the
// next line is appended: a line is in the file whole or not at all.

// How one write attempt ended.
enum class WriteOutcome {
    Confirmed,    // the echo confirmed it
    Refused,      // the controller answered with an exception: nothing changed
    NoReply,      // no echo within the time limit: the valve may hold it or not
    Late,         // the echo came after the time limit: the valve holds it
    Unconfirmed,  // an echo named another register or value
    NotSent,      // nothing went out
    Unknown,      // no outcome line: interrupted, or still under way
};

// The "line" column's word for an outcome ("confirmed", "no reply" ...).
const char* outcomeWord(WriteOutcome outcome);

// The outcome text of a write whose sending line has no outcome line.
inline constexpr const char* kOutcomeUnknownText = "outcome unknown (interrupted)";

// One write attempt as its sending line records it.
struct JournalEntry {
    std::time_t when = 0;  // when the request is sent
    std::string tool;      // "Calibration Data", "flowdeck-probe" ...
    int reg = 0;
    std::string name;  // the register's parameter name
    // What the valve was last confirmed to hold; none when unknown.
    std::optional<std::int32_t> before;
    std::int32_t sent = 0;  // the value sent
    bool store = false;     // the store command
};

// The journal file of a valve in a journal folder: <folder>/SN<serial>.csv.
std::string journalPath(const std::string& folder, int serialNumber);

class WriteJournal {
  public:
    static constexpr const char* kHeader =
        "time,tool,register,name,value before,value sent,result,command,entry,line";
    static constexpr const char* kLegacyHeader =
        "time,tool,register,name,value before,value sent,result,command";

    // How a line is written; tests put in a failing or short write.
    using WriteCall = std::function<ssize_t(int fd, const void* bytes, std::size_t count)>;

    explicit WriteJournal(std::string folder);
    ~WriteJournal();
    WriteJournal(const WriteJournal&) = delete;
    WriteJournal& operator=(const WriteJournal&) = delete;

    std::string pathFor(int serialNumber) const { return journalPath(folder_, serialNumber); }

    // Opens (creating the folder, the file and its header as needed) the
    // journal of this valve for appending. Only a regular file is used, never
    // through a symbolic link and never waiting on a FIFO. False, with
    // `error` saying why, when it cannot be written.
    bool open(int serialNumber, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    std::optional<int> serialNumber() const { return serial_; }

    // Appends the sending line of one attempt and syncs it to the disk. The
    // request may go out only once this has returned the attempt's entry
    // number; none, with `error`, when the line could not be written whole.
    //
    // "value before" is recorded as "unknown" for a register whose last
    // attempt through this journal left the valve's value in doubt (no
    // reply, an echo of another value, no outcome written), whatever the
    // caller passes, and as the value sent for one whose echo came late,
    // until a confirmed write to it.
    std::optional<std::int64_t> sending(JournalEntry entry, std::string& error);

    // Appends the outcome line of an attempt `sending` numbered, `when` being
    // the time it was decided. False, with `error`, when it could not be
    // written (the sending line then stands alone: outcome unknown).
    bool decided(std::int64_t entry, WriteOutcome outcome, const std::string& text,
                 std::time_t when, std::string& error);

    void close();

    void setWriteCall(WriteCall call) { write_ = std::move(call); }

  private:
    bool whileLocked(std::string& error, const std::function<bool()>& append);
    bool appendLine(const std::string& line, std::string& error);
    bool catchUp(off_t size, std::string& error);
    std::string failure(const std::string& what, int number) const;

    std::string folder_;
    int fd_ = -1;
    std::optional<int> serial_;
    std::string path_;
    off_t knownSize_ = 0;                           // the file's size after our last look at it
    std::int64_t lastEntry_ = 0;                    // the highest entry number in the file
    std::map<std::int64_t, JournalEntry> pending_;  // sent, outcome not written
    // Registers whose value the journal knows better than the caller: none
    // for a value in doubt, the value sent for a late echo.
    std::map<int, std::optional<std::int32_t>> knownBefore_;
    WriteCall write_;
};

// The local time as ISO 8601 with its offset: 2026-12-12T21:40:44+01:00.
std::string isoLocalTime(std::time_t when);

// The calendar time of such a text; none when it is not one.
std::optional<std::time_t> parseIsoTime(const std::string& text);

}  // namespace settings
