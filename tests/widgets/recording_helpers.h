#pragma once

// Small look-ups over a recording canvas for the widget tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/recording_canvas.h"

namespace widgets::testing {

using platform::CanvasCall;
using platform::CanvasOp;
using platform::RecordingCanvas;

// The one TextOut of `text`; fails the test when there is none or several.
inline CanvasCall onlyText(const RecordingCanvas& dc, std::string_view text) {
    const std::vector<CanvasCall> found = dc.textsEqual(text);
    EXPECT_EQ(found.size(), 1u) << "text \"" << text << "\"";
    return found.empty() ? CanvasCall{} : found.front();
}

inline bool hasText(const RecordingCanvas& dc, std::string_view text) {
    return !dc.textsEqual(text).empty();
}

// Line segments (from x, from y, to x, to y) drawn with a pen of this colour.
inline std::vector<std::array<int, 4>> linesIn(const RecordingCanvas& dc, platform::Color color) {
    std::vector<std::array<int, 4>> lines;
    for (const CanvasCall& call : dc.callsOf(CanvasOp::LineTo)) {
        if (call.pen.color == color) {
            lines.push_back({call.args[0], call.args[1], call.args[2], call.args[3]});
        }
    }
    return lines;
}

inline std::array<int, 4> box(const CanvasCall& call) {
    return {call.args[0], call.args[1], call.args[2], call.args[3]};
}

}  // namespace widgets::testing
