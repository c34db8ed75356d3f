// In-place editing of an item's text: the line edit over the item, its events, and how
// the edit ends (Escape restores the text, leaving it keeps it).
#include "platform/controls/grid_Core.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace vl::controls {

bool GridCore::BeginEdit(int index, const QString& initialText, bool replace) {
    GridItem* it = Item(index);
    if (!it || readOnly_ || it->locked || it->noEdit) return false;
    const QRect r = ItemRect(index);
    if (r.isEmpty()) return false;
    if (editIndex_ > 0) EndEdit(false);
    if (!editor_) {
        editor_ = new QLineEdit(this);
        editor_->setObjectName(QStringLiteral("InPlaceEdit"));
        editor_->setFrame(true);
        editor_->installEventFilter(this);
        connect(editor_, &QLineEdit::textEdited, this, [this](const QString& t) {
            GridItem* item = Item(editIndex_);
            if (!item) return;
            item->text = t;
            RequestRepaint();
            emit TextChanged(editIndex_);
        });
        connect(editor_, &QLineEdit::returnPressed, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
    editIndex_ = index;
    editOldText_ = it->text;
    {
        const QSignalBlocker block(editor_);
        editor_->setText(it->text);
    }
    const int h = std::min(r.height(), fontMetrics().height() + 8);
    editor_->setGeometry(r.left() + kStatusStripe, r.top(), std::max(40, r.width() - kStatusStripe), std::max(h, 16));
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
    if (!initialText.isEmpty()) {
        if (replace) editor_->clear();
        editor_->end(false);
        editor_->insert(initialText);  // raises textEdited, as typing would
        if (GridItem* item = Item(index)) {
            if (item->text != editor_->text()) {
                item->text = editor_->text();
                emit TextChanged(index);
            }
        }
    } else {
        editor_->end(false);
    }
    return true;
}

// Ends the edit: the event is raised while the focus is still on its way, so the
// owner's save runs before the next control gets the focus.
void GridCore::EndEdit(bool restore) {
    const int index = editIndex_;
    if (index <= 0) return;
    editIndex_ = 0;
    if (restore) {
        if (GridItem* it = Item(index)) {
            if (it->text != editOldText_) {
                it->text = editOldText_;
                emit TextChanged(index);
            }
        }
    }
    if (editor_) editor_->hide();
    RequestRepaint();
    int i = index;
    emit TextEditDone(i);
}

void GridCore::AbortEdit() {
    if (editIndex_ <= 0) return;
    editIndex_ = 0;
    if (editor_) editor_->hide();
}

bool GridCore::eventFilter(QObject* watched, QEvent* e) {
    if (watched == editor_) {
        if (e->type() == QEvent::FocusOut && editIndex_ > 0) {
            EndEdit(false);
        } else if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (ke->key() == Qt::Key_Escape) {
                EndEdit(true);
                setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace vl::controls
