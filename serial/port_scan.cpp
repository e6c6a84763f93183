/*
 * Lists serial devices by reading the folder tree under a root, so a fake /dev and /sys are read
 * the same way as the real ones. The by-id links come first, sorted by name, and each is kept only
 * while its target exists. Then come the ttyUSB, ttyACM and ttyS entries of dev, each group in
 * number order, and a ttyS entry is kept only when hasUart finds hardware behind it.
 * productFromById and describeDevice turn the stored names into chooser text.
 */
#include "serial/port_scan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace serial {

namespace fs = std::filesystem;

namespace {

// "ttyUSB12" with prefix "ttyUSB" gives 12; nothing when the rest is not a
// plain number.
std::optional<int> numberAfter(const std::string& name, const std::string& prefix) {
    // More than six digits is refused, so n stays at most 999999 and cannot overflow int. The name
    // must also be longer than the prefix, so "ttyS" alone gives nothing.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.size() - prefix.size() > 6) {
        return std::nullopt;
    }
    int n = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            return std::nullopt;
        }
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // Any error, including a missing folder, ends the listing with what was read so far, so an
    // absent dev/serial/by-id gives an empty list.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    return names;
}

// A ttyS port with a UART behind it. The serial core publishes the UART type
// it found (the type TIOCGSERIAL reports; 0 when no UART answered); without
// that file, a port whose device is the 8250 driver's placeholder has no
// hardware of its own.
bool hasUart(const fs::path& root, const std::string& name) {
    const fs::path sysTty = root / "sys/class/tty" / name;
    std::ifstream typeFile(sysTty / "type");
    int type = 0;
    // A readable type wins over the device link: 0 means no UART and any positive type means one.
    if (typeFile >> type) {
        return type > 0;
    }
    std::error_code error;
    const fs::path device = sysTty / "device";
    if (!fs::exists(device, error)) {
        return false;
    }
    const fs::path target = fs::read_symlink(device, error);
    // A device entry that cannot be read as a link counts as hardware; only a link whose last part
    // is serial8250 is the placeholder.
    return error || target.filename() != "serial8250";
}

struct Numbered {
    SerialDevice::Kind kind;
    const char* prefix;
};

constexpr Numbered kNumbered[] = {
    {SerialDevice::Kind::UsbSerial, "ttyUSB"},
    {SerialDevice::Kind::UsbModem, "ttyACM"},
    {SerialDevice::Kind::BuiltIn, "ttyS"},
};

}  // namespace

std::string productFromById(const std::string& name) {
    std::string product = name;
    for (const char* bus : {"usb-", "pci-", "platform-"}) {
        const std::string prefix = bus;
        if (product.compare(0, prefix.size(), prefix) == 0) {
            product.erase(0, prefix.size());
            break;
        }
    }
    // "-if00" or "-if00-port0" at the end names the interface, not the product.
    const std::size_t suffix = product.rfind("-if");
    // Requiring suffix > 0 keeps whole a name that begins with "-if".
    if (suffix != std::string::npos && suffix > 0) {
        product.erase(suffix);
    }
    std::replace(product.begin(), product.end(), '_', ' ');
    // A name that is only a bus prefix, such as "usb-", leaves nothing, and the name is returned
    // unchanged.
    return product.empty() ? name : product;
}

std::string describeDevice(const SerialDevice& device) {
    switch (device.kind) {
        case SerialDevice::Kind::ById:
            return device.product + (device.device.empty() ? "" : " (" + device.device + ")");
        case SerialDevice::Kind::UsbSerial:
            return device.device + ": USB serial adapter";
        case SerialDevice::Kind::UsbModem:
            return device.device + ": USB serial device (modem class)";
        case SerialDevice::Kind::BuiltIn: {
            const auto n = numberAfter(device.device, "ttyS");
            return device.device + ": built-in serial port" +
                   (n ? " (COM" + std::to_string(*n + 1) + ")" : "");
        }
    }
    return device.path;
}

std::vector<SerialDevice> scanSerialDevices(const std::string& root) {
    const fs::path base(root.empty() ? "/" : root);
    std::vector<SerialDevice> found;

    std::vector<std::string> byId = entriesOf(base / "dev/serial/by-id");
    std::sort(byId.begin(), byId.end());
    for (const std::string& name : byId) {
        std::error_code error;
        const fs::path link = base / "dev/serial/by-id" / name;
        const fs::path target = fs::read_symlink(link, error);
        if (error || !fs::exists(link, error)) {
            continue;  // not a link, or a link left behind by an unplugged adapter
        }
        // The path is built from "/" rather than from root, so devices found under a test root
        // still carry real paths. The device field is only the link target's last part, for
        // example ttyUSB0.
        found.push_back({SerialDevice::Kind::ById, "/dev/serial/by-id/" + name,
                         target.filename().string(), productFromById(name)});
    }

    const std::vector<std::string> dev = entriesOf(base / "dev");
    for (const Numbered& numbered : kNumbered) {
        std::vector<std::pair<int, std::string>> ports;
        for (const std::string& name : dev) {
            const auto n = numberAfter(name, numbered.prefix);
            if (!n) {
                continue;
            }
            if (numbered.kind == SerialDevice::Kind::BuiltIn && !hasUart(base, name)) {
                continue;
            }
            ports.emplace_back(*n, name);
        }
        // Pairs sort by number first, so ttyUSB2 comes before ttyUSB10.
        std::sort(ports.begin(), ports.end());
        for (const auto& [number, name] : ports) {
            found.push_back({numbered.kind, "/dev/" + name, name, {}});
        }
    }
    return found;
}

}  // namespace serial
