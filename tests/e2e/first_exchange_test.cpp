// The first end-to-end exchange: the port named in comm_config.dat, opened
// on the simulator's line, a live block and a settings block read through
// the comm thread's notifications, every line checked before it is kept.
#include "app/first_exchange.h"

#include <gtest/gtest.h>

#include "platform/folders.h"
#include "serial/comm_config.h"
#include "tests/support/message_recorder.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_root.h"

namespace {

// Each case describes one simulated controller: its software version, the settings word count the
// exchange should report for it, and whether the simulator runs at wire pace or fast.
struct Case {
    int version;
    int settingsWords;
    bool paced;  // at 9600-baud wire time
};

class FirstExchange : public ::testing::TestWithParam<Case> {};

// Writing "COM4" into the comm config and linking the simulator's line under that name means the
// port is found through startupPortName(), so reading the config file is part of the exchange
// under test.
TEST_P(FirstExchange, ReadsTheLiveAndSettingsBlocks) {
    const Case c = GetParam();
    testsupport::TempRoot root;
    platform::createProgramFolders();
    testsupport::TempRoot::writeFile(serial::commConfigPath(), "COM4");
    testsupport::SimProcess::Options options;
    options.linkPath = platform::portLinkFolder() + "COM4";
    options.softwareVersion = c.version;
    // Only a paced case runs at wire time; the others run fast.
    options.fast = !c.paced;
    testsupport::SimProcess sim(options);

    serial::SerialPort port;
    ASSERT_TRUE(port.open(serial::PortConfig(serial::startupPortName())));
    EXPECT_EQ(port.devicePath(), platform::portLinkFolder() + "COM4");

    std::optional<app::FirstExchange::Result> result;
    app::FirstExchange exchange(port, 1);
    exchange.start([&](const app::FirstExchange::Result& r) { result = r; });
    // The ASSERT ends the test if no result arrives within the limit, so the dereferences of
    // `result` below never touch an empty optional.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); }, 10000));
    ASSERT_TRUE(result->ok) << result->error;
    ASSERT_EQ(result->live.size(), 20u);
    // Index 11 of the 20-word live block carries the software version, so each case checks that
    // its own version came back.
    EXPECT_EQ(result->live[11], c.version);
    EXPECT_EQ(result->settingsWordCount, c.settingsWords);
    ASSERT_EQ(result->settings.size(), static_cast<std::size_t>(c.settingsWords));
    // Settings index k is register 100 + k, so index 20 is register 120, and indexes 17 and 18 are
    // register 117 (Maximum Flow) and register 118.
    EXPECT_EQ(result->settings[20], 1) << "register 120 holds the controller's own address";
    EXPECT_GT(result->settings[17], result->settings[18]) << "max_flow above min_flow";
    // A clean simulator line should produce no rejected reply, so any count here means a good line
    // was thrown away.
    EXPECT_EQ(result->rejections.total(), 0u);
}

// For example, Case{28, 120, true} is named "Version28_120Words_Paced", and the fast case with the
// same version and count drops the suffix.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return "Version" + std::to_string(info.param.version) + "_" +
           std::to_string(info.param.settingsWords) + "Words" + (info.param.paced ? "_Paced" : "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, FirstExchange,
                         ::testing::Values(Case{25, 76, false}, Case{26, 81, false},
                                           Case{28, 120, false}, Case{28, 120, true}),
                         caseName);

// The simulator corrupts the LRC of every second reply and adds noise. All 120 words still arrive,
// and at least one BadLrc rejection is counted, so a corrupted line is asked for again and never
// kept.
TEST(FirstExchangeFaults, KeepsNoCorruptedLineAndAsksAgain) {
    testsupport::TempRoot root;
    testsupport::SimProcess::Options options;
    options.extraArguments = {"--bad-lrc-every", "2", "--noise"};
    testsupport::SimProcess sim(options);
    serial::SerialPort port;
    ASSERT_TRUE(port.open(serial::PortConfig(sim.linkPath())));
    std::optional<app::FirstExchange::Result> result;
    app::FirstExchange exchange(port, 1, 500);
    exchange.start([&](const app::FirstExchange::Result& r) { result = r; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); }, 10000));
    ASSERT_TRUE(result->ok) << result->error;
    EXPECT_EQ(result->settings.size(), 120u);
    EXPECT_GE(result->rejections.of(modbus::ReplyFault::BadLrc), 1u);
}

// After one reply the simulator hangs up. The exchange must end with ok false rather than wait,
// and the port must report its line as down.
TEST(FirstExchangeFaults, AnUnpluggedLineEndsTheExchange) {
    testsupport::TempRoot root;
    testsupport::SimProcess::Options options;
    options.extraArguments = {"--hang-up-after", "1"};
    testsupport::SimProcess sim(options);
    serial::SerialPort port;
    ASSERT_TRUE(port.open(serial::PortConfig(sim.linkPath())));
    std::optional<app::FirstExchange::Result> result;
    app::FirstExchange exchange(port, 1, 500);
    exchange.start([&](const app::FirstExchange::Result& r) { result = r; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); }, 10000));
    EXPECT_FALSE(result->ok);
    EXPECT_TRUE(port.lineDown());
}

}  // namespace
