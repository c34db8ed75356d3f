#pragma once
// What the list windows share: the refused characters of their name boxes, the main
// window brought forward when a list window closes, and the rights message.

#include <QString>

class QLineEdit;

namespace vl::lists {

// Keeps these characters out of the box however they arrive (typed or pasted).
void RefuseCharacters(QLineEdit* box, const QString& refused);

// Lets the box take no more characters than the column holds, as the catalogue gives it;
// `fallback` (the column's size in the base schema) when the catalogue cannot be read.
void LimitToColumn(QLineEdit* box, const QString& table, const QString& column, int fallback);

// Brings the main window to the front again (the list windows do it when they close).
void BringMainWindowForward();

// "You do not have permissions for this function." with the information icon.
void NoPermission();

// True when the text holds a control character (below 32, or 127).
bool HasControlCharacters(const QString& text);

}  // namespace vl::lists
