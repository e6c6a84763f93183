/*
 * Keeps the settings registers in a text file of "register value" lines. saveSettings writes them
 * all through a temporary file, and loadSettings reads back whichever lines hold a settings
 * register and a 16-bit value.
 */
#include "sim/settings_store.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "sim/register_map.h"

namespace sim {

bool saveSettings(const std::string& path, std::span<const std::uint16_t> words) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fprintf(file, "# kfr22-sim settings: register value\n") > 0;
    for (std::size_t k = 0; ok && k < words.size(); ++k) {
        ok = std::fprintf(file, "%d %u\n", kSettingsFirstRegister + static_cast<int>(k),
                          static_cast<unsigned>(words[k])) > 0;
    }
    // Data is flushed and synced before the rename, so the renamed file holds every line.
    ok = ok && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // The file is closed even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::map<int, std::uint16_t>> loadSettings(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return std::nullopt;
    }
    std::map<int, std::uint16_t> stored;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        long reg = 0;
        long value = 0;
        std::string rest;
        // Only exactly two numbers are accepted: "150 7" passes, while "150 7 x" and "150" are
        // skipped.
        if (!(fields >> reg >> value) || (fields >> rest)) {
            continue;
        }
        // The register must fall in the settings block, from kSettingsFirstRegister up to
        // kMaxSettingsWordCount registers after it.
        if (reg < kSettingsFirstRegister || reg >= kSettingsFirstRegister + kMaxSettingsWordCount ||
            value < 0 || value > 0xFFFF) {
            continue;
        }
        stored[static_cast<int>(reg)] = static_cast<std::uint16_t>(value);
    }
    return stored;
}

}  // namespace sim
