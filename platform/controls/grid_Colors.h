#pragma once
// Colour values as the calendar callers hand them over: blue-green-red integers
// (0x00BBGGRR), and from 0x80000000 up the index of a system colour. An item's colour
// is also the code of the entry's status, so the grids keep the value as given and only
// turn it into a QColor when they paint.

#include <QColor>
#include <QPalette>

class QFont;
class QPainter;
class QRect;
class QString;

namespace vl::controls {

// The system colour indexes the callers use by number.
inline constexpr qint64 kSysWindow = 0x80000005;      // window background
inline constexpr qint64 kSysWindowText = 0x80000008;  // window text
inline constexpr qint64 kSysHighlight = 0x8000000D;
inline constexpr qint64 kSysButtonFace = 0x8000000F;
inline constexpr qint64 kSysInfoBack = 0x80000018;    // tool-tip background

// True when the value names a system colour rather than giving one.
bool IsSystemColor(qint64 value);

// The colour to paint for a value. Plain values are read as 0x00BBGGRR; bits above the
// lowest 24 are ignored (the Tentative status code carries some). A system colour takes
// the matching role of the palette given.
QColor PaintColor(qint64 value, const QPalette& palette);

// The palette group and role a system colour index stands for (exposed for tests).
struct SystemColorRole {
    QPalette::ColorGroup group = QPalette::Active;
    QPalette::ColorRole role = QPalette::Button;
};
SystemColorRole SystemColorToRole(int index);

// A grid's notice (a load that failed): a boxed text near the top of the body.
void PaintNotice(QPainter& painter, const QFont& font, const QRect& body, const QString& notice);

}  // namespace vl::controls
