#pragma once
// The appointment editor: one modal window for a patient appointment, an activity without
// attendees, an availability block and an appointment-type block (EditorEntryKind 1 to 4).
// The calling view sets EditorEntryKind, NewApptMode and EditApptKey, creates the window
// (which loads it), presets date and times for a new entry, shows it modally and releases it.
//
// What counts as a change is what differs from the window as it stood after its load and
// the caller's presets; a new entry always counts as changed.

#include "editor/editordb.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vl::controls {
class ctDEdit;
class ctList;
}  // namespace vl::controls

namespace vl::editor {

class TagLineEdit;

class frmnore : public QDialog {
    Q_OBJECT

public:
    explicit frmnore(QWidget* parent = nullptr);
    ~frmnore() override;

    // What a calling view writes for a new entry after the load: the date and the selected
    // times (minutes). The end never goes past 1440.
    void Preset(const QDate& date, int start, int end);

    // Roads of the calling views that are not part of the editor: the provider an entry is
    // saved for in the all-providers view (id and display name), what Cancel of a new entry
    // clears in the calling view's grid, and the room browser. A view installs them.
    struct Roads {
        std::function<bool(QString& id, QString& name)> columnProvider;  // view 4
        std::function<void(int view)> dropTimeSelection;
        std::function<void(frmnore&)> roomBrowser;
    };
    static void SetRoads(Roads roads);
    static const Roads& CurrentRoads();

    // The window's own state.
    bool DataChanged() const;
    bool LoadFailed() const { return loadFailed_; }
    // True once OK has written the entry.
    bool Saved() const { return saved_; }
    std::int32_t SavedKey() const { return savedKey_; }
    int HelpContextId() const { return helpContext_; }
    QString WhenAtOpening;
    bool LocationTyped = false;
    bool ListNameTyped = false;
    // The last patient look-up failed (the database): the typed name is neither found nor
    // known to be missing.
    bool PatientLookupFailed = false;
    // The address the reminder box found when it was ticked.
    QString EmailAddressHeld;

    // Operations.
    void LoadAppointment();
    static bool GetAlarmStatus(const QString& providerId);
    static std::int16_t GetAlarmTime(const QString& providerId);
    static std::int32_t GetSelectedApptKey(int view);
    void SetApptType(std::int32_t key);
    bool saveappt(std::int32_t key, const QString& providerId, const QString& providerName);
    void SendEmail(const QString& address, const QString& patientText, const QString& therapist,
                   const QString& dateText, const QString& timeText);
    void LookupPatient(std::int16_t& keyAscii);
    void AddNewPatient();
    // Chooses the first service whose text begins with the code (none for ""), with the
    // service's own effect on the end time.
    void SelectService(const QString& code);

    // Handlers.
    void cmdOk_Click();
    void cmdcancel_Click();
    void cmdhelp_Click();
    void cmdrooms_Click();
    void cmdPatientList_Click();
    void cmdnewpat_Click();
    void cmdfind_Click();
    void ctList1_Click();
    void ckemail_Click();
    void SSCheck1_Click();
    // A service picked by the user also moves on to the end box.
    void cbocpt_Click(int index, bool byUser = true);
    void cbocats_Click(int index);
    void txtpatients_LostFocus();
    void cbostatus_LostFocus();
    void TypedNameLostFocus(QComboBox* box);
    void DateSpin(int direction);
    void TimeSpin(vl::controls::ctDEdit* box, int direction);

    // Controls (object names as the members).
    std::array<QGroupBox*, 4> fraappttype{};
    QLabel* lblpatient = nullptr;
    TagLineEdit* txtpatients = nullptr;
    QPushButton* cmdPatientList = nullptr;
    QLabel* lblacct = nullptr;
    QLineEdit* txtaccount = nullptr;
    QLabel* lblHPhone = nullptr;
    QLabel* lblwphone = nullptr;
    QLabel* lblcphone = nullptr;
    QLabel* lblemail = nullptr;
    QComboBox* cbostatus = nullptr;
    QComboBox* cbocpt = nullptr;
    QComboBox* cboapttype = nullptr;
    QCheckBox* ckemail = nullptr;
    QComboBox* cboevents = nullptr;
    QComboBox* cboavail = nullptr;
    QComboBox* cbocats = nullptr;
    QLabel* lblaptcolor = nullptr;
    QGroupBox* fraWhen = nullptr;
    QLabel* lbldate = nullptr;
    vl::controls::ctDEdit* ctedate = nullptr;
    vl::controls::ctDEdit* ctstart = nullptr;
    vl::controls::ctDEdit* ctend = nullptr;
    QCheckBox* SSCheck1 = nullptr;
    QGroupBox* fraLocation = nullptr;
    QComboBox* cbolocation = nullptr;
    QGroupBox* fraRoom = nullptr;
    QComboBox* cborooms = nullptr;
    QPushButton* cmdrooms = nullptr;
    QGroupBox* fraNote = nullptr;
    QPlainTextEdit* txtnotes = nullptr;
    QCheckBox* ckAlarm = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdcancel = nullptr;
    QPushButton* cmdhelp = nullptr;
    QPushButton* cmdnewpat = nullptr;
    QLabel* lblcreated = nullptr;
    QLabel* lblmodified = nullptr;
    QFrame* pnlpatlist = nullptr;
    QLineEdit* txtfind = nullptr;
    QPushButton* cmdfind = nullptr;
    vl::controls::ctList* ctList1 = nullptr;

    // The colour the swatch shows (the chosen block category's); -1 none.
    qint64 SwatchColor() const { return swatchColor_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // Escape and the close box cancel, as the Cancel button does.
    void reject() override { cmdcancel_Click(); }

private:
    void BuildWindow();
    void Load();
    void loadsesstypes();
    void loadlocs();
    void loadroomslist();
    void loadcats();
    void loadevents();
    void loadavail();
    void LoadFailure(const QString& context, const vl::db::DbError& error);
    vl::db::Recordset LoadQuery(const QString& sql, const vl::db::Params& params = {});
    void SetSwatch(qint64 color);
    void ClearPatientFields();
    void ChoosePatient(const QString& text, const QString& id, const QString& acct, const QString& hphone,
                       const QString& wphone, const QString& cphone, const QString& email, const QString& cpt);
    void KeepUnlistedItem(QComboBox* box, qint64 data);
    QString Snapshot() const;
    // Every column OK writes, as the window stands (stamps aside).
    EntryColumns BuildColumns(const QString& providerId) const;
    qint64 ChosenRoom() const;  // -1 none
    // A field's value as the user reads it, for the question about another user's change.
    QString FieldText(const QString& field, const EntryColumns& cols) const;
    void TakeSnapshot();
    QString CurrentProvider(QString* name) const;
    QString EntryText() const;
    bool ReminderWanted();

    QString snapshot_;
    EntryColumns openedColumns_;
    qint64 openedRoom_ = -1;
    QHash<QString, vl::db::Value> loadedRow_;
    bool snapshotTaken_ = false;
    bool loadFailed_ = false;
    bool lostAtLoad_ = false;
    bool saved_ = false;
    std::int32_t savedKey_ = 0;
    int helpContext_ = 0;
    qint64 swatchColor_ = -1;
    bool loading_ = false;
    bool isNew_ = false;
};

}  // namespace vl::editor
