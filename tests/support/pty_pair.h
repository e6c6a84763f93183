#pragma once

#include <chrono>
#include <string>

namespace testsupport {

// A pseudo-terminal pair standing in for a serial line: the program opens
// slavePath() as its port; the test plays the controller on the master side.
class PtyPair {
  public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slavePath() const { return slavePath_; }

    // Sends bytes as the controller would.
    void send(const std::string& bytes);
    // Reads what the program sent, waiting up to `timeout` for at least
    // `atLeast` bytes.
    std::string receive(std::size_t atLeast = 1,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    // Everything the program sent that is waiting now, without waiting.
    std::string drain();
    // Hangs up the line, as unplugging a USB adapter does.
    void hangUp();

  private:
    int master_ = -1;
    int slaveKeeper_ = -1;
    std::string slavePath_;
};

}  // namespace testsupport
