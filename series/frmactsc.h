#pragma once
// The activity editor: an activity is one appointments row (clinicianid "~EVT", the activity
// colour) with one AppointmentsEvents row per attending provider. The window creates one
// (GroupEventKey 0) or edits the stored one of GroupEventKey, and lists on request the
// attendees who are busy at the chosen time. It writes through the activity writer.

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vl::controls {
class ctDEdit;
class ctDate;
}  // namespace vl::controls

namespace vl::series {

// The busy list: the attendees found busy, one line per entry found.
class frmeConflict : public QDialog {
    Q_OBJECT
public:
    explicit frmeConflict(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* cmdreschedule = nullptr;
};

class frmactsc : public QDialog {
    Q_OBJECT

public:
    // Loads the window; a new activity starts on `mainDate` (the main window's date).
    explicit frmactsc(const QDate& mainDate, QWidget* parent = nullptr);

    bool ActivityChanged = false;
    bool AttendeesChanged = false;

    void loadevents();
    void loadlocs();
    void loadprovs();
    void LoadGroupEvent();
    bool SaveNewEvent();
    bool SaveUpdateEvent();
    void busySearch();
    // The ticked providers' ids in list order.
    QStringList ListedProviders() const;
    void cmdOk_Click();
    // Focus leaving a name box: a name not on the list is offered for it.
    void AddTypedName(QComboBox* box);
    bool Saved() const { return saved_; }

    QComboBox* cboevents = nullptr;
    QComboBox* cbolocation = nullptr;
    QListWidget* List1 = nullptr;  // attendees (ticked)
    QStringList List2;             // their provider ids, row for row
    vl::controls::ctDEdit* ctDEditComp = nullptr;
    vl::controls::ctDate* ctDateCDrop = nullptr;
    vl::controls::ctDEdit* ctstart = nullptr;
    vl::controls::ctDEdit* ctend = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdcancel = nullptr;
    QPushButton* cmdhelp = nullptr;
    QPushButton* Command1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildWindow();
    bool Missing(const QString& text, const QString& title, QWidget* focus);
    QDate ChosenDate() const;
    // Writes through the activity writer; `failure` leads the message of a failed write.
    bool SaveEvent(const QString& failure);

    std::int32_t key_ = 0;
    bool saved_ = false;
};

}  // namespace vl::series
