#pragma once

// The canvas drawn with QPainter: on a QImage, in a widget's paint event or
// on a printer page. Shapes are drawn without antialiasing, as a device
// context draws them; text is antialiased. A window composes its frame on an
// image with this canvas and then shows the image at once.
//
// GUI thread only: fonts and shaped texts are cached for the whole program.

#include <QFont>
#include <QImage>
#include <QLine>
#include <QPen>
#include <QPoint>
#include <QVector>
#include <memory>

#include "platform/canvas.h"
#include "platform/canvas_fonts.h"

class QPainter;

namespace platform {

class PainterCanvas final : public Canvas {
  public:
    // Draws with a painter that is already active on its device. The painter's
    // state is saved here and restored when the canvas goes. Pixels can be read
    // back (BitBlt from this canvas) only when the device is a QImage.
    explicit PainterCanvas(QPainter& painter);
    // Paints on the image until the canvas is destroyed.
    explicit PainterCanvas(QImage& image);
    // A memory surface: owns an image of the size and format, filled black.
    PainterCanvas(int width, int height, QImage::Format format);
    ~PainterCanvas() override;

    // The image drawn on, with every pending stroke drawn; null for a device
    // that cannot be read back.
    const QImage* image();

    // Draws what is still batched (connected line segments are kept until
    // something else is drawn).
    void flush();

    Pen SelectPen(const Pen& pen) override;
    Brush SelectBrush(const Brush& brush) override;
    FontSpec SelectFont(const FontSpec& font) override;
    unsigned SetTextAlign(unsigned align) override;
    Color SetTextColor(Color color) override;
    Color SetBkColor(Color color) override;
    BkMode SetBkMode(BkMode mode) override;
    TextMetrics GetTextMetrics() override;
    TextExtent GetTextExtent(std::string_view text) override;
    void TextOut(int x, int y, std::string_view text) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
             int yEnd) override;
    void PatBlt(int x, int y, int width, int height) override;
    std::unique_ptr<Canvas> CreateCompatibleCanvas(int width, int height) override;
    bool BitBlt(int x, int y, int width, int height, Canvas& source, int sourceX,
                int sourceY) override;

  private:
    enum class PainterPen { Unknown, Shape, Text };

    void setUp();
    // Thin opaque axis-aligned lines on a plain image are written straight
    // into its pixels: the long step lines of the charts are mostly such.
    bool canWriteLinesDirectly() const;
    bool canWriteDirectly() const;
    void writeSegment(QPoint from, QPoint to);
    // Filled ellipses (the dial faces and hubs) as spans of rows, rim and
    // inside, on the same plain images.
    void writeEllipse(const QRect& box);
    // Copies between two plain images of the same format row by row.
    bool copyPixelsDirectly(const QImage& source, const QRect& from, QPoint to);
    void useShapePen();
    void useTextPen();
    void useBrush();
    bool hasOutline() const { return !pen_.null; }

    std::unique_ptr<QImage> ownedImage_;
    std::unique_ptr<QPainter> ownedPainter_;
    QPainter* painter_ = nullptr;
    QImage* image_ = nullptr;  // the device when it is an image
    bool borrowed_ = false;

    Pen pen_ = blackPen();
    QPen qpen_;
    Brush brush_ = whiteBrush();
    bool brushApplied_ = false;
    FontSpec fontSpec_;
    const ResolvedFont* font_ = nullptr;
    QFont qfont_;
    bool fontApplied_ = false;
    unsigned align_ = TA_LEFT | TA_TOP;
    Color textColor_ = rgb(0, 0, 0);
    Color bkColor_ = rgb(255, 255, 255);
    BkMode bkMode_ = BkMode::Opaque;
    PainterPen painterPen_ = PainterPen::Unknown;

    QPoint position_;
    QVector<QPoint> polyline_;  // pending connected segments in the current pen
    QVector<QLine> pendingLines_;
};

}  // namespace platform
