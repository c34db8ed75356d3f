#pragma once
// The multi-column list of the windows: columns with captions and widths, rows added as one
// ";"-separated text, check cells, and a text, a number, a note and a note mark kept with
// each row. Columns are counted from 1, rows from 0. Out-of-range rows and columns read as
// empty and are ignored when written, so a stale index never brings a window down.
//
// Events are raised synchronously, for the user's actions and for the list's own changes
// alike where noted, so a handler sees the list as it is at that moment.

#include <QString>
#include <QVector>
#include <QWidget>
#include <cstdint>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vl::controls {

class ctList : public QWidget {
    Q_OBJECT
    // Display settings that the window restyling writes by name.
    Q_PROPERTY(qint64 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(int BorderType READ BorderType WRITE SetBorderType)
    Q_PROPERTY(int HeaderBorder READ HeaderBorder WRITE SetHeaderBorder)
    Q_PROPERTY(qint64 HeaderBackColor READ HeaderBackColor WRITE SetHeaderBackColor)
    Q_PROPERTY(qint64 TitleBackColor READ TitleBackColor WRITE SetTitleBackColor)
    Q_PROPERTY(int TitleBorder READ TitleBorder WRITE SetTitleBorder)

public:
    explicit ctList(QWidget* parent = nullptr);
    ~ctList() override;

    // Columns (numbered from 1).
    void AddColumn(const QString& caption, int width);  // width in pixels
    void ClearColumns();                                 // the rows keep their cells
    QString ColumnCaption(int column) const;
    void SetColumnCaption(int column, const QString& caption);
    int ColumnType(int column) const;  // kept as written; it changes nothing shown
    void SetColumnType(int column, int type);
    int ColumnCount() const;

    // Rows (numbered from 0). AddItem splits the text at ";" (one trailing ";" closes the
    // last cell rather than opening an empty one) and returns the new row's index.
    int AddItem(const QString& text);
    void ClearRows();
    void RemoveRow(int row);
    void RemoveSelectedRow();  // every selected row of a multi-select list
    int ListCount() const;
    int ListIndex() const;  // the current row; -1 none
    void SetListIndex(int row);  // -1 leaves no current row
    int SelectedRow() const;     // the row the selection events report; -1 none
    bool RowSelected(int row) const;
    // Scrolls the row into view; below 0 the current row.
    void EnsureVisible(int row);

    // Cells and the values kept with a row.
    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);
    // 1 ticked, 0 not. Writing a value makes the cell a check cell (any value but 0
    // ticks it); a cell never written reads 0.
    int CellCheck(int row, int column) const;
    void SetCellCheck(int row, int column, int value);
    QString RowText(int row) const;  // the cells joined by ";"
    QString RowTag(int row) const;
    void SetRowTag(int row, const QString& tag);
    std::int32_t RowData(int row) const;
    void SetRowData(int row, std::int32_t data);
    QString RowNote(int row) const;  // shown as the row's tool tip
    void SetRowNote(int row, const QString& note);
    int RowNoteMark(int row) const;  // not 0: the row shows a note mark
    void SetRowNoteMark(int row, int mark);

    // Design-time settings of a window.
    bool MultiSelect() const;
    void SetMultiSelect(bool on);
    QString Title() const;  // a caption bar over the list; "" hides it
    void SetTitle(const QString& title);
    // The list asks the window for the room to show every column at its width and this
    // many rows without scrolling (kept up with the font and the columns), as far as the
    // screen's width allows.
    void ShowAtLeast(int rows);
    // Widens each column to show its caption and every cell whole (never below the width it
    // was given); a list that asks for room then asks for the wider columns.
    void FitColumnsToContent();

    // Standard members beside QWidget's own.
    QString Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

    qint64 BorderColor() const { return borderColor_; }
    void SetBorderColor(qint64 value);
    int BorderType() const { return borderType_; }
    void SetBorderType(int value);
    int HeaderBorder() const { return headerBorder_; }
    void SetHeaderBorder(int value);
    qint64 HeaderBackColor() const { return headerBackColor_; }
    void SetHeaderBackColor(qint64 value);
    qint64 TitleBackColor() const { return titleBackColor_; }
    void SetTitleBackColor(qint64 value);
    int TitleBorder() const { return titleBorder_; }
    void SetTitleBorder(int value);

signals:
    // The current row or the set of selected rows changed (also by SetListIndex,
    // RemoveRow and ClearRows).
    void SelChange();
    // A double-click on a row.
    void DblClick();
    // The user ticked or unticked a check cell; the list already shows the new value.
    void CheckClick(int row, int column, int value);
    // The right mouse button was released over the list, at these list coordinates; the row
    // under the pointer is already the current one.
    void RightClick(int x, int y);
    // The left mouse button was released over the list.
    void Click();
    // A character typed in the list; a handler that sets it to 0 consumes the key.
    void KeyPress(std::int16_t& keyAscii);

protected:
    void changeEvent(QEvent* event) override;

private:
    void ApplyLeastSize();
    class View;
    friend class View;

    QTreeWidgetItem* Row(int row) const;
    bool ValidColumn(int column) const { return column >= 1; }
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void MaybeSelChange();
    void ApplyLook();
    void UpdateNoteLook(QTreeWidgetItem* item);

    struct Column {
        QString caption;
        int width = 0;
        int type = 0;
    };

    QLabel* title_ = nullptr;
    View* view_ = nullptr;
    QVector<Column> columns_;
    QString tag_;
    int leastRows_ = 0;  // ShowAtLeast
    bool quiet_ = false;  // the list itself is changing check states
    int reportedRow_ = -1;
    QVector<int> reportedSelection_;

    qint64 borderColor_ = 0x80000010;  // button shadow
    int borderType_ = 1;
    int headerBorder_ = 1;
    qint64 headerBackColor_ = 0x8000000F;  // button face
    qint64 titleBackColor_ = 0x8000000F;
    int titleBorder_ = 1;
};

}  // namespace vl::controls
