/*
 * Closes a settings tool: it saves the link's working copy, checks the confirmed words read back
 * under the tool's name, then refreshes the display.
 */
#include "app/tools/working_copy.h"

#include "app/link/live_link.h"
#include "app/tools/tool_host.h"

namespace app {

void endSettingsTool(ToolHost& host, const std::string& tool,
                     const std::map<int, std::int32_t>& confirmed) {
    host.link().saveWorkingCopy();
    host.link().checkReadBack(tool, confirmed);
    host.refreshDisplay();
}

}  // namespace app
