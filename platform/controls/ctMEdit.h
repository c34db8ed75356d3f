#pragma once
// The masked edit: the places of the input mask take the typed characters and its other
// characters stand as written, as in the site's phone mask "(###) ###-####". Mask places,
// the same the phone layout of the look-ups counts: "#" a digit, "A" and "N" a letter or
// digit; every other character (a blank too) is a literal. An empty place shows "_".

#include <QList>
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

    // How many of the mask's first places an entry must fill (all when -1): a work phone's
    // extension after the number may be shorter or missing.
    int RequiredPlaces() const { return requiredPlaces_; }
    void SetRequiredPlaces(int places) { requiredPlaces_ = places; }
    // Something was typed but a required place is still empty.
    bool IsIncomplete() const;

    QString Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

    // The number of places of a mask (its "#", "A" and "N").
    static int PlaceCount(const QString& mask);

    // The Qt input mask for a mask of this kind (exposed for tests).
    static QString QtInputMask(const QString& mask);

signals:
    void Change();

protected:
    // While a place is empty, a typed, pasted or composed character goes into the first
    // empty place, wherever a click left the cursor: no place is skipped and nothing falls
    // off the end. A whole entry is typed over at the cursor (or a selection replaced) as usual.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool InsertsText(QEvent* event);
    int FirstEmptyPosition() const;

    QLineEdit* edit_ = nullptr;
    QString mask_;
    QString tag_;
    int requiredPlaces_ = -1;
};

// Of the boxes, the first that holds an incomplete entry: the user is told, the box takes
// the focus, and the caller keeps its dialog open. nullptr when every box is whole or empty.
ctMEdit* RefuseIncompleteBox(const QList<ctMEdit*>& boxes);

}  // namespace vl::controls
