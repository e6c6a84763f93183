/*
 * Builds the Download Valve Settings window and relays its buttons to the Actions that the tool
 * installs with setActions. The tool then drives what is shown through the setters. setFileLoaded,
 * setRunning and setRestoreOffered each store their flag and call refreshButtons, which derives
 * every enabled state from running_ and fileLoaded_ together.
 */
#include "dialogs/download_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/status_line.h"

namespace dialogs {

namespace {

QPushButton* button(QWidget* parent, const char* text, const char* name) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    return made;
}

}  // namespace

DownloadDialog::DownloadDialog(QWidget* parent)
    : QDialog(parent),
      fileName_(new QLineEdit(this)),
      progress_(new QProgressBar(this)),
      status_(new QLabel(this)),
      takeSerial_(new QCheckBox("Take the &serial number from the file", this)),
      select_(button(this, "Select File", "button1")),
      download_(button(this, "Download", "button3")),
      restore_(button(this, "&Restore", "buttonRestore")),
      close_(button(this, "Close", "button2")) {
    setWindowTitle("Download Valve Settings");
    fileName_->setObjectName("edit118");
    fileName_->setReadOnly(true);
    fileName_->setMinimumWidth(320);
    progress_->setObjectName("progress111");
    progress_->setVisible(false);
    status_->setObjectName("status135");
    status_->setWordWrap(true);
    // Selectable, so a status message can be copied.
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    takeSerial_->setObjectName("checkTakeSerial");
    auto* label = new QLabel("Valve Settings from", this);
    label->setBuddy(fileName_);

    select_->setDefault(true);
    // Restore and the progress bar stay hidden until the tool calls setRestoreOffered(true) or
    // setProgress.
    restore_->setVisible(false);
    connect(select_, &QPushButton::clicked, this, [this] {
        // Actions are empty until setActions is called, so a click before that does nothing.
        if (actions_.selectFile) {
            actions_.selectFile();
        }
    });
    connect(download_, &QPushButton::clicked, this, [this] {
        if (actions_.download) {
            actions_.download();
        }
    });
    connect(restore_, &QPushButton::clicked, this, [this] {
        if (actions_.restore) {
            actions_.restore();
        }
    });
    // Close goes through reject(), so mayClose can hold it back just as it does Esc.
    connect(close_, &QPushButton::clicked, this, &DownloadDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(select_);
    buttons->addWidget(download_);
    buttons->addWidget(restore_);
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(fileName_);
    layout->addWidget(takeSerial_);
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    // Sets the starting states: Download is disabled because no file has loaded yet.
    refreshButtons();
    select_->setFocus();
}

void DownloadDialog::setFileName(const QString& name) {
    fileName_->setText(name);
}

QString DownloadDialog::fileName() const {
    return fileName_->text();
}

void DownloadDialog::setStatus(const QString& text) {
    showStatusText(*status_, text);
}

QString DownloadDialog::status() const {
    return status_->text();
}

void DownloadDialog::setProgress(int done, int total) {
    // Example: setProgress(3, 10) shows 30%. A total of 0 gives QProgressBar a 0..0 range, which
    // it draws as a busy indicator.
    progress_->setRange(0, total);
    progress_->setValue(done);
    progress_->setVisible(true);
}

void DownloadDialog::setFileLoaded(bool loaded) {
    fileLoaded_ = loaded;
    refreshButtons();
}

void DownloadDialog::setRunning(bool running) {
    running_ = running;
    refreshButtons();
}

void DownloadDialog::setRestoreOffered(bool offered) {
    restore_->setVisible(offered);
    refreshButtons();
}

bool DownloadDialog::takeSerialNumber() const {
    return takeSerial_->isChecked();
}

// Close is never disabled here, so it stays usable during a run and mayClose decides whether it
// closes. Download needs both a loaded file and no run.
void DownloadDialog::refreshButtons() {
    select_->setEnabled(!running_);
    takeSerial_->setEnabled(!running_);
    download_->setEnabled(!running_ && fileLoaded_);
    restore_->setEnabled(!running_);
}

void DownloadDialog::reject() {
    // Without a mayClose action the dialog closes at once; a false answer keeps it open.
    if (actions_.mayClose && !actions_.mayClose()) {
        return;
    }
    QDialog::reject();
}

}  // namespace dialogs
