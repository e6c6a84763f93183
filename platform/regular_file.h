#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// Files at names Flowdeck chose itself (the working copy of the settings,
// the backups, the hourly logs, the write journal, the lock, comm_config.dat)
// are opened so that nothing put at such a name can be turned against the
// user: never through a symbolic link (O_NOFOLLOW), never waiting on a FIFO or
// device (O_NONBLOCK for the open itself), never inherited by a child
// (O_CLOEXEC), and never anything but a regular file (checked with lstat
// before the open and fstat after it). Whatever else is found is refused
// with the path and the reason, and never replaced.

// The mode of every file Flowdeck creates: the user may write it, others
// may read it; a umask can only narrow it.
inline constexpr mode_t kFileMode = 0644;

// Why a file could not be opened, made or replaced.
struct FileError {
    int number = 0;              // errno; 0 when none or when `kind` says why
    const char* kind = nullptr;  // "a FIFO", "a folder" ... when not a regular file
    bool ok() const { return number == 0 && kind == nullptr; }
    bool notRegular() const { return kind != nullptr; }
    // "/path/CalibData.dat is a FIFO, not a regular file" or
    // "/path/CalibData.dat: Permission denied".
    std::string text(const std::string& path) const;
};

// "a folder", "a FIFO", "a device", "a socket", "a symbolic link" for a mode
// that is not a regular file; nullptr for a regular file.
const char* nonRegularKind(mode_t mode);

// Why a file that should hold data could not be read.
enum class RegularFileError {
    None,
    Missing,     // no such file (or a folder on the way is missing)
    NotRegular,  // a folder, pipe, device, socket (or a link, where links are refused)
    Unreadable,  // no permission, or another error from the system
};

// Whether a symbolic link at the path itself may be followed. Names Flowdeck
// chose are opened with Refuse; files the user picked (a log to play back, a
// settings file to download) may be reached through a link.
enum class Links { Follow, Refuse };

// Opens `path` for reading without ever waiting: a FIFO or device named like
// a data file would otherwise block the open (a FIFO until some writer
// appears) or the first read. Anything but a regular file is refused. The
// descriptor returned (-1 on failure, with the reason in `error`) is in
// blocking mode again, close-on-exec; the caller closes it.
int openRegularFileForReading(const std::string& path, RegularFileError& error,
                              Links links = Links::Follow);

// What stat says about `path` without opening it: None for a regular file
// (following symbolic links), else why it cannot serve as one.
RegularFileError checkRegularFile(const std::string& path);

// Opens (creating it with kFileMode when missing) the file at a name
// Flowdeck chose for appending: O_APPEND, so every write lands at the end
// whoever else appends; it may be read too (pread), to check its end. -1,
// with `error`, when it is not a regular file or cannot be opened. The
// descriptor is in blocking mode, close-on-exec.
int openForAppending(const std::string& path, FileError& error);

// The same for reading and writing at any place (the lock file).
int openForUpdate(const std::string& path, FileError& error);

// A file replaced as a whole: the new contents go to a temporary file that
// mkstemp makes in the target's folder, and only a complete, synced file is
// renamed over the target. The target must be missing or a regular file;
// a symbolic link, FIFO, device or folder there is refused and left as it
// is. A file not committed is removed when the object goes.
class ReplacementFile {
  public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Checks the target and creates the temporary file (kFileMode).
    bool open(const std::string& path, FileError& error);
    // Appends bytes to the temporary file; false once anything failed.
    bool write(std::string_view bytes);
    // Syncs and closes the temporary file, checks the target again and
    // renames the temporary file over it. On failure the temporary file is
    // removed and the target is unchanged.
    bool commit(FileError& error);
    // Removes the temporary file; the target is unchanged.
    void discard();

    bool isOpen() const { return fd_ >= 0; }
    const std::string& temporaryPath() const { return temporary_; }

  private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    int writeError_ = 0;
};

// Replaces the file at `path` with `contents` through a ReplacementFile.
bool replaceFile(const std::string& path, std::string_view contents, FileError& error);

}  // namespace platform
