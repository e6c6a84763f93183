/*
 * Builds the Qt menu bar from the static menu resource and ties every item to a single command
 * callback by its numeric id, returning the actions so callers can later check or uncheck them.
 */
#include "app/main_menu.h"

#include <QAction>
#include <QMenuBar>

#include "resources/menu_resource.h"

namespace app {

std::map<int, QAction*> buildMainMenu(QMenuBar& bar, const std::function<void(int)>& command) {
    std::map<int, QAction*> actions;
    for (const resources::MenuPopup& popup : resources::mainMenu()) {
        QMenu* menu = bar.addMenu(popup.title);
        QMenu* submenu = nullptr;
        const char* submenuTitle = nullptr;
        for (const resources::MenuEntry& entry : popup.entries) {
            // An entry with id 0 is a separator, not an item, so it gets no action and no map
            // slot.
            if (entry.id == 0) {
                menu->addSeparator();
                continue;
            }
            QMenu* target = menu;
            if (entry.submenu != nullptr) {
                // Submenus are matched by the title pointer, not by its text, so only consecutive
                // entries that share one pointer land in one submenu; a new pointer opens a fresh
                // submenu.
                if (submenu == nullptr || submenuTitle != entry.submenu) {
                    submenu = menu->addMenu(entry.submenu);
                    submenuTitle = entry.submenu;
                }
                target = submenu;
            }
            QAction* action = target->addAction(entry.text);
            action->setData(entry.id);
            if (entry.submenu != nullptr) {
                // Only submenu items are checkable, and they start in the state the resource
                // gives.
                action->setCheckable(true);
                action->setChecked(entry.checked);
            }
            const int id = entry.id;
            // The bar is the connection's context, so the lambda is dropped with the bar; a
            // repeated id overwrites the earlier action in the returned map.
            QObject::connect(action, &QAction::triggered, &bar, [command, id] { command(id); });
            actions[id] = action;
        }
    }
    return actions;
}

}  // namespace app
