// The grid form itself: its construction, the helpers its other files share (the settings,
// the load state, the messages), its printing and its answers as the current view.
#include "views/common/GridForm.h"
#include "views/common/GridFormShared.h"

#include "core/apptcodes.h"
#include "core/appthelpers.h"
#include "core/rights.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctMDay.h"
#include "platform/ui/Ui.h"
#include "views/common/PrintLayout.h"

#include <QAction>
#include <QMenu>

namespace vl::views {

using namespace vl::core;
using namespace vl::ui;

namespace gridform {

void Warn(const QString& text) {
    MsgBox(text, vbExclamation, QStringLiteral("Warning"));
}

void ReportNotFoundOnSave() {
    MsgBox(QStringLiteral("Unable to save. Appointment not found. It may have been deleted by another user."), vbExclamation,
           QStringLiteral("Appointment not found"));
}

}  // namespace gridform

int TimeIntervalOf(int timeUnit) {
    switch (timeUnit) {
    case 5: return 0;
    case 10: return 1;
    case 15: return 2;
    case 30: return 3;
    case 60: return 4;
    default: return -1;
    }
}

void ApplyInterfaceFont(QWidget* window) {
    QString fontName;
    std::int16_t fontSize = 0;
    vl::controls::ApplyInterfaceFont(window, fontName, fontSize);
}

GridForm::GridForm(vl::shell::ViewHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    ctMDay1 = new vl::controls::ctMDay(this);
    ctMDay1->setObjectName(QStringLiteral("ctMDay1"));
    // Before the grid moves the item: where the user saw it, for the move's write.
    connect(ctMDay1, &vl::controls::GridCore::BeforeMove, this, [this](int i, int, int, int, int) {
        moveOrigin_ = OriginOf(i);
        moveAccepted_ = vl::core::AcceptedClashes{};
    });
    SetCurrentViewGrid(this);
}

GridForm::~GridForm() {
    ClearCurrentViewGrid(this);
}

// ---------------------------------------------------------------------------------------
// Helpers

void GridForm::ApplyInterfaceSettings(QAction* newPatientItem) {
    const SchedulerState& s = State();
    ApplyInterfaceFont(this);
    if (!s.WordUsage.isEmpty()) {
        QString caption = newPatientItem->text();
        caption.replace(QStringLiteral("Patient"), s.WordUsage, Qt::CaseSensitive);
        newPatientItem->setText(caption);
    }
}

void GridForm::ApplyTimeUnit() {
    const SchedulerState& s = State();
    if (const int interval = TimeIntervalOf(s.TimeUnit); interval >= 0) ctMDay1->SetTimeInterval(interval);
}

void GridForm::ResetTimeRange() {
    const SchedulerState& s = State();
    ctMDay1->SetWorkStart(s.DayStart * 60);
    ctMDay1->SetViewStart(s.DayStart * 60);
    ctMDay1->SetWorkEnd(s.DayEnd * 60);
    ctMDay1->SetViewEnd(s.DayEnd * 60 - 1);
}

void GridForm::UndoMenuToggle() {
    // A checkable item turns its own mark over when chosen; the commands set the marks.
    if (auto* a = qobject_cast<QAction*>(sender()); a && a->isCheckable()) a->setChecked(!a->isChecked());
}

int GridForm::Level() {
    return State().SchedulerAccess;
}

std::int32_t GridForm::KeyOf(int index) const {
    return static_cast<std::int32_t>(ctMDay1->ItemKey(index).toLongLong());
}

bool GridForm::IsPatientItem(int index) const {
    return IsPatientCode(static_cast<std::int32_t>(ctMDay1->ItemColor(index)));
}

bool GridForm::IsTypeBlock(int index) const {
    const std::int32_t key = KeyOf(index);
    return key > 0 && ctMDay1->ItemColor(index) != kPaintHoliday && GetApptType(key) == kApptTypeBlock;
}

bool GridForm::RefuseWithoutWrite() {
    return !RequireSchedulerRight(SchedulerRight::Write);
}

QString GridForm::ProviderOfColumn(int) const {
    return State().ProviderId;
}

QString GridForm::ProviderNameOfColumn(int) const {
    return State().ProviderName;
}

bool GridForm::RetryFailedLoad() {
    if (!loadFailed_) return false;
    ReloadAll();
    return true;
}

void GridForm::BeginLoad() {
    loadFailed_ = false;
    ctMDay1->ClearSelection();
    ctMDay1->SetNotice(QString());
    ctMDay1->SetReadOnly(Level() < 2);
}

void GridForm::ShowLoadFailure(const QString& notice) {
    // A period that could not be read must not look free: nothing of it stays on the grid,
    // nothing can be booked into it, and a click on it tries again.
    loadFailed_ = true;
    ctMDay1->ClearItems();
    ctMDay1->ClearShading();
    ctMDay1->ClearSelection();
    ctMDay1->SetReadOnly(true);
    ctMDay1->SetNotice(notice);
}

// ---------------------------------------------------------------------------------------
// Printing

void GridForm::WithPatientNamesBlanked(const std::function<void()>& work) {
    // Patient names stay off the paper while they are hidden on screen, and come back on
    // screen however the printout ends.
    vl::views::WithPatientNamesBlanked(*ctMDay1, [this](int i) { return IsPatientItem(i); }, work);
}

// ---------------------------------------------------------------------------------------
// CurrentViewGrid

int GridForm::SelectedItem() const {
    return ctMDay1->SelectedItem();
}

QString GridForm::ItemKey(int index) const {
    return ctMDay1->ItemKey(index);
}

std::int16_t GridForm::ItemStart(int index) const {
    return static_cast<std::int16_t>(ctMDay1->ItemStart(index));
}

QString GridForm::ItemText(int index) const {
    return ctMDay1->ItemText(index);
}

QDate GridForm::ItemDate(int index) const {
    return DateOfItem(index);
}

std::int16_t GridForm::ItemEnd(int index) const {
    return ctMDay1->ItemExists(index) ? static_cast<std::int16_t>(ctMDay1->ItemEnd(index)) : -1;
}

QString GridForm::ItemLocation(int index) const {
    return ctMDay1->ItemLocation(index);
}

std::int32_t GridForm::ItemColor(int index) const {
    return ctMDay1->ItemExists(index) ? static_cast<std::int32_t>(ctMDay1->ItemColor(index)) : 0;
}

QString GridForm::ItemData(int index) const {
    return ctMDay1->ItemData(index);
}

void GridForm::RemoveItem(int index) {
    ctMDay1->RemoveItem(index);
}

void GridForm::SetItemSessionIcon(int index, int image) {
    ctMDay1->SetItemSessionIcon(index, image);
}

}  // namespace vl::views
