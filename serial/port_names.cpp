/*
 * Maps a port name to the device path to open, checking for a COMn link in the given folder before
 * falling back to the numbered built-in ports.
 */
#include "serial/port_names.h"

#include <sys/stat.h>

#include <charconv>

namespace serial {

namespace {

// n of "COMn", or 0 when the name is not of that form.
int comNumber(std::string_view name) {
    if (name.size() < 4 || name.substr(0, 3) != "COM") {
        return 0;
    }
    int number = 0;
    const std::string_view digits = name.substr(3);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Trailing non-digits, a number too big for int, and COM0 all give 0, so "COM3x" and "COM0"
    // are looked up under /dev/ as plain names.
    if (error != std::errc() || end != digits.data() + digits.size() || number < 1) {
        return 0;
    }
    return number;
}

bool exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow the link, so a COMn link whose target is gone is still returned
    // instead of the ttyS fallback.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string resolvePortPath(std::string_view name, const std::string& linkFolder) {
    if (!name.empty() && name.front() == '/') {
        return std::string(name);
    }
    if (const int number = comNumber(name); number > 0) {
        std::string link = linkFolder;
        if (!link.empty() && link.back() != '/') {
            link += '/';
        }
        link += name;
        if (exists(link)) {
            return link;
        }
        return "/dev/ttyS" + std::to_string(number - 1);
    }
    return "/dev/" + std::string(name);
}

}  // namespace serial
