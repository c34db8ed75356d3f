#include "platform/controls/ctMEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace vl::controls {

namespace {

constexpr QChar kBlank = QLatin1Char('_');

bool IsPlace(QChar c) {
    return c == QLatin1Char('#') || c == QLatin1Char('A') || c == QLatin1Char('N');
}

bool Fits(QChar place, QChar c) {
    return place == QLatin1Char('#') ? c.isDigit() : c.isLetterOrNumber();
}

}  // namespace

QString ctMEdit::QtInputMask(const QString& mask) {
    if (mask.isEmpty()) return QString();
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\");
    QString qt;
    for (QChar c : mask) {
        switch (c.unicode()) {
        case '#': qt += QLatin1Char('0'); break;
        case 'A':
        case 'N': qt += QLatin1Char('n'); break;
        default:
            if (special.contains(c)) qt += QLatin1Char('\\');
            qt += c;
        }
    }
    return qt + QLatin1Char(';') + kBlank;
}

ctMEdit::ctMEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edit"));
    layout->addWidget(edit_);
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    connect(edit_, &QLineEdit::textChanged, this, [this] { emit Change(); });
}

void ctMEdit::SetInputMask(const QString& mask) {
    const QString typed = Text();
    mask_ = mask;
    edit_->setInputMask(QtInputMask(mask));
    SetText(typed);
}

QString ctMEdit::Text() const {
    const QString shown = edit_->displayText();
    if (mask_.isEmpty()) return edit_->text();
    QString typed;
    for (int i = 0; i < mask_.size() && i < shown.size(); ++i)
        if (IsPlace(mask_[i]) && shown[i] != kBlank && shown[i] != QLatin1Char(' '))
            typed += shown[i];
    return typed;
}

QString ctMEdit::FormattedText() const { return edit_->displayText(); }

void ctMEdit::SetText(const QString& text) {
    if (mask_.isEmpty()) {
        edit_->setText(text);
        return;
    }
    QString shown;
    int next = 0;
    for (QChar place : mask_) {
        if (!IsPlace(place)) {
            shown += place;
            continue;
        }
        while (next < text.size() && !Fits(place, text[next])) ++next;
        shown += next < text.size() ? text[next++] : kBlank;
    }
    edit_->setText(shown);
}

}  // namespace vl::controls
