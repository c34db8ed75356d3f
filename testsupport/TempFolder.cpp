// The temporary folder of a test's files, and the folder that keeps a run's artefacts.
#include "testsupport/TempFolder.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace vl::test {

// Keeps a test's files in a folder of its own. Failing to make the folder or to write a file
// throws, so a test does not go on without its input.
TempFolder::TempFolder() {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

QString TempFolder::Write(const QString& name, const QByteArray& bytes) const {
    const QString path = File(name);
    QFile f(path);
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
    return path;
}

QByteArray TempFolder::Read(const QString& name) const {
    QFile f(File(name));
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

QString ArtefactFolder() {
    QDir dir(QStringLiteral(VL_BINARY_DIR));
    dir.mkpath(QStringLiteral("artefacts"));
    return dir.filePath(QStringLiteral("artefacts"));
}

}  // namespace vl::test
