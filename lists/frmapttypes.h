#pragma once
// The appointment types: a name and a colour each. The colour is the type's key in the rest
// of the system (appointments.appointment_type, and ncolor of appointment-type blocks), so a
// recolour moves every entry of the type with it, in one transaction, and two types never
// share a colour.

#include <QDialog>
#include <cstdint>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vl::lists {

// The colour a pick becomes: the status and kind codes of ncolor are shifted off (white to
// 16777214, so the result stays a colour), any other colour stays.
std::int32_t ShiftTypeColor(std::int32_t chosen);

class frmapttypes : public QDialog {
    Q_OBJECT

public:
    explicit frmapttypes(QWidget* parent = nullptr);
    ~frmapttypes() override;

    void loadtypes();
    // Whether entries carry the colour; says so (or that the check failed) when they do.
    bool IsTypeBeingUsed(std::int32_t colour);
    void disablebuttons(bool enabled);

    void cmdadd_Click();
    void cmdedit_Click();
    void cmddelete_Click();
    void cmdsave_Click();
    void cmdcancel_Click();
    void PnlPickColor_Click();
    void txttype_Change();

    // The colour shown in lblcode; none until one is chosen.
    std::optional<std::int32_t> ChosenColor() const { return chosen_; }
    int Mode() const { return mode_; }

    QTableWidget* fg = nullptr;
    QPushButton* cmdadd = nullptr;
    QPushButton* cmdedit = nullptr;
    QPushButton* cmddelete = nullptr;
    QPushButton* cmdclose = nullptr;
    QGroupBox* fracolor = nullptr;
    QLineEdit* txttype = nullptr;
    QLabel* lblcode = nullptr;
    QPushButton* PnlPickColor = nullptr;
    QPushButton* cmdsave = nullptr;
    QPushButton* cmdcancel = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void BuildWindow();
    void ShowColour(std::optional<std::int32_t> colour);
    void MakeCurrent(int row);
    // The other type that already has the colour ("" when none); throws DbError.
    std::optional<QString> ColourOwner(std::int32_t colour, std::int32_t exceptKey);
    bool SaveNew(const QString& name, std::int32_t colour);
    bool SaveEdit(const QString& name, std::int32_t colour);

    int mode_ = 0;  // 1 adding, 2 editing
    int editRow_ = -1;
    std::int32_t editKey_ = 0;
    std::int32_t editColour_ = 0;
    std::optional<std::int32_t> chosen_;
    bool loadFailed_ = false;
};

}  // namespace vl::lists
