#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>
#include <functional>

#include "datalog/playback.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace dialogs {

// "KFR Playback": picks a day and a log file, then moves through the file's
// records with the slider, Play (one record per 100 ms), >> and << (one per
// 5 ms), || and Stop. The strip chart and the gauges of the main window show
// the records: the dialog only drives the playback session and asks the main
// window to repaint. A file that cannot be played says so here. Export CSV
// writes the chosen log file as a spreadsheet.
class PlaybackDialog : public QDialog {
  public:
    // How a file is chosen: (title, start folder, filter) -> path, empty when
    // cancelled. The default shows the platform's file dialogs.
    using FileChooser = std::function<QString(const QString&, const QString&, const QString&)>;

    PlaybackDialog(QWidget* parent, datalog::PlaybackSession& session,
                   datalog::PlaybackStartFolder& startFolder, std::function<void()> repaintMain);

    void setOpenFileChooser(FileChooser chooser) { openChooser_ = std::move(chooser); }
    void setSaveFileChooser(FileChooser chooser) { saveChooser_ = std::move(chooser); }

    // The user's actions, as the buttons run them.
    void openFile();
    void exportCsv();
    void play();
    void fastForward();
    void fastBackward();
    void pause();
    void stop();
    void sliderMoved(int position);
    void timerTick();

    // What the dialog says about the file (errors and export results).
    QString message() const;
    bool timerRunning() const { return timer_.isActive(); }
    int timerInterval() const { return timer_.interval(); }
    QSlider& slider() const { return *slider_; }
    QDateEdit& datePicker() const { return *date_; }

  private:
    void showError(datalog::LogFileError error);
    void refreshControls();
    void applyMotion();

    datalog::PlaybackSession& session_;
    datalog::PlaybackStartFolder& startFolder_;
    std::function<void()> repaintMain_;
    FileChooser openChooser_;
    FileChooser saveChooser_;
    QDateEdit* date_;
    QLineEdit* path_;
    QSlider* slider_;
    QLabel* window_;
    QLabel* message_;
    QTimer timer_;
};

}  // namespace dialogs
