/*
 * Collects the seven free-text fields of the Traveler sheet and sends the sheet to a printer or a
 * PDF file. The caller's TravelerInputs are kept as given. Each time output starts, inputs()
 * copies them and overlays the edited fields, cut to their limits. Both output paths first ask for
 * confirmation when the settings hold unsaved changes. A failure shows an error box and leaves the
 * dialog open; success records what was written in output_ and closes with result 1, while Cancel
 * closes with 2.
 */
#include "dialogs/required_information_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/message_box.h"
#include "dialogs/traveler_print.h"

namespace dialogs {

const char* const kUnsavedTravelerWarning =
    "These settings include changes that have not been saved in the valve. The valve forgets "
    "them at power-off, so the Traveler would not match it.\n\nSave the settings first to "
    "print a sheet that matches the valve. Print this sheet anyway?";

namespace {

// The edit caps typed length in QString characters; inputs() applies the stored limits again
// through cutToLimits.
QLineEdit* fieldEdit(QDialog* dialog, const char* name, std::size_t limit) {
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(name);
    edit->setMaxLength(static_cast<int>(limit));
    return edit;
}

// Characters Latin-1 cannot hold are replaced by Qt's conversion, so each character becomes one
// byte.
std::string latin1(const QLineEdit* edit) {
    return edit->text().toLatin1().toStdString();
}

}  // namespace

RequiredInformationDialog::RequiredInformationDialog(QWidget* parent, TravelerInputs inputs,
                                                     bool unsavedChanges)
    : QDialog(parent),
      inputs_(std::move(inputs)),
      unsavedChanges_(unsavedChanges),
      customer_(fieldEdit(this, "edit130", kLongFieldChars)),
      engineType_(fieldEdit(this, "edit132", kLongFieldChars)),
      boardSerial_(fieldEdit(this, "edit133", kLongFieldChars)),
      valvePartNumber_(fieldEdit(this, "edit134", kLongFieldChars)),
      supplyTransducer_(fieldEdit(this, "edit136", kShortFieldChars)),
      manifoldTransducer_(fieldEdit(this, "edit137", kShortFieldChars)),
      controlConfiguration_(fieldEdit(this, "edit138", kShortFieldChars)) {
    setWindowTitle("Required Information");
    auto* layout = new QVBoxLayout(this);
    // The inline warning only appears when the caller reports unsaved changes; each output action
    // still asks again through confirmUnsavedChanges.
    if (unsavedChanges_) {
        auto* warning = new QLabel(
            "These settings include changes that have not been saved in the valve.", this);
        warning->setObjectName("unsavedWarning");
        warning->setStyleSheet("color: #a00000; font-weight: bold;");
        warning->setWordWrap(true);
        layout->addWidget(warning);
    }
    auto* form = new QFormLayout;
    form->addRow("Customer", customer_);
    form->addRow("Engine Type", engineType_);
    form->addRow("Board S/N && Rev.", boardSerial_);
    form->addRow("Valve Part #", valvePartNumber_);
    form->addRow("Supply Transducer #", supplyTransducer_);
    form->addRow("Manifold Transducer #", manifoldTransducer_);
    form->addRow("Control Configuration", controlConfiguration_);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName("ok");
    QPushButton* pdf = buttons->addButton("Save as PDF...", QDialogButtonBox::ActionRole);
    pdf->setObjectName("saveAsPdf");
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("cancel");
    connect(ok, &QPushButton::clicked, this, [this] { printOnPrinter(); });
    connect(pdf, &QPushButton::clicked, this, [this] { saveAsPdf(); });
    // Result 2 differs from the 1 that both output paths close with.
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    layout->addWidget(buttons);
}

TravelerInputs RequiredInformationDialog::inputs() const {
    TravelerInputs in = inputs_;
    in.fields.customer = latin1(customer_);
    in.fields.engineType = latin1(engineType_);
    in.fields.boardSerial = latin1(boardSerial_);
    in.fields.valvePartNumber = latin1(valvePartNumber_);
    in.fields.supplyTransducer = latin1(supplyTransducer_);
    in.fields.manifoldTransducer = latin1(manifoldTransducer_);
    in.fields.controlConfiguration = latin1(controlConfiguration_);
    // Runs after the Latin-1 conversion, so the limits apply to the converted bytes.
    in.fields = cutToLimits(in.fields);
    return in;
}

bool RequiredInformationDialog::confirmUnsavedChanges() {
    if (!unsavedChanges_) {
        return true;
    }
    // Only Yes continues; No, or a box closed another way, returns false and the dialog stays
    // open.
    return showMessageBox({this, kUnsavedTravelerWarning, "Warning", BoxIcon::Warning,
                           BoxButtons::YesNo}) == BoxAnswer::Yes;
}

void RequiredInformationDialog::showFailure(const std::string& error) {
    showMessageBox(
        {this, "The Traveler was not printed. " + error, "Error!", BoxIcon::Error, BoxButtons::Ok});
}

void RequiredInformationDialog::printOnPrinter() {
    if (!confirmUnsavedChanges()) {
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromLatin1(kTravelerDocumentName));
    if (choosePrinter(printer, this)) {
        std::string error;
        if (!printTraveler(printer, inputs(), error)) {
            showFailure(error);
            return;  // the dialog stays, so the technician can try again
        }
        // false marks printer output, stored with the printer's name, or with the output file name
        // when printing to a file.
        output_ = Output{false, printer.outputFileName().isEmpty()
                                    ? printer.printerName().toStdString()
                                    : printer.outputFileName().toStdString()};
    }
    // A cancelled print dialog closes this dialog too, with nothing printed.
    done(1);
}

void RequiredInformationDialog::saveAsPdf() {
    if (!confirmUnsavedChanges()) {
        return;
    }
    const std::string path = choosePdfPath(this);
    if (path.empty()) {
        // An empty path ends the action and leaves the dialog open.
        return;
    }
    // A default-constructed QPrinter supplies the paper size that is passed to saveTravelerPdf.
    const QPageSize paper = QPrinter().pageLayout().pageSize();  // the locale's paper
    std::string error;
    if (!saveTravelerPdf(path, paper, inputs(), error)) {
        showFailure(error);
        return;
    }
    // true marks PDF output, stored with the file's path.
    output_ = Output{true, path};
    done(1);
}

}  // namespace dialogs
