#include "editor/frmspatnt.h"

#include "core/dezazida.h"
#include "editor/EditorBoxes.h"
#include "editor/frmnore.h"
#include "editor/patients.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/MsgBox.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::editor {

using vl::core::State;
using namespace vl::ui;

// The rows as read; a cell's text is made when it is shown or asked for.
class PatientListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_.Count();
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : captions_.size(); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return Cell(index.row(), index.column() + 1);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= captions_.size()) return {};
        return captions_.at(section);
    }

    void AddColumn(const QString& caption) {
        beginInsertColumns({}, captions_.size(), captions_.size());
        captions_ << caption;
        endInsertColumns();
    }
    void SetRows(PatientTable rows) {
        beginResetModel();
        rows_ = std::move(rows);
        // The patterns are built once per load.
        pattern_ = PhonePattern();
        workPattern_ = WorkPhonePattern();
        endResetModel();
    }
    int Count() const { return rows_.Count(); }
    QString Cell(int row, int column) const {
        if (row < 0 || row >= Count()) return {};
        auto text = [&](PatientTable::Field f) { return rows_.Text(row, f).toString(); };
        switch (column) {
        case 1: return PatientText(text(PatientTable::LastName), text(PatientTable::FirstName), text(PatientTable::MiddleInit));
        case 2: return text(PatientTable::Acct);
        case 3: return ShownPhone(text(PatientTable::PhoneH), pattern_);
        case 4: return ShownPhone(text(PatientTable::PhoneB), workPattern_);
        case 5: return text(PatientTable::DefaultCpt);
        case 6: return ShownPhone(text(PatientTable::OtherPhone), pattern_);
        case 7: return text(PatientTable::Email);
        default: return {};
        }
    }
    QString Tag(int row) const { return rows_.Text(row, PatientTable::Id).toString(); }

private:
    QStringList captions_;
    PatientTable rows_;
    QString pattern_, workPattern_;
};

PatientList::PatientList(QWidget* parent) : QTableView(parent), model_(new PatientListModel(this)) {
    setModel(model_);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // no row is measured on its own
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QTableView::doubleClicked, this, [this] { emit DblClick(); });
}

void PatientList::AddColumn(const QString& caption, int width) {
    model_->AddColumn(caption);
    setColumnWidth(model_->columnCount() - 1, width);
}

void PatientList::SetRows(PatientTable rows) { model_->SetRows(std::move(rows)); }
int PatientList::ListCount() const { return model_->Count(); }
QString PatientList::CellText(int row, int column) const { return model_->Cell(row, column); }
QString PatientList::RowTag(int row) const { return model_->Tag(row); }

int PatientList::ListIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PatientList::SetListIndex(int row) {
    if (row < 0 || row >= ListCount()) {
        setCurrentIndex({});
        clearSelection();
        return;
    }
    setCurrentIndex(model_->index(row, 0));
}

void PatientList::EnsureVisible(int row) {
    if (row < 0) row = ListIndex();
    if (row >= 0 && row < ListCount()) scrollTo(model_->index(row, 0));
}

frmspatnt::frmspatnt(frmnore* editor, QWidget* parent) : QDialog(parent ? parent : editor), editor_(editor) {
    setObjectName(QStringLiteral("frmspatnt"));
    auto* top = new QVBoxLayout(this);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("Find:"), this));
    txtfind = new QLineEdit(this);
    txtfind->setObjectName(QStringLiteral("txtfind"));
    cmdfind = new QPushButton(QStringLiteral("Find"), this);
    cmdfind->setObjectName(QStringLiteral("cmdfind"));
    cmdfind->setEnabled(false);
    cmdfind->setAutoDefault(false);
    findRow->addWidget(txtfind, 1);
    findRow->addWidget(cmdfind);
    top->addLayout(findRow);
    ctList1 = new PatientList(this);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    top->addWidget(ctList1, 1);
    pnlprogress = new QProgressBar(this);
    pnlprogress->setObjectName(QStringLiteral("pnlprogress"));
    pnlprogress->setRange(0, 100);
    pnlprogress->hide();
    top->addWidget(pnlprogress);
    auto* buttons = new QHBoxLayout;
    cmdselect = new QPushButton(QStringLiteral("&Select"), this);
    cmdselect->setObjectName(QStringLiteral("cmdselect"));
    cmdselect->setAutoDefault(false);
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    cmdcancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(cmdselect);
    buttons->addWidget(cmdcancel);
    top->addLayout(buttons);

    const QString word = State().WordUsage.isEmpty() ? QStringLiteral("Patient") : State().WordUsage;
    for (const auto& [caption, width] : {std::pair{word, 180}, {QStringLiteral("Account"), 80},
                                         {QStringLiteral("Home Phone"), 100}, {QStringLiteral("Work Phone"), 140},
                                         {QStringLiteral("CPT"), 60}, {QStringLiteral("Other Phone"), 100},
                                         {QStringLiteral("EMail"), 140}})
        ctList1->AddColumn(caption, width);
    setWindowTitle(QStringLiteral("Select ") + word);

    connect(txtfind, &QLineEdit::textChanged, this, [this](const QString& t) { cmdfind->setEnabled(!t.isEmpty()); });
    connect(txtfind, &QLineEdit::returnPressed, this, [this] { cmdfind_Click(); });
    connect(cmdfind, &QPushButton::clicked, this, [this] { cmdfind_Click(); });
    connect(cmdselect, &QPushButton::clicked, this, [this] { cmdselect_Click(); });
    connect(ctList1, &PatientList::DblClick, this, [this] { cmdselect_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { reject(); });

    loadpatients();
    NoAutoDefaultButtons(this);
}

void frmspatnt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (State().AllowSizing) vl::controls::EnableFormResize(this);
}

void frmspatnt::loadpatients() {
    BusyPointer busy;
    pnlprogress->setValue(0);
    pnlprogress->show();
    ctList1->SetRows({});
    PatientTable rows;
    try {
        rows = ListPatients();
    } catch (const vl::db::DbError& e) {
        busy.Restore();
        vl::core::ReportDbError(QStringLiteral("Error loading patient list. "), e);
    }
    // The list takes the rows at once; the cells are laid out as they are shown.
    ctList1->SetRows(std::move(rows));
    pnlprogress->setValue(100);
    // Done: an empty bar left standing would look like a load that never started.
    pnlprogress->setValue(0);
    pnlprogress->hide();
}

void frmspatnt::cmdfind_Click() { FindNameInList(ctList1, txtfind->text()); }

void frmspatnt::cmdselect_Click() {
    const int row = ctList1->ListIndex();
    if (row < 0 || !editor_) return;
    frmnore& e = *editor_;
    e.txtpatients->setText(ctList1->CellText(row, 1));
    e.txtpatients->SetTag(ctList1->RowTag(row));
    e.txtaccount->setText(ctList1->CellText(row, 2));
    e.lblHPhone->setText(ctList1->CellText(row, 3));
    e.lblwphone->setText(ctList1->CellText(row, 4));
    e.lblcphone->setText(ctList1->CellText(row, 6));
    e.lblemail->setText(ctList1->CellText(row, 7));
    e.SelectService(ctList1->CellText(row, 5));
    accept();
}

}  // namespace vl::editor
