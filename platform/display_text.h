#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text from a file or the system (a port name, a path) made safe to show in
// a message: printable ASCII stays as it is, a backslash is doubled, and
// every other byte (control characters, DEL, bytes of 0x80 and above)
// becomes \xHH, so a damaged name shows what it holds instead of garbling
// the message.
std::string escapeForDisplay(std::string_view text);

// escapeForDisplay, cut to at most `maxBytes` bytes of the original and
// ending in "..." when cut, for names too long to show whole.
std::string escapeForDisplay(std::string_view text, std::size_t maxBytes);

}  // namespace platform
