// Text to and from the Windows-1252 code page, loose or exact.
#include "platform/win/Windows1252.h"

namespace vl::win {
namespace {

// 0x80..0x9F; the unassigned bytes map to the C1 control of the same number.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

int Windows1252Code(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    return -1;
}

QString FromWindows1252(const QByteArray& bytes) {
    QString out;
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

namespace {
// Encodes into out; returns false at the first character the code page lacks when exact.
bool Encode(const QString& text, QByteArray* out, bool exact) {
    out->clear();
    out->reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const int code = Windows1252Code(c);
        if (code >= 0) {
            out->append(static_cast<char>(code));
            continue;
        }
        if (exact) return false;
        // One "?" per character: a surrogate pair is one character.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        out->append('?');
    }
    return true;
}
}  // namespace

QByteArray ToWindows1252(const QString& text) {
    QByteArray out;
    Encode(text, &out, false);
    return out;
}

std::optional<QByteArray> ToWindows1252Exact(const QString& text) {
    QByteArray out;
    if (!Encode(text, &out, true)) return std::nullopt;
    return out;
}

}  // namespace vl::win
