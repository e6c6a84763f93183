#pragma once

// Turns logical fonts into Qt fonts drawn from font files we install with the
// program, never from whatever the machine's font configuration prefers. The
// faces named by the widgets are not free, so each is replaced by a free font
// of close metrics: the cell height and weight of the logical font are kept,
// the face is substituted.
//
// Call from the GUI thread, after the Qt application object exists.

#include <QFont>
#include <QString>

#include "platform/canvas_types.h"

namespace platform {

struct ResolvedFont {
    QString family;     // the substitute family actually used
    QString styleName;  // the face within the family, pinned so matching cannot drift
    int pixelSize = 0;
    bool fromInstalledFile = false;  // false: the substitute's files were missing
    TextMetrics metrics;

    QFont toQFont() const;
};

// The substitute family for a logical face name ("Verdana" -> "DejaVu Sans").
// Unknown and empty names get the default sans family.
QString substituteFamily(const std::string& face);

// Resolves and caches. The pixel size is chosen so that the character cell
// (ascent + descent) is as close as possible to a positive height; a negative
// height is taken as the em size, 0 as a cell height of 16. The weight picks
// the nearest face of the substitute family that is installed.
const ResolvedFont& resolveFont(const FontSpec& logical);

}  // namespace platform
