// The week, month and all-providers views as the main window hosts them: each view's window,
// reload, date step, grid options and menu bar, registered by kind.
#include "views/multi/MultiViews.h"

#include "platform/controls/ctMDay.h"
#include "platform/controls/ctWeek.h"
#include "shell/SchedulerView.h"
#include "views/multi/frmall.h"
#include "views/multi/frmmtv.h"
#include "views/multi/frmweekv.h"

#include <memory>

namespace vl::views::multi {

namespace {

// Passes the main window's calls on to a frmweekv that it owns. The first Reload opens the form
// through Load, and each later one only fills the grid again through loadmdayview.
class WeekView : public vl::shell::SchedulerView {
public:
    explicit WeekView(vl::shell::ViewHost& host) : form_(std::make_unique<frmweekv>(host)) {}
    QWidget* Window() override { return form_.get(); }
    void Reload() override {
        if (!loaded_) {
            // Set before Load runs, so a Reload that arrives while Load is still at work refreshes
            // the grid instead of opening the form a second time.
            loaded_ = true;
            form_->Load();
            return;
        }
        form_->loadmdayview();
    }
    vl::shell::DateStep Step() const override { return vl::shell::DateStep::Week; }
    QDate FirstShownDate() const override { return form_->ctMDay1->ShownDate(); }
    void PrepareNavigation() override { form_->ctMDay1->setFocus(); }
    void printS() override { form_->printS(); }
    QMenu* mnuANew() override { return form_->mnuANew; }
    bool ApplyGridOptions(const vl::shell::GridOptions& o) override {
        // The namespace must be written out: inside the class the plain name finds this member
        // function and not the shared one.
        vl::shell::ApplyGridOptions(*form_->ctMDay1, o);
        return true;
    }
    QList<QMenu*> MenuBar() override {
        return {form_->mnuFile, form_->mnuAppointments, form_->mnuReports, form_->mnuView, form_->mnuHelp};
    }

private:
    // The view owns the form. If the form is put under a Qt parent, the view has to be destroyed
    // before that parent, because a parent deletes its children and this pointer would then delete
    // the form again.
    std::unique_ptr<frmweekv> form_;
    bool loaded_ = false;
};

// Works like the week view, except that opening can be refused. allowed_ keeps the answer of the
// first Load, and the view overrides neither the date step nor the first shown date.
class AllProvidersView : public vl::shell::SchedulerView {
public:
    explicit AllProvidersView(vl::shell::ViewHost& host) : form_(std::make_unique<frmall>(host)) {}
    QWidget* Window() override { return form_.get(); }
    void Reload() override {
        if (!loaded_) {
            loaded_ = true;
            allowed_ = form_->Load();
            return;
        }
        // After a refused Load this does nothing, so no schedule is read for a user without the
        // right. The right is not asked for again during the life of this view.
        if (allowed_) form_->ReloadAll();
    }
    void printS() override { form_->printS(); }
    QMenu* mnuANew() override { return form_->mnuNew; }
    bool ApplyGridOptions(const vl::shell::GridOptions& o) override {
        vl::shell::ApplyGridOptions(*form_->ctMDay1, o);
        return true;
    }
    QList<QMenu*> MenuBar() override { return {form_->mnuFile, form_->mnuAppointments, form_->mnuView, form_->mnuHelp}; }

private:
    std::unique_ptr<frmall> form_;
    bool loaded_ = false, allowed_ = false;
};

// Hosts the month form with the same split between the first load and later ones. It steps by
// month and leaves printing and the new-entry menu to the base class.
class MonthView : public vl::shell::SchedulerView {
public:
    explicit MonthView(vl::shell::ViewHost& host) : form_(std::make_unique<frmmtv>(host)) {}
    QWidget* Window() override { return form_.get(); }
    void Reload() override {
        if (!loaded_) {
            loaded_ = true;
            form_->Load();
            return;
        }
        form_->LoadMonthView();
    }
    vl::shell::DateStep Step() const override { return vl::shell::DateStep::Month; }
    bool ApplyGridOptions(const vl::shell::GridOptions& o) override {
        // The interval is optional and an absent one leaves the grid's present interval alone,
        // while the clock format is set on each call.
        if (o.timeInterval) form_->ctWeek1->SetTimeInterval(*o.timeInterval);
        form_->ctWeek1->SetUse24Hour(o.use24Hour);
        return true;
    }
    QList<QMenu*> MenuBar() override { return {form_->mnuFile, form_->mnuView, form_->mnuHelp}; }

private:
    std::unique_ptr<frmmtv> form_;
    bool loaded_ = false;
};

}  // namespace

void RegisterMultiViews() {
    using vl::shell::ViewKind;
    // Each call of a factory makes a new view with its own form and loaded_ false, so a view
    // opened again goes through Load again.
    vl::shell::RegisterView(ViewKind::Week, [](vl::shell::ViewHost& host) -> std::unique_ptr<vl::shell::SchedulerView> {
        return std::make_unique<WeekView>(host);
    });
    vl::shell::RegisterView(ViewKind::Month, [](vl::shell::ViewHost& host) -> std::unique_ptr<vl::shell::SchedulerView> {
        return std::make_unique<MonthView>(host);
    });
    vl::shell::RegisterView(ViewKind::AllProviders,
                            [](vl::shell::ViewHost& host) -> std::unique_ptr<vl::shell::SchedulerView> {
                                return std::make_unique<AllProvidersView>(host);
                            });
}

void UnregisterMultiViews() {
    using vl::shell::ViewKind;
    // Hands in an empty factory for each kind. The list has to name the same kinds as
    // RegisterMultiViews, or a factory would stay behind.
    for (ViewKind k : {ViewKind::Week, ViewKind::Month, ViewKind::AllProviders}) vl::shell::RegisterView(k, {});
}

}  // namespace vl::views::multi
