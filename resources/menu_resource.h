#pragma once

#include <vector>

namespace resources {

// The main window's menu (resource 1001): top-level popups in order, their
// items with command ids. A separator has id 0 and no text; a submenu's
// items follow its entry and carry its title.
struct MenuEntry {
    const char* text;
    int id;                         // 0 for a separator
    const char* submenu = nullptr;  // title of the submenu holding the item
    bool checked = false;           // initial check mark
};

struct MenuPopup {
    const char* title;
    std::vector<MenuEntry> entries;
};

const std::vector<MenuPopup>& mainMenu();

}  // namespace resources
