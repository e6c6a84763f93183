#pragma once

#include <QDialog>
#include <array>
#include <optional>
#include <string>

#include "dialogs/traveler_sheet.h"

class QLineEdit;

namespace dialogs {

// "Required Information": the seven texts the Traveler carries besides the
// settings. OK prints the sheet on a printer chosen in the print dialog;
// "Save as PDF..." writes it to a file instead. When the settings hold
// changes the valve has not stored, the dialog says so and asks before
// either, since the sheet would certify values the valve forgets at
// power-off. Cancel prints nothing.
//
// The edits are named by their control ids ("edit130" ... "edit138"), the
// buttons "ok", "saveAsPdf" and "cancel".
class RequiredInformationDialog : public QDialog {
  public:
    RequiredInformationDialog(QWidget* parent, TravelerInputs inputs, bool unsavedChanges);

    // The inputs with the fields as typed (cut to their limits).
    TravelerInputs inputs() const;

    // Where the sheet went: a printer (its name) or a PDF file (its path).
    struct Output {
        bool pdf = false;
        std::string destination;
    };
    // None when nothing was printed or saved.
    const std::optional<Output>& output() const { return output_; }

  private:
    void printOnPrinter();
    void saveAsPdf();
    bool confirmUnsavedChanges();
    void showFailure(const std::string& error);

    TravelerInputs inputs_;
    bool unsavedChanges_;
    std::optional<Output> output_;
    QLineEdit* customer_;
    QLineEdit* engineType_;
    QLineEdit* boardSerial_;
    QLineEdit* valvePartNumber_;
    QLineEdit* supplyTransducer_;
    QLineEdit* manifoldTransducer_;
    QLineEdit* controlConfiguration_;
};

// Shown, and asked about, before a sheet of unstored settings is printed.
extern const char* const kUnsavedTravelerWarning;

}  // namespace dialogs
