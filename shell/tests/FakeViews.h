#pragma once
// Views registered for the tests of the main window: each records its reloads and the date
// of the main window's date box at each reload, and steps as its kind does.

#include "shell/SchedulerView.h"

#include <QDate>
#include <QList>
#include <QWidget>
#include <memory>

namespace vl::shell::test {

struct FakeViewLog {
    int created = 0;
    int destroyed = 0;
    QList<QDate> reloads;  // the date box at each reload
    int prints = 0;
};

class FakeView : public SchedulerView {
public:
    FakeView(ViewKind kind, ViewHost& host, FakeViewLog& log) : kind_(kind), host_(host), log_(log) {
        window_ = std::make_unique<QWidget>();
        window_->setObjectName(QStringLiteral("fake%1").arg(static_cast<int>(kind)));
        ++log_.created;
    }
    ~FakeView() override { ++log_.destroyed; }

    QWidget* Window() override { return window_.get(); }
    void Reload() override {
        shown_ = host_.CurrentDate();  // week grids take the date box as their first day
        log_.reloads.append(shown_);
    }
    DateStep Step() const override {
        if (kind_ == ViewKind::Week || (kind_ == ViewKind::Ledgora && ledgoraWeek)) return DateStep::Week;
        if (kind_ == ViewKind::Month) return DateStep::Month;
        return DateStep::Day;
    }
    QDate FirstShownDate() const override { return shown_; }
    bool UsesHidePatientNames() const override { return kind_ != ViewKind::Month && kind_ != ViewKind::Rooms; }
    void printS() override { ++log_.prints; }

    static inline bool ledgoraWeek = false;

private:
    ViewKind kind_;
    ViewHost& host_;
    FakeViewLog& log_;
    std::unique_ptr<QWidget> window_;
    QDate shown_;
};

// Registers a fake for every kind (the day view too) for the life of the object.
class FakeViewRegistration {
public:
    FakeViewRegistration() {
        for (int k = 1; k <= 6; ++k) {
            const auto kind = static_cast<ViewKind>(k);
            RegisterView(kind, [this, kind](ViewHost& host) {
                return std::make_unique<FakeView>(kind, host, logs[static_cast<int>(kind)]);
            });
        }
    }
    ~FakeViewRegistration() {
        for (int k = 1; k <= 6; ++k) RegisterView(static_cast<ViewKind>(k), {});
        FakeView::ledgoraWeek = false;
    }
    FakeViewLog logs[7];
};

}  // namespace vl::shell::test
