#pragma once
// The signed-in user's saved choice of Ledgora providers for the calendar (a User_Preferences
// row of the product database): the ticked provider ids joined by "|".

#include <QString>

namespace vl::practice {

// Both work on the row of the signed-in user alone, whatever the scheduler rights: each
// user keeps the choice of the providers shown to them. They throw vl::db::DbError.
// The saved choice; a user without the row gets it, empty, and "".
QString LoadLGTherapistList();
void SaveLGTherapistList(const QString& ids);

}  // namespace vl::practice
