/*
 * Runs the Export Data dialog. Create File picks a path through chooseFile, completes its
 * extension, asks before reusing an existing file, then puts the path in the read-only name field.
 * Upload Settings hands that path to the Exporter and shows the outcome in the status line. The
 * field is the only link between the two steps.
 */
#include "dialogs/export_data_dialog.h"

#include <sys/stat.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/file_chooser.h"
#include "dialogs/message_box.h"
#include "dialogs/status_line.h"
#include "settings/settings_file_check.h"

namespace dialogs {

namespace {

QPushButton* button(QWidget* parent, const char* text, const char* name) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    return made;
}

// Any stat failure counts as absent, so a path that cannot be examined is not asked about.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

ExportDataDialog::ExportDataDialog(QWidget* parent, std::string startFolder, Exporter exporter)
    : QDialog(parent),
      startFolder_(std::move(startFolder)),
      exporter_(std::move(exporter)),
      fileName_(new QLineEdit(this)),
      status_(new QLabel(this)) {
    setWindowTitle("Export Data");
    fileName_->setObjectName("edit118");
    fileName_->setReadOnly(true);
    fileName_->setMinimumWidth(320);
    status_->setObjectName("status136");
    status_->setWordWrap(true);
    auto* label = new QLabel("Upload valve settings to ", this);
    label->setBuddy(fileName_);

    QPushButton* create = button(this, "Create File", "button1");
    QPushButton* upload = button(this, "Upload Settings", "button3");
    QPushButton* close = button(this, "Close", "button2");
    create->setDefault(true);
    connect(create, &QPushButton::clicked, this, [this] { createFile(); });
    connect(upload, &QPushButton::clicked, this, [this] { uploadSettings(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(create);
    buttons->addWidget(upload);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(fileName_);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    create->setFocus();
}

QString ExportDataDialog::fileName() const {
    return fileName_->text();
}

QString ExportDataDialog::status() const {
    return status_->text();
}

void ExportDataDialog::createFile() {
    const std::string chosen =
        chooseFile({this, FileChoice::Save, kSettingsFileTitle, startFolder_, kSettingsFileFilter});
    // Cleared even when the chooser is cancelled; a cancel keeps the previous file name.
    status_->clear();
    if (chosen.empty()) {
        return;
    }
    // The chooser does not confirm overwriting, so the question comes here, after the extension is
    // added. For example, choosing "log" asks about "log.dat" when that file exists.
    const std::string path = settings::withSettingsExtension(chosen);
    if (exists(path) &&
        showMessageBox({this, path + " already exists.\nDo you want to replace it?", "Export Data",
                        BoxIcon::Question, BoxButtons::YesNo}) != BoxAnswer::Yes) {
        // Answering No keeps the earlier name in the field.
        return;
    }
    fileName_->setText(QString::fromStdString(path));
}

void ExportDataDialog::uploadSettings() {
    const std::string path = fileName_->text().toStdString();
    // Only createFile fills the field, so an empty one means no file has been picked yet.
    if (path.empty()) {
        showMessageBox({this, "Please select existing file or create a new one.", "Notice",
                        BoxIcon::Warning, BoxButtons::Ok});
        return;
    }
    // An empty string from the exporter means success; any other text is put into the failure
    // message after the path.
    const std::string error = exporter_(path);
    showStatusText(*status_, error.empty() ? QString(kExportedText)
                                           : QString::fromStdString("Valve settings could not be "
                                                                    "exported to " +
                                                                    path + ": " + error + "."));
}

}  // namespace dialogs
