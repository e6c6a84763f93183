#pragma once

#include <istream>
#include <optional>

#include "modbus/reply_text.h"

namespace modbus {

// Gathers reply lines whole across notifications. A notification can come
// before the rest of its line has arrived (at ':' or at a stray line feed in
// noise); the digits read so far are kept and the line is handed out only at
// its own line feed. Characters before a ':' are noise; a ':' starts a line
// afresh.
class LineGatherer {
  public:
    // Reads what is waiting, up to and including the line feed that ends a
    // line. Returns that line's digits, or nothing when no line is complete
    // yet; call again to take further lines. Leaves the stream in its
    // end-of-data state when it has read everything waiting.
    std::optional<ReplyText> next(std::istream& in);

    // Forgets a partial line (a new request is about to go out).
    void reset();

  private:
    ReplyText partial_;
    bool inLine_ = false;
};

}  // namespace modbus
