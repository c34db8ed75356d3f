#pragma once
// The document model of the print engine: what was written (blocks, for the HTML export)
// and where it landed (pages of positioned items, for the printer, the preview and PDF).
// Every measure is in twips (1440 to the inch), from the top-left corner of the paper.

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPicture>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class QFont;

namespace vl::print {

inline constexpr double kTwipsPerInch = 1440.0;
inline constexpr double kTwipsPerPoint = 20.0;

struct TextStyle {
    QString family = QStringLiteral("Arial");
    double points = 10.0;
    bool bold = false;
    bool italic = false;

    // A font sized in twips (pixel size), so measuring and painting agree on every device.
    QFont Font() const;
    bool operator==(const TextStyle&) const = default;
};

// One thing placed on a page.
struct PageItem {
    enum class Kind { Text, Line, Box, Fill, Picture };
    Kind kind = Kind::Text;
    QRectF rect;           // Text: the run's box; Box, Fill, Picture: the area
    QLineF line;           // Line
    double baseline = 0;   // Text: y of the baseline
    QString text;          // Text
    TextStyle style;       // Text
    QColor color = Qt::black;  // Fill: the shade; others: ink
    double penWidth = 10;  // Line, Box
    QPicture picture;      // Picture, scaled into rect
};

struct Page {
    int number = 1;
    QList<PageItem> items;

    // The text runs of the page, in placement order (for tests and look-ups).
    QList<PageItem> TextItems() const;
};

// Column of a table as its format gives it.
struct TableColumn {
    double width = 1440;
    Qt::Alignment align = Qt::AlignLeft;
};

// What a caller wrote, kept for the HTML export.
struct Block {
    enum class Kind { Paragraph, Table, Rule, PageBreak };
    Kind kind = Kind::Paragraph;
    // Paragraph
    QString text;  // line breaks as '\n'
    TextStyle style;
    int alignment = 0;  // the engine's alignment code
    double indent = 0;
    // Table
    QList<TableColumn> columns;
    QStringList header;
    QList<QStringList> rows;
    std::optional<QColor> headerShade;
    std::optional<QColor> bodyShade;
    bool continued = false;  // rows that carry on the table written just before
    double border = 0;
};

struct Document {
    QSizeF paper{12240, 15840};  // US Letter, portrait
    bool landscape = false;
    QList<Page> pages;
    QList<Block> blocks;
    QString pageHeader;  // as set when the first page was started
    QString pageFooter;
};

// Colours as the callers pass them: blue-green-red integers; values from 0x80000000 up
// name a system colour by its index in the low byte.
QColor ColorFromBgr(quint32 value);

// A table format "^720|5800|1000|1800;": one field per column, a width in twips, a leading
// "^" centres the column (">" right-aligns, "<" left-aligns).
QList<TableColumn> ParseTableFormat(const QString& format);

// Rows "a|b;c|d;" into cells; an empty text gives no rows.
QList<QStringList> ParseTableRows(const QString& text);

// A page header or footer "left|centre|right" for one page: "%d" becomes the number.
QStringList HeaderParts(const QString& text, int pageNumber);

}  // namespace vl::print
