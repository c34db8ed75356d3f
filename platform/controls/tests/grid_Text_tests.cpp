// The grids' kept text layouts draw exactly what QPainter::drawText draws: every pixel of
// a table of texts, boxes, flags and fonts, drawn once fresh and once from the kept layout
// at another place, against drawText.

#include "platform/controls/grid_Text.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using vl::controls::GridTextCache;

namespace {

// Both places used below hold the largest boxes whole: 150 wide from x 3 ends at 153, and 80 high
// from y 5 ends at 85.
constexpr int kW = 160, kH = 90;

// Every image starts from the same opaque background and format, so a differing pixel can only
// come from the text.
QImage Canvas() {
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(255, 250, 220));
    return img;
}

// The first differing pixel, or an empty string.
std::string Difference(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

// One of the two sizes is in force: pixels when above 0, otherwise points. {"Arial", 0, 10, true}
// is thus 10 pixels high and bold.
struct Font {
    const char* family;
    double points;
    int pixels;
    bool bold;
};

// One cache serves all 432 combinations of a font (8 texts, 6 boxes, 9 of flags and eliding), so a
// layout wrongly taken for another combination shows up as a pixel difference.
TEST(GridTextCache, DrawsWhatDrawTextDraws) {
    const Font fonts[] = {
        {"Arial", 8.25, 0, false}, {"Arial", 10, 0, false}, {"Arial", 0, 10, true},
        {"Times New Roman", 11.5, 0, false}, {"Courier New", 9, 0, false},
    };
    // Hard breaks in both forms, a tab, outer blanks and a word too long for the narrow boxes. No
    // flag asks for mnemonics, so the ampersand is drawn as it stands.
    const QString texts[] = {
        "Entry 12",
        "Smith, Anna - intake with a long description that wraps",
        "Line one\nline two\r\nline three",
        "Tab\there & amp",
        "Supercalifragilisticexpialidocious",
        "  leading and trailing  ",
        QString(QChar(0x2713)),
        "C",
    };
    const QSize boxes[] = {{90, 40}, {40, 30}, {150, 14}, {12, 12}, {60, 80}, {7, 8}};
    const int flags[] = {
        Qt::AlignLeft | Qt::AlignTop,
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
        Qt::AlignCenter,
        Qt::AlignCenter | Qt::TextWordWrap,
        Qt::AlignRight | Qt::AlignTop,
        Qt::AlignRight | Qt::AlignBottom | Qt::TextWordWrap,
    };
    for (const Font& f : fonts) {
        QFont font(QString::fromLatin1(f.family));
        if (f.pixels > 0) font.setPixelSize(f.pixels); else font.setPointSizeF(f.points);
        font.setBold(f.bold);
        GridTextCache cache;
        for (const QString& text : texts)
            for (const QSize& box : boxes)
                for (const int fl : flags)
                    for (const bool elide : {false, true}) {
                        if (elide && (fl & Qt::TextWordWrap)) continue;
                        // Same size, other place: a 90x40 box goes from 3,5 to 66,48. The two
                        // never overlap, so each shows its own text.
                        const QRect at(QPoint(3, 5), box), moved(QPoint(kW - box.width() - 4, kH - box.height() - 2), box);
                        QImage want = Canvas(), fresh = Canvas(), kept = Canvas();
                        {
                            QPainter p(&want);
                            p.setFont(font);
                            p.setPen(QColor(20, 40, 160));
                            const QFontMetrics fm(p.font());
                            // The expected text is shortened here beforehand, while the cache gets
                            // the full text and the metrics and has to reach the same result.
                            const QString shown = elide ? fm.elidedText(text, Qt::ElideRight, box.width()) : text;
                            p.drawText(at, fl, shown);
                            p.drawText(moved, fl, shown);
                        }
                        // The order matters: the first pass fills the cache for this combination
                        // and the second finds its layouts there.
                        for (QImage* img : {&fresh, &kept}) {
                            QPainter p(img);
                            cache.Prepare(p);
                            p.setFont(font);
                            p.setPen(QColor(20, 40, 160));
                            const QFontMetrics fm(p.font());
                            cache.Draw(p, at, fl, text, elide ? &fm : nullptr);
                            cache.Draw(p, moved, fl, text, elide ? &fm : nullptr);
                        }
                        const std::string where = std::string(f.family) + " " + text.toStdString() + " in " +
                                                  std::to_string(box.width()) + "x" + std::to_string(box.height()) +
                                                  " flags " + std::to_string(fl) + (elide ? " elided" : "");
                        ASSERT_EQ(Difference(want, fresh), "") << where;
                        // A failure here, with the fresh image right, points to what the cache
                        // keeps from one painter to the next.
                        ASSERT_EQ(Difference(want, kept), "") << where << " (kept layout)";
                    }
    }
}

// A layout belongs to its text, box and font: another of them is laid out anew, not drawn
// from the kept one.
TEST(GridTextCache, KeepsOneLayoutPerTextBoxAndFont) {
    GridTextCache cache;
    QImage img = Canvas();
    QPainter p(&img);
    cache.Prepare(p);
    p.setFont(QFont("Arial", 10));
    p.setPen(Qt::black);
    const int wrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    cache.Draw(p, QRect(0, 0, 80, 40), wrap, "Smith, Anna - intake");
    cache.Draw(p, QRect(50, 20, 80, 40), wrap, "Smith, Anna - intake");  // only moved
    EXPECT_EQ(cache.Size(), 1);
    cache.Draw(p, QRect(0, 0, 60, 40), wrap, "Smith, Anna - intake");  // narrower: other breaks
    cache.Draw(p, QRect(0, 0, 80, 40), wrap, "Smith, Anna - follow-up");
    p.setFont(QFont("Arial", 12));
    cache.Draw(p, QRect(0, 0, 80, 40), wrap, "Smith, Anna - intake");
    // 80 wide, 60 wide, the other text and the 12 point font make four. The flags stay the same
    // throughout, so their part in the match is not shown here.
    EXPECT_EQ(cache.Size(), 4);
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0);
}

}  // namespace
