#pragma once
// The all-providers view: one day, the main window's date, with one grid column per ticked
// provider of the provider list, the discipline filter and the Go-to box. Grid column c,
// entry c-1 of the hidden List1 (provider id, c as item data) and entry c-1 of cboprovs
// (display name) always name the same provider.

#include "views/multi/MultiDayForm.h"

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace vl::controls {
class ctList;
}

namespace vl::print {
class VSPrinter;
}

namespace vl::views::multi {

class frmall : public MultiDayForm {
    Q_OBJECT

public:
    explicit frmall(vl::shell::ViewHost& host, QWidget* parent = nullptr);
    ~frmall() override;

    // The window's opening; false when the user may not see all providers (told, nothing
    // loaded).
    bool Load();
    // Fills the provider list, the columns and the discipline filter afresh; false when the
    // providers could not be read (told).
    bool LoadProviders();
    void resetcols();
    bool providerchecked(const QString& id) const;
    // Without the providers read, the grid shows the notice and nothing else.
    void loadmdayview() override;
    // The providers again when they could not be read, then the day: a view switch, a date
    // move and the retry after a failed load reload this way.
    void ReloadAll() override;
    void LoadWorkSchedule(const QDate& day);
    void setmenuaccess();

    // Controls' events.
    void cbodisc_Click();
    void ctList1_CheckClick(int row);
    void cmdgo_Click();
    void mnuVDisplay_Click();
    void mnuFSelect_Click();
    void SelColumnChange(int column);

    void printS();
    void SetUpPrint();
    void BuildPrintout(vl::print::VSPrinter& vp);

    // The provider of the column the Go-to box names (id and display name); false when none.
    bool ChosenProvider(QString& id, QString& name) const;
    bool ColumnProvider(QString& id, QString& name) const override { return ChosenProvider(id, name); }
    // Clears the grid's selected time (a cancelled new entry).
    void DropTimeSelection();

    QFrame* SSPanel1 = nullptr;
    QComboBox* cboprovs = nullptr;
    QPushButton* cmdgo = nullptr;
    QLabel* lblfilter = nullptr;
    QComboBox* cbodisc = nullptr;
    vl::controls::ctList* ctList1 = nullptr;
    QListWidget* List1 = nullptr;

    QAction* mnuFLocList = nullptr;
    QAction* mnuFRoom = nullptr;
    QAction* mnuFAct = nullptr;
    QAction* mnuFAtypes = nullptr;
    QAction* mnuFAvail = nullptr;
    QAction* mnuFHoliday = nullptr;
    QAction* mnuFPrint = nullptr;
    QAction* mnuFPOpts = nullptr;

    QMenu* mnuNew = nullptr;
    QAction* mnuPatient = nullptr;
    QAction* mnuSGroup = nullptr;
    QAction* mnuSEvent = nullptr;
    QAction* mnuSAType = nullptr;
    QAction* mnuSAvail = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuAptSlip = nullptr;
    QAction* mnuRepeating = nullptr;
    QAction* mnuasep4 = nullptr;
    QAction* mnuaCheckin = nullptr;
    QAction* mnuAKept = nullptr;
    QAction* mnuAMissed = nullptr;
    QAction* mnuAPCancel = nullptr;
    QAction* mnuTCancel = nullptr;

    QAction* mnuVAct = nullptr;
    QAction* mnuVDisplay = nullptr;


protected:
    QDate DateOfItem(int index) const override;
    QDate DateOfSelection() const override;
    QString ProviderOfColumn(int column) const override;
    QString ProviderNameOfColumn(int column) const override;
    void FollowColumn(int column) override;
    vl::views::HandOver BaseHandOver() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildWindow();
    void BuildMenus();
    void LayOut();
    // The grid column of a provider id (letter case ignored); 0 when it has none.
    int ColumnOfProvider(const QString& id) const;

    bool loading_ = false;
    bool providersRead_ = false;
    QDate shownDate_;
};

}  // namespace vl::views::multi
