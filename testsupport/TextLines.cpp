// Finding the line of a text that holds all the given parts.
#include "testsupport/TextLines.h"

namespace vl::test {

QString LineWith(const QString& text, const QStringList& parts) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        qsizetype at = 0;
        bool all = true;
        for (const QString& p : parts) {
            at = line.indexOf(p, at);
            if (at < 0) {
                all = false;
                break;
            }
            at += p.size();
        }
        if (all) return line;
    }
    return QString();
}

}  // namespace vl::test
