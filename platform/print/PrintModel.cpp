// The print engine's document model: text styles, page items, colours and the parsing of table
// formats and rows.
#include "platform/print/PrintModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

namespace vl::print {

QFont TextStyle::Font() const {
    QFont font(family);
    font.setPixelSize(qMax(1, qRound(points * kTwipsPerPoint)));
    font.setBold(bold);
    font.setItalic(italic);
    // Hinting would make widths depend on the device; layout happens once for all of them.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

QList<PageItem> Page::TextItems() const {
    QList<PageItem> out;
    for (const PageItem& item : items)
        if (item.kind == PageItem::Kind::Text) out.append(item);
    return out;
}

QColor ColorFromBgr(quint32 value) {
    if (value & 0x80000000u) {
        const QPalette palette = QGuiApplication::palette();
        switch (value & 0xFFu) {
        case 5: return palette.color(QPalette::Base);          // window background
        case 8: return palette.color(QPalette::Text);          // window text
        case 13: return palette.color(QPalette::Highlight);
        case 14: return palette.color(QPalette::HighlightedText);
        case 15: return palette.color(QPalette::Button);       // button face
        case 16: return palette.color(QPalette::Mid);          // button shadow
        case 18: return palette.color(QPalette::ButtonText);
        default: return palette.color(QPalette::Window);
        }
    }
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

QList<TableColumn> ParseTableFormat(const QString& format) {
    QList<TableColumn> columns;
    QString text = format.trimmed();
    const qsizetype end = text.indexOf(QLatin1Char(';'));
    if (end >= 0) text.truncate(end);
    if (text.isEmpty()) return columns;
    for (QString field : text.split(QLatin1Char('|'))) {
        TableColumn column;
        field = field.trimmed();
        while (!field.isEmpty() && QStringLiteral("^<>").contains(field.front())) {
            const QChar mark = field.front();
            column.align = mark == QLatin1Char('^')   ? Qt::AlignHCenter
                           : mark == QLatin1Char('>') ? Qt::AlignRight
                                                      : Qt::AlignLeft;
            field.remove(0, 1);
        }
        qsizetype digits = 0;
        while (digits < field.size() && field.at(digits).isDigit()) ++digits;
        bool ok = false;
        const int width = field.left(digits).toInt(&ok);
        column.width = ok && width > 0 ? width : 1440;
        columns.append(column);
    }
    return columns;
}

QList<QStringList> ParseTableRows(const QString& text) {
    QList<QStringList> rows;
    if (text.isEmpty()) return rows;
    QStringList parts = text.split(QLatin1Char(';'));
    // The closing ";" leaves an empty last part; a text without one is still one row.
    if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();
    for (const QString& row : parts) {
        QString cells = row;
        // Rows written one per line keep their line break out of the first cell.
        while (cells.startsWith(QLatin1Char('\r')) || cells.startsWith(QLatin1Char('\n')))
            cells.remove(0, 1);
        rows.append(cells.split(QLatin1Char('|')));
    }
    return rows;
}

QStringList HeaderParts(const QString& text, int pageNumber) {
    QStringList parts = text.split(QLatin1Char('|'));
    while (parts.size() < 3) parts.append(QString());
    // Anything past a third "|" stays with the right part.
    if (parts.size() > 3) parts = QStringList{parts[0], parts[1], parts.mid(2).join(QLatin1Char('|'))};
    for (QString& part : parts) part.replace(QStringLiteral("%d"), QString::number(pageNumber));
    return parts;
}

}  // namespace vl::print
