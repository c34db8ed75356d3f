// The scripted messages, dialogs, menus, launches and clock of one test, and the account of
// what was expected and what came.
#include "testsupport/ScriptedUi.h"

#include "platform/ui/Clock.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace vl::test {

namespace {

// Line breaks are written out as \r and \n, so a failure shows exactly where two texts differ and
// keeps each on one line.
QString Quote(const QString& s) {
    QString q = s;
    q.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n"));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

std::string Describe(const vl::ui::MessageCall& call) {
    return QStringLiteral("message %1, title %2, style %3")
        .arg(Quote(call.text), Quote(call.title))
        .arg(call.style)
        .toStdString();
}

// Accepts the object name, the full class name or the class name without its namespaces: a class
// vl::ui::AboutBox matches "AboutBox" as well as "vl::ui::AboutBox".
bool NameMatches(const QObject* object, const QString& name) {
    if (object->objectName() == name)
        return true;
    const QString cls = QString::fromLatin1(object->metaObject()->className());
    return cls == name || cls.section(QLatin1String("::"), -1) == name;
}

QString NameOf(const QObject* object) {
    return QStringLiteral("%1 (class %2)")
        .arg(Quote(object->objectName()), QString::fromLatin1(object->metaObject()->className()));
}

// The answer a user who wants out would give: Cancel, else No, else the first button.
int SafeAnswer(const vl::ui::MessageCall& call) {
    // The call must offer at least one answer, or first() has nothing to return.
    const QList<int> answers = call.Answers();
    if (answers.contains(vl::ui::vbCancel))
        return vl::ui::vbCancel;
    if (answers.contains(vl::ui::vbNo))
        return vl::ui::vbNo;
    return answers.first();
}

}  // namespace

QString ScriptedUi::Expected::Describe() const {
    switch (kind) {
    case Message:
        // A negative style means that any style is accepted, so it is left out of the text.
        return QStringLiteral("message %1, title %2%3")
            .arg(Quote(text), Quote(title), style < 0 ? QString() : QStringLiteral(", style %1").arg(style));
    case Dialog: return QStringLiteral("dialog %1").arg(Quote(text));
    case Window: return QStringLiteral("window %1").arg(Quote(text));
    case Menu: return QStringLiteral("popup menu, choosing %1").arg(text.isEmpty() ? QStringLiteral("nothing") : Quote(text));
    }
    return QString();
}

ScriptedUi::ScriptedUi()
    : previousScript_(vl::ui::CurrentUiScript()),
      previousLauncher_(vl::ui::CurrentLauncher()),
      previousTitle_(vl::ui::ProgramTitle()) {
    // Replaces the script and launcher in force until the destructor puts the old ones back.
    // Nested objects must therefore be destroyed in reverse order of their making, as locals in a
    // scope are.
    vl::ui::SetUiScript(this);
    vl::ui::SetLauncher(this);
}

ScriptedUi::~ScriptedUi() {
    vl::ui::SetUiScript(previousScript_);
    vl::ui::SetLauncher(previousLauncher_);
    vl::ui::SetProgramTitle(previousTitle_);
    // The function given to SetClock captures this object, so it must not stay in place after it.
    // It is reset only if this object had set it.
    if (clockSet_)
        vl::ui::ResetClock();
    // Whatever is still queued never came, and each such expectation is named in one failure.
    // ADD_FAILURE records it and goes on.
    if (!expected_.empty()) {
        QStringList pending;
        for (const Expected& e : expected_)
            pending << e.Describe();
        ADD_FAILURE() << "Expected but never shown: " << pending.join(QLatin1String("; ")).toStdString();
    }
}

ScriptedUi& ScriptedUi::ExpectMessage(const QString& text, const QString& title, int answer, int style) {
    // Expectations form one queue across all kinds, so messages, dialogs, windows and menus have
    // to come in exactly the order they were announced.
    Expected e{Expected::Message, text, title, answer, style, {}, {}, {}};
    expected_.push_back(std::move(e));
    return *this;
}

ScriptedUi& ScriptedUi::ExpectMessage(const QString& text, const QString& title, int answer,
                                      std::function<void()> whileShown) {
    // A message has no widget to hand over, so the callback travels as a window handler that
    // ignores its argument; OnMessage calls it with null. The -1 accepts any style. whileShown
    // must hold a function, since calling an empty one throws.
    Expected e{Expected::Message, text, title, answer, -1, {}, [whileShown](QWidget*) { whileShown(); }, {}};
    expected_.push_back(std::move(e));
    return *this;
}

ScriptedUi& ScriptedUi::ExpectDialog(const QString& name, std::function<int(QDialog*)> handler) {
    // What the handler returns becomes the result of the modal call; without a handler the dialog
    // counts as rejected.
    Expected e{Expected::Dialog, name, QString(), 0, -1, std::move(handler), {}, {}};
    expected_.push_back(std::move(e));
    return *this;
}

ScriptedUi& ScriptedUi::ExpectWindow(const QString& name, std::function<void(QWidget*)> handler) {
    Expected e{Expected::Window, name, QString(), 0, -1, {}, std::move(handler), {}};
    expected_.push_back(std::move(e));
    return *this;
}

namespace {
// Answers a file dialog as a user would who typed the path and pressed OK.
std::function<int(QDialog*)> AnswerFile(const QString& path) {
    // Runs only when the dialog comes up, long after this function has returned, so the path is
    // captured by value.
    return [path](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        // The dialog was matched by name alone, so its type still has to be checked.
        if (!dialog) {
            ADD_FAILURE() << "Expected a file dialog";
            return int(QDialog::Rejected);
        }
        // An empty path plays the user who cancels.
        if (path.isEmpty()) {
            d->done(QDialog::Rejected);
            return int(QDialog::Rejected);
        }
        const QFileInfo info(path);
        // The folder goes first and the bare name second: /tmp/out/a.txt opens /tmp/out and
        // selects a.txt.
        dialog->setDirectory(info.absolutePath());
        dialog->selectFile(info.fileName());
        // Called through the QDialog pointer, because QFileDialog makes done() protected. Going
        // straight to done() passes by the checks accept() makes, such as the question before
        // overwriting a file.
        d->done(QDialog::Accepted);
        return int(QDialog::Accepted);
    };
}
}  // namespace

ScriptedUi& ScriptedUi::ExpectSaveFile(const QString& path) { return ExpectDialog("SaveFileDialog", AnswerFile(path)); }

ScriptedUi& ScriptedUi::ExpectOpenFile(const QString& path) { return ExpectDialog("OpenFileDialog", AnswerFile(path)); }

ScriptedUi& ScriptedUi::ExpectFont(const QFont& font) {
    return ExpectDialog("QFontDialog", [font](QDialog* d) {
        auto* dialog = qobject_cast<QFontDialog*>(d);
        if (!dialog) {
            ADD_FAILURE() << "Expected a font dialog";
            return int(QDialog::Rejected);
        }
        // Must come before done(), where an accepted font dialog takes its current font as the
        // selected one.
        dialog->setCurrentFont(font);
        d->done(QDialog::Accepted);
        return int(QDialog::Accepted);
    });
}

ScriptedUi& ScriptedUi::ExpectColor(const QColor& color) {
    return ExpectDialog("QColorDialog", [color](QDialog* d) {
        auto* dialog = qobject_cast<QColorDialog*>(d);
        if (!dialog) {
            ADD_FAILURE() << "Expected a colour dialog";
            return int(QDialog::Rejected);
        }
        // An invalid colour plays the user who cancels; the dialog's current colour is then left
        // alone.
        const int result = color.isValid() ? QDialog::Accepted : QDialog::Rejected;
        if (color.isValid())
            dialog->setCurrentColor(color);
        d->done(result);
        return result;
    });
}

namespace {

// The text as a user reads it, without shortcut and mnemonic marks: "&Save\tCtrl+S" gives "Save"
// and "Cut && Paste" gives "Cut & Paste". The doubled ampersand is parked as \x01 while the single
// ones are removed, or it would vanish with them.
QString PlainText(const QAction* action) {
    QString text = action->text().section(QLatin1Char('\t'), 0, 0);
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The action with that name or text, in the menu or its submenus.
QAction* FindItem(QMenu* menu, const QString& item, QList<QMenu*>* path) {
    // On success `path` holds the menus from the outermost down to the one with the item; a menu
    // that leads nowhere takes itself off again before returning null.
    path->append(menu);
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // An entry that opens a submenu is never the answer itself; only what lies inside it is
        // searched. The search goes depth first, so of two items with the same text the earlier
        // one wins.
        if (!action->menu() && (action->objectName() == item || PlainText(action) == item))
            return action;
        if (QMenu* sub = action->menu()) {
            if (QAction* found = FindItem(sub, item, path))
                return found;
        }
    }
    path->removeLast();
    return nullptr;
}

// For failure texts: separators are skipped and submenus nested in brackets, as in "Copy", Paste >
// ["Text" (disabled)].
QStringList ItemList(const QMenu* menu) {
    QStringList items;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (const QMenu* sub = action->menu())
            items << PlainText(action) + " > [" + ItemList(sub).join(", ") + "]";
        else
            items << Quote(PlainText(action)) + (action->isEnabled() ? "" : " (disabled)");
    }
    return items;
}


}  // namespace

ScriptedUi& ScriptedUi::ExpectMenu(const QString& item) {
    // An empty item stands for closing the menu without a choice.
    Expected e{Expected::Menu, item, QString(), 0, -1, {}, {}, {}};
    expected_.push_back(std::move(e));
    return *this;
}

ScriptedUi& ScriptedUi::ExpectMenu(std::function<QAction*(QMenu*)> handler) {
    // The text here serves only for failure messages; OnPopupMenu looks at the handler first and
    // never searches for it.
    Expected e{Expected::Menu, QStringLiteral("(by handler)"), QString(), 0, -1, {}, {}, std::move(handler)};
    expected_.push_back(std::move(e));
    return *this;
}

QAction* ScriptedUi::OnPopupMenu(QMenu* menu) {
    emit menu->aboutToShow();  // menus filled on show get their items now
    // Taken before the handler or the chosen action can change the menu, so a failure lists what
    // was on offer.
    const QString items = ItemList(menu).join(", ");
    // An expectation of another kind stays at the front of the queue, so it can still be met by
    // what comes next.
    if (expected_.empty() || expected_.front().kind != Expected::Menu) {
        ADD_FAILURE() << "Unexpected popup menu " << Quote(menu->objectName()).toStdString() << " with items "
                      << items.toStdString()
                      << (expected_.empty() ? std::string(" (nothing expected)")
                                            : " (expected " + expected_.front().Describe().toStdString() + ")");
        emit menu->aboutToHide();
        return nullptr;
    }
    const Expected e = std::move(expected_.front());
    // Taken off before the handler and the action run, because either may bring up a message or
    // dialog that needs the next expectation at the front.
    expected_.pop_front();
    QAction* chosen = nullptr;
    QList<QMenu*> path;
    if (e.menuHandler) {
        chosen = e.menuHandler(menu);
    } else if (!e.text.isEmpty()) {
        chosen = FindItem(menu, e.text, &path);
        if (!chosen)
            ADD_FAILURE() << "Popup menu has no item " << Quote(e.text).toStdString() << "; items " << items.toStdString();
    }
    // A user could not pick a disabled or hidden item, so it fails the test and is not triggered.
    // This holds for a handler's choice too.
    if (chosen && (!chosen->isEnabled() || !chosen->isVisible())) {
        ADD_FAILURE() << "Popup menu item " << Quote(PlainText(chosen)).toStdString()
                      << (chosen->isEnabled() ? " is hidden" : " is disabled");
        chosen = nullptr;
    }
    // Sent before the action is triggered, so code that tidies up on hide has run by then.
    emit menu->aboutToHide();
    // The menus the action sits in pass its trigger on as their own triggered().
    if (chosen)
        chosen->trigger();
    return chosen;
}

int ScriptedUi::OnMessage(const vl::ui::MessageCall& call) {
    // Recorded whether or not the message was expected.
    messages_.append(call);
    if (expected_.empty() || expected_.front().kind != Expected::Message) {
        ADD_FAILURE() << "Unexpected " << Describe(call)
                      << (expected_.empty() ? std::string(" (nothing expected)")
                                            : " (expected " + expected_.front().Describe().toStdString() + ")");
        // The test has already failed; the answer only lets the program go on by its least
        // committal way, and the queue is left as it was.
        return SafeAnswer(call);
    }
    // A message in the expected place is consumed even when it differs, so the test
    // goes on in step and reports the difference once.
    const Expected e = std::move(expected_.front());
    expected_.pop_front();
    if (e.text != call.text || e.title != call.title || (e.style >= 0 && e.style != call.style))
        ADD_FAILURE() << "Shown " << Describe(call) << "\n  expected " << e.Describe().toStdString();
    // Run after the expectation was removed, so anything it sets off is matched against the next
    // one.
    if (e.windowHandler) e.windowHandler(nullptr);
    return e.answer;
}

int ScriptedUi::OnModal(QDialog* dialog) {
    dialogs_.append(dialog->objectName());
    // Unlike a message, a dialog must match by name before it uses up the expectation. Otherwise
    // it is refused without being shown, and the expectation stays in the queue.
    if (expected_.empty() || expected_.front().kind != Expected::Dialog ||
        !NameMatches(dialog, expected_.front().text)) {
        ADD_FAILURE() << "Unexpected dialog " << NameOf(dialog).toStdString() << ", title "
                      << Quote(dialog->windowTitle()).toStdString()
                      << (expected_.empty() ? std::string(" (nothing expected)")
                                            : " (expected " + expected_.front().Describe().toStdString() + ")");
        return QDialog::Rejected;
    }
    const Expected e = std::move(expected_.front());
    expected_.pop_front();
    // Shown as exec would show it, so the dialog's show-time code runs before the handler.
    QPointer<QDialog> guard(dialog);
    dialog->show();
    // The handler may itself set off messages or further dialogs; these meet the expectations
    // queued after this one.
    const int result = e.dialogHandler ? e.dialogHandler(dialog) : QDialog::Rejected;
    // The handler may have deleted the dialog, which makes the guard null, or closed it through
    // done(). Only one left open is hidden here.
    if (guard && guard->isVisible())
        guard->hide();
    return result;
}

void ScriptedUi::OnModalWidget(QWidget* widget) {
    dialogs_.append(widget->objectName());
    // As with dialogs, a window of another name is not shown and leaves the queue alone.
    if (expected_.empty() || expected_.front().kind != Expected::Window ||
        !NameMatches(widget, expected_.front().text)) {
        ADD_FAILURE() << "Unexpected modal window " << NameOf(widget).toStdString() << ", title "
                      << Quote(widget->windowTitle()).toStdString()
                      << (expected_.empty() ? std::string(" (nothing expected)")
                                            : " (expected " + expected_.front().Describe().toStdString() + ")");
        return;
    }
    const Expected e = std::move(expected_.front());
    expected_.pop_front();
    QPointer<QWidget> guard(widget);
    widget->show();
    if (e.windowHandler)
        e.windowHandler(widget);
    // Guards against a handler that closed or deleted the window itself.
    if (guard && guard->isVisible())
        guard->hide();
}

bool ScriptedUi::Launch(const QString& program, const QStringList& args, QString* error) {
    // No program is started. The call is recorded even when a failure is scripted, so a test can
    // check what would have been launched.
    launches_.append({program, args});
    if (launchError_.isEmpty())
        return true;
    // The caller may pass null when it does not want the text.
    if (error)
        *error = launchError_;
    return false;
}

bool ScriptedUi::Open(const QString& target, QString* error) {
    // Works as Launch does: the target is only recorded, and an empty openError_ means success.
    opened_.append(target);
    if (openError_.isEmpty())
        return true;
    if (error)
        *error = openError_;
    return false;
}

void ScriptedUi::Help(const QString& helpFile, int contextId) { helps_.append({helpFile, contextId}); }

void ScriptedUi::SetNow(const QDateTime& now) {
    now_ = now;
    clockSet_ = true;
    // Reads now_ at every call, so AdvanceClock only has to change the member for the program to
    // see the new time.
    vl::ui::SetClock([this] { return now_; });
}

void ScriptedUi::AdvanceClock(qint64 seconds) {
    // Without an earlier SetNow the clock is first frozen at the real time. From then on it moves
    // only by these calls: 90 seconds after 10:00:00 it reads 10:01:30, however long the test
    // takes.
    if (!clockSet_)
        SetNow(QDateTime::currentDateTime());
    now_ = now_.addSecs(seconds);
}

}  // namespace vl::test
