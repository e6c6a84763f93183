// The pure logic under the settings editors: which field texts become
// writes, the register list's rows and the check that an image belongs to
// the valve on the line.
#include "settings/field_ledger.h"

#include <gtest/gtest.h>

#include "settings/register_list.h"
#include "settings/register_map.h"

namespace {

using settings::FieldCommit;
using settings::FieldLedger;
using Action = FieldCommit::Action;

// The image starts all zero, and only the listed words are set. Each word number must lie inside
// the image's size.
settings::SettingsImage imageWith(std::initializer_list<std::pair<int, std::int32_t>> words) {
    settings::SettingsImage image{};
    for (auto [word, value] : words) {
        image[static_cast<std::size_t>(word)] = value;
    }
    return image;
}

TEST(FieldLedger, WritesAValidTextThatDiffersFromTheNewestValue) {
    // The second argument here is 76. With that ledger, word 117 and word 76 both come back as
    // Nothing rather than Refuse, as the last two cases show.
    FieldLedger ledger(imageWith({{17, 4000}, {31, 65386}, {33, 20}}), 76);
    struct Case {
        int word;
        const char* text;
        Action action;
        std::int32_t value;
    };
    // Texts are trimmed before comparing, so " 4000 " matches the stored 4000. Unsigned words
    // accept only whole numbers from 0 to 65535, which rules out "4e3" and "1.5". Word 31 is
    // signed, so the stored 65386 compares equal to "-150", and 40000 falls outside its range. A
    // signed write such as "-5" carries the negative value itself.
    const Case cases[] = {
        {17, "4000", Action::Nothing, 0},
        {17, " 4000 ", Action::Nothing, 0},
        {17, "4100", Action::Write, 4100},
        {17, "0", Action::Write, 0},
        {17, "65535", Action::Write, 65535},
        // A field cleared to be retyped is not a value: nothing is sent.
        {17, "", Action::Refuse, 0},
        {17, "-1", Action::Refuse, 0},
        {17, "70000", Action::Refuse, 0},
        {17, "4e3", Action::Refuse, 0},
        {17, "1.5", Action::Refuse, 0},
        // Signed words: the valve's 65386 is the -150 the field shows.
        {31, "-150", Action::Nothing, 0},
        {31, "-151", Action::Write, -151},
        {31, "40000", Action::Refuse, 0},
        {33, "-5", Action::Write, -5},
        // Words the valve does not have, and the store command word.
        {117, "5", Action::Nothing, 0},
        {76, "4660", Action::Nothing, 0},
    };
    for (const Case& c : cases) {
        // The value is checked only for writes. For Nothing and Refuse, only the action matters.
        const FieldCommit commit = ledger.commit(c.word, c.text);
        EXPECT_EQ(commit.action, c.action) << c.word << " \"" << c.text << "\"";
        if (c.action == Action::Write) {
            EXPECT_EQ(commit.value, c.value) << c.text;
        }
        // Every refusal text must say that nothing was sent, whatever the reason.
        if (c.action == Action::Refuse) {
            EXPECT_NE(commit.refusal.find("Nothing was sent."), std::string::npos)
                << commit.refusal;
        }
    }
    // Reading back the confirmed text of a signed word shows the signed form, not the stored
    // 65386.
    EXPECT_EQ(ledger.confirmedText(31), "-150");
}

// A commit is compared against the newest value, which includes a request still awaiting its
// reply. So "4100" is Nothing while 4100 is pending, yet "4000" is written although it equals the
// confirmed value.
TEST(FieldLedger, ASecondEditOfTheSameFieldIsWrittenAndAFailureForgetsTheRequest) {
    FieldLedger ledger(imageWith({{17, 4000}}), 120);
    ledger.requested(17, 4100);
    EXPECT_EQ(ledger.commit(17, "4100").action, Action::Nothing) << "already on its way";
    EXPECT_EQ(ledger.commit(17, "4000").action, Action::Write) << "back to the old value";
    // Confirmation clears the pending mark and moves the confirmed value to 4100. After that, a
    // later edit of the same field is written as usual.
    ledger.confirmed(17, 4100);
    EXPECT_FALSE(ledger.pending(17));
    EXPECT_EQ(ledger.confirmedValue(17), 4100);
    EXPECT_EQ(ledger.commit(17, "4200").value, 4200) << "the second edit of one field";

    // Two requests for one word are tracked separately. Failing 4200 leaves 4300 pending, and
    // failing 4300 drops it too. The confirmed value stays 4100, so typing "4300" again is a new
    // write.
    ledger.requested(17, 4200);
    ledger.requested(17, 4300);  // typed again while the first waits
    ledger.failed(17, 4200);
    EXPECT_TRUE(ledger.pending(17)) << "the newer value still waits its turn";
    ledger.failed(17, 4300);
    EXPECT_FALSE(ledger.pending(17));
    EXPECT_EQ(ledger.confirmedValue(17), 4100);
    EXPECT_EQ(ledger.commit(17, "4300").action, Action::Write);
}

// One row is made per word up to the count given (81 here), named from the register map. Word 27
// is shown signed, so 65535 reads "-1". Word 33 is shown as its plain 65531.
TEST(RegisterList, ShowsWholeValuesSignedWhereTheWordIsSigned) {
    const auto rows =
        settings::registerRows(imageWith({{17, 12345}, {27, 65535}, {33, 65531}}), 81);
    ASSERT_EQ(rows.size(), 81u);
    EXPECT_EQ(rows[17].name, "max_flow");
    EXPECT_EQ(rows[17].value, "12345");
    EXPECT_EQ(rows[27].value, "-1");
    EXPECT_EQ(rows[33].value, "65531");
    EXPECT_EQ(rows[80].name, "test_rate");
}

// Limits depend on the kind of word. Word 17 accepts 0 to 65535, and word 27 accepts signed values
// up to 32767. Word 20 accepts only 1 to 255. The store command word and any word at or beyond the
// count are refused.
TEST(RegisterList, RowTextsByKindWithTheAddressLimitedToOneByte) {
    struct Case {
        int word;
        const char* text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {17, "12345", 12345},       {17, "65536", std::nullopt}, {17, "", std::nullopt},
        {27, "-100", -100},         {27, "32768", std::nullopt}, {20, "1", 1},
        {20, "255", 255},           {20, "256", std::nullopt},   {20, "-1", std::nullopt},
        {20, "0", std::nullopt},     // the broadcast address
        {76, "4660", std::nullopt},  // the store command: Save sends it
        {90, "1", std::nullopt},     // not on an 81-word valve
    };
    for (const Case& c : cases) {
        const auto parsed = settings::parseRegisterRowText(c.word, c.text, 81);
        EXPECT_EQ(parsed.value, c.value) << c.word << " \"" << c.text << "\"";
        // A refusal text is empty exactly when a value was parsed.
        EXPECT_EQ(parsed.refusal.empty(), c.value.has_value()) << parsed.refusal;
    }
}

// Matching serial numbers give an empty string. Otherwise the text names both numbers and says
// nothing was written.
TEST(RegisterList, AnImageFromAnotherValveIsRefusedNamingBoth) {
    EXPECT_EQ(settings::otherValveRefusal(22017, 22017), "");
    const std::string refusal = settings::otherValveRefusal(4242, 22017);
    EXPECT_NE(refusal.find("serial number 22017"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("valve 4242"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("Nothing was written."), std::string::npos) << refusal;
}

}  // namespace
