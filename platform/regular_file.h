#pragma once

#include <optional>
#include <string>

namespace platform {

// Why a file that should hold data could not be read.
enum class RegularFileError {
    None,
    Missing,     // no such file (or a folder on the way is missing)
    NotRegular,  // a folder, pipe, device or socket
    Unreadable,  // no permission, or another error from the system
};

// Opens `path` for reading without ever waiting: a FIFO or device named like
// a data file would otherwise block the open (a FIFO until some writer
// appears) or the first read. Anything but a regular file is refused. The
// descriptor returned (-1 on failure, with the reason in `error`) is in
// blocking mode again, close-on-exec; the caller closes it.
int openRegularFileForReading(const std::string& path, RegularFileError& error);

// What stat says about `path` without opening it: None for a regular file
// (following symbolic links), else why it cannot serve as one.
RegularFileError checkRegularFile(const std::string& path);

}  // namespace platform
