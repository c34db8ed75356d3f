// What the list windows share: name boxes that refuse characters or keep to their column's
// length, the main window brought forward, the rights message.
#include "lists/ListsCommon.h"

#include "core/lookups.h"
#include "platform/db/DbError.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QValidator>
#include <QWidget>

namespace vl::lists {

namespace {

class RefusingValidator : public QValidator {
public:
    RefusingValidator(const QString& refused, QObject* parent) : QValidator(parent), refused_(refused) {}
    State validate(QString& input, int& pos) const override {
        QString kept;
        kept.reserve(input.size());
        int newPos = pos;
        for (int i = 0; i < input.size(); ++i) {
            if (refused_.contains(input.at(i))) {
                if (i < pos) --newPos;
                continue;
            }
            kept.append(input.at(i));
        }
        input = kept;
        pos = newPos;
        return Acceptable;
    }

private:
    QString refused_;
};

}  // namespace

void RefuseCharacters(QLineEdit* box, const QString& refused) {
    box->setValidator(new RefusingValidator(refused, box));
}

void LimitToColumn(QLineEdit* box, const QString& table, const QString& column, int fallback) {
    int length = fallback;
    try {
        length = vl::core::TextColumnLength(table, column, fallback, 32767);
    } catch (const vl::db::DbError&) {
        // The list read that follows reports a database that cannot be read.
    }
    box->setMaxLength(length);
}

void BringMainWindowForward() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("mdisched") && w->isVisible()) {
            w->raise();
            w->activateWindow();
            return;
        }
    }
}

void NoPermission() {
    vl::ui::MsgBox(QStringLiteral("You do not have permissions for this function."), vl::ui::vbInformation);
}

bool HasControlCharacters(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127 || c.category() == QChar::Other_Control) return true;
    return false;
}

}  // namespace vl::lists
