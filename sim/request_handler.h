#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/controller.h"
#include "sim/request_framer.h"

namespace sim {

// What became of one request.
enum class Outcome {
    Answered,        // read reply or write echo
    ExceptionReply,  // function | 0x80 and an exception code
    BadLrc,          // no reply
    OtherAddress,    // no reply
    Malformed,       // cut short or not whole bytes: no reply
};

const char* outcomeName(Outcome outcome);

// A write of one register (function 6) the controller heard: its own
// address, a good LRC and a whole request.
struct HeardWrite {
    int reg = 0;
    std::uint16_t value = 0;
    // None: carried out (for 0x1234 to register 176, the settings stored);
    // otherwise the exception code it was refused with, nothing changed.
    ExceptionCode result = ExceptionCode::None;
};

struct Exchange {
    std::string request;  // ":" and the digits received
    Outcome outcome = Outcome::Malformed;
    std::string reply;  // the whole reply line, empty when there is none
    std::optional<HeardWrite> write;
};

// The controller's side of the line: received bytes in, replies out. Answers
// function 3 (read holding registers) and 6 (write single register, echoed)
// for its own address; other functions and bad register ranges get Modbus
// exception replies; a bad LRC or another address gets silence.
class RequestHandler {
  public:
    explicit RequestHandler(Controller& controller) : controller_(controller) {}

    // Frames and handles the requests `bytes` complete.
    std::vector<Exchange> receive(std::string_view bytes);

    // The two halves of receive(), for a caller that decides per request
    // whether it is heard at all.
    std::vector<ReceivedFrame> frames(std::string_view bytes) { return framer_.push(bytes); }
    Exchange handle(const ReceivedFrame& frame);

    // From now on writes to `reg` are refused with `code` and change nothing,
    // whatever the value; the store command too when `reg` is 176.
    void refuseWrites(int reg, ExceptionCode code) { refusedWrites_[reg] = code; }

  private:
    Controller& controller_;
    std::map<int, ExceptionCode> refusedWrites_;
    RequestFramer framer_;
};

}  // namespace sim
