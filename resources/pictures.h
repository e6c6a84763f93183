#pragma once

#include <QIcon>
#include <QPixmap>

namespace resources {

// The program's icon (resource 1002) and the About box picture (bitmap
// resource 115), drawn rather than shipped as files.
QIcon appIcon();
QPixmap aboutPicture();

}  // namespace resources
