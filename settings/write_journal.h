#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace settings {

// One write attempt as the journal records it.
struct JournalEntry {
    std::time_t when = 0;
    std::string tool;  // "Calibration Data", "flowdeck-probe" ...
    int reg = 0;
    std::string name;                    // the register's parameter name
    std::optional<std::int32_t> before;  // what the settings image held; none when unknown
    std::int32_t sent = 0;               // the value sent
    std::string result;                  // "confirmed", "refused (exception 03) ..." ...
    bool store = false;                  // the store command
};

// The write journal of one valve: NVLLiquidValve/journal/SN<serial>.csv, one
// CSV line per write attempt from any tool. The header is written when the
// file is new; every line goes to the disk as it is written. A valve must not
// change without a record, so a tool opens the journal before it sends
// anything and sends nothing when it cannot.
class WriteJournal {
  public:
    static constexpr const char* kHeader =
        "time,tool,register,name,value before,value sent,result,command";

    explicit WriteJournal(std::string folder);
    ~WriteJournal();
    WriteJournal(const WriteJournal&) = delete;
    WriteJournal& operator=(const WriteJournal&) = delete;

    std::string pathFor(int serialNumber) const;

    // Opens (creating the folder, the file and its header as needed) the
    // journal of this valve for appending. False, with `error` saying why,
    // when it cannot be written.
    bool open(int serialNumber, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    std::optional<int> serialNumber() const { return serial_; }

    // Appends one line and flushes it to the disk. False, with `error`, when
    // the line could not be written whole.
    bool append(const JournalEntry& entry, std::string& error);

    void close();

  private:
    std::string folder_;
    int fd_ = -1;
    std::optional<int> serial_;
    std::string path_;
};

// The local time as ISO 8601 with its offset: 2026-12-12T21:40:44+01:00.
std::string isoLocalTime(std::time_t when);

// One CSV line for the entry (no line end). Fields holding a comma or a quote
// are quoted.
std::string journalLine(const JournalEntry& entry);

}  // namespace settings
