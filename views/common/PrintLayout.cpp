// Reading the print-layout keys of the configuration file, and a printout run with the
// patients' names blanked on the grid.
#include "views/common/PrintLayout.h"

#include "core/dezazida.h"
#include "platform/controls/grid_Core.h"
#include "platform/win/ProfileString.h"

#include <QList>
#include <QPair>
#include <algorithm>

namespace vl::views {

namespace {

// "10.5pt" gives 10.5. Text with no leading number gives 0, and so does "1.2.3", whose collected
// part is not a valid number. A minus sign counts only in first place.
double LeadingNumber(const QString& text) {
    int n = 0;
    while (n < text.size() && (text[n].isDigit() || text[n] == QLatin1Char('.') || (n == 0 && text[n] == QLatin1Char('-')))) ++n;
    return text.left(n).toDouble();
}

// "true" and "-1" count as set. "Yes" and "1.5" do not, since neither converts to an integer.
bool Flag(const QString& text) {
    return text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || text.toInt() != 0;
}

}  // namespace

PrintLayout ReadPrintLayout(const QString& ini) {
    auto key = [&](const char* name) {
        return vl::win::ReadIniString(ini, QStringLiteral("PrintLayout"), QString::fromLatin1(name));
    };
    auto font = [&](const char* name, const char* bold, const char* size, const char* italic) {
        const QString family = key(name);
        QFont f(family.isEmpty() ? QStringLiteral("Arial") : family);
        f.setBold(Flag(key(bold)));
        const QString points = key(size);
        // The floor of 1 is needed because Qt accepts only point sizes above 0; a stored "0" or
        // unreadable text becomes 1, while an empty key gives 10.
        f.setPointSizeF(points.isEmpty() ? 10.0 : std::max(1.0, LeadingNumber(points)));
        f.setItalic(Flag(key(italic)));
        return f;
    };
    PrintLayout l;
    l.titleAlign = static_cast<int>(LeadingNumber(key("TitleAlign")));
    l.timeUnits = static_cast<int>(LeadingNumber(key("TimeUnits")));
    l.titleFont = font("TitleFont", "TitleFontBold", "TitleFontSize", "TitleFontItalic");
    l.timeFont = font("TimeFont", "TimeFontBold", "TimeFontSize", "TimeFontItalic");
    // Read as a number, not through Flag, so "True" gives 0 here and leaves weekends off.
    l.weekends = static_cast<int>(LeadingNumber(key("PrintWeekends"))) == 1;
    l.taskbar = key("Taskbar") == QStringLiteral("Y");
    const QString cols = key("AllViewCols");
    // Never below 1: a stored "0" or text without a number gives one column.
    l.allViewCols = cols.isEmpty() ? 5 : std::max(1, static_cast<int>(LeadingNumber(cols)));
    return l;
}

void WithPatientNamesBlanked(vl::controls::GridCore& g, const std::function<bool(int)>& isPatient,
                             const std::function<void()>& work) {
    // The destructor does the restoring, so the guard must exist before the first text is blanked.
    // An exception from isPatient then also brings back the texts already taken.
    struct Blanked {
        vl::controls::GridCore& g;
        QList<QPair<int, QString>> texts;
        ~Blanked() {
            for (const auto& [i, text] : texts) g.SetItemText(i, text);
        }
    } blanked{g, {}};
    if (vl::core::State().HidePatientNames) {
        for (int i = 1; i <= g.ItemCount(); ++i) {
            if (!g.ItemExists(i) || !isPatient(i)) continue;
            // The text is saved before it is cleared. It goes back by item number, so work must
            // not remove or renumber items.
            blanked.texts.append({i, g.ItemText(i)});
            g.SetItemText(i, QString());
        }
    }
    // When names are not hidden the list is empty, and the grid is neither changed here nor
    // written to afterwards.
    work();
}

}  // namespace vl::views
