#pragma once
// The contact editor ("Contact Information"): one personal contact of the signed-in user,
// a row of ContactList. The address book hands over the contact's key: above 0 edits that
// contact, 0 or less makes a new one. OK writes only when a box has changed; a failed
// write keeps the dialog open with the input.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace vl::controls {
class ctMEdit;
}

namespace vl::lists {

class frmcontact : public QDialog {
    Q_OBJECT

public:
    // `handOver` reads the key the address book handed over (its New button's tag); it is
    // read when the dialog opens and again at OK.
    explicit frmcontact(std::function<QString()> handOver, QWidget* parent = nullptr);
    ~frmcontact() override;

    bool DataChanged() const { return datachanged_; }

    void loadcontact(std::int32_t key);
    bool savecontacts();
    bool updatecontact(std::int32_t key);

    void cmdOk_Click();
    void SSRibbon1_Click();
    void SSRibbon2_Click();

    QLineEdit* txtco = nullptr;
    QLineEdit* txtfname = nullptr;
    QLineEdit* txtlname = nullptr;
    QLineEdit* txtmi = nullptr;
    QLineEdit* txttitle = nullptr;
    QLineEdit* txtdept = nullptr;
    QLineEdit* txtaddress = nullptr;
    QLineEdit* txtcity = nullptr;
    QLineEdit* txtstate = nullptr;
    QLineEdit* txtzip = nullptr;
    vl::controls::ctMEdit* txthphone = nullptr;
    vl::controls::ctMEdit* txtwphone = nullptr;
    vl::controls::ctMEdit* txtfax = nullptr;
    vl::controls::ctMEdit* txtmphone = nullptr;
    vl::controls::ctMEdit* txtpager = nullptr;
    QLineEdit* txtemail = nullptr;
    QPlainTextEdit* txtnotes = nullptr;
    QStackedWidget* pnlcontact = nullptr;
    QPushButton* SSRibbon1 = nullptr;
    QPushButton* SSRibbon2 = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdcancel = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void BuildWindow();
    std::int32_t HandOverKey() const;
    void ShowPage(int page);
    // The seventeen values in the order of ContactList's columns below.
    std::vector<QString> Values() const;

    std::function<QString()> handOver_;
    bool datachanged_ = false;
};

}  // namespace vl::lists
