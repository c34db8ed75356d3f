// The profile-string text engine of the ini files and the installation settings: lines,
// sections, keys, reading and rewriting.
#include "platform/win/IniCore.h"

#include "platform/win/Windows1252.h"

#include <vector>

namespace vl::win::detail {
namespace {

// The blanks that the profile-string service trims (not the no-break space, which is a
// character of Windows-1252 text).
bool IsBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f' ||
           u == 0x1A || u == 0xFEFF;
}

QString Trim(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.mid(b, e - b).toString();
}

QString Unquote(const QString& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Line {
    qsizetype begin = 0;       // first byte of the line
    qsizetype contentEnd = 0;  // end of the text, before CR LF / LF
    qsizetype end = 0;         // after the line end (== contentEnd for a last line without one)
};

std::vector<Line> SplitLines(const QByteArray& file) {
    std::vector<Line> lines;
    qsizetype pos = 0;
    // A UTF-8 byte order mark is not part of the first line's text.
    if (file.startsWith("\xEF\xBB\xBF")) pos = 3;
    while (pos < file.size()) {
        Line l;
        l.begin = pos;
        qsizetype nl = file.indexOf('\n', pos);
        if (nl < 0) {
            l.contentEnd = l.end = file.size();
        } else {
            l.end = nl + 1;
            l.contentEnd = (nl > pos && file[nl - 1] == '\r') ? nl - 1 : nl;
        }
        lines.push_back(l);
        pos = l.end;
    }
    return lines;
}

enum class Kind { Blank, Comment, Section, Key, Other };

struct Parsed {
    Kind kind = Kind::Blank;
    QString name;   // section or key name, trimmed
    QString value;  // key value, trimmed and unquoted
};

Parsed ParseLine(const QByteArray& file, const Line& l, Codec codec) {
    Parsed p;
    const QString t = Trim(Decode(file.mid(l.begin, l.contentEnd - l.begin), codec));
    if (t.isEmpty()) return p;
    if (t.front() == ';') {
        p.kind = Kind::Comment;
    } else if (t.front() == '[') {
        const qsizetype close = t.indexOf(']');
        if (close < 0) {
            p.kind = Kind::Other;  // not a section header, and no key either
        } else {
            p.kind = Kind::Section;
            p.name = Trim(QStringView(t).mid(1, close - 1));
        }
    } else {
        p.kind = Kind::Key;
        const qsizetype eq = t.indexOf('=');
        if (eq < 0) {
            p.name = t;  // a key without a value
        } else {
            p.name = Trim(QStringView(t).left(eq));
            p.value = Unquote(Trim(QStringView(t).mid(eq + 1)));
        }
    }
    return p;
}

}  // namespace

QString Decode(const QByteArray& bytes, Codec codec) {
    return codec == Codec::Utf8 ? QString::fromUtf8(bytes) : FromWindows1252(bytes);
}

namespace {

// Length of the valid UTF-8 sequence at p (overlong forms, surrogates and code points past
// U+10FFFF are not valid), or 0.
int Utf8SequenceLength(const unsigned char* p, qsizetype left) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    int n = 0;
    char32_t cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07, min = 0x10000;
    else return 0;
    if (left < n) return 0;
    for (int k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// NULs make a third of the file or more, all at even or all at odd places: the wide
// characters of UTF-16 text without its byte order mark.
bool LooksLikeUtf16(const QByteArray& file) {
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < file.size(); ++i)
        if (file[i] == 0) ++(i % 2 ? odd : even);
    return (even + odd) * 3 >= file.size() && (even == 0 || odd == 0);
}

}  // namespace

QString Utf8TextFault(const QByteArray& file) {
    if (file.startsWith("\xFF\xFE") || file.startsWith("\xFE\xFF") || (file.contains('\0') && LooksLikeUtf16(file)))
        return QStringLiteral("is UTF-16 text (line 1)");
    const auto* p = reinterpret_cast<const unsigned char*>(file.constData());
    const qsizetype size = file.size();
    int line = 1;
    for (qsizetype i = 0; i < size;) {
        if (p[i] == 0) return QStringLiteral("holds a NUL byte on line %1").arg(line);
        if (p[i] == '\n') ++line;
        const int n = Utf8SequenceLength(p + i, size - i);
        if (n == 0) return QStringLiteral("holds bytes on line %1 that are not UTF-8 (Windows-1252 text, perhaps)").arg(line);
        i += n;
    }
    return QString();
}

QByteArray Encode(const QString& text, Codec codec) {
    return codec == Codec::Utf8 ? text.toUtf8() : ToWindows1252(text);
}

namespace {
const QByteArray kUtf8Bom("\xEF\xBB\xBF");
}

Codec IniFileCodec(const QByteArray& file) {
    return file.startsWith(kUtf8Bom) ? Codec::Utf8 : Codec::Windows1252;
}

QByteArray IniFileAsUtf8(const QByteArray& file) {
    if (IniFileCodec(file) == Codec::Utf8) return file;
    return kUtf8Bom + FromWindows1252(file).toUtf8();
}

QString IniMapKey(const QString& section, const QString& key) {
    return Trim(section).toLower() + QChar('\n') + Trim(key).toLower();
}

std::optional<QString> FindIniValue(const QByteArray& file, const QString& section,
                                    const QString& key, Codec codec) {
    const QString wantSection = Trim(section), wantKey = Trim(key);
    if (wantSection.isEmpty() || wantKey.isEmpty()) return std::nullopt;
    bool inSection = false, seen = false;
    for (const Line& l : SplitLines(file)) {
        const Parsed p = ParseLine(file, l, codec);
        if (p.kind == Kind::Section) {
            if (seen) return std::nullopt;  // only the first section of that name counts
            inSection = SameName(p.name, wantSection);
            seen = inSection;
        } else if (inSection && p.kind == Kind::Key && SameName(p.name, wantKey)) {
            return p.value;
        }
    }
    return std::nullopt;
}

QMap<QString, QString> ReadAllIniValues(const QByteArray& file, Codec codec) {
    QMap<QString, QString> out;
    QMap<QString, bool> sectionsDone;  // sections whose first occurrence has ended
    QString current;
    bool counting = false;
    for (const Line& l : SplitLines(file)) {
        const Parsed p = ParseLine(file, l, codec);
        if (p.kind == Kind::Section) {
            if (counting) sectionsDone.insert(current.toLower(), true);
            current = p.name;
            counting = !sectionsDone.contains(current.toLower());
        } else if (counting && p.kind == Kind::Key && !p.name.isEmpty()) {
            const QString k = IniMapKey(current, p.name);
            if (!out.contains(k)) out.insert(k, p.value);
        }
    }
    return out;
}

std::optional<QByteArray> SetIniValue(const QByteArray& file, const QString& section,
                                      const QString& key, const QString& value, Codec codec) {
    const QString sec = Trim(section), k = Trim(key);
    auto hasBreak = [](const QString& s) { return s.contains('\r') || s.contains('\n'); };
    if (sec.isEmpty() || k.isEmpty() || sec.contains(']') || hasBreak(sec) || k.contains('=') ||
        hasBreak(k) || k.front() == ';' || k.front() == '[')
        return std::nullopt;

    // A line break cannot be stored in a profile string: a line feed becomes one blank and a
    // carriage return is dropped (CR LF -> one blank).
    QString v = value;
    v.remove('\r');
    v.replace('\n', ' ');

    const QByteArray crlf("\r\n");
    const std::vector<Line> lines = SplitLines(file);
    qsizetype header = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Parsed p = ParseLine(file, lines[i], codec);
        if (p.kind == Kind::Section && SameName(p.name, sec)) {
            header = static_cast<qsizetype>(i);
            break;
        }
    }

    if (header < 0) {  // a new section at the end of the file
        QByteArray out = file;
        if (!out.isEmpty() && out != kUtf8Bom && !out.endsWith('\n')) out += crlf;
        out += Encode(QStringLiteral("[%1]").arg(sec), codec) + crlf;
        out += Encode(k + '=' + v, codec) + crlf;
        return out;
    }

    qsizetype lastKey = header;
    for (size_t i = header + 1; i < lines.size(); ++i) {
        const Parsed p = ParseLine(file, lines[i], codec);
        if (p.kind == Kind::Section) break;
        if (p.kind != Kind::Key) continue;
        if (SameName(p.name, k)) {  // replace this line's text, keep its line end
            QByteArray out = file;
            out.replace(lines[i].begin, lines[i].contentEnd - lines[i].begin,
                        Encode(p.name + '=' + v, codec));
            return out;
        }
        lastKey = static_cast<qsizetype>(i);
    }

    // A new key after the section's last key (or right after its header).
    const Line& after = lines[lastKey];
    QByteArray insert;
    if (after.end == after.contentEnd) insert += crlf;  // last line of the file had no line end
    insert += Encode(k + '=' + v, codec) + crlf;
    QByteArray out = file;
    out.insert(after.end, insert);
    return out;
}

}  // namespace vl::win::detail
