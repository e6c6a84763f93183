/*
 * Draws short readout strings by placing cached glyphs directly instead of laying the text out on
 * each draw. The constructor shapes each alphabet character alone. It keeps only characters that
 * give one glyph from the font's own raw font at x 0, on the same baseline as the first one kept,
 * and slot_ maps a byte to that alphabet index. covers() shapes each adjacent pair once and caches
 * the verdict in pairs_. width() and draw() therefore proceed only when single glyphs placed side
 * by side match full shaping; otherwise they return nullopt or false.
 */
#include "platform/readout_glyphs.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QTextLayout>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// The shaper's sub-pixel unit.
constexpr std::int64_t kUnitsPerPixel = 64;

// Rounds to the nearest 1/64 pixel, so an advance of 7.3 px becomes 467 units (7.3 × 64 = 467.2).
std::int64_t units(double pixels) {
    return std::llround(pixels * static_cast<double>(kUnitsPerPixel));
}

double pixels(std::int64_t units) {
    return static_cast<double>(units) / static_cast<double>(kUnitsPerPixel);
}

struct Shaped {
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;
    bool oneFont = true;  // every glyph from `expected`
};

// The glyphs a full shaping of one line of text gives, left to right.
Shaped shapeLine(const QString& text, const QFont& font, const QRawFont& expected) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Shaped shaped;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        // A run in another raw font marks glyphs that `expected` cannot draw, so the cached glyphs
        // would not match.
        if (!(run.rawFont() == expected)) {
            shaped.oneFont = false;
        }
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        shaped.glyphs.insert(shaped.glyphs.end(), glyphs.begin(), glyphs.end());
        shaped.positions.insert(shaped.positions.end(), positions.begin(), positions.end());
    }
    return shaped;
}

}  // namespace

ReadoutGlyphs::ReadoutGlyphs(const QFont& font) : font_(font), raw_(QRawFont::fromFont(font)) {
    slot_.fill(kNone);
    if (!raw_.isValid()) {
        return;
    }
    bool ascentKnown = false;
    for (std::size_t i = 0; i < kSize; ++i) {
        const char c = kAlphabet[i];
        const QString text(QChar::fromLatin1(c));
        const Shaped shaped = shapeLine(text, font_, raw_);
        // A character that shapes into no glyph, several glyphs or another font, or that sits at
        // an x offset, keeps slot kNone.
        if (!shaped.oneFont || shaped.glyphs.size() != 1 || shaped.positions[0].x() != 0) {
            continue;
        }
        const double ascent = shaped.positions[0].y();
        // All glyphs are drawn on one baseline, ascent_, so a character whose shaped baseline
        // differs from the first kept one is left out.
        if (ascentKnown && ascent != ascent_) {
            continue;
        }
        ascent_ = ascent;
        ascentKnown = true;
        // The advance is taken from the font metrics in 1/64 pixel units, so the widths of a
        // string add exactly as integers.
        glyphs_[i] = Glyph{shaped.glyphs[0], units(QFontMetricsF(font_).horizontalAdvance(text))};
        slot_[static_cast<unsigned char>(c)] = static_cast<int>(i);
    }
}

// Shaped together, the two glyphs must be the ones shaped alone, the second
// one advance after the first on the same baseline, and the pair as wide as
// both advances.
bool ReadoutGlyphs::pairIsPlain(int first, int second) {
    // Both arguments are slots that covers() has already found set. Each pair is shaped at most
    // once per object, and the verdict stays in pairs_.
    Checked& checked = pairs_[static_cast<std::size_t>(first)][static_cast<std::size_t>(second)];
    if (checked == Checked::NotYet) {
        const Glyph& a = glyphs_[static_cast<std::size_t>(first)];
        const Glyph& b = glyphs_[static_cast<std::size_t>(second)];
        QString text;
        text += QChar::fromLatin1(kAlphabet[static_cast<std::size_t>(first)]);
        text += QChar::fromLatin1(kAlphabet[static_cast<std::size_t>(second)]);
        const Shaped shaped = shapeLine(text, font_, raw_);
        const bool same =
            shaped.oneFont && shaped.glyphs.size() == 2 && shaped.glyphs[0] == a.index &&
            shaped.glyphs[1] == b.index && shaped.positions[0] == QPointF(0, ascent_) &&
            shaped.positions[1] == QPointF(pixels(a.advance), ascent_) &&
            units(QFontMetricsF(font_).horizontalAdvance(text)) == a.advance + b.advance;
        checked = same ? Checked::Same : Checked::Adjusted;
    }
    return checked == Checked::Same;
}

bool ReadoutGlyphs::covers(std::string_view text) {
    int previous = kNone;
    for (const char c : text) {
        const int slot = slot_[static_cast<unsigned char>(c)];
        // Stops at the first uncovered byte or adjusted pair. An empty string is covered.
        if (slot == kNone || (previous != kNone && !pairIsPlain(previous, slot))) {
            return false;
        }
        previous = slot;
    }
    return true;
}

std::optional<int> ReadoutGlyphs::width(std::string_view text) {
    if (!covers(text)) {
        return std::nullopt;
    }
    std::int64_t total = 0;
    for (const char c : text) {
        total += glyphs_[static_cast<std::size_t>(slot_[static_cast<unsigned char>(c)])].advance;
    }
    // Rounded half up to a whole pixel, as the font metrics round a width.
    return static_cast<int>((total + kUnitsPerPixel / 2) / kUnitsPerPixel);
}

bool ReadoutGlyphs::draw(QPainter& painter, QPoint topLeft, std::string_view text) {
    if (!covers(text)) {
        return false;
    }
    if (text.empty()) {
        return true;
    }
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(static_cast<qsizetype>(text.size()));
    positions.reserve(static_cast<qsizetype>(text.size()));
    std::int64_t x = 0;
    for (const char c : text) {
        const Glyph& glyph =
            glyphs_[static_cast<std::size_t>(slot_[static_cast<unsigned char>(c)])];
        indexes.append(glyph.index);
        // Each glyph sits at the running sum of the earlier advances: the same positions the pair
        // check compared with full shaping.
        positions.append(QPointF(pixels(x), ascent_));
        x += glyph.advance;
    }
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    // Every position carries ascent_ as y, so topLeft is the top of the line, not its baseline.
    painter.drawGlyphRun(QPointF(topLeft), run);
    return true;
}

}  // namespace platform
