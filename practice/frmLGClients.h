#pragma once
// The client picker of a new Ledgora appointment: the paired patients of the provider (for
// a user limited to the shown provider's patients) or every active Ledgora client, with a
// type-ahead find box. The chosen client goes into the calendar window.

#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vl::controls {
class ctList;
}

namespace vl::practice {

class frmLGAppts;

class frmLGClients : public QDialog {
    Q_OBJECT

public:
    explicit frmLGClients(frmLGAppts& calendar, QWidget* parent = nullptr);

    std::int32_t SelectedProvId = 0;
    QString PairedProviderId;

    void Load();
    QString GetVLProviderID();
    void LoadClients();
    void cmdOk_Click();
    void cmdCancel_Click();
    // The find box's key release: key code and shift state as the keyboard reports them.
    void txtfind_KeyUp(int keyCode, int shift);

    QLabel* lblProvider = nullptr;
    QLineEdit* txtfind = nullptr;
    vl::controls::ctList* List1 = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmLGAppts& cal_;
};

}  // namespace vl::practice
