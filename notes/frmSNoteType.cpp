// The note-type chooser: the user's note types, a separator and every note type; OK keeps the
// choice.
#include "notes/frmSNoteType.h"

#include "core/dezazida.h"
#include "platform/db/Connection.h"
#include "platform/ui/Modal.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::notes {

using vl::core::State;

// Lets the user pick a note type and passes the choice back through State().ChosenNoteType. Load
// clears that value and fills the list, each row carrying its type id; OK or a double click stores
// the id and closes the window. Cancel only closes it, so 0 afterwards means nothing was chosen.
frmSNoteType::frmSNoteType(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSNoteType"));
    setWindowTitle(QStringLiteral("Select Note Type"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Makes Enter act as OK.
    cmdOK->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    resize(360, 420);
    connect(cmdOK, &QPushButton::clicked, this, &frmSNoteType::cmdOK_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSNoteType::Load() {
    // Cleared before anything is read, so that neither Cancel nor a failed query can leave an
    // earlier choice standing.
    State().ChosenNoteType = 0;
    List1->clear();
    const auto add = [this](const QString& text, int id) {
        auto* item = new QListWidgetItem(text, List1);
        item->setData(Qt::UserRole, id);
    };
    try {
        vl::db::Connection& db = vl::core::MainDb();
        // The user's rows carry their own display name, but the id comes from NoteTypes; the join
        // drops entries whose type no longer exists or has ApplyAuths other than 1.
        vl::db::Recordset own = db.Query(
            QStringLiteral("SELECT d.NoteName, n.NoteTypeID FROM DocNewMenu d "
                           "JOIN NoteTypes n ON n.NoteTypeID = d.NoteId "
                           "WHERE lower(d.uid) = lower(?) AND n.ApplyAuths = 1 ORDER BY lower(d.NoteName)"),
            {State().UserId});
        for (; !own.Eof(); own.MoveNext())
            add(own.Text(QStringLiteral("NoteName")), static_cast<int>(own.Int(QStringLiteral("NoteTypeID"))));
        // The separator gets id 0, which OK refuses, so it can be clicked without effect.
        add(QString(kSeparatorLength, QLatin1Char('-')), 0);
        vl::db::Recordset all = db.Query(QStringLiteral(
            "SELECT NoteType, NoteTypeID FROM NoteTypes WHERE ApplyAuths = 1 ORDER BY lower(NoteType)"));
        for (; !all.Eof(); all.MoveNext())
            add(all.Text(QStringLiteral("NoteType")), static_cast<int>(all.Int(QStringLiteral("NoteTypeID"))));
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error opening note types table. "), e);
    }
}

void frmSNoteType::cmdOK_Click() {
    QListWidgetItem* item = List1->currentItem();
    // A current item can exist without being selected, so both are checked.
    if (!item || !item->isSelected()) return;
    const int id = item->data(Qt::UserRole).toInt();
    // The window stays open here, and the user can go on to pick a real type.
    if (id < 1) return;
    State().ChosenNoteType = static_cast<std::int16_t>(id);
    accept();
}

void ShowNoteTypeChooser() {
    frmSNoteType form;
    form.Load();
    vl::ui::ShowModal(&form);
}

}  // namespace vl::notes
