#pragma once

#include <functional>
#include <map>

namespace app {

// What the main window does for each command id: the menu, the keys and
// posted kCommandMessage messages all arrive here. Tools add their own commands
// from their own files, so the window does not grow with each tool.
class CommandTable {
  public:
    void add(int id, std::function<void()> action) { actions_[id] = std::move(action); }
    // Runs the command; false for an id nothing handles.
    bool run(int id) const {
        const auto found = actions_.find(id);
        if (found == actions_.end()) {
            return false;
        }
        // A copy: the action may replace itself in the table.
        const std::function<void()> action = found->second;
        action();
        return true;
    }
    bool handles(int id) const { return actions_.count(id) != 0; }

  private:
    std::map<int, std::function<void()>> actions_;
};

}  // namespace app
