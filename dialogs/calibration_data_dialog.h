#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dialogs {

class LiveTrendPanel;

// "Calibration Data": the 68 settings fields in their groups, the status
// line, the buttons and the live trend of the valve's response under the
// fields. The dialog only shows and reports: what a button or leaving a
// field does is decided by the tool that runs it, which also feeds the
// trend. Fields are named "edit<control id>", buttons "button<control id>"
// (Stop, shown during an Update All run, is "buttonStop"), the status line
// "static181" and the trend "liveTrend".
class CalibrationDataDialog : public QDialog {
  public:
    struct Actions {
        std::function<void(int word)> fieldLeft;
        std::function<void()> changeSetting;  // also Enter in a field
        std::function<void()> updateAll;
        std::function<void()> stop;
        std::function<void()> enableDisable;
        std::function<void()> print;
        std::function<void()> saveAndClose;
        std::function<void()> close;  // also Escape and the window frame
    };

    CalibrationDataDialog(QWidget* parent, Actions actions);

    void setFieldText(int word, const std::string& text);
    std::string fieldText(int word) const;
    // A word the valve does not have: blank and disabled.
    void setFieldAvailable(int word, bool available);
    // The field that has the keyboard focus, and the one left last.
    std::optional<int> focusedField() const;
    std::optional<int> lastLeftField() const { return lastLeft_; }

    void setStatus(const std::string& text);
    QString status() const;
    LiveTrendPanel& liveTrend() { return *trend_; }
    void setAccelButtonText(const char* text);
    // During a run only Stop and Close are live.
    void setRunning(bool running);
    // Ends the dialog.
    void finish();

    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPushButton* addButton(const char* text, const char* name, const std::function<void()>& action);

    Actions actions_;
    std::map<int, QLineEdit*> fields_;  // by word
    std::map<int, bool> available_;
    std::optional<int> lastLeft_;
    QLabel* status_;
    LiveTrendPanel* trend_;
    QPushButton* accelButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    bool running_ = false;
};

}  // namespace dialogs
