/*
 * Simulates the valve controller's registers. The settings vector is sized by the software
 * version, seeded from defaults, overlaid by a store file and then by explicit options. A live
 * block is computed by LiveDynamics. A read is served from one block only, and writes reach only
 * the settings block. The plant parameters are derived from the settings again on every advanceTo,
 * so a written flow limit or slope takes effect at the next advance.
 */
#include "sim/controller.h"

#include "sim/default_settings.h"
#include "sim/register_map.h"
#include "sim/settings_store.h"

namespace sim {

namespace {

bool isValidAddress(int address) {
    return address >= 1 && address <= 255;
}

// Reads the word as two's complement: 0xFFFF gives -1 and 0x8000 gives -32768.
int signedValue(std::uint16_t word) {
    return static_cast<std::int16_t>(word);
}

}  // namespace

Controller::Controller(const ControllerOptions& options)
    : softwareVersion_(options.softwareVersion),
      storePath_(options.storePath),
      dynamics_(PlantSettings{}) {
    // Only the first settingsWordCountForVersion default words are kept. inSettingsBlock follows
    // that size, so a version with fewer words has a shorter writable block.
    const auto defaults =
        defaultSettings(options.serialNumber.value_or(kDefaultSerialNumber), kDefaultAddress);
    settings_.assign(defaults.begin(),
                     defaults.begin() + settingsWordCountForVersion(softwareVersion_));

    if (!storePath_.empty()) {
        if (const auto stored = loadSettings(storePath_)) {
            loadedFromStore_ = true;
            // Stored registers outside this version's block are skipped, so only the overlapping
            // part of a file from a larger block loads.
            for (const auto& [reg, value] : *stored) {
                if (inSettingsBlock(reg)) {
                    settings_[static_cast<std::size_t>(reg - kSettingsFirstRegister)] = value;
                }
            }
        }
    }
    auto& addressWord = settings_[kAddressRegister - kSettingsFirstRegister];
    // The order is stored value, then the option, then the validity check, so an option of 0 also
    // ends as address 1.
    if (options.address) {
        addressWord = static_cast<std::uint16_t>(*options.address);
    }
    // An address the line cannot carry (a damaged store file) falls back to
    // the default rather than leaving the controller unreachable.
    if (!isValidAddress(addressWord)) {
        addressWord = kDefaultAddress;
    }
    address_ = addressWord;
    if (options.serialNumber) {
        settings_[kSerialNumberRegister - kSettingsFirstRegister] =
            static_cast<std::uint16_t>(*options.serialNumber);
    }
    // The dynamics are rebuilt from the final settings; the member initialiser only had to
    // construct them.
    dynamics_ = LiveDynamics(plantSettings());
}

bool Controller::inSettingsBlock(int reg) const {
    return reg >= kSettingsFirstRegister && reg < kSettingsFirstRegister + settingsWordCount();
}

PlantSettings Controller::plantSettings() const {
    auto word = [this](int reg) {
        return settings_[static_cast<std::size_t>(reg - kSettingsFirstRegister)];
    };
    PlantSettings plant;
    plant.maxFlow = word(kMaxFlowRegister);
    plant.minFlow = word(kMinFlowRegister);
    for (int k = 0; k < 3; ++k) {
        // The pairs run from kAccelSlope1Register: slope k at +2k and offset k at +2k+1, six
        // consecutive registers in all.
        plant.slopes[static_cast<std::size_t>(k)] = signedValue(word(kAccelSlope1Register + 2 * k));
        plant.offsets[static_cast<std::size_t>(k)] =
            signedValue(word(kAccelSlope1Register + 2 * k + 1));
    }
    plant.lightOff = signedValue(word(kLightOffRegister));
    plant.accelOff = word(kAccelOffRegister) != 0;
    return plant;
}

void Controller::advanceTo(std::chrono::milliseconds elapsed) {
    dynamics_.advanceTo(elapsed, plantSettings());
}

ReadResult Controller::read(int start, int count) const {
    // A count outside 1..125 is refused before the addresses are looked at.
    if (count < 1 || count > kMaxReadCount) {
        return {ExceptionCode::IllegalDataValue, {}};
    }
    const int end = start + count;  // one past the last register
    // A range must lie wholly in one block. One that spans both blocks, or reaches outside them,
    // gives IllegalDataAddress.
    if (start >= kLiveFirstRegister && end <= kLiveFirstRegister + kLiveRegisterCount) {
        const auto live = dynamics_.registers(softwareVersion_);
        return {ExceptionCode::None,
                std::vector<std::uint16_t>(live.begin() + (start - kLiveFirstRegister),
                                           live.begin() + (end - kLiveFirstRegister))};
    }
    if (inSettingsBlock(start) && inSettingsBlock(end - 1)) {
        return {ExceptionCode::None,
                std::vector<std::uint16_t>(settings_.begin() + (start - kSettingsFirstRegister),
                                           settings_.begin() + (end - kSettingsFirstRegister))};
    }
    return {ExceptionCode::IllegalDataAddress, {}};
}

ExceptionCode Controller::write(int reg, std::uint16_t value) {
    // The command is recognised before the block check, so it stores even when its register lies
    // beyond this version's block; it is then simply not zeroed. A failed save answers
    // DeviceFailure, with the word already zeroed.
    if (reg == kSaveCommandRegister && value == kSaveCommandValue) {
        // A command, not a setting: it reads back as 0 once carried out.
        if (inSettingsBlock(reg)) {
            settings_[static_cast<std::size_t>(reg - kSettingsFirstRegister)] = 0;
        }
        return store() ? ExceptionCode::None : ExceptionCode::DeviceFailure;
    }
    if (!inSettingsBlock(reg)) {
        // Any other value for the save register outside the block is a bad value; any other
        // register there is a bad address.
        return reg == kSaveCommandRegister ? ExceptionCode::IllegalDataValue
                                           : ExceptionCode::IllegalDataAddress;
    }
    if (reg == kAddressRegister) {
        // An invalid address leaves both address_ and the settings word unchanged.
        if (!isValidAddress(value)) {
            return ExceptionCode::IllegalDataValue;
        }
        address_ = value;
    }
    settings_[static_cast<std::size_t>(reg - kSettingsFirstRegister)] = value;
    return ExceptionCode::None;
}

bool Controller::store() {
    // Without a store path the command succeeds but nothing outlives the process.
    if (storePath_.empty()) {
        return true;
    }
    return saveSettings(storePath_, settings_);
}

}  // namespace sim
