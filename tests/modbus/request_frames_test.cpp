/*
 * Checks the Modbus ASCII request builders character for character, each frame closed by its LRC.
 * A read request is written into the caller's buffer as ':', seven bytes in hex and LF CR. A write
 * request comes back as a 15-character string with no line end. A field that cannot fit makes a
 * read return -1 with an empty buffer and a write return an empty string.
 */
#include "modbus/request_frames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ReadCase {
    int address, start, count;
    std::string frame;
};

class ReadRequestFrames : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRequestFrames, MatchByteForByte) {
    const ReadCase& c = GetParam();
    // 17 frame characters plus the terminating NUL.
    char out[18];
    ASSERT_EQ(modbus::buildReadRequest(c.address, c.start, c.count, out), 0);
    EXPECT_EQ(std::string(out), c.frame);
    EXPECT_EQ(std::string(out).size(), 17u);
}

// First row's LRC: 01+03+00+00+00+14 = 0x18, so 0x100 − 0x18 = E8. With start 0xFC and count 0 the
// sum is exactly 0x100, so the LRC is 00.
INSTANTIATE_TEST_SUITE_P(
    Examples, ReadRequestFrames,
    ::testing::Values(ReadCase{1, 0, 20, ":010300000014E8\n\r"},     // live block
                      ReadCase{1, 100, 76, ":01030064004C4C\n\r"},   // settings, 76 words
                      ReadCase{1, 100, 120, ":01030064007820\n\r"},  // 120 words
                      ReadCase{1, 0xFC, 0, ":010300FC000000\n\r"},   // LRC 0 prints as 00
                      ReadCase{255, 0xFFFF, 0xFFFF, ":FF03FFFFFFFF02\n\r"},
                      ReadCase{0, 0, 1, ":000300000001FC\n\r"}));

// LF comes before CR here, with the NUL right after.
TEST(ReadRequestFrame, EndsWithLineFeedThenCarriageReturn) {
    char out[18];
    modbus::buildReadRequest(1, 0, 20, out);
    EXPECT_EQ(out[15], '\n');
    EXPECT_EQ(out[16], '\r');
    EXPECT_EQ(out[17], '\0');
}

struct WriteCase {
    int address, reg, value;
    std::string frame;
};

class WriteRequestFrames : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteRequestFrames, MatchByteForByteWithNoLineEnd) {
    const WriteCase& c = GetParam();
    const std::string frame = modbus::buildWriteRequest(c.address, c.reg, c.value);
    EXPECT_EQ(frame, c.frame);
    EXPECT_EQ(frame.size(), 15u);
}

// -32768 goes out as 8000: 01+06+00+7E+80+00 = 0x105, so the LRC is 0x100 − 0x05 = FB.
INSTANTIATE_TEST_SUITE_P(Examples, WriteRequestFrames,
                         ::testing::Values(WriteCase{1, 176, 0x1234,
                                                     ":010600B0123403"},  // the store command
                                           WriteCase{1, 135, 1, ":01060087000171"},
                                           // -1 and 65535 are the same register bits
                                           WriteCase{1, 120, 65535, ":01060078FFFF83"},
                                           WriteCase{1, 120, -1, ":01060078FFFF83"},
                                           WriteCase{1, 126, -32768, ":0106007E8000FB"}));

// The ranges shown are address 0 to 255, start register up to 0xFFFF, and value −32768 to 65535. A
// refused read still overwrites the buffer with an empty string.
TEST(RequestFrames, RefuseWhatCannotBeSentExactly) {
    // An address above 255 would print three digits; a value beyond 16 bits
    // would lose its high bits on the way to the valve.
    char out[18] = "unchanged";
    EXPECT_EQ(modbus::buildReadRequest(256, 0, 20, out), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(modbus::buildReadRequest(-1, 0, 20, out), -1);
    EXPECT_EQ(modbus::buildReadRequest(1, 70000, 20, out), -1);
    EXPECT_EQ(modbus::buildWriteRequest(256, 176, 1), "");
    EXPECT_EQ(modbus::buildWriteRequest(-5, 176, 1), "");
    EXPECT_EQ(modbus::buildWriteRequest(1, 176, 65536), "");
    EXPECT_EQ(modbus::buildWriteRequest(1, 176, 70000), "");
    EXPECT_EQ(modbus::buildWriteRequest(1, 176, -32769), "");
    EXPECT_EQ(modbus::buildWriteRequest(1, -1, 0).size(), 15u);  // register 0xFFFF is a number
}

}  // namespace
