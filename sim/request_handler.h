#pragma once

#include <cstdint>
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

struct Exchange {
    std::string request;  // ":" and the digits received
    Outcome outcome = Outcome::Malformed;
    std::string reply;  // the whole reply line, empty when there is none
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

  private:
    Controller& controller_;
    RequestFramer framer_;
};

}  // namespace sim
