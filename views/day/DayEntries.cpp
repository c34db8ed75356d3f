// Reading one provider's day: the entries with their marks, the holiday, the working hours
// and the off-hours ranges the grid shades.
#include "views/day/DayEntries.h"

#include "core/apptcodes.h"
#include "core/utilities.h"

namespace vl::views::day {

using namespace vl::core;

// Null gives 0 and an unlisted category gives -1. DayItemOfRow accepts only values above 0, so
// both leave the status icon unset.
int CallCategoryImage(const vl::db::Value& category) {
    if (category.isNull()) return 0;
    switch (category.toInt()) {
    case 1: return 7;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    default: return -1;
    }
}

// Returns -1 for an absent column, which the optional columns use as their mark for "not in this
// database".
int ColumnIndex(const vl::db::Recordset& rs, QStringView name) {
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (name.compare(rs.FieldName(i), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Throws the database layer's own error type, so a caller that catches DbError for a failed query
// handles a missing column the same way.
int RequiredColumn(const vl::db::Recordset& rs, QStringView name) {
    const int i = ColumnIndex(rs, name);
    if (i < 0)
        throw vl::db::DbError(QStringLiteral("Item cannot be found in the collection corresponding to the "
                                             "requested name or ordinal: %1").arg(name));
    return i;
}

// Finds every column position once per recordset, so that reading a row needs no name search. The
// last two columns are optional and may be -1; a missing one of the others throws here, before any
// row is read.
DayItemColumns::DayItemColumns(const vl::db::Recordset& rs)
    : start(RequiredColumn(rs, u"nStartTime")),
      end(RequiredColumn(rs, u"nEndTime")),
      date(RequiredColumn(rs, u"dapptdate")),
      text(RequiredColumn(rs, u"cappttext")),
      key(RequiredColumn(rs, u"nkeyid")),
      tentative(RequiredColumn(rs, u"BTentIco")),
      color(RequiredColumn(rs, u"ncolor")),
      apptType(RequiredColumn(rs, u"appttype")),
      note(RequiredColumn(rs, u"CapptNote")),
      patient(RequiredColumn(rs, u"patientid")),
      account(RequiredColumn(rs, u"PatientAcct")),
      locationIcon(RequiredColumn(rs, u"BLOCATEICO")),
      location(RequiredColumn(rs, u"CLOCATION")),
      noteId(RequiredColumn(rs, u"NoteID")),
      callCategory(RequiredColumn(rs, u"vl_callcategory")),
      call(ColumnIndex(rs, u"CourtesyCallStatus")),
      category(ColumnIndex(rs, u"appointment_type")) {}

// Looks all the columns up again on each call. A loop should build DayItemColumns once and use the
// other overload, as ReadDayEntries does.
DayItem DayItemOfRow(const vl::db::Recordset& rs) {
    return DayItemOfRow(rs, DayItemColumns(rs));
}

// Turns the current row into an item. The stored colour does double duty, holding either a status
// code or a category, so the appointment type is tested first and the colour is sorted out after
// it.
DayItem DayItemOfRow(const vl::db::Recordset& rs, const DayItemColumns& c) {
    DayItem it;
    it.start = static_cast<int>(rs.Field(c.start).toInt());
    it.end = static_cast<int>(rs.Field(c.end).toInt());
    it.date = rs.Field(c.date).toDate();
    it.text = rs.Field(c.text).toText();
    it.key = QString::number(rs.Field(c.key).toInt());
    it.tentativeIcon = rs.Field(c.tentative).toSwitch();

    const std::int32_t ncolor = static_cast<std::int32_t>(rs.Field(c.color).toInt());
    const bool typeBlock = rs.Field(c.apptType).toInt() == kApptTypeBlock;
    it.color = ncolor;
    if (typeBlock) {
        // The block's stored colour is its category's; it is painted in the block colour.
        it.color = kPaintTypeBlock;
        it.category = ncolor;
    } else {
        // Three outcomes: a status sets hiddenRule and perhaps an icon, the activity, availability
        // and group codes keep just their colour, and every other value is taken as a category.
        switch (ncolor) {
        case kColorNoStatus:
        case kColorTentative:
        case kColorPending: {
            it.hiddenRule = true;
            // A column that a later schema step adds reads as Null while the database lacks it.
            if (c.call >= 0 && !rs.Field(c.call).toText().isEmpty()) {
                // The query yields Null for a call status that has no matching code, and the
                // result is then no icon. Category 3, for example, gives image 5.
                const int image = CallCategoryImage(rs.Field(c.callCategory));
                if (image > 0) {
                    it.statusIcon = image;
                    it.statusIconSet = true;
                }
            }
            break;
        }
        case kColorKept:
        case kColorMissed:
        case kColorPatientCancelled:
        case kColorTherapistCancelled:
            it.hiddenRule = true;
            break;
        case kColorCheckedIn:
            it.hiddenRule = true;
            it.statusIcon = 3;
            it.statusIconSet = true;
            break;
        case kColorActivity:
        case kColorAvailability:
        case kColorGroupSession:
            break;
        default:
            // The colour was already copied to the item above, so such an entry carries the same
            // number as colour and category.
            it.category = ncolor;
            break;
        }
    }
    const std::int64_t category = c.category >= 0 ? rs.Field(c.category).toInt() : 0;
    // A category stored in its own column wins over one derived from the colour, for type blocks
    // too. Zero or less keeps the derived one.
    if (category > 0) it.category = category;

    const vl::db::Value& capptNote = rs.Field(c.note);
    it.data = ItemTag(capptNote, rs.Field(c.patient), rs.Field(c.account));
    it.locationIcon = rs.Field(c.locationIcon).toSwitch();
    it.location = rs.Field(c.location).toText();
    // The note icon when the note (field 2 of CapptNote) is not empty, found without
    // taking the text apart.
    const QString note = capptNote.toText();
    // "a|b|c" sets the icon because a character other than a bar follows the first bar. "a||c",
    // "a|" and "a" do not.
    const qsizetype bar = note.indexOf(QLatin1Char('|'));
    if (bar >= 0 && bar + 1 < note.size() && note.at(bar + 1) != QLatin1Char('|')) it.noteIcon = 1;
    // SessionNote tests for this same value 2 to decide that an item has a linked note.
    if (rs.Field(c.noteId).toInt() > 0) it.sessionIcon = 2;
    return it;
}

// The provider matches as the appointment's own clinician or through AppointmentsEvents. EXISTS
// keeps an entry to one row however many event rows match, where a join would repeat it. Ending
// the order with nkeyid makes the sequence the same on every read.
QString EntryQuerySql() {
    // Ids compare without regard to case; the date is a day's range so that a stored time
    // of day does not hide an entry. Only the columns an item is made of are read.
    return QStringLiteral(
        "SELECT a.nkeyid, a.dapptdate, a.nStartTime, a.nEndTime, a.cappttext, a.CapptNote, a.CLOCATION, "
        "a.BLOCATEICO, a.BTentIco, a.ncolor, a.appttype, a.patientid, a.PatientAcct, a.NoteID, "
        "a.CourtesyCallStatus, a.appointment_type, (SELECT cc.CallCategory FROM CourtesyCallCodes cc WHERE cc.CallService = 'CP' "
        "AND lower(cc.CallCode) = lower(a.CourtesyCallStatus) LIMIT 1) AS vl_callcategory "
        "FROM appointments a "
        "WHERE a.dapptdate >= ? AND a.dapptdate < ? "
        "AND (lower(a.clinicianid) = lower(?) OR EXISTS (SELECT 1 FROM AppointmentsEvents e "
        "WHERE e.nkeyid = a.nkeyid AND lower(e.clinicianid) = lower(?))) "
        "ORDER BY a.nStartTime, a.appttype DESC NULLS LAST, a.nkeyid");
}

// Follows the order of the placeholders in EntryQuerySql: first day, day after, then the provider
// twice, once for each way of matching. The end date is exclusive, so 5 March asks for times from
// 5 March up to but not including 6 March.
vl::db::Params EntryQueryParams(const QString& providerId, const QDate& date) {
    return {date, date.addDays(1), providerId, providerId};
}

std::vector<DayItem> ReadDayEntries(vl::db::Connection& db, const QString& providerId, const QDate& date) {
    vl::db::Recordset rs = db.Query(EntryQuerySql(), EntryQueryParams(providerId, date));
    std::vector<DayItem> items;
    items.reserve(static_cast<std::size_t>(rs.RecordCount()));
    // Built even when no row came back, so a missing required column shows up on an empty day as
    // well.
    const DayItemColumns columns(rs);
    for (; !rs.Eof(); rs.MoveNext()) items.push_back(DayItemOfRow(rs, columns));
    return items;
}

// A repeating holiday matches by month and day in whatever year it was stored. When several match,
// the lowest HolidayID wins. No value means no holiday, which differs from a holiday whose name is
// empty.
std::optional<QString> ReadHoliday(vl::db::Connection& db, const QDate& date) {
    vl::db::Recordset rs = db.Query(
        QStringLiteral("SELECT Holiday FROM Holidays WHERE (HolidayDate >= ? AND HolidayDate < ?) "
                       "OR (HolidayRepeat = 1 AND EXTRACT(MONTH FROM HolidayDate) = ? "
                       "AND EXTRACT(DAY FROM HolidayDate) = ?) ORDER BY HolidayID LIMIT 1"),
        {date, date.addDays(1), date.month(), date.day()});
    if (rs.Eof()) return std::nullopt;
    return rs.Text(QStringLiteral("Holiday"));
}

WorkHours ReadWorkHours(vl::db::Connection& db, const QString& providerId, const QDate& date) {
    // Sunday is 1.
    const int weekday = date.dayOfWeek() % 7 + 1;
    vl::db::Recordset rs = db.Query(
        QStringLiteral("SELECT starttime, endtime FROM ProvSched WHERE lower(providerid) = lower(?) "
                       "AND workdayvalue = ? LIMIT 1"),
        {providerId, weekday});
    WorkHours hours;
    // Leaves found false, for which OffWorkRanges shades nothing: a day without a schedule row
    // counts as unknown, not as a day off.
    if (rs.Eof()) return hours;
    hours.found = true;
    hours.start = static_cast<int>(rs.Int(QStringLiteral("starttime")));
    const vl::db::Value end = rs.Field(QStringLiteral("endtime"));
    // A null or empty end stays unset, so that 0 is not mistaken for a closing time and no range
    // is shaded after work.
    if (!end.isNull() && !end.toText().isEmpty()) hours.end = static_cast<int>(end.toInt());
    return hours;
}

// Both ends of a range are inclusive. A view of 480 to 1200 with hours 540 to 1020 gives 480 to
// 539 and 1021 to 1200.
std::vector<std::pair<int, int>> OffWorkRanges(const WorkHours& hours, int viewStart, int viewEnd) {
    std::vector<std::pair<int, int>> ranges;
    if (!hours.found) return ranges;
    // A schedule row with a start of 0 or less marks a day off, so the whole view is one range and
    // the end is not looked at.
    if (hours.start <= 0) {
        ranges.emplace_back(viewStart, viewEnd);
        return ranges;
    }
    // Strict comparisons here and below avoid empty or reversed ranges when work starts or ends
    // exactly at the edge of the view.
    if (hours.start > viewStart) ranges.emplace_back(viewStart, hours.start - 1);
    if (hours.end && *hours.end < viewEnd) ranges.emplace_back(*hours.end + 1, viewEnd);
    return ranges;
}

}  // namespace vl::views::day
