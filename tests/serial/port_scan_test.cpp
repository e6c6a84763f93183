// Finding the serial devices that are present, on a fake /dev and /sys.
#include "serial/port_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_root.h"

namespace {

namespace fs = std::filesystem;
using serial::SerialDevice;

// A /dev and /sys tree: device nodes are plain files here, links are links.
class FakeDevices {
  public:
    // Every other helper builds its paths from this temporary folder, so the scanner is handed
    // this folder and finds "dev" and "sys" directly under it.
    const std::string& root() const { return temp_.path(); }

    void node(const std::string& name) { testsupport::TempRoot::writeFile(dev(name), ""); }
    // The by-id folder is made first because create_symlink needs its parent to exist. A relative
    // target resolves from the by-id folder, so "../../ttyUSB2" leads to dev/ttyUSB2 and
    // "../../ttyUSB7" leads nowhere.
    void byId(const std::string& name, const std::string& target) {
        fs::create_directories(dev("serial/by-id"));
        fs::create_symlink(target, dev("serial/by-id/" + name));
    }
    // The type file is written under sys/class/tty/<tty>. The test's own notes read "4" as a UART
    // that answered and "0" as none.
    void uartType(const std::string& tty, const std::string& type) {
        testsupport::TempRoot::writeFile(root() + "/sys/class/tty/" + tty + "/type", type);
    }
    // The target folder is created relative to the tty's folder, so the device link resolves and
    // is never dangling. For example, "00:05" becomes sys/class/tty/ttyS3/00:05.
    void deviceLink(const std::string& tty, const std::string& target) {
        fs::create_directories(root() + "/sys/class/tty/" + tty);
        fs::create_symlink(target, root() + "/sys/class/tty/" + tty + "/device");
        fs::create_directories(root() + "/sys/class/tty/" + tty + "/" + target);
    }

  private:
    std::string dev(const std::string& name) const { return root() + "/dev/" + name; }
    testsupport::TempRoot temp_;
};

// Of the eleven nodes, only ttyUSB2, ttyUSB10, ttyACM0, ttyS0 and ttyS3 should surface, plus the
// two live by-id links. The dangling link, ttyS1 (type "0"), ttyS2 (the placeholder link), ttyS4
// (nothing in /sys), tty0, ttyUSBx and ttyprintk are all left out.
TEST(PortScan, ListsByIdLinksUsbDevicesAndBuiltInPortsWithAUart) {
    FakeDevices fake;
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyS2", "ttyS3",
                             "ttyS4", "tty0", "ttyUSBx", "ttyprintk"}) {
        fake.node(name);
    }
    fake.byId("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "../../ttyUSB2");
    fake.byId("usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0", "../../ttyUSB10");
    fake.byId("usb-Gone_Adapter_0001-if00-port0", "../../ttyUSB7");  // unplugged: dangling
    fake.uartType("ttyS0", "4");                                     // a 16550A
    fake.uartType("ttyS1", "0");                                     // no UART answered
    fake.deviceLink("ttyS2", "serial8250");                          // the driver's placeholder
    fake.deviceLink("ttyS3", "00:05");  // a real port without a type file
    // ttyS4: nothing in /sys at all

    const std::vector<SerialDevice> found = serial::scanSerialDevices(fake.root());
    std::vector<std::string> lines;
    std::vector<std::string> paths;
    // Descriptions and paths are gathered in the scanner's own order, so the two comparisons below
    // also check that order.
    for (const SerialDevice& device : found) {
        lines.push_back(serial::describeDevice(device));
        paths.push_back(device.path);
    }
    // The expected order is by-id links first, then USB adapters in numeric order (2 before 10,
    // not text order), then modem-class devices, then built-in ports. Each built-in port is named
    // COM(n+1), so ttyS3 is COM4.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "FTDI FT232R USB UART A50285BI (ttyUSB2)",
                         "Prolific Technology Inc. USB-Serial Controller (ttyUSB10)",
                         "ttyUSB2: USB serial adapter",
                         "ttyUSB10: USB serial adapter",
                         "ttyACM0: USB serial device (modem class)",
                         "ttyS0: built-in serial port (COM1)",
                         "ttyS3: built-in serial port (COM4)",
                     }));
    // A by-id entry keeps the link's own path rather than the node it points to. A plain node
    // entry keeps its /dev path.
    EXPECT_EQ(paths.front(), "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    EXPECT_EQ(paths[2], "/dev/ttyUSB2");
}

// Each of three cases yields an empty list rather than an error: an empty tree, a lone ttyS0 whose
// type is "0", and a root that does not exist.
TEST(PortScan, FindsNothingWhenNothingIsPluggedIn) {
    FakeDevices fake;
    EXPECT_TRUE(serial::scanSerialDevices(fake.root()).empty());
    fake.node("ttyS0");  // the driver's node, but no UART behind it
    fake.uartType("ttyS0", "0");
    EXPECT_TRUE(serial::scanSerialDevices(fake.root()).empty());
    EXPECT_TRUE(serial::scanSerialDevices(fake.root() + "/missing").empty());
}

// The "usb-" prefix and the trailing "-if.." part are removed, and underscores become spaces. A
// doubled underscore gives two spaces, and an inner hyphen such as "USB2.0-Serial" is kept. A name
// without the prefix comes back unchanged.
TEST(PortScan, ProductNamesFromByIdNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "FTDI FT232R USB UART A50285BI"},
        {"usb-1a86_USB2.0-Serial-if00-port0", "1a86 USB2.0-Serial"},
        {"usb-Arduino__www.arduino.cc__0043_7563-if00", "Arduino  www.arduino.cc  0043 7563"},
        {"odd-name", "odd-name"},
    };
    for (const auto& [name, product] : cases) {
        EXPECT_EQ(serial::productFromById(name), product) << name;
    }
}

}  // namespace
