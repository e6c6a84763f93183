/*
 * Gives each test its own root. It makes a temporary folder and points FLOWDECK_ROOT at it for the
 * object's life. The destructor restores the earlier value, or unsets the variable if there was
 * none, and deletes the folder. writeFile and readFile move whole files as binary.
 */
#include "tests/support/temp_root.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempRoot::TempRoot() {
    char pattern[] = "/tmp/flowdeck-test-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = made;
    // The earlier value is remembered so the destructor can put it back.
    if (const char* previous = std::getenv("FLOWDECK_ROOT")) {
        hadRoot_ = true;
        previousRoot_ = previous;
    }
    ::setenv("FLOWDECK_ROOT", path_.c_str(), 1);
}

TempRoot::~TempRoot() {
    if (hadRoot_) {
        ::setenv("FLOWDECK_ROOT", previousRoot_.c_str(), 1);
    } else {
        ::unsetenv("FLOWDECK_ROOT");
    }
    QDir(QString::fromStdString(path_)).removeRecursively();
}

void TempRoot::writeFile(const std::string& path, const std::string& contents) {
    // Missing parent folders are created first, since std::ofstream does not create them.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::string TempRoot::readFile(const std::string& path) {
    // A file that cannot be opened yields no characters, so the result is an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace testsupport
