#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/register_list.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace dialogs {

class LiveTrendPanel;

// "KFR Calibration": every settings register by name with its value, an edit
// field for the selected row and Change, Save, Print and Close, and under
// them the live trend of the valve's response. The dialog shows and
// reports; the tool that runs it writes and feeds the trend. Named
// "list125", "edit118", "button107" (Change), "button128" (Save),
// "button127" (Print), "button126" (Close), "status" for the line that says
// what happened and "liveTrend".
class ValveSettingsDialog : public QDialog {
  public:
    struct Actions {
        std::function<void()> change;  // also Enter
        std::function<void()> save;
        std::function<void()> print;
        std::function<void()> close;  // also Escape and the window frame
    };

    ValveSettingsDialog(QWidget* parent, const std::vector<settings::RegisterRow>& rows,
                        Actions actions);

    std::optional<int> selectedRow() const;
    void selectRow(int row);
    void setRowValue(int row, const std::string& text);
    QString rowValue(int row) const;
    int rowCount() const;

    std::string editText() const;
    void setEditText(const std::string& text);
    // Typed into since the row was selected or last written.
    bool editModified() const;

    void setStatus(const std::string& text);
    QString status() const;
    LiveTrendPanel& liveTrend() { return *trend_; }
    // While a write waits for its answer, Change and Save wait too.
    void setBusy(bool busy);
    void finish();

    void reject() override;

  private:
    void rowChanged();
    void refreshButtons();

    Actions actions_;
    QTreeWidget* list_;
    QLineEdit* edit_;
    QLabel* status_;
    LiveTrendPanel* trend_;
    QPushButton* change_;
    QPushButton* save_;
    bool busy_ = false;
};

}  // namespace dialogs
