#pragma once

// Texts shaped for drawing, kept between paints: scale labels, titles and
// names repeat in every frame, and shaping costs more than drawing. The
// cache keeps the texts used most recently, up to its capacity, so readouts
// that change every second (clock and time labels) pass through it without
// making it grow: memory stays flat over days of monitoring.

#include <QFont>
#include <QHash>
#include <QPair>
#include <QStaticText>
#include <QString>
#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>

#include "platform/readout_glyphs.h"

namespace platform {

struct ShapedText {
    QStaticText text;
    int width = 0;
};

class ShapedTextCache {
  public:
    static constexpr std::size_t kCapacity = 256;

    explicit ShapedTextCache(std::size_t capacity = kCapacity) : capacity_(capacity) {}

    // The text shaped in `qfont` (`font` identifies the font for the key).
    // The reference holds until the next call.
    const ShapedText& get(const void* font, const QFont& qfont, const QString& text);
    std::size_t size() const { return order_.size(); }
    // The font's table for readouts (numbers, times, dates), made when first
    // asked for; one per font, like the fonts themselves.
    ReadoutGlyphs& readout(const void* font, const QFont& qfont);

    // The program's cache (GUI thread only), dropped before the application
    // goes.
    static ShapedTextCache& program();

  private:
    using Key = QPair<quintptr, QString>;
    struct Entry {
        Key key;
        ShapedText shaped;
    };

    std::size_t capacity_;
    std::list<Entry> order_;  // the most recently used first
    QHash<Key, std::list<Entry>::iterator> index_;
    std::unordered_map<const void*, std::unique_ptr<ReadoutGlyphs>> readouts_;
};

}  // namespace platform
