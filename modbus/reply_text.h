#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace modbus {

// The hex digits of one reply line, without ":" and line end. Holds the
// longest reply the program asks for (address, function, byte count, 120
// registers and the LRC: 488 digits). A longer or noisier line never runs
// past the end: extra digits are dropped and the text is marked overlong, so
// validation rejects it instead of storing a cut-off reply.
class ReplyText {
  public:
    static constexpr std::size_t kCapacity = 2 + 2 + 2 + 4 * 120 + 2;

    void clear() {
        length_ = 0;
        overlong_ = false;
        digits_[0] = '\0';
    }

    void append(char digit) {
        if (length_ == kCapacity) {
            overlong_ = true;
            return;
        }
        digits_[length_++] = digit;
        digits_[length_] = '\0';
    }

    std::string_view digits() const { return {digits_.data(), length_}; }
    const char* c_str() const { return digits_.data(); }
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    bool overlong() const { return overlong_; }

  private:
    std::array<char, kCapacity + 1> digits_{};
    std::size_t length_ = 0;
    bool overlong_ = false;
};

}  // namespace modbus
