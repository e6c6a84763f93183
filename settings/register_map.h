#pragma once

// The controller's registers, in one place: the live block (registers 0 to
// 19) and the settings block (registers 100 to 219), with the name, kind and
// Calibration Data field of every settings word. Everything in the program
// that knows a register number takes it from here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_image.h"

namespace settings {

// The live block: 20 registers from register 0, read on every poll.
namespace live {
inline constexpr int kFirstRegister = 0;
inline constexpr int kRegisterCount = 20;
inline constexpr std::size_t kFlowFeedback = 0;        // PPH
inline constexpr std::size_t kFlowDemand = 1;          // PPH
inline constexpr std::size_t kPositionFeedback = 2;    // 0.1 %
inline constexpr std::size_t kSupplyPressure = 3;      // 0.1 psig
inline constexpr std::size_t kMeteredPressure = 4;     // 0.1 psig
inline constexpr std::size_t kActuatorFeedback = 5;    // 4096 counts = 100 %
inline constexpr std::size_t kPcdPressure = 9;         // 0.1 psig
inline constexpr std::size_t kSoftwareVersion = 11;    // version x 10
inline constexpr std::size_t kSelectedSlope = 12;      // acceleration slope number
inline constexpr std::size_t kPositionReference = 17;  // 4096 counts = 100 %
inline constexpr std::size_t kFlowIntegrator = 19;
}  // namespace live

// Settings words with a meaning to the program beyond being carried.
namespace word {
inline constexpr int kMaxFlow = 17;
inline constexpr int kMinFlow = 18;
inline constexpr int kSerialNumber = 19;
inline constexpr int kModbusAddress = 20;
inline constexpr int kAccelSlope1 = 26;
inline constexpr int kOffset1 = 27;
inline constexpr int kAccelSlope2 = 28;
inline constexpr int kOffset2 = 29;
inline constexpr int kAccelSlope3 = 30;
inline constexpr int kOffset3 = 31;
inline constexpr int kLightOff = 32;
inline constexpr int kAccelOff = 35;
// Register 176 is a command, not a setting: writing kStoreCommand there makes
// the controller store its settings. It is never written as data.
inline constexpr int kSaveDataCommand = 76;
}  // namespace word

// The flow scale and serial number words under the names the display uses.
inline constexpr int kMaxFlowWord = word::kMaxFlow;
inline constexpr int kMinFlowWord = word::kMinFlow;
inline constexpr int kSerialNumberWord = word::kSerialNumber;

inline constexpr int kSaveDataRegister = kSettingsFirstRegister + word::kSaveDataCommand;
inline constexpr int kStoreCommand = 0x1234;

constexpr int registerOfWord(int word) {
    return kSettingsFirstRegister + word;
}

// How a word's value is shown and which typed text it accepts.
enum class WordKind {
    Unsigned,                // 0..65535
    Signed,                  // 16-bit two's complement, -32768..32767
    UnsignedAcceptingMinus,  // shown unsigned; -32768..65535 accepted
};

// A word's field in the Calibration Data dialog.
struct CalibrationField {
    const char* group;  // the group box label; empty for a lone field
    const char* label;
    int controlId;
    const char* key;  // sActOffset ...
};

struct SettingsWordInfo {
    int word;
    const char* name;  // parameterNameTable[word]
    int minWordCount;  // the smallest settingsWordCount that includes it
    WordKind kind;
    std::optional<CalibrationField> field;

    int reg() const { return registerOfWord(word); }
};

inline constexpr int kCalibrationFieldCount = 68;

const std::array<SettingsWordInfo, kMaxSettingsWords>& settingsWords();
// Word 0..119; anything else throws std::out_of_range.
const SettingsWordInfo& wordInfo(int word);
inline const char* parameterName(int word) {
    return wordInfo(word).name;
}

// How messages name a word: its Calibration Data label where the form has
// one ("Maximum Flow", "Feed Forward Point 3 Gain"), else its parameter name
// in words ("Serial Number").
std::string wordLabel(int word);
// The label with the register: "Maximum Flow (register 117)".
std::string wordTitle(int word);

std::optional<int> wordOfName(std::string_view name);
std::optional<int> wordOfRegister(int reg);
std::optional<int> wordOfControlId(int controlId);

// The 68 Calibration Data fields' words in the dialog's display order
// (sActOffset first, sLightOff last).
const std::vector<int>& calibrationFieldWords();

// Whether the connected controller has this word.
bool wordInSet(int word, int settingsWordCount);

// Register 176 (word 76) is the store command.
bool isCommandWord(int word);

// The value as it is shown, printed or drawn: signed words are the low 16
// bits as two's complement (65535 shows as -1); other words unchanged.
std::int32_t shownValue(int word, std::int32_t value);

}  // namespace settings
