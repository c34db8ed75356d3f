#pragma once
// The document engine the windows print with (their control `vp`): a paged document is
// built from paragraphs, text, tables, lines and boxes between StartDoc and EndDoc, then
// printed after the user chooses a printer, previewed, saved as PDF, and, while
// ExportFile holds a path, also written as HTML. Shown as a widget, it displays the last
// finished document.
//
// Measures are twips (1440 to the inch) from the paper's top-left corner. Layout happens
// as the document is written, so PenX and PenY always tell where the next output goes.

#include "platform/print/PrintModel.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPageLayout;
class QPagedPaintDevice;
class QPrintPreviewWidget;
class QPrinter;

namespace vl::print {

// Alignment codes of TextAlignment.
inline constexpr int taLeft = 0;       // body text
inline constexpr int taCenter = 1;     // headings
inline constexpr int taJustify = 6;    // body text, both edges even
inline constexpr int taRight = 7;      // notices

class VSPrinter : public QWidget {
    Q_OBJECT

public:
    explicit VSPrinter(QWidget* parent = nullptr);
    ~VSPrinter() override;

    // --- building the document -------------------------------------------------------
    // A new, empty document; all output that follows goes into it. Paper, orientation and
    // margins are taken now.
    void StartDoc();
    // The document is complete. When ExportFile held a path at StartDoc and still holds
    // one, the HTML is written to the path of StartDoc now; false (after a message) when
    // that file could not be written.
    bool EndDoc();
    // One paragraph in the current font, alignment and indent; an empty text gives an
    // empty line. Text with CR LF breaks gives several lines.
    void AppendParagraph(const QString& text);
    // Text added at the pen without ending the paragraph; CR LF starts a new line.
    void AppendText(const QString& text);
    // A table at the pen. format: "^720|5800|1000|1800;" (widths in twips, "^" centres a
    // column); header: "A|B|C;"; body: rows "a|b|c;d|e|f;". Shades are blue-green-red
    // colours. addToPrevious: the rows carry on the table written just before, without its
    // header row (which is still repeated when the rows break onto a new page).
    void AddTable(const QString& format, const QString& header, const QString& body,
                  std::optional<quint32> headerShade = std::nullopt,
                  std::optional<quint32> bodyShade = std::nullopt, bool addToPrevious = false);
    // A line, and an empty box, on the current page.
    void DrawLine(double x1, double y1, double x2, double y2);
    void DrawBox(double x1, double y1, double x2, double y2);
    // A drawing (recorded in its own units, fonts in points) scaled into the box, on the
    // current page: how a grid puts its own printout on the engine's pages.
    void DrawPicture(const QPicture& picture, double x1, double y1, double x2, double y2);
    // Ends the page; the next output starts at the top of a new one.
    void NewPage();

    // --- output of the finished document ---------------------------------------------
    // Prints the document; with showDialog the user chooses the printer first (a cancel
    // prints nothing and returns false). Ends a document still open.
    bool PrintDocument(bool showDialog = true);
    // The last table row placed by AddTable, and a box drawn on that row's page (the pen
    // may already stand on the next one): a drawing that belongs to the row.
    QRectF LastRowRect() const { return lastRow_; }
    void DrawBoxOnLastRow(const QRectF& box);

    // The preview window over the document, shown modally; its Print goes on to the
    // printer choice and closes the preview once printed. True when the document was printed.
    bool Preview();
    // The document as a PDF file, mode 0600 (see WritePdf).
    bool SavePdf(const QString& path);
    // Paints the document on a printer or PDF writer (pages fromPage..toPage, 1-based,
    // 0 for all).
    bool Render(QPagedPaintDevice* device, int fromPage = 0, int toPage = 0);

    // --- properties ------------------------------------------------------------------
    QString FontName() const { return style_.family; }
    void SetFontName(const QString& name);
    double FontSize() const { return style_.points; }
    void SetFontSize(double points);
    bool FontBold() const { return style_.bold; }
    void SetFontBold(bool bold) { style_.bold = bold; }
    bool FontItalic() const { return style_.italic; }
    void SetFontItalic(bool italic) { style_.italic = italic; }
    int TextAlignment() const { return textAlignment_; }
    void SetTextAlignment(int code) { textAlignment_ = code; }
    double LeftIndent() const { return leftIndent_; }
    void SetLeftIndent(double twips) { leftIndent_ = qMax(0.0, twips); }
    // "left|centre|right", "%d" for the page number; taken by each page as it starts.
    QString PageHeader() const { return pageHeader_; }
    void SetPageHeader(const QString& text) { pageHeader_ = text; }
    QString PageFooter() const { return pageFooter_; }
    void SetPageFooter(const QString& text) { pageFooter_ = text; }
    // The pen: where the next output goes. A PenX set by the caller is the left edge of the
    // next paragraph or table; after it the pen returns to the left margin.
    double PenX() const { return x_; }
    void SetPenX(double twips);
    double PenY() const { return y_; }
    void SetPenY(double twips);
    // Width of lines and boxes, twips.
    double PenWidth() const { return penWidth_; }
    void SetPenWidth(double twips) { penWidth_ = qMax(0.0, twips); }
    // Width of the rules between table cells, twips; 0 draws none.
    int TableBorder() const { return tableBorder_; }
    void SetTableBorder(int twips) { tableBorder_ = qMax(0, twips); }
    // 0 portrait, 1 landscape; taken at StartDoc.
    int Orientation() const { return orientation_; }
    void SetOrientation(int value) { orientation_ = value == 1 ? 1 : 0; }
    double MarginLeft() const { return margins_.left(); }
    void SetMarginLeft(double twips) { margins_.setLeft(twips); }
    double MarginTop() const { return margins_.top(); }
    void SetMarginTop(double twips) { margins_.setTop(twips); }
    double MarginRight() const { return margins_.right(); }
    void SetMarginRight(double twips) { margins_.setRight(twips); }
    double MarginBottom() const { return margins_.bottom(); }
    void SetMarginBottom(double twips) { margins_.setBottom(twips); }
    // The HTML file of the documents started while it holds a path; empty: none.
    QString ExportFile() const { return exportFile_; }
    void SetExportFile(const QString& path) { exportFile_ = path; }

    // Paper of the document in its orientation, twips.
    double PageWidth() const;
    double PageHeight() const;
    int PageCount() const { return int(doc_.pages.size()); }
    bool DocOpen() const { return open_; }
    // The laid-out document (the last one, once ended).
    const Document& Doc() const { return doc_; }
    // The reason of the last failed output, for the caller's message.
    QString LastError() const { return lastError_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Renders the pages into a PDF and writes it with WritePrivateFile; lastError_ on failure.
    bool WritePdf(const QString& path, const QPageLayout& layout, int fromPage, int toPage);
    struct TableState {
        QList<TableColumn> columns;
        QStringList header;
        std::optional<QColor> headerShade;
        double left = 0;
        double border = 0;
        TextStyle style;
    };

    double ContentLeft() const;
    double ContentRight() const;
    double ContentTop() const { return margins_.top(); }
    double ContentBottom() const;
    // Output goes onto a page: starts the document or the page the pen has moved on to.
    void EnsurePage();
    void BeginPage();
    Page& CurrentPage() { return doc_.pages.last(); }
    void WriteFlow(const QString& text, bool endParagraph);
    void PlaceLine(const QString& text, double x, double avail, bool justify, double top,
                   double ascent, double lineHeight);
    QStringList WrapCell(const QString& text, const TextStyle& style, double width) const;
    double RowHeight(const TableState& table, const QStringList& cells, const TextStyle& style) const;
    void PlaceRow(const TableState& table, const QStringList& cells, const TextStyle& style,
                  const std::optional<QColor>& shade);
    void PlaceHeaderRow(const TableState& table);
    // Rows carrying on a table at the top of a new page get its header row first.
    void RepeatHeaderAtPageTop(const TableState& table);
    static TextStyle BoldOf(TextStyle style);
    // Moves the pen to the next page when not even one more line fits on this one.
    void AdvanceIfFull();
    void FlushPendingText();
    void RefreshView();

    Document doc_;
    bool open_ = false;
    TextStyle style_;
    int textAlignment_ = taLeft;
    double leftIndent_ = 0;
    QString pageHeader_;
    QString pageFooter_;
    double penWidth_ = 10;
    int tableBorder_ = 0;
    int orientation_ = 0;
    QMarginsF margins_{1440, 1440, 1440, 1440};
    QString exportFile_;
    QString docExportFile_;
    QString lastError_;

    double x_ = 1440;
    double y_ = 1440;
    bool explicitX_ = false;
    bool midLine_ = false;
    double lineHeight_ = 0;  // of the line the pen is on, while midLine_
    QString pendingText_;    // text of the paragraph not yet ended, for the HTML
    bool paraOpen_ = false;  // AppendText began a paragraph that has not ended
    double paraLeft_ = 0;    // its left edge
    std::optional<TableState> lastTable_;
    QRectF lastRow_;        // the last table row placed
    qsizetype lastRowPage_ = -1;  // and the index of its page
    bool pendingPage_ = false;  // the pen is on a page not yet started
    bool freshPage_ = false;    // no paragraph or table on the current page yet

    QPrintPreviewWidget* view_ = nullptr;
    QPrinter* viewPrinter_ = nullptr;
};

}  // namespace vl::print
