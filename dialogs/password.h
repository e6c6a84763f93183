#pragma once

#include <string_view>

namespace dialogs {

// The two access codes of the service staff. The entry is read as a whole
// unsigned number: blanks around it are allowed, anything else reads as 0,
// which is no code.
bool isAcceptedPassword(std::string_view entry);

// The texts of the password prompt, with the maker's telephone and fax lines.
extern const char* const kPasswordAssistanceText;
extern const char* const kPasswordWrongText;

}  // namespace dialogs
