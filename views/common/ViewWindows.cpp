#include "views/common/ViewWindows.h"

#include <QHash>

namespace vl::views {

namespace {
QHash<QString, WindowOpener>& Openers() {
    static QHash<QString, WindowOpener> openers;
    return openers;
}
}  // namespace

void SetDayWindow(const QString& name, WindowOpener opener) {
    if (opener)
        Openers().insert(name, std::move(opener));
    else
        Openers().remove(name);
}

bool HasDayWindow(const QString& name) {
    return Openers().contains(name);
}

QString OpenDayWindow(const QString& name, const HandOver& handOver) {
    const auto it = Openers().constFind(name);
    if (it == Openers().constEnd()) return QString();
    // A copy: the window may replace its own opener while it is shown.
    const WindowOpener opener = *it;
    return opener(handOver);
}

}  // namespace vl::views
