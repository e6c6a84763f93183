#pragma once

#include <string>

#include "settings/settings_image.h"

namespace settings {

// The settings text format shared by the working copy CalibData.dat and
// exported settings files: `count` decimal integers in register order, each
// followed by exactly one space, no line breaks, no header.

// Writes the first `count` words. The file is replaced as a whole: the text
// goes to a temporary file that mkstemp makes beside it, which is renamed
// over the old one, so a crash or a full disk never leaves a cut-off
// settings file behind to be read back and written into a valve. Only a
// regular file is replaced: a symbolic link, FIFO, device or folder at the
// path is refused and left as it is. False when it could not be written
// (the old file, if any, is then unchanged).
bool writeSettingsFile(const std::string& path, const SettingsImage& image, int count);
// The same, with `error` saying why the file could not be written
// ("No such file or directory", "Permission denied", "it is a FIFO, not a
// regular file" ...).
bool writeSettingsFile(const std::string& path, const SettingsImage& image, int count,
                       std::string& error);

// Reads up to `count` whitespace-separated integers into the image from word
// 0 on; reading stops early at the end of the file or at text that is not an
// integer, and the words not read keep their values. Returns how many words
// were read, or -1 when the file could not be opened. The file is one of the
// program's own (the working copy): only a regular file is read, never
// through a symbolic link, and a FIFO or device is refused without waiting.
int readSettingsFile(const std::string& path, SettingsImage& image, int count);

}  // namespace settings
