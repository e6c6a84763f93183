/*
 * Cuts a stream of received bytes into Modbus ASCII requests, keeping a partly received request
 * across calls to push in digits_ and inFrame_. Each ':' starts a request and hex digits collect.
 * The request ends at its fixed length, a line end, a stray byte, a new ':' or too many digits.
 */
#include "sim/request_framer.h"

#include <cctype>

namespace sim {

namespace {

constexpr char kSub = 0x1A;

bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool RequestFramer::hasFixedLength() const {
    if (digits_.size() < 4) {
        return false;
    }
    const std::string_view function(digits_.data() + 2, 2);
    return function == "03" || function == "06";
}

void RequestFramer::endFrame(bool complete, std::vector<ReceivedFrame>& out) {
    out.push_back({std::move(digits_), complete});
    digits_.clear();
    inFrame_ = false;
}

std::vector<ReceivedFrame> RequestFramer::push(std::string_view bytes) {
    std::vector<ReceivedFrame> out;
    for (const char c : bytes) {
        if (c == kSub) {
            out.push_back({{}, false, true});
            continue;
        }
        if (c == ':') {
            if (inFrame_ && !digits_.empty()) {
                endFrame(false, out);
            }
            inFrame_ = true;
            digits_.clear();
            continue;
        }
        if (!inFrame_) {
            continue;
        }
        if (isHexDigit(c)) {
            digits_.push_back(c);
            // Reads and writes end at 14 digits (address, function, two words, LRC) without
            // waiting. The line end that follows then arrives outside a request and is skipped.
            if (digits_.size() == kFixedLengthDigits && hasFixedLength()) {
                endFrame(true, out);
            } else if (digits_.size() > kMaxDigits) {
                endFrame(false, out);
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            // A read or write cut short, or any other function at its end.
            const bool complete = !hasFixedLength() && digits_.size() >= 6;
            endFrame(complete, out);
            continue;
        }
        endFrame(false, out);
    }
    return out;
}

}  // namespace sim
