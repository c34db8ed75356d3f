// The conflict dialog: its list of colliding entries or room bookings and the user's choice.
#include "core/AppointmentConflict.h"

#include "core/dezazida.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctList.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace vl::core {

namespace {

// Builds a modal warning that lists colliding entries and records the user's answer as text in the
// tag of cmdaccept. A caller fills the list through AddConflict, switches the wording with
// SetRoomConflict when rooms collide, runs ShowModal and then reads Declined. Both buttons and
// reject() write the tag before the dialog closes. Declined compares with "Y" alone, so a tag that
// was never set counts as declined.
const int kColumnWidths[] = {85, 75, 75, 150, 150};

}  // namespace

AppointmentConflict::AppointmentConflict(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AppointmentConflict"));
    setWindowTitle(QStringLiteral("Appointment Conflict"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral(
        "The appointment being scheduled conflicts with an existing appointment(s) listed below. You can "
        "accept the conflict or change the date and/or time of the new appointment."));
    Label1->setWordWrap(true);

    Label2 = new QLabel(QStringLiteral("Conflicts with:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    ctList1 = new vl::controls::ctList(this);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    // Captions pair with kColumnWidths by index, so a new caption needs a width too, or the loop
    // reads past the array. The five widths add up to 535, which gives the list a minimum width of
    // 559.
    const QStringList captions = {QStringLiteral("Date"), QStringLiteral("Start"), QStringLiteral("End"),
                                  QStringLiteral("Apt."), QStringLiteral("Provider")};
    int listWidth = 0;
    for (int i = 0; i < captions.size(); ++i) {
        ctList1->AddColumn(captions[i], kColumnWidths[i]);
        listWidth += kColumnWidths[i];
    }
    // As wide as its columns, with room for the frame and a scroll bar.
    ctList1->setMinimumWidth(listWidth + 24);

    cmdaccept = new TaggedButton(QStringLiteral("&Accept"), this);
    cmdaccept->setObjectName(QStringLiteral("cmdaccept"));
    cmdreschedule = new QPushButton(QStringLiteral("&Reschedule"), this);
    cmdreschedule->setObjectName(QStringLiteral("cmdreschedule"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then accept a
    // conflict by accident.
    cmdaccept->setAutoDefault(false);
    cmdreschedule->setAutoDefault(false);
    connect(cmdaccept, &QPushButton::clicked, this, [this] { cmdaccept_Click(); });
    connect(cmdreschedule, &QPushButton::clicked, this, [this] { cmdreschedule_Click(); });

    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(Label1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdaccept);
    buttons->addWidget(cmdreschedule);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Label2);
    layout->addWidget(ctList1, 1);
    layout->addLayout(buttons);
    // Keeps the dialog at the layout's size hint, so the list's minimum width also sets how narrow
    // the window can be.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QString fontName = State().InterfaceFontName;
    std::int16_t fontSize = State().InterfaceFontSize;
    // Must run before the label's font is copied below: the copy takes its size from here and
    // changes only the family.
    vl::controls::ApplyInterfaceFont(this, fontName, fontSize);
    // The message keeps its own face at the interface size.
    QFont messageFont = Label1->font();
    messageFont.setFamily(QStringLiteral("Verdana"));
    Label1->setFont(messageFont);
}

void AppointmentConflict::SetRoomConflict() {
    // List columns count from 1, so 5 is the one built from captions[4], "Provider". Rows are left
    // alone, and the caller passes the room as the fifth cell.
    ctList1->SetColumnCaption(5, QStringLiteral("Room"));
    setWindowTitle(QStringLiteral("Room Conflict"));
    Label1->setText(QStringLiteral(
        "The appointment being scheduled conflicts with an existing appointment in the room listed below. "
        "You can accept the conflict or change the current appointment room, date or time."));
}

int AppointmentConflict::AddConflict(std::int64_t key, const QStringList& cells) {
    // Keys 7, 9, 7 give two rows: the second 7 returns -1 and its cells are dropped. The set is
    // not cleared, so this holds for the dialog's whole life.
    if (listed_.contains(key)) return -1;
    listed_.insert(key);
    // Cell by cell: a ";" in an entry's text must not open a new cell.
    const int row = ctList1->AddItem(QString());
    // Cell 0, the date, goes to column 1.
    for (int c = 0; c < cells.size(); ++c) ctList1->SetCellText(row, c + 1, cells[c]);
    ctList1->SetRowData(row, static_cast<std::int32_t>(key));
    return row;
}

void AppointmentConflict::ShowModal() { vl::ui::ShowModal(this); }

void AppointmentConflict::cmdaccept_Click() {
    // Set before done(), which ends the modal loop and lets the caller read the answer.
    cmdaccept->SetTag(QStringLiteral("Y"));
    done(QDialog::Accepted);
}

void AppointmentConflict::cmdreschedule_Click() {
    cmdaccept->SetTag(QStringLiteral("N"));
    done(QDialog::Rejected);
}

// The buttons call done() directly and do not pass through here, which is why each handler sets
// the tag itself.
void AppointmentConflict::reject() {
    // Leaving without a choice must not book over a conflict.
    cmdaccept->SetTag(QStringLiteral("N"));
    QDialog::reject();
}

void AppointmentConflict::ApplySizing() {
    if (State().AllowSizing) vl::controls::EnableFormResize(this);
}

void AppointmentConflict::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ApplySizing();
}

void AppointmentConflict::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // ActivationChange also arrives when the window loses activation; isActiveWindow() limits the
    // work to gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) ApplySizing();
}

}  // namespace vl::core
