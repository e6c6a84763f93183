#pragma once

// The Traveler: the one-page quality-control sheet that goes with a valve
// through production. Its texts sit on a grid of 63 lines and character
// columns; the grid is scaled to the printable area of whatever paper the
// printer has, so that nothing is cut, and keeps its proportions. The sheet
// is drawn through the canvas only, so it prints, saves as PDF and records
// for tests by the same code.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "settings/settings_image.h"

namespace dialogs {

// What the technician types in the Required Information dialog.
struct TravelerFields {
    std::string customer;
    std::string engineType;
    std::string boardSerial;
    std::string valvePartNumber;
    std::string supplyTransducer;
    std::string manifoldTransducer;
    std::string controlConfiguration;
};

// The longest text each kind of field keeps.
inline constexpr std::size_t kLongFieldChars = 29;
inline constexpr std::size_t kShortFieldChars = 24;

// The fields cut to their limits.
TravelerFields cutToLimits(TravelerFields fields);

struct TravelerDate {
    int year = 1970;
    int month = 1;
    int day = 1;
};

struct TravelerInputs {
    TravelerFields fields;
    settings::SettingsImage image{};
    int settingsWordCount = 76;
    // Live register 11 (the version times ten); nothing when not known.
    std::optional<int> softwareVersionRegister;
    TravelerDate date;
};

enum class SheetFont { Title, Label, Value, Footer };

// One text of the sheet at its grid place. The footer's last line starts at
// the page's left edge instead of a column.
struct SheetText {
    int line = 0;
    int column = 0;
    SheetFont font = SheetFont::Value;
    std::string text;
    bool atPageEdge = false;
    // A unit after a value ("mA"): at its column, or after the text before
    // it when that text reaches further, never on top of it.
    bool afterPrevious = false;
};

// Every text of the sheet, in drawing order. Words the valve does not have
// give empty values; signed words are shown signed.
std::vector<SheetText> travelerTexts(const TravelerInputs& inputs);

// The printable area of the page in device pixels.
struct PageArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The grid as laid on one page: the line height and column unit in device
// pixels, where line 0 and column 0 are, and the fonts at that scale.
struct TravelerGrid {
    int left = 0;
    int top = 0;
    int lineHeight = 1;
    int columnUnit = 1;

    int x(int column) const { return left + column * columnUnit; }
    int y(int line) const { return top + line * lineHeight; }
};

// Lines 0 to 63 with room for the footer's cell.
inline constexpr int kSheetLines = 64;

platform::FontSpec sheetFont(SheetFont font, int lineHeight);

// The largest grid whose texts all fit in the area: the line height first
// from the page's height, then made smaller while the widest text (measured
// with the canvas's own fonts) runs past the right edge.
TravelerGrid fitTravelerGrid(platform::Canvas& canvas, const PageArea& area,
                             const std::vector<SheetText>& texts);

// Draws the whole sheet into the area; returns the grid it used.
TravelerGrid paintTraveler(platform::Canvas& canvas, const PageArea& area,
                           const TravelerInputs& inputs);

// Month/day/year with no leading zeros: "3/5/2024".
std::string travelerDateText(const TravelerDate& date);

}  // namespace dialogs
