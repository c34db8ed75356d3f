// The registry of view factories by kind, the placeholder day view that serves until the day
// view registers, and the grid options a view takes over.
#include "shell/SchedulerView.h"

#include "core/dezazida.h"
#include "platform/controls/ctMDay.h"

#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace vl::shell {

// Keeps one process-wide map from view kind to factory, which RegisterView fills and CreateView
// consults to build a new view for the host. A registered day factory takes precedence over
// PlaceholderDayView, which takes its hours and clock format from the scheduler state and its date
// from the host. Registering affects later CreateView calls only; views that already exist stay as
// they are.
void ApplyGridOptions(vl::controls::GridCore& g, const GridOptions& o) {
    // An unset interval keeps the grid's present slot size; the other options are always written,
    // even when they are 0.
    if (o.timeInterval) g.SetTimeInterval(*o.timeInterval);
    g.SetWorkStart(o.workStart);
    g.SetViewStart(o.viewStart);
    g.SetWorkEnd(o.workEnd);
    g.SetViewEnd(o.viewEnd);
    g.SetScrollToTime(o.scrollToTime);
    g.SetUse24Hour(o.use24Hour);
}

namespace {

QMap<ViewKind, ViewFactory>& Factories() {
    // Built on the first call, so a registration made during static initialisation still finds a
    // constructed map.
    static QMap<ViewKind, ViewFactory> factories;
    return factories;
}

// Stands in for the day view until the day view library registers itself: an empty day
// grid for the current date, so that the main window works after the sign-in.
class PlaceholderDayView : public SchedulerView {
public:
    explicit PlaceholderDayView(ViewHost& host) : host_(host) {
        // Created without a parent and owned here. If a parent is set later, this view must be
        // destroyed before that parent, or the window would be deleted twice.
        window_ = std::make_unique<QWidget>();
        window_->setObjectName(QStringLiteral("frmsched"));
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        grid_ = new vl::controls::ctMDay(window_.get());
        grid_->setObjectName(QStringLiteral("ctMDay1"));
        grid_->SetColumns(1);
        layout->addWidget(grid_);
        ApplyState();
    }

    QWidget* Window() override { return window_.get(); }

    void Reload() override {
        ApplyState();
        grid_->SetShownDate(host_.CurrentDate());
    }

    // Returning true makes the dialog call Reload, whose ApplyState writes the clock format and
    // any valid day hours from State() over these values; slot size and scroll time are left
    // alone.
    bool ApplyGridOptions(const GridOptions& o) override {
        if (o.timeInterval) grid_->SetTimeInterval(*o.timeInterval);
        grid_->SetWorkStart(o.workStart);
        grid_->SetViewStart(o.viewStart);
        grid_->SetWorkEnd(o.workEnd);
        grid_->SetViewEnd(o.viewEnd);
        grid_->SetScrollToTime(o.scrollToTime);
        grid_->SetUse24Hour(o.use24Hour);
        return true;
    }

private:
    void ApplyState() {
        const vl::core::SchedulerState& s = vl::core::State();
        grid_->SetUse24Hour(s.MilitaryTime);
        // State hours become minutes: 8 and 17 give a work day of 480 to 1020 and a view ending at
        // 1019. If DayStart is 0 or DayEnd is not later, the grid keeps its hours.
        if (s.DayStart > 0 && s.DayEnd > s.DayStart) {
            grid_->SetWorkStart(s.DayStart * 60);
            grid_->SetViewStart(s.DayStart * 60);
            grid_->SetWorkEnd(s.DayEnd * 60);
            grid_->SetViewEnd(s.DayEnd * 60 - 1);
        }
    }

    ViewHost& host_;
    std::unique_ptr<QWidget> window_;
    vl::controls::ctMDay* grid_ = nullptr;
};

}  // namespace

void ViewHost::SetAddButtonVisible(bool visible) {
    if (QToolButton* add = AddButton()) add->setVisible(visible);
}

void RegisterView(ViewKind kind, ViewFactory factory) {
    // Inserting replaces an earlier factory of the same kind.
    if (factory)
        Factories().insert(kind, std::move(factory));
    else
        Factories().remove(kind);
}

bool IsViewAvailable(ViewKind kind) {
    // Day counts as available even when unregistered, matching the fallback in CreateView.
    return kind == ViewKind::Day || Factories().contains(kind);
}

std::unique_ptr<SchedulerView> CreateView(ViewKind kind, ViewHost& host) {
    const auto it = Factories().constFind(kind);
    if (it != Factories().constEnd() && *it) return (*it)(host);
    if (kind == ViewKind::Day) return std::make_unique<PlaceholderDayView>(host);
    return nullptr;
}

}  // namespace vl::shell
