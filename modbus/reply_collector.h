#pragma once

#include <istream>

#include "modbus/reply_text.h"

namespace modbus {

// Reads characters from the port stream until it reports end of data,
// keeping the hex digits that follow the last ":" seen. Everything else
// (line ends, blanks, noise) is dropped. Leaves the stream in its
// end-of-data state; the caller clears it before the next collection.
void collectReply(std::istream& in, ReplyText& text);

}  // namespace modbus
