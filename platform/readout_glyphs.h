#pragma once

// Numbers, times and dates laid out from a table of one font's glyphs, for
// readouts whose text changes on every poll: shaping each new value costs
// more than drawing it.
//
// The table is trusted only as far as it was checked against the shaper:
// each character's glyph and advance, and each pair of neighbours (shaped
// together the second glyph must sit exactly one advance after the first,
// with no kerning or ligature). A text with a character outside the table or
// a pair the font adjusts is left to full shaping. Pairs are checked when
// first met, so a font costs a few shapings per pair it really uses.
//
// Widths are rounded as the font metrics round them and the glyphs land at
// the positions a full shaping gives, so both ways draw the same pixels.

#include <QFont>
#include <QPoint>
#include <QRawFont>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

class QPainter;

namespace platform {

class ReadoutGlyphs {
  public:
    // The characters a readout is made of.
    static constexpr std::string_view kAlphabet = "0123456789 .,:-+/%";

    explicit ReadoutGlyphs(const QFont& font);

    // The text's advance in whole pixels when the table lays it out as the
    // shaper would; nothing when the text needs full shaping.
    std::optional<int> width(std::string_view text);
    // Draws the text with its cell's top left at `topLeft` in the painter's
    // pen; false (nothing drawn) when the text needs full shaping.
    bool draw(QPainter& painter, QPoint topLeft, std::string_view text);

  private:
    enum class Checked : std::uint8_t { NotYet, Same, Adjusted };
    struct Glyph {
        quint32 index = 0;
        std::int64_t advance = 0;  // in 1/64 pixel, as the shaper counts
    };
    static constexpr std::size_t kSize = kAlphabet.size();
    static constexpr int kNone = -1;

    bool covers(std::string_view text);
    bool pairIsPlain(int first, int second);
    std::optional<Glyph> shapedAlone(char c) const;

    QFont font_;
    QRawFont raw_;
    double ascent_ = 0;  // the baseline below the cell's top, as shaped
    std::array<int, 256> slot_{};
    std::array<Glyph, kSize> glyphs_{};
    std::array<std::array<Checked, kSize>, kSize> pairs_{};
};

}  // namespace platform
