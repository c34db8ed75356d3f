#pragma once
// The masked edit: the places of the input mask take the typed characters and its other
// characters stand as written, as in the site's phone mask "(###) ###-####". Mask places,
// the same the phone layout of the look-ups counts: "#" a digit, "A" and "N" a letter or
// digit; every other character (a blank too) is a literal. An empty place shows "_".

#include <QString>
#include <QWidget>

class QLineEdit;

namespace vl::controls {

class ctMEdit : public QWidget {
    Q_OBJECT

public:
    explicit ctMEdit(QWidget* parent = nullptr);

    // The mask; "" takes any text. Changing it keeps the typed characters that fit.
    QString InputMask() const { return mask_; }
    void SetInputMask(const QString& mask);

    // The characters typed into the mask's places, without its literals; "" when nothing
    // was typed. Writing fills the places from the left with the characters of the text
    // that fit them, so both "5551234567" and "(555) 123-4567" fill a phone mask.
    QString Text() const;
    void SetText(const QString& text);
    // The text as shown, literals and empty places included.
    QString FormattedText() const;

    QString Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

    // The Qt input mask for a mask of this kind (exposed for tests).
    static QString QtInputMask(const QString& mask);

signals:
    void Change();

private:
    QLineEdit* edit_ = nullptr;
    QString mask_;
    QString tag_;
};

}  // namespace vl::controls
