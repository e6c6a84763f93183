#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace resources {

// The program's icon (resource 1002) and the About box picture (bitmap
// resource 115), drawn rather than shipped as files.
QIcon appIcon();
QPixmap aboutPicture();

// The program's mark for the desktop: drawn square at a pixel size on a
// transparent background, and as a scalable SVG document.
QImage markImage(int size);
QString markSvg();

}  // namespace resources
