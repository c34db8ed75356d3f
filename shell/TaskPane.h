#pragma once
// The main window's task pane: groups with a caption that open and collapse, each holding
// items found again by their keys. An item is a link (caption, icon, tool tip) or hosts a
// control; one item at a time may be marked.

#include <QIcon>
#include <QMap>
#include <QString>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace vl::shell {

class TaskPane : public QWidget {
    Q_OBJECT

public:
    explicit TaskPane(QWidget* parent = nullptr);

    void Clear();
    void AddGroup(const QString& key, const QString& caption, bool expanded);
    bool HasGroup(const QString& key) const { return groups_.contains(key); }
    void SetGroupExpanded(const QString& key, bool expanded);
    bool GroupExpanded(const QString& key) const;

    // A link item; false when the group does not exist.
    bool AddItem(const QString& groupKey, const QString& key, const QString& caption,
                 const QIcon& icon, const QString& toolTip);
    // An item that hosts a control instead of a link.
    bool AddControlItem(const QString& groupKey, const QString& key, QWidget* control);
    bool HasItem(const QString& key) const { return items_.contains(key); }
    QToolButton* Item(const QString& key) const { return items_.value(key); }

    void SetItemMarked(const QString& key, bool marked);
    bool ItemMarked(const QString& key) const;
    void SetItemEnabled(const QString& key, bool enabled);

signals:
    // A link item was clicked (its key).
    void ItemClick(const QString& key);

private:
    struct Group {
        QToolButton* header = nullptr;
        QWidget* body = nullptr;
        QVBoxLayout* layout = nullptr;
    };
    QVBoxLayout* layout_ = nullptr;
    QMap<QString, Group> groups_;
    QMap<QString, QToolButton*> items_;
    QMap<QString, QWidget*> controls_;
};

}  // namespace vl::shell
