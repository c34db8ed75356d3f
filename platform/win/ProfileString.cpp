// ReadIniString and WriteIniString over the profile-string engine, in Windows-1252 or UTF-8.
#include "platform/win/ProfileString.h"

#include "platform/win/FileIo.h"
#include "platform/win/IniCore.h"
#include "platform/win/Windows1252.h"

#include <QMutex>

namespace vl::win {
namespace {

constexpr qsizetype kBufferChars = 499;  // a 500-character buffer less its NUL

QMutex& WriteMutex() {
    static QMutex m;
    return m;
}

}  // namespace

QString ReadIniString(const QString& file, const QString& section, const QString& key) {
    QByteArray bytes;
    if (detail::ReadFileBytes(file, &bytes, nullptr) != detail::ReadResult::Ok) return QString();
    const auto v = detail::FindIniValue(bytes, section, key, detail::IniFileCodec(bytes));
    return v ? v->left(kBufferChars) : QString();
}

bool WriteIniString(const QString& file, const QString& section, const QString& key,
                    const QString& value) {
    if (file.isEmpty()) return false;
    QMutexLocker lock(&WriteMutex());  // read-modify-write of one process stays whole
    QByteArray bytes;
    if (detail::ReadFileBytes(file, &bytes, nullptr) == detail::ReadResult::Failed) return false;
    // A value the code page cannot hold turns the file into UTF-8 rather than into "?".
    if (detail::IniFileCodec(bytes) == detail::Codec::Windows1252 &&
        !(ToWindows1252Exact(value) && ToWindows1252Exact(section) && ToWindows1252Exact(key)))
        bytes = detail::IniFileAsUtf8(bytes);
    const auto out = detail::SetIniValue(bytes, section, key, value, detail::IniFileCodec(bytes));
    if (!out) return false;
    if (*out == bytes) return true;
    return detail::WriteFileAtomically(file, *out, false, nullptr);
}

}  // namespace vl::win
