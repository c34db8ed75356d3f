// The table of installed windows: who opens each by name, who is told of a change, and the
// menu items that follow it (enabled only while their window is there and their rule allows).
#include "views/common/ViewWindows.h"

#include <QAction>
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

void MarkShownView(QAction* item) {
    item->setCheckable(true);
    item->setChecked(true);
    QObject::connect(item, &QAction::toggled, item, [item](bool on) {
        if (!on) item->setChecked(true);
    });
}

void NeedsWindow(QAction* item, const char* window) {
    item->setProperty("vlWindow", QString::fromLatin1(window));
}

namespace {
bool WindowThere(const QAction* item) {
    const QString w = item->property("vlWindow").toString();
    return w.isEmpty() || HasDayWindow(w);
}

void SetWindowItems(QObject* owner) {
    for (QAction* a : owner->findChildren<QAction*>()) {
        if (a->property("vlWindow").toString().isEmpty()) continue;
        const QVariant rule = a->property("vlRule");
        a->setEnabled((!rule.isValid() || rule.toBool()) && WindowThere(a));
    }
}
}  // namespace

void EnableItem(QAction* item, bool on) {
    if (!item) return;
    item->setProperty("vlRule", on);
    item->setEnabled(on && WindowThere(item));
}

void FollowWindowTable(QObject* owner) {
    SetWindowItems(owner);
    WhenDayWindowsChange(owner, [owner] { SetWindowItems(owner); });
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
