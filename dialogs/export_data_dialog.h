#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;

namespace dialogs {

// "Export Data": picks a settings file (Create File) and writes the valve's
// settings into it (Upload Settings). The name gets ".dat" when it has no
// extension of its own, and an existing file is replaced only when the
// technician says so. Success is reported only when the whole file was
// written; otherwise the status gives the path and the reason.
class ExportDataDialog : public QDialog {
  public:
    // Writes the settings to `path`: empty on success, else why not.
    using Exporter = std::function<std::string(const std::string& path)>;

    ExportDataDialog(QWidget* parent, std::string startFolder, Exporter exporter);

    // The buttons' actions.
    void createFile();
    void uploadSettings();

    QString fileName() const;
    QString status() const;

  private:
    std::string startFolder_;
    Exporter exporter_;
    QLineEdit* fileName_;
    QLabel* status_;
};

inline constexpr const char* kExportedText = "Valve settings have been successfully exported.";

}  // namespace dialogs
