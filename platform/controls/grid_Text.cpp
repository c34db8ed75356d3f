// The grids' kept text layouts: built as drawText would lay the text out, kept per font
// and box, and drawn again from the store.
#include "platform/controls/grid_Text.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vl::controls {

namespace {

// Bounds the memory a long-lived grid keeps: a day or a week holds far fewer texts.
constexpr int kMaxEntries = 4096;

// The flags Draw can work out itself; a call with any other flag goes straight to drawText.
constexpr int kLaidOutFlags = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom |
                              Qt::AlignVCenter | Qt::TextWordWrap;

}  // namespace

// One kept text. The layout has no lines when the text is empty or plain is set; width and height
// measure the laid-out block and serve for alignment and clipping.
struct GridTextCache::Entry {
    QString shown;  // the text drawn (elided, when asked)
    bool plain = false;  // drawn by drawText (a text of several length variants)
    QTextLayout layout;
    qreal width = 0, height = 0;
};

GridTextCache::GridTextCache() = default;
GridTextCache::~GridTextCache() = default;

// Both stores go together, because the keys hold indexes into fonts_.
void GridTextCache::Clear() {
    entries_.clear();
    fonts_.clear();
}

// An index stays valid until Clear, since slots are only appended. The resolution belongs to the
// slot because the same font measures differently on another device.
int GridTextCache::FontIndex(const QFont& f, int dpiX, int dpiY) {
    for (size_t i = 0; i < fonts_.size(); ++i) {
        const FontSlot& s = fonts_[i];
        if (s.dpiX == dpiX && s.dpiY == dpiY && s.font == f) return static_cast<int>(i);
    }
    fonts_.push_back({f, dpiX, dpiY});
    return static_cast<int>(fonts_.size()) - 1;
}

// The layout drawText makes of a text: carriage returns and tabs as spaces, line feeds as
// line breaks, lines laid out from the top on whole pixels, one font leading apart, until
// the box is full.
std::unique_ptr<GridTextCache::Entry> GridTextCache::Build(const QFont& font, Qt::LayoutDirection direction,
                                                           const QRect& r, int flags,
                                                           const QString& text, const QFontMetrics* elideWith) const {
    auto e = std::make_unique<Entry>();
    e->shown = elideWith ? elideWith->elidedText(text, Qt::ElideRight, r.width()) : text;
    QString s = e->shown;
    for (QChar& c : s) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
            c = QLatin1Char(' ');
        } else if (c == QLatin1Char('\n')) {
            c = QChar::LineSeparator;
        } else if (c == QChar(0x9c)) {
            e->plain = true;
            return e;
        }
    }
    if (s.isEmpty()) return e;
    e->layout.setText(s);
    e->layout.setFont(font);
    QTextOption option;
    option.setTextDirection(direction);
    // The lines are laid out at the left; Draw shifts each by its own width, so the box can change
    // its width without a new layout.
    option.setAlignment(Qt::AlignLeft);
    e->layout.setTextOption(option);
    // Keeps the shaped text after endLayout, so repeated drawing need not shape it again.
    e->layout.setCacheEnabled(true);
    const bool wrap = flags & Qt::TextWordWrap;
    const qreal lineWidth = wrap ? std::max<qreal>(0, r.width()) : 0x01000000;
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading, width = 0;
    e->layout.beginLayout();
    for (;;) {
        QTextLine line = e->layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        height += leading;
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        // The line that reaches the bottom is kept although it may stick out; Draw clips it.
        if (height >= r.height()) break;
    }
    e->layout.endLayout();
    e->width = width;
    e->height = height;
    return e;
}

void GridTextCache::Prepare(const QPainter& p) {
    // Without a device the earlier resolution stays. Before any was taken it is 0, and Draw then
    // goes to drawText.
    if (const QPaintDevice* dev = p.device()) {
        dpiX_ = dev->logicalDpiX();
        dpiY_ = dev->logicalDpiY();
    }
}

void GridTextCache::Draw(QPainter& p, const QRect& r, int flags, const QString& text, const QFontMetrics* elideWith) {
    if (text.isEmpty() || p.pen().style() == Qt::NoPen) return;
    auto direct = [&] {
        p.drawText(r, flags, elideWith ? elideWith->elidedText(text, Qt::ElideRight, r.width()) : text);
    };
    if ((flags & ~kLaidOutFlags) || p.layoutDirection() == Qt::RightToLeft || dpiX_ <= 0) {
        direct();
        return;
    }
    const bool wrap = flags & Qt::TextWordWrap;
    Key key;
    key.text = text;
    key.flags = flags;
    // Without wrapping or eliding the layout does not depend on the width, so boxes of different
    // widths share one entry. The height always counts, because Build stops at it.
    key.width = wrap || elideWith ? r.width() : 0;
    key.height = r.height();
    key.font = FontIndex(p.font(), dpiX_, dpiY_);
    key.elide = elideWith != nullptr;
    key.direction = p.layoutDirection();
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        if (static_cast<int>(entries_.size()) >= kMaxEntries) {
            Clear();
            // Clear emptied fonts_ too, so the index taken above no longer points to this font.
            key.font = FontIndex(p.font(), dpiX_, dpiY_);
        }
        // The first drawing leaves only an empty entry; the second finds it and builds the layout.
        entries_.emplace(std::move(key), nullptr);
        direct();
        return;
    }
    if (!found->second) found->second = Build(p.font(), p.layoutDirection(), r, flags, text, elideWith);
    const Entry& e = *found->second;
    if (e.plain) {
        p.drawText(r, flags, e.shown);
        return;
    }
    if (e.layout.lineCount() == 0) return;
    const QRectF box(r);
    qreal yoff = 0, xoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = box.height() - e.height;
    else if (flags & Qt::AlignVCenter)
        yoff = (box.height() - e.height) / 2;
    if (flags & Qt::AlignRight)
        xoff = box.width() - e.width;
    else if (flags & Qt::AlignHCenter)
        xoff = (box.width() - e.width) / 2;
    // The painter's state is saved and clipped only when the text leaves the box, as most of the
    // cost would be wasted on texts that fit.
    const bool clip = !box.contains(QRectF(box.x() + xoff, box.y() + yoff, e.width, e.height));
    if (clip) {
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
    }
    for (int i = 0; i < e.layout.lineCount(); ++i) {
        const QTextLine line = e.layout.lineAt(i);
        qreal lineX = 0;
        if (flags & Qt::AlignRight)
            lineX = box.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            lineX = (box.width() - line.horizontalAdvance()) / 2;
        // Adds the position Build gave the line, so only the block's offset is passed for the
        // height.
        line.draw(&p, QPointF(box.x() + lineX, box.y() + yoff));
    }
    if (clip) p.restore();
}

}  // namespace vl::controls
