// A dialog's status line says what went wrong and what to do: however long
// the text, the dialog makes room for all of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "dialogs/download_dialog.h"
#include "dialogs/export_data_dialog.h"

namespace {

// A status of several clauses, long enough that a label of ordinary dialog width has to wrap it
// over several lines.
const QString kLong =
    "Download stopped: 41 of 117 written, not stored. Minimum Flow (register 118) failed: no reply "
    "within 1000 ms (turned away: 2 bad checksum). Communication Time-Out. Please try again.";

// True when the label is visible and at least as tall as heightForWidth reports for its current
// width.
bool wholeTextShown(const QLabel& label) {
    return label.isVisible() && label.height() >= label.heightForWidth(label.width());
}

TEST(StatusLine, ALongStatusIsShownWhole) {
    dialogs::DownloadDialog download(nullptr);
    download.show();
    // Events are processed before and after the text is set, so that the layout has resized the
    // dialog before the label's size is read.
    QApplication::processEvents();
    download.setStatus(kLong);
    QApplication::processEvents();
    const auto* downloadStatus = download.findChild<QLabel*>("status135");
    ASSERT_NE(downloadStatus, nullptr);
    EXPECT_TRUE(wholeTextShown(*downloadStatus))
        << downloadStatus->height() << " < "
        << downloadStatus->heightForWidth(downloadStatus->width());

    // The third argument returns a long error message whatever path it is given. The upload below
    // is expected to show that message in status136.
    dialogs::ExportDataDialog exportData(nullptr, "/nonexistent", [](const std::string&) {
        return std::string(
            "the folder /media/tech/USB STICK/valves is not writable (permission "
            "denied); choose another folder with Create File");
    });
    exportData.show();
    QApplication::processEvents();
    auto* exportName = exportData.findChild<QLineEdit*>("edit118");
    ASSERT_NE(exportName, nullptr);
    exportName->setText("/media/tech/USB STICK/valves/a.dat");
    exportData.uploadSettings();
    QApplication::processEvents();
    const auto* exportStatus = exportData.findChild<QLabel*>("status136");
    ASSERT_NE(exportStatus, nullptr);
    EXPECT_TRUE(wholeTextShown(*exportStatus))
        << exportStatus->height() << " < " << exportStatus->heightForWidth(exportStatus->width());
}

}  // namespace
