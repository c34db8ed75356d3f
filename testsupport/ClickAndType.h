#pragma once
// Typing as a user does: a click into an edit box at a point across its width (0 its left
// edge, 1 its right), then the keys.
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

namespace vl::test {

inline void ClickAndType(QWidget* box, double across, const QString& keys) {
    QLineEdit* edit = qobject_cast<QLineEdit*>(box);
    if (!edit) edit = box->findChild<QLineEdit*>();
    if (!edit) return;
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(static_cast<int>(edit->width() * across), edit->height() / 2));
    QTest::keyClicks(edit, keys);
}

}  // namespace vl::test
