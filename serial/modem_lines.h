#pragma once

#include <functional>

namespace serial {

// The modem control outputs of a serial line. The line settings disable DTR
// and RTS control, which means both lines stay low; the Linux driver raises
// both whenever a port is opened, so they are lowered again right after.
// Some RS-485 converters are powered or switched by these lines.
inline constexpr int kDtrLine = 0x002;  // TIOCM_DTR
inline constexpr int kRtsLine = 0x004;  // TIOCM_RTS

// Clears the given modem line bits on a descriptor; 0 on success, else -1
// with errno set (as the TIOCMBIC ioctl). Replaceable so tests can see what
// the port does to lines a pseudo-terminal does not have.
using ModemLineClearer = std::function<int(int fd, int lines)>;

// The real one: ioctl(fd, TIOCMBIC, &lines).
int clearModemLines(int fd, int lines);

}  // namespace serial
