// The name-list editor: adding, renaming and deleting names of the locations, rooms,
// activities or availability names.
#include "lists/frmlocs.h"

#include "core/dezazida.h"
#include "core/rights.h"
#include "lists/ListsCommon.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/ui/Ui.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace vl::lists {

using namespace vl::core;
using namespace vl::ui;

namespace {

// Edits whichever of four small tables the scheduler state names, using one row of a static table
// that supplies the SQL names, captions and error text. The constructor picks that row and
// FillList reads the names, putting each database key on its list item. Add and rename check the
// right, then the text against the list, before they write; delete checks its right and, for
// rooms, the bookings. After a write the list is read again and the buttons are reset. A failed
// read sets loadFailed_, which blocks writing for the rest of the window's life.
const QString kDuplicate = QStringLiteral("Item is already on list.");

}  // namespace

// Stores the kind before the window is made, because the frmlocs constructor reads it from the
// state and takes no kind argument.
void OpenListEditor(std::int16_t kind) {
    BusyPointer busy;
    State().ListEditorKind = kind;
    // A fresh window every time, so every opening reads the table again.
    auto window = std::make_unique<frmlocs>();
    // The busy object stays in scope while the modal window runs, so the pointer is put back by
    // hand before the user gets the window.
    busy.Restore();
    ShowModal(window.get());
}

// Kinds count from 1 and the array from 0, so kind 2 gives kinds[1], the rooms row. Other numbers
// give null, which the constructor must handle.
const frmlocs::ListKind* frmlocs::KindOf(std::int16_t kind) {
    // The row order is tied to the kind numbers. The array is static because list_ keeps a pointer
    // into it, and its table and column names go into the SQL text unquoted, so they must stay
    // fixed literals.
    static const ListKind kinds[] = {
        {"Locations", "LocationId", "Location", "Edit Locations",
         "Click a Location to Delete or Rename it, or type a new Location in the space below.",
         "Unable to load locations list. "},
        {"rooms", "roomid", "room", "Edit Rooms",
         "Click a Room to Delete or Rename it, or type a new Room in the space below.", "Unable to load rooms list. "},
        {"Events", "eventid", "event", "Edit Activities/Events",
         "Click an Event to Delete or Rename it, or type a new Event in the space below.",
         "Unable to load events list. "},
        {"availability", "availid", "avail", "Edit Availability",
         "Click an item to Delete or Rename it, or type a new item in the space below.",
         "Unable to load availability list. "},
    };
    if (kind < 1 || kind > 4) return nullptr;
    return &kinds[kind - 1];
}

// The controls are built before the kind is looked up, so an unknown kind still gives a usable
// window with its write buttons off. list_ is then null, and loadFailed_ stops the write handlers
// before they would use it.
frmlocs::frmlocs(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmlocs"));
    BuildWindow();
    kind_ = State().ListEditorKind;
    list_ = KindOf(kind_);
    if (!list_) {
        // No list to edit: nothing can be written.
        loadFailed_ = true;
        return;
    }
    setWindowTitle(QString::fromLatin1(list_->caption));
    Label1->setText(QString::fromLatin1(list_->instruction));
    // Needs the table and column of the chosen kind, so it can't move into BuildWindow, which runs
    // before list_ is set.
    LimitToColumn(txtlocation, QString::fromLatin1(list_->table), QString::fromLatin1(list_->name), 50);
    FillList();
    if (!CanDelete()) cmddelete->setEnabled(false);
}

frmlocs::~frmlocs() = default;

void frmlocs::BuildWindow() {
    auto* top = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    top->addWidget(Label1);

    auto* body = new QHBoxLayout();
    top->addLayout(body);
    auto* left = new QVBoxLayout();
    body->addLayout(left, 1);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    left->addWidget(List1);
    txtlocation = new QLineEdit(this);
    txtlocation->setObjectName(QStringLiteral("txtlocation"));
    RefuseCharacters(txtlocation, QStringLiteral("\"*|"));
    left->addWidget(txtlocation);

    auto* buttons = new QVBoxLayout();
    body->addLayout(buttons);
    auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the name
        // field would then press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    cmdadd = button("cmdadd", QStringLiteral("&Add"));
    cmdrename = button("cmdrename", QStringLiteral("&Rename"));
    cmddelete = button("cmddelete", QStringLiteral("&Delete"));
    buttons->addStretch(1);
    cmdclose = button("cmdclose", QStringLiteral("&Close"));
    cmdhelp = button("cmdhelp", QStringLiteral("&Help"));
    cmdadd->setEnabled(false);
    cmdrename->setEnabled(false);
    cmddelete->setEnabled(false);

    connect(cmdadd, &QPushButton::clicked, this, [this] { cmdadd_Click(); });
    connect(cmdrename, &QPushButton::clicked, this, [this] { cmdrename_Click(); });
    connect(cmddelete, &QPushButton::clicked, this, [this] { cmddelete_Click(); });
    // Close goes through reject and so reaches done, which brings the main window forward.
    connect(cmdclose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdhelp, &QPushButton::clicked, this, [this] { cmdhelp_Click(); });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    connect(txtlocation, &QLineEdit::textChanged, this, [this] { txtlocation_Change(); });
}

// A failed load takes the right away even from a user who holds it. Button states and click
// handlers both ask here, so the two agree.
bool frmlocs::CanWrite() const {
    return !loadFailed_ && HasSchedulerRight(SchedulerRight::Write);
}

bool frmlocs::CanDelete() const {
    return !loadFailed_ && HasSchedulerRight(SchedulerRight::Delete);
}

// Rebuilds the list and filledKeys_ together, so a key in the set belongs to a row of the latest
// read.
void frmlocs::FillList() {
    List1->clear();
    filledKeys_.clear();
    // The aliases k and n let one loop read all four tables. For rooms this gives SELECT roomid AS
    // k, room AS n FROM rooms ORDER BY lower(room), roomid; the key settles the order of names
    // that differ only in case.
    const QString sql = QStringLiteral("SELECT %1 AS k, %2 AS n FROM %3 ORDER BY lower(%2), %1")
                            .arg(QLatin1String(list_->key), QLatin1String(list_->name), QLatin1String(list_->table));
    try {
        vl::db::Recordset rs = MainDb().Query(sql);
        for (; !rs.Eof(); rs.MoveNext()) {
            const auto key = static_cast<std::int32_t>(rs.Int(QStringLiteral("k")));
            // Passing List1 to the constructor appends the item and gives the list ownership of
            // it.
            auto* item = new QListWidgetItem(rs.Text(QStringLiteral("n")), List1);
            // Rename and delete find the database row through this key, not through the name or
            // the position in the list.
            item->setData(Qt::UserRole, key);
            filledKeys_.insert(key);
        }
    } catch (const vl::db::DbError& e) {
        // What is listed may be incomplete: no write goes out on it.
        loadFailed_ = true;
        // An earlier fill may have left these on. Typing or clicking can't turn them on again,
        // since CanWrite and CanDelete are now false.
        cmdadd->setEnabled(false);
        cmdrename->setEnabled(false);
        cmddelete->setEnabled(false);
        ReportDbError(QString::fromLatin1(list_->loadError), e);
        return;
    }
    if (List1->count() > 0) {
        // Selecting a row in code does not emit itemClicked, so the click handler is called
        // directly to set the Delete button.
        List1->setCurrentRow(0);
        List1_Click();
    }
}

// "room 1" matches a listed "Room 1", but "Room" does not. The table itself is not asked.
bool frmlocs::DuplicateOnList(const QString& text) const {
    // Whole text, letter case not counting, among the names as last listed.
    return !List1->findItems(text, Qt::MatchFixedString).isEmpty();
}

// Must run after FillList, whose selection of the first row can turn Delete on. The user then has
// to click a row before the next delete.
void frmlocs::ClearAfterWrite() {
    txtlocation->clear();
    cmddelete->setEnabled(false);
    cmdrename->setEnabled(false);
    cmdadd->setEnabled(false);
}

void frmlocs::cmdadd_Click() {
    if (!CanWrite()) {
        NoPermission();
        return;
    }
    const QString text = txtlocation->text();
    if (text.isEmpty()) return;
    if (DuplicateOnList(text)) {
        MsgBox(kDuplicate, vbInformation, QStringLiteral("Duplicate Item"));
        return;
    }
    // The typed name is bound as a parameter. On an error the method returns before clearing, so
    // the text stays for another try.
    try {
        MainDb().Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                             .arg(QLatin1String(list_->table), QLatin1String(list_->name)),
                         {text});
    } catch (const vl::db::DbError& e) {
        ReportDbError(QStringLiteral("Unable to add item. "), e);
        return;
    }
    FillList();
    ClearAfterWrite();
}

void frmlocs::cmdrename_Click() {
    if (!CanWrite()) {
        NoPermission();
        return;
    }
    QListWidgetItem* item = List1->currentItem();
    const QString text = txtlocation->text();
    if (!item || text.isEmpty()) return;
    if (DuplicateOnList(text)) {
        MsgBox(kDuplicate, vbInformation, QStringLiteral("Item Exists"));
        return;
    }
    const auto key = static_cast<std::int32_t>(item->data(Qt::UserRole).toInt());
    // A key that was not read at the last fill sends no update; the field and buttons are merely
    // reset.
    if (filledKeys_.contains(key)) {
        try {
            const long long changed = MainDb().Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                                           .arg(QLatin1String(list_->table), QLatin1String(list_->name),
                                                                QLatin1String(list_->key)),
                                                       {text, key});
            // No row with this key is left. The refill drops the vanished name, while the typed
            // text stays because ClearAfterWrite is skipped.
            if (changed == 0) {
                MsgBox(QStringLiteral("Unable to rename item. Another user may have deleted it."), vbExclamation,
                       QStringLiteral("Error"));
                FillList();
                return;
            }
        } catch (const vl::db::DbError& e) {
            ReportDbError(QStringLiteral("Unable to rename item. "), e);
            return;
        }
        FillList();
    }
    ClearAfterWrite();
}

void frmlocs::cmddelete_Click() {
    if (!CanDelete()) {
        NoPermission();
        return;
    }
    QListWidgetItem* item = List1->currentItem();
    if (!item) return;
    const auto key = static_cast<std::int32_t>(item->data(Qt::UserRole).toInt());
    const bool rooms = kind_ == 2;
    if (filledKeys_.contains(key)) {
        try {
            // A room is booked by its key: bookings of a deleted room would point nowhere.
            auto bookings = [key] {
                return MainDb()
                    .Query(QStringLiteral("SELECT count(*) AS n FROM roomschedule WHERE croomid = ?"), {key})
                    .Int(QStringLiteral("n"));
            };
            // Fits the wording to the count: 1 gives "1 room booking uses this room.", 3 gives "3
            // room bookings use this room."
            auto refuse = [](long long n) {
                MsgBox(QStringLiteral("Unable to delete. %1 room booking%2 use%3 this room.")
                           .arg(n)
                           .arg(n == 1 ? QString() : QStringLiteral("s"))
                           .arg(n == 1 ? QStringLiteral("s") : QString()),
                       vbExclamation, QStringLiteral("Delete"));
            };
            // Asked before the confirmation, so the user isn't asked to confirm a delete that
            // would be refused.
            if (rooms) {
                if (const long long n = bookings(); n > 0) {
                    refuse(n);
                    return;
                }
            }
            if (MsgBox(QStringLiteral("Are you sure you want to delete \"%1\"?").arg(item->text()), vbYesNo | vbQuestion,
                       QStringLiteral("Delete")) != vbYes)
                return;
            long long deleted = 0;
            // The bookings are tested again inside the DELETE, because one can be made while the
            // question is on screen. The key is bound twice, once for each placeholder.
            if (rooms)
                deleted = MainDb().Execute(QStringLiteral("DELETE FROM rooms WHERE roomid = ? AND NOT EXISTS "
                                                          "(SELECT 1 FROM roomschedule WHERE croomid = ?)"),
                                           {key, key});
            else
                deleted = MainDb().Execute(
                    QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(list_->table), QLatin1String(list_->key)),
                    {key});
            // Zero rows can also mean that the room is already gone. Then the count is 0, no
            // message appears and the refill removes the name.
            if (deleted == 0 && rooms) {
                // Booked by another user since the question.
                if (const long long n = bookings(); n > 0) refuse(n);
            }
        } catch (const vl::db::DbError& e) {
            ReportDbError(QStringLiteral("Unable to delete item. "), e);
        }
        // Runs after an error too, so the list shows what the table holds now.
        FillList();
    }
    // FillList may just have turned Delete on for the first row.
    cmddelete->setEnabled(false);
}

void frmlocs::cmdhelp_Click() {
    ShowHelp(168);
}

// Leaves Rename alone, since that button also depends on the typed text.
void frmlocs::List1_Click() {
    if (List1->currentItem()) {
        if (CanDelete()) cmddelete->setEnabled(true);
    } else {
        cmddelete->setEnabled(false);
    }
}

// Setting the text emits textChanged when it differs, and txtlocation_Change then updates Add and
// Rename.
void frmlocs::List1_DblClick() {
    if (QListWidgetItem* item = List1->currentItem()) txtlocation->setText(item->text());
}

void frmlocs::txtlocation_Change() {
    const bool filled = !txtlocation->text().isEmpty();
    cmdadd->setEnabled(filled && CanWrite());
    if (List1->currentItem()) cmdrename->setEnabled(filled && CanWrite());
}

// The event comes both when the window gains and when it loses activation, hence the
// isActiveWindow test.
void frmlocs::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && State().AllowSizing)
        vl::controls::EnableFormResize(this);
}

// accept and reject both end here, so the main window comes forward whichever way the dialog
// closes.
void frmlocs::done(int result) {
    QDialog::done(result);
    BringMainWindowForward();
}

}  // namespace vl::lists
