// The multi-column list: its inner view and the events it raises, the columns, the rows,
// the cells and the values kept with a row.
#include "platform/controls/ctList.h"

#include "platform/controls/grid_Colors.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vl::controls {

namespace {
// Values kept with a row live on its first cell; the check state last reported lives on
// each check cell, so a change by the user can be told from a change of the text.
constexpr int kTagRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;
constexpr int kNoteRole = Qt::UserRole + 3;
constexpr int kNoteMarkRole = Qt::UserRole + 4;
// Marks a cell that was given a check box, because checkState alone reads Unchecked for a plain
// cell too.
constexpr int kCheckCellRole = Qt::UserRole + 5;
constexpr int kLastCheckRole = Qt::UserRole + 6;
// What a window around a list takes beside it: its frame and margins.
constexpr int kWindowEdges = 64;

// The icon is painted on the first call and then shared by the rows. Building it that late
// matters, as a QPixmap needs the running application object.
QIcon NoteMarkIcon() {
    static const QIcon icon = [] {
        QPixmap pm(10, 10);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(QColor(128, 96, 0));
        p.setBrush(QColor(255, 230, 90));
        p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(9, 0), QPoint(9, 6), QPoint(6, 9),
                                QPoint(0, 9)}));
        return QIcon(pm);
    }();
    return icon;
}
}  // namespace

// The inner view: reports the mouse releases and typed characters the windows listen to,
// and keeps Qt's own type-ahead search out of the way of the windows' searches.
class ctList::View : public QTreeWidget {
public:
    explicit View(ctList* owner) : QTreeWidget(owner), owner_(owner) {}

protected:
    // Qt handles the release first, so handlers of Click and RightClick find the selection already
    // settled. A double-click gives Click, DblClick and then Click again, as its second release
    // comes through here too.
    void mouseReleaseEvent(QMouseEvent* e) override {
        const Qt::MouseButton button = e->button();
        const QPoint pos = mapTo(owner_, e->position().toPoint());
        QTreeWidget::mouseReleaseEvent(e);
        if (button == Qt::LeftButton)
            emit owner_->Click();
        else if (button == Qt::RightButton)
            emit owner_->RightClick(pos.x(), pos.y());
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QTreeWidget::mouseDoubleClickEvent(e);
        // A double-click on the empty area below the rows raises no DblClick.
        if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint()))
            emit owner_->DblClick();
    }

    void keyPressEvent(QKeyEvent* e) override {
        const QString text = e->text();
        // The bound of 0x8000 keeps the character positive in the 16-bit key. Ctrl and Alt
        // combinations skip the event and go straight to Qt.
        if (!text.isEmpty() && text.at(0).unicode() < 0x8000 &&
            !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            std::int16_t key = static_cast<std::int16_t>(text.at(0).unicode());
            emit owner_->KeyPress(key);
            // The key is looked at again after the handlers have run: a 0 ends the keystroke here,
            // so the view neither moves nor toggles anything.
            if (key == 0) {
                e->accept();
                return;
            }
            // Printable characters stop here: the windows run their own searches.
            if (text.at(0).isPrint() && text.at(0) != QLatin1Char(' ')) {
                e->accept();
                return;
            }
        }
        // Keys without text such as the arrows, control characters such as Enter, and the space
        // still reach Qt; the space can toggle a check cell.
        QTreeWidget::keyPressEvent(e);
    }

private:
    ctList* owner_;
};

ctList::ctList(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setContentsMargins(4, 2, 4, 2);
    title_->hide();
    view_ = new View(this);
    view_->setObjectName(QStringLiteral("view"));
    // A QTreeWidget starts with one column of its own; with 0 the view agrees with the empty
    // columns_.
    view_->setColumnCount(0);
    view_->setRootIsDecorated(false);
    view_->setIndentation(0);
    // ApplyLeastSize multiplies the height of row 0 by the wanted rows, which is right only while
    // the rows share one height.
    view_->setUniformRowHeights(true);
    view_->setAllColumnsShowFocus(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // This stops editing of texts in place; check boxes can still be toggled.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keeps the last column at its set width, so the sum in ApplyLeastSize is the width the
    // columns really need.
    view_->header()->setStretchLastSection(false);
    view_->header()->setSectionsMovable(false);
    layout->addWidget(title_);
    layout->addWidget(view_, 1);
    setFocusProxy(view_);

    // itemChanged also comes for changes made by code; the methods below set quiet_ around those,
    // so that OnItemChanged passes over them.
    connect(view_, &QTreeWidget::itemChanged, this, &ctList::OnItemChanged);
    connect(view_, &QTreeWidget::itemSelectionChanged, this, &ctList::MaybeSelChange);
    // A click moves the current row before it selects it; report once the two agree.
    connect(view_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        // Without a current row there is nothing to wait for, so the loss is reported at once.
        if (!now || now->isSelected()) MaybeSelChange();
    });
    ApplyLook();
}

ctList::~ctList() = default;

// ---- columns

void ctList::AddColumn(const QString& caption, int width) {
    columns_.push_back({caption, width, 0});
    const int n = static_cast<int>(columns_.size());
    view_->setColumnCount(n);
    view_->headerItem()->setText(n - 1, caption);
    view_->setColumnWidth(n - 1, std::max(0, width));
    ApplyLeastSize();
}

void ctList::ShowAtLeast(int rows) {
    leastRows_ = std::max(0, rows);
    ApplyLeastSize();
}

// Sets each visible column to the largest of its given width, its caption with margins and its
// cell content. With 80 given, a caption of 95 and content of 120 it becomes 120; with short texts
// it stays 80. Later rows do not widen it until this is called again.
void ctList::FitColumnsToContent() {
    QHeaderView* header = view_->header();
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < view_->columnCount(); ++c) {
        if (view_->isColumnHidden(c)) continue;
        const int caption = header->fontMetrics().horizontalAdvance(view_->headerItem()->text(c)) + margin;
        const int given = c < columns_.size() ? columns_[c].width : 0;
        // sizeHintForColumn is public in QAbstractItemView but protected in QTreeView, hence the
        // cast.
        view_->setColumnWidth(c, std::max({given, caption, static_cast<QAbstractItemView*>(view_)->sizeHintForColumn(c)}));
    }
    ApplyLeastSize();
}

// Works out the minimum size from the current columns, font and header, so it has to run again
// whenever one of them changes. Two columns of 100 and 150 with a frame of 2 and a scroll bar of
// 17 ask for 269; five rows of 18 under a header of 24 ask for 24 + 90 + 2 = 116.
void ctList::ApplyLeastSize() {
    // Until ShowAtLeast asks for rows, the minimum size is left alone.
    if (leastRows_ <= 0) return;
    int width = 0;
    for (int c = 0; c < view_->columnCount(); ++c)
        if (!view_->isColumnHidden(c)) width += view_->columnWidth(c);
    const int frame = 2 * view_->frameWidth();
    const int scroll = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
    // An empty list has no row to measure, so the font height plus 4 stands in for it.
    const int row = view_->topLevelItemCount() > 0 ? view_->sizeHintForRow(0) : view_->fontMetrics().height() + 4;
    const int header = view_->header()->isHidden() ? 0 : view_->header()->sizeHint().height();
    // Columns wider than the screen together scroll: the window is never made wider than it.
    int most = width + frame + scroll;
    // With 1280 available on the screen, the list asks for at most 1216.
    if (const QScreen* screen = this->screen()) most = std::min(most, screen->availableGeometry().width() - kWindowEdges);
    view_->setMinimumSize(most, header + leastRows_ * row + frame);
}

void ctList::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new font changes the row and header heights that the minimum size was computed from.
    if (event->type() == QEvent::FontChange) ApplyLeastSize();
}

void ctList::ClearColumns() {
    columns_.clear();
    view_->setColumnCount(0);
}

QString ctList::ColumnCaption(int column) const {
    // Columns count from 1 in the public calls and from 0 in columns_ and the view, so column 1 is
    // columns_[0].
    if (column < 1 || column > columns_.size()) return QString();
    return columns_[column - 1].caption;
}

void ctList::SetColumnCaption(int column, const QString& caption) {
    if (column < 1 || column > columns_.size()) return;
    columns_[column - 1].caption = caption;
    view_->headerItem()->setText(column - 1, caption);
}

int ctList::ColumnType(int column) const {
    // An unknown column gives 0, which is also the type a new column starts with.
    if (column < 1 || column > columns_.size()) return 0;
    return columns_[column - 1].type;
}

void ctList::SetColumnType(int column, int type) {
    if (column < 1 || column > columns_.size()) return;
    columns_[column - 1].type = type;
}

int ctList::ColumnCount() const { return static_cast<int>(columns_.size()); }

// ---- rows

QTreeWidgetItem* ctList::Row(int row) const {
    // Rows count from 0. The null for a row out of range is what lets the row methods ignore a bad
    // number or answer with an empty value.
    if (row < 0 || row >= view_->topLevelItemCount()) return nullptr;
    return view_->topLevelItem(row);
}

// Splits the text at ";" into cells, taking one closing ";" as an end mark: "a;b;" gives two
// cells, "a;b;;" gives three with the last empty, and "" gives one empty cell. Returns the new
// row's number, which is the last one.
int ctList::AddItem(const QString& text) {
    QStringList cells = text.split(QLatin1Char(';'));
    if (cells.size() > 1 && text.endsWith(QLatin1Char(';'))) cells.removeLast();
    auto* item = new QTreeWidgetItem();
    // The row starts without the checkable flag; SetCellCheck adds it when a cell gets a box.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    for (int i = 0; i < cells.size(); ++i) item->setText(i, cells[i]);
    item->setData(0, kDataRole, 0);
    item->setData(0, kNoteMarkRole, 0);
    quiet_ = true;
    view_->addTopLevelItem(item);
    quiet_ = false;
    return view_->topLevelItemCount() - 1;
}

void ctList::ClearRows() {
    quiet_ = true;
    view_->clear();
    quiet_ = false;
    MaybeSelChange();
}

void ctList::RemoveRow(int row) {
    QTreeWidgetItem* item = Row(row);
    if (!item) return;
    quiet_ = true;
    delete view_->takeTopLevelItem(row);
    // quiet_ holds back check reports only. The call below is needed because removing a row above
    // the selected one shifts its number without changing the selection: with row 4 selected,
    // removing row 1 makes it row 3.
    quiet_ = false;
    MaybeSelChange();
}

void ctList::RemoveSelectedRow() {
    // The returned list is a copy, so deleting items does not disturb the loop. With multiple
    // selection this removes all the selected rows.
    const QList<QTreeWidgetItem*> selected = view_->selectedItems();
    if (selected.isEmpty()) return;
    quiet_ = true;
    for (QTreeWidgetItem* item : selected) delete item;
    quiet_ = false;
    MaybeSelChange();
}

int ctList::ListCount() const { return view_->topLevelItemCount(); }

int ctList::ListIndex() const {
    QTreeWidgetItem* item = view_->currentItem();
    // The current row counts only while it is selected. With multiple selection, a Ctrl+click can
    // deselect the current row, and the result is then -1 although other rows remain selected.
    if (!item || !item->isSelected()) return -1;
    return view_->indexOfTopLevelItem(item);
}

void ctList::SetListIndex(int row) {
    QTreeWidgetItem* item = Row(row);
    // A row that does not exist, such as -1, clears both the selection and the current row.
    if (!item) {
        view_->clearSelection();
        view_->setCurrentItem(nullptr);
        MaybeSelChange();
        return;
    }
    // Selects the whole row and drops the other selected rows, also with multiple selection.
    view_->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The view's signals may have reported this already; MaybeSelChange drops the repeat.
    MaybeSelChange();
}

int ctList::SelectedRow() const { return ListIndex(); }

bool ctList::RowSelected(int row) const {
    QTreeWidgetItem* item = Row(row);
    return item && item->isSelected();
}

void ctList::EnsureVisible(int row) {
    // A negative row stands for the current row.
    QTreeWidgetItem* item = row < 0 ? view_->currentItem() : Row(row);
    if (item) view_->scrollToItem(item);
}

// ---- cells and row values

QString ctList::CellText(int row, int column) const {
    QTreeWidgetItem* item = Row(row);
    if (!item || !ValidColumn(column)) return QString();
    return item->text(column - 1);
}

void ctList::SetCellText(int row, int column, const QString& text) {
    QTreeWidgetItem* item = Row(row);
    if (!item || !ValidColumn(column)) return;
    quiet_ = true;
    item->setText(column - 1, text);
    quiet_ = false;
}

int ctList::CellCheck(int row, int column) const {
    QTreeWidgetItem* item = Row(row);
    // A cell that was never given a box reads 0, the same as an unchecked one.
    if (!item || !ValidColumn(column) || !item->data(column - 1, kCheckCellRole).toBool())
        return 0;
    return item->checkState(column - 1) == Qt::Checked ? 1 : 0;
}

void ctList::SetCellCheck(int row, int column, int value) {
    QTreeWidgetItem* item = Row(row);
    if (!item || !ValidColumn(column)) return;
    const int v = value != 0 ? 1 : 0;
    quiet_ = true;
    // The flag holds for the whole row, so the role set next tells which of its cells are check
    // cells.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(column - 1, kCheckCellRole, true);
    // Storing the state as already reported keeps a later text change in this cell from looking
    // like a click by the user.
    item->setData(column - 1, kLastCheckRole, v);
    item->setCheckState(column - 1, v ? Qt::Checked : Qt::Unchecked);
    quiet_ = false;
}

QString ctList::RowText(int row) const {
    QTreeWidgetItem* item = Row(row);
    if (!item) return QString();
    QStringList cells;
    // The count is that of the row's own cells, not of the list's columns. A closing ";" given to
    // AddItem does not come back: "a;b;" reads "a;b".
    const int n = std::max(item->columnCount(), 1);
    for (int i = 0; i < n; ++i) cells << item->text(i);
    return cells.join(QLatin1Char(';'));
}

QString ctList::RowTag(int row) const {
    QTreeWidgetItem* item = Row(row);
    return item ? item->data(0, kTagRole).toString() : QString();
}

void ctList::SetRowTag(int row, const QString& tag) {
    if (QTreeWidgetItem* item = Row(row)) {
        quiet_ = true;
        item->setData(0, kTagRole, tag);
        quiet_ = false;
    }
}

std::int32_t ctList::RowData(int row) const {
    QTreeWidgetItem* item = Row(row);
    return item ? item->data(0, kDataRole).toInt() : 0;
}

void ctList::SetRowData(int row, std::int32_t data) {
    if (QTreeWidgetItem* item = Row(row)) {
        quiet_ = true;
        item->setData(0, kDataRole, data);
        quiet_ = false;
    }
}

QString ctList::RowNote(int row) const {
    QTreeWidgetItem* item = Row(row);
    return item ? item->data(0, kNoteRole).toString() : QString();
}

void ctList::SetRowNote(int row, const QString& note) {
    if (QTreeWidgetItem* item = Row(row)) {
        quiet_ = true;
        item->setData(0, kNoteRole, note);
        UpdateNoteLook(item);
        quiet_ = false;
    }
}

int ctList::RowNoteMark(int row) const {
    QTreeWidgetItem* item = Row(row);
    return item ? item->data(0, kNoteMarkRole).toInt() : 0;
}

void ctList::SetRowNoteMark(int row, int mark) {
    if (QTreeWidgetItem* item = Row(row)) {
        quiet_ = true;
        item->setData(0, kNoteMarkRole, mark);
        UpdateNoteLook(item);
        quiet_ = false;
    }
}

// Shows the note as a tooltip on the cells and the mark as an icon on the first one. The two are
// independent: a note without a mark has no icon. Both callers hold quiet_, since these changes
// raise itemChanged.
void ctList::UpdateNoteLook(QTreeWidgetItem* item) {
    const QString note = item->data(0, kNoteRole).toString();
    // The larger count also covers columns for which the row was given no text.
    const int n = std::max(view_->columnCount(), item->columnCount());
    for (int i = 0; i < n; ++i) item->setToolTip(i, note);
    item->setIcon(0, item->data(0, kNoteMarkRole).toInt() != 0 ? NoteMarkIcon() : QIcon());
}

// ---- settings

bool ctList::MultiSelect() const {
    // The view's selection mode is the only record of this setting, and MaybeSelChange reads it
    // through here.
    return view_->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void ctList::SetMultiSelect(bool on) {
    view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
}

QString ctList::Title() const { return title_->text(); }

void ctList::SetTitle(const QString& title) {
    title_->setText(title);
    // An empty title hides the label, so it takes no room above the list.
    title_->setVisible(!title.isEmpty());
}

void ctList::SetBorderColor(qint64 value) { borderColor_ = value; ApplyLook(); }
void ctList::SetBorderType(int value) { borderType_ = value; ApplyLook(); }
void ctList::SetHeaderBorder(int value) { headerBorder_ = value; ApplyLook(); }
void ctList::SetHeaderBackColor(qint64 value) { headerBackColor_ = value; ApplyLook(); }
void ctList::SetTitleBackColor(qint64 value) { titleBackColor_ = value; ApplyLook(); }
void ctList::SetTitleBorder(int value) { titleBorder_ = value; ApplyLook(); }

// Rebuilds both style sheets from the stored settings, which is why each setter above ends with
// it. A border type of 0 gives "none", any other value a solid line of one pixel.
void ctList::ApplyLook() {
    const QPalette pal = palette();
    const QString border = PaintColor(borderColor_, pal).name();
    view_->setStyleSheet(
        QStringLiteral("QTreeView { border: %1; }"
                       "QHeaderView::section { background: %2; border: %3; padding: 1px 3px; }")
            .arg(borderType_ ? QStringLiteral("1px solid ") + border : QStringLiteral("none"),
                 PaintColor(headerBackColor_, pal).name(),
                 headerBorder_ ? QStringLiteral("1px solid ") + border
                               : QStringLiteral("none; border-right: 1px solid ") + border));
    title_->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: %2; }")
            .arg(PaintColor(titleBackColor_, pal).name(),
                 titleBorder_ ? QStringLiteral("1px solid ") + border : QStringLiteral("none")));
}

// ---- events

void ctList::OnItemChanged(QTreeWidgetItem* item, int column) {
    if (quiet_ || !item->data(column, kCheckCellRole).toBool()) return;
    const int now = item->checkState(column) == Qt::Checked ? 1 : 0;
    if (now == item->data(column, kLastCheckRole).toInt()) return;  // a text change
    // This raises itemChanged again, and the nested call ends at the test above because the states
    // now agree. When the user ticks a box in the first column, 0 becomes 1 here and CheckClick
    // goes out once, with column 1.
    item->setData(column, kLastCheckRole, now);
    emit CheckClick(view_->indexOfTopLevelItem(item), column + 1, now);
}

// Reports a selection change once, however many signals and direct calls lead here for it, by
// comparing with what was last reported.
void ctList::MaybeSelChange() {
    const int row = ListIndex();
    QVector<int> selection;
    if (MultiSelect()) {
        for (QTreeWidgetItem* item : view_->selectedItems())
            selection.push_back(view_->indexOfTopLevelItem(item));
        // Sorted, so the order of picking does not count: rows 5 and 2 compare equal to 2 and 5.
        std::sort(selection.begin(), selection.end());
    }
    if (row == reportedRow_ && selection == reportedSelection_) return;
    // Stored before the signal, so a handler that sets the row again is compared with the new
    // state and does not cause an endless chain of reports.
    reportedRow_ = row;
    reportedSelection_ = selection;
    emit SelChange();
}

}  // namespace vl::controls
