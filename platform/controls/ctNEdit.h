#pragma once
// The number edit: a box that takes a signed decimal number, read as Value.

#include <QString>
#include <QWidget>

class QLineEdit;

namespace vl::controls {

class ctNEdit : public QWidget {
    Q_OBJECT

public:
    explicit ctNEdit(QWidget* parent = nullptr);

    // The number shown; 0 while the box is empty or holds only a sign or a point.
    double Value() const;
    void SetValue(double value);  // whole numbers are shown without a point
    QString Text() const;
    // Characters that cannot be part of a number are dropped.
    void SetText(const QString& text);

    QString Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

signals:
    void Change();

private:
    QLineEdit* edit_ = nullptr;
    QString tag_;
};

}  // namespace vl::controls
