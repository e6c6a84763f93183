/*
 * Checks the register map, the parsing of typed values and the write run that sends settings words
 * to a valve. The map ties each settings word to a register (100 plus the word), a name, a kind
 * that decides the accepted range and the smallest valve word count that has it. Typed text
 * becomes a value only through the parser for that kind, and a WriteRun is driven by calling
 * next(), then confirmed() or failed() for each step, with the store command sent last.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settings/register_map.h"
#include "settings/value_text.h"
#include "settings/write_run.h"

namespace {

using settings::WordKind;

// The display order lists 68 distinct words, and each has its own control id, so lookups work in
// both directions.
TEST(RegisterMap, SixtyEightFieldsInDisplayOrderWithTheirOwnControls) {
    const auto& order = settings::calibrationFieldWords();
    ASSERT_EQ(order.size(), 68u);
    EXPECT_STREQ(settings::wordInfo(order.front()).field->key, "sActOffset");
    EXPECT_STREQ(settings::wordInfo(order[3]).field->key, "sMinDP");
    EXPECT_STREQ(settings::wordInfo(order.back()).field->key, "sLightOff");
    // Collecting into sets drops duplicates, so a size of 68 for both sets proves that no word and
    // no control id is repeated.
    std::set<int> words(order.begin(), order.end());
    std::set<int> controls;
    for (const int w : order) {
        controls.insert(settings::wordInfo(w).field->controlId);
    }
    EXPECT_EQ(words.size(), 68u);
    EXPECT_EQ(controls.size(), 68u);
    EXPECT_EQ(settings::wordOfControlId(164), 16);   // Actuator Offset
    EXPECT_EQ(settings::wordOfControlId(196), 117);  // PID Flow / Derivative
}

// minWordCount gives the three valve sizes, 76, 81 and 120 words. A word belongs to a valve's set
// only when that valve has at least minWordCount words.
TEST(RegisterMap, NamesRegistersKindsAndSets) {
    struct Case {
        int word;
        const char* name;
        WordKind kind;
        int minWordCount;
    };
    const Case cases[] = {
        {0, "stroke_gain", WordKind::Unsigned, 76},
        {19, "serial_number", WordKind::Unsigned, 76},
        {26, "accel_slope_1", WordKind::Signed, 76},
        {31, "offset3", WordKind::Signed, 76},
        {32, "lightoff", WordKind::UnsignedAcceptingMinus, 76},
        {34, "dampening", WordKind::UnsignedAcceptingMinus, 76},
        {35, "accel_off", WordKind::Unsigned, 76},
        {76, "save_data_command", WordKind::Unsigned, 81},
        {80, "test_rate", WordKind::Unsigned, 81},
        {81, "flow_count5", WordKind::Unsigned, 120},
        {119, "spare1", WordKind::Unsigned, 120},
    };
    for (const Case& c : cases) {
        const auto& info = settings::wordInfo(c.word);
        EXPECT_STREQ(info.name, c.name);
        // The register is the word plus 100, so serial_number, word 19, sits at register 119.
        EXPECT_EQ(info.reg(), 100 + c.word);
        EXPECT_EQ(info.kind, c.kind) << c.name;
        EXPECT_EQ(info.minWordCount, c.minWordCount) << c.name;
        EXPECT_EQ(settings::wordOfName(c.name), c.word);
        // Only words with a minWordCount of 76 are in the 76-word set. Words 76 and up need a
        // larger valve.
        EXPECT_EQ(settings::wordInSet(c.word, 76), c.minWordCount == 76) << c.name;
    }
    EXPECT_EQ(settings::kSaveDataRegister, 176);
    // Registers 100 to 219 cover words 0 to 119. Register 99 lies below the map and 220 lies one
    // past its end.
    EXPECT_FALSE(settings::wordOfRegister(99));
    EXPECT_FALSE(settings::wordOfRegister(220));
    // A set of 120 words runs from 0 to 119, so word 120 and any negative word are outside it.
    EXPECT_FALSE(settings::wordInSet(120, 120));
    EXPECT_FALSE(settings::wordInSet(-1, 120));
}

// Signed words show a 16-bit pattern as its two's-complement value, for example 65436 = 65536 -
// 100 gives -100. An int that is already negative passes through unchanged.
TEST(RegisterMap, SignedWordsShowSignExtended) {
    EXPECT_EQ(settings::shownValue(27, 65436), -100);  // offset1
    EXPECT_EQ(settings::shownValue(26, 65535), -1);
    EXPECT_EQ(settings::shownValue(26, -1), -1);
    EXPECT_EQ(settings::shownValue(26, 32767), 32767);
    // An UnsignedAcceptingMinus word (lightoff) and an Unsigned word (17) both show the raw
    // pattern.
    EXPECT_EQ(settings::shownValue(32, 65535), 65535) << "lightoff shows unsigned";
    EXPECT_EQ(settings::shownValue(17, 65535), 65535);
}

// The parser accepts exactly one decimal number, with blanks allowed around it. A plus sign, hex,
// trailing text and a second number are all refused. Ranges: Unsigned 0..65535, Signed
// -32768..32767, UnsignedAcceptingMinus -32768..65535. Digits too long for any integer are refused
// instead of wrapping.
TEST(ValueText, TextBecomesAValueOnlyWhenItIsExactlyOneInRange) {
    struct Case {
        const char* text;
        WordKind kind;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"0", WordKind::Unsigned, 0},
        {"65535", WordKind::Unsigned, 65535},
        {"  42 ", WordKind::Unsigned, 42},
        {"", WordKind::Unsigned, std::nullopt},
        {"   ", WordKind::Unsigned, std::nullopt},
        {"abc", WordKind::Unsigned, std::nullopt},
        {"12abc", WordKind::Unsigned, std::nullopt},
        {"1 2", WordKind::Unsigned, std::nullopt},
        {"+5", WordKind::Unsigned, std::nullopt},
        {"0x10", WordKind::Unsigned, std::nullopt},
        {"70000", WordKind::Unsigned, std::nullopt},
        {"65536", WordKind::Unsigned, std::nullopt},
        {"-5", WordKind::Unsigned, std::nullopt},
        {"99999999999999999999", WordKind::Unsigned, std::nullopt},
        {"-1", WordKind::Signed, -1},
        {"-32768", WordKind::Signed, -32768},
        {"32767", WordKind::Signed, 32767},
        {"32768", WordKind::Signed, std::nullopt},
        {"-32769", WordKind::Signed, std::nullopt},
        {"-", WordKind::Signed, std::nullopt},
        {"--1", WordKind::Signed, std::nullopt},
        {"-32768", WordKind::UnsignedAcceptingMinus, -32768},
        {"65535", WordKind::UnsignedAcceptingMinus, 65535},
        {"-40", WordKind::UnsignedAcceptingMinus, -40},
        {"65536", WordKind::UnsignedAcceptingMinus, std::nullopt},
    };
    for (const Case& c : cases) {
        const settings::ParsedValue parsed = settings::parseValueText(c.text, c.kind);
        EXPECT_EQ(parsed.value, c.value) << '"' << c.text << '"';
        // A refusal text is present exactly when no value is produced.
        EXPECT_EQ(parsed.refusal.empty(), c.value.has_value()) << '"' << c.text << '"';
    }
    // The refusal says why: a minus sign on an unsigned word, or the allowed range.
    EXPECT_NE(settings::parseValueText("-5", WordKind::Unsigned).refusal.find("minus"),
              std::string::npos);
    EXPECT_NE(settings::parseValueText("70000", WordKind::Unsigned).refusal.find("0 to 65535"),
              std::string::npos);
    // parseWordText takes the kind from the word, so the same "-100" is accepted for word 27 and
    // refused for word 17.
    EXPECT_EQ(settings::parseWordText(27, "-100").value, -100) << "offset1 is signed";
    EXPECT_FALSE(settings::parseWordText(17, "-100")) << "max_flow is unsigned";
    // A negative value is sent as its 16-bit pattern, so -1 becomes 0xFFFF.
    EXPECT_EQ(settings::registerPattern(-1), 0xFFFF);
}

// The store command sits in the image at word 76. A 76-word valve has no word 76, so all 76 words
// are listed. For the 81- and 120-word sizes, word 76 is left out: 81 gives 80 words.
TEST(WriteRun, AWholeImageNeverCarriesTheStoreCommandAsData) {
    settings::SettingsImage image{};
    image[76] = settings::kStoreCommand;
    for (const int count : {76, 81, 120}) {
        const auto words = settings::wholeImageWords(image, count);
        EXPECT_EQ(static_cast<int>(words.size()), count == 76 ? 76 : count - 1);
        for (const auto& w : words) {
            EXPECT_NE(w.word, settings::word::kSaveDataCommand);
        }
    }
    // Asking a run to write word 76 directly is refused as a store command, and a refused run has
    // no step to send.
    const settings::WriteRun refused({{76, 0x1234}}, 120, true);
    EXPECT_NE(refused.refusal().find("store command"), std::string::npos);
    EXPECT_FALSE(refused.next());
    // The run also refuses a word beyond the valve's count and a value outside the word's range.
    EXPECT_FALSE(settings::WriteRun({{100, 1}}, 76, true).refusal().empty())
        << "a word the valve does not have";
    EXPECT_FALSE(settings::WriteRun({{17, 70000}}, 120, true).refusal().empty());
    // For a signed word, both the pattern read from the valve (65436) and the typed value (-100)
    // pass the range check.
    EXPECT_TRUE(settings::WriteRun({{27, 65436}, {27, -100}}, 120, true).refusal().empty())
        << "a signed word may hold its read pattern or its typed value";
}

// A run hands out one step per next() call and waits for confirmed() or failed() before moving on.
// One failure ends the run without the store step.
TEST(WriteRun, StopsAtTheFirstFailureAndStoresOnlyAfterEveryWord) {
    settings::WriteRun run({{0, 1}, {1, 2}, {2, 3}}, 120, true);
    ASSERT_TRUE(run.refusal().empty());
    EXPECT_EQ(run.next()->reg, 100);
    run.confirmed();
    EXPECT_EQ(run.next()->reg, 101);
    // Word 0 was confirmed and word 1 failed, so the failure text counts 1 of 3 and names the
    // failed word and register with the reason.
    run.failed("no reply within 1000 ms");
    EXPECT_FALSE(run.next()) << "nothing more is sent, the store command least of all";
    EXPECT_FALSE(run.succeeded());
    EXPECT_EQ(run.failureText(),
              "1 of 3 written, not stored. LVDT Offset (register 101) failed: no reply within "
              "1000 ms.");

    // Once every word is confirmed, next() returns the store step: register 176 with value 0x1234.
    settings::WriteRun whole({{0, 1}}, 120, true);
    whole.confirmed();
    const auto store = whole.next();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->store);
    EXPECT_EQ(store->reg, 176);
    EXPECT_EQ(store->value, 0x1234);
    // Confirming the store step is what makes the run succeed and marks the store as confirmed.
    whole.confirmed();
    EXPECT_TRUE(whole.succeeded());
    EXPECT_TRUE(whole.storeConfirmed());
}

}  // namespace
