#pragma once
// The Ledgora event dialog: a named block of time of one or more Ledgora providers, or of
// all of them, created, changed or deleted in one transaction each.

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vl::controls {
class ctDEdit;
class ctNEdit;
}  // namespace vl::controls

namespace vl::practice {

class frmLGAppts;

class frmLGEvents : public QDialog {
    Q_OBJECT

public:
    explicit frmLGEvents(frmLGAppts& calendar, QWidget* parent = nullptr);

    std::int32_t EventId = 0;

    void Load();
    void LoadProviders();
    bool LoadEvent();
    bool SaveLGEvent();
    bool UpdateEvent();
    bool DeleteEvent();
    void cmdOk_Click();
    void cmdDeleteevent_Click();
    void ckAllProviders_Click();

    bool LoadFailed = false;

    QLineEdit* txtevent = nullptr;
    vl::controls::ctDEdit* txtdate = nullptr;
    vl::controls::ctDEdit* txtstarttime = nullptr;
    vl::controls::ctNEdit* txtduration = nullptr;
    QCheckBox* ckallday = nullptr;
    QCheckBox* ckAllProviders = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdDeleteevent = nullptr;

private:
    void TickProvider(std::int32_t provId);
    QList<std::int32_t> Ticked() const;
    QList<std::int32_t> Listed() const;
    frmLGAppts& cal_;
};

}  // namespace vl::practice
