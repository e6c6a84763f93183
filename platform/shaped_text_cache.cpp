/*
 * Keeps shaped texts in a least-recently-used list: order_ holds the entries newest first, and
 * index_ maps each key to its list node. A hit splices the node to the front without invalidating
 * any stored iterator, and a miss evicts the back entry before inserting. Readout tables are kept
 * apart, one per font pointer, and are never evicted.
 */
#include "platform/shaped_text_cache.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QTransform>

namespace platform {

namespace {

ShapedTextCache* programCache = nullptr;

void dropProgramCache() {
    delete programCache;
    programCache = nullptr;
}

}  // namespace

ShapedTextCache& ShapedTextCache::program() {
    if (programCache == nullptr) {
        programCache = new ShapedTextCache();
        // Deletes the cache when QCoreApplication is destroyed, so its QStaticText objects do not
        // outlive the application object.
        qAddPostRoutine(dropProgramCache);
    }
    return *programCache;
}

const ShapedText& ShapedTextCache::get(const void* font, const QFont& qfont, const QString& text) {
    const Key key(reinterpret_cast<quintptr>(font), text);
    if (const auto found = index_.constFind(key); found != index_.constEnd()) {
        order_.splice(order_.begin(), order_, *found);
        return order_.front().shaped;
    }
    // With capacity 0, the empty check skips eviction on the first miss, so the cache still holds
    // one text, replaced on each later miss.
    if (order_.size() >= capacity_ && !order_.empty()) {
        index_.remove(order_.back().key);
        order_.pop_back();
    }
    Entry entry{key, {}};
    entry.shaped.text.setTextFormat(Qt::PlainText);
    entry.shaped.text.setText(text);
    entry.shaped.text.setPerformanceHint(QStaticText::AggressiveCaching);
    entry.shaped.text.prepare(QTransform(), qfont);
    entry.shaped.width = QFontMetrics(qfont).horizontalAdvance(text);
    order_.push_front(std::move(entry));
    index_.insert(key, order_.begin());
    return order_.front().shaped;
}

ReadoutGlyphs& ShapedTextCache::readout(const void* font, const QFont& qfont) {
    std::unique_ptr<ReadoutGlyphs>& glyphs = readouts_[font];
    if (glyphs == nullptr) {
        glyphs = std::make_unique<ReadoutGlyphs>(qfont);
    }
    return *glyphs;
}

}  // namespace platform
