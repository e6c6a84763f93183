#pragma once

#include <functional>
#include <map>

class QAction;
class QMenuBar;

namespace app {

// Fills the menu bar from the menu resource; each item runs `command` with
// its id. Returns the actions by id (the Log File items are checkable).
std::map<int, QAction*> buildMainMenu(QMenuBar& bar, const std::function<void(int)>& command);

}  // namespace app
