#pragma once
// The Ledgora appointment dialog: books a new appointment (one ClientTransactions row) for
// the client picked in the calendar window, or changes a scheduled one, through the Ledgora
// appointment writers.

#include "practice/lgappt.h"

#include <QDialog>
#include <QDate>
#include <cstdint>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vl::controls {
class ctDEdit;
class ctNEdit;
}  // namespace vl::controls

namespace vl::practice {

class frmLGAppts;

class frmLGAppt : public QDialog {
    Q_OBJECT

public:
    explicit frmLGAppt(frmLGAppts& calendar, QWidget* parent = nullptr);

    std::int32_t ApptId = 0;

    // The form's load: lists, then the appointment or the presets of a new one.
    void Load();
    void LoadProviders();
    void LoadTransactions();
    bool LoadAppt(std::int32_t id);
    std::int32_t GetClientStandardCharge(std::int32_t clientId);
    QString GetLGProvider(std::int32_t provId);
    bool ValidateEntries();
    bool SaveLGAppointment();
    bool UpdateAppt(std::int32_t id);
    void CompareVLNoteToLGTrans();
    void cmdOk_Click();
    void cbostatus_Click();

    bool HasLinkedNote = false;
    QDate LoadedDate;
    int LoadedProviderIndex = -1;
    int LoadedChargeIndex = -1;
    // A stored status outside the list, kept unless the user picks one.
    int KeptStatus = -1;
    std::int32_t StoredProvider = 0;
    bool LoadFailed = false;

    QLabel* lblClient = nullptr;
    QLabel* lblstatus = nullptr;
    vl::controls::ctDEdit* txtdate = nullptr;
    vl::controls::ctDEdit* txtstarttime = nullptr;
    vl::controls::ctNEdit* txtduration = nullptr;
    QComboBox* cboProviders = nullptr;
    QComboBox* cboChargetype = nullptr;
    QComboBox* cbostatus = nullptr;
    QPlainTextEdit* txtmemo = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    int StatusToStore() const;
    LGApptValues ValuesToStore() const;
    frmLGAppts& cal_;
};

}  // namespace vl::practice
