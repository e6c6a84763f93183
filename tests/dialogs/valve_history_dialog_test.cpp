// The Valve History dialog on canned histories: what it shows of a valve,
// the chosen setting as steps, the differences of two snapshots, a valve
// that is not known, and an answer that comes after the dialog is gone.
#include "dialogs/valve_history_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "settings/register_map.h"

namespace {

using dialogs::ValveHistoryData;
using dialogs::ValveHistoryDialog;

constexpr std::time_t kNoon = 1797076800;

history::Snapshot snapshot(std::time_t taken, std::int32_t maxFlow, std::int32_t offset) {
    history::Snapshot s;
    s.taken = taken;
    s.origin = "settings";
    s.wordCount = 120;
    s.image[settings::word::kMaxFlow] = maxFlow;
    s.image[settings::word::kOffset1] = offset;
    return s;
}

ValveHistoryData valveHistory(int serial) {
    ValveHistoryData data;
    data.serial = serial;
    data.summary = "Valve S/N " + std::to_string(serial) + ", software version 2.8";
    data.timeline = {"one", "two", "three"};
    data.snapshots = {snapshot(kNoon, 2400, 10), snapshot(kNoon + 600, 2500, 65436),
                      snapshot(kNoon + 900, 2500, 65436)};
    data.writes = {{kNoon + 300, settings::word::kMaxFlow, 2500}};
    return data;
}

QString listText(const QListWidget& list) {
    QStringList rows;
    for (int i = 0; i < list.count(); ++i) {
        rows << list.item(i)->text();
    }
    return rows.join("\n");
}

TEST(ValveHistoryDialog, ShowsTheValvesTimelineASettingAsStepsAndTheLastChange) {
    std::vector<int> asked;
    ValveHistoryDialog dialog(nullptr, 1234, [&](int serial, auto done) {
        asked.push_back(serial);
        done(valveHistory(serial));
    });
    EXPECT_EQ(asked, std::vector<int>{1234});
    EXPECT_EQ(dialog.findChild<QLineEdit*>("serial")->text(), "1234");
    EXPECT_EQ(dialog.findChild<QLabel*>("summary")->text(), "Valve S/N 1234, software version 2.8");
    EXPECT_EQ(dialog.findChild<QListWidget*>("timeline")->count(), 3);

    auto* setting = dialog.findChild<QComboBox*>("setting");
    setting->setCurrentIndex(setting->findData(settings::word::kMaxFlow));
    const auto& points = dialog.chartView().chart().points();
    ASSERT_EQ(points.size(), 4u);  // three snapshots and the confirmed write
    EXPECT_EQ(points[0].value, 2400);
    EXPECT_EQ(points[1].time, kNoon + 300);
    EXPECT_EQ(points[1].value, 2500);
    // A signed word is charted as it is shown.
    setting->setCurrentIndex(setting->findData(settings::word::kOffset1));
    EXPECT_EQ(dialog.chartView().chart().points()[1].value, -100);
    EXPECT_EQ(setting->findData(settings::word::kSaveDataCommand), -1);  // a command, no setting

    // The last two snapshots are compared at first: the same settings.
    auto* first = dialog.findChild<QComboBox*>("firstSnapshot");
    auto* differences = dialog.findChild<QListWidget*>("differences");
    EXPECT_EQ(first->currentIndex(), 1);
    EXPECT_EQ(listText(*differences), "The two snapshots hold the same settings.");
    first->setCurrentIndex(0);
    EXPECT_EQ(listText(*differences),
              "Maximum Flow (register 117): 2400 → 2500\n"
              "Acceleration Schedule Slope 1 Offset (register 127): 10 → -100");

    // Another serial typed in.
    dialog.findChild<QLineEdit*>("serial")->setText(" 77 ");
    dialog.findChild<QPushButton*>("show")->click();
    EXPECT_EQ(asked, (std::vector<int>{1234, 77}));
    dialog.findChild<QLineEdit*>("serial")->setText("S/N 77");
    dialog.findChild<QPushButton*>("show")->click();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(dialog.findChild<QLabel*>("summary")->text(),
              "\"S/N 77\" is not a valve serial number.");
}

TEST(ValveHistoryDialog, AValveThatIsNotKnownIsSaidAndNothingIsCharted) {
    std::function<void(ValveHistoryData)> answer;
    ValveHistoryDialog dialog(nullptr, std::nullopt,
                              [&](int, auto done) { answer = std::move(done); });
    EXPECT_FALSE(answer);  // no valve connected: nothing asked yet
    dialog.showValve(5);
    EXPECT_EQ(dialog.findChild<QLabel*>("summary")->text(), ValveHistoryDialog::kLoadingText);
    ValveHistoryData data;
    data.serial = 5;
    data.problem = "Valve S/N 5 is not in the valve history.";
    answer(data);
    EXPECT_EQ(dialog.findChild<QLabel*>("summary")->text(), QString::fromStdString(data.problem));
    EXPECT_TRUE(dialog.chartView().chart().points().empty());
    EXPECT_EQ(dialog.findChild<QListWidget*>("differences")->count(), 0);
    // Painting an empty chart at any size is safe.
    dialog.chartView().resize(1, 1);
    dialog.chartView().repaint();
}

TEST(ValveHistoryDialog, AnAnswerAfterTheDialogIsGoneOrAfterANewerAskIsDropped) {
    std::vector<std::function<void(ValveHistoryData)>> answers;
    auto dialog = std::make_unique<ValveHistoryDialog>(
        nullptr, 1, [&](int, auto done) { answers.push_back(std::move(done)); });
    dialog->showValve(2);
    answers[1](valveHistory(2));
    answers[0](valveHistory(1));  // older: not shown over the newer one
    EXPECT_EQ(dialog->shown().serial, 2);
    dialog.reset();
    answers[1](valveHistory(2));  // nothing to touch any more
}

}  // namespace
