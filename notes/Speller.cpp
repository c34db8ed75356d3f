// The notes' spelling dictionary: Hunspell opened on en_US, and the user's Custom.dct read and
// added to in Windows-1252 (UTF-8 once a word needs it).
#include "notes/Speller.h"

#include "core/dezazida.h"
#include "platform/win/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <hunspell/hunspell.hxx>

namespace vl::notes {

namespace {
// The user's dictionary is Windows-1252 until a word needs letters the code page lacks; then the
// whole file becomes UTF-8 with a byte order mark, so no word turns into "?".
const QByteArray kUtf8Bom("\xEF\xBB\xBF");
}  // namespace

// Checks words through Hunspell and keeps the user's own words in a text file that is read back at
// the next opening. Open or OpenDefault comes first; without an open dictionary Check accepts
// every word and Suggest returns nothing. Encode and Decode convert between QString and the
// dictionary's own encoding, which Open finds out. Add changes the running dictionary first and
// the file second, so a file error still leaves the word accepted for now.
Speller::Speller() = default;
// Defined here because the header only forward-declares Hunspell, and unique_ptr needs the
// complete type to delete it.
Speller::~Speller() = default;

bool Speller::Open(const QString& affPath, const QString& dicPath, const QString& customPath) {
    // Dropped before the checks, so a failed reopening leaves no dictionary instead of the
    // previous one.
    hunspell_.reset();
    customPath_ = customPath;
    if (!QFileInfo::exists(affPath) || !QFileInfo::exists(dicPath)) {
        lastError_ = QStringLiteral("The spelling dictionary %1 was not found.").arg(QDir::toNativeSeparators(dicPath));
        return false;
    }
    hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(), QFile::encodeName(dicPath).constData());
    // Has to be set before the user's words are loaded below, since Encode depends on it.
    utf8_ = QString::fromLatin1(hunspell_->get_dict_encoding().c_str()).compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0;
    QFile custom(customPath);
    // A missing or unreadable user file is no error: the main dictionary opens without those
    // words.
    if (!customPath.isEmpty() && custom.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = custom.readAll();
        // The mark is cut off before decoding, otherwise it would stick to the first word.
        const QString text = bytes.startsWith(kUtf8Bom) ? QString::fromUtf8(bytes.mid(kUtf8Bom.size()))
                                                        : vl::win::FromWindows1252(bytes);
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const QString word = line.trimmed();
            // Trimming takes off the carriage return left by splitting at the line feed; blank
            // lines are skipped.
            if (!word.isEmpty()) hunspell_->add(Encode(word));
        }
    }
    return true;
}

bool Speller::OpenDefault() {
    const vl::core::SchedulerState& s = vl::core::State();
    QString base = QDir(s.ProgramFolder).filePath(QStringLiteral("en_US"));
    // The .dic file alone decides between the two folders; Open then requires the .aff beside it.
    if (s.ProgramFolder.isEmpty() || !QFileInfo::exists(base + QStringLiteral(".dic")))
        base = QStringLiteral("/usr/share/hunspell/en_US");
    const QString custom = s.DataFolder.isEmpty() ? QString() : QDir(s.DataFolder).filePath(QStringLiteral("Custom.dct"));
    return Open(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"), custom);
}

std::string Speller::Encode(const QString& word) const {
    const QByteArray bytes = utf8_ ? word.toUtf8() : word.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString Speller::Decode(const std::string& word) const {
    return utf8_ ? QString::fromStdString(word) : QString::fromLatin1(word.c_str());
}

bool Speller::Check(const QString& word) const {
    if (!hunspell_) return true;
    return hunspell_->spell(Encode(word));
}

QStringList Speller::Suggest(const QString& word) const {
    QStringList out;
    if (!hunspell_) return out;
    for (const std::string& s : hunspell_->suggest(Encode(word))) out << Decode(s);
    return out;
}

bool Speller::Add(const QString& word) {
    if (hunspell_) hunspell_->add(Encode(word));
    if (customPath_.isEmpty()) {
        lastError_ = QStringLiteral("There is no data folder for the user dictionary.");
        return false;
    }
    const auto fail = [this](const QFile& file) {
        lastError_ = QStringLiteral("Unable to add the word to %1. %2").arg(QDir::toNativeSeparators(customPath_), file.errorString());
        return false;
    };
    QFile custom(customPath_);
    QByteArray before;
    if (custom.exists()) {
        if (!custom.open(QIODevice::ReadOnly)) return fail(custom);
        before = custom.readAll();
        custom.close();
    }
    // A missing or empty file counts as Windows-1252. There "café" is appended with one byte for
    // the é; in a file that starts with the mark the é takes two.
    const bool utf8 = before.startsWith(kUtf8Bom);
    const std::optional<QByteArray> exact = vl::win::ToWindows1252Exact(word);
    if (utf8 || exact) {
        const QByteArray line = (utf8 ? word.toUtf8() : *exact) + "\r\n";
        if (!custom.open(QIODevice::Append)) return fail(custom);
        if (custom.write(line) != line.size()) return fail(custom);
        return true;
    }
    // Rewritten whole: the words already there are kept in the new encoding.
    QByteArray after = kUtf8Bom + vl::win::FromWindows1252(before).toUtf8();
    // Ends an unfinished last line so that the new word does not run into it. A file holding
    // nothing but the mark gets no blank line.
    if (!after.endsWith('\n') && after.size() > kUtf8Bom.size()) after += "\r\n";
    after += word.toUtf8() + "\r\n";
    // QSaveFile writes to a temporary file and replaces the old one on commit, so a failure on the
    // way leaves the existing words intact.
    QSaveFile out(customPath_);
    if (!out.open(QIODevice::WriteOnly) || out.write(after) != after.size() || !out.commit()) {
        lastError_ = QStringLiteral("Unable to add the word to %1. %2").arg(QDir::toNativeSeparators(customPath_), out.errorString());
        return false;
    }
    return true;
}

}  // namespace vl::notes
