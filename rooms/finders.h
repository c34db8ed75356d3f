#pragma once
// The two finders: frmfinda lists the shown provider's entries whose text matches and moves
// the main window's date box to one of them; frmfroom lists room bookings and moves the
// room scheduler to the room and date of one. Both can print their list.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vl::controls {
class ctDEdit;
class ctList;
}  // namespace vl::controls

namespace vl::print {
class VSPrinter;
}

namespace vl::rooms {

class frmrooms;

// Every ";" turned into "|".
QString insertpipes(const QString& text);

class FinderBase : public QDialog {
    Q_OBJECT

public:
    QLabel* Label1 = nullptr;
    QLineEdit* txtfind = nullptr;
    QPushButton* cmdfind = nullptr;
    vl::controls::ctList* ctList1 = nullptr;
    QPushButton* cmdgoto = nullptr;
    QPushButton* cmdprint = nullptr;
    QCheckBox* ckselected = nullptr;
    QPushButton* cmdcancel = nullptr;
    vl::controls::ctDEdit* ctDEdit1 = nullptr;

    virtual void cmdfind_Click() = 0;
    virtual void cmdgoto_Click() = 0;
    void cmdprint_Click();
    // The printout of the list (what Print sends to the printer).
    virtual void BuildPrintout(vl::print::VSPrinter& vp) = 0;

protected:
    FinderBase(const QString& name, const QString& caption, const QString& label, const QStringList& columns,
               QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // A result row, its cells kept apart whatever they hold.
    void AddRow(const QStringList& cells, std::int32_t key);
    // The rows to print as table body rows ("a|b|c;"), each cell without separators.
    QStringList PrintRows() const;
    void NoMatch();
    QString DateText(const QDate& date) const;
    void PrintTable(vl::print::VSPrinter& vp, const QString& format, const QString& header, bool gapAfterRows);

    int columnCount_ = 0;
};

class frmfinda : public FinderBase {
    Q_OBJECT

public:
    // dateBox: the main window's date box, which Go To moves.
    explicit frmfinda(vl::controls::ctDEdit* dateBox, QWidget* parent = nullptr);

    void cmdfind_Click() override;
    void cmdgoto_Click() override;
    void BuildPrintout(vl::print::VSPrinter& vp) override;

private:
    vl::controls::ctDEdit* dateBox_;
};

class frmfroom : public FinderBase {
    Q_OBJECT

public:
    explicit frmfroom(frmrooms* scheduler, QWidget* parent = nullptr);

    void cmdfind_Click() override;
    void cmdgoto_Click() override;
    void BuildPrintout(vl::print::VSPrinter& vp) override;

private:
    frmrooms* scheduler_;
};

}  // namespace vl::rooms
