// Now and today of the workstation, through a clock that tests may replace.
#include "platform/ui/Clock.h"

namespace vl::ui {

namespace {
std::function<QDateTime()>& ClockFunction() {
    static std::function<QDateTime()> clock;
    return clock;
}
}  // namespace

QDateTime Now() {
    const auto& clock = ClockFunction();
    return clock ? clock() : QDateTime::currentDateTime();
}

QDate Today() { return Now().date(); }

void SetClock(std::function<QDateTime()> clock) { ClockFunction() = std::move(clock); }
void ResetClock() { ClockFunction() = nullptr; }

}  // namespace vl::ui
