// Colour values of the callers to QColor (system colours through the palette), and the
// notice drawn across a grid's body.
#include "platform/controls/grid_Colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <algorithm>

namespace vl::controls {

bool IsSystemColor(qint64 value) {
    const quint32 v = static_cast<quint32>(value);
    return (v & 0xFF000000u) == 0x80000000u;
}

SystemColorRole SystemColorToRole(int index) {
    using P = QPalette;
    switch (index) {
    case 0: return {P::Active, P::Mid};                       // scroll bar
    case 1: return {P::Active, P::Dark};                      // desktop
    case 2: return {P::Active, P::Highlight};                 // active caption
    case 3: return {P::Inactive, P::Highlight};               // inactive caption
    case 4: return {P::Active, P::Window};                    // menu
    case 5: return {P::Active, P::Base};                      // window
    case 6: return {P::Active, P::Shadow};                    // window frame
    case 7: return {P::Active, P::WindowText};                // menu text
    case 8: return {P::Active, P::Text};                      // window text
    case 9: return {P::Active, P::HighlightedText};           // caption text
    case 10: return {P::Active, P::Button};                   // active border
    case 11: return {P::Inactive, P::Button};                 // inactive border
    case 12: return {P::Active, P::Dark};                     // application workspace
    case 13: return {P::Active, P::Highlight};                // highlight
    case 14: return {P::Active, P::HighlightedText};          // highlighted text
    case 15: return {P::Active, P::Button};                   // button face
    case 16: return {P::Active, P::Dark};                     // button shadow
    case 17: return {P::Disabled, P::Text};                   // grey text
    case 18: return {P::Active, P::ButtonText};               // button text
    case 19: return {P::Inactive, P::HighlightedText};        // inactive caption text
    case 20: return {P::Active, P::Light};                    // button highlight
    case 21: return {P::Active, P::Shadow};                   // 3-D dark shadow
    case 22: return {P::Active, P::Midlight};                 // 3-D light
    case 23: return {P::Active, P::ToolTipText};              // info text
    case 24: return {P::Active, P::ToolTipBase};              // info background
    case 26: return {P::Active, P::Link};                     // hot-tracked item
    case 27: return {P::Active, P::Highlight};                // gradient active caption
    case 28: return {P::Inactive, P::Highlight};              // gradient inactive caption
    case 29: return {P::Active, P::Highlight};                // menu highlight
    case 30: return {P::Active, P::Window};                   // menu bar
    default: return {P::Active, P::Button};
    }
}

QColor PaintColor(qint64 value, const QPalette& palette) {
    const quint32 v = static_cast<quint32>(value);
    if (IsSystemColor(value)) {
        const SystemColorRole r = SystemColorToRole(static_cast<int>(v & 0xFFFFFFu));
        return palette.color(r.group, r.role);
    }
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

void PaintNotice(QPainter& p, const QFont& font, const QRect& body, const QString& notice) {
    const QFontMetrics fm(font);
    const QRect want = fm.boundingRect(body.adjusted(20, 0, -20, 0), Qt::AlignCenter | Qt::TextWordWrap, notice);
    const QRect box = want.adjusted(-14, -10, 14, 10).intersected(body);
    const QRect shown(body.center().x() - box.width() / 2, body.top() + std::min(60, body.height() / 4), box.width(),
                      box.height());
    p.save();
    p.setFont(font);
    p.setPen(QPen(QColor(160, 0, 0), 2));
    p.setBrush(QColor(255, 240, 240));
    p.drawRoundedRect(shown, 4, 4);
    p.setPen(QColor(120, 0, 0));
    p.drawText(shown, Qt::AlignCenter | Qt::TextWordWrap, notice);
    p.restore();
}

}  // namespace vl::controls
