// Day numbers to dates and back, counted from 1899-12-30.
#include "platform/controls/ctDateSerial.h"

#include <cmath>

namespace vl::controls {

namespace {
const QDate kDayZero(1899, 12, 30);
}

int DateToSerial(const QDate& date) {
    if (!date.isValid()) return kEmptyDateSerial;
    // Dates before day 0 give negative numbers: 1899-12-29 is -1.
    return static_cast<int>(kDayZero.daysTo(date));
}

bool IsDateSerial(double serial) {
    // NaN and infinity must stop here, since SerialToDate casts the number to an integer.
    if (!std::isfinite(serial)) return false;
    const double day = std::floor(serial);
    // The floored day is compared, so 2958465.5 still passes while 1.9 counts as 1 and fails.
    return day >= kFirstDateSerial && day <= kLastDateSerial;
}

QDate SerialToDate(double serial) {
    if (!IsDateSerial(serial)) return QDate();
    return kDayZero.addDays(static_cast<qint64>(std::floor(serial)));
}

}  // namespace vl::controls
