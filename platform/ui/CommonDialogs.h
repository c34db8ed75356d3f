#pragma once
// The standard file, font and colour dialogs, shown through ShowModal so tests can drive
// them (ScriptedUi::ExpectSaveFile, ExpectFont, ExpectColor, or ExpectDialog with the
// class names "QFileDialog", "QFontDialog", "QColorDialog"). Each returns false when the
// user cancels and then leaves the value alone.

#include <QColor>
#include <QFont>
#include <QString>

namespace vl::ui {

// `path`: the proposed file (or folder) in, the chosen file out. `filter` in Qt form,
// e.g. "HTML files (*.htm *.html)". Existing files are confirmed before being replaced.
bool GetSaveFileName(QString* path, const QString& caption, const QString& filter,
                     const QString& defaultSuffix = QString());
bool GetOpenFileName(QString* path, const QString& caption, const QString& filter);
bool ChooseFont(QFont* font, const QString& caption = QString());
bool ChooseColor(QColor* color, const QString& caption = QString());

}  // namespace vl::ui
