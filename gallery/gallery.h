#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <string>

#include "platform/canvas.h"
#include "settings/settings_image.h"

class QWidget;

namespace gallery {

// The folder the pictures go to: each is painted or grabbed, saved as
// NAME.png and its path printed; a file that cannot be written is said on
// standard error and fails the run.
class Gallery {
  public:
    explicit Gallery(QString folder) : folder_(std::move(folder)) {}

    // Paints into an image of the size on the window's background, as the
    // window's off-screen frame would be at that point, and saves it.
    void render(const char* name, QSize size, const std::function<void(platform::Canvas&)>& paint);

    // A dialog as it shows itself, at the size given.
    void renderWidget(const char* name, QWidget& widget, QSize size);

    // The path of a file of another kind (a PDF) in the folder.
    std::string pathOf(const char* name) const;
    // A file written by other means: its path is printed.
    void wrote(const std::string& path);
    // A file that could not be written, and why.
    void failedWith(const std::string& why);

    bool failed() const { return failed_; }

  private:
    void save(const char* name, const QImage& image);

    QString folder_;
    bool failed_ = false;
};

// The settings the acceleration views, the forms and the Traveler are shown
// with: a second slope with a negative offset, to show it drawn signed.
settings::SettingsImage gallerySettings();

// The pictures, by what they show.
void renderDials(Gallery& gallery);
void renderBars(Gallery& gallery);
void renderSchedule(Gallery& gallery);
void renderStepChart(Gallery& gallery);
void renderMainWindow(Gallery& gallery);
void renderMainWindowMarkers(Gallery& gallery);
void renderPlaybackMarkers(Gallery& gallery);
void renderAccelWindows(Gallery& gallery);
void renderCalibrationData(Gallery& gallery);
void renderValveSettings(Gallery& gallery);
void renderTraveler(Gallery& gallery);

}  // namespace gallery
