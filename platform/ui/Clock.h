#pragma once
// "Now" and "today" of the workstation, replaceable in tests.

#include <QDate>
#include <QDateTime>
#include <functional>

namespace vl::ui {

QDateTime Now();
QDate Today();  // the date of Now()

// Replaces the clock; an empty function (or ResetClock) gives the system clock back.
void SetClock(std::function<QDateTime()> clock);
void ResetClock();

}  // namespace vl::ui
