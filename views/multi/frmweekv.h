#pragma once
// The week view: the shown provider's entries across one week in the grid ctMDay1, one
// column per day, with the week view's File, Appointments, Reports, View and Help menus.
// It keeps no data of its own: loadmdayview reads the whole week again.

#include "views/multi/MultiDayForm.h"

class QMenu;

namespace vl::print {
class VSPrinter;
}

namespace vl::views::multi {

class frmweekv : public MultiDayForm, public vl::views::ListAndReportMenus {
    Q_OBJECT

public:
    explicit frmweekv(vl::shell::ViewHost& host, QWidget* parent = nullptr);
    ~frmweekv() override;

    // The window's opening: grid set-up from the state, the first load, menu access.
    void Load();
    void loadmdayview() override;
    // Shades one day outside the shown provider's working hours (its own read).
    void LoadWorkSchedule(const QDate& day);
    static QString getmonth(int month);
    void setmenuaccess();

    void printS();
    // printS without the printer: the grid's print settings as printS sets them.
    void SetUpPrint();
    void BuildPrintout(vl::print::VSPrinter& vp);
    void RestoreAfterPrint();

    // The week's HTML export adds an entry's service (the first "|"-field of note) as a row
    // under the entry's row in vp's table: empty first two cells, the service in the third.
    // An empty note or service adds nothing.
    void AddCPTCode(const QString& tableFormat, const QString& note, bool shade);

    // Commands of the week view alone.
    void mnuANote_Click() { SessionNote(); }
    void mnuFSelect_Click();

    QMenu* mnuFExport = nullptr;
    QAction* mnuFExportHTML = nullptr;
    QAction* mnuFExportiCal = nullptr;
    QAction* mnuFPrintS = nullptr;
    QAction* mnuFPOpts = nullptr;

    QMenu* mnuANew = nullptr;
    QAction* mnuANewPat = nullptr;
    QAction* mnuASGroup = nullptr;
    QAction* mnuANewEvent = nullptr;
    QAction* mnuASCat = nullptr;
    QAction* mnuANAvail = nullptr;
    QAction* mnuAEdit = nullptr;
    QAction* mnuADelete = nullptr;
    QAction* mnuAsep1 = nullptr;
    QAction* mnuFPAppoint = nullptr;
    QAction* mnuAFind = nullptr;
    QMenu* mnuASearch = nullptr;
    QAction* mnuASearchbyOpening = nullptr;
    QAction* mnuASearchbyApptType = nullptr;
    QAction* mnuARepeat = nullptr;
    QAction* mnuANote = nullptr;
    QAction* mnuasep4 = nullptr;
    QAction* mnuAcheckedin = nullptr;
    QAction* mnuAKept = nullptr;
    QAction* mnuAMissed = nullptr;
    QAction* mnuAPCancel = nullptr;
    QAction* mnuATCancel = nullptr;


    QAction* mnuVAct = nullptr;
    QAction* mnuCheckediN = nullptr;

    // The print engine the week's HTML export fills (never shown).
    vl::print::VSPrinter* vp = nullptr;


protected:
    QDate DateOfItem(int index) const override;
    QDate DateOfSelection() const override;

private:
    void BuildMenus();
    void ExtendShownRange(int earliestStart, int latestEnd);
};

}  // namespace vl::views::multi
