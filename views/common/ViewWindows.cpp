#include "views/common/ViewWindows.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace vl::views {

namespace {
QHash<QString, WindowOpener>& Openers() {
    static QHash<QString, WindowOpener> openers;
    return openers;
}
using Watcher = std::pair<QPointer<QObject>, std::function<void()>>;

std::vector<Watcher>& Watchers() {
    static std::vector<Watcher> watchers;
    return watchers;
}

void TellWatchers() {
    auto& all = Watchers();
    std::erase_if(all, [](const Watcher& w) { return w.first.isNull(); });
    // A copy: a watcher may install a window or add a watcher itself.
    const std::vector<Watcher> now = all;
    for (const Watcher& w : now)
        if (!w.first.isNull()) w.second();
}

}  // namespace

void SetDayWindow(const QString& name, WindowOpener opener) {
    if (opener)
        Openers().insert(name, std::move(opener));
    else if (!Openers().remove(name))
        return;
    TellWatchers();
}

void WhenDayWindowsChange(QObject* context, std::function<void()> changed) {
    if (context && changed) Watchers().emplace_back(context, std::move(changed));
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
