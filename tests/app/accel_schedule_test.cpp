// The Acceleration Schedule window against the simulator: it takes the
// line, polls the live block, refuses a second window and Connect while it
// is open, says when the controller falls silent, and gives the line back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <sstream>

#include "accel/accel_windows.h"
#include "accel/live_polling.h"
#include "app/command_ids.h"
#include "app/tools/working_copy.h"
#include "settings/register_map.h"
#include "tests/app/main_window_fixture.h"

namespace {

using app::cmd::kAccelSchedule;
using app::cmd::kAccelSlopes;
using app::cmd::kConnect;
using testsupport::MainWindowFixture;

template <typename Window>
Window* openWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<Window*>(widget); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// Maximised by a window manager, or filling the screen where there is none:
// never the few pixels an empty layout asks for.
void expectFillsTheScreen(const QWidget& window) {
    ASSERT_NE(window.screen(), nullptr);
    EXPECT_EQ(window.size(), window.screen()->availableGeometry().size());
}

// How many live reads the simulator heard.
std::size_t liveReads(const std::string& simLog) {
    std::size_t n = 0;
    std::istringstream lines(simLog);
    for (std::string line; std::getline(lines, line);) {
        n += line.find("<- :0103000000") != std::string::npos ? 1 : 0;
    }
    return n;
}

// How many requests (not wake-up bytes) the simulator heard.
std::size_t requestsHeard(const std::string& simLog) {
    std::size_t n = 0;
    std::istringstream lines(simLog);
    for (std::string line; std::getline(lines, line);) {
        n += line.find("<- :") != std::string::npos ? 1 : 0;
    }
    return n;
}

bool settingsRead(MainWindowFixture& f) {
    return f.settledNow();
}

// The valve's offset1 as if a write of it had just been confirmed.
void setValveSlope(MainWindowFixture& f, std::int32_t offset1) {
    f.window->link().image().confirmed(settings::word::kOffset1, offset1);
}

TEST(AccelSchedule, FollowsTheMonitoringCyclesSamples) {
    MainWindowFixture f;
    ASSERT_TRUE(f.runUntil([&] { return settingsRead(f); }));
    setValveSlope(f, 65436);

    f.window->command(kAccelSchedule);
    QPointer<accel::ScheduleWindow> window = openWindow<accel::ScheduleWindow>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle().toStdString(), "KFR Acceleration Schedule");
    expectFillsTheScreen(*window);
    EXPECT_EQ(window->view().inputs().offset[0], -100) << "from the settings as they are now";
    EXPECT_TRUE(f.window->link().polling()) << "monitoring goes on";

    const std::size_t before = liveReads(f.sim->errorOutput());
    ASSERT_TRUE(f.runUntil([&] {
        return window->view().live().has_value() && liveReads(f.sim->errorOutput()) >= before + 3;
    }));
    EXPECT_EQ((*window->view().live())[settings::live::kSoftwareVersion], 28);

    // One window at a time; Connect goes on as usual meanwhile.
    f.window->command(kAccelSchedule);
    EXPECT_EQ(f.boxes.count("The Accel Schedule window is already open."), 1u);
    f.window->command(kConnect);
    ASSERT_TRUE(f.runUntil([&] { return settingsRead(f); }));

    // Cancel keeps the window; OK closes it.
    f.boxes.answerWith(dialogs::BoxAnswer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(f.boxes.boxes.back().text, "OK to close window?");
    f.boxes.answerWith(dialogs::BoxAnswer::Ok);
    EXPECT_TRUE(window->close());
    ASSERT_TRUE(f.runUntil([&] { return !window; }));
    EXPECT_TRUE(f.window->link().polling());

    // Reopened, it draws from the settings as they are then.
    setValveSlope(f, 250);
    f.window->command(kAccelSchedule);
    window = openWindow<accel::ScheduleWindow>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->view().inputs().offset[0], 250);
    EXPECT_TRUE(window->close());
}

TEST(AccelSchedule, TheOperatingPointIsMarkedStaleOnceTheLinkStops) {
    // Twelve replies take the link through wake-up and settings and a live
    // read or two; then the controller falls silent.
    MainWindowFixture f(28, {"--silent-after", "12"});
    ASSERT_TRUE(f.runUntil([&] { return requestsHeard(f.sim->errorOutput()) >= 13; }));
    f.window->command(kAccelSchedule);
    QPointer<accel::ScheduleWindow> window = openWindow<accel::ScheduleWindow>();
    ASSERT_TRUE(window);
    f.runUntil([] { return false; }, 400);
    EXPECT_EQ(window->view().notice(), "") << "not yet";
    f.clock.ms += 20001;  // the watchdog stops the link
    ASSERT_TRUE(f.runUntil([&] { return window->view().notice() == accel::kNoReplyNotice; }));
    EXPECT_TRUE(window->isVisible()) << "the window stays";

    // Disconnect marks it at once, with the reason.
    f.window->command(app::cmd::kDisconnect);
    EXPECT_NE(window->view().notice().find("Not live: disconnected"), std::string::npos)
        << window->view().notice();
    EXPECT_TRUE(window->close());
}

TEST(AccelSlopes, LeavesMonitoringRunning) {
    MainWindowFixture f;
    ASSERT_TRUE(f.runUntil([&] { return settingsRead(f); }));
    setValveSlope(f, 65436);
    f.window->command(kAccelSlopes);
    QPointer<accel::SlopesWindow> window = openWindow<accel::SlopesWindow>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->view().inputs().offset[0], -100);
    expectFillsTheScreen(*window);
    EXPECT_TRUE(f.window->link().polling());
    const std::int64_t openedAt = f.clock.ms;
    f.clock.ms += 100;
    ASSERT_TRUE(f.runUntil([&] { return f.state().lastResponseMs > openedAt; }));

    // The zoom carries over to the next window.
    window->toggleZoom();
    EXPECT_TRUE(window->close());
    f.window->command(kAccelSlopes);
    window = openWindow<accel::SlopesWindow>();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->view().zoomed());
    EXPECT_TRUE(window->close());
}

}  // namespace
