#include "modbus/reply_collector.h"

#include "modbus/hex.h"

namespace modbus {

void collectReply(std::istream& in, ReplyText& text) {
    text.clear();
    char c = 0;
    while (in >> c) {
        if (c == ':') {
            // A new line starts: whatever came before it was noise or a
            // fragment of an earlier line.
            text.clear();
        } else if (isHexDigit(c)) {
            text.append(c);
        }
    }
}

}  // namespace modbus
