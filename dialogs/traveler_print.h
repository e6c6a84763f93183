#pragma once

// Printing the Traveler: on a printer chosen in the system print dialog
// (any CUPS printer, or "Print to File"), or straight into a PDF file for a
// machine with no printer. The sheet is scaled to the printable area of the
// paper, whatever its size.

#include <QPageSize>
#include <functional>
#include <string>

#include "dialogs/traveler_sheet.h"

class QPrinter;
class QWidget;

namespace dialogs {

inline constexpr const char* kTravelerDocumentName = "Valve Configuration Data";

// Draws the sheet on one page of the printer. False, with `error` saying
// why, when the printer could not start the document.
bool printTraveler(QPrinter& printer, const TravelerInputs& inputs, std::string& error);

// Writes the sheet as a one-page PDF on paper of that size.
bool saveTravelerPdf(const std::string& path, const QPageSize& paper, const TravelerInputs& inputs,
                     std::string& error);

// The system print dialog: true when a printer was chosen. Tests install a
// handler that answers instead of a person; an empty handler restores the
// real dialog. Each returns the handler installed before.
using PrintDialogHandler = std::function<bool(QPrinter&, QWidget* parent)>;
PrintDialogHandler setPrintDialogHandler(PrintDialogHandler handler);
bool choosePrinter(QPrinter& printer, QWidget* parent);

// The file dialog of "Save as PDF...": the path chosen, or empty.
using PdfPathHandler = std::function<std::string(QWidget* parent)>;
PdfPathHandler setPdfPathHandler(PdfPathHandler handler);
std::string choosePdfPath(QWidget* parent);

}  // namespace dialogs
