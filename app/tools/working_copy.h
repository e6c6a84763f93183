#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace app {

class ToolHost;

// What every settings tool does as it ends: the working copy file is
// written from the image for other programs, the words it confirmed are
// read back and checked, and the display is refreshed.
void endSettingsTool(ToolHost& host, const std::string& tool,
                     const std::map<int, std::int32_t>& confirmed);

}  // namespace app
