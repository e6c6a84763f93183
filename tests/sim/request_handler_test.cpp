/*
 * Drives a simulated controller through its request handler with ASCII Modbus frames and checks
 * the replies, outcomes and reported writes. Each test builds a Sim, which owns a Controller and a
 * RequestHandler bound to it. exchange() feeds bytes to receive() and expects exactly one
 * completed Exchange. readOne() reads a single register back through the same path, so every check
 * goes over the wire format. Read requests end in LF CR and write requests have no line end, so a
 * write's echo is the request plus CR LF, and replyWords() recovers reply words while checking the
 * frame length against its byte count.
 */
#include "sim/request_handler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "modbus/request_frames.h"
#include "sim/register_map.h"
#include "tests/support/temp_root.h"

namespace {

using sim::Outcome;

std::string readRequest(int address, int start, int count) {
    // Holds the 17-character frame (a colon, 14 hex digits and LF CR) plus the terminating null
    // that the string conversion on return relies on.
    char text[18];
    modbus::buildReadRequest(address, start, count, text);
    return text;
}

std::string writeRequest(int address, int reg, int value) {
    // buildWriteRequest returns the frame without any line end, so callers add CR LF when they
    // build an expected echo.
    return modbus::buildWriteRequest(address, reg, value);
}

// The data words of a read reply line, checking its frame on the way.
std::vector<int> replyWords(const std::string& line) {
    EXPECT_EQ(line.front(), ':');
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    // Strips the colon and the CR LF. Digits 4-5 are the byte count, so 20 words give 0x28 = 40
    // bytes and 6 + 80 + 2 = 88 digits.
    const std::string digits = line.substr(1, line.size() - 3);
    const int byteCount = std::stoi(digits.substr(4, 2), nullptr, 16);
    EXPECT_EQ(digits.size(), 6u + 2u * static_cast<std::size_t>(byteCount) + 2u);
    std::vector<int> words;
    // Takes four digits per word from position 6 and stops before the two LRC digits, so the
    // 88-digit example yields 20 words.
    for (std::size_t at = 6; at + 4 <= digits.size() - 2; at += 4) {
        words.push_back(std::stoi(digits.substr(at, 4), nullptr, 16));
    }
    return words;
}

sim::ControllerOptions options(int version, const std::string& storePath = {}) {
    sim::ControllerOptions o;
    o.softwareVersion = version;
    o.storePath = storePath;
    return o;
}

struct Sim {
    explicit Sim(sim::ControllerOptions options = {}) : controller(options), handler(controller) {}

    // The one exchange `bytes` complete.
    sim::Exchange exchange(const std::string& bytes) {
        auto exchanges = handler.receive(bytes);
        EXPECT_EQ(exchanges.size(), 1u) << bytes;
        // An empty Exchange lets a failed size check be reported without calling front() on an
        // empty vector.
        return exchanges.empty() ? sim::Exchange{} : exchanges.front();
    }
    int readOne(int reg) {
        const auto words = replyWords(exchange(readRequest(controller.address(), reg, 1)).reply);
        // -1 marks a reply with no data words, which no 16-bit register value can equal.
        return words.empty() ? -1 : words.front();
    }

    // Declared before handler because members are built in declaration order and handler is
    // constructed from controller.
    sim::Controller controller;
    sim::RequestHandler handler;
};

TEST(RequestHandler, ReadsTheLiveBlock) {
    Sim s(options(25));
    const sim::Exchange e = s.exchange(readRequest(1, 0, 20));
    EXPECT_EQ(e.outcome, Outcome::Answered);
    // Address 01, function 03 and byte count 0x28, that is, 40 bytes for the 20 registers.
    EXPECT_EQ(e.reply.substr(0, 7), ":010328");
    const auto words = replyWords(e.reply);
    ASSERT_EQ(words.size(), 20u);
    EXPECT_EQ(words[sim::kSoftwareVersionRegister], 25);
    EXPECT_EQ(words[sim::kFlowDemandRegister], 490);
}

TEST(RequestHandler, SettingsBlockIsSizedByTheVersion) {
    struct Case {
        int version;
        int words;
    };
    // Versions 17 and 25 have 76 settings words, 26 and 27 have 81, and 28 has 120, all starting
    // at register 100.
    for (const Case c : {Case{17, 76}, Case{25, 76}, Case{26, 81}, Case{27, 81}, Case{28, 120}}) {
        sim::ControllerOptions o = options(c.version);
        o.address = 7;
        o.serialNumber = 31415;
        Sim s(o);
        const auto whole = s.exchange(readRequest(7, 100, c.words));
        ASSERT_EQ(whole.outcome, Outcome::Answered) << c.version;
        const auto words = replyWords(whole.reply);
        ASSERT_EQ(words.size(), static_cast<std::size_t>(c.words));
        // Word indexes count from register 100, so word 17 is register 117.
        EXPECT_EQ(words[17], 4000);   // max_flow
        EXPECT_EQ(words[18], 100);    // min_flow
        EXPECT_EQ(words[19], 31415);  // serial_number
        EXPECT_EQ(words[20], 7);      // modbus_address
        // -150 is read back as its 16-bit two's complement, 65536 - 150.
        EXPECT_EQ(words[31], 65386);  // offset3, -150
        // One register past the block is outside it.
        const auto past = s.exchange(readRequest(7, 100, c.words + 1));
        EXPECT_EQ(past.outcome, Outcome::ExceptionReply);
        // Exception reply from address 07 with function 0x83, the read function with its top bit
        // set, and code 02.
        EXPECT_EQ(past.reply.substr(0, 7), ":078302");
    }
}

TEST(RequestHandler, WriteIsEchoedAndSticks) {
    Sim s;
    const std::string request = writeRequest(1, 117, 3500);
    const sim::Exchange e = s.exchange(request);
    EXPECT_EQ(e.outcome, Outcome::Answered);
    // An accepted single write is answered with the request itself plus CR LF.
    EXPECT_EQ(e.reply, request + "\r\n");
    EXPECT_EQ(s.readOne(117), 3500);
    // Negative settings go out as two's complement and come back the same.
    EXPECT_EQ(s.exchange(writeRequest(1, 127, -1)).reply, writeRequest(1, 127, -1) + "\r\n");
    // Reads return the raw 16-bit word, so -1 comes back as 0xFFFF.
    EXPECT_EQ(s.readOne(127), 0xFFFF);
}

// Every write the controller hears is reported with what became of it;
// reads and requests it does not hear are not writes.
TEST(RequestHandler, ReportsEveryWriteItHears) {
    Sim s;
    struct Case {
        std::string request;
        std::optional<sim::HeardWrite> write;
    };
    // Register 1 is in the live block and is refused as an address. Register 120 is the Modbus
    // address, where 0 is refused as a value. The read, the write to address 2 and the frame with
    // a bad LRC carry no write.
    const Case cases[] = {
        {writeRequest(1, 117, 3500), sim::HeardWrite{117, 3500, sim::ExceptionCode::None}},
        {writeRequest(1, 176, 0x1234), sim::HeardWrite{176, 0x1234, sim::ExceptionCode::None}},
        {writeRequest(1, 1, 100), sim::HeardWrite{1, 100, sim::ExceptionCode::IllegalDataAddress}},
        {writeRequest(1, 120, 0), sim::HeardWrite{120, 0, sim::ExceptionCode::IllegalDataValue}},
        {readRequest(1, 117, 1), std::nullopt},
        {writeRequest(2, 117, 1), std::nullopt},
        {":0106007500011F\r\n", std::nullopt},  // bad LRC
    };
    for (const Case& c : cases) {
        const sim::Exchange e = s.exchange(c.request);
        // The presence must match first, so the dereferences below run only for reported writes.
        ASSERT_EQ(e.write.has_value(), c.write.has_value()) << c.request;
        if (c.write) {
            EXPECT_EQ(e.write->reg, c.write->reg) << c.request;
            EXPECT_EQ(e.write->value, c.write->value) << c.request;
            EXPECT_EQ(e.write->result, c.write->result) << c.request;
        }
    }
}

TEST(RequestHandler, RefusedWritesChangeNothing) {
    const testsupport::TempRoot root;
    const std::string store = root.path() + "/store.dat";
    Sim s(options(28, store));
    // refuseWrites makes the handler answer writes to that register with the given exception code
    // instead of applying them.
    s.handler.refuseWrites(117, sim::ExceptionCode::IllegalDataValue);
    // The store command is refused with code 2, so the save below must not create the store file.
    s.handler.refuseWrites(sim::kSaveCommandRegister, static_cast<sim::ExceptionCode>(2));

    const sim::Exchange refused = s.exchange(writeRequest(1, 117, 1234));
    EXPECT_EQ(refused.outcome, Outcome::ExceptionReply);
    EXPECT_EQ(refused.reply.substr(0, 7), ":018603");
    // 4000 is the default max flow, so the refused 1234 left nothing behind, while the
    // neighbouring register 118 still takes writes.
    EXPECT_EQ(s.readOne(117), 4000);
    EXPECT_EQ(s.exchange(writeRequest(1, 118, 300)).outcome, Outcome::Answered);
    EXPECT_EQ(s.readOne(118), 300);

    const sim::Exchange save = s.exchange(writeRequest(1, sim::kSaveCommandRegister, 0x1234));
    EXPECT_EQ(save.reply.substr(0, 7), ":018602");
    EXPECT_FALSE(std::filesystem::exists(store)) << "a refused store command stored";
}

TEST(RequestHandler, AccelOffSwitchesTheSchedule) {
    Sim s;
    // The outcome is not checked here; the reads after the clock moves show whether the setting
    // took effect.
    s.exchange(writeRequest(1, sim::kAccelOffRegister, 1));
    // advanceTo moves the controller's clock so the schedule can react to the new setting before
    // it is read.
    s.controller.advanceTo(std::chrono::milliseconds(1000));
    EXPECT_EQ(s.readOne(sim::kSelectedSlopeRegister), 0);
    EXPECT_EQ(s.readOne(sim::kAccelOffStateRegister), 1);
    s.exchange(writeRequest(1, sim::kAccelOffRegister, 0));
    s.controller.advanceTo(std::chrono::milliseconds(2000));
    EXPECT_GE(s.readOne(sim::kSelectedSlopeRegister), 1);
    EXPECT_EQ(s.readOne(sim::kAccelOffRegister), 0);
}

TEST(RequestHandler, AddressChangeAnswersFromTheOldAddressThenTheNew) {
    Sim s;
    const std::string change = writeRequest(1, sim::kAddressRegister, 5);
    // The echo is the request addressed to 1, so the reply to the change still comes from the old
    // address.
    EXPECT_EQ(s.exchange(change).reply, change + "\r\n");
    EXPECT_EQ(s.exchange(readRequest(1, 0, 20)).outcome, Outcome::OtherAddress);
    EXPECT_EQ(s.exchange(readRequest(5, 0, 20)).outcome, Outcome::Answered);
    EXPECT_EQ(s.readOne(sim::kAddressRegister), 5);
    // An address the line cannot carry is refused and changes nothing.
    for (int bad : {0, 256}) {
        // Both values are refused with code 03 from address 5, and address() stays 5 afterwards.
        const auto e = s.exchange(writeRequest(5, sim::kAddressRegister, bad));
        EXPECT_EQ(e.reply.substr(0, 7), ":058603") << bad;
    }
    EXPECT_EQ(s.controller.address(), 5);
}

TEST(RequestHandler, StoreCommandKeepsSettingsForTheNextStart) {
    testsupport::TempRoot root;
    const std::string store = root.path() + "/valve.txt";
    {
        Sim s(options(28, store));
        s.exchange(writeRequest(1, sim::kMaxFlowRegister, 2500));
        s.exchange(writeRequest(1, sim::kAddressRegister, 9));
        // Writes only change memory; the file appears only on the store command.
        EXPECT_FALSE(std::filesystem::exists(store)) << "stored before the command";
        // The command goes to address 9 because the address write above has already taken effect.
        const std::string save = writeRequest(9, sim::kSaveCommandRegister, 0x1234);
        EXPECT_EQ(s.exchange(save).reply, save + "\r\n");
        EXPECT_EQ(s.readOne(sim::kSaveCommandRegister), 0);  // a command, not a setting
    }
    Sim restarted(options(28, store));
    // loadedFromStore reports that the new controller took its settings from the file.
    EXPECT_TRUE(restarted.controller.loadedFromStore());
    EXPECT_EQ(restarted.controller.address(), 9);
    EXPECT_EQ(restarted.readOne(sim::kMaxFlowRegister), 2500);
    // A version with the short block loads the part it has.
    Sim older(options(25, store));
    // A version-25 controller keeps its 76-word block and still takes register 117 from the longer
    // saved file.
    EXPECT_EQ(older.controller.settingsWordCount(), 76);
    EXPECT_EQ(older.readOne(sim::kMaxFlowRegister), 2500);
    // The address given at start wins over the stored one.
    sim::ControllerOptions told = options(28, store);
    told.address = 3;
    EXPECT_EQ(sim::Controller(told).address(), 3);
}

TEST(RequestHandler, StoreCommandWorksBelowVersion26AndReportsFailure) {
    testsupport::TempRoot root;
    Sim s(options(25, root.path() + "/valve.txt"));
    const std::string save = writeRequest(1, sim::kSaveCommandRegister, 0x1234);
    // At version 25 the store command is still accepted and writes the file.
    EXPECT_EQ(s.exchange(save).outcome, Outcome::Answered);
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/valve.txt"));
    // 176 is no setting there: other values are refused.
    EXPECT_EQ(s.exchange(writeRequest(1, 176, 1)).reply.substr(0, 7), ":018603");

    Sim unwritable(options(28, root.path() + "/missing-folder/valve.txt"));
    // A path whose folder does not exist makes the command fail with exception code 04.
    EXPECT_EQ(unwritable.exchange(save).reply.substr(0, 7), ":018604");
    // Without a store file the command is carried out in memory.
    EXPECT_EQ(Sim().exchange(save).outcome, Outcome::Answered);
}

TEST(RequestHandler, RequestsItDoesNotAnswer) {
    Sim s;
    std::string badLrc = readRequest(1, 0, 20);
    // Index 13 is the first LRC digit, after the colon and 12 data digits.
    badLrc[13] = 'F';  // :010300000014F8
    struct Case {
        std::string bytes;
        Outcome outcome;
    };
    const Case cases[] = {
        {readRequest(2, 0, 20), Outcome::OtherAddress},
        {readRequest(0, 0, 20), Outcome::OtherAddress},
        {writeRequest(2, 117, 1), Outcome::OtherAddress},
        {badLrc, Outcome::BadLrc},
        {":0103000014\n\r", Outcome::Malformed},      // cut short by its line end
        {":0103000G0014E8\n\r", Outcome::Malformed},  // a stray character
    };
    for (const Case& c : cases) {
        const sim::Exchange e = s.exchange(c.bytes);
        EXPECT_EQ(e.outcome, c.outcome) << c.bytes;
        // None of these outcomes sends any bytes back.
        EXPECT_TRUE(e.reply.empty()) << c.bytes;
    }
    EXPECT_EQ(s.readOne(117), 4000);  // the foreign write changed nothing
}

TEST(RequestHandler, ExceptionReplies) {
    Sim s;
    struct Case {
        std::string bytes;
        std::string start;  // address, function | 0x80, code
    };
    // The first case uses function 0x10, which is not supported, so it is refused with code 01 on
    // 0x90.
    const Case cases[] = {
        {":01100064000102000583\r\n", ":019001"},  // write multiple: unsupported
        {readRequest(1, 0, 0), ":018303"},         // no registers
        {readRequest(1, 100, 126), ":018303"},     // more than a reply carries
        {readRequest(1, 15, 10), ":018302"},       // runs past the live block
        {readRequest(1, 50, 2), ":018302"},        // between the blocks
        {writeRequest(1, 1, 100), ":018602"},      // live values are read-only
        {writeRequest(1, 220, 1), ":018602"},      // past the settings block
    };
    for (const Case& c : cases) {
        const sim::Exchange e = s.exchange(c.bytes);
        EXPECT_EQ(e.outcome, Outcome::ExceptionReply) << c.bytes;
        EXPECT_EQ(e.reply.substr(0, 7), c.start) << c.bytes;
        // Every exception reply is a colon, 8 digits (address, function, code and LRC) and CR LF,
        // so 1 + 8 + 2 = 11 characters.
        EXPECT_EQ(e.reply.size(), 11u) << c.bytes;
    }
}

TEST(RequestHandler, FramingOnTheWire) {
    const std::string read = readRequest(1, 0, 20);  // ends LF CR
    // The first 15 characters are the colon and 14 digits, so this is the same read ended by CR
    // LF.
    const std::string readCrLf = read.substr(0, 15) + "\r\n";
    const std::string write = writeRequest(1, 117, 3000);  // no line end at all
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t replies;
    };
    // The cases show that a SUB byte before or inside a frame does not break it, that an
    // unfinished frame does not stop the whole one after it, and that lower-case hex digits are
    // accepted.
    const Case cases[] = {
        {"SUB before a read", "\x1A" + read, 1},
        {"SUB inside a read", read.substr(0, 6) + "\x1A" + read.substr(6), 1},
        {"LF CR then CR LF", read + readCrLf, 2},
        {"write with no line end", write, 1},
        {"write then read at once", write + read, 2},
        {"noise before a read", std::string("\x00\xFF#", 3) + read, 1},
        {"an unfinished request then a whole one", ":0103\x1A" + read, 1},
        {"lower-case digits", ":01060075000b79", 1},
    };
    for (const Case& c : cases) {
        // A fresh Sim per case keeps a partial frame from one case out of the next.
        Sim s;
        std::size_t answered = 0;
        for (const auto& e : s.handler.receive(c.bytes)) {
            // Only Answered outcomes count, so ignored noise or extra line ends cannot raise the
            // total.
            answered += e.outcome == Outcome::Answered ? 1 : 0;
        }
        EXPECT_EQ(answered, c.replies) << c.what;
    }
}

TEST(RequestHandler, RequestSplitAcrossReads) {
    Sim s;
    // SUB plus the 17-character read is 18 bytes. The loop feeds bytes 0 to 14: the SUB, the colon
    // and 13 digits.
    const std::string request = "\x1A" + readRequest(1, 100, 120);
    for (std::size_t i = 0; i + 3 < request.size(); ++i) {
        // No single byte before the last digit may complete anything, so the handler must keep the
        // partial frame between calls.
        EXPECT_TRUE(s.handler.receive(request.substr(i, 1)).empty()) << i;
    }
    // The 14th digit completes it; the line end that follows is ignored.
    const auto exchanges = s.handler.receive(request.substr(request.size() - 3, 1));
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(replyWords(exchanges[0].reply).size(), 120u);
    // The LF CR after the already completed frame produces no further Exchange.
    EXPECT_TRUE(s.handler.receive("\n\r").empty());
}

}  // namespace
