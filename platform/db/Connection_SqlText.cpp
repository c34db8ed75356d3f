// What goes into the SQL text itself: `?` markers turned into $n, and the names (tables,
// columns, savepoints) that cannot be parameters, checked or quoted.
#include "platform/db/ConnectionInternal.h"

#include <QRegularExpression>

namespace vl::db {

// Accepts one name or two joined by a single dot: `visits` and `main.visits` pass, while `a.b.c`,
// `1abc` and an empty string do not. CheckedName also refuses the dotted form, since a savepoint
// has no schema.
bool IsPlainIdentifier(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return re.match(s).hasMatch();
}

// Copies the text piece by piece and numbers only the markers outside quotes and comments: `a = ?
// AND b = '?'` becomes `a = $1 AND b = '?'` and returns 1. Exec compares that count with the
// number of values, so a value used twice must be given twice.
int TranslateMarkers(const QString& sql, QString* out) {
    QString r;
    r.reserve(sql.size() + 16);
    int n = 0;
    const int len = sql.size();
    for (int i = 0; i < len; ++i) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {
            // Quoted literal or identifier; a doubled quote stays inside.
            const QChar q = c;
            // Only an E'...' string takes backslash escapes: in E'it\'s ?' the middle quote does
            // not end the string, so the marker stays text. In a plain string the backslash is an
            // ordinary character.
            const bool backslashes = q == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                                     (i < 2 || !sql[i - 2].isLetterOrNumber());
            r += c;
            ++i;
            for (; i < len; ++i) {
                r += sql[i];
                if (backslashes && sql[i] == '\\' && i + 1 < len) {
                    r += sql[++i];
                    continue;
                }
                if (sql[i] == q) {
                    if (i + 1 < len && sql[i + 1] == q) { r += sql[++i]; continue; }
                    break;
                }
            }
        } else if (c == '-' && i + 1 < len && sql[i + 1] == '-') {
            const int end = sql.indexOf('\n', i);
            const int stop = end < 0 ? len : end;
            r += sql.mid(i, stop - i);
            // The loop's own ++i then lands on stop, so the newline is copied in the next round.
            i = stop - 1;
        } else if (c == '/' && i + 1 < len && sql[i + 1] == '*') {
            const int end = sql.indexOf("*/", i + 2);
            const int stop = end < 0 ? len : end + 2;
            r += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == '$') {
            // Dollar quoting: $$...$$ or $tag$...$tag$. A $n parameter is not a tag.
            int j = i + 1;
            while (j < len && (sql[j].isLetterOrNumber() || sql[j] == '_')) ++j;
            const bool tagStartsOk = j == i + 1 || !sql[i + 1].isDigit();
            // After a letter, digit or underscore the $ belongs to a name, as in a$b$, and opens
            // no quote.
            if (j < len && sql[j] == '$' && tagStartsOk && (i == 0 || !(sql[i - 1].isLetterOrNumber() || sql[i - 1] == '_'))) {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = sql.indexOf(tag, j + 1);
                const int stop = end < 0 ? len : end + tag.size();
                r += sql.mid(i, stop - i);
                i = stop - 1;
            } else {
                r += c;
            }
        } else if (c == '?') {
            r += '$';
            r += QString::number(++n);
        } else {
            r += c;
        }
    }
    // A caller that needs only the count may pass null.
    if (out) *out = r;
    return n;
}

QString Connection::QuoteIdentifier(const QString& name) {
    QString q = name;
    q.replace('"', "\"\"");
    // The dot gets no special treatment: a.b comes out as the single name "a.b", not as schema and
    // table.
    return '"' + q + '"';
}

}  // namespace vl::db
