#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace dialogs {

// "Download Valve Settings": the controls of a download and nothing more.
// What the buttons do is the tool's (Actions); the tool sets what the dialog
// shows. Download is enabled only once a file has loaded; during a run Select
// File, Download and the serial-number choice are locked, and closing asks
// the tool first.
class DownloadDialog : public QDialog {
  public:
    struct Actions {
        std::function<void()> selectFile;
        std::function<void()> download;
        std::function<void()> restore;
        // Whether the dialog may close now; the tool asks the technician.
        std::function<bool()> mayClose;
    };

    explicit DownloadDialog(QWidget* parent);
    void setActions(Actions actions) { actions_ = std::move(actions); }

    void setFileName(const QString& name);
    QString fileName() const;
    void setStatus(const QString& text);
    QString status() const;
    // Shows the progress bar with `total` steps, `done` of them made.
    void setProgress(int done, int total);
    void setFileLoaded(bool loaded);
    void setRunning(bool running);
    bool running() const { return running_; }
    void setRestoreOffered(bool offered);
    // The technician's choice to take the serial number from the file.
    bool takeSerialNumber() const;

    // Close, Esc and the window's close box all come here.
    void reject() override;

  private:
    void refreshButtons();

    Actions actions_;
    QLineEdit* fileName_;
    QProgressBar* progress_;
    QLabel* status_;
    QCheckBox* takeSerial_;
    QPushButton* select_;
    QPushButton* download_;
    QPushButton* restore_;
    QPushButton* close_;
    bool fileLoaded_ = false;
    bool running_ = false;
};

}  // namespace dialogs
