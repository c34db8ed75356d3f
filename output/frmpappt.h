#pragma once
// The appointment slip: the entry selected in the shown view's grid, printed for the
// patient with the practice's notice (dezazida.ini [General] Notice) under it.

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vl::print {
class VSPrinter;
}

namespace vl::output {

class frmpappt : public QDialog {
    Q_OBJECT

public:
    explicit frmpappt(QWidget* parent = nullptr);
    ~frmpappt() override;

    // Finds the selected entry of the current view and reads the notice. false (after a
    // message) when no entry is selected or it no longer exists.
    bool Load();

    void cmdPrint_Click();

    // The slip of the loaded entry, built into the engine (StartDoc .. EndDoc).
    void BuildSlip(vl::print::VSPrinter& engine) const;

    QLabel* lblAppt = nullptr;
    QLabel* lblNotice = nullptr;
    QLineEdit* txtNotice = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    std::int32_t key_ = 0;
    QString patient_, provider_, date_, time_, location_, text_;
    QString loadedNotice_;
};

// Shows the slip for the selected entry modally (the views' "frmpappt").
void ShowSlipWindow();

}  // namespace vl::output
