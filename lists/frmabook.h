#pragma once
// The address book: one group at a time of the signed-in user's personal contacts, the
// practice's patients, its referral sources or its insurance companies, found by the start
// of the name and printed. Personal contacts are also created and edited (in the contact
// editor), deleted and e-mailed. Every change of group reads the group again.

#include "platform/db/Recordset.h"
#include "platform/db/Value.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QToolButton;

namespace vl::controls {
class ctList;
}
namespace vl::print {
class VSPrinter;
}

namespace vl::lists {

class frmabook : public QDialog {
    Q_OBJECT

public:
    explicit frmabook(QWidget* parent = nullptr);
    ~frmabook() override;

    // The groups in the order of the combo.
    enum Group { Personal = 0, Patients = 1, Referrals = 2, Insurers = 3 };

    void cbogroups_Click();
    void Text1_Change();
    void ctList1_DblClick();
    void mnuFNew_Click();
    void mnuFEdit_Click();
    void mnuFDelete_Click();
    void mnuFemail_Click();
    void mnuFPrint_Click();
    void mnuHTopics_Click();

    void enablecmenu(bool flag);
    void loadcontacts();
    void loadpatients();
    void loadref();
    void loadins();
    // The shown list as a document: a paragraph per non-empty cell, a blank line per row.
    void BuildPrintout(vl::print::VSPrinter& engine) const;
    void printlist();
    static QString stripcr(const QString& text);

    // The hand-over to the contact editor (the New button's tag).
    QString HandOverTag() const;

    QComboBox* cbogroups = nullptr;
    QLineEdit* Text1 = nullptr;
    vl::controls::ctList* ctList1 = nullptr;
    QProgressBar* pnlprogress = nullptr;
    std::array<QToolButton*, 6> btn{};  // Print, E-Mail, New, Edit, Delete, Help
    vl::print::VSPrinter* vp = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFNew = nullptr;
    QAction* mnuFEdit = nullptr;
    QAction* mnuFDelete = nullptr;
    QAction* mnuFPrint = nullptr;
    QAction* mnuFemail = nullptr;
    QAction* mnuFExit = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHTopics = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    struct Column {
        const char* caption;
        int width;
    };
    void BuildWindow();
    void SetUpColumns(std::initializer_list<Column> columns);
    void SetProgress(long done, long count);
    void SetContactCommands(bool enabled);
    void SetPrint();
    void OpenContact(const QString& tag);
    void SelectRow(int row);
    QString Phone(const QString& stored, bool extension) const;
    // Runs a loader's query and row builder with the group's failure message.
    void Load(const QString& sql, const std::vector<vl::db::Value>& params, const QString& failure,
              const std::function<void(const vl::db::Recordset&)>& addRow);

    QString phonePattern_;
    int group_ = -1;
};

}  // namespace vl::lists
