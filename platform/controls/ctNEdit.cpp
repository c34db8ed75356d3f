// The number edit: a line edit that takes only a signed decimal number.
#include "platform/controls/ctNEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <cmath>

namespace vl::controls {

namespace {
// Every part is optional so that half-typed entries such as "", "-" and "-." pass the validator
// while the user is still typing.
const QRegularExpression& NumberForm() {
    static const QRegularExpression form(QStringLiteral("-?[0-9]*(\\.[0-9]*)?"));
    return form;
}
}  // namespace

ctNEdit::ctNEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edit"));
    edit_->setAlignment(Qt::AlignRight);
    edit_->setValidator(new QRegularExpressionValidator(NumberForm(), edit_));
    layout->addWidget(edit_);
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    connect(edit_, &QLineEdit::textChanged, this, [this] { emit Change(); });
}

// An entry that matches the form but isn't yet a number, such as "-", fails to convert and reads
// as 0.
double ctNEdit::Value() const {
    bool ok = false;
    const double v = edit_->text().toDouble(&ok);
    return ok ? v : 0.0;
}

// Infinity and NaN become 0. The 1e15 limit keeps the cast within the range of qint64. Fractions
// are rounded to six decimals and lose their trailing zeros: 2.5 goes through "2.500000" to "2.5".
void ctNEdit::SetValue(double value) {
    if (!std::isfinite(value)) value = 0;
    edit_->setText(value == std::floor(value) && std::fabs(value) < 1e15
                       ? QString::number(static_cast<qint64>(value))
                       : QString::number(value, 'f', 6).remove(QRegularExpression(QStringLiteral("0+$"))));
}

QString ctNEdit::Text() const { return edit_->text(); }

void ctNEdit::SetText(const QString& text) {
    // Keep the leading number of the text, as far as it reads as one.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^\\s*(-?[0-9]*(\\.[0-9]*)?)")).match(text);
    // The pattern can match nothing at all, so "abc" empties the box, while " 12.5 kg" leaves
    // "12.5".
    edit_->setText(m.hasMatch() ? m.captured(1) : QString());
}

}  // namespace vl::controls
