/*
 * Holds the fixed table of every settings word and answers lookups on it by word index, by name,
 * by register and by Calibration Data control id. Each entry pairs a word with its name, a number
 * and its kind. A word that appears in the Calibration Data dialog also carries that field's
 * group, label, control id and key. Each entry's first member is its index in the array: wordInfo
 * finds an entry by position, while wordOfName and wordOfControlId return that member, so the two
 * agree only while they match. Labels, titles, the dialog's field order and shown values are all
 * derived from the table.
 */
#include "settings/register_map.h"

#include <algorithm>
#include <cctype>

namespace settings {

namespace {

// Every word of the settings block, in register order. Words without a
// Calibration Data field are carried as opaque words.
constexpr std::array<SettingsWordInfo, kMaxSettingsWords> kWords = {{
    {0, "stroke_gain", 76, WordKind::Unsigned, CalibrationField{"LVDT", "Gain", 179, "sLVDTGain"}},
    {1, "stroke_offset", 76, WordKind::Unsigned,
     CalibrationField{"LVDT", "Offset", 131, "sLVDTOffset"}},
    {2, "demand_gain", 76, WordKind::Unsigned,
     CalibrationField{"Flow Demand", "Gain", 132, "sFlowDemandGain"}},
    {3, "demand_offset", 76, WordKind::Unsigned,
     CalibrationField{"Flow Demand", "Offset", 133, "sFlowDemandOffset"}},
    {4, "pcd_gain", 76, WordKind::Unsigned, CalibrationField{"PCD Input", "Gain", 138, "sPCDGain"}},
    {5, "pcd_offset", 76, WordKind::Unsigned,
     CalibrationField{"PCD Input", "Offset", 139, "sPCDOffset"}},
    {6, "manifold_gain", 76, WordKind::Unsigned,
     CalibrationField{"Manifold Transducer", "Gain", 134, "sManifoldGain"}},
    {7, "manifold_offset", 76, WordKind::Unsigned,
     CalibrationField{"Manifold Transducer", "Offset", 135, "sManifoldOffset"}},
    {8, "supply_gain", 76, WordKind::Unsigned,
     CalibrationField{"Supply Transducer", "Gain", 136, "sSupplyGain"}},
    {9, "supply_offset", 76, WordKind::Unsigned,
     CalibrationField{"Supply Transducer", "Offset", 137, "sSupplyOffset"}},
    {10, "pos_prop", 76, WordKind::Unsigned,
     CalibrationField{"PID Position", "Proportional", 174, "sPIDPosProp"}},
    {11, "pos_intrgal", 76, WordKind::Unsigned,
     CalibrationField{"PID Position", "Integral", 175, "sPIDPosIntegral"}},
    {12, "flow_prop", 76, WordKind::Unsigned,
     CalibrationField{"PID Flow", "Proportional", 176, "sPIDFlowProp"}},
    {13, "flow_intrgal", 76, WordKind::Unsigned,
     CalibrationField{"PID Flow", "Integral", 177, "sPIDFlowIntegral"}},
    {14, "freq_gain", 76, WordKind::Unsigned, std::nullopt},
    {15, "freq_offset", 76, WordKind::Unsigned, std::nullopt},
    {16, "act_offset", 76, WordKind::Unsigned,
     CalibrationField{"", "Actuator Offset", 164, "sActOffset"}},
    {17, "max_flow", 76, WordKind::Unsigned, CalibrationField{"", "Maximum Flow", 118, "sMaxFlow"}},
    {18, "min_flow", 76, WordKind::Unsigned, CalibrationField{"", "Minimum Flow", 119, "sMinFlow"}},
    {19, "serial_number", 76, WordKind::Unsigned, std::nullopt},
    {20, "modbus_address", 76, WordKind::Unsigned, std::nullopt},
    {21, "dac1_gain", 76, WordKind::Unsigned,
     CalibrationField{"Analog Output (position)", "Gain", 142, "sAOPosGain"}},
    {22, "dac1_offset", 76, WordKind::Unsigned,
     CalibrationField{"Analog Output (position)", "Offset", 143, "sAOPosOffset"}},
    {23, "dac2_gain", 76, WordKind::Unsigned,
     CalibrationField{"Analog Output (flow)", "Gain", 140, "sAOFlowGain"}},
    {24, "dac2_offset", 76, WordKind::Unsigned,
     CalibrationField{"Analog Output (flow)", "Offset", 141, "sAOFlowOffset"}},
    {25, "calibrated", 76, WordKind::Unsigned, std::nullopt},
    {26, "accel_slope_1", 76, WordKind::Signed,
     CalibrationField{"Acceleration Schedule Slope 1", "Gain", 144, "sSlope1Gain"}},
    {27, "offset1", 76, WordKind::Signed,
     CalibrationField{"Acceleration Schedule Slope 1", "Offset", 145, "sSlope1Offset"}},
    {28, "accel_slope_2", 76, WordKind::Signed,
     CalibrationField{"Acceleration Schedule Slope 2", "Gain", 146, "sSlope2Gain"}},
    {29, "offset2", 76, WordKind::Signed,
     CalibrationField{"Acceleration Schedule Slope 2", "Offset", 147, "sSlope2Offset"}},
    {30, "accel_slope_3", 76, WordKind::Signed,
     CalibrationField{"Acceleration Schedule Slope 3", "Gain", 148, "sSlope3Gain"}},
    {31, "offset3", 76, WordKind::Signed,
     CalibrationField{"Acceleration Schedule Slope 3", "Offset", 149, "sSlope3Offset"}},
    {32, "lightoff", 76, WordKind::UnsignedAcceptingMinus,
     CalibrationField{"", "LightOff", 154, "sLightOff"}},
    {33, "decel_percent", 76, WordKind::UnsignedAcceptingMinus,
     CalibrationField{"", "Decel", 150, "sDecel"}},
    {34, "dampening", 76, WordKind::UnsignedAcceptingMinus,
     CalibrationField{"", "Dampening", 151, "sDamp"}},
    {35, "accel_off", 76, WordKind::Unsigned, std::nullopt},
    {36, "diag", 76, WordKind::Unsigned, std::nullopt},
    {37, "flow_count", 76, WordKind::Unsigned, std::nullopt},
    {38, "flow_count0", 76, WordKind::Unsigned, std::nullopt},
    {39, "flow_count1", 76, WordKind::Unsigned, std::nullopt},
    {40, "flow_count2", 76, WordKind::Unsigned, std::nullopt},
    {41, "flow_count3", 76, WordKind::Unsigned, std::nullopt},
    {42, "flow_count4", 76, WordKind::Unsigned, std::nullopt},
    {43, "flow_gain", 76, WordKind::Unsigned, std::nullopt},
    {44, "flow_slope0", 76, WordKind::Unsigned, std::nullopt},
    {45, "flow_slope1", 76, WordKind::Unsigned, std::nullopt},
    {46, "flow_slope2", 76, WordKind::Unsigned, std::nullopt},
    {47, "flow_slope3", 76, WordKind::Unsigned, std::nullopt},
    {48, "flow_slope4", 76, WordKind::Unsigned, std::nullopt},
    {49, "flow_offset", 76, WordKind::Unsigned, std::nullopt},
    {50, "flow_offset0", 76, WordKind::Unsigned, std::nullopt},
    {51, "flow_offset1", 76, WordKind::Unsigned, std::nullopt},
    {52, "flow_offset2", 76, WordKind::Unsigned, std::nullopt},
    {53, "flow_offset3", 76, WordKind::Unsigned, std::nullopt},
    {54, "flow_offset4", 76, WordKind::Unsigned, std::nullopt},
    {55, "fforward_count", 76, WordKind::Unsigned, std::nullopt},
    {56, "fforward_count0", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 0", "Flow", 158, "sPoint0Flow"}},
    {57, "fforward_count1", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 1", "Flow", 161, "sPoint1Flow"}},
    {58, "fforward_count2", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 2", "Flow", 167, "sPoint2Flow"}},
    {59, "fforward_count3", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 3", "Flow", 170, "sPoint3Flow"}},
    {60, "fforward_count4", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 4", "Flow", 173, "sPoint4Flow"}},
    {61, "fforward_offset", 76, WordKind::Unsigned, std::nullopt},
    {62, "fforward_offset0", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 0", "Offset", 153, "sPoint0Offset"}},
    {63, "fforward_offset1", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 1", "Offset", 160, "sPoint1Offset"}},
    {64, "fforward_offset2", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 2", "Offset", 166, "sPoint2Offset"}},
    {65, "fforward_offset3", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 3", "Offset", 169, "sPoint3Offset"}},
    {66, "fforward_offset4", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 4", "Offset", 172, "sPoint4Offset"}},
    {67, "fforward_slope", 76, WordKind::Unsigned, std::nullopt},
    {68, "fforward_slope0", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 0", "Gain", 152, "sPoint0Gain"}},
    {69, "fforward_slope1", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 1", "Gain", 159, "sPoint1Gain"}},
    {70, "fforward_slope2", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 2", "Gain", 165, "sPoint2Gain"}},
    {71, "fforward_slope3", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 3", "Gain", 168, "sPoint3Gain"}},
    {72, "fforward_slope4", 76, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 4", "Gain", 171, "sPoint4Gain"}},
    {73, "hysterisis", 76, WordKind::Unsigned,
     CalibrationField{"", "Hysterisis", 122, "sHysterisis"}},
    {74, "start_flow", 76, WordKind::Unsigned,
     CalibrationField{"", "Start Flow", 121, "sStartFlow"}},
    {75, "min_press", 76, WordKind::Unsigned,
     CalibrationField{"", "Minimum Pressure", 120, "sMinPress"}},
    {76, "save_data_command", 81, WordKind::Unsigned, std::nullopt},
    {77, "test_mode", 81, WordKind::Unsigned, std::nullopt},
    {78, "test_start", 81, WordKind::Unsigned, std::nullopt},
    {79, "test_end", 81, WordKind::Unsigned, std::nullopt},
    {80, "test_rate", 81, WordKind::Unsigned, std::nullopt},
    {81, "flow_count5", 120, WordKind::Unsigned, std::nullopt},
    {82, "flow_count6", 120, WordKind::Unsigned, std::nullopt},
    {83, "flow_count7", 120, WordKind::Unsigned, std::nullopt},
    {84, "flow_count8", 120, WordKind::Unsigned, std::nullopt},
    {85, "flow_count9", 120, WordKind::Unsigned, std::nullopt},
    {86, "flow_count10", 120, WordKind::Unsigned, std::nullopt},
    {87, "flow_slope5", 120, WordKind::Unsigned, std::nullopt},
    {88, "flow_slope6", 120, WordKind::Unsigned, std::nullopt},
    {89, "flow_slope7", 120, WordKind::Unsigned, std::nullopt},
    {90, "flow_slope8", 120, WordKind::Unsigned, std::nullopt},
    {91, "flow_slope9", 120, WordKind::Unsigned, std::nullopt},
    {92, "flow_slope10", 120, WordKind::Unsigned, std::nullopt},
    {93, "flow_offset5", 120, WordKind::Unsigned, std::nullopt},
    {94, "flow_offset6", 120, WordKind::Unsigned, std::nullopt},
    {95, "flow_offset7", 120, WordKind::Unsigned, std::nullopt},
    {96, "flow_offset8", 120, WordKind::Unsigned, std::nullopt},
    {97, "flow_offset9", 120, WordKind::Unsigned, std::nullopt},
    {98, "flow_offset10", 120, WordKind::Unsigned, std::nullopt},
    {99, "fforward_count5", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 5", "Flow", 182, "sPoint5Flow"}},
    {100, "fforward_count6", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 6", "Flow", 163, "sPoint6Flow"}},
    {101, "fforward_count7", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 7", "Flow", 183, "sPoint7Flow"}},
    {102, "fforward_count8", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 8", "Flow", 186, "sPoint8Flow"}},
    {103, "fforward_count9", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 9", "Flow", 189, "sPoint9Flow"}},
    {104, "fforward_count10", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 10", "Flow", 192, "sPoint10Flow"}},
    {105, "fforward_offset5", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 5", "Offset", 156, "sPoint5Offset"}},
    {106, "fforward_offset6", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 6", "Offset", 195, "sPoint6Offset"}},
    {107, "fforward_offset7", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 7", "Offset", 185, "sPoint7Offset"}},
    {108, "fforward_offset8", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 8", "Offset", 188, "sPoint8Offset"}},
    {109, "fforward_offset9", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 9", "Offset", 191, "sPoint9Offset"}},
    {110, "fforward_offset10", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 10", "Offset", 194, "sPoint10Offset"}},
    {111, "fforward_slope5", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 5", "Gain", 155, "sPoint5Gain"}},
    {112, "fforward_slope6", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 6", "Gain", 180, "sPoint6Gain"}},
    {113, "fforward_slope7", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 7", "Gain", 184, "sPoint7Gain"}},
    {114, "fforward_slope8", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 8", "Gain", 187, "sPoint8Gain"}},
    {115, "fforward_slope9", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 9", "Gain", 190, "sPoint9Gain"}},
    {116, "fforward_slope10", 120, WordKind::Unsigned,
     CalibrationField{"Feed Forward Point 10", "Gain", 193, "sPoint10Gain"}},
    {117, "flow_derivative", 120, WordKind::Unsigned,
     CalibrationField{"PID Flow", "Derivative", 196, "sPIDFlowDerivative"}},
    {118, "min_dp", 120, WordKind::Unsigned, CalibrationField{"", "Minimum DP", 123, "sMinDP"}},
    {119, "spare1", 120, WordKind::Unsigned, std::nullopt},
}};

// The Calibration Data dialog's field order.
constexpr std::array<const char*, kCalibrationFieldCount> kFieldKeysInDisplayOrder = {
    "sActOffset",
    "sMaxFlow",
    "sMinFlow",
    "sMinDP",
    "sMinPress",
    "sStartFlow",
    "sHysterisis",
    "sLVDTGain",
    "sLVDTOffset",
    "sFlowDemandGain",
    "sFlowDemandOffset",
    "sPCDGain",
    "sPCDOffset",
    "sSupplyGain",
    "sSupplyOffset",
    "sManifoldGain",
    "sManifoldOffset",
    "sAOFlowGain",
    "sAOFlowOffset",
    "sAOPosGain",
    "sAOPosOffset",
    "sPIDPosProp",
    "sPIDPosIntegral",
    "sPIDFlowProp",
    "sPIDFlowIntegral",
    "sPIDFlowDerivative",
    "sPoint0Flow",
    "sPoint0Gain",
    "sPoint0Offset",
    "sPoint1Flow",
    "sPoint1Gain",
    "sPoint1Offset",
    "sPoint2Flow",
    "sPoint2Gain",
    "sPoint2Offset",
    "sPoint3Flow",
    "sPoint3Gain",
    "sPoint3Offset",
    "sPoint4Flow",
    "sPoint4Gain",
    "sPoint4Offset",
    "sPoint5Flow",
    "sPoint5Gain",
    "sPoint5Offset",
    "sPoint6Flow",
    "sPoint6Gain",
    "sPoint6Offset",
    "sPoint7Flow",
    "sPoint7Gain",
    "sPoint7Offset",
    "sPoint8Flow",
    "sPoint8Gain",
    "sPoint8Offset",
    "sPoint9Flow",
    "sPoint9Gain",
    "sPoint9Offset",
    "sPoint10Flow",
    "sPoint10Gain",
    "sPoint10Offset",
    "sSlope1Gain",
    "sSlope1Offset",
    "sSlope2Gain",
    "sSlope2Offset",
    "sSlope3Gain",
    "sSlope3Offset",
    "sDecel",
    "sDamp",
    "sLightOff",
};

}  // namespace

// The whole table in register order. It always has kMaxSettingsWords entries, whatever a valve's
// own count is, so a walk over it needs wordInSet to stop at that count.
const std::array<SettingsWordInfo, kMaxSettingsWords>& settingsWords() {
    return kWords;
}

// std::array::at throws std::out_of_range for a word below 0 or not below kMaxSettingsWords,
// instead of reading past the table; shownValue checks the range first for that reason.
const SettingsWordInfo& wordInfo(int word) {
    return kWords.at(static_cast<std::size_t>(word));
}

// A linear search with an exact, case-sensitive match on the table name: "max_flow" gives word 17,
// while "Max_Flow" or "max flow" give none. The first entry with the name wins, so names must stay
// unique.
std::optional<int> wordOfName(std::string_view name) {
    for (const SettingsWordInfo& info : kWords) {
        if (name == info.name) {
            return info.word;
        }
    }
    return std::nullopt;
}

// A word with a Calibration Data field and a non-empty label is named by that field. Every other
// word is named by its table name, with underscores turned into spaces and the first letter of
// each part raised.
std::string wordLabel(int word) {
    const SettingsWordInfo& info = wordInfo(word);
    if (info.field && info.field->label[0] != '\0') {
        // "Gain" alone says little: "Feed Forward Point 3 Gain".
        const std::string group = info.field->group;
        // An empty group gives the label alone, so word 17 becomes "Maximum Flow" and word 0
        // becomes "LVDT Gain"; a field with an empty label falls through to the name-based form.
        return group.empty() ? info.field->label : group + " " + info.field->label;
    }
    std::string label;
    // wordStart is true at the name's start and after each underscore, so only those letters are
    // raised: "fforward_count" becomes "Fforward Count" and "test_mode" becomes "Test Mode".
    bool wordStart = true;
    for (const char c : std::string_view(info.name)) {
        if (c == '_') {
            label += ' ';
            wordStart = true;
            continue;
        }
        // std::toupper is given an unsigned char value so that bytes above 127 stay defined;
        // digits and letters that are already upper case pass through, so "flow_count0" gives
        // "Flow Count0".
        label += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = false;
    }
    return label;
}

// The label followed by the register number, as in "Maximum Flow (register N)", where N is what
// registerOfWord returns for the word; describeChange and the refusal messages begin with this
// title.
std::string wordTitle(int word) {
    std::string title = wordLabel(word);
    title.append(" (register ").append(std::to_string(registerOfWord(word))).append(")");
    return title;
}

// Subtracts the first settings register, so register kSettingsFirstRegister + 3 gives word 3, and
// one register below kSettingsFirstRegister gives -1 and so none.
std::optional<int> wordOfRegister(int reg) {
    const int word = reg - kSettingsFirstRegister;
    // Only the table's bounds are checked, not a valve's word count: a register past the valve's
    // own words but inside the table still gives a word, so pair the result with wordInSet when
    // the valve matters.
    if (word < 0 || word >= kMaxSettingsWords) {
        return std::nullopt;
    }
    return word;
}

// The words of the Calibration Data fields in the dialog's order, found through their keys.
const std::vector<int>& calibrationFieldWords() {
    // Built on the first call as a function-local static, whose initialisation the language runs
    // once even with concurrent callers; every later call returns the same vector.
    static const std::vector<int> order = [] {
        std::vector<int> words;
        // Every table entry is searched for each key in display order. A key that matches no entry
        // adds nothing, and a key found on two entries adds both. With unique keys the result
        // holds one word per listed key in the listed order, so sActOffset, listed first, puts
        // word 16 first.
        for (const char* key : kFieldKeysInDisplayOrder) {
            for (const SettingsWordInfo& info : kWords) {
                // Keys are compared as text, not as pointers, so equal strings from different
                // literals still match.
                if (info.field && std::string_view(info.field->key) == key) {
                    words.push_back(info.word);
                }
            }
        }
        return words;
    }();
    return order;
}

// A linear search for the word whose Calibration Data field has this control id; the first match
// wins, and an id that no field has gives none.
std::optional<int> wordOfControlId(int controlId) {
    for (const SettingsWordInfo& info : kWords) {
        if (info.field && info.field->controlId == controlId) {
            return info.word;
        }
    }
    return std::nullopt;
}

// A word belongs to a valve when it is at least 0 and below both that valve's settingsWordCount
// and the table size. With a count of 81, words 0 to 80 are in; with a count of 200, the table
// size caps it at kMaxSettingsWords - 1; with a count of 0 or less, no word is.
bool wordInSet(int word, int settingsWordCount) {
    return word >= 0 && word < settingsWordCount && word < kMaxSettingsWords;
}

// Only word::kSaveDataCommand is a command. The comparison needs no bounds check, so any int, even
// one out of range, gives false unless it equals that word.
bool isCommandWord(int word) {
    return word == word::kSaveDataCommand;
}

std::int32_t shownValue(int word, std::int32_t value) {
    // The range test runs first so that wordInfo's at() is never reached with a bad word. Such a
    // word, like any word whose kind is not Signed (Unsigned and UnsignedAcceptingMinus alike),
    // shows its value unchanged.
    if (word >= 0 && word < kMaxSettingsWords && wordInfo(word).kind == WordKind::Signed) {
        // The low 16 bits are read as a two's-complement number: 65535 shows as -1, 32768 as
        // -32768, 32767 as 32767, and 70000 keeps only 4464, since its upper bits are dropped.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
    }
    // Words that are not Signed keep the whole int32_t, so a value above 65535 is shown as stored
    // rather than cut to 16 bits.
    return value;
}

}  // namespace settings
