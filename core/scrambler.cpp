// The reversible scramble of stored passwords, both ways, over the Windows-1252 characters.
#include "core/scrambler.h"

#include "platform/win/InstallSettings.h"

namespace vl::core {

namespace {

// 0x80..0x9F; 0 marks the five codes Windows-1252 leaves unassigned.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Converts text to scrambled bytes and back, character by character. Each character becomes its
// code, is shifted up at odd positions and down at even ones, and is then combined with a mask by
// exclusive or; unscrambling undoes these steps in reverse order. The short overloads take the
// mask base from the installation settings and pass it to the full ones. Any step that cannot be
// undone exactly gives nullopt for the whole text.
bool MaskOk(int shift, int maskBase) {
    const int mask = maskBase - shift;
    return shift >= 0 && mask >= 0 && mask <= 255;
}

}  // namespace

int StrictAnsiCode(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == u) return 0x80 + i;
    return -1;
}

std::optional<QChar> StrictAnsiChar(int code) {
    if (code < 0 || code > 255) return std::nullopt;
    if (code < 0x80 || code >= 0xA0) return QChar(char16_t(code));
    const char16_t u = kHigh[code - 0x80];
    if (u == 0) return std::nullopt;
    return QChar(u);
}

// With shift 3 and mask base 10, for example, the mask is 7. "AB" has the codes 65 and 66: 65 + 3
// = 68, masked to 67, and 66 - 3 = 63, masked to 56.
std::optional<QByteArray> ScrambleText(int shift, int maskBase, const QString& text) {
    if (!MaskOk(shift, maskBase) || text.size() > kScrambleMaxLength) return std::nullopt;
    const int mask = maskBase - shift;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        int c = StrictAnsiCode(text[i]);
        if (c < 0) return std::nullopt;
        const bool odd = (i + 1) % 2 == 1;  // positions count from 1
        c = odd ? c + shift : c - shift;
        // A code pushed out of the byte range would be cut off when stored and could not be
        // recovered: with shift 3, code 254 at position 1 gives 257 and is refused.
        if (c < 0 || c > 255) return std::nullopt;
        c ^= mask;
        out.append(static_cast<char>(c));
    }
    return out;
}

std::optional<QString> UnscrambleText(int shift, int maskBase, const QByteArray& scrambled) {
    if (!MaskOk(shift, maskBase) || scrambled.size() > kScrambleMaxLength) return std::nullopt;
    const int mask = maskBase - shift;
    QString out;
    out.reserve(scrambled.size());
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        // The mask comes off before the shift, the reverse of ScrambleText: 67 becomes 68, then
        // 65. The cast keeps bytes from 0x80 up from turning negative where char is signed.
        int c = static_cast<unsigned char>(scrambled[i]) ^ mask;
        const bool odd = (i + 1) % 2 == 1;
        c = odd ? c - shift : c + shift;
        const std::optional<QChar> ch = StrictAnsiChar(c);
        if (!ch) return std::nullopt;
        out.append(*ch);
    }
    return out;
}

std::optional<QByteArray> ScrambleText(int shift, const QString& text) {
    const vl::win::InstallSettings s = vl::win::LoadInstallSettings();
    if (!s.scrambleMaskBase) return std::nullopt;
    return ScrambleText(shift, *s.scrambleMaskBase, text);
}

std::optional<QString> UnscrambleText(int shift, const QByteArray& scrambled) {
    const vl::win::InstallSettings s = vl::win::LoadInstallSettings();
    if (!s.scrambleMaskBase) return std::nullopt;
    return UnscrambleText(shift, *s.scrambleMaskBase, scrambled);
}

std::optional<int> ScrambleShift() {
    const vl::win::InstallSettings s = vl::win::LoadInstallSettings();
    if (!s.HasScrambler()) return std::nullopt;
    return s.scrambleShift;
}

}  // namespace vl::core
