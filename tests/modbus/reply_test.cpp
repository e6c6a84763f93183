// Reply collection, validation and parsing, fed the way the wire delivers
// lines: whole, in two pieces, and one byte at a time, with noise around.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "modbus/lrc.h"
#include "modbus/reply_collector.h"
#include "modbus/reply_frames.h"
#include "modbus/reply_parser.h"
#include "modbus/reply_validation.h"

namespace {

using modbus::ReplyFault;
using modbus::WordList;

// A stream source that hands out its data in the given pieces, one piece per
// refill, and then reports end of data, as the port does.
class PiecewiseBuf : public std::streambuf {
  public:
    // setg points into these strings, so the vector must not change while the stream reads.
    explicit PiecewiseBuf(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}

  protected:
    // Each refill exposes the next piece as the whole get area, and an empty piece is skipped by
    // calling again. When the pieces run out it returns EOF, which puts the istream into
    // end-of-data just as the port does.
    int_type underflow() override {
        if (next_ == pieces_.size()) {
            return traits_type::eof();
        }
        std::string& piece = pieces_[next_++];
        setg(piece.data(), piece.data(), piece.data() + piece.size());
        return piece.empty() ? underflow() : traits_type::to_int_type(piece[0]);
    }

  private:
    std::vector<std::string> pieces_;
    std::size_t next_ = 0;
};

std::vector<std::string> splitInto(const std::string& line, std::size_t pieceSize) {
    std::vector<std::string> pieces;
    for (std::size_t pos = 0; pos < line.size(); pos += pieceSize) {
        pieces.push_back(line.substr(pos, pieceSize));
    }
    return pieces;
}

// Reads one reply from a stream fed piece by piece. The EOF expectation shows that collection
// reads until the data runs out rather than stopping at the first line end.
modbus::ReplyText collect(std::vector<std::string> pieces) {
    PiecewiseBuf buf(std::move(pieces));
    std::istream in(&buf);
    modbus::ReplyText text;
    modbus::collectReply(in, text);
    EXPECT_TRUE(in.eof()) << "collection ends in the end-of-data state";
    return text;
}

// A well-formed reply line with its LRC and a CR LF line end.
std::string line(const std::vector<std::uint8_t>& bytes) {
    return modbus::replyLine(bytes);
}

std::string readReply(int address, const std::vector<int>& words) {
    return modbus::readReplyLine(address, words);
}

// The step of 547 makes the hex digits vary across the block, and the mask keeps each word within
// 16 bits.
std::vector<int> ramp(int count) {
    std::vector<int> words;
    for (int i = 0; i < count; ++i) {
        words.push_back((i * 547) & 0xFFFF);
    }
    return words;
}

WordList asWords(const std::vector<int>& words) {
    return WordList(words.begin(), words.end());
}

struct ReplyCase {
    const char* name;
    std::string wire;
    ReplyFault fault;
    WordList words;  // when accepted
};

// In the worked example, bytes 01 03 04 00 01 FF FF sum to 0x207; negating the low byte 07 gives
// the LRC F9, and the data digits read as 1 and 65535. Other rows show that noise before ':',
// lower-case digits and either line-end order are accepted, that only the last collected line is
// judged, and that an overlong line is dropped once a new line follows.
std::vector<ReplyCase> replyCases() {
    const std::string good = ":0103040001FFFFF9\r\n";
    return {
        {"WorkedExample", good, ReplyFault::None, {1, 65535}},
        {"NoiseBeforeColon", "\x13?zz 7F" + good, ReplyFault::None, {1, 65535}},
        {"LowerCaseDigits", ":0103040001fffff9\r\n", ReplyFault::None, {1, 65535}},
        {"LfCrLineEnd", ":0103040001FFFFF9\n\r", ReplyFault::None, {1, 65535}},
        {"OnlyTheLastLineCounts", ":0103040001FF" + good, ReplyFault::None, {1, 65535}},
        {"LiveBlock", readReply(1, ramp(20)), ReplyFault::None, asWords(ramp(20))},
        {"SettingsBlock76", readReply(1, ramp(76)), ReplyFault::None, asWords(ramp(76))},
        {"SettingsBlock120", readReply(1, ramp(120)), ReplyFault::None, asWords(ramp(120))},
        {"NoDataWords", line({1, 3, 0}), ReplyFault::None, {}},
        {"NothingWaiting", "", ReplyFault::Empty, {}},
        {"OnlyNoise", "\r\n\x01zz", ReplyFault::Empty, {}},
        {"BadChecksum", ":0103040001FFFFF8\r\n", ReplyFault::BadLrc, {}},
        {"OneDigitCorrupted", ":0103040001FEFFF9\r\n", ReplyFault::BadLrc, {}},
        {"CutOffLine", ":0103040001FF", ReplyFault::BadLrc, {}},
        {"OddDigitCount", ":0103040001FFFFF\r\n", ReplyFault::Malformed, {}},
        {"TooShort", ":0103FC\r\n", ReplyFault::Malformed, {}},
        {"OtherDevice", readReply(2, {1, 2}), ReplyFault::WrongAddress, {}},
        {"ExceptionReply", line({1, 0x83, 2}), ReplyFault::ExceptionReply, {}},
        {"WriteEchoInsteadOfRead", ":010600B0123403\r\n", ReplyFault::WrongFunction, {}},
        {"OtherFunction", line({1, 4, 2, 0, 1}), ReplyFault::WrongFunction, {}},
        {"ByteCountTooLarge", line({1, 3, 6, 0, 1, 0, 2}), ReplyFault::ByteCountMismatch, {}},
        {"ByteCountTooSmall", line({1, 3, 2, 0, 1, 0, 2}), ReplyFault::ByteCountMismatch, {}},
        {"OddByteCount", line({1, 3, 3, 0, 1, 2}), ReplyFault::ByteCountMismatch, {}},
        {"Overlong", ":" + std::string(600, '0') + "\r\n", ReplyFault::Overlong, {}},
        {"OverlongThenGoodLine", ":" + std::string(900, 'A') + good, ReplyFault::None, {1, 65535}},
    };
}

enum class Feed { Whole, TwoPieces, ByteByByte };

class ReplyLines : public ::testing::TestWithParam<std::tuple<ReplyCase, Feed>> {};

// Each row is fed whole, in halves and byte by byte, and must give the same fault every time.
// Accepted replies give their words with a byte count of two per word, and a rejected reply bumps
// only its own counter.
TEST_P(ReplyLines, AreAcceptedOrRejectedTheSameHoweverTheyArrive) {
    const auto& [c, feed] = GetParam();
    std::vector<std::string> pieces;
    switch (feed) {
        case Feed::Whole:
            pieces = {c.wire};
            break;
        case Feed::TwoPieces:
            pieces = {c.wire.substr(0, c.wire.size() / 2), c.wire.substr(c.wire.size() / 2)};
            break;
        case Feed::ByteByByte:
            pieces = splitInto(c.wire, 1);
            break;
    }
    const modbus::ReplyText text = collect(pieces);
    // Collected text never grows past its capacity, even for the 600- and 900-digit lines.
    EXPECT_LE(text.size(), modbus::ReplyText::kCapacity);

    modbus::RejectionCounters rejections;
    const auto reply = modbus::acceptReadReply(text, 1, rejections);
    EXPECT_EQ(modbus::checkReadReply(text, 1).fault, c.fault);
    if (c.fault == ReplyFault::None) {
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->words, c.words);
        EXPECT_EQ(reply->byteCount, static_cast<int>(c.words.size() * 2));
        EXPECT_EQ(rejections.total(), 0u);
    } else {
        EXPECT_FALSE(reply.has_value());
        EXPECT_EQ(rejections.of(c.fault), 1u);
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<ReplyCase, Feed>>& info) {
    // Indexed by the Feed value, so this list must stay in the enum's order.
    static const char* const kFeeds[] = {"Whole", "TwoPieces", "ByteByByte"};
    return std::string(std::get<0>(info.param).name) + "_" +
           kFeeds[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Table, ReplyLines,
                         ::testing::Combine(::testing::ValuesIn(replyCases()),
                                            ::testing::Values(Feed::Whole, Feed::TwoPieces,
                                                              Feed::ByteByByte)),
                         caseName);

TEST(ReplyCollection, ALineSplitAcrossTwoCollectionsIsNotStored) {
    // The first collection ends where the data ran out; the second starts
    // afresh with the rest of the line, which has no ":" and fails its checks.
    modbus::RejectionCounters rejections;
    const std::string wire = readReply(1, ramp(20));
    const modbus::ReplyText first = collect({wire.substr(0, 30)});
    const modbus::ReplyText second = collect({wire.substr(30)});
    EXPECT_FALSE(modbus::acceptReadReply(first, 1, rejections));
    EXPECT_FALSE(modbus::acceptReadReply(second, 1, rejections));
    EXPECT_EQ(rejections.total(), 2u);
}

// replacing the buffer with str() leaves eofbit set, so the second call returns empty text. The
// new line is read only after clear().
TEST(ReplyCollection, NeedsTheStreamClearedBeforeTheNextCollection) {
    std::istringstream in(":0103040001FFFFF9\r\n");
    modbus::ReplyText text;
    modbus::collectReply(in, text);
    EXPECT_EQ(text.digits(), "0103040001FFFFF9");
    in.str(":0103040002FFFFF8\r\n");
    modbus::collectReply(in, text);
    EXPECT_TRUE(text.empty()) << "a stream left in end-of-data yields nothing";
    in.clear();
    modbus::collectReply(in, text);
    EXPECT_EQ(text.digits(), "0103040002FFFFF8");
}

// The unchecked word reading that accepted replies go through.
TEST(ReplyLines, AreBuiltAsTheControllerSendsThem) {
    // LRC worked: 01+06+00+B0+12+34 = 0xFD, so 0x100 − 0xFD = 03. For 01 FF the sum is 0x100,
    // whose low byte 0 stays 0.
    EXPECT_EQ(line({0x01, 0x06, 0x00, 0xB0, 0x12, 0x34}), ":010600B0123403\r\n");
    EXPECT_EQ(line({0x01, 0xFF}), ":01FF00\r\n");  // an LRC of 0
    EXPECT_EQ(readReply(1, {1, 65535}), ":0103040001FFFFF9\r\n");
    // -1 goes out as the 16-bit pattern FFFF, and 01+03+02+FF+FF = 0x204 gives the LRC FC.
    EXPECT_EQ(readReply(1, {-1}), ":010302FFFFFC\r\n");
}

TEST(ReplyParsing, ReadsFourDigitWordsBetweenHeaderAndLrc) {
    // Six header digits (address, function, byte count) come first and the last two are the LRC.
    // Empty or too-short input gives no words rather than an error.
    EXPECT_EQ(modbus::parseReadReply("0103040001FFFFF9"), (WordList{1, 65535}));
    EXPECT_EQ(modbus::parseReadReply(""), WordList{});
    EXPECT_EQ(modbus::parseWriteEcho(""), WordList{});
    EXPECT_EQ(modbus::parseReadReply("0"), WordList{});
    // Data digits not a multiple of four: the last word runs into the LRC.
    EXPECT_EQ(modbus::parseReadReply("01030400012AF9"), (WordList{1, 0x2AF9}));
    // A write echo has a four-digit header, then register 0x00B0 = 176 and value 0x1234.
    EXPECT_EQ(modbus::parseWriteEcho("010600B0123403"), (WordList{176, 0x1234}));
}

// Four faults are added but total() reports 3, so an Empty line appears in the summary yet is left
// out of the total.
TEST(RejectionCounters, SummariseEachKindSeen) {
    modbus::RejectionCounters counters;
    EXPECT_EQ(counters.summary(), "none");
    counters.add(ReplyFault::BadLrc);
    counters.add(ReplyFault::BadLrc);
    counters.add(ReplyFault::ExceptionReply);
    counters.add(ReplyFault::Empty);
    EXPECT_EQ(counters.total(), 3u);
    EXPECT_EQ(counters.summary(), "empty line 1, bad checksum 2, exception reply 1");
}

}  // namespace
