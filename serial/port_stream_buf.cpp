/*
 * Adapts a ByteChannel to std::streambuf. Reads refill a get area from readAvailable and keep up
 * to four consumed characters in front for put-back. Writes skip buffering, since no put area is
 * ever set.
 */
#include "serial/port_stream_buf.h"

#include <algorithm>
#include <cstring>

namespace serial {

PortStreamBuf::PortStreamBuf(ByteChannel& channel) : channel_(channel) {
    discardInput();
}

void PortStreamBuf::discardInput() {
    char* start = area_.data() + kPutBack;
    setg(start, start, start);
}

PortStreamBuf::int_type PortStreamBuf::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    // Keep the last few characters read so they can be put back.
    const auto consumed = static_cast<std::size_t>(gptr() - eback());
    // Right after discardInput, consumed is 0 and nothing is kept. After 100 bytes have been read,
    // the last 4 are moved to just before start.
    const std::size_t keep = std::min(consumed, kPutBack);
    char* start = area_.data() + kPutBack;
    std::memmove(start - keep, gptr() - keep, keep);

    const std::size_t got = channel_.readAvailable(start, kBufferSize);
    // An empty channel reports end of data at once but keeps the put-back characters, so unget
    // still works.
    if (got == 0) {
        setg(start - keep, start, start);
        return traits_type::eof();
    }
    setg(start - keep, start, start + got);
    return traits_type::to_int_type(*gptr());
}

PortStreamBuf::int_type PortStreamBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char byte = traits_type::to_char_type(c);
    return channel_.writeAll(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize PortStreamBuf::xsputn(const char* s, std::streamsize n) {
    if (n <= 0) {
        return 0;
    }
    const long sent = channel_.writeAll(s, static_cast<std::size_t>(n));
    // A failed write reports 0 characters written to the stream.
    return sent < 0 ? 0 : sent;
}

}  // namespace serial
