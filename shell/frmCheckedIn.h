#pragma once
// The checked-in list: a modeless window of its own (no view child), one instance that
// stays open until the user closes it and reloads every 60 seconds. Its content (the
// arrivals of the day) is supplied by the check-in feature, which registers a subclass.

#include <QWidget>
#include <functional>

class QTimer;

namespace vl::shell {

class frmCheckedIn : public QWidget {
    Q_OBJECT

public:
    static constexpr int kReloadMilliseconds = 60 * 1000;

    explicit frmCheckedIn(QWidget* parent = nullptr);
    ~frmCheckedIn() override;

    // Reloads the list from the database.
    virtual void loadcheckedin() {}

    // The reload timer; it runs while the window is shown.
    QTimer* ReloadTimer() const { return timer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QTimer* timer_ = nullptr;
};

// The check-in feature's window; without one the base window (an empty list) is used.
using CheckedInFactory = std::function<frmCheckedIn*()>;
void RegisterCheckedInList(CheckedInFactory factory);
// Whether the check-in feature has installed its list; without it the commands that show
// the list stay disabled.
bool IsCheckedInListAvailable();
frmCheckedIn* CreateCheckedInList();

// The find-appointments dialog of the toolbar's Find; without one Find stays disabled.
using FindDialogFactory = std::function<class QDialog*(QWidget* parent)>;
void RegisterFindDialog(FindDialogFactory factory);
bool IsFindDialogAvailable();
QDialog* CreateFindDialog(QWidget* parent);

}  // namespace vl::shell
