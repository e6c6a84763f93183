#pragma once

#include <string>

namespace serial {

// Why a port could not be opened, so the user can be told what to do.
enum class OpenFailure {
    None,
    AlreadyOpen,       // this port object already has a port open
    NotFound,          // no such device
    PermissionDenied,  // the user may not use the device (not in the dialout group)
    InUse,             // another program (or another open here) has it
    NotASerialPort,    // a folder, file, pipe or other device, not a serial line
    UsersTerminal,     // /dev/tty, the controlling terminal or a terminal on stdin/out/err
    ConfigureFailed,   // the line settings could not be applied
    Other,
};

// The message for the user: why the port at `path` (named `name`) could not
// be opened, and what to do about it. Bytes of the name and path that cannot
// be shown appear escaped (\xHH).
std::string describeOpenFailure(OpenFailure failure, const std::string& name,
                                const std::string& path);

}  // namespace serial
