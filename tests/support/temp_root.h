#pragma once

#include <string>

namespace testsupport {

// A fresh temporary folder set as FLOWDECK_ROOT for the life of the object,
// so the program's folders and files land in it; removed afterwards.
class TempRoot {
  public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::string& path() const { return path_; }

    // Writes a whole file (creating its folders).
    static void writeFile(const std::string& path, const std::string& contents);
    // Reads a whole file; empty when it cannot be read.
    static std::string readFile(const std::string& path);

  private:
    std::string path_;
    std::string previousRoot_;
    bool hadRoot_ = false;
};

}  // namespace testsupport
