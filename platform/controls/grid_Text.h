#pragma once
// Text of the calendar grids laid out once and drawn many times. Laying text out (shaping
// it) costs more than drawing it, and a grid draws the same texts in the same boxes on
// every paint and every reload of a day: the layouts are kept, keyed by the text, the box
// size, the flags and the font. A text is kept from its second drawing on, so a grid
// painted once (a printout's, a week built for one look) pays nothing for keeping it.
// What is drawn is what QPainter::drawText(rect, flags, text) draws, pixel for pixel: the
// same line breaking, line positions and clipping.

#include <QFont>
#include <QHashFunctions>
#include <QRect>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class QFontMetrics;
class QPainter;
class QTextLayout;

namespace vl::controls {

class GridTextCache {
public:
    GridTextCache();
    ~GridTextCache();
    GridTextCache(const GridTextCache&) = delete;
    GridTextCache& operator=(const GridTextCache&) = delete;

    // Takes the painter's device (its resolution) for the Draw calls that follow: called at
    // the start of every paint.
    void Prepare(const QPainter& p);
    // Draws text in r as p.drawText(r, flags, text) would, with the painter's font and pen.
    // flags: the alignment flags and Qt::TextWordWrap; other flags, and right-to-left
    // painters, are drawn by drawText itself.
    // With elideWith, the text is first elided at the right to r's width with those
    // metrics, as QFontMetrics::elidedText would.
    void Draw(QPainter& p, const QRect& r, int flags, const QString& text, const QFontMetrics* elideWith = nullptr);
    // Forgets every layout (the font changed).
    void Clear();
    int Size() const { return static_cast<int>(entries_.size()); }

private:
    struct Key {
        QString text;
        int flags = 0, width = 0, height = 0, font = 0;
        bool elide = false;
        int direction = 0;
        bool operator==(const Key& o) const {
            return flags == o.flags && width == o.width && height == o.height && font == o.font &&
                   elide == o.elide && direction == o.direction && text == o.text;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept {
            return qHashMulti(0, k.text, k.flags, k.width, k.height, k.font, k.elide, k.direction);
        }
    };
    struct Entry;
    int FontIndex(const QFont& f, int dpiX, int dpiY);
    std::unique_ptr<Entry> Build(const QFont& font, Qt::LayoutDirection direction, const QRect& r, int flags, const QString& text,
                                 const QFontMetrics* elideWith) const;

    struct FontSlot {
        QFont font;
        int dpiX = 0, dpiY = 0;
    };
    std::vector<FontSlot> fonts_;
    int dpiX_ = 0, dpiY_ = 0;
    // No entry yet: the text was drawn once, by drawText.
    std::unordered_map<Key, std::unique_ptr<Entry>, KeyHash> entries_;
};

}  // namespace vl::controls
