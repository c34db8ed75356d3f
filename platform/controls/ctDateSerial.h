#pragma once
// Date values as the windows hand them to the date controls: whole day numbers counted
// from 1899-12-30 (day 0), so 1900-01-01 is day 2 and a time of day is the fraction after
// the point. A date edit treats every number below 2 as "no date".

#include <QDate>

namespace vl::controls {

inline constexpr int kEmptyDateSerial = 1;        // what an empty date edit reads back
inline constexpr int kFirstDateSerial = 2;        // 1900-01-01
inline constexpr int kLastDateSerial = 2958465;   // 9999-12-31

// The day number of a date; kEmptyDateSerial for an invalid date.
int DateToSerial(const QDate& date);

// The date of a day number (its fraction, the time of day, is dropped, also for negative
// numbers, which count back from day 0 with a positive time part). Numbers below
// kFirstDateSerial or beyond kLastDateSerial give an invalid QDate.
QDate SerialToDate(double serial);

// True when the number names a date a date edit can hold.
bool IsDateSerial(double serial);

}  // namespace vl::controls
