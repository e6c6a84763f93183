/*
 * Writes the gallery's pictures into one folder. Each picture is painted onto a canvas or grabbed
 * from a widget, saved as NAME.png, and its path printed on standard output. Any failure is
 * printed on standard error and recorded in failed_, which is what the run's exit status comes
 * from.
 */
#include "gallery/gallery.h"

#include <QDir>
#include <QWidget>
#include <cstdio>

#include "platform/canvas_painter.h"

namespace gallery {

namespace {

const platform::Color kWindowBackground = platform::rgb(0, 128, 128);

}  // namespace

void Gallery::render(const char* name, QSize size,
                     const std::function<void(platform::Canvas&)>& paint) {
    QImage image(size, QImage::Format_RGB32);
    {
        platform::PainterCanvas dc(image);
        dc.SelectBrush(platform::solidBrush(kWindowBackground));
        dc.PatBlt(0, 0, size.width(), size.height());
        // Text drawn by the paint callback gets no box behind it, so it sits on the background
        // just filled.
        dc.SetBkMode(platform::BkMode::Transparent);
        paint(dc);
    }
    save(name, image);
}

void Gallery::renderWidget(const char* name, QWidget& widget, QSize size) {
    widget.resize(size);
    // Polishing before the grab means the style has been applied to the widget, even though it is
    // never shown.
    widget.ensurePolished();
    save(name, widget.grab().toImage());
}

std::string Gallery::pathOf(const char* name) const {
    // No extension is added here, unlike save, so the name must carry its own extension.
    return QDir(folder_).filePath(QString::fromLatin1(name)).toStdString();
}

void Gallery::wrote(const std::string& path) {
    std::printf("%s\n", path.c_str());
}

void Gallery::failedWith(const std::string& why) {
    std::fprintf(stderr, "flowdeck-gallery: %s\n", why.c_str());
    failed_ = true;
}

void Gallery::save(const char* name, const QImage& image) {
    const QString path = QDir(folder_).filePath(QString::fromLatin1(name) + ".png");
    if (!image.save(path)) {
        failedWith("cannot write " + path.toStdString());
        return;
    }
    wrote(path.toStdString());
}

}  // namespace gallery
