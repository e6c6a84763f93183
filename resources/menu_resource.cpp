/*
 * Builds the main window's menu table once, as a function-local static, and returns a reference to
 * it, with popups and their entries in display order.
 */
#include "resources/menu_resource.h"

namespace resources {

const std::vector<MenuPopup>& mainMenu() {
    // Built on the first call and shared by every later caller. Entries with null text and id 0
    // are separators. The two log-file entries carry the same submenu title so they sit together,
    // and the first starts checked.
    static const std::vector<MenuPopup> menu = {
        {"&Action",
         {{"&Connect", 40010},
          {"&Disconnect", 40011},
          {nullptr, 0},
          {"Play Back", 40012},
          {nullptr, 0},
          {"Enable", 40018, "&Log File", true},
          {"Disable", 40019, "&Log File"},
          {nullptr, 0},
          {"&Exit", 40001}}},
        {"Accel", {{"Accel Slopes", 40025}, {"Accel Schedule", 40026}}},
        {"Calibration",
         {{"&Calibration Data       F2", 40035},
          {"&Valve Settings         F3", 40032},
          {"&Upload Settings       F4", 40033},
          {"&Download Setting    F5", 40034},
          {"Feed Forward Data   F6", 40041},
          {"Valve History...", 40042}}},
        {"Setup", {{"Comm Port", 40013}, {"Comm Port Properties", 40021}}},
        {"Zoom", {{"Zoom In", 40015}, {"Zoom Out", 40016}}},
        {"Scaling", {{"Scaling Setting", 40004}}},
        {"Help", {{"About", 40036}}},
    };
    return menu;
}

}  // namespace resources
