#pragma once
// First free slot of an appointment type: one free stretch of the asked length per
// appointment-type block of a provider, from now on; Go To moves the main window to the
// provider and date of a listed slot.

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vl::controls {
class ctDEdit;
class ctList;
}  // namespace vl::controls

namespace vl::shell {
class ViewHost;
}

namespace vl::rooms {

class frmfirstatype : public QDialog {
    Q_OBJECT

public:
    // host: the main window whose date box and captions Go To moves.
    explicit frmfirstatype(vl::shell::ViewHost* host, QWidget* parent = nullptr);
    ~frmfirstatype() override;

    void loadtypes();
    void loadprovs();
    void cmdsearch_Click();
    void cmdgoto_Click();
    void jumptodate(int row);
    void jumptoclinician(const QString& providerId);

    QComboBox* cboatypes = nullptr;
    QLineEdit* txtlength = nullptr;
    QComboBox* cboProviders = nullptr;
    QStringList List1;  // provider ids beside cboProviders
    QPushButton* cmdsearch = nullptr;
    QPushButton* cmdgoto = nullptr;
    QPushButton* cmdcancel = nullptr;
    vl::controls::ctList* ctList1 = nullptr;

    // The provider the listed slots belong to.
    QString ResultProvider() const { return resultProvider_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateSearchButton();

    vl::shell::ViewHost* host_;
    QString resultProvider_;
    QString resultProviderName_;
    std::vector<QDate> rowDates_;
};

}  // namespace vl::rooms
