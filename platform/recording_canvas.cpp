/*
 * Records each drawing call instead of drawing it. Each state setter first exchanges its new value
 * into state_ and then calls record, which copies all of state_ into a new CanvasCall and sets its
 * op and arguments. So each entry holds the state after the call, and the setter returns the old
 * value. MoveTo and LineTo share a current position in x_ and y_. The query methods scan calls_ in
 * order and return copies.
 */
#include "platform/recording_canvas.h"

#include <atomic>
#include <utility>

namespace platform {

namespace {

// The counter starts at 1 and is atomic, so canvases made on any thread get distinct ids; 0 is
// never handed out, and BitBlt records 0 for a source that is not a RecordingCanvas.
int nextCanvasId() {
    static std::atomic<int> next{1};
    return next++;
}

}  // namespace

TextMetrics RecordingCanvas::defaultMetrics() {
    TextMetrics m;
    m.tmHeight = 16;
    m.tmAscent = 13;
    m.tmDescent = 3;
    m.tmAveCharWidth = 7;
    m.tmPitchAndFamily = 1;
    return m;
}

// The starting state is written straight into state_ rather than through the setters, so a new
// canvas starts with an empty call list.
RecordingCanvas::RecordingCanvas(TextMetrics metrics) : metrics_(metrics), id_(nextCanvasId()) {
    state_.pen = blackPen();
    state_.brush = whiteBrush();
    state_.font = systemFont();
    state_.align = TA_LEFT | TA_TOP;
    state_.textColor = rgb(0, 0, 0);
    state_.bkColor = rgb(255, 255, 255);
    state_.bkMode = BkMode::Opaque;
}

std::vector<CanvasCall> RecordingCanvas::callsOf(CanvasOp op) const {
    std::vector<CanvasCall> found;
    for (const CanvasCall& call : calls_) {
        if (call.op == op) {
            found.push_back(call);
        }
    }
    return found;
}

std::vector<CanvasCall> RecordingCanvas::textsEqual(std::string_view text) const {
    std::vector<CanvasCall> found;
    for (const CanvasCall& call : calls_) {
        if (call.op == CanvasOp::TextOut && call.text == text) {
            found.push_back(call);
        }
    }
    return found;
}

std::vector<std::string> RecordingCanvas::texts() const {
    std::vector<std::string> found;
    for (const CanvasCall& call : calls_) {
        if (call.op == CanvasOp::TextOut) {
            found.push_back(call.text);
        }
    }
    return found;
}

// Op and args overwrite the values copied from state_. The returned reference points into calls_
// and lasts only until the next push_back, so callers fill in text or surface at once.
CanvasCall& RecordingCanvas::record(CanvasOp op, std::array<int, 8> args) {
    CanvasCall call = state_;
    call.op = op;
    call.args = args;
    calls_.push_back(std::move(call));
    return calls_.back();
}

Pen RecordingCanvas::SelectPen(const Pen& pen) {
    const Pen previous = std::exchange(state_.pen, pen);
    record(CanvasOp::SelectPen);
    return previous;
}

Brush RecordingCanvas::SelectBrush(const Brush& brush) {
    const Brush previous = std::exchange(state_.brush, brush);
    record(CanvasOp::SelectBrush);
    return previous;
}

FontSpec RecordingCanvas::SelectFont(const FontSpec& font) {
    FontSpec previous = std::exchange(state_.font, font);
    record(CanvasOp::SelectFont);
    return previous;
}

unsigned RecordingCanvas::SetTextAlign(unsigned align) {
    const unsigned previous = std::exchange(state_.align, align);
    record(CanvasOp::SetTextAlign);
    return previous;
}

Color RecordingCanvas::SetTextColor(Color color) {
    const Color previous = std::exchange(state_.textColor, color);
    record(CanvasOp::SetTextColor);
    return previous;
}

Color RecordingCanvas::SetBkColor(Color color) {
    const Color previous = std::exchange(state_.bkColor, color);
    record(CanvasOp::SetBkColor);
    return previous;
}

BkMode RecordingCanvas::SetBkMode(BkMode mode) {
    const BkMode previous = std::exchange(state_.bkMode, mode);
    record(CanvasOp::SetBkMode);
    return previous;
}

TextExtent RecordingCanvas::GetTextExtent(std::string_view text) {
    // Records nothing. With the default metrics, "12:30" measures 5 × 7 = 35 wide and 16 high,
    // whatever font is selected.
    return TextExtent{static_cast<int>(text.size()) * metrics_.tmAveCharWidth, metrics_.tmHeight};
}

void RecordingCanvas::TextOut(int x, int y, std::string_view text) {
    record(CanvasOp::TextOut, {x, y}).text = std::string(text);
}

void RecordingCanvas::MoveTo(int x, int y) {
    record(CanvasOp::MoveTo, {x, y});
    x_ = x;
    y_ = y;
}

void RecordingCanvas::LineTo(int x, int y) {
    // After MoveTo(2, 3), LineTo(10, 3) records {2, 3, 10, 3}; that end point then becomes the
    // start of the next LineTo.
    record(CanvasOp::LineTo, {x_, y_, x, y});
    x_ = x;
    y_ = y;
}

void RecordingCanvas::Rectangle(int left, int top, int right, int bottom) {
    record(CanvasOp::Rectangle, {left, top, right, bottom});
}

void RecordingCanvas::Ellipse(int left, int top, int right, int bottom) {
    record(CanvasOp::Ellipse, {left, top, right, bottom});
}

void RecordingCanvas::Arc(int left, int top, int right, int bottom, int xStart, int yStart,
                          int xEnd, int yEnd) {
    record(CanvasOp::Arc, {left, top, right, bottom, xStart, yStart, xEnd, yEnd});
}

void RecordingCanvas::PatBlt(int x, int y, int width, int height) {
    record(CanvasOp::PatBlt, {x, y, width, height});
}

std::unique_ptr<Canvas> RecordingCanvas::CreateCompatibleCanvas(int width, int height) {
    // The surface has the same metrics but its own id and its own call list, so what is drawn on
    // it is recorded there, not here.
    auto surface = std::make_unique<RecordingCanvas>(metrics_);
    record(CanvasOp::CreateCompatibleCanvas, {width, height}).surface = surface->id();
    ++surfacesCreated_;
    return surface;
}

bool RecordingCanvas::BitBlt(int x, int y, int width, int height, Canvas& source, int sourceX,
                             int sourceY) {
    // A source of another Canvas type is recorded with surface 0, and the call returns false.
    auto* from = dynamic_cast<RecordingCanvas*>(&source);
    record(CanvasOp::BitBlt, {x, y, width, height, sourceX, sourceY}).surface =
        from != nullptr ? from->id() : 0;
    return from != nullptr;
}

}  // namespace platform
