#pragma once

// A frame painted as a list of steps, each on a layer, that can be painted
// again in place: only what moves is repainted over a kept copy of what does
// not.
//
// A full paint runs every step. When the caller says the canvas still shows
// the last frame painted on it (a kept frame), the still steps are drawn
// once more into a memory surface of their own, for as long as the still
// key (size and what else the still parts depend on) stays the same. The
// next paint on the kept frame then copies the kept still pixels over where
// the moving steps painted last time and paints them again, repaints the
// marks when their revision changed, and lets the growing layer (a chart's
// traces) add what is new. Where a moving part would overlap a still part
// painted after it, the marks or the growing layer, the whole frame is
// painted instead, so both ways give the same pixels.
//
// Two things keep a repaint in place small. Pixels a moving step fills
// whole in one colour are not copied back before it paints over them. A
// moving step whose calls are the same as last time, from the same state,
// and which nothing changing touches, is left as it is: it runs without
// drawing, so the steps after it start from the state they always do.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bounds_canvas.h"

namespace platform {
class Canvas;
}

namespace widgets {

enum class FrameLayer {
    Still,             // depends only on the layout and the still key
    Moving,            // values: repainted every frame
    FullOnly,          // left out of a repaint in place
    Marks,             // repainted when the marks' revision changes
    Growing,           // added to in place by the growing layer
    MovingOverGrowing  // moving, over the growing layer: keeps what it covers
};

struct FrameStep {
    FrameLayer layer;
    std::function<void(platform::Canvas&)> paint;
};

// What a paint changed: the whole area, or only these rectangles.
struct FrameChange {
    bool whole = true;
    std::vector<platform::PixelRect> rects;
};

// The part of a frame that grows in place between full paints (a strip
// chart's traces).
class GrowingLayer {
  public:
    virtual ~GrowingLayer() = default;
    // Where it may put pixels.
    virtual platform::PixelRect area() const = 0;
    // Whether the canvas's copy can be added to in place now.
    virtual bool growsInPlace() const = 0;
    // Adds what is new since the frame was kept; returns where it painted.
    virtual platform::PixelRect paintNew(platform::Canvas& canvas) = 0;
    // The frame just painted is kept: what it shows is remembered.
    virtual void kept() = 0;
    // Changes whenever the Marks layer would paint differently.
    virtual unsigned marksRevision() const = 0;
};

class LayeredFrame {
  public:
    // What the still parts depend on besides the size.
    using StillKey = std::vector<double>;

    // `marksSpill`: rows the marks may paint below the cells they are
    // measured by (an underscore under a label).
    explicit LayeredFrame(int marksSpill = 0);
    ~LayeredFrame();
    LayeredFrame(const LayeredFrame&) = delete;
    LayeredFrame& operator=(const LayeredFrame&) = delete;

    // Paints the steps on `canvas` (width × height). `keptFrame`: the canvas
    // still shows the last frame this painted, so it may be repainted in
    // place, and the frame is kept for the next paint.
    FrameChange paint(platform::Canvas& canvas, int width, int height,
                      const std::vector<FrameStep>& steps, const StillKey& key, bool keptFrame,
                      GrowingLayer* growing);

    // How many paints repainted only what moved.
    int repaintsInPlace() const { return repaintsInPlace_; }

  private:
    struct SavedPixels {
        platform::PixelRect rect;
        std::unique_ptr<platform::Canvas> pixels;
    };
    struct Key {
        int width = -1;
        int height = -1;
        StillKey still;
        friend bool operator==(const Key&, const Key&) = default;
    };
    using RectsPerStep = std::vector<std::vector<platform::PixelRect>>;
    // What one moving step painted: where, what it fills whole, and the
    // record of its calls.
    struct MovingTrace {
        std::vector<platform::PixelRect> rects;
        std::vector<platform::PixelRect> opaque;
        std::string record;
        bool repeatable = false;
    };
    using MovingTraces = std::vector<MovingTrace>;  // one per step

    bool repaintInPlace(platform::Canvas& canvas, const std::vector<FrameStep>& steps,
                        GrowingLayer* growing, FrameChange& change);
    // Whether a moving or mark rectangle overlaps what would paint over it.
    bool overlapsLaterParts(const std::vector<FrameStep>& steps, std::size_t step,
                            const platform::PixelRect& rect, GrowingLayer* growing) const;
    void keepStillParts(platform::Canvas& canvas, const std::vector<FrameStep>& steps,
                        const Key& key, GrowingLayer* growing);
    // Where each step of the layer paints.
    RectsPerStep stepRects(platform::Canvas& canvas, const std::vector<FrameStep>& steps,
                           FrameLayer layer) const;
    MovingTraces traceMoving(platform::Canvas& canvas, const std::vector<FrameStep>& steps) const;
    // The moving steps that paint what they painted last time, where
    // nothing else changes: their pixels are left as they are.
    std::vector<bool> unchangedSteps(const MovingTraces& now,
                                     std::vector<platform::PixelRect> changed) const;
    void paintSavingUnder(platform::Canvas& canvas, const FrameStep& step);
    void restoreSavedUnder(platform::Canvas& canvas, FrameChange& change);
    void repaintDirty(platform::Canvas& canvas, const std::vector<platform::PixelRect>& dirty,
                      FrameChange& change);

    int marksSpill_;
    int width_ = -1;
    int height_ = -1;
    std::unique_ptr<platform::Canvas> still_;
    Key key_;
    RectsPerStep stillRects_;
    std::vector<platform::PixelRect> stillBounds_;  // of each step's still rects
    MovingTraces lastMoving_;
    std::vector<platform::PixelRect> markRects_;  // as the kept frame shows them
    unsigned markRevision_ = 0;
    std::vector<SavedPixels> savedUnder_;     // in painting order
    std::vector<SavedPixels> spareSurfaces_;  // for saving under again at the same size
    bool keptFrameKnown_ = false;
    int repaintsInPlace_ = 0;
};

}  // namespace widgets
