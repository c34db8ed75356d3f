#pragma once
// The time grid shared by the day/multi-day grid (ctMDay) and the room day grid
// (ctDays): a time axis running down, one or more columns, items placed by their start
// and end minute, shading, a selection of one item or of a time range in one column,
// drag to move or resize, and in-place text editing.
//
// Columns come in three kinds, chosen by what the owner sets up:
//   - day: no added columns and Columns() 1: one column showing ShownDate;
//   - week: no added columns and Columns() above 1: one column per day from the first
//     shown date;
//   - resource: columns added with AddColumn (providers, rooms), all on one day.
// Column numbers in the members are counted from 1.
//
// Every event is a plain signal raised synchronously while the user acts; a handler's
// changes (locks, CancelDrag, RemoveItem) take effect for the action in progress.
//
// The members are written by job: grid_Setup, grid_Items, grid_Layout, grid_Paint,
// grid_Input, grid_Drag, grid_Edit and grid_Print.

#include "platform/controls/grid_Text.h"

#include <QDate>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

class QLineEdit;
class QScrollBar;

namespace vl::print {
class VSPrinter;
}

namespace vl::controls {

struct GridItem {
    int start = 0;
    int end = 0;
    QDate date;      // invalid: the grid's one day
    int column = 0;  // resource columns; 0 none given
    QString text, key, data, location, note;
    qint64 color = 0xFF0000;
    qint64 category = -1;   // -1: none
    qint64 textColor = -1;  // -1: the grid's ForeColor
    bool locationIcon = false, tentativeIcon = false, reminderIcon = false;
    int noteIcon = 0, sessionIcon = 0, statusIcon = 0;
    bool statusIconSet = false;
    bool locked = false, noResize = false, noMove = false;
    bool noEdit = false;  // the text is not edited in place (it is derived, e.g. a name)
    bool removed = false;
    // Layout, computed once per change.
    int vcol = -1, lane = 0, lanes = 1;
};

struct GridShade {
    int from = 0, to = 0;
    QDate date;
    int column = 0;
    qint64 color = 0x808080;
};

class GridCore : public QWidget {
    Q_OBJECT
public:
    explicit GridCore(QWidget* parent = nullptr);
    ~GridCore() override;

    // Set-up and view.
    int TimeInterval() const { return interval_; }
    void SetTimeInterval(int v);
    int SlotMinutes() const;  // 5, 10, 15, 30 or 60
    bool Use24Hour() const { return use24_; }
    void SetUse24Hour(bool v);
    int DisplayMode() const { return displayMode_; }
    void SetDisplayMode(int v) { displayMode_ = v; }
    int GridStyle() const { return gridStyle_; }
    void SetGridStyle(int v) { gridStyle_ = v; }
    int GridMode() const { return gridMode_; }
    void SetGridMode(int v) { gridMode_ = v; }
    int WorkStart() const { return workStart_; }
    void SetWorkStart(int v);
    int WorkEnd() const { return workEnd_; }
    void SetWorkEnd(int v);
    int ViewStart() const { return viewStart_; }
    void SetViewStart(int v);
    int ViewEnd() const { return viewEnd_; }
    void SetViewEnd(int v);
    int TopTime() const { return topMinute_; }
    void SetTopTime(int minute);
    int ScrollToTime() const { return topMinute_; }
    void SetScrollToTime(int minute) { SetTopTime(minute); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    // A notice drawn across the grid's body (a day that could not be read); "" for none.
    QString Notice() const { return notice_; }
    void SetNotice(const QString& text);

    // Dates and columns.
    QDate ShownDate() const;  // the first date shown in week mode
    void SetShownDate(const QDate& d);
    // The same with a whole-day date number as the date edits hold them (day 0 is
    // 1899-12-30); numbers below 2 (the callers pass -1) mean no date.
    void SetShownDate(int dateSerial) { SetShownDate(DateOfSerial(dateSerial)); }
    static QDate DateOfSerial(int dateSerial);
    int FirstDay() const { return ShownDate().day(); }
    int FirstMonth() const { return ShownDate().month(); }
    int FirstYear() const { return ShownDate().year(); }
    void SetWeekStart(int weekday);  // 1 Sunday .. 7 Saturday
    int WeekStart() const { return weekStart_; }
    int Columns() const { return columns_; }
    void SetColumns(int n);
    void AddColumn(const QString& caption);
    void AddColumn(int column, const QString& caption);
    void ClearColumns();
    QString ColumnCaption(int column) const;
    int ColumnCount() const;  // columns in use (days, or added columns)
    QString DayHeaderFormat() const { return dayHeaderFormat_; }
    void SetDayHeaderFormat(const QString& f);
    QString FormatDayHeader(const QDate& d, const QString& pattern) const;

    // Colours (blue-green-red values or system colours).
    qint64 DayColor() const { return dayColor_; }
    void SetDayColor(qint64 v);
    qint64 DayHeaderColor() const { return dayHeaderColor_; }
    void SetDayHeaderColor(qint64 v);
    qint64 ForeColor() const { return foreColor_; }
    void SetForeColor(qint64 v);
    qint64 ItemBackColor() const { return itemBackColor_; }
    bool HolidayFlag() const { return holiday_; }
    void SetHolidayFlag(bool v);

    // Items, indexed from 1. Indexes stay valid after RemoveItem until ClearItems.
    void ClearItems();
    void RemoveItem(int index);
    int ItemCount() const { return static_cast<int>(items_.size()); }  // highest index handed out
    bool ItemExists(int index) const;
    int ItemStart(int i) const;
    void SetItemStart(int i, int v);
    int ItemEnd(int i) const;
    void SetItemEnd(int i, int v);
    QDate ItemDate(int i) const;
    void SetItemDate(int i, const QDate& d);
    void SetItemDate(int i, int dateSerial) { SetItemDate(i, DateOfSerial(dateSerial)); }
    int ItemColumn(int i) const;
    void SetItemColumn(int i, int column);
    QString ItemText(int i) const;
    void SetItemText(int i, const QString& t);
    QString ItemKey(int i) const;
    void SetItemKey(int i, const QString& k);
    QString ItemData(int i) const;
    void SetItemData(int i, const QString& d);
    qint64 ItemColor(int i) const;
    void SetItemColor(int i, qint64 c);
    qint64 ItemCategory(int i) const;
    void SetItemCategory(int i, qint64 c);
    qint64 ItemTextColor(int i) const;
    void SetItemTextColor(int i, qint64 c);
    QString ItemLocation(int i) const;
    void SetItemLocation(int i, const QString& t);
    bool ItemLocationIcon(int i) const;
    void SetItemLocationIcon(int i, bool v);
    bool ItemTentativeIcon(int i) const;
    void SetItemTentativeIcon(int i, bool v);
    bool ItemReminderIcon(int i) const;
    void SetItemReminderIcon(int i, bool v);
    int ItemNoteIcon(int i) const;
    void SetItemNoteIcon(int i, int image);
    int ItemSessionIcon(int i) const;
    void SetItemSessionIcon(int i, int image);
    int ItemStatusIcon(int i) const;
    void SetItemStatusIcon(int i, int image);
    bool ItemLocked(int i) const;
    void SetItemLocked(int i, bool v);
    bool ItemNoResize(int i) const;
    void SetItemNoResize(int i, bool v);
    bool ItemNoMove(int i) const;
    void SetItemNoMove(int i, bool v);
    // The item's text cannot be edited in place (F2, typing, a second click).
    bool ItemNoEdit(int i) const;
    void SetItemNoEdit(int i, bool v);

    // Selection.
    int SelectedItem() const { return selItem_; }
    void SetSelectedItem(int index);
    int SelectedTime() const { return selTime_; }
    void SetSelectedTime(int minute);  // below 0 clears the time selection
    int SelStart() const { return selStart_; }
    void SetSelStart(int v);
    int SelEnd() const { return selEnd_; }
    void SetSelEnd(int v);
    int SelColumn() const { return selColumn_; }
    void SetSelColumn(int column);
    void ClearSelection(bool repaint = true);

    // Shading.
    void ShadeRange(int from, int to, const QDate& date, int column, qint64 color);
    void ShadeRange(int from, int to, int dateSerial, int column, qint64 color) {
        ShadeRange(from, to, DateOfSerial(dateSerial), column, color);
    }
    void ClearShading();
    int ShadeCount() const { return static_cast<int>(shades_.size()); }
    // The shaded ranges in the order they were added (from 0).
    GridShade Shade(int index) const { return shades_.at(static_cast<size_t>(index)); }

    // Printing: the grid as set up by these members, through the print engine.
    QString PrintTitle() const { return printTitle_; }
    void SetPrintTitle(const QString& t) { printTitle_ = t; }
    QString PrintSubtitle() const { return printSubtitle_; }
    void SetPrintSubtitle(const QString& t) { printSubtitle_ = t; }
    // Font objects: callers set name, size, bold and italic one after the other.
    QFont& PrintTitleFont() { return printTitleFont_; }
    void SetPrintTitleFont(const QFont& f) { printTitleFont_ = f; }
    QFont& PrintTimeFont() { return printTimeFont_; }
    void SetPrintTimeFont(const QFont& f) { printTimeFont_ = f; }
    QFont& PrintTextFont() { return printTextFont_; }
    void SetPrintTextFont(const QFont& f) { printTextFont_ = f; }
    int PrintTitleAlign() const { return printTitleAlign_; }  // 0 left, 1 right, 2 centre
    void SetPrintTitleAlign(int v) { printTitleAlign_ = v; }
    int PrintStart() const { return printStart_; }
    void SetPrintStart(int v) { printStart_ = ClampPrintMinute(v); }
    int PrintEnd() const { return printEnd_; }
    void SetPrintEnd(int v) { printEnd_ = ClampPrintMinute(v); }
    int PrintTimeUnits() const { return printTimeUnits_; }  // 0..3: 5, 10, 15, 30 minutes
    void SetPrintTimeUnits(int v) { printTimeUnits_ = v; }
    QString PrintDayFormat() const { return printDayFormat_; }
    void SetPrintDayFormat(const QString& f) { printDayFormat_ = f; }
    bool PrintFlag() const { return printFlag_; }
    void SetPrintFlag(bool v) { printFlag_ = v; }
    bool PrintTaskbar() const { return printTaskbar_; }
    void SetPrintTaskbar(bool v) { printTaskbar_ = v; }
    int PrintColumnsPerPage() const { return printColumnsPerPage_; }
    void SetPrintColumnsPerPage(int v) { printColumnsPerPage_ = std::max(1, v); }
    int PrintStartIndex() const { return printStartIndex_; }
    void SetPrintStartIndex(int v) { printStartIndex_ = std::max(1, v); }
    int PrintDays() const { return printDays_; }  // 0: every day column
    void SetPrintDays(int v) { printDays_ = std::max(0, v); }
    // Shows the printout in the print engine's preview, from which the user prints after
    // choosing a printer; false when nothing was printed (closed, cancelled, no printer).
    bool PrintSchedule();
    // The printout as a finished document of the engine, without printing it.
    void BuildPrintout(vl::print::VSPrinter& vp);

    // Refuses the move in progress (called from BeforeMove).
    void CancelDrag();

    // Geometry for tests and owners: the on-screen rectangle of an item (empty when not
    // shown), and the point at a minute of a column.
    QRect ItemRect(int index);
    QPoint PointAt(int column, int minute);
    bool IsEditing() const { return editIndex_ > 0; }
    QLineEdit* InPlaceEditor() const { return editor_; }

signals:
    void DblClick();
    void MouseUp(int& button, int shift, int x, int y);
    void ItemClick(int index);
    void Click();                   // an item click without arguments
    void ItemDblClick(int index);
    void ItemContextMenu();
    void TextChanged(int index);
    void TextEditDone(int& index);
    void BeforeDrag(int& index);
    void BeforeMove(int index, int newStart, int newEnd, int newColumn, int flag);
    void ItemMoved(int index, const QString& text, int newStart, int newEnd, int newColumn);
    void ColumnClick(int button, int shift, int column);
    void KeyDown(int& keyCode, int shift);
    void KeyPress(int& keyAscii);

protected:
    int AddItemImpl(int start, int end, const QDate& date, const QString& text, const QString& key);
    // Hook for the room grid: a printable key typed into a selected free range.
    virtual bool TypedIntoFreeRange(const QString& text);
    bool BeginEdit(int index, const QString& initialText, bool replace);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;

    GridItem* Item(int index);
    const GridItem* Item(int index) const;

private:
    enum class Edge { None, Top, Bottom };
    struct Hit {
        enum class Area { None, Header, Axis, Body } area = Area::None;
        int vcol = -1;  // visual column (0-based) among all columns
        int item = 0;
        Edge edge = Edge::None;
        int minute = 0;
    };
    struct Drag {
        bool pending = false, active = false;
        int index = 0;
        Edge mode = Edge::None;
        QPoint pressPos;
        int origStart = 0, origEnd = 0, origCol = 0;
        int newStart = 0, newEnd = 0, newCol = 0;
        bool editOnRelease = false;
    };

    bool ResourceMode() const { return !captions_.isEmpty(); }
    bool WeekMode() const { return captions_.isEmpty() && columns_ > 1; }
    int VisibleColumnCount() const;
    int FirstVisibleColumn() const;
    int VisualColumnOf(const GridItem& it) const;
    bool ShadeApplies(const GridShade& s, int vcol) const;
    QDate DateOfColumn(int vcol) const;
    QString CaptionOfColumn(int vcol) const;

    // Geometry.
    int GridFirstMinute() const;
    int GridLastMinute() const;
    void EnsureMetrics() const;
    int SlotHeight() const;
    double PixelsPerMinute() const;
    int HeaderHeight() const;
    int AxisWidth() const;
    QRect BodyRect() const;
    int ContentHeight() const;
    double YOf(double minute) const;
    double MinuteAt(int y) const;
    int ColumnX(int vcol) const;
    double ColumnWidth() const;
    QRect ItemRectOf(const GridItem& it) const;
    Hit HitTest(const QPoint& p);

    void Invalidate();  // items changed: layout again before the next paint
    void RequestRepaint();
    void EnsureLayout();
    void UpdateScrollBars();
    void ApplyTopMinute();
    void SelectItem(int index);
    void SelectRange(int vcol, int from, int to);
    void StartDrag();
    void UpdateDrag(const QPoint& pos, Qt::KeyboardModifiers mods);
    void FinishDrag(Qt::KeyboardModifiers mods);
    void EndEdit(bool restore);
    void AbortEdit();
    QString TimeText(int minute, bool shortForm) const;
    void PaintItem(class QPainter& p, const GridItem& it, const QRect& r, bool selected);
    void PaintMarks(class QPainter& p, const GridItem& it, QRect& textRect);
    void DrawMarkFrame(class QPainter& p, const QRect& box, const QColor& color);
    const QFont& MarkFont(int pixels);

    static int ShiftState(Qt::KeyboardModifiers m);
    static int ClampMinute(int m) { return std::clamp(m, 0, 1440); }
    static int ClampPrintMinute(int v) { return v < 0 ? 0 : (v > 1440 ? 1440 : v); }

    // Width of the stripe in the item's colour; the in-place editor starts past it.
    static constexpr int kStatusStripe = 8;

    mutable bool metricsValid_ = false;
    bool repaintRequested_ = false;  // update() called since the last paint began
    // Drawing kept between paints and reloads; forgotten when the font changes.
    GridTextCache text_;
    QHash<quint64, QImage> markFrames_;  // by size and colour
    std::vector<std::pair<int, QFont>> markFonts_;  // by pixel size
    mutable int slotHeight_ = 18, headerHeight_ = 20, axisWidth_ = 60, lineHeight_ = 14;
    mutable int barWidth_ = -1, barHeight_ = -1;  // the scroll bars' size hints

    std::vector<GridItem> items_;
    std::vector<std::vector<int>> byColumn_;  // item indexes per visual column, by start
    bool layoutDirty_ = true;
    std::vector<GridShade> shades_;
    QStringList captions_;

    int interval_ = 2;
    bool use24_ = false;
    int displayMode_ = 0, gridStyle_ = 0, gridMode_ = 0;
    int workStart_ = 480, workEnd_ = 1020, viewStart_ = 0, viewEnd_ = 1439;
    int topMinute_ = 0;
    bool readOnly_ = false;
    QString notice_;
    QDate shown_;
    int weekStart_ = 0;  // 0: the week begins with the shown date
    int columns_ = 1;
    QString dayHeaderFormat_ = QStringLiteral("D M n");
    qint64 dayColor_ = 0x80000018, dayHeaderColor_ = 0x80000018;
    qint64 foreColor_ = 0x80000008, itemBackColor_ = 0x80000005;
    bool holiday_ = false;

    int selItem_ = 0, selTime_ = -1, selStart_ = -1, selEnd_ = -1, selColumn_ = 1;
    int rangeAnchor_ = -1;       // minute where a range drag started
    bool rangeDragging_ = false;
    bool keepRangeOnRelease_ = false;

    Drag drag_;
    bool cancelRequested_ = false;
    bool pressed_ = false;
    Qt::MouseButton pressButton_ = Qt::NoButton;

    QScrollBar* vbar_ = nullptr;
    QScrollBar* hbar_ = nullptr;
    bool syncingBars_ = false;

    QString printTitle_, printSubtitle_;
    QFont printTitleFont_{QStringLiteral("Arial"), 10};
    QFont printTimeFont_{QStringLiteral("Arial"), 10};
    QFont printTextFont_{QStringLiteral("Arial"), 10};
    int printTitleAlign_ = 0, printStart_ = 480, printEnd_ = 1080, printTimeUnits_ = 0;
    QString printDayFormat_ = QStringLiteral("D m/n");
    bool printFlag_ = false, printTaskbar_ = true;
    int printColumnsPerPage_ = 5, printStartIndex_ = 1, printDays_ = 0;

    QLineEdit* editor_ = nullptr;
    int editIndex_ = 0;
    QString editOldText_;
    QTimer editTimer_;
    int editTimerIndex_ = 0;
};

}  // namespace vl::controls
