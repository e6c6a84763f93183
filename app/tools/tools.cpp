/*
 * Binds the About command and both acceleration commands to their identifiers in the main window's
 * command table.
 */
#include "app/tools/tools.h"

#include "app/command_ids.h"
#include "app/tools/accel_tools.h"
#include "app/tools/simple_dialogs.h"

namespace app {

void registerTools(CommandTable& commands, ToolHost& host) {
    // The host is captured by reference, so it must outlive every call of this action.
    commands.add(cmd::kAbout, [&host] { runAbout(host); });
    commands.add(cmd::kAccelSlopes, accelSlopesCommand(host));
    commands.add(cmd::kAccelSchedule, accelScheduleCommand(host));
}

}  // namespace app
