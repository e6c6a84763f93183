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
    return !f.state().settingsReadPending && !f.state().wakeUpPhase;
}

void setWorkingCopySlope(std::int32_t offset1) {
    settings::SettingsImage image{};
    image[settings::word::kOffset1] = offset1;
    image[settings::word::kAccelSlope1] = 150;
    ASSERT_TRUE(app::saveWorkingCopy(image, 120));
}

TEST(AccelSchedule, PollsHoldingTheLineThenGivesItBack) {
    MainWindowFixture f;
    ASSERT_TRUE(f.runUntil([&] { return settingsRead(f); }));
    setWorkingCopySlope(65436);

    f.window->command(kAccelSchedule);
    QPointer<accel::ScheduleWindow> window = openWindow<accel::ScheduleWindow>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle().toStdString(), "KFR Acceleration Schedule");
    expectFillsTheScreen(*window);
    EXPECT_EQ(window->view().inputs().offset[0], -100) << "from the settings as they are now";
    EXPECT_TRUE(f.window->line().lent());
    EXPECT_FALSE(f.window->pollTimerActive());

    const std::size_t before = liveReads(f.sim->errorOutput());
    ASSERT_TRUE(f.runUntil([&] {
        return window->view().live().has_value() && liveReads(f.sim->errorOutput()) >= before + 3;
    }));
    EXPECT_EQ((*window->view().live())[settings::live::kSoftwareVersion], 28);

    // One window at a time, and nobody else takes the line meanwhile.
    f.window->command(kAccelSchedule);
    EXPECT_EQ(f.boxes.count("The Accel Schedule window is already open."), 1u);
    f.window->command(kConnect);
    EXPECT_EQ(f.boxes.boxes.back().text, f.window->line().busyText());
    EXPECT_TRUE(f.window->line().lent());

    // Cancel keeps the window and its polling; OK gives the line back.
    f.boxes.answerWith(dialogs::BoxAnswer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(f.boxes.boxes.back().text, "OK to close window?");
    EXPECT_TRUE(f.window->line().lent());
    f.boxes.answerWith(dialogs::BoxAnswer::Ok);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(f.window->line().lent());
    ASSERT_TRUE(f.runUntil([&] { return f.window->pollTimerActive() && !window; }));
    const std::int64_t resumedAt = f.clock.ms;
    f.clock.ms += 100;
    ASSERT_TRUE(f.runUntil([&] { return f.state().lastResponseClock > resumedAt; }))
        << "monitoring resumes";

    // Reopened, it draws from the settings as they are then.
    setWorkingCopySlope(250);
    f.window->command(kAccelSchedule);
    window = openWindow<accel::ScheduleWindow>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->view().inputs().offset[0], 250);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(f.window->line().lent());
}

TEST(AccelSchedule, ASilentControllerIsToldAfterTwentySeconds) {
    // Twelve replies take the main window through wake-up and settings and
    // a live read or two; then the controller falls silent.
    MainWindowFixture f(28, {"--silent-after", "12"});
    ASSERT_TRUE(f.runUntil([&] { return requestsHeard(f.sim->errorOutput()) >= 14; }));
    f.runUntil([] { return false; }, 300);  // the main window's last request is heard
    const std::size_t before = liveReads(f.sim->errorOutput());
    f.window->command(kAccelSchedule);
    QPointer<accel::ScheduleWindow> window = openWindow<accel::ScheduleWindow>();
    ASSERT_TRUE(window);
    ASSERT_TRUE(f.runUntil([&] { return liveReads(f.sim->errorOutput()) > before; }));
    f.clock.ms += 19000;
    f.runUntil([] { return false; }, 400);
    EXPECT_EQ(window->view().notice(), "") << "not yet";
    f.clock.ms += 1001;
    ASSERT_TRUE(f.runUntil([&] { return window->view().notice() == accel::kNoReplyNotice; }));
    EXPECT_NE(window->view().notice().find("No reply from the controller"), std::string::npos);
    EXPECT_TRUE(window->isVisible()) << "the window stays and keeps asking";
    const std::size_t asked = liveReads(f.sim->errorOutput());
    f.clock.ms += 1001;  // the request under way times out; the next goes out
    ASSERT_TRUE(f.runUntil([&] { return liveReads(f.sim->errorOutput()) > asked; }));
    EXPECT_TRUE(window->close());
}

TEST(AccelSlopes, LeavesMonitoringRunning) {
    MainWindowFixture f;
    ASSERT_TRUE(f.runUntil([&] { return settingsRead(f); }));
    setWorkingCopySlope(65436);
    f.window->command(kAccelSlopes);
    QPointer<accel::SlopesWindow> window = openWindow<accel::SlopesWindow>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->view().inputs().offset[0], -100);
    expectFillsTheScreen(*window);
    EXPECT_FALSE(f.window->line().lent());
    EXPECT_TRUE(f.window->pollTimerActive());
    const std::int64_t openedAt = f.clock.ms;
    f.clock.ms += 100;
    ASSERT_TRUE(f.runUntil([&] { return f.state().lastResponseClock > openedAt; }));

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
