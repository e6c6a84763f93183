// flowdeck-gallery run as a person runs it: every picture it promises is
// written, whole, at the size of the scene it shows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <QString>
#include <cstdlib>
#include <string>

#include "tests/support/temp_root.h"

namespace {

TEST(Gallery, WritesEveryPicture) {
    testsupport::TempRoot root;
    const std::string folder = root.path() + "/gallery";
    // Both paths are single-quoted for the shell, and all output goes to one file, which is
    // printed if the run fails.
    const std::string command =
        "'" GALLERY_PATH "' '" + folder + "' >'" + root.path() + "/out' 2>&1";
    const int status = std::system(command.c_str());
    // The gallery must exit normally with status 0, so a crash or a run killed by a signal fails
    // the test.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << testsupport::TempRoot::readFile(root.path() + "/out");

    struct Picture {
        const char* name;
        int width, height;  // 0: not checked
    };
    // Each picture must exist and load as an image. A zero size skips only the size check and is
    // used for the forms, whose size follows their smallest layout.
    const Picture pictures[] = {
        {"dial_in_range", 400, 420},
        {"dial_over_range", 400, 420},
        {"dial_under_range", 400, 420},
        {"dial_three_zones_one_decimal", 400, 420},
        {"dial_title_above", 400, 420},
        {"bar_in_range", 900, 90},
        {"bar_over_range", 900, 90},
        {"bar_under_range", 900, 90},
        {"bar_one_decimal_ticks", 900, 90},
        {"bar_zero_origin_negative", 900, 90},
        {"main_window_first_frame", 1920, 1080},
        {"main_window_full_chart", 1920, 1080},
        {"main_window_zoomed_chart", 1920, 1080},
        {"main_window_change_markers", 1920, 1080},
        {"playback_change_markers", 1920, 1080},
        {"schedule_axes", 1280, 800},
        {"schedule_axes_zoomed", 1280, 800},
        {"accel_slopes", 1280, 800},
        {"accel_slopes_zoomed", 1280, 800},
        {"accel_schedule", 1280, 800},
        {"accel_schedule_no_reply", 1280, 800},
        // The form opens at its smallest size, which fits a 1280 x 800 screen.
        {"calibration_data_live", 0, 0},
        {"valve_settings_live", 0, 0},
        {"traveler_letter", 850, 1100},
    };
    for (const Picture& p : pictures) {
        const QImage image(QString::fromStdString(folder + "/" + p.name + ".png"));
        ASSERT_FALSE(image.isNull()) << p.name;
        if (p.width > 0) {
            EXPECT_EQ(image.size(), QSize(p.width, p.height)) << p.name;
        }
    }
    const QImage form(QString::fromStdString(folder + "/calibration_data_live.png"));
    // The form's picture must fit a 1280 x 800 screen and leave 40 pixels of height spare.
    EXPECT_LE(form.width(), 1280);
    EXPECT_LE(form.height(), 800 - 40) << "room for a title bar and a panel";
    // Both PDF letters must be over 1000 bytes, so a missing, empty or near-empty file fails.
    for (const char* pdf : {"traveler_a4.pdf", "traveler_letter.pdf"}) {
        EXPECT_GT(testsupport::TempRoot::readFile(folder + "/" + pdf).size(), 1000u) << pdf;
    }
}

}  // namespace
