#pragma once
// A temporary folder for a test's files, removed with its contents afterwards.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vl::test {

class TempFolder {
public:
    TempFolder();
    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }
    // Writes bytes as they are (a test spells out CR LF and Windows-1252 itself).
    QString Write(const QString& name, const QByteArray& bytes) const;
    QByteArray Read(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Where pictures and printouts for a person to look at are kept: <build>/artefacts
// (created when missing).
QString ArtefactFolder();

}  // namespace vl::test
