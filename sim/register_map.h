#pragma once

#include <cstdint>

namespace sim {

// The simulator keeps its own copy of the controller's register numbers on
// purpose and does not use the program's register table: it is an
// independent oracle for the tests, so a wrong number in the program shows
// up as a wrong answer on the line instead of being shared by both sides.

// The controller's two register blocks: the live values from register 0 and
// the settings from register 100.
inline constexpr int kLiveFirstRegister = 0;
inline constexpr int kLiveRegisterCount = 20;
inline constexpr int kSettingsFirstRegister = 100;
inline constexpr int kMaxSettingsWordCount = 120;

// Live registers with a meaning of their own.
inline constexpr int kFlowFeedbackRegister = 0;        // PPH
inline constexpr int kFlowDemandRegister = 1;          // PPH
inline constexpr int kPositionFeedbackRegister = 2;    // 0.1 %
inline constexpr int kSupplyPressureRegister = 3;      // 0.1 psig
inline constexpr int kMeteredPressureRegister = 4;     // 0.1 psig
inline constexpr int kActuatorFeedbackRegister = 5;    // 1/40.96 %
inline constexpr int kFlowErrorRegister = 6;           // PPH, demand - feedback
inline constexpr int kActuatorErrorRegister = 7;       // reference - actuator
inline constexpr int kStatusRegister = 8;              // always 0: no fault
inline constexpr int kPcdPressureRegister = 9;         // 0.1 psig
inline constexpr int kDifferentialRegister = 10;       // 0.1 psi
inline constexpr int kSoftwareVersionRegister = 11;    // version x 10
inline constexpr int kSelectedSlopeRegister = 12;      // 1..3, 0 when switched off
inline constexpr int kAccelOffStateRegister = 13;      // copy of accel_off
inline constexpr int kFlowReferenceRegister = 18;      // demand held to the schedule, PPH
inline constexpr int kPositionReferenceRegister = 17;  // 1/40.96 %
inline constexpr int kFlowIntegratorRegister = 19;

// Settings registers with a meaning to the controller itself.
inline constexpr int kMaxFlowRegister = 117;
inline constexpr int kMinFlowRegister = 118;
inline constexpr int kSerialNumberRegister = 119;
inline constexpr int kAddressRegister = 120;
inline constexpr int kAccelSlope1Register = 126;  // slope, offset, slope, offset, ...
inline constexpr int kLightOffRegister = 132;
inline constexpr int kAccelOffRegister = 135;
inline constexpr int kSaveCommandRegister = 176;
inline constexpr std::uint16_t kSaveCommandValue = 0x1234;

// The size of the settings block follows the software version (x 10): the
// store command and test words came with 2.6, the long feed-forward and flow
// tables with 2.8.
constexpr int settingsWordCountForVersion(int versionTimesTen) {
    if (versionTimesTen < 26) {
        return 76;
    }
    if (versionTimesTen < 28) {
        return 81;
    }
    return kMaxSettingsWordCount;
}

}  // namespace sim
