// The document engine: paragraphs, text, tables, lines and boxes laid out into pages between
// StartDoc and EndDoc, then printed, previewed, saved as PDF or written as HTML.
#include "platform/print/VSPrinter.h"

#include "platform/print/HtmlWriter.h"
#include "platform/print/PageRenderer.h"
#include "platform/print/PreviewDialog.h"
#include "platform/print/PrintUi.h"
#include "platform/win/FileIo.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QVBoxLayout>

#include <deque>

namespace vl::print {

namespace {

// Room between a table cell's rule and its text.
constexpr double kCellPadX = 60;
// Counted above and below the text, so a row with one line of 240 twips is 300 high.
constexpr double kCellPadY = 30;

QString Normalized(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The members are initialised in the order they are declared: the font needs the style, fm needs
// the font, and the two numbers need fm. Reordering them would read members not yet built. Fonts
// are sized in twips, so all these measures are twips too.
struct Metrics {
    TextStyle style;
    QFont font;
    QFontMetricsF fm;
    double lineHeight;
    double ascent;
    explicit Metrics(const TextStyle& s)
        : style(s), font(s.Font()), fm(font), lineHeight(fm.lineSpacing()), ascent(fm.ascent()) {}
};

// Fonts and their metrics are built once per style (long tables ask for them per cell).
// Entries are never dropped, so a reference handed out stays good; a program uses a
// handful of styles.
const Metrics& MetricsOf(const TextStyle& style) {
    // Kept past the application's end: fonts must not outlive the font database.
    static auto* cache = new std::deque<Metrics>;
    for (const Metrics& m : *cache)
        if (m.style == style) return m;
    // A deque keeps its elements in place when it grows at the end; a vector would move them and
    // leave earlier references dangling.
    return cache->emplace_back(style);
}

// Splits one line of text into the pieces that fit the widths; the first piece may have
// less room than the rest.
QStringList WrapLine(const QString& line, const Metrics& m, double firstWidth, double width) {
    // The usual case skips the text layout. An empty line has no width and also comes back here as
    // one empty piece, as long as firstWidth is not negative.
    if (m.fm.horizontalAdvance(line) <= firstWidth) return {line};
    const QFont& font = m.font;
    QStringList out;
    QTextLayout layout(line, font);
    QTextOption option;
    // Breaks between words, and inside a word just when it is wider than the line by itself.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    bool first = true;
    for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine()) {
        // The width must be set before the piece's length is read, since it decides where the line
        // ends. At least 1 twip is given, even when the pen stands at or past the right edge.
        piece.setLineWidth(qMax(1.0, first ? firstWidth : width));
        // The blanks at a break stay on the piece. The callers trim them for placing, and
        // WriteFlow needs them to move the pen.
        out.append(line.mid(piece.textStart(), piece.textLength()));
        first = false;
    }
    layout.endLayout();
    if (out.isEmpty()) out.append(QString());
    return out;
}

// Blanks left at the end would count as width and push centred and right-aligned text to the left.
QString TrimmedRight(QString text) {
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
    return text;
}

}  // namespace

VSPrinter::VSPrinter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vp"));
}

VSPrinter::~VSPrinter() {
    // The view uses the printer, so it has to go first. Both are null if the widget was never
    // shown, and deleting null does nothing.
    delete view_;
    delete viewPrinter_;
}

void VSPrinter::SetFontName(const QString& name) {
    // A blank name leaves the font as it was.
    if (!name.trimmed().isEmpty()) style_.family = name.trimmed();
}

void VSPrinter::SetFontSize(double points) {
    if (points > 0) style_.points = points;
}

double VSPrinter::PageWidth() const {
    // An open document keeps the orientation it was started with; a change made meanwhile counts
    // from the next StartDoc. The paper is stored in portrait form, so landscape swaps its sides:
    // 12240 by 15840 is then 15840 wide.
    const bool landscape = open_ ? doc_.landscape : orientation_ == 1;
    return landscape ? doc_.paper.height() : doc_.paper.width();
}

double VSPrinter::PageHeight() const {
    const bool landscape = open_ ? doc_.landscape : orientation_ == 1;
    return landscape ? doc_.paper.width() : doc_.paper.height();
}

double VSPrinter::ContentLeft() const { return margins_.left(); }
// However large the margins, an inch of width is left: on a page 12240 wide, margins of 1440 and
// 11000 would end at 1240, so the right edge becomes 2880. ContentBottom does the same for the
// height.
double VSPrinter::ContentRight() const { return qMax(ContentLeft() + 1440, PageWidth() - margins_.right()); }
double VSPrinter::ContentBottom() const { return qMax(ContentTop() + 1440, PageHeight() - margins_.bottom()); }

void VSPrinter::SetPenX(double twips) {
    x_ = qMax(0.0, twips);
    // Tells the next paragraph or table to start at this x instead of the left margin and indent.
    // It holds for that one output, which clears the mark.
    explicitX_ = true;
}

void VSPrinter::SetPenY(double twips) {
    // A pen moved after the page filled up is on the page that comes next.
    if (open_ && pendingPage_) EnsurePage();
    y_ = qMax(0.0, twips);
    // Moving the pen down or up leaves the unfinished line. Its height is not added, because the
    // caller has named the new y.
    if (midLine_) {
        midLine_ = false;
        lineHeight_ = 0;
    }
}

// ---- document and pages ---------------------------------------------------------------

void VSPrinter::StartDoc() {
    // Whatever was laid out before is dropped. No page exists yet; the first output begins it, so
    // headers, footers and margins can still be set after this call.
    doc_ = Document{};
    doc_.landscape = orientation_ == 1;
    open_ = true;
    // The path is fixed here for the whole document. EndDoc writes to this copy, and does so if
    // exportFile_ is still set by then.
    docExportFile_ = exportFile_;
    lastError_.clear();
    x_ = ContentLeft();
    y_ = ContentTop();
    explicitX_ = false;
    midLine_ = false;
    lineHeight_ = 0;
    pendingText_.clear();
    paraOpen_ = false;
    lastTable_.reset();
    // No row placed yet, so DrawBoxOnLastRow has nothing to draw on.
    lastRowPage_ = -1;
    pendingPage_ = false;
    freshPage_ = false;
}

bool VSPrinter::EndDoc() {
    // With nothing open this is a success, so a second call does no harm.
    if (!open_) return true;
    FlushPendingText();
    // A document without output is still one page with its header and footer.
    if (doc_.pages.isEmpty()) BeginPage();
    // A page that was due but got no output is dropped, so a closing NewPage leaves no blank
    // sheet.
    pendingPage_ = false;
    // Cleared before the refresh, because RefreshView does nothing while a document is open.
    open_ = false;
    RefreshView();
    // Written only when a path was set for the whole document.
    if (docExportFile_.isEmpty() || exportFile_.isEmpty()) return true;
    QString error;
    if (!WriteHtml(doc_, docExportFile_, &error)) {
        lastError_ = error;
        // Just the export failed: the pages stay laid out and can still be previewed or printed.
        ReportPrintError(QStringLiteral("Unable to write the file %1. %2").arg(docExportFile_, error));
        return false;
    }
    return true;
}

void VSPrinter::NewPage() {
    if (!open_) StartDoc();
    FlushPendingText();
    // A break before any output still leaves a first page behind, with its header and footer.
    if (doc_.pages.isEmpty()) BeginPage();
    Block pageBreak;
    pageBreak.kind = Block::Kind::PageBreak;
    doc_.blocks.append(pageBreak);
    // The page is only marked as due. EnsurePage begins it when something is written or drawn,
    // with the header and footer set by then.
    pendingPage_ = true;
    x_ = ContentLeft();
    y_ = ContentTop();
    midLine_ = false;
    explicitX_ = false;
}

void VSPrinter::EnsurePage() {
    if (!open_) StartDoc();
    if (!doc_.pages.isEmpty() && !pendingPage_) return;
    // BeginPage puts the pen back at the left margin, which would lose an x set for the output
    // that is about to come.
    const double x = x_;
    const bool explicitX = explicitX_;
    BeginPage();
    x_ = x;
    explicitX_ = explicitX;
}

void VSPrinter::BeginPage() {
    Page page;
    page.number = int(doc_.pages.size()) + 1;
    // The HTML has one header and footer, so it takes those of the first page; later pages may
    // carry others.
    if (doc_.pages.isEmpty()) {
        doc_.pageHeader = pageHeader_;
        doc_.pageFooter = pageFooter_;
    }
    // Header and footer as they are set when the page starts, in the body's font family.
    const TextStyle bandStyle{style_.family, 10.0, false, false};
    const Metrics& m = MetricsOf(bandStyle);
    const double left = ContentLeft();
    const double right = ContentRight();
    auto band = [&](const QString& text, double top) {
        // Line breaks become blanks, as a band has room for one line.
        const QStringList parts = HeaderParts(QString(text).replace(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                                    QStringLiteral(" ")),
                                              page.number);
        for (int i = 0; i < 3; ++i) {
            if (parts[i].isEmpty()) continue;
            const double width = m.fm.horizontalAdvance(parts[i]);
            // Between edges at 1440 and 10800, a part 600 wide starts at 1440 on the left, at 5820
            // in the centre and at 10200 on the right.
            const double x = i == 0 ? left : i == 1 ? (left + right - width) / 2 : right - width;
            PageItem item;
            item.kind = PageItem::Kind::Text;
            item.text = parts[i];
            item.style = bandStyle;
            item.rect = QRectF(x, top, width, m.lineHeight);
            item.baseline = top + m.ascent;
            page.items.append(item);
        }
    };
    // Centred in the top margin: with the content at 1440 and a line of 240, the header starts at
    // 600.
    band(pageHeader_, qMax(0.0, (ContentTop() - m.lineHeight) / 2));
    // Centred in the bottom margin likewise, but pulled up if it would run off the paper when the
    // margin is small.
    band(pageFooter_, qMin(PageHeight() - m.lineHeight, ContentBottom() + (margins_.bottom() - m.lineHeight) / 2));
    doc_.pages.append(page);
    pendingPage_ = false;
    // Nothing has been written in the body yet. AddTable reads this to see that a continued table
    // opens the page and needs its header row again.
    freshPage_ = true;
    x_ = ContentLeft();
    y_ = ContentTop();
    explicitX_ = false;
    midLine_ = false;
    lineHeight_ = 0;
}

void VSPrinter::AdvanceIfFull() {
    const Metrics& m = MetricsOf(style_);
    // Asks for room for one more line with cell padding. With the bottom at 14400 and a line of
    // 240, a pen at 14100 stays and one at 14101 moves on. The next page is only marked as due, so
    // a document ending here gets no empty page.
    if (y_ + m.lineHeight + 2 * kCellPadY <= ContentBottom()) return;
    pendingPage_ = true;
    x_ = ContentLeft();
    y_ = ContentTop();
    explicitX_ = false;
}

void VSPrinter::RepeatHeaderAtPageTop(const TableState& table) {
    // What the caller drew at the pen for the row (a tick box) moves down with it.
    const double height = RowHeight(table, table.header, BoldOf(table.style));
    // Done before the header row is placed, or the header would be moved as well.
    for (PageItem& item : CurrentPage().items) {
        const double top = item.kind == PageItem::Kind::Line ? qMin(item.line.y1(), item.line.y2()) : item.rect.top();
        // The page's own header and footer lie outside the content area and stay put. One twip of
        // slack covers rounding.
        if (top < ContentTop() - 1 || top > ContentBottom()) continue;
        // Each kind of item reads its own fields, so moving all of them saves telling the kinds
        // apart.
        item.rect.translate(0, height);
        item.line.translate(0, height);
        item.baseline += height;
    }
    const double y = y_;
    // The header goes to the top of the content, whatever height the pen was at. The pen then
    // returns to its place, lower by the header's height, to meet the items just moved.
    y_ = ContentTop();
    PlaceHeaderRow(table);
    y_ = y + height;
}

void VSPrinter::FlushPendingText() {
    paraOpen_ = false;
    if (pendingText_.isEmpty()) return;
    // Turns the text gathered by AppendText into one paragraph for the HTML. The pages have it
    // already, so nothing is laid out here; the pen just leaves the unfinished line.
    Block block;
    block.kind = Block::Kind::Paragraph;
    block.text = Normalized(pendingText_);
    block.style = style_;
    block.alignment = textAlignment_;
    block.indent = leftIndent_;
    doc_.blocks.append(block);
    pendingText_.clear();
    if (midLine_) {
        y_ += lineHeight_;
        midLine_ = false;
        lineHeight_ = 0;
        x_ = ContentLeft();
    }
}

// ---- text -----------------------------------------------------------------------------

void VSPrinter::AppendParagraph(const QString& text) {
    EnsurePage();
    Block block;
    block.kind = Block::Kind::Paragraph;
    // The block gets the text held back by AppendText together with this one, but only this text
    // is laid out below: the earlier pieces were placed when they came.
    block.text = Normalized(pendingText_ + text);
    block.style = style_;
    block.alignment = textAlignment_;
    block.indent = leftIndent_;
    doc_.blocks.append(block);
    pendingText_.clear();
    WriteFlow(text, true);
}

void VSPrinter::AppendText(const QString& text) {
    EnsurePage();
    // Placed on the page at once, but kept back from the HTML until the paragraph ends, so that
    // several calls make one paragraph there.
    pendingText_ += text;
    WriteFlow(text, false);
}

void VSPrinter::WriteFlow(const QString& text, bool endParagraph) {
    const Metrics& m = MetricsOf(style_);
    const double right = ContentRight();
    // Text that goes on a paragraph keeps that paragraph's left edge.
    const double blockLeft =
        paraOpen_ ? paraLeft_ : qMin(explicitX_ ? x_ : ContentLeft() + leftIndent_, right - 1);
    // Kept for the calls that carry on this paragraph, so their wrapped lines start below its
    // first one. The left edge stays at least 1 twip short of the right one, so there is a width
    // to wrap to.
    paraLeft_ = blockLeft;
    paraOpen_ = !endParagraph;
    explicitX_ = false;
    const QStringList lines = Normalized(text).split(QLatin1Char('\n'));

    auto endLine = [&](double height) {
        y_ += height;
        midLine_ = false;
        lineHeight_ = 0;
        x_ = blockLeft;
    };
    auto roomForLine = [&]() {
        // Text already at the top of a page stays there even if it is too tall, since another page
        // would give it no more room.
        if (y_ + m.lineHeight > ContentBottom() && y_ > ContentTop()) {
            BeginPage();
            x_ = blockLeft;
        }
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool lastLine = i == lines.size() - 1;
        const QString& line = lines[i];
        // A break at the very end acts differently by caller: AppendText("a\n") just ends the
        // line, while AppendParagraph("a\n") adds a blank one. An empty AppendParagraph after
        // AppendText ends the open line without a blank one.
        if (line.isEmpty()) {
            if (!lastLine || endParagraph) {
                if (midLine_) {
                    endLine(qMax(lineHeight_, m.lineHeight));
                } else {
                    roomForLine();
                    endLine(m.lineHeight);
                }
            }
            continue;
        }
        const bool continuing = midLine_;
        const double firstX = continuing ? x_ : blockLeft;
        // The first piece has just the room left after the pen; the following ones use the full
        // width of the paragraph.
        const QStringList pieces = WrapLine(line, m, right - firstX, right - blockLeft);
        for (qsizetype j = 0; j < pieces.size(); ++j) {
            const bool onPenLine = j == 0 && continuing;
            const double x0 = onPenLine ? firstX : blockLeft;
            const double avail = right - x0;
            // Text joining an open line stays on that line's page, so it is not checked for room.
            if (!onPenLine) roomForLine();
            const QString piece = TrimmedRight(pieces[j]);
            const double width = m.fm.horizontalAdvance(piece);
            const bool lastPiece = j == pieces.size() - 1;
            double x = x0;
            bool justify = false;
            // Text that goes on from the pen starts right there. Centring or right-aligning it
            // could put it over what the line already holds.
            if (!onPenLine) {
                switch (textAlignment_) {
                // With 9360 of room and text 2000 wide, centred text moves in by 3680, and
                // right-aligned text by 7360.
                case taCenter: x = x0 + qMax(0.0, (avail - width) / 2); break;
                case taRight: x = x0 + qMax(0.0, avail - width); break;
                // The last piece of a line keeps its natural spacing; stretched, a few closing
                // words would be spread over the full width.
                case taJustify: justify = !lastPiece; break;
                default: break;
                }
            }
            PlaceLine(piece, x, avail, justify, y_, m.ascent, m.lineHeight);
            const bool endsLine = !lastPiece || !lastLine || endParagraph;
            if (endsLine) {
                // A line built from several styles is as high as its tallest one, so the next line
                // clears all of them.
                endLine(qMax(m.lineHeight, onPenLine ? lineHeight_ : 0.0));
            } else {
                // The pen goes on after trailing blanks too ("Signature: ").
                x_ = x + m.fm.horizontalAdvance(pieces[j]);
                midLine_ = true;
                lineHeight_ = qMax(lineHeight_, m.lineHeight);
            }
        }
    }
    if (endParagraph) {
        x_ = ContentLeft();
        AdvanceIfFull();
    }
    // Blank lines at the top of a page still let a table's header row open the page.
    if (!text.trimmed().isEmpty()) freshPage_ = false;
}

void VSPrinter::PlaceLine(const QString& text, double x, double avail, bool justify, double top,
                          double ascent, double lineHeight) {
    if (text.isEmpty()) return;
    const Metrics& m = MetricsOf(style_);
    auto place = [&](const QString& run, double left) {
        PageItem item;
        item.kind = PageItem::Kind::Text;
        item.text = run;
        item.style = style_;
        item.rect = QRectF(left, top, m.fm.horizontalAdvance(run), lineHeight);
        item.baseline = top + ascent;
        CurrentPage().items.append(item);
    };
    // Skipping empty parts folds runs of blanks when justifying. A single word cannot be stretched
    // and is placed as it is.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!justify || words.size() < 2) {
        place(text, x);
        return;
    }
    double used = 0;
    for (const QString& word : words) used += m.fm.horizontalAdvance(word);
    // The spare room is shared between the gaps: five words taking 8400 of 9000 leave 600 for four
    // gaps, 150 each. A gap is never narrower than a blank, so words cannot run together.
    const double gap = qMax(m.fm.horizontalAdvance(QLatin1Char(' ')), (avail - used) / double(words.size() - 1));
    double left = x;
    for (const QString& word : words) {
        place(word, left);
        left += m.fm.horizontalAdvance(word) + gap;
    }
}

// ---- tables ---------------------------------------------------------------------------

QStringList VSPrinter::WrapCell(const QString& text, const TextStyle& style, double width) const {
    const Metrics& m = MetricsOf(style);
    QStringList out;
    for (const QString& line : Normalized(text).split(QLatin1Char('\n'))) {
        // A blank line stays in the list as an empty string, so it adds to the row's height
        // although PlaceRow writes nothing for it. An empty cell therefore counts as one line.
        if (line.isEmpty()) {
            out.append(QString());
            continue;
        }
        for (const QString& piece : WrapLine(line, m, width, width)) out.append(TrimmedRight(piece));
    }
    return out;
}

double VSPrinter::RowHeight(const TableState& table, const QStringList& cells, const TextStyle& style) const {
    const Metrics& m = MetricsOf(style);
    qsizetype lines = 1;
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        lines = qMax(lines, WrapCell(cells.value(i), style, table.columns[i].width - 2 * kCellPadX).size());
    return double(lines) * m.lineHeight + 2 * kCellPadY;
}

void VSPrinter::PlaceRow(const TableState& table, const QStringList& cells, const TextStyle& style,
                         const std::optional<QColor>& shade) {
    const Metrics& m = MetricsOf(style);
    const double height = RowHeight(table, cells, style);
    // A row is not split: it moves to the next page as a whole. One already at the top of the
    // content stays there, even if it is higher than the page.
    if (y_ + height > ContentBottom() && y_ > ContentTop()) {
        BeginPage();
        freshPage_ = false;
        // The addresses are compared to tell the header row itself, which PlaceHeaderRow passes
        // straight from the table. If it passed a copy, a header moved to a new page would be
        // placed twice.
        if (!table.header.isEmpty() && &cells != &table.header) PlaceHeaderRow(table);
    }
    // Taken after the page break above, because adding a page can move the list's elements and
    // leave an older reference dangling.
    Page& page = CurrentPage();
    double x = table.left;
    for (qsizetype i = 0; i < table.columns.size(); ++i) {
        const TableColumn& column = table.columns[i];
        const QRectF cell(x, y_, column.width, height);
        // Shade, text, then rule, in that order, as PaintPage draws later items over earlier ones.
        if (shade) {
            PageItem fill;
            fill.kind = PageItem::Kind::Fill;
            fill.rect = cell;
            fill.color = *shade;
            page.items.append(fill);
        }
        const QStringList lines = WrapCell(cells.value(i), style, column.width - 2 * kCellPadX);
        for (qsizetype k = 0; k < lines.size(); ++k) {
            if (lines[k].isEmpty()) continue;
            const double width = m.fm.horizontalAdvance(lines[k]);
            // For text 400 wide in a column 1000 wide at 1440, it starts at 1500 on the left, at
            // 1740 centred and at 1980 on the right.
            double tx = x + kCellPadX;
            if (column.align & Qt::AlignHCenter)
                tx = x + (column.width - width) / 2;
            else if (column.align & Qt::AlignRight)
                tx = x + column.width - kCellPadX - width;
            const double top = y_ + kCellPadY + double(k) * m.lineHeight;
            PageItem item;
            item.kind = PageItem::Kind::Text;
            item.text = lines[k];
            item.style = style;
            item.rect = QRectF(tx, top, width, m.lineHeight);
            item.baseline = top + m.ascent;
            page.items.append(item);
        }
        if (table.border > 0) {
            PageItem rule;
            rule.kind = PageItem::Kind::Box;
            rule.rect = cell;
            rule.penWidth = table.border;
            page.items.append(rule);
        }
        x += column.width;
    }
    // Kept for DrawBoxOnLastRow, with the index of the page: the pen may have gone on to the next
    // page by the time a caller wants to mark the row.
    lastRow_ = QRectF(table.left, y_, x - table.left, height);
    lastRowPage_ = doc_.pages.size() - 1;
    y_ += height;
}

TextStyle VSPrinter::BoldOf(TextStyle style) {
    style.bold = true;
    return style;
}

void VSPrinter::PlaceHeaderRow(const TableState& table) {
    PlaceRow(table, table.header, BoldOf(table.style), table.headerShade);
}

void VSPrinter::AddTable(const QString& format, const QString& header, const QString& body,
                         std::optional<quint32> headerShade, std::optional<quint32> bodyShade,
                         bool addToPrevious) {
    EnsurePage();
    FlushPendingText();
    if (midLine_) {
        y_ += lineHeight_;
        midLine_ = false;
        lineHeight_ = 0;
    }
    // Just the first row of the header text counts. An empty text has no rows, and value(0) then
    // gives an empty list.
    const QStringList headerCells = ParseTableRows(header).value(0);
    const QList<QStringList> rows = ParseTableRows(body);
    const bool continues = addToPrevious && lastTable_.has_value();

    TableState table;
    table.columns = ParseTableFormat(format);
    // An added table without a format takes over the columns of the one before it.
    if (table.columns.isEmpty() && continues) table.columns = lastTable_->columns;
    if (table.columns.isEmpty()) {
        // Without any format there are as many columns as the widest row has cells, each at the
        // default width: a header of two cells over rows of three gives three columns of 1440.
        qsizetype count = headerCells.size();
        for (const QStringList& row : rows) count = qMax(count, row.size());
        table.columns = QList<TableColumn>(count);
    }
    if (table.columns.isEmpty()) return;
    const std::optional<QColor> headShade =
        headerShade ? std::optional<QColor>(ColorFromBgr(*headerShade)) : std::nullopt;
    const std::optional<QColor> rowShade = bodyShade ? std::optional<QColor>(ColorFromBgr(*bodyShade)) : std::nullopt;
    if (continues) {
        // A continued table stays under the earlier one unless the pen was set on purpose.
        table.left = explicitX_ ? x_ : lastTable_->left;
        // The earlier header is carried on although it is not written now, so that a page break
        // among these rows can repeat it.
        table.header = headerCells.isEmpty() ? lastTable_->header : headerCells;
        table.headerShade = headShade ? headShade : lastTable_->headerShade;
    } else {
        table.left = explicitX_ ? x_ : ContentLeft() + leftIndent_;
        table.header = addToPrevious ? QStringList() : headerCells;
        table.headerShade = headShade;
    }
    table.border = tableBorder_;
    table.style = style_;

    Block block;
    block.kind = Block::Kind::Table;
    block.columns = table.columns;
    // Rows added to a table bring no header into the HTML, where they follow on in the same table
    // element.
    block.header = addToPrevious ? QStringList() : headerCells;
    block.rows = rows;
    block.headerShade = headShade;
    block.bodyShade = rowShade;
    block.continued = continues;
    block.border = tableBorder_;
    block.style = style_;
    doc_.blocks.append(block);

    if (!addToPrevious && !table.header.isEmpty())
        PlaceHeaderRow(table);
    else if (continues && freshPage_ && !rows.isEmpty() && !table.header.isEmpty())
        RepeatHeaderAtPageTop(table);
    for (const QStringList& row : rows) PlaceRow(table, row, style_, rowShade);

    // A copy is kept, so a later call can add rows with these columns, left edge and header.
    lastTable_ = table;
    x_ = ContentLeft();
    explicitX_ = false;
    freshPage_ = false;
    // If the page is full now, the next row added starts a fresh page, and its header is repeated
    // there.
    AdvanceIfFull();
}

// ---- drawing --------------------------------------------------------------------------

void VSPrinter::DrawLine(double x1, double y1, double x2, double y2) {
    EnsurePage();
    PageItem item;
    item.kind = PageItem::Kind::Line;
    item.line = QLineF(x1, y1, x2, y2);
    item.penWidth = penWidth_;
    CurrentPage().items.append(item);
    // The HTML gets a rule just for level lines an inch or longer; shorter or slanting ones exist
    // on the pages alone. Pending text is written first, so that the rule comes after it.
    if (y1 == y2 && qAbs(x2 - x1) >= 1440) {
        FlushPendingText();
        Block rule;
        rule.kind = Block::Kind::Rule;
        doc_.blocks.append(rule);
    }
}

void VSPrinter::DrawBox(double x1, double y1, double x2, double y2) {
    EnsurePage();
    PageItem item;
    item.kind = PageItem::Kind::Box;
    // The corners may be given in either order; normalizing keeps width and height from being
    // negative.
    item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    item.penWidth = penWidth_;
    CurrentPage().items.append(item);
}

void VSPrinter::DrawBoxOnLastRow(const QRectF& box) {
    // Does not begin a page, unlike the other drawing methods: the box belongs on the page the row
    // is on, even when the next one is due.
    if (lastRowPage_ < 0 || lastRowPage_ >= doc_.pages.size()) return;
    PageItem item;
    item.kind = PageItem::Kind::Box;
    item.rect = box.normalized();
    item.penWidth = penWidth_;
    doc_.pages[lastRowPage_].items.append(item);
}

void VSPrinter::DrawPicture(const QPicture& picture, double x1, double y1, double x2, double y2) {
    EnsurePage();
    PageItem item;
    item.kind = PageItem::Kind::Picture;
    item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    // No block is recorded, so pictures appear on the pages but not in the HTML; the same holds
    // for boxes.
    item.picture = picture;
    CurrentPage().items.append(item);
}

// ---- output ---------------------------------------------------------------------------

bool VSPrinter::Render(QPagedPaintDevice* device, int fromPage, int toPage) {
    // Closes the document first, so that held-back text and a missing first page are dealt with
    // before painting.
    if (open_) EndDoc();
    QString error;
    if (!RenderDocument(doc_, device, fromPage, toPage, &error)) {
        lastError_ = error;
        return false;
    }
    return true;
}

bool VSPrinter::WritePdf(const QString& path, const QPageLayout& layout, int fromPage, int toPage) {
    // Rendered in memory, then written as a file only its owner may read: the pages carry
    // patient data, and the PDF writer's own file would follow the umask.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the writer before the buffer is read, so the PDF is complete by
        // then.
        QPdfWriter writer(&pdf);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("vlagenda"));
        writer.setPageLayout(layout);
        if (!Render(&writer, fromPage, toPage)) {
            // Replaces the reason Render stored with one that names the file.
            lastError_ = QStringLiteral("The file %1 could not be written.").arg(path);
            return false;
        }
    }
    QString error;
    if (!vl::win::WritePrivateFile(path, pdf.data(), &error)) {
        lastError_ = QStringLiteral("The file %1 could not be written. %2").arg(path, error);
        return false;
    }
    return true;
}

bool VSPrinter::SavePdf(const QString& path) {
    if (open_) EndDoc();
    return WritePdf(path, DocumentPageLayout(doc_), 0, 0);
}

bool VSPrinter::PrintDocument(bool showDialog) {
    if (open_) EndDoc();
    // EndDoc gives even an empty document a page, so this means none was ever started.
    if (doc_.pages.isEmpty()) {
        lastError_ = QStringLiteral("There is no document to print.");
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, doc_);
    // Both at zero print the whole document, which holds unless the user picks a range.
    int from = 0;
    int to = 0;
    if (showDialog) {
        QPrintDialog dialog(&printer, window());
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        dialog.setMinMax(1, PageCount());
        dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile |
                          QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
        // Cancelling also returns false, but without a message and with lastError_ untouched.
        if (ShowPrintDialog(&dialog) != QDialog::Accepted) return false;
        if (printer.printRange() == QPrinter::PageRange) {
            from = printer.fromPage();
            to = printer.toPage();
        }
    }
    // Printing to a file writes the PDF here, so that it is the owner's alone.
    const bool printed = printer.outputFileName().isEmpty() ? Render(&printer, from, to)
                                                            : WritePdf(printer.outputFileName(), printer.pageLayout(), from, to);
    if (!printed) {
        ReportPrintError(QStringLiteral("Unable to print. %1").arg(lastError_));
        return false;
    }
    return true;
}

bool VSPrinter::Preview() {
    if (open_) EndDoc();
    bool printed = false;
    // The callback has to close a dialog that does not exist yet while its constructor runs. It
    // goes through this pointer, which is set before the dialog is shown and the button can be
    // pressed.
    PreviewDialog* shown = nullptr;
    PreviewDialog dialog(doc_, [this, &printed, &shown] {
        // A cancelled or failed print leaves the preview open, so the user can try again.
        if (!PrintDocument(true)) return;
        printed = true;
        shown->accept();
    }, window());
    shown = &dialog;
    // The dialog's own result is not used: Close accepts it too, so the flag tells whether
    // anything was printed.
    ShowPrintDialog(&dialog);
    return printed;
}

void VSPrinter::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The preview is built at the first showing, so an engine used without being shown creates no
    // printer or view for it.
    if (!view_) {
        viewPrinter_ = new QPrinter(QPrinter::HighResolution);
        view_ = new QPrintPreviewWidget(viewPrinter_, this);
        view_->setObjectName(QStringLiteral("preview"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        connect(view_, &QPrintPreviewWidget::paintRequested, this,
                [this](QPrinter* printer) { RenderDocument(doc_, printer, 0, 0, nullptr); });
        view_->fitToWidth();
    }
    RefreshView();
}

void VSPrinter::RefreshView() {
    // An open document is still being laid out and is not shown until EndDoc calls this again.
    if (!view_ || open_) return;
    // The new document may have another orientation than the last, so the paper is set again
    // before the pages are redrawn.
    PreparePrinter(*viewPrinter_, doc_);
    view_->updatePreview();
}

}  // namespace vl::print
