#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datalog/live_values.h"
#include "platform/bounds_canvas.h"
#include "settings/settings_image.h"

namespace platform {
class Canvas;
}
namespace widgets {
class BarGauge;
class DialGauge;
class TrendChart;
}  // namespace widgets

namespace app {

// What one frame of the main window shows.
struct FrameInputs {
    const datalog::LiveRegisters* live = nullptr;
    const settings::SettingsImage* settingsImage = nullptr;
    bool zoomView = false;
    bool playbackActive = false;
    std::time_t calendarSeconds = 0;
    // The canvas still shows the last frame this display composed on it, so
    // only what changed since needs painting.
    bool keptFrame = false;
};

// What a compose painted: the whole area, or only these rectangles.
struct FrameChange {
    bool whole = true;
    std::vector<platform::PixelRect> rects;
};

// The main window's four dials, four bars and eight-trace strip chart,
// placed in whole percentages of the client area and painted into a canvas.
//
// A reply adds one point to every trace (addLivePoint); painting adds none.
// Every reading of a frame comes from one copy of the live registers taken
// when the frame starts, and from the chart as it is then: nothing that
// paints changes what is shown.
//
// On a kept frame a live repaint paints only what moves: the readings of
// bars and dials, the legend readings and times, the selected slope and the
// newest steps of the traces (with the ticks of change markers on them),
// over a kept copy of everything else (dial faces, bar frames, the chart's
// background and labels) that is drawn once per size, view and flow scale.
// Marker labels are repainted when the markers change. Where a moving part
// would overlap a still part painted after it, a marker label or the traces,
// the whole frame is painted instead, so both ways give the same pixels.
class MainDisplay {
  public:
    MainDisplay();
    ~MainDisplay();
    MainDisplay(const MainDisplay&) = delete;
    MainDisplay& operator=(const MainDisplay&) = delete;

    // One frame of the client area.
    FrameChange compose(platform::Canvas& canvas, int width, int height, const FrameInputs& inputs);
    // A reply's live values as the chart's newest point, stamped with the
    // reply's time; the point before it is then complete and gets drawn.
    void addLivePoint(const datalog::LiveRegisters& live, const settings::SettingsImage& image,
                      std::time_t calendarSeconds);
    // A change marker on the chart's newest point: a confirmed write, or the
    // store command ("stored"). It scrolls and leaves with that point.
    void addChangeMarker(std::string_view label, std::string_view tooltip);
    // The tooltip of the markers at a point of the last frame; empty when
    // there is none.
    std::string markerTooltipAt(int x, int y) const;
    // All traces empty, write position 0 (Connect, Play Back).
    void clearChart();
    widgets::TrendChart& chart();
    const widgets::BarGauge& bar(int index) const;    // 0 demand ... 3 position
    const widgets::DialGauge& dial(int index) const;  // 0 supply ... 3 PCD

    // How many composes painted only what moved.
    int repaintsInPlace() const { return repaintsInPlace_; }

    // The dial size, in percent, for a client area: min × 100 ÷ 1.5 ÷ max.
    static int dialSizeFor(int width, int height);

  private:
    struct Widgets;
    // Moving parts painted after the traces may lie over them: the pixels
    // under them are kept instead of being taken from the still parts.
    enum class Layer { Still, Moving, FullOnly, Marks, Traces, MovingOverTraces };
    struct Step {
        Layer layer;
        std::function<void(platform::Canvas&)> paint;
    };
    // What the kept still parts depend on.
    struct StillKey {
        int width = -1;
        int height = -1;
        bool zoomView = false;
        double flowMin = 0;
        double flowMax = 0;
        friend bool operator==(const StillKey&, const StillKey&) = default;
    };

    void resize(int width, int height);
    void prepare(int width, int height, const FrameInputs& inputs);
    void setFlowScale(const settings::SettingsImage& image);
    void setFlowTraceScales(const settings::SettingsImage& image);
    std::vector<Step> frameSteps(const datalog::LiveRegisters& shown, bool zoomView, int width,
                                 int height);
    StillKey stillKey(int width, int height, bool zoomView) const;
    bool repaintInPlace(platform::Canvas& canvas, const std::vector<Step>& steps,
                        FrameChange& change);
    void keepStillParts(platform::Canvas& canvas, const std::vector<Step>& steps,
                        const StillKey& key);
    // Where each step of the layer paints, per step.
    std::vector<std::vector<platform::PixelRect>> stepRects(platform::Canvas& canvas,
                                                            const std::vector<Step>& steps,
                                                            Layer layer);
    platform::PixelRect tracesArea() const;
    void paintSavingUnder(platform::Canvas& canvas, const Step& step);
    void restoreSavedUnder(platform::Canvas& canvas, FrameChange& change);

    struct SavedPixels {
        platform::PixelRect rect;
        std::unique_ptr<platform::Canvas> pixels;
    };

    std::unique_ptr<Widgets> widgets_;
    int width_ = -1;
    int height_ = -1;
    bool pointPending_ = false;

    std::unique_ptr<platform::Canvas> still_;
    StillKey stillKey_;
    std::vector<std::vector<platform::PixelRect>> stillRects_;  // per step
    std::vector<platform::PixelRect> lastMovingRects_;
    std::vector<platform::PixelRect> markRects_;  // the labels in the kept frame
    unsigned markRevision_ = 0;                   // of the markers they show
    std::vector<SavedPixels> savedUnder_;         // in painting order
    bool keptFrameKnown_ = false;
    int paintedCount_ = 0;
    bool cursorLineShown_ = false;  // in the kept frame
    int repaintsInPlace_ = 0;
};

}  // namespace app
