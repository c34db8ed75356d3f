#pragma once
// The electronic signature of a note: the signed-in user confirms with the password (its
// scrambled form is compared with the stored one), and the signature page's text that the
// web signature page saved as my.sig in the scratch folder is imported with the signature
// and the file deleted.

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vl::notes {

// ScratchFolder/my.sig.
QString SignaturePagePath();

class frmesign : public QDialog {
    Q_OBJECT

public:
    explicit frmesign(std::int32_t noteId, QWidget* parent = nullptr);

    // false (after a message) when nothing was signed; the dialog then stays open.
    bool cmdSign_Click();
    void cmdPage_Click();
    QString SignedName() const { return signedName_; }

    QLabel* lblUser = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLabel* lblPage = nullptr;
    QPushButton* cmdPage = nullptr;
    QPushButton* cmdSign = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    std::int32_t noteId_ = 0;
    QString signedName_;
};

}  // namespace vl::notes
