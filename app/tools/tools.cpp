#include "app/tools/tools.h"

#include "app/command_ids.h"
#include "app/tools/simple_dialogs.h"

namespace app {

void registerTools(CommandTable& commands, ToolHost& host) {
    commands.add(cmd::kAbout, [&host] { runAbout(host); });
}

}  // namespace app
