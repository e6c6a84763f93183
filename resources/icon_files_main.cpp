// Writes the desktop icon files of the program's mark into a hicolor icon
// tree: scalable/apps/NAME.svg and NxN/apps/NAME.png at the usual sizes.
// Run while building, so the installed icons are the window icon's own
// drawing.
#include <QDir>
#include <QFile>
#include <cstdio>

#include "resources/pictures.h"

namespace {

bool writeText(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: flowdeck-icon-files HICOLOR_FOLDER ICON_NAME\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QString scalable = root + "/scalable/apps";
    if (!QDir().mkpath(scalable) ||
        !writeText(scalable + "/" + name + ".svg", resources::markSvg())) {
        std::fprintf(stderr, "flowdeck-icon-files: cannot write %s\n", qPrintable(scalable));
        return 1;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(folder) ||
            !resources::markImage(size).save(folder + "/" + name + ".png", "PNG")) {
            std::fprintf(stderr, "flowdeck-icon-files: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
