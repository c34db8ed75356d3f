// The task pane's groups, opening and collapsing under their captions, and their link and
// control items, found by key.
#include "shell/TaskPane.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace vl::shell {

// Stacks groups of a header button above an item body, with a trailing stretch that keeps them at
// the top. Groups, link items and hosted controls are found by key; a group must exist before
// items go into it, and an item key is unique across the whole pane, not just in its group. Clicks
// leave through ItemClick, while the mark is set from outside through SetItemMarked. The pane only
// borrows hosted controls, so Clear takes them out of the bodies before it deletes these.
TaskPane::TaskPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TaskPane1"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(4, 4, 4, 4);
    layout_->setSpacing(6);
    layout_->addStretch(1);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xD6, 0xDF, 0xF7));
    setPalette(p);
}

void TaskPane::Clear() {
    // Hosted controls belong to the window, not to the pane: keep them.
    for (QWidget* control : controls_) {
        control->hide();
        // A widget deletes its children, so the controls must leave the group bodies before the
        // loop below deletes those.
        control->setParent(this);
    }
    controls_.clear();
    for (Group& g : groups_) {
        delete g.header;
        delete g.body;
    }
    groups_.clear();
    // The link buttons were children of the deleted bodies, so the pointers kept here are dangling
    // by now and must go too.
    items_.clear();
}

// A key that is already present leaves the group as it is: the new caption and expanded state are
// ignored.
void TaskPane::AddGroup(const QString& key, const QString& caption, bool expanded) {
    if (groups_.contains(key)) return;
    Group g;
    g.header = new QToolButton(this);
    g.header->setObjectName(key);
    g.header->setText(caption);
    g.header->setCheckable(true);
    g.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    g.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    g.header->setStyleSheet(QStringLiteral(
        "QToolButton { font-weight: bold; color: #21367b; background: #c6d3f7; border: none;"
        " padding: 4px; text-align: left; }"));
    g.body = new QWidget(this);
    g.body->setObjectName(key + QStringLiteral("_items"));
    g.body->setAutoFillBackground(true);
    QPalette p = g.body->palette();
    p.setColor(QPalette::Window, QColor(0xEF, 0xF3, 0xFF));
    g.body->setPalette(p);
    g.layout = new QVBoxLayout(g.body);
    g.layout->setContentsMargins(6, 4, 6, 4);
    g.layout->setSpacing(2);
    // With one group the layout holds header, body and stretch, so count() is 3: the new header
    // goes in at 2, its body at 3, and the stretch moves to 4.
    const int at = layout_->count() - 1;  // before the stretch
    layout_->insertWidget(at, g.header);
    layout_->insertWidget(at + 1, g.body);
    QWidget* body = g.body;
    // The body is the context object, so the connection ends when the body is deleted.
    connect(g.header, &QToolButton::toggled, body, [body](bool on) { body->setVisible(on); });
    g.header->setChecked(expanded);
    // A new button is unchecked, so setChecked(false) emits no toggled signal; without this line a
    // group added as collapsed would show its body.
    body->setVisible(expanded);
    groups_.insert(key, g);
}

void TaskPane::SetGroupExpanded(const QString& key, bool expanded) {
    const auto it = groups_.constFind(key);
    if (it == groups_.constEnd()) return;
    it->header->setChecked(expanded);
    it->body->setVisible(expanded);
}

bool TaskPane::GroupExpanded(const QString& key) const {
    const auto it = groups_.constFind(key);
    return it != groups_.constEnd() && it->header->isChecked();
}

// Also returns false when the key is taken by an item in another group, and then adds nothing.
bool TaskPane::AddItem(const QString& groupKey, const QString& key, const QString& caption,
                       const QIcon& icon, const QString& toolTip) {
    const auto it = groups_.constFind(groupKey);
    if (it == groups_.constEnd() || items_.contains(key)) return false;
    auto* item = new QToolButton(it->body);
    item->setObjectName(key);
    item->setText(caption);
    item->setIcon(icon);
    item->setToolTip(toolTip);
    item->setCheckable(true);
    item->setAutoRaise(true);
    item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    item->setStyleSheet(QStringLiteral(
        "QToolButton { color: #21367b; text-align: left; padding: 2px; border: none; }"
        "QToolButton:checked { background: #ffe8a6; border: 1px solid #e0b040; }"
        "QToolButton:disabled { color: #9aa3bf; }"));
    // The mark follows the shown view, not the click.
    connect(item, &QToolButton::clicked, this, [this, item, key] {
        // Qt has already flipped a checkable button when clicked arrives, so flipping it again
        // restores the mark: an unmarked item is checked by Qt, unchecked here, and stays so until
        // SetItemMarked.
        item->setChecked(!item->isChecked());
        emit ItemClick(key);
    });
    it->layout->addWidget(item);
    items_.insert(key, item);
    return true;
}

bool TaskPane::AddControlItem(const QString& groupKey, const QString& key, QWidget* control) {
    const auto it = groups_.constFind(groupKey);
    if (it == groups_.constEnd() || items_.contains(key)) return false;
    control->setParent(it->body);
    it->layout->addWidget(control);
    // The null entry reserves the key: HasItem gives true and Item gives null, and the mark and
    // enable methods pass over it.
    items_.insert(key, nullptr);
    controls_.insert(key, control);
    return true;
}

void TaskPane::SetItemMarked(const QString& key, bool marked) {
    // value() gives null for an unknown key as well as for a hosted control, so both are ignored.
    if (QToolButton* item = items_.value(key)) item->setChecked(marked);
}

bool TaskPane::ItemMarked(const QString& key) const {
    QToolButton* item = items_.value(key);
    return item && item->isChecked();
}

void TaskPane::SetItemEnabled(const QString& key, bool enabled) {
    if (QToolButton* item = items_.value(key)) item->setEnabled(enabled);
}

}  // namespace vl::shell
