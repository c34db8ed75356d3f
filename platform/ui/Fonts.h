#pragma once
// The Windows font family names the programs store (print layouts, preferences, window
// fonts) resolve to fixed faces the setup installs, whatever else a machine carries, so
// that a printout measures the same on every workstation.

#include <QList>
#include <QString>

namespace vl::ui {

struct FontFamilyMapping {
    QString windowsName;
    QString face;
};

// Arial, Times New Roman and Courier New get their metric-compatible faces. The old dialog
// face MS Sans Serif was drawn with Arial's widths, so it takes the same face; Verdana and
// Tahoma take DejaVu Sans, of the same wide humanist design, which every machine of the
// programs has.
const QList<FontFamilyMapping>& WindowsFontFamilies();

// Installs the mapping in the font configuration. Call once in main(), before the
// application object is made.
void MapWindowsFontFamilies();

}  // namespace vl::ui
