#include "settings/settings_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace settings {

namespace {

int clampCount(int count) {
    return std::clamp(count, 0, kMaxSettingsWords);
}

std::string systemReason() {
    return errno != 0 ? std::strerror(errno) : "the file could not be written";
}

}  // namespace

bool writeSettingsFile(const std::string& path, const SettingsImage& image, int count) {
    std::string error;
    return writeSettingsFile(path, image, count, error);
}

bool writeSettingsFile(const std::string& path, const SettingsImage& image, int count,
                       std::string& error) {
    std::ostringstream text;
    for (int k = 0; k < clampCount(count); ++k) {
        text << image[static_cast<std::size_t>(k)] << ' ';
    }
    const std::string temporary = path + ".new";
    {
        errno = 0;
        std::ofstream out(temporary, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!out) {
            error = systemReason();
            return false;
        }
        out << text.str();
        out.flush();
        out.close();
        if (!out) {
            error = systemReason();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = systemReason();
        std::remove(temporary.c_str());
        return false;
    }
    error.clear();
    return true;
}

int readSettingsFile(const std::string& path, SettingsImage& image, int count) {
    std::ifstream in(path);
    if (!in) {
        return -1;
    }
    int read = 0;
    for (int k = 0; k < clampCount(count); ++k) {
        std::int32_t word = 0;
        if (!(in >> word)) {
            break;
        }
        image[static_cast<std::size_t>(k)] = word;
        ++read;
    }
    return read;
}

}  // namespace settings
