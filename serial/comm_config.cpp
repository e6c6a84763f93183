#include "serial/comm_config.h"

#include <fstream>
#include <iomanip>

#include "platform/folders.h"
#include "serial/port_config.h"

namespace serial {

std::optional<std::string> readPortName(const std::string& path) {
    std::ifstream in(path);
    std::string word;
    // Never reads more of the word than a port name can hold.
    if (!in || !(in >> std::setw(kPortNameMax) >> word)) {
        return std::nullopt;
    }
    return word;
}

bool writePortName(const std::string& path, const std::string& name) {
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out) {
        return false;
    }
    out << name;
    out.close();
    return !out.fail();
}

std::string commConfigPath() {
    return platform::dataFolder() + "comm_config.dat";
}

std::string startupPortName() {
    return readPortName(commConfigPath()).value_or("COM2");
}

}  // namespace serial
