#include "settings/write_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace settings {

namespace {

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + "\"";
}

bool writeWhole(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::fdatasync(fd) == 0 || errno == EINVAL;
}

bool makeFolder(const std::string& folder) {
    // Creates each missing level, as `mkdir -p` does.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

WriteJournal::WriteJournal(std::string folder) : folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/') {
        folder_.pop_back();
    }
}

WriteJournal::~WriteJournal() {
    close();
}

std::string WriteJournal::pathFor(int serialNumber) const {
    return folder_ + "/SN" + std::to_string(serialNumber) + ".csv";
}

bool WriteJournal::open(int serialNumber, std::string& error) {
    if (isOpen() && serial_ == serialNumber) {
        return true;
    }
    close();
    const std::string path = pathFor(serialNumber);
    if (!makeFolder(folder_)) {
        error = "The write journal folder " + folder_ +
                " cannot be created: " + std::strerror(errno) + ".";
        return false;
    }
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "The write journal " + path + " cannot be written: " + std::strerror(errno) + ".";
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "The write journal " + path + " is not a regular file.";
        return false;
    }
    if (info.st_size == 0 && !writeWhole(fd, std::string(kHeader) + "\n")) {
        error = "The write journal " + path + " cannot be written: " + std::strerror(errno) + ".";
        ::close(fd);
        return false;
    }
    fd_ = fd;
    serial_ = serialNumber;
    path_ = path;
    return true;
}

bool WriteJournal::append(const JournalEntry& entry, std::string& error) {
    if (!isOpen()) {
        error = "The write journal is not open.";
        return false;
    }
    if (!writeWhole(fd_, journalLine(entry) + "\n")) {
        error = "The write journal " + path_ + " cannot be written: " + std::strerror(errno) + ".";
        return false;
    }
    return true;
}

void WriteJournal::close() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    serial_.reset();
    path_.clear();
}

std::string isoLocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    // strftime gives +0100; ISO 8601's extended form wants +01:00.
    std::string iso = text;
    if (iso.size() >= 5) {
        iso.insert(iso.size() - 2, 1, ':');
    }
    return iso;
}

std::string journalLine(const JournalEntry& entry) {
    std::string line = isoLocalTime(entry.when);
    line += ',' + csvField(entry.tool);
    line += ',' + std::to_string(entry.reg);
    line += ',' + csvField(entry.name);
    line += ',' + (entry.before ? std::to_string(*entry.before) : std::string());
    line += ',' + std::to_string(entry.sent);
    line += ',' + csvField(entry.result);
    line += ',' + std::string(entry.store ? "store" : "");
    return line;
}

}  // namespace settings
