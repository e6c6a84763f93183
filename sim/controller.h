#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/live_dynamics.h"

namespace sim {

// Modbus exception codes the controller answers with.
enum class ExceptionCode : std::uint8_t {
    None = 0,
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    DeviceFailure = 4,
};

struct ControllerOptions {
    int softwareVersion = 28;  // version x 10, as register 11 reports it
    // When given, these win over the stored settings; otherwise the stored
    // value is used, or the default (address 1, serial number 22017).
    std::optional<int> address;
    std::optional<int> serialNumber;
    // Where the store command keeps the settings; empty: in memory only.
    std::string storePath;
};

struct ReadResult {
    ExceptionCode error = ExceptionCode::None;
    std::vector<std::uint16_t> words;
};

// The controller's registers: the live block moved by LiveDynamics, and the
// settings block sized by the software version and loaded from the store
// file when there is one.
class Controller {
  public:
    static constexpr int kDefaultAddress = 1;
    static constexpr int kDefaultSerialNumber = 22017;
    // The most registers one ASCII read reply can carry.
    static constexpr int kMaxReadCount = 125;

    explicit Controller(const ControllerOptions& options);

    int address() const { return address_; }
    int softwareVersion() const { return softwareVersion_; }
    int settingsWordCount() const { return static_cast<int>(settings_.size()); }
    // True when settings were loaded from an existing store file.
    bool loadedFromStore() const { return loadedFromStore_; }

    // Moves the live values to `elapsed` since start.
    void advanceTo(std::chrono::milliseconds elapsed);

    // Registers start .. start + count - 1; both blocks can be read, one at a
    // time.
    ReadResult read(int start, int count) const;

    // Writes one settings register. Register 120 changes the address (after
    // the echo, which the caller sends for the old one), 135 switches the
    // acceleration schedule (0 on, anything else off), and 0x1234 written to
    // 176 stores the settings.
    ExceptionCode write(int reg, std::uint16_t value);

  private:
    bool inSettingsBlock(int reg) const;
    PlantSettings plantSettings() const;
    bool store();

    int softwareVersion_;
    int address_ = kDefaultAddress;
    std::string storePath_;
    bool loadedFromStore_ = false;
    std::vector<std::uint16_t> settings_;  // word k is register 100 + k
    LiveDynamics dynamics_;
};

}  // namespace sim
