#pragma once
// The new-patient dialog: identity, address, phones, primary provider and first contact of a
// person not yet on file, the duplicate-name warning, and the save that writes the patient
// and the first treatment episode in one transaction under a generated, unique id.

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QSet>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vl::controls {
class ctDEdit;
class ctMEdit;
}  // namespace vl::controls

namespace vl::editor {

class frmnewpat : public QDialog {
    Q_OBJECT

public:
    explicit frmnewpat(QWidget* parent = nullptr);
    ~frmnewpat() override;

    // The id of the patient this opening saved; "" when none was saved.
    QString SavedPatientId() const { return savedId_; }

    bool Changed = false;
    bool StayOpen = false;

    void loadprovlist();
    bool IsRequiredFields() const;
    // Whole years from the date of birth to `today`, counted by birthdays (someone born on
    // 29 February has a birthday on 1 March in other years).
    static int CalcAge(const QDate& birth, const QDate& today);
    static bool dupname(const QString& lastName, const QString& firstName);
    // A prefix-plus-number id (number from lowest to highest) that no patient holds, letter
    // case not counting, and not in `taken`; "" when 200 draws found none or the table could
    // not be read.
    static QString GenerateUniqueID(const QString& table, qint64 lowest, qint64 highest, const QString& prefix,
                                    const QSet<QString>& taken = {});
    void savenewpatient();

    void cmdOk_Click();
    void cmdcancel_Click();
    void txtdob_Done();
    void RequiredFieldGate();

    // Controls (object names as the members).
    QLineEdit* txtlname = nullptr;
    QLineEdit* txtfname = nullptr;
    QLineEdit* txtmi = nullptr;
    QLineEdit* txtsal = nullptr;
    vl::controls::ctDEdit* txtdob = nullptr;
    QLabel* lblage = nullptr;
    QComboBox* cbosex = nullptr;
    QLineEdit* txtid = nullptr;
    QLineEdit* txtaddress = nullptr;
    QLineEdit* txtcity = nullptr;
    QLineEdit* txtstate = nullptr;
    QLineEdit* txtzip = nullptr;
    vl::controls::ctMEdit* txthphone = nullptr;
    vl::controls::ctMEdit* txtwphone = nullptr;
    QComboBox* cboprovider = nullptr;
    QStringList lstproviders;
    vl::controls::ctDEdit* txtdic = nullptr;
    QCheckBox* ckactive = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdcancel = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWindow();
    bool WritePatient(const QString& firstId);

    QString savedId_;
    bool closing_ = false;
};

}  // namespace vl::editor
