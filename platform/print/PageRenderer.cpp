// Laid-out pages painted onto the printer, the preview or PDF, from the paper's corner.
#include "platform/print/PageRenderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

namespace vl::print {

QPageLayout DocumentPageLayout(const Document& doc) {
    // The paper is handed over in points, 20 twips each: 12240 by 15840 becomes 612 by 792. The
    // size stays in portrait form, and the orientation beside it does the turning.
    const QPageSize paper(QSizeF(doc.paper.width() / kTwipsPerPoint, doc.paper.height() / kTwipsPerPoint),
                          QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(paper, doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

void PaintPage(QPainter& painter, const Page& page) {
    // Items are painted in list order and later ones cover earlier ones, so whoever fills a page
    // must append a shade before the text on it.
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Fill:
            painter.fillRect(item.rect, item.color);
            break;
        case PageItem::Kind::Line:
        case PageItem::Kind::Box: {
            // A pen of width 0 would still draw, as Qt's one-pixel hairline, so no width has to
            // mean no line.
            if (item.penWidth <= 0) break;
            QPen pen(item.color);
            pen.setWidthF(item.penWidth);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            if (item.kind == PageItem::Kind::Line)
                painter.drawLine(item.line);
            else
                painter.drawRect(item.rect);
            break;
        }
        case PageItem::Kind::Text:
            painter.setPen(item.color);
            painter.setFont(item.style.Font());
            // Drawing at a point puts the baseline there, which is why the item's baseline is used
            // and not the top of its box.
            painter.drawText(QPointF(item.rect.left(), item.baseline), item.text);
            break;
        case PageItem::Kind::Picture: {
            const QRect bounds = item.picture.boundingRect();
            // An empty picture would make the scale below divide by zero.
            if (bounds.isEmpty()) break;
            // Playing a picture scales it by the device's resolution over the picture's
            // own; the page transform already carries the device's, so take that back out.
            const QPaintDevice* device = painter.device();
            const double rx = device && item.picture.logicalDpiX() > 0
                                  ? double(device->logicalDpiX()) / item.picture.logicalDpiX() : 1.0;
            const double ry = device && item.picture.logicalDpiY() > 0
                                  ? double(device->logicalDpiY()) / item.picture.logicalDpiY() : 1.0;
            painter.save();
            painter.translate(item.rect.topLeft());
            // With a picture 200 wide, a target 1000 wide and rx 12.5, the scale is 0.4; playing
            // multiplies it by 12.5 again, which gives the wanted 5.
            painter.scale(item.rect.width() / bounds.width() / rx, item.rect.height() / bounds.height() / ry);
            // Moves the picture's own top-left corner onto that of the target. The shift is
            // multiplied by rx and ry because the scale above divides by them.
            painter.drawPicture(QPointF(-bounds.left() * rx, -bounds.top() * ry), item.picture);
            painter.restore();
            break;
        }
        }
    }
}

bool RenderDocument(const Document& doc, QPagedPaintDevice* device, int fromPage, int toPage,
                    QString* error) {
    const int count = int(doc.pages.size());
    // Zero or less means no limit at that end, and the range is cut to the pages there are: with
    // 10 pages, 0 to 0 prints 1 to 10 and 3 to 99 prints 3 to 10.
    const int first = fromPage > 0 ? qMax(1, fromPage) : 1;
    const int last = toPage > 0 ? qMin(count, toPage) : count;

    QPainter painter;
    if (!painter.begin(device)) {
        if (error) *error = QStringLiteral("The printer could not be started.");
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The paper's corner is the origin: page items are placed from the paper's edges.
    const QRect paperRect = device->pageLayout().fullRectPixels(device->logicalDpiX());
    const QRect paintRect = device->pageLayout().paintRectPixels(device->logicalDpiX());
    // Cancels the margin that the device's painting area starts at: an area beginning at (100,
    // 100) gives (-100, -100), and an area that covers the paper gives no shift.
    const QPoint offset = paperRect.topLeft() - paintRect.topLeft();
    for (int number = first; number <= last; ++number) {
        // Beginning the painter already opened the first page, so a new one is asked for just
        // between pages and none trails at the end.
        if (number > first && !device->newPage()) {
            if (error) *error = QStringLiteral("A new page could not be started.");
            painter.end();
            return false;
        }
        painter.save();
        // The shift is in device pixels, so it must come before the scale to twips. At 1200 dots
        // per inch one twip is 1200 / 1440, about 0.83 pixels. Save and restore keep the scale
        // from piling up from page to page.
        painter.translate(offset);
        painter.scale(device->logicalDpiX() / kTwipsPerInch, device->logicalDpiY() / kTwipsPerInch);
        PaintPage(painter, doc.pages.at(number - 1));
        painter.restore();
    }
    // Output is completed here, so a job can still fail after each page was painted.
    if (!painter.end()) {
        if (error) *error = QStringLiteral("The document could not be finished.");
        return false;
    }
    return true;
}

}  // namespace vl::print
