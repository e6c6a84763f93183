#pragma once

// The client size as the widgets receive it: one 32-bit value with the width
// in the low 16 bits and the height in the high 16 bits, both unsigned.

#include <QSize>
#include <algorithm>
#include <cstdint>

namespace widgets {

using PackedSize = std::uint32_t;

// Sides outside 0 ... 65535 stop at the nearer end instead of wrapping.
constexpr PackedSize packClientSize(int width, int height) {
    const auto w = static_cast<PackedSize>(std::clamp(width, 0, 0xFFFF));
    const auto h = static_cast<PackedSize>(std::clamp(height, 0, 0xFFFF));
    return (h << 16) | w;
}

inline PackedSize packClientSize(QSize size) {
    return packClientSize(size.width(), size.height());
}

constexpr int clientWidth(PackedSize size) {
    return static_cast<int>(size & 0xFFFFu);
}
constexpr int clientHeight(PackedSize size) {
    return static_cast<int>(size >> 16);
}

}  // namespace widgets
