// The grid on screen: the day area with its working time, shading and selection, the
// items with their colour stripes and marks, the column headings and the time axis.
#include "platform/controls/grid_Core.h"

#include "platform/controls/grid_Colors.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace vl::controls {

namespace {

constexpr int kCategoryStripe = 4;

// True when the painter maps whole pixels to whole device pixels and draws opaque: then a
// shape drawn once into an image, or a one-pixel outline drawn as four fills, gives the
// same pixels as drawing it in place.
bool WholePixels(const QPainter& p) {
    const QTransform& t = p.deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy()) &&
           p.device() && p.device()->devicePixelRatioF() == 1.0 && p.opacity() == 1.0 &&
           !(p.renderHints() & QPainter::Antialiasing) && p.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// The outline drawRect(r.adjusted(0, 0, -1, -1)) draws with a one-pixel pen: r's edge pixels.
void OutlineRect(QPainter& p, const QRect& r, const QColor& color) {
    if (!WholePixels(p) || r.width() < 2 || r.height() < 2) {
        p.setPen(QPen(color, 1));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), color);
    p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), color);
}

}  // namespace

QString GridCore::TimeText(int minute, bool shortForm) const {
    const int h = (minute / 60) % 24, m = minute % 60;
    if (use24_) return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    const QString ap = h < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    if (shortForm && m == 0) return QStringLiteral("%1 %2").arg(h12).arg(ap);
    return QStringLiteral("%1:%2 %3").arg(h12).arg(m, 2, 10, QLatin1Char('0')).arg(ap);
}

void GridCore::paintEvent(QPaintEvent* e) {
    repaintRequested_ = false;
    EnsureLayout();
    QPainter p(this);
    text_.Prepare(p);
    const QPalette& pal = palette();
    const QRect body = BodyRect();
    const QRect clip = e->rect();
    const int first = FirstVisibleColumn();
    const int last = std::min(ColumnCount(), first + VisibleColumnCount());
    const int slot = SlotMinutes();
    const int gFirst = GridFirstMinute(), gLast = GridLastMinute();
    const QColor dayColor = PaintColor(dayColor_, pal);
    const QColor offColor = dayColor.darker(112);
    const QColor lineColor = pal.color(QPalette::Mid);
    const QColor hourLine = pal.color(QPalette::Dark);

    p.fillRect(rect(), pal.color(QPalette::Window));

    // Day area: working time apart from the rest, then the shaded ranges.
    p.save();
    p.setClipRect(body.intersected(clip));
    const int yWorkTop = static_cast<int>(std::lround(YOf(std::clamp(workStart_, gFirst, gLast))));
    const int yWorkBottom = static_cast<int>(std::lround(YOf(std::clamp(workEnd_, gFirst, gLast))));
    // Only the shown time range is painted as day; below the last slot the window shows.
    const int yLast = std::min(body.bottom() + 1, static_cast<int>(std::lround(YOf(gLast))));
    for (int c = first; c < last; ++c) {
        const int x0 = ColumnX(c), x1 = ColumnX(c + 1);
        p.fillRect(QRect(x0, body.top(), x1 - x0, std::max(0, yLast - body.top())), offColor);
        if (yWorkBottom > yWorkTop) p.fillRect(QRect(x0, yWorkTop, x1 - x0, yWorkBottom - yWorkTop), dayColor);
        for (const GridShade& s : shades_) {
            if (!ShadeApplies(s, c)) continue;
            const int y0 = static_cast<int>(std::lround(YOf(s.from)));
            const int y1 = std::min(yLast, static_cast<int>(std::lround(YOf(s.to + 1))));
            QColor sc = PaintColor(s.color, pal);
            sc.setAlpha(150);
            p.fillRect(QRect(x0, y0, x1 - x0, std::max(1, y1 - y0)), sc);
        }
    }
    // Time selection.
    if (selItem_ < 1 && selTime_ >= 0 && selStart_ >= 0 && selEnd_ > selStart_) {
        const int c = selColumn_ - 1;
        if (c >= first && c < last) {
            QColor hl = pal.color(QPalette::Highlight);
            hl.setAlpha(110);
            const int y0 = static_cast<int>(std::lround(YOf(selStart_)));
            const int y1 = static_cast<int>(std::lround(YOf(selEnd_)));
            p.fillRect(QRect(ColumnX(c), y0, ColumnX(c + 1) - ColumnX(c), y1 - y0), hl);
        }
    }
    // Slot lines.
    const int firstRow = std::max(gFirst, gFirst + static_cast<int>(MinuteAt(clip.top()) - gFirst) / slot * slot);
    for (int m = firstRow; m <= gLast; m += slot) {
        const int y = static_cast<int>(std::lround(YOf(m)));
        if (y > clip.bottom()) break;
        p.setPen(m % 60 == 0 ? hourLine : lineColor);
        p.drawLine(body.left(), y, body.right(), y);
    }
    p.setPen(hourLine);
    for (int c = first; c <= last; ++c) p.drawLine(ColumnX(c), body.top(), ColumnX(c), std::min(body.bottom(), yLast));

    // Items of the visible columns whose rectangles meet the exposed area.
    const QRect area = body.intersected(clip);
    for (int c = first; c < last && c < static_cast<int>(byColumn_.size()); ++c) {
        for (int idx : byColumn_[static_cast<size_t>(c)]) {
            const GridItem& it = items_[static_cast<size_t>(idx - 1)];
            if (YOf(it.start) > area.bottom()) break;  // sorted by start
            if (YOf(std::max(it.end, it.start)) < area.top() - SlotHeight()) continue;
            const QRect r = ItemRectOf(it);
            if (!r.intersects(area)) continue;
            PaintItem(p, it, r, idx == selItem_);
        }
    }
    // Where a drag would put the item.
    if (drag_.active) {
        if (const GridItem* it = Item(drag_.index)) {
            const int c = drag_.newCol - 1;
            if (c >= first && c < last) {
                const QRect r(QPoint(ColumnX(c) + 2, static_cast<int>(std::lround(YOf(drag_.newStart)))),
                              QPoint(ColumnX(c + 1) - 3, static_cast<int>(std::lround(YOf(drag_.newEnd))) - 1));
                QColor fill = PaintColor(it->color, pal);
                fill.setAlpha(90);
                p.fillRect(r, fill);
                p.setPen(QPen(pal.color(QPalette::Highlight), 2, Qt::DashLine));
                p.drawRect(r);
            }
        }
    }
    if (!notice_.isEmpty()) PaintNotice(p, font(), body, notice_);
    p.restore();

    // Column headings.
    const QColor headColor = PaintColor(dayHeaderColor_, pal);
    for (int c = first; c < last; ++c) {
        const QRect hr(ColumnX(c), 0, ColumnX(c + 1) - ColumnX(c), body.top());
        if (!hr.intersects(clip)) continue;
        p.fillRect(hr, headColor);
        p.setPen(hourLine);
        p.drawRect(hr.adjusted(0, 0, -1, -1));
        if (ColumnCount() > 1 && c == selColumn_ - 1) {
            p.fillRect(QRect(hr.left() + 1, hr.bottom() - 2, hr.width() - 2, 3), pal.color(QPalette::Highlight));
        }
        p.setPen(PaintColor(foreColor_, pal));
        const QFontMetrics fm = fontMetrics();
        text_.Draw(p, hr.adjusted(3, 0, -3, 0), Qt::AlignCenter, CaptionOfColumn(c), &fm);
    }
    // Time axis.
    const QRect axis(0, body.top(), body.left(), body.height());
    if (axis.intersects(clip)) {
        p.save();
        p.setClipRect(axis);
        p.fillRect(axis, pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::ButtonText));
        QFont small = font();
        small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.8));
        for (int m = gFirst; m < gLast; m += slot) {
            const int y = static_cast<int>(std::lround(YOf(m)));
            if (y > clip.bottom()) break;
            if (y + SlotHeight() < clip.top()) continue;
            p.setPen(hourLine);
            p.drawLine(m % 60 == 0 ? 2 : axis.width() - 8, y, axis.width() - 1, y);
            p.setPen(pal.color(QPalette::ButtonText));
            if (m % 60 == 0) {
                p.setFont(font());
                text_.Draw(p, QRect(2, y + 1, axis.width() - 6, SlotHeight()), Qt::AlignRight | Qt::AlignTop,
                           TimeText(m, true));
            } else if (slot >= 15 || m % 15 == 0) {
                p.setFont(small);
                text_.Draw(p, QRect(2, y + 1, axis.width() - 6, SlotHeight()), Qt::AlignRight | Qt::AlignTop,
                           QStringLiteral(":%1").arg(m % 60, 2, 10, QLatin1Char('0')));
            }
        }
        p.restore();
    }
    p.fillRect(QRect(0, 0, body.left(), body.top()), pal.color(QPalette::Button));
}

void GridCore::PaintMarks(QPainter& p, const GridItem& it, QRect& textRect) {
    struct Mark {
        QString glyph;
        QColor color;
    };
    QVarLengthArray<Mark, 8> marks;
    if (it.tentativeIcon) marks.append({QStringLiteral("?"), QColor(200, 120, 0)});
    if (it.reminderIcon) marks.append({QStringLiteral("R"), QColor(160, 0, 160)});
    if (it.locationIcon) marks.append({QStringLiteral("L"), QColor(0, 110, 0)});
    if (it.noteIcon > 0) marks.append({QStringLiteral("N"), QColor(0, 70, 160)});
    if (it.sessionIcon > 0) marks.append({QStringLiteral("S"), QColor(120, 60, 0)});
    if (it.statusIconSet && it.statusIcon != 0) {
        switch (it.statusIcon) {
        case 3: marks.append({QString(QChar(0x2713)), QColor(0, 140, 0)}); break;  // checked in
        case 4: marks.append({QStringLiteral("C"), QColor(0, 140, 0)}); break;     // call results by category
        case 5: marks.append({QStringLiteral("C"), QColor(200, 150, 0)}); break;
        case 6: marks.append({QStringLiteral("C"), QColor(200, 0, 0)}); break;
        case 7: marks.append({QStringLiteral("C"), QColor(0, 90, 200)}); break;
        default: marks.append({QStringLiteral("C"), QColor(120, 120, 120)}); break;
        }
    }
    if (marks.isEmpty()) return;
    const int sz = std::min(12, std::max(8, textRect.height() - 2));
    int x = textRect.right() - sz;
    const QFont oldFont = p.font();
    const QPen oldPen = p.pen();
    p.setFont(MarkFont(sz));
    for (int k = marks.size() - 1; k >= 0 && x > textRect.left() + sz; --k) {
        const QRect box(x, textRect.top() + 1, sz, sz);
        DrawMarkFrame(p, box, marks[k].color);
        p.setPen(marks[k].color);
        text_.Draw(p, box, Qt::AlignCenter, marks[k].glyph);
        x -= sz + 2;
    }
    p.setFont(oldFont);
    p.setPen(oldPen);
    textRect.setRight(std::min(textRect.right(), x + sz - 2));
}

// The marks' bold face at a pixel size, made once.
const QFont& GridCore::MarkFont(int pixels) {
    for (const auto& [size, f] : markFonts_)
        if (size == pixels) return f;
    QFont f = font();
    f.setPixelSize(pixels - 2);
    f.setBold(true);
    markFonts_.emplace_back(pixels, f);
    return markFonts_.back().second;
}

// A mark's white rounded box in its colour: a path to fill and stroke, the dearest thing an
// item draws, so it is drawn once per size and colour and copied after.
void GridCore::DrawMarkFrame(QPainter& p, const QRect& box, const QColor& color) {
    if (!WholePixels(p)) {
        p.save();
        p.setPen(color);
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 2, 2);
        p.restore();
        return;
    }
    constexpr int kMargin = 2;  // the outline reaches a pixel past the box
    const quint64 key = (quint64(quint16(box.width())) << 48) | (quint64(quint16(box.height())) << 32) | color.rgba();
    auto found = markFrames_.constFind(key);
    if (found == markFrames_.constEnd()) {
        QImage img(box.width() + 2 * kMargin, box.height() + 2 * kMargin, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter q(&img);
        q.setPen(color);
        q.setBrush(Qt::white);
        q.drawRoundedRect(QRect(QPoint(kMargin, kMargin), box.size()), 2, 2);
        q.end();
        found = markFrames_.insert(key, img);
    }
    p.drawImage(box.topLeft() - QPoint(kMargin, kMargin), *found);
}

void GridCore::PaintItem(QPainter& p, const GridItem& it, const QRect& r, bool selected) {
    const QPalette& pal = palette();
    const QColor statusColor = PaintColor(it.color, pal);
    const QColor back = PaintColor(itemBackColor_, pal);
    // The body carries a light tint of the status colour, so statuses tell apart at a
    // glance; the bar on the left carries the full colour.
    const double tint = selected ? 0.38 : 0.24;
    const QColor body = QColor::fromRgbF(back.redF() + (statusColor.redF() - back.redF()) * tint,
                                         back.greenF() + (statusColor.greenF() - back.greenF()) * tint,
                                         back.blueF() + (statusColor.blueF() - back.blueF()) * tint);
    p.fillRect(r, body);
    QRect stripe(r.left(), r.top(), std::min(kStatusStripe, r.width()), r.height());
    p.fillRect(stripe, statusColor);
    int textLeft = stripe.right() + 2;
    if (it.category != -1) {
        const QRect cat(stripe.right() + 1, r.top(), kCategoryStripe, r.height());
        p.fillRect(cat, PaintColor(it.category, pal));
        textLeft = cat.right() + 2;
    }
    // A light colour (white: Checked-In) still gets a border that shows on the day's colour.
    const QColor border = statusColor.lightness() > 200 ? QColor(110, 110, 110) : statusColor.darker(150);
    p.setBrush(Qt::NoBrush);
    if (stripe.width() > 0 && statusColor.lightness() > 200) {
        p.setPen(QPen(border, 1));
        p.drawLine(stripe.topRight(), stripe.bottomRight());
    }
    if (selected) {
        // Clearly marked: a thick frame in the selection colour with a light inner line.
        p.setPen(QPen(pal.color(QPalette::Highlight), 3));
        p.drawRect(r.adjusted(1, 1, -2, -2));
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(r.adjusted(3, 3, -4, -4));
    } else {
        OutlineRect(p, r, border);
    }
    if (it.locked) {
        p.setPen(QPen(statusColor.darker(170), 1, Qt::DotLine));
        p.drawRect(r.adjusted(2, 2, -3, -3));
    }
    // Text starts where the item comes into view, so a long item scrolled up still shows it.
    QRect textRect(QPoint(textLeft, std::max(r.top(), BodyRect().top()) + 1), QPoint(r.right() - 2, r.bottom() - 1));
    if (textRect.width() < 8 || textRect.height() < 6) return;
    PaintMarks(p, it, textRect);
    QString text = it.text;
    if (!it.location.isEmpty()) text += QStringLiteral(" (") + it.location + QLatin1Char(')');
    // Text in the item background colour is text hidden on purpose (patient names): it is
    // not drawn, as it would show on the tinted body.
    if (it.textColor == itemBackColor_) return;
    p.setPen(PaintColor(it.textColor == -1 ? foreColor_ : it.textColor, pal));
    if (textRect.height() < 2 * lineHeight_) {
        const QFontMetrics fm = fontMetrics();
        text_.Draw(p, textRect, Qt::AlignLeft | Qt::AlignTop, text, &fm);
    } else {
        text_.Draw(p, textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
}

}  // namespace vl::controls
