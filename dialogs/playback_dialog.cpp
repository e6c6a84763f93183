/*
 * Ties the playback window's controls to a PlaybackSession held elsewhere. Each button or slider
 * move calls one session method. applyMotion then matches the QTimer to the session's interval,
 * refreshControls rebuilds the slider, path and record text from the session, and repaintMain_
 * lets the main window redraw. Timer ticks take the same route, so position and play state live
 * only in the session. Files are chosen through replaceable FileChooser functions that default to
 * the platform dialogs, and errors and export results all land in one message label.
 */
#include "dialogs/playback_dialog.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "datalog/csv_export.h"
#include "datalog/log_file_name.h"

namespace dialogs {

namespace {

QString chooseToOpen(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(nullptr, title, folder, filter);
}

QString chooseToSave(const QString& title, const QString& suggested, const QString& filter) {
    return QFileDialog::getSaveFileName(nullptr, title, suggested, filter);
}

// Auto-default is off so that pressing Enter in the dialog does not click one of these buttons.
QPushButton* button(QWidget* parent, const char* text, const char* name) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    made->setAutoDefault(false);
    return made;
}

}  // namespace

// The session and start folder are held by reference, so both must outlive the dialog.
PlaybackDialog::PlaybackDialog(QWidget* parent, datalog::PlaybackSession& session,
                               datalog::PlaybackStartFolder& startFolder,
                               std::function<void()> repaintMain)
    : QDialog(parent),
      session_(session),
      startFolder_(startFolder),
      repaintMain_(std::move(repaintMain)),
      openChooser_(chooseToOpen),
      saveChooser_(chooseToSave),
      date_(new QDateEdit(QDate::currentDate(), this)),
      path_(new QLineEdit(this)),
      slider_(new QSlider(Qt::Horizontal, this)),
      window_(new QLabel(this)),
      message_(new QLabel(this)) {
    setWindowTitle("KFR Playback");
    // The date reads like the date part of the log file names: 2009_7_30.
    date_->setDisplayFormat("yyyy_M_d");
    date_->setCalendarPopup(true);
    path_->setReadOnly(true);
    path_->setObjectName("edit112");
    slider_->setObjectName("slider104");
    // Stays disabled until refreshControls sees an open file.
    slider_->setEnabled(false);
    slider_->setTickPosition(QSlider::TicksBelow);
    message_->setWordWrap(true);
    message_->setStyleSheet("color: #a00000");

    QPushButton* open = button(this, "Open File", "button107");
    QPushButton* exportButton = button(this, "Export CSV...", "buttonExport");
    QPushButton* playButton = button(this, "Play", "button113");
    QPushButton* stopButton = button(this, "Stop", "button115");
    QPushButton* backButton = button(this, "<<", "button119");
    QPushButton* pauseButton = button(this, "||", "button118");
    QPushButton* forwardButton = button(this, ">>", "button116");
    QPushButton* close = button(this, "Close", "button1");

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Select date", this), 0, 0);
    grid->addWidget(date_, 0, 1);
    grid->addWidget(new QLabel("Select file", this), 1, 0);
    grid->addWidget(path_, 1, 1);
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(open);
    fileButtons->addWidget(exportButton);
    grid->addLayout(fileButtons, 1, 2);
    grid->addWidget(new QLabel("Navigate", this), 2, 0);
    grid->addWidget(slider_, 2, 1, 1, 2);
    grid->addWidget(window_, 3, 1, 1, 2);
    auto* motion = new QHBoxLayout;
    for (QPushButton* b : {playButton, stopButton, backButton, pauseButton, forwardButton}) {
        motion->addWidget(b);
    }
    motion->addStretch();
    motion->addWidget(close);
    grid->addLayout(motion, 4, 0, 1, 3);
    grid->addWidget(message_, 5, 0, 1, 3);

    connect(open, &QPushButton::clicked, this, [this] { openFile(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(playButton, &QPushButton::clicked, this, [this] { play(); });
    connect(stopButton, &QPushButton::clicked, this, [this] { stop(); });
    connect(backButton, &QPushButton::clicked, this, [this] { fastBackward(); });
    connect(pauseButton, &QPushButton::clicked, this, [this] { pause(); });
    connect(forwardButton, &QPushButton::clicked, this, [this] { fastForward(); });
    // done(1) closes with result 1, which equals QDialog::Accepted.
    connect(close, &QPushButton::clicked, this, [this] { done(1); });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { sliderMoved(value); });
    connect(&timer_, &QTimer::timeout, this, [this] { timerTick(); });
    // Run once here so the controls show the session's state from the start, whether or not a file
    // is already open.
    refreshControls();
}

QString PlaybackDialog::message() const {
    return message_->text();
}

// LogFileError::None clears the label, so a later successful action wipes an earlier error.
void PlaybackDialog::showError(datalog::LogFileError error) {
    message_->setText(error == datalog::LogFileError::None
                          ? QString()
                          : QString::fromStdString(datalog::logFileErrorText(error)));
}

void PlaybackDialog::refreshControls() {
    // Blocking signals keeps setRange and setValue from emitting valueChanged, which would call
    // sliderMoved and feed the session its own position.
    const QSignalBlocker quiet(slider_);
    slider_->setEnabled(session_.hasFile());
    slider_->setRange(0, session_.lastIndex());
    // Ticks at the two ends only.
    slider_->setTickInterval(std::max(session_.lastIndex(), 1));
    slider_->setValue(session_.position());
    path_->setText(QString::fromStdString(session_.path()));
    if (session_.hasFile()) {
        window_->setText(QString("Record %1 of %2; records %3 to %4 on the chart")
                             .arg(session_.position())
                             .arg(session_.lastIndex())
                             .arg(session_.window().first)
                             .arg(session_.window().last));
    } else {
        window_->setText("No file");
    }
}

void PlaybackDialog::applyMotion() {
    const int interval = session_.timerIntervalMs();
    // An interval of 0 means the session is not moving, so the timer stops; any other value
    // restarts the timer at that period.
    if (interval == 0) {
        timer_.stop();
    } else {
        timer_.start(interval);
    }
}

void PlaybackDialog::openFile() {
    // The chosen day is passed to logFileDialogFilter, which builds the file filter from it.
    const QDate day = date_->date();
    const QString filter =
        QString::fromStdString(datalog::logFileDialogFilter(day.year(), day.month(), day.day()));
    const QString chosen =
        openChooser_("Open", QString::fromStdString(startFolder_.folder()), filter);
    if (chosen.isEmpty()) {
        return;  // cancelled: nothing changes
    }
    // The folder is remembered even if the file then fails to open, so the next Open starts there.
    startFolder_.remember(chosen.toStdString());
    const datalog::LogFileError error = session_.openFile(chosen.toStdString());
    showError(error);
    // On failure, the session's own error text plus the chosen path replaces the text showError
    // set.
    if (error != datalog::LogFileError::None) {
        message_->setText(QString::fromStdString(session_.errorText()) + "\n" + chosen);
    }
    refreshControls();
    // The main window repaints even on failure, so it shows whatever state openFile left.
    repaintMain_();
}

void PlaybackDialog::exportCsv() {
    if (!session_.hasFile()) {
        message_->setText("Open a log file first.");
        return;
    }
    const QFileInfo log(QString::fromStdString(session_.path()));
    // Suggests the log's base name with .csv in the log's folder: /logs/2009_7_30.log gives
    // /logs/2009_7_30.csv.
    const QString suggested = log.absolutePath() + "/" + log.completeBaseName() + ".csv";
    const QString target =
        saveChooser_("Export CSV", suggested, "CSV files (*.csv);;All Files (*)");
    if (target.isEmpty()) {
        return;
    }
    const datalog::CsvExportResult result =
        datalog::exportLogToCsvFile(session_.path(), target.toStdString(), session_.changeMarks());
    if (!result.ok()) {
        message_->setText(QString::fromStdString(result.errorText));
        return;
    }
    QString text = QString("Exported %1 records to %2.").arg(result.records).arg(target);
    // A result can be ok and still carry a warning, which goes on a second line.
    if (!result.warningText().empty()) {
        text += "\n" + QString::fromStdString(result.warningText());
    }
    message_->setText(text);
}

// The motion methods only change how the timer runs; the slider, text and main window update on
// the next timerTick.
void PlaybackDialog::play() {
    session_.play();
    applyMotion();
}

void PlaybackDialog::fastForward() {
    session_.fastForward();
    applyMotion();
}

void PlaybackDialog::fastBackward() {
    session_.fastBackward();
    applyMotion();
}

void PlaybackDialog::pause() {
    session_.pause();
    applyMotion();
}

void PlaybackDialog::stop() {
    // Unlike the motion buttons, stop refreshes the controls and repaints at once rather than
    // waiting for a timer tick.
    showError(session_.stop());
    applyMotion();
    refreshControls();
    repaintMain_();
}

void PlaybackDialog::sliderMoved(int position) {
    // Skipping a value equal to the session's position avoids a needless moveTo and repaint.
    if (!session_.hasFile() || position == session_.position()) {
        return;
    }
    showError(session_.moveTo(position));
    refreshControls();
    repaintMain_();
}

void PlaybackDialog::timerTick() {
    // Each tick advances the session, then re-reads its interval, so the timer stops once the
    // session reports no motion.
    showError(session_.tick());
    applyMotion();
    refreshControls();
    repaintMain_();
}

}  // namespace dialogs
