// The HTML form of a document: its blocks written as an escaped page, with their fonts,
// alignment, tables and page headers.
#include "platform/print/HtmlWriter.h"

#include "platform/win/FileIo.h"

#include <QRegularExpression>
#include <QStringBuilder>

namespace vl::print {

namespace {

// The text is escaped before any tag is added, or the "<br>" itself would be shown as text. "\r\n"
// is folded before a lone "\r", so a Windows line end gives one break, not two.
QString Escaped(const QString& text) {
    QString out = text.toHtmlEscaped();
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>\n"));
    return out;
}

QString CssColor(const QColor& color) { return color.name(QColor::HexRgb); }

// Twips to CSS points at 20 to the point, with one decimal: an indent of 1440 becomes "72.0pt".
QString Points(double twips) { return QString::number(twips / kTwipsPerPoint, 'f', 1) + QStringLiteral("pt"); }

// Dropping every other character also removes "%", so the later arg calls cannot mistake part of a
// family name for their own place marker. A name with nothing left still falls back to sans-serif.
QString FontCss(const TextStyle& style) {
    // The family goes into a quoted CSS string: keep only what cannot end it.
    QString family = style.family;
    family.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9 _-]")));
    return QStringLiteral("font-family:'%1',sans-serif;font-size:%2pt;font-weight:%3;font-style:%4")
        .arg(family)
        .arg(style.points, 0, 'f', 2)
        .arg(style.bold ? QStringLiteral("bold") : QStringLiteral("normal"))
        .arg(style.italic ? QStringLiteral("italic") : QStringLiteral("normal"));
}

// The same alignment codes that WriteFlow places text by; an unlisted code reads as left in both.
QString AlignCss(int code) {
    switch (code) {
    case 1: return QStringLiteral("center");
    case 6: return QStringLiteral("justify");
    case 7: return QStringLiteral("right");
    default: return QStringLiteral("left");
    }
}

QString CellAlign(Qt::Alignment align) {
    if (align & Qt::AlignHCenter) return QStringLiteral("center");
    if (align & Qt::AlignRight) return QStringLiteral("right");
    return QStringLiteral("left");
}

// A page header or footer without its page number: the export is one long page.
QString Band(const QString& text, const QString& cls) {
    // The text is brought to exactly three parts: "a" gains two empty ones, and "a|b|c|d" becomes
    // "a", "b" and "c|d", as HeaderParts does for the laid-out pages.
    QStringList parts = text.split(QLatin1Char('|'));
    while (parts.size() < 3) parts.append(QString());
    if (parts.size() > 3) parts = QStringList{parts[0], parts[1], parts.mid(2).join(QLatin1Char('|'))};
    bool any = false;
    for (QString& part : parts) {
        // The whole part goes, not just the marker: "Page %d" leaves an empty cell rather than a
        // stray "Page".
        if (part.contains(QStringLiteral("%d"))) part.clear();
        any = any || !part.isEmpty();
    }
    // With no part left there is nothing to show, and the caller appends an empty string instead
    // of an empty table.
    if (!any) return QString();
    // The one arg call with four values fills all markers in a single pass, so a "%1" typed in a
    // header stays as it is.
    return QStringLiteral("<table class=\"%1\"><tr><td class=\"l\">%2</td><td class=\"c\">%3</td>"
                          "<td class=\"r\">%4</td></tr></table>\n")
        .arg(cls, Escaped(parts[0]), Escaped(parts[1]), Escaped(parts[2]));
}

void OpenTable(QString& out, const Block& block) {
    double total = 0;
    // The table is as wide as its columns together: widths of 720 and 1800 give 36.0pt and 90.0pt,
    // and a table of 126.0pt.
    for (const TableColumn& column : block.columns) total += column.width;
    out += QStringLiteral("<table class=\"t%1\" style=\"width:%2\">\n")
               .arg(block.border > 0 ? QStringLiteral(" ruled") : QString(), Points(total));
    for (const TableColumn& column : block.columns)
        out += QStringLiteral("<col style=\"width:%1\">\n").arg(Points(column.width));
}

void Row(QString& out, const Block& block, const QStringList& cells, bool header,
         const std::optional<QColor>& shade) {
    out += shade ? QStringLiteral("<tr style=\"background-color:%1\">").arg(CssColor(*shade))
                 : QStringLiteral("<tr>");
    const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
    // The columns decide how many cells are written, at least one. A short row is filled up with
    // empty cells by cells.value, and cells past the last column are left out.
    const int count = qMax(int(block.columns.size()), 1);
    for (int i = 0; i < count; ++i) {
        const Qt::Alignment align = i < block.columns.size() ? block.columns[i].align : Qt::AlignLeft;
        out += QStringLiteral("<%1 style=\"text-align:%2\">%3</%1>")
                   .arg(tag, CellAlign(align), Escaped(cells.value(i)));
    }
    out += QStringLiteral("</tr>\n");
}

}  // namespace

QString DocumentHtml(const Document& doc) {
    // The page number marker and the bars make no sense in a title: "Clinic||Page %d" becomes
    // "Clinic Page".
    QString title = QString(doc.pageHeader).remove(QStringLiteral("%d")).split(QLatin1Char('|')).join(QLatin1Char(' ')).simplified();
    // A page without header is named by its first line of text.
    for (const Block& block : doc.blocks) {
        if (!title.isEmpty()) break;
        // A paragraph of nothing but blanks simplifies to an empty title, so the search goes on to
        // the next one.
        if (block.kind == Block::Kind::Paragraph) title = block.text.simplified();
    }
    QString out;
    // The title is put in by arg, so a "%" followed by a digit anywhere in these styles would be
    // taken as a marker; "100%}" is left alone.
    out += QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
        "body{font-family:Arial,sans-serif;font-size:10pt}\n"
        "p{margin:0;min-height:1em}\n"
        "table{border-collapse:collapse}\n"
        "td,th{padding:1pt 3pt;vertical-align:top}\n"
        "th{font-weight:bold}\n"
        "table.ruled td,table.ruled th{border:1px solid #000}\n"
        "table.band{width:100%}\n"
        "td.l{text-align:left}td.c{text-align:center}td.r{text-align:right}\n"
        "</style>\n</head>\n<body>\n")
               .arg(title.toHtmlEscaped());
    out += Band(doc.pageHeader, QStringLiteral("band header"));

    bool tableOpen = false;
    for (const Block& block : doc.blocks) {
        // Consecutive continued blocks share one table element, so their columns line up. Any
        // other block must close it first, or its markup would land inside the table.
        if (tableOpen && !(block.kind == Block::Kind::Table && block.continued)) {
            out += QStringLiteral("</table>\n");
            tableOpen = false;
        }
        switch (block.kind) {
        case Block::Kind::Paragraph:
            out += QStringLiteral("<p style=\"text-align:%1;margin-left:%2;%3\">%4</p>\n")
                       .arg(AlignCss(block.alignment), Points(block.indent), FontCss(block.style),
                            Escaped(block.text));
            break;
        case Block::Kind::Table:
            // A continued block can also follow a paragraph or a page break. The earlier table is
            // closed by then, so the rows open one of their own.
            if (!tableOpen) {
                OpenTable(out, block);
                tableOpen = true;
            }
            if (!block.header.isEmpty()) Row(out, block, block.header, true, block.headerShade);
            for (const QStringList& cells : block.rows) Row(out, block, cells, false, block.bodyShade);
            break;
        case Block::Kind::Rule:
            out += QStringLiteral("<hr>\n");
            break;
        case Block::Kind::PageBreak:
            out += QStringLiteral("<div style=\"page-break-after:always\"></div>\n");
            break;
        }
    }
    // No later block comes to close a table that ends the document.
    if (tableOpen) out += QStringLiteral("</table>\n");
    out += Band(doc.pageFooter, QStringLiteral("band footer"));
    out += QStringLiteral("</body>\n</html>\n");
    return out;
}

bool WriteHtml(const Document& doc, const QString& path, QString* error) {
    // Exports carry patient names: the owner's alone, whatever the umask.
    return vl::win::WritePrivateFile(path, DocumentHtml(doc).toUtf8(), error);
}

}  // namespace vl::print
