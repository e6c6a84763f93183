#pragma once

#include <array>
#include <cstddef>
#include <streambuf>

namespace serial {

// Where a port stream's bytes come from and go to.
class ByteChannel {
  public:
    virtual ~ByteChannel() = default;
    // Copies up to `max` bytes that are waiting now; 0 when none are. Never
    // blocks.
    virtual std::size_t readAvailable(char* out, std::size_t max) = 0;
    // Sends all `count` bytes in one go; the count sent, or -1 on failure.
    virtual long writeAll(const char* bytes, std::size_t count) = 0;
};

// The port's character stream buffer: a 4-character put-back zone followed
// by a 512-byte receive buffer, refilled from the channel when empty. Output
// is not buffered: every write goes straight to the channel.
class PortStreamBuf : public std::streambuf {
  public:
    static constexpr std::size_t kPutBack = 4;
    static constexpr std::size_t kBufferSize = 512;

    explicit PortStreamBuf(ByteChannel& channel);

    // Forgets received bytes not yet read (a port was closed or reopened).
    void discardInput();

  protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

  private:
    ByteChannel& channel_;
    std::array<char, kPutBack + kBufferSize> area_{};
};

}  // namespace serial
