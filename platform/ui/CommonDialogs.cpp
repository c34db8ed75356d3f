// The standard file, font and colour dialogs, shown through the modal seam.
#include "platform/ui/CommonDialogs.h"

#include "platform/ui/Modal.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>

namespace vl::ui {

namespace {

// Shared by the open and save functions: `path` must point to a string, which is read for the
// starting place and written only once a non-empty choice is accepted.
bool RunFileDialog(QString* path, const QString& caption, const QString& filter, QFileDialog::AcceptMode mode,
                   const QString& defaultSuffix) {
    QFileDialog dialog(QApplication::activeWindow(), caption);
    dialog.setObjectName(mode == QFileDialog::AcceptSave ? "SaveFileDialog" : "OpenFileDialog");
    // Qt's own widgets, so tests can drive the dialog like any other.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    // With the suffix "htm", a typed name "report" comes back from selectedFiles() as
    // "report.htm"; a name that already has a suffix keeps it.
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (!path->isEmpty()) {
        const QFileInfo info(*path);
        // An existing folder only sets where the dialog opens. Anything else is split:
        // "/data/out/report.htm" opens "/data/out" with "report.htm" proposed, even if that file
        // does not exist yet. A bare name resolves against the working directory.
        if (info.isDir()) {
            dialog.setDirectory(info.absoluteFilePath());
        } else {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    if (ShowModal(&dialog) != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog without a usable name counts as a cancel, so `path` is not overwritten
    // with an empty string.
    if (files.isEmpty() || files.first().isEmpty())
        return false;
    *path = files.first();
    return true;
}

}  // namespace

bool GetSaveFileName(QString* path, const QString& caption, const QString& filter, const QString& defaultSuffix) {
    return RunFileDialog(path, caption, filter, QFileDialog::AcceptSave, defaultSuffix);
}

bool GetOpenFileName(QString* path, const QString& caption, const QString& filter) {
    return RunFileDialog(path, caption, filter, QFileDialog::AcceptOpen, QString());
}

// The incoming font is the initial selection, so `font` must hold a value worth showing.
bool ChooseFont(QFont* font, const QString& caption) {
    QFontDialog dialog(*font, QApplication::activeWindow());
    dialog.setObjectName("FontDialog");
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return false;
    *font = dialog.selectedFont();
    return true;
}

bool ChooseColor(QColor* color, const QString& caption) {
    // An invalid colour opens the dialog on white, yet stays invalid in the caller's variable if
    // the user cancels.
    QColorDialog dialog(color->isValid() ? *color : QColor(Qt::white), QApplication::activeWindow());
    dialog.setObjectName("ColorDialog");
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid())
        return false;
    *color = chosen;
    return true;
}

}  // namespace vl::ui
