/*
 * Turns the typed fields and a settings image into a list of placed texts, then draws that list on
 * a canvas at the largest scale that fits. travelerTexts copies the inputs, cuts the fields and
 * lets each section append its texts through a SheetBuilder. fitTravelerGrid derives the line
 * height from the page height and shrinks it while the measured width is too wide. paintTraveler
 * draws each non-empty text using textX, the same positioning rule the measurement used.
 */
#include "dialogs/traveler_sheet.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/canvas_fonts.h"
#include "settings/register_map.h"

namespace dialogs {

namespace {

// Cuts by bytes of the std::string: a 30-character customer keeps its first 29.
std::string cut(std::string text, std::size_t limit) {
    if (text.size() > limit) {
        text.resize(limit);
    }
    return text;
}

// The shown value of a named word, or nothing when the valve does not have it.
std::optional<std::int32_t> valueOf(const TravelerInputs& in, const char* name) {
    // Empty when the name is unknown or wordInSet rejects the word for settingsWordCount;
    // otherwise the raw image word goes through shownValue.
    const std::optional<int> word = settings::wordOfName(name);
    if (!word || !settings::wordInSet(*word, in.settingsWordCount)) {
        return std::nullopt;
    }
    return settings::shownValue(*word, in.image[static_cast<std::size_t>(*word)]);
}

std::string integerText(const TravelerInputs& in, const char* name, const char* suffix = "") {
    const auto value = valueOf(in, name);
    if (!value) {
        return {};
    }
    return std::to_string(*value) + suffix;
}

// The value in tenths, shown with the decimals and suffix: 25 -> "2.5 %".
std::string tenthsText(std::optional<std::int32_t> value, int decimals, const char* suffix) {
    if (!value) {
        return {};
    }
    char text[64];
    // Tenths become a decimal: 25 with 1 decimal gives "2.5", and with 2 decimals gives "2.50"; a
    // software version register of 123 gives "12.30".
    std::snprintf(text, sizeof text, "%.*f", decimals, *value / 10.0);
    return text + std::string(suffix);
}

// Collects texts in the order they are added. texts() lets a section flag the text it just added,
// and take() moves the list out.
class SheetBuilder {
  public:
    void label(int line, int column, std::string text) {
        add(line, column, SheetFont::Label, std::move(text));
    }
    void value(int line, int column, std::string text) {
        add(line, column, SheetFont::Value, std::move(text));
    }
    void add(int line, int column, SheetFont font, std::string text) {
        texts_.push_back(SheetText{line, column, font, std::move(text), false, false});
    }
    std::vector<SheetText> take() { return std::move(texts_); }
    std::vector<SheetText>& texts() { return texts_; }

  private:
    std::vector<SheetText> texts_;
};

void addHeader(SheetBuilder& s, const TravelerInputs& in) {
    const TravelerFields& f = in.fields;
    s.add(1, 32, SheetFont::Title, "KFR22 TRAVELER");
    s.label(4, 5, "Valve Serial #:");
    s.value(4, 27, integerText(in, "serial_number"));
    s.label(4, 50, "Date:  ");
    s.value(4, 65, travelerDateText(in.date));
    s.label(5, 5, "Valve Part #:");
    s.value(5, 27, f.valvePartNumber);
    s.label(5, 50, "Actuator Offset: ");
    s.value(5, 65, integerText(in, "act_offset"));
    s.label(6, 5, "Engine Type:  ");
    s.value(6, 27, f.engineType);
    s.label(6, 50, "Max. Flow:  ");
    s.value(6, 65, integerText(in, "max_flow", " PPH"));
    s.label(7, 5, "Customer: ");
    s.value(7, 27, f.customer);
    s.label(7, 50, "Min. Flow:  ");
    s.value(7, 65, integerText(in, "min_flow", " PPH"));
    s.label(8, 5, "Board S/N & Rev.:");
    s.value(8, 27, f.boardSerial);
    s.label(8, 50, "Min. Pressure: ");
    s.value(8, 65, integerText(in, "min_press", " psig"));
    s.label(9, 5, "Supply Transducer #: ");
    s.value(9, 27, f.supplyTransducer);
    s.label(9, 50, "Hysterisis:");
    s.value(9, 65, tenthsText(valueOf(in, "hysterisis"), 1, " %"));
    s.label(10, 5, "Manifold Transducer #:");
    s.value(10, 27, f.manifoldTransducer);
    s.label(10, 50, "Digital Output (Start Flow):");
    s.value(10, 74, tenthsText(valueOf(in, "start_flow"), 2, " %"));
    s.label(11, 5, "Software Version:");
    s.value(11, 27, tenthsText(in.softwareVersionRegister, 2, ""));
    s.label(11, 50, "Control Configuration:");
    s.value(11, 74, f.controlConfiguration);
    s.label(11, 79, "mA");
    // "mA" keeps column 79 unless the text drawn just before it ends past that column, in which
    // case it moves one column unit beyond that end. The text before it is the value, or the label
    // when the value is empty.
    s.texts().back().afterPrevious = true;
}

void addGainOffsetGroups(SheetBuilder& s, const TravelerInputs& in) {
    struct Group {
        int line;
        const char* heading;
        const char* gain;
        const char* offset;
    };
    const Group groups[] = {
        {13, "LVDT", "stroke_gain", "stroke_offset"},
        {16, "FLOW DEMAND", "demand_gain", "demand_offset"},
        {19, "PCD INPUT", "pcd_gain", "pcd_offset"},
        {23, "Supply Transducer", "supply_gain", "supply_offset"},
        {26, "Manifold Transducer", "manifold_gain", "manifold_offset"},
        {29, "Analog Output (flow)", "dac2_gain", "dac2_offset"},
        {32, "Analog Output (position)", "dac1_gain", "dac1_offset"},
    };
    for (const Group& g : groups) {
        s.label(g.line, 5, g.heading);
        s.label(g.line + 1, 7, "Gain: ");
        s.value(g.line + 1, 19, integerText(in, g.gain));
        s.label(g.line + 2, 7, "Offset:");
        s.value(g.line + 2, 19, integerText(in, g.offset));
    }
}

void addPid(SheetBuilder& s, const TravelerInputs& in) {
    s.label(35, 5, "PID Position");
    s.label(36, 7, "Proportional");
    s.value(36, 19, integerText(in, "pos_prop"));
    s.label(37, 7, "Integral");
    s.value(37, 19, integerText(in, "pos_intrgal"));
    s.label(38, 5, "PID Flow");
    s.label(39, 7, "Proportional");
    s.value(39, 19, integerText(in, "flow_prop"));
    s.label(40, 7, "Integral");
    s.value(40, 19, integerText(in, "flow_intrgal"));
    s.label(41, 7, "Derivative");
    s.value(41, 19, integerText(in, "flow_derivative"));
}

void addAccelerationSchedule(SheetBuilder& s, const TravelerInputs& in) {
    s.label(43, 5, "Acceleration Schedule");
    const char* names[] = {"Slope 1", "  Slope 2", "  Slope 3"};
    const char* slopes[] = {"accel_slope_1", "accel_slope_2", "accel_slope_3"};
    const char* offsets[] = {"offset1", "offset2", "offset3"};
    for (int k = 0; k < 3; ++k) {
        const int line = 44 + 3 * k;
        s.label(line, 7, names[k]);
        s.label(line + 1, 9, "Gain: ");
        s.value(line + 1, 18, integerText(in, slopes[k]));
        s.label(line + 2, 9, "Offset:");
        s.value(line + 2, 18, integerText(in, offsets[k]));
    }
    s.value(53, 5, "  Decel: ");
    s.value(53, 18, integerText(in, "decel_percent", " %"));
    s.value(54, 5, "  Dampening: ");
    s.value(54, 18, integerText(in, "dampening"));
    s.value(55, 5, "  LightOff: ");
    s.value(55, 18, integerText(in, "lightoff"));
}

void addFeedForward(SheetBuilder& s, const TravelerInputs& in) {
    s.label(13, 50, "Feed Forward");
    for (int point = 0; point <= 10; ++point) {
        const int line = 14 + 4 * point;
        const std::string n = std::to_string(point);
        s.value(line, 52, "Point " + n);
        s.value(line + 1, 54, "Flow: ");
        s.value(line + 1, 65, integerText(in, ("fforward_count" + n).c_str()));
        s.value(line + 2, 54, "Gain: ");
        s.value(line + 2, 65, integerText(in, ("fforward_slope" + n).c_str()));
        s.value(line + 3, 54, "Offset:");
        s.value(line + 3, 65, integerText(in, ("fforward_offset" + n).c_str()));
    }
}

void addFooter(SheetBuilder& s) {
    s.value(60, 5, "Test Technician:_____________________________________ Date:_______________");
    s.value(61, 5, "Q.C Inspector:  ______________________________________ Date:_______________");
    s.add(63, 0, SheetFont::Footer, "QMF 07.02.12 KFR22 Traveler, Rev B, 07-30-2009");
    s.texts().back().atPageEdge = true;
}

// The column unit of a line height: from the default font's own metrics at
// that height, as the sheet was always laid out.
int columnUnitFor(platform::Canvas& canvas, int lineHeight) {
    const platform::FontSpec previous = canvas.SelectFont(sheetFont(SheetFont::Label, lineHeight));
    const platform::TextMetrics m = canvas.GetTextMetrics();
    canvas.SelectFont(previous);
    // The low bit of tmPitchAndFamily picks the factor: set gives 1.5 times the average character
    // width, clear gives the average itself, so an average of 10 gives 15 or 10. The result is at
    // least 1.
    const int factor = (m.tmPitchAndFamily & 1) != 0 ? 3 : 2;
    return std::max(1, factor * m.tmAveCharWidth / 2);
}

// Where a text starts; `previousRight` is where the text drawn before it
// ended.
int textX(const TravelerGrid& grid, const SheetText& t, int previousRight) {
    if (t.atPageEdge) {
        return grid.left;
    }
    const int x = grid.x(t.column);
    // With left 0 and unit 10, column 79 is x 790; if the text before ended at 800, this one
    // starts at 810, otherwise at 790.
    return t.afterPrevious ? std::max(x, previousRight + grid.columnUnit) : x;
}

// How far right the widest text reaches, in device pixels from the left.
int sheetWidth(platform::Canvas& canvas, const TravelerGrid& grid,
               const std::vector<SheetText>& texts) {
    int right = 0;
    int previousRight = grid.left;
    // Selecting a font returns the one in place, which is put back at the end; the value font at
    // height 1 serves only to capture it.
    const platform::FontSpec previous = canvas.SelectFont(sheetFont(SheetFont::Value, 1));
    for (const SheetText& t : texts) {
        // Empty values are skipped without moving previousRight, just as paintTraveler skips them,
        // so measured and drawn positions agree.
        if (t.text.empty()) {
            continue;
        }
        canvas.SelectFont(sheetFont(t.font, grid.lineHeight));
        previousRight = textX(grid, t, previousRight) + canvas.GetTextExtent(t.text).cx;
        right = std::max(right, previousRight - grid.left);
    }
    canvas.SelectFont(previous);
    return right;
}

}  // namespace

// Customer, engine type, board serial and part number keep 29 characters; the two transducers and
// the control configuration keep 24.
TravelerFields cutToLimits(TravelerFields f) {
    f.customer = cut(std::move(f.customer), kLongFieldChars);
    f.engineType = cut(std::move(f.engineType), kLongFieldChars);
    f.boardSerial = cut(std::move(f.boardSerial), kLongFieldChars);
    f.valvePartNumber = cut(std::move(f.valvePartNumber), kLongFieldChars);
    f.supplyTransducer = cut(std::move(f.supplyTransducer), kShortFieldChars);
    f.manifoldTransducer = cut(std::move(f.manifoldTransducer), kShortFieldChars);
    f.controlConfiguration = cut(std::move(f.controlConfiguration), kShortFieldChars);
    return f;
}

std::string travelerDateText(const TravelerDate& date) {
    return std::to_string(date.month) + "/" + std::to_string(date.day) + "/" +
           std::to_string(date.year);
}

std::vector<SheetText> travelerTexts(const TravelerInputs& raw) {
    TravelerInputs in = raw;
    in.fields = cutToLimits(in.fields);
    SheetBuilder s;
    addHeader(s, in);
    addGainOffsetGroups(s, in);
    addPid(s, in);
    addAccelerationSchedule(s, in);
    addFeedForward(s, in);
    addFooter(s);
    return s.take();
}

// Proportions of the sheet as it was laid out on a printer whose default
// font has a cell of 100 dots: the title 180, the footer 72, the fixed value
// font 13/16 of the default.
platform::FontSpec sheetFont(SheetFont font, int lineHeight) {
    const platform::FontSpec system = platform::systemFont();
    const platform::FontSpec fixed = platform::ansiFixedFont();
    // Every size is at least 1 pixel. At line height 40: title 72, label 40, footer 28 (28.8
    // rounded down) and value 32 (40*13/16).
    const int h = std::max(1, lineHeight);
    switch (font) {
        case SheetFont::Title:
            return {system.face, std::max(1, h * 180 / 100), 900, system.pitchAndFamily};
        case SheetFont::Label:
            return {system.face, h, 900, system.pitchAndFamily};
        case SheetFont::Footer:
            return {system.face, std::max(1, h * 72 / 100), 0, system.pitchAndFamily};
        case SheetFont::Value:
            // Value leaves the switch for the fixed-pitch font below, which keeps that font's own
            // weight, while the title and label use weight 900.
            break;
    }
    return {fixed.face, std::max(1, h * 13 / 16), fixed.weight, fixed.pitchAndFamily};
}

TravelerGrid fitTravelerGrid(platform::Canvas& canvas, const PageArea& area,
                             const std::vector<SheetText>& texts) {
    TravelerGrid grid;
    grid.left = area.left;
    grid.top = area.top;
    // The first guess uses the height alone: an area 6400 pixels tall gives 100 per line, since 64
    // lines must fit.
    grid.lineHeight = std::max(1, area.height / kSheetLines);
    // Text widths grow about in step with the line height, so each pass
    // lands close; the last steps go down one pixel at a time.
    for (int pass = 0; pass < 64; ++pass) {
        grid.columnUnit = columnUnitFor(canvas, grid.lineHeight);
        const int width = sheetWidth(canvas, grid, texts);
        // The loop stops at the first fit, at line height 1, or after 64 passes, whichever comes
        // first.
        if (width <= area.width || grid.lineHeight == 1) {
            break;
        }
        // The height is scaled by the width ratio in 64-bit arithmetic: line height 100 with a
        // width of 5000 in an area 4800 wide gives 96. Taking the minimum with lineHeight - 1
        // makes each pass shrink by at least one pixel.
        const int scaled = static_cast<int>(static_cast<long long>(grid.lineHeight) * area.width /
                                            std::max(1, width));
        grid.lineHeight = std::max(1, std::min(scaled, grid.lineHeight - 1));
    }
    return grid;
}

TravelerGrid paintTraveler(platform::Canvas& canvas, const PageArea& area,
                           const TravelerInputs& inputs) {
    const std::vector<SheetText> texts = travelerTexts(inputs);
    const TravelerGrid grid = fitTravelerGrid(canvas, area, texts);
    canvas.SetBkMode(platform::BkMode::Transparent);
    canvas.SetTextColor(platform::rgb(0, 0, 0));
    canvas.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    const platform::FontSpec previous = canvas.SelectFont(sheetFont(SheetFont::Label, 1));
    int previousRight = grid.left;
    for (const SheetText& t : texts) {
        if (t.text.empty()) {
            continue;  // a blank value draws nothing
        }
        canvas.SelectFont(sheetFont(t.font, grid.lineHeight));
        const int x = textX(grid, t, previousRight);
        canvas.TextOut(x, grid.y(t.line), t.text);
        // Remembers where each drawn text ends, for the next text that has afterPrevious set.
        previousRight = x + canvas.GetTextExtent(t.text).cx;
    }
    canvas.SelectFont(previous);
    return grid;
}

}  // namespace dialogs
