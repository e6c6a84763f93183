/*
 * Puts the Traveler on a QPrinter: either one the user picks in the print dialog, or a PDF printer
 * built here. Both paths end in printTraveler, which sizes the sheet to the printer's printable
 * rectangle and paints through a canvas over the QPainter. Failures come back as sentences for the
 * user. Either dialog can be replaced by a handler kept in a function-local static; an empty
 * handler falls back to the real dialog.
 */
#include "dialogs/traveler_print.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/canvas_painter.h"

namespace dialogs {

namespace {

// A function-local static is constructed on first use, so a handler can be installed before any
// other static is initialised.
PrintDialogHandler& printDialogHandler() {
    static PrintDialogHandler handler;
    return handler;
}

PdfPathHandler& pdfPathHandler() {
    static PdfPathHandler handler;
    return handler;
}

}  // namespace

bool printTraveler(QPrinter& printer, const TravelerInputs& inputs, std::string& error) {
    printer.setDocName(QString::fromLatin1(kTravelerDocumentName));
    printer.setFullPage(false);  // the painter's origin is the printable area's corner
    QPainter painter;
    if (!painter.begin(&printer)) {
        // An empty output file name means a real printer, so the message names it; otherwise the
        // named file, such as a PDF, could not be opened.
        error = printer.outputFileName().isEmpty()
                    ? "The printer " + printer.printerName().toStdString() +
                          " could not start the document. Check that it is ready, then print "
                          "again."
                    : "The file " +
                          QDir::toNativeSeparators(printer.outputFileName()).toStdString() +
                          " could not be written. Choose a folder you can write to, then try "
                          "again.";
        return false;
    }
    // With full page off, the painter's 0,0 is this rectangle's corner, so only its width and
    // height, in the printer's own pixels, are passed on.
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    {
        // The canvas lives only inside this block and is gone before painter.end() finishes the
        // page.
        platform::PainterCanvas canvas(painter);
        paintTraveler(canvas, PageArea{0, 0, printable.width(), printable.height()}, inputs);
    }
    return painter.end();
}

bool saveTravelerPdf(const std::string& path, const QPageSize& paper, const TravelerInputs& inputs,
                     std::string& error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setPageSize(paper);
    printer.setPageOrientation(QPageLayout::Portrait);
    return printTraveler(printer, inputs, error);
}

PrintDialogHandler setPrintDialogHandler(PrintDialogHandler handler) {
    PrintDialogHandler previous = std::move(printDialogHandler());
    printDialogHandler() = std::move(handler);
    return previous;
}

bool choosePrinter(QPrinter& printer, QWidget* parent) {
    if (printDialogHandler()) {
        return printDialogHandler()(printer, parent);
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

PdfPathHandler setPdfPathHandler(PdfPathHandler handler) {
    PdfPathHandler previous = std::move(pdfPathHandler());
    pdfPathHandler() = std::move(handler);
    return previous;
}

std::string choosePdfPath(QWidget* parent) {
    if (pdfPathHandler()) {
        return pdfPathHandler()(parent);
    }
    const QString start = QDir::home().filePath("Traveler.pdf");
    QString path = QFileDialog::getSaveFileName(parent, "Save as PDF", start, "PDF files (*.pdf)");
    // A name typed without a suffix gets .pdf, so "sheet" becomes "sheet.pdf", while "report.txt"
    // is kept as typed; a cancelled dialog returns an empty string.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        path += ".pdf";
    }
    return path.toStdString();
}

}  // namespace dialogs
