/*
 * Gathers reply lines across several reads: partial_ and inLine_ outlive each call to next, so a
 * line cut off mid-read is finished by a later call, and reset drops them.
 */
#include "modbus/line_gatherer.h"

#include "modbus/hex.h"

namespace modbus {

std::optional<ReplyText> LineGatherer::next(std::istream& in) {
    char c = 0;
    while (in.get(c)) {
        if (c == ':') {
            partial_.clear();
            inLine_ = true;
        } else if (c == '\n') {
            if (inLine_) {
                inLine_ = false;
                ReplyText line = partial_;
                partial_.clear();
                return line;
            }
        } else if (inLine_ && isHexDigit(c)) {
            partial_.append(c);
        }
    }
    return std::nullopt;
}

void LineGatherer::reset() {
    partial_.clear();
    inLine_ = false;
}

}  // namespace modbus
