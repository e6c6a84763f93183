/*
 * Paints a frame from layered steps, either fully or in place over a kept off-screen copy of its
 * still steps. paint is the entry point. With a kept frame and an unchanged key, it first tries
 * repaintInPlace, which returns false before changing anything whenever a moving or mark rectangle
 * would lie under a later still step, the growing layer or the marks. Otherwise every step is
 * painted and, for a kept frame, keepStillParts records where the moving steps and marks painted
 * and renders the still surface. Positions are measured by running a step's paint on a
 * BoundsCanvas. still_, key_, lastMoving_, markRects_, markRevision_ and the saved surfaces carry
 * state from one paint to the next.
 */
#include "widgets/layered_frame.h"

#include <algorithm>
#include <utility>

#include "platform/canvas.h"
#include "platform/state_only_canvas.h"

namespace widgets {

namespace {

// Steps are concatenated in order.
std::vector<platform::PixelRect> flatten(
    const std::vector<std::vector<platform::PixelRect>>& rects) {
    std::vector<platform::PixelRect> all;
    for (const auto& some : rects) {
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

bool overlapsAny(const platform::PixelRect& rect, const std::vector<platform::PixelRect>& others) {
    return std::any_of(others.begin(), others.end(), [&rect](const platform::PixelRect& other) {
        return rect.intersects(other);
    });
}

// An empty rectangle counts as 0. The product is taken in long long so that a large rectangle does
// not overflow int.
long long area(const platform::PixelRect& rect) {
    return rect.empty() ? 0
                        : static_cast<long long>(rect.right - rect.left) * (rect.bottom - rect.top);
}

// Overlapping rectangles (a needle where it was and where it is) become one
// where that copies no more pixels than both, and reaches nothing in
// `keepOff`: copying costs mostly by the row.
std::vector<platform::PixelRect> merged(std::vector<platform::PixelRect> rects,
                                        const std::vector<platform::PixelRect>& keepOff) {
    // Sorting by top lets the inner loop stop at the first rectangle starting at or below
    // rects[i].bottom, since all later ones start lower still. A union keeps rects[i].top, so the
    // order holds after a merge.
    std::sort(
        rects.begin(), rects.end(),
        [](const platform::PixelRect& a, const platform::PixelRect& b) { return a.top < b.top; });
    for (std::size_t i = 0; i < rects.size(); ++i) {
        for (std::size_t j = i + 1; j < rects.size() && rects[j].top < rects[i].bottom;) {
            const platform::PixelRect both = rects[i].united(rects[j]);
            // For example, (0,0,10,10) and (0,5,10,15) unite to 150 ≤ 100 + 100 and merge.
            // (0,0,10,10) and (5,5,15,15) unite to 225 > 200 and stay apart.
            if (rects[i].intersects(rects[j]) && area(both) <= area(rects[i]) + area(rects[j]) &&
                !overlapsAny(both, keepOff)) {
                rects[i] = both;
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                // The grown rectangle may now meet ones already skipped, so the scan restarts
                // after i.
                j = i + 1;
            } else {
                ++j;
            }
        }
    }
    return rects;
}

// A rectangle wholly outside the frame comes back empty, and callers test for that.
platform::PixelRect clipped(const platform::PixelRect& rect, int width, int height) {
    return platform::PixelRect{std::max(rect.left, 0), std::max(rect.top, 0),
                               std::min(rect.right, width), std::min(rect.bottom, height)};
}

}  // namespace

LayeredFrame::LayeredFrame(int marksSpill) : marksSpill_(marksSpill) {}

LayeredFrame::~LayeredFrame() = default;

FrameChange LayeredFrame::paint(platform::Canvas& canvas, int width, int height,
                                const std::vector<FrameStep>& steps, const StillKey& key,
                                bool keptFrame, GrowingLayer* growing) {
    // These are kept for paintSavingUnder's clipping.
    width_ = width;
    height_ = height;
    const Key frameKey{width, height, key};
    FrameChange change;
    // When repaintInPlace returns false, change is untouched, so it still reports the whole frame.
    if (keptFrame && keptFrameKnown_ && still_ != nullptr && frameKey == key_ &&
        repaintInPlace(canvas, steps, growing, change)) {
        return change;
    }
    // A full paint covers everything, so the pixels saved last time no longer apply.
    savedUnder_.clear();
    for (const FrameStep& step : steps) {
        // Saving under is needed only when the frame is kept, since only a later repaint in place
        // restores it.
        if (keptFrame && step.layer == FrameLayer::MovingOverGrowing) {
            paintSavingUnder(canvas, step);
        } else {
            step.paint(canvas);
        }
    }
    if (keptFrame) {
        keepStillParts(canvas, steps, frameKey, growing);
    } else {
        // The canvas no longer shows a recorded frame, so the next paint must be full even if it
        // is told the frame is kept.
        keptFrameKnown_ = false;
    }
    return change;
}

LayeredFrame::RectsPerStep LayeredFrame::stepRects(platform::Canvas& canvas,
                                                   const std::vector<FrameStep>& steps,
                                                   FrameLayer layer) const {
    // There is one entry per step, empty for steps on other layers. Mark rectangles grow downward
    // by marksSpill_, so a bottom of 20 with a spill of 2 becomes 22.
    RectsPerStep rects(steps.size());
    platform::BoundsCanvas bounds(canvas);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].layer != layer) {
            continue;
        }
        bounds.clear();
        steps[i].paint(bounds);
        rects[i] = bounds.rects();
        if (layer == FrameLayer::Marks) {
            for (platform::PixelRect& rect : rects[i]) {
                rect.bottom += marksSpill_;
            }
        }
    }
    return rects;
}

LayeredFrame::MovingTraces LayeredFrame::traceMoving(platform::Canvas& canvas,
                                                     const std::vector<FrameStep>& steps) const {
    MovingTraces traces(steps.size());
    platform::BoundsCanvas bounds(canvas);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].layer != FrameLayer::Moving) {
            continue;
        }
        bounds.clear();
        steps[i].paint(bounds);
        traces[i] =
            MovingTrace{bounds.rects(), bounds.opaqueRects(), bounds.record(), bounds.repeatable()};
    }
    return traces;
}

// A step counts as unchanged only if both traces are repeatable and both the record and the
// rectangles match. A changed step adds both its old and new rectangles to changed. If the step
// count differs from last time, nothing counts as unchanged.
std::vector<bool> LayeredFrame::unchangedSteps(const MovingTraces& now,
                                               std::vector<platform::PixelRect> changed) const {
    std::vector<bool> unchanged(now.size(), false);
    const bool comparable = lastMoving_.size() == now.size();
    for (std::size_t i = 0; i < now.size(); ++i) {
        const bool same = comparable && now[i].repeatable && lastMoving_[i].repeatable &&
                          now[i].record == lastMoving_[i].record &&
                          now[i].rects == lastMoving_[i].rects;
        if (same) {
            unchanged[i] = true;
        } else if (comparable) {
            changed.insert(changed.end(), lastMoving_[i].rects.begin(), lastMoving_[i].rects.end());
            changed.insert(changed.end(), now[i].rects.begin(), now[i].rects.end());
        }
    }
    if (!comparable) {
        return unchanged;
    }
    // A step under or over a changing one changes with it.
    for (bool more = true; more;) {
        more = false;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!unchanged[i]) {
                continue;
            }
            const bool touched = std::any_of(
                now[i].rects.begin(), now[i].rects.end(),
                [&changed](const platform::PixelRect& r) { return overlapsAny(r, changed); });
            if (touched) {
                unchanged[i] = false;
                changed.insert(changed.end(), now[i].rects.begin(), now[i].rects.end());
                more = true;
            }
        }
    }
    return unchanged;
}

// Only the part inside width_ × height_ is saved, and the step is then painted on the real canvas.
void LayeredFrame::paintSavingUnder(platform::Canvas& canvas, const FrameStep& step) {
    platform::BoundsCanvas bounds(canvas);
    step.paint(bounds);
    const platform::PixelRect rect = clipped(bounds.bounds(), width_, height_);
    if (!rect.empty()) {
        const int w = rect.right - rect.left;
        const int h = rect.bottom - rect.top;
        SavedPixels saved{rect, nullptr};
        // A text over the traces mostly keeps its size from frame to frame:
        // its surface is used again rather than made anew.
        const auto spare = std::find_if(
            spareSurfaces_.begin(), spareSurfaces_.end(), [w, h](const SavedPixels& s) {
                return s.rect.right - s.rect.left == w && s.rect.bottom - s.rect.top == h;
            });
        if (spare != spareSurfaces_.end()) {
            saved.pixels = std::move(spare->pixels);
            spareSurfaces_.erase(spare);
        } else {
            saved.pixels = canvas.CreateCompatibleCanvas(w, h);
        }
        saved.pixels->BitBlt(0, 0, w, h, canvas, rect.left, rect.top);
        savedUnder_.push_back(std::move(saved));
    }
    step.paint(canvas);
}

void LayeredFrame::restoreSavedUnder(platform::Canvas& canvas, FrameChange& change) {
    // Saves are undone in reverse, because a later save may hold an earlier step's pixels. The
    // earliest save, showing what lay under them all, is written last.
    for (auto it = savedUnder_.rbegin(); it != savedUnder_.rend(); ++it) {
        const platform::PixelRect& r = it->rect;
        canvas.BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, *it->pixels, 0, 0);
        change.rects.push_back(r);
    }
    // This frame's surfaces become the spares for the saves made later in this repaint. clear()
    // leaves the moved-from vector known to be empty.
    spareSurfaces_ = std::move(savedUnder_);
    savedUnder_.clear();
}

// Notes where the moving steps and the marks just painted, and draws the
// still steps once more into a memory surface of their own when the key
// changed.
void LayeredFrame::keepStillParts(platform::Canvas& canvas, const std::vector<FrameStep>& steps,
                                  const Key& key, GrowingLayer* growing) {
    lastMoving_ = traceMoving(canvas, steps);
    markRects_ = flatten(stepRects(canvas, steps, FrameLayer::Marks));
    // The recorded revision is what repaintInPlace compares against. With no growing layer it
    // stays 0, so the marks never count as changed.
    markRevision_ = growing != nullptr ? growing->marksRevision() : 0;
    if (growing != nullptr) {
        growing->kept();
    }
    keptFrameKnown_ = true;
    // The still surface is kept while the key matches, and only the moving and mark positions are
    // refreshed.
    if (still_ != nullptr && key == key_) {
        return;
    }
    stillRects_.assign(steps.size(), {});
    stillBounds_.assign(steps.size(), {});
    platform::BoundsCanvas bounds(canvas);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].layer == FrameLayer::Still) {
            bounds.clear();
            steps[i].paint(bounds);
            stillRects_[i] = bounds.rects();
            // The bounds allow a quick rejection in overlapsLaterParts before testing each
            // rectangle.
            stillBounds_[i] = bounds.bounds();
        }
    }
    // Last, so that a step that saves the pixels under it (a chart's
    // background behind its traces) keeps those of the real surface.
    still_ = canvas.CreateCompatibleCanvas(key.width, key.height);
    for (const FrameStep& step : steps) {
        if (step.layer == FrameLayer::Still) {
            step.paint(*still_);
        }
    }
    key_ = key;
}

// Still steps before `step` lie beneath it, so copying from still_ and painting again gives the
// same pixels. Only a later still step, or the growing area, would be wrongly covered.
bool LayeredFrame::overlapsLaterParts(const std::vector<FrameStep>& steps, std::size_t step,
                                      const platform::PixelRect& rect,
                                      GrowingLayer* growing) const {
    if (growing != nullptr && rect.intersects(growing->area())) {
        return true;
    }
    for (std::size_t later = step + 1; later < steps.size(); ++later) {
        if (rect.intersects(stillBounds_[later]) && overlapsAny(rect, stillRects_[later])) {
            return true;
        }
    }
    return false;
}

void LayeredFrame::repaintDirty(platform::Canvas& canvas,
                                const std::vector<platform::PixelRect>& dirty,
                                FrameChange& change) {
    for (const platform::PixelRect& rect : dirty) {
        // The copy is taken from still_ at the same coordinates, within the kept size.
        const platform::PixelRect r = clipped(rect, key_.width, key_.height);
        if (r.empty()) {
            continue;
        }
        canvas.BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, *still_, r.left, r.top);
        change.rects.push_back(r);
    }
}

bool LayeredFrame::repaintInPlace(platform::Canvas& canvas, const std::vector<FrameStep>& steps,
                                  GrowingLayer* growing, FrameChange& change) {
    // A growing layer that cannot be added to now forces a full paint.
    if (growing != nullptr && !growing->growsInPlace()) {
        return false;
    }
    MovingTraces moving = traceMoving(canvas, steps);
    // The marks are repainted only when they changed.
    const unsigned revision = growing != nullptr ? growing->marksRevision() : 0;
    const bool marksChanged = revision != markRevision_;
    const RectsPerStep marks =
        marksChanged ? stepRects(canvas, steps, FrameLayer::Marks) : RectsPerStep{};
    const std::vector<platform::PixelRect> marksNow = marksChanged ? flatten(marks) : markRects_;
    // Every check here comes before anything is painted, so returning false leaves the canvas for
    // the full paint.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        for (const platform::PixelRect& rect : moving[i].rects) {
            if (overlapsLaterParts(steps, i, rect, growing) || overlapsAny(rect, markRects_) ||
                overlapsAny(rect, marksNow)) {
                return false;
            }
        }
        if (marksChanged) {
            for (const platform::PixelRect& rect : marks[i]) {
                if (overlapsLaterParts(steps, i, rect, growing)) {
                    return false;
                }
            }
        }
    }

    change.whole = false;
    change.rects.clear();
    restoreSavedUnder(canvas, change);
    std::vector<platform::PixelRect> marksDirty;
    if (marksChanged) {
        // Both the old and the new mark rectangles are copied back from still_, which erases the
        // old marks before the new ones paint.
        marksDirty = markRects_;
        marksDirty.insert(marksDirty.end(), marksNow.begin(), marksNow.end());
    }
    const std::vector<bool> unchanged = unchangedSteps(moving, marksDirty);
    // What moves mostly lands where it was: each rectangle once. What a
    // moving part fills in one colour is painted over whole: the kept still
    // pixels under it need not be copied back first. (No later still part,
    // mark or trace lies there: that was checked above.) Nothing is copied
    // over the parts left as they are.
    std::vector<platform::PixelRect> dirty = marksDirty;
    std::vector<platform::PixelRect> opaque;
    // Merged copies must not reach the marks, the growing area or an unchanged step's pixels.
    // Those are not repainted, so a copy there would erase them.
    std::vector<platform::PixelRect> keepOff = markRects_;
    keepOff.insert(keepOff.end(), marksNow.begin(), marksNow.end());
    if (growing != nullptr) {
        keepOff.push_back(growing->area());
    }
    // Equal rectangles are added once, so a step that paints where it did before is copied back
    // only once.
    const auto addDirty = [&dirty](const std::vector<platform::PixelRect>& rects) {
        for (const platform::PixelRect& rect : rects) {
            if (std::find(dirty.begin(), dirty.end(), rect) == dirty.end()) {
                dirty.push_back(rect);
            }
        }
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (unchanged[i]) {
            keepOff.insert(keepOff.end(), moving[i].rects.begin(), moving[i].rects.end());
            continue;
        }
        // Guards against a previous step list that was shorter.
        if (i < lastMoving_.size()) {
            addDirty(lastMoving_[i].rects);
        }
        addDirty(moving[i].rects);
        opaque.insert(opaque.end(), moving[i].opaque.begin(), moving[i].opaque.end());
    }
    // Pixels a changed step fills whole are removed before copying, since that step paints over
    // them anyway.
    repaintDirty(canvas, merged(platform::subtractRects(dirty, opaque), keepOff), change);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const FrameStep& step = steps[i];
        if (step.layer == FrameLayer::Moving && unchanged[i]) {
            // Drawn as it is; its calls still pass the state on.
            platform::StateOnlyCanvas stateOnly(canvas);
            step.paint(stateOnly);
        } else if (step.layer == FrameLayer::Moving ||
                   (marksChanged && step.layer == FrameLayer::Marks)) {
            step.paint(canvas);
        }
    }
    if (growing != nullptr) {
        // The growing layer paints after the moving steps, and its new area is reported.
        change.rects.push_back(growing->paintNew(canvas));
    }
    // These are painted last, over the growing layer, saving what they cover for the next repaint.
    for (const FrameStep& step : steps) {
        if (step.layer == FrameLayer::MovingOverGrowing) {
            paintSavingUnder(canvas, step);
        }
    }
    for (const SavedPixels& saved : savedUnder_) {
        change.rects.push_back(saved.rect);
    }
    // Recorded as the kept frame now shows it, for the next repaint in place.
    lastMoving_ = std::move(moving);
    markRects_ = marksNow;
    markRevision_ = revision;
    if (growing != nullptr) {
        growing->kept();
    }
    ++repaintsInPlace_;
    return true;
}

}  // namespace widgets
