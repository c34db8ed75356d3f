#pragma once
// The sign-in dialog: checks a product user ID and password against that user's row of
// passwords when Ok is pressed, refuses inactive users and users without scheduler
// rights, fills the signed-in user's identity and rights, and remembers the user ID (and,
// where the site allows it, the password in the protected form) in veltrane.ini.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vl::shell {

class frmvlspl : public QDialog {
    Q_OBJECT

public:
    explicit frmvlspl(QWidget* parent = nullptr);

    QLabel* Picture2 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtuid = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtpassword = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdcancel = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;

    // The site's remember switch as read when the dialog opened.
    bool RememberPassword() const { return remember_; }

    // The key filters of the two boxes (a character code; true when it is kept).
    static bool UserIdKeyAllowed(QChar c);
    static bool PasswordKeyAllowed(QChar c);

    void cmdOk_Click();
    void cmdcancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void UpdateOk();
    void Refuse(const QString& text, const QString& title);

    bool remember_ = false;
};

}  // namespace vl::shell
