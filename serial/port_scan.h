#pragma once

// Finds the serial devices that are present, for the port chooser: the
// stable /dev/serial/by-id names of USB adapters (with the product name each
// name carries), ttyUSB* and ttyACM* devices, and the ttyS* ports that have a
// UART behind them. Reads only the folder tree under `root`, so tests can
// build a fake /dev and /sys.

#include <string>
#include <vector>

namespace serial {

struct SerialDevice {
    enum class Kind { ById, UsbSerial, UsbModem, BuiltIn };

    Kind kind = Kind::UsbSerial;
    std::string path;     // what to open and store, as seen from "/"
    std::string device;   // the kernel's name: "ttyUSB0"; for a by-id link its target
    std::string product;  // by-id only: "FTDI FT232R USB UART A50285BI"
};

// By-id links first (by name), then ttyUSB*, ttyACM* and ttyS* in number order.
std::vector<SerialDevice> scanSerialDevices(const std::string& root = "/");

// The product part of a by-id name: "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
// gives "FTDI FT232R USB UART A50285BI" (bus prefix and interface suffix
// dropped, underscores as spaces).
std::string productFromById(const std::string& name);

// One line for a chooser: "FTDI FT232R USB UART A50285BI (ttyUSB0)",
// "ttyUSB1: USB serial adapter", "ttyS0: built-in serial port (COM1)".
std::string describeDevice(const SerialDevice& device);

}  // namespace serial
