#pragma once
// The month grid: six weeks of day cells for the shown month, each listing its items
// by start time in the item's colour. It only shows; the one event tells which item the
// mouse pointer rests on.

#include <QDate>
#include <QString>
#include <QWidget>

#include <vector>

namespace vl::controls {

class ctWeek : public QWidget {
    Q_OBJECT
public:
    explicit ctWeek(QWidget* parent = nullptr);

    int ShownMonth() const { return month_; }
    void SetShownMonth(int m);
    int ShownYear() const { return year_; }
    void SetShownYear(int y);
    int MonthDays() const { return monthDays_; }
    void SetMonthDays(int n);
    QDate FirstCellDate() const;  // the Sunday on or before the first of the month

    // Display settings written at set-up and by the options dialog.
    int TimeInterval() const { return interval_; }
    void SetTimeInterval(int v) { if (v >= 0 && v <= 4) interval_ = v; }
    bool Use24Hour() const { return use24_; }
    void SetUse24Hour(bool v);
    int MonthOption() const { return monthOption_; }
    void SetMonthOption(int v) { monthOption_ = v; update(); }
    int MonthStyle() const { return monthStyle_; }
    void SetMonthStyle(int v) { monthStyle_ = v; update(); }
    int WorkStart() const { return workStart_; }
    void SetWorkStart(int v) { workStart_ = v; }
    int WorkEnd() const { return workEnd_; }
    void SetWorkEnd(int v) { workEnd_ = v; }
    int ViewStart() const { return viewStart_; }
    void SetViewStart(int v) { viewStart_ = v; }
    int ViewEnd() const { return viewEnd_; }
    void SetViewEnd(int v) { viewEnd_ = v; }
    int TopTime() const { return topTime_; }
    void SetTopTime(int v) { topTime_ = v; }
    int ScrollToTime() const { return topTime_; }
    void SetScrollToTime(int v) { topTime_ = v; }
    QString WeekdayHeadings() const { return headings_; }  // "S,M,T,W,T,F,S"
    void SetWeekdayHeadings(const QString& h);
    qint64 DayColor() const { return dayColor_; }
    void SetDayColor(qint64 v) { dayColor_ = v; update(); }
    qint64 ForeColor() const { return foreColor_; }
    void SetForeColor(qint64 v) { foreColor_ = v; update(); }
    // A text boxed over the cells (a month that could not be read); "" shows none.
    QString Notice() const { return notice_; }
    void SetNotice(const QString& text);
    QString ToolTipText() const { return toolTip(); }
    void SetToolTipText(const QString& t) { setToolTip(t); }

    // Items, indexed from 1; indexes stay valid after RemoveItem until ClearItems.
    int AddItem(int startMinute, const QDate& startDate, int endMinute, const QDate& endDate,
                const QString& key);
    void ClearItems();
    void RemoveItem(int index);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    int ItemStart(int i) const;
    int ItemEnd(int i) const;
    QDate ItemDate(int i) const;
    QDate ItemEndDate(int i) const;
    QString ItemKey(int i) const;
    qint64 ItemColor(int i) const;
    void SetItemColor(int i, qint64 c);

    // The item drawn at a point (0 when none), and the cell of a date (for tests).
    int ItemAt(const QPoint& p);
    QRect CellRect(const QDate& d) const;

signals:
    // The mouse pointer rests on an item (index), or on no item (0).
    void ItemHover(int index);
    // A click anywhere in the grid.
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    struct Item {
        int start = 0, end = 0;
        QDate date, endDate;
        QString key;
        qint64 color = 0xFF0000;
        bool removed = false;
    };
    const Item* Find(int i) const;
    void EnsureLayout();
    int HeaderHeight() const;
    int LineHeight() const;
    QString TimeText(int minute) const;

    std::vector<Item> items_;
    std::vector<std::vector<int>> byCell_;  // 42 cells, item indexes by start
    bool layoutDirty_ = true;
    int month_ = 1, year_ = 2000, monthDays_ = 31;
    int interval_ = 2;
    bool use24_ = false;
    int monthOption_ = 0, monthStyle_ = 0;
    int workStart_ = 480, workEnd_ = 1020, viewStart_ = 480, viewEnd_ = 1019, topTime_ = 480;
    QString headings_ = QStringLiteral("S,M,T,W,T,F,S");
    QString notice_;
    qint64 dayColor_ = 0x80000005, foreColor_ = 0x80000008;
};

}  // namespace vl::controls
