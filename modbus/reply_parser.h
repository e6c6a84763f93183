#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace modbus {

// Register words as read from a reply: each 0 to 65535 (not sign-extended).
using WordList = std::vector<std::int32_t>;

// The data words of a read reply (function 3): four digits per word from
// digit 6 on, stopping before the two LRC digits. When the data digits are
// not a multiple of four, the last word runs on into the LRC digits, as the
// controller's replies have always been read. No checks are made here; see
// reply_validation.h for what must hold before words are stored.
WordList parseReadReply(std::string_view digits);

// The register and value of a write echo (function 6): the same reading
// from digit 4 on. A well-formed echo gives exactly [register, value].
WordList parseWriteEcho(std::string_view digits);

}  // namespace modbus
