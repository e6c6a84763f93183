#pragma once

// "Valve History": the timeline of one valve from the history database
// (the connected valve's at first, or any serial typed in), one chosen
// setting over time as a step chart, and the differences between two of
// the valve's snapshots. The dialog only shows: what it shows is loaded by
// whoever opens it, away from the window's thread, and handed back.
//
// Objects by name: "serial" (the serial number edit), "show", "summary"
// (the valve's line, or why nothing is shown), "timeline" (one row per
// event), "setting" (the setting charted), "stepChart", "firstSnapshot",
// "secondSnapshot", "differences" (one row per differing word), "close".

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/queries.h"
#include "widgets/step_chart.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace dialogs {

// What the dialog shows of one valve.
struct ValveHistoryData {
    int serial = 0;
    // Why nothing is shown (an unknown valve, a database that cannot be
    // reached); empty when the valve was found.
    std::string problem;
    std::string summary;  // "Valve S/N 1234, software version 2.8, ..."
    std::vector<std::string> timeline;
    std::vector<history::Snapshot> snapshots;
    std::vector<history::HeldWrite> writes;
};

// Loads a valve's history and calls `done` on the window's thread with it,
// then or later.
using ValveHistoryLoader =
    std::function<void(int serial, std::function<void(ValveHistoryData)> done)>;

// The chart as a widget: paints the step chart through the canvas.
class StepChartView : public QWidget {
  public:
    explicit StepChartView(QWidget* parent);
    widgets::StepChart& chart() { return chart_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    widgets::StepChart chart_;
};

class ValveHistoryDialog : public QDialog {
  public:
    ValveHistoryDialog(QWidget* parent, std::optional<int> serial, ValveHistoryLoader loader);
    ~ValveHistoryDialog() override;

    // Loads and shows the valve (what Show does with the serial typed).
    void showValve(int serial);

    const ValveHistoryData& shown() const { return data_; }
    StepChartView& chartView() { return *chart_; }

    static constexpr const char* kLoadingText = "Loading the valve's history...";

  private:
    void showClicked();
    void loaded(ValveHistoryData history);
    void chartSetting();
    void compareSnapshots();

    ValveHistoryLoader loader_;
    ValveHistoryData data_;
    // Tells a load that ends after the dialog is gone not to touch it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int loading_ = 0;  // the load whose answer is awaited
    QLineEdit* serial_;
    QLabel* summary_;
    QListWidget* timeline_;
    QComboBox* setting_;
    StepChartView* chart_;
    QComboBox* first_;
    QComboBox* second_;
    QListWidget* differences_;
};

}  // namespace dialogs
