/*
 * Builds the program's folder paths from the environment and creates them on disk. Every path
 * starts from programFilesFolder(), which takes the first non-empty value of FLOWDECK_ROOT,
 * XDG_DATA_HOME and a default under HOME (or "." when HOME is empty too). The other path functions
 * append fixed names to it. makeFolders creates a path one prefix at a time, and
 * createProgramFolders uses it for the data folder and the working copy's folder.
 */
#include "platform/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

// An unset variable and one set to the empty string both give an empty string, so the fallbacks
// treat them alike.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// A path made only of slashes keeps one, so "/" stays the root instead of becoming empty.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string programFilesFolder() {
    std::string root = environment("FLOWDECK_ROOT");
    if (root.empty()) {
        root = environment("XDG_DATA_HOME");
    }
    if (root.empty()) {
        std::string home = environment("HOME");
        root = (home.empty() ? std::string(".") : home) + "/.local/share";
    }
    return withoutTrailingSlash(root);
}

std::string dataFolder() {
    return programFilesFolder() + "/NVLLiquidValve/";
}

std::string journalFolder() {
    return dataFolder() + "journal";
}

std::string backupsFolder() {
    return dataFolder() + "backups";
}

std::string settingsFilesFolder() {
    return programFilesFolder() + "/NVL Programs/Liquid Flowdeck";
}

std::string portLinkFolder() {
    return dataFolder() + "ports/";
}

std::string settingsWorkingCopyPath() {
    return programFilesFolder() + "/NVL Programs/NVL Liquid Flowdeck/CalibData.dat";
}

bool makeFolders(const std::string& path) {
    std::string partial;
    partial.reserve(path.size());
    // The loop runs one past the end so the last level is made even without a trailing slash. Each
    // '/' makes the prefix before it: "a/b/" makes "a" at i 1 and "a/b" at i 3. A leading '/'
    // finds an empty prefix and is skipped.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && !isFolder(partial)) {
                // EEXIST lets another process create the level between the isFolder check and
                // mkdir. A non-folder in the way also passes here, but the final isFolder check
                // rejects it.
                if (::mkdir(partial.c_str(), kFolderMode) != 0 && errno != EEXIST) {
                    return false;
                }
            }
        }
        if (i < path.size()) {
            partial.push_back(path[i]);
        }
    }
    return isFolder(withoutTrailingSlash(path));
}

bool createProgramFolders() {
    const std::string working = settingsWorkingCopyPath();
    const std::string workingFolder = working.substr(0, working.rfind('/'));
    const bool data = makeFolders(dataFolder());
    const bool settings = makeFolders(workingFolder);
    // The settings files' default folder: when it is missing, the file
    // dialog opens in its parent and offers its name as the file's name.
    // Not needed to run, so it does not decide the result.
    makeFolders(settingsFilesFolder());
    return data && settings;
}

}  // namespace platform
