// A whole read of the controller end to end: the port named in
// comm_config.dat, opened on the simulator's line, a live block and a settings
// block read through the line's queue, every line checked before it is kept.
#include <gtest/gtest.h>

#include "app/link/clock.h"
#include "app/link/line_queue.h"
#include "app/link/valve_reader.h"
#include "platform/folders.h"
#include "serial/comm_config.h"
#include "tests/support/message_recorder.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_root.h"

namespace {

// Each case describes one simulated controller: its software version, the settings word count the
// reader should report for it, and whether the simulator runs at wire pace.
struct Case {
    int version;
    int settingsWords;
    bool paced;  // at 9600-baud wire time
};

class ValveRead : public ::testing::TestWithParam<Case> {};

// The port is opened by the name stored in the comm config, so the reader is checked along the
// full path from the config file through the queue to the simulator.
TEST_P(ValveRead, ReadsTheLiveAndSettingsBlocks) {
    const Case c = GetParam();
    testsupport::TempRoot root;
    platform::createProgramFolders();
    testsupport::TempRoot::writeFile(serial::commConfigPath(), "COM4");
    testsupport::SimProcess::Options options;
    options.linkPath = platform::portLinkFolder() + "COM4";
    options.softwareVersion = c.version;
    options.fast = !c.paced;
    testsupport::SimProcess sim(options);

    serial::SerialPort port;
    ASSERT_TRUE(port.open(serial::PortConfig(serial::startupPortName())));
    EXPECT_EQ(port.devicePath(), platform::portLinkFolder() + "COM4");

    // Here the reader does not drive the port itself. Every request goes through a LineQueue built
    // on the port and a system clock, and rejected replies are counted on that queue.
    app::SystemClock clock;
    app::LineQueue queue(port, clock);
    std::optional<app::ValveSnapshot> result;
    app::ValveReader reader(queue, 1);
    reader.readAll([&](const app::ValveSnapshot& r) { result = r; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); }, 10000));
    // The ASSERT keeps the following lines from reading an empty optional when the result is
    // missing or not ok, and the error text is printed on failure.
    ASSERT_TRUE(result->ok) << result->error;
    ASSERT_EQ(result->live.size(), 20u);
    EXPECT_EQ(result->live[11], c.version);
    EXPECT_EQ(result->settingsWordCount, c.settingsWords);
    // Image index k is register 100 + k: index 20 is register 120, and index 17 is Maximum Flow,
    // which must exceed index 18.
    EXPECT_EQ(result->image[20], 1) << "register 120 holds the controller's own address";
    EXPECT_GT(result->image[17], result->image[18]) << "max_flow above min_flow";
    // The rejection count is read from the queue and not from the snapshot, so a clean run must
    // leave the queue's counters at zero.
    EXPECT_EQ(queue.rejections().total(), 0u);
}

// For example, Case{26, 81, false} is named "Version26_81Words".
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return "Version" + std::to_string(info.param.version) + "_" +
           std::to_string(info.param.settingsWords) + "Words" + (info.param.paced ? "_Paced" : "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ValveRead,
                         ::testing::Values(Case{25, 76, false}, Case{26, 81, false},
                                           Case{28, 120, false}, Case{28, 120, true}),
                         caseName);

// Every second reply has a bad LRC and the line also carries noise. The read still completes with
// a 120-word settings count, and the queue counts at least one BadLrc rejection, so bad lines were
// retried and not kept.
TEST(ValveReadFaults, KeepsNoCorruptedLineAndAsksAgain) {
    testsupport::TempRoot root;
    testsupport::SimProcess::Options options;
    options.extraArguments = {"--bad-lrc-every", "2", "--noise"};
    testsupport::SimProcess sim(options);
    serial::SerialPort port;
    ASSERT_TRUE(port.open(serial::PortConfig(sim.linkPath())));
    app::SystemClock clock;
    app::LineQueue queue(port, clock);
    std::optional<app::ValveSnapshot> result;
    app::ValveReader reader(queue, 1, 500);
    reader.readAll([&](const app::ValveSnapshot& r) { result = r; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); }, 10000));
    ASSERT_TRUE(result->ok) << result->error;
    EXPECT_EQ(result->settingsWordCount, 120);
    EXPECT_GE(queue.rejections().of(modbus::ReplyFault::BadLrc), 1u);
}

// After one reply the simulator drops the line. The snapshot must fail with an error that mentions
// "hung up", and the port must report its line as down.
TEST(ValveReadFaults, AnUnpluggedLineEndsTheExchange) {
    testsupport::TempRoot root;
    testsupport::SimProcess::Options options;
    options.extraArguments = {"--hang-up-after", "1"};
    testsupport::SimProcess sim(options);
    serial::SerialPort port;
    ASSERT_TRUE(port.open(serial::PortConfig(sim.linkPath())));
    app::SystemClock clock;
    app::LineQueue queue(port, clock);
    std::optional<app::ValveSnapshot> result;
    app::ValveReader reader(queue, 1, 500);
    reader.readAll([&](const app::ValveSnapshot& r) { result = r; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); }, 10000));
    EXPECT_FALSE(result->ok);
    // The error text is printed on failure so a mismatch in the wording shows up.
    EXPECT_NE(result->error.find("hung up"), std::string::npos) << result->error;
    EXPECT_TRUE(port.lineDown());
}

}  // namespace
