#pragma once

#include <string>

namespace sim {

// The simulator's end of the line: the master side of a pseudo-terminal,
// with its slave device linked at a path the program opens as its port.
class PtyLink {
  public:
    // Opens the pseudo-terminal in raw mode and links it at `linkPath`,
    // making the link's folder and replacing an earlier link. Throws
    // std::runtime_error when any of it fails.
    explicit PtyLink(const std::string& linkPath);
    // Closes the line and removes the link when it is still ours.
    ~PtyLink();
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    int masterFd() const { return master_; }
    const std::string& devicePath() const { return devicePath_; }
    const std::string& linkPath() const { return linkPath_; }

    // Bytes the program has not yet read from its side.
    int unreadByProgram() const;

    // As unplugging the adapter: closes both sides so the program's port
    // sees a hang-up, and removes the link.
    void hangUp();

  private:
    void removeLinkIfOurs();

    int master_ = -1;
    // Held open and never read, so the master does not see a hang-up each
    // time the program closes and reopens its port.
    int slaveKeeper_ = -1;
    std::string devicePath_;
    std::string linkPath_;
};

}  // namespace sim
