/*
 * Lowers modem control lines with the TIOCMBIC ioctl, after checking that the header's bit values
 * match the system's.
 */
#include "serial/modem_lines.h"

#include <sys/ioctl.h>

namespace serial {

static_assert(kDtrLine == TIOCM_DTR && kRtsLine == TIOCM_RTS);

int clearModemLines(int fd, int lines) {
    return ::ioctl(fd, TIOCMBIC, &lines);
}

}  // namespace serial
