#pragma once
// Patients as the editor and its dialogs show them: the shown name, the phone layouts, the
// look-up shared by the type-ahead and the patient search, and the two small look-ups the
// editor's OK and its reminder make. Everything reads MainConnection.

#include "core/dezazida.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vl::editor {

// One patient as the look-ups read it.
struct PatientRow {
    QString id;
    QString lastName;
    QString firstName;
    QString middleInit;
    QString acct;
    QString phoneH;
    QString phoneB;
    QString defaultCpt;
    QString otherPhone;
    QString otherPhoneType;
    QString email;
};

// "Last, First" (both trimmed), with " M." when a middle initial is stored.
QString PatientText(const QString& lastName, const QString& firstName, const QString& middleInit);
QString PatientText(const PatientRow& p);

// A LIKE pattern that matches texts beginning with `text` taken literally ("\" escapes).
QString LikePrefix(const QString& text);

// "!" followed by the display pattern of the site's phone mask; the work phone adds a blank
// and five places for the extension.
QString PhonePattern();
QString WorkPhonePattern();
// A stored phone in a pattern; an empty phone stays empty.
QString ShownPhone(const QString& stored, const QString& pattern);

// The patients the signed-in user may book, archived ones never: for an access type below 1
// only those of the shown provider (own patients with an episode, or granted through
// PatientAccess with a current episode). With a prefix only those whose "last, first"
// begins with it (letter case not counting, wildcards taken literally). Ordered by name;
// firstOnly limits the answer to one row. Throws vl::db::DbError.
std::vector<PatientRow> QueryPatients(const std::optional<QString>& prefix, bool firstOnly);

// The patient search's list as read: every patient the signed-in user may book (as
// QueryPatients without a prefix), with the columns the list shows, in list order. The
// order is made here, as the server orders lower(last_name), lower(first_name),
// lower(middle_init), id in the C collation, so no server sort of the whole practice runs.
class PatientTable {
public:
    enum Field { Id, LastName, FirstName, MiddleInit, Acct, PhoneH, PhoneB, DefaultCpt, OtherPhone, Email, Fields };
    int Count() const { return static_cast<int>(order_.size()); }
    // Null reads as "".
    QString Text(int row, Field field) const;

private:
    friend PatientTable TableOfRows(const std::function<vl::db::ResultRows()>& readRows);
    // The rows as the server sent them; a cell's text is made when it is asked for, so a
    // practice's list of a few million cells is read without making them all.
    std::shared_ptr<const vl::db::ResultRows> rows_;
    std::vector<std::uint32_t> order_;  // list row -> row as read
};

// Throws vl::db::DbError.
PatientTable ListPatients();

// The list's statement for the signed-in user, made where the user's settings are, so that
// another thread may read it on a connection of its own.
struct PatientListQuery {
    QString sql;
    vl::db::Params params;
};
PatientListQuery PatientListStatement();
// The whole list as ListPatients reads it, read by `query` on `db`. Throws vl::db::DbError.
PatientTable ReadPatientTable(vl::db::Connection& db, const PatientListQuery& query);
// The list's first `rows` rows, in list order, read from the name-order indexes without the
// rest of the list. Throws vl::db::DbError.
PatientTable ListFirstPatients(int rows);

// One patient by id; nullopt when there is none. Throws vl::db::DbError.
std::optional<PatientRow> ReadPatient(const QString& patientId);

// Found when the patient exists, NotFound when not (an empty id included); a failed
// look-up shows "Error reading patient list. " and gives Failed, never NotFound.
vl::core::Lookup<bool> patientinDB(const QString& patientId);
// The same look-up for a caller that tells its own failure. Throws vl::db::DbError.
bool PatientExists(const QString& patientId);

// The patient's e-mail address (Found with "" when the row has none; NotFound without the
// row). A failed look-up shows "Error retrieving patient e-mail address. " and gives Failed.
vl::core::Lookup<QString> checkForEmailAddress(const QString& patientId);

// The reminder text from the user's template ("[DATE]", "[TIME]", "[THERAPIST]", exactly so),
// or the fixed sentence when the template is empty.
QString ReminderText(const QString& reminderTemplate, const QString& dateText, const QString& timeText,
                     const QString& therapist);
inline constexpr auto kReminderSubject = "Appointment Confirmation";

// The search of the patient lists' Find button over any list of `rows` rows whose names
// `nameOf` gives: the first row whose name contains the text, without regard to case; -1
// after "Name not found." has been shown.
int FindNameRow(int rows, const std::function<QString(int)>& nameOf, const QString& text);

// The Find button of the patient lists: selects and shows the first row whose name (column
// 1) contains the text, without regard to case; "Name not found." when none does.
template <class List>
void FindNameInList(List* list, const QString& text) {
    const int found = FindNameRow(list->ListCount(), [list](int row) { return list->CellText(row, 1); }, text);
    if (found < 0) return;
    list->SetListIndex(found);
    list->EnsureVisible(found);
    list->setFocus();
}

}  // namespace vl::editor
