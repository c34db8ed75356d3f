// The patient search window: its patient list filled on a background thread, finding by a
// part of the name, and Select.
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

#include <libpq-fe.h>

#include <map>
#include <mutex>
#include <optional>
#include <thread>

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
        auto text = [&](PatientTable::Field f) { return rows_.Text(row, f); };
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
    QString Tag(int row) const { return rows_.Text(row, PatientTable::Id); }
    // True when the rows shown are the first rows of `all` and the rest could be added below.
    bool Extends(const PatientTable& all) const {
        if (all.Count() < Count()) return false;
        for (int row = 0; row < Count(); ++row)
            if (rows_.Text(row, PatientTable::Id) != all.Text(row, PatientTable::Id)) return false;
        return true;
    }
    void AppendRest(PatientTable all) {
        const int shown = Count();
        if (all.Count() > shown) beginInsertRows({}, shown, all.Count() - 1);
        rows_ = std::move(all);
        if (Count() > shown) endInsertRows();
        // The rows shown may have been changed meanwhile: they are shown as read now.
        if (shown > 0) emit dataChanged(index(0, 0), index(shown - 1, columnCount() - 1));
    }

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

void PatientList::FillRows(PatientTable rows) {
    if (model_->Extends(rows)) {
        model_->AppendRest(std::move(rows));
        return;
    }
    // The first rows changed while the rest was read: the current patient is found again.
    const int current = ListIndex();
    const QString tag = current >= 0 ? RowTag(current) : QString();
    model_->SetRows(std::move(rows));
    if (tag.isEmpty()) return;
    for (int row = 0; row < ListCount(); ++row)
        if (RowTag(row) == tag) {
            SetListIndex(row);
            EnsureVisible(row);
            return;
        }
}

namespace {

// The connection the rest of the list is read on, kept for the next opening: a new session
// costs the server a start and its caches, which a list read behind the first rows should
// not wait for. One fill at a time takes it; another opens its own.
class ReaderConnection {
public:
    std::unique_ptr<vl::db::Connection> Take(const QString& connection) {
        {
            std::lock_guard lock(mutex_);
            auto it = kept_.find(connection);
            if (it != kept_.end() && it->second) return std::move(it->second);
        }
        return vl::core::OpenProductConnection(connection);
    }
    void Give(std::unique_ptr<vl::db::Connection> conn, const QString& connection) {
        std::lock_guard lock(mutex_);
        std::unique_ptr<vl::db::Connection>& kept = kept_[connection];
        if (!kept) kept = std::move(conn);
    }

private:
    std::mutex mutex_;
    std::map<QString, std::unique_ptr<vl::db::Connection>> kept_;  // by connection string
};

ReaderConnection& Reader() {
    static ReaderConnection reader;
    return reader;
}

}  // namespace

// The rest of the list, read on a thread with a connection of its own. The dialog waits for
// it when it closes, after asking the server to stop.
struct PatientFill {
    std::thread thread;
    std::mutex mutex;
    PGcancel* cancel = nullptr;  // while the read runs
    bool stopped = false;
    std::optional<PatientTable> rows;
    std::optional<vl::db::DbError> error;

    void Stop() {
        std::lock_guard lock(mutex);
        stopped = true;
        char message[256];
        if (cancel) PQcancel(cancel, message, sizeof message);
    }
    ~PatientFill() {
        if (thread.joinable()) thread.join();
    }
};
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

frmspatnt::~frmspatnt() {
    if (fill_) fill_->Stop();
}

void frmspatnt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (State().AllowSizing) vl::controls::EnableFormResize(this);
}

void frmspatnt::loadpatients() {
    if (fill_) {
        fill_->Stop();
        fill_.reset();
    }
    BusyPointer busy;
    pnlprogress->setRange(0, 100);
    pnlprogress->setValue(0);
    pnlprogress->show();
    ctList1->SetRows({});
    PatientTable rows;
    bool read = false;
    try {
        rows = ListFirstPatients(kFirstRows);
        read = true;
    } catch (const vl::db::DbError& e) {
        busy.Restore();
        vl::core::ReportDbError(QStringLiteral("Error loading patient list. "), e);
    }
    // The list takes the rows at once; the cells are laid out as they are shown.
    const bool whole = rows.Count() < kFirstRows;
    ctList1->SetRows(std::move(rows));
    if (read && !whole) {
        pnlprogress->setRange(0, 0);  // busy: the rest of the list is on its way
        StartFill();
        return;
    }
    // Done: an empty bar left standing would look like a load that never started.
    pnlprogress->hide();
}

void frmspatnt::StartFill() {
    // The statement is made here, where the user's settings are; the thread only reads.
    const PatientListQuery query = PatientListStatement();
    const QString connection = State().MainConnectionString;
    fill_ = std::make_unique<PatientFill>();
    PatientFill* fill = fill_.get();
    fill->thread = std::thread([this, fill, query, connection] {
        try {
            std::unique_ptr<vl::db::Connection> db = Reader().Take(connection);
            {
                std::unique_lock lock(fill->mutex);
                if (fill->stopped) {
                    lock.unlock();
                    Reader().Give(std::move(db), connection);  // nothing was sent on it
                    return;
                }
                fill->cancel = PQgetCancel(db->Raw());
            }
            PatientTable rows = ReadPatientTable(*db, query);
            bool keep = false;
            {
                std::lock_guard lock(fill->mutex);
                PQfreeCancel(fill->cancel);
                fill->cancel = nullptr;
                fill->rows = std::move(rows);
                // A stop may have sent a cancel that reaches the server late: that session
                // is not used again.
                keep = !fill->stopped;
            }
            if (keep) Reader().Give(std::move(db), connection);
        } catch (const vl::db::DbError& e) {
            std::lock_guard lock(fill->mutex);
            fill->error = e;
        }
        std::lock_guard lock(fill->mutex);
        if (fill->cancel) PQfreeCancel(fill->cancel);
        fill->cancel = nullptr;
        // Shown on the dialog's own thread. A dialog that is closing has stopped the fill
        // first, under this lock, so it is never called once it has begun to go.
        if (!fill->stopped) QMetaObject::invokeMethod(this, [this] { FinishFill(); }, Qt::QueuedConnection);
    });
}

void frmspatnt::FinishFill() {
    if (!fill_) return;
    std::unique_ptr<PatientFill> fill = std::move(fill_);
    {
        BusyPointer busy;
        if (fill->thread.joinable()) fill->thread.join();
    }
    pnlprogress->setRange(0, 100);
    pnlprogress->hide();
    if (fill->error) {
        // A part of the list would pass for the whole: none is shown.
        ctList1->SetRows({});
        vl::core::ReportDbError(QStringLiteral("Error loading patient list. "), *fill->error);
        return;
    }
    ctList1->FillRows(std::move(*fill->rows));
}

void frmspatnt::cmdfind_Click() {
    // Find searches the whole list: it waits for the rest if it is still on its way.
    if (fill_) {
        FinishFill();
        if (ctList1->ListCount() == 0) return;  // the read failed, and the user was told
    }
    FindNameInList(ctList1, txtfind->text());
}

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
