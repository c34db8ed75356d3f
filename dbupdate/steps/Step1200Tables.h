#pragma once
// The tables and the view that step 1200 creates: notes, documents, PDF forms and user
// tools; announcements, dashboards, holidays, chat and families of patients.
//
// Plain texts fail when the table exists (the step runs them behind its probe); the three
// create-if-missing texts test the catalogue themselves.

#include <QString>

namespace vl::dbupdate {

QString SignatureMessagesTable();
QString PdfSQLStatementsCheckedTable();  // create-if-missing, spelled PDF_SQLStatements
QString PdfSQLStatementsTable();         // plain, spelled Pdf_SQLStatements
QString PdfDocumentsTable();             // create-if-missing
QString PdfDocumentFieldsTable();        // create-if-missing
QString AutoReplaceTextTable();
QString MedDecisionMakingATable();
QString MedDecisionMakingBTable();
QString PatientDetailsPaneTable();
QString NoteReviewTable();
QString TaskRemindersTable();
QString AgencyDocumentsTable();
QString AgencyDocumentsUsersTable();

QString CompanyAnnouncementsTable();
QString CompanyAnnouncementsUsersTable();
QString DashboardsTable();
QString ProviderDashboardsTable();
// The practice's holidays, read by the scheduler's day view: HolidayRepeat 1 means the
// same month and day every year.
QString HolidaysTable();
QString IMessageTable();
// IM_UserPassword is kept for the chat program's own users; the update program never
// writes it, and the view of chat users shows no password.
QString IMessageUsersTable();
QString ChatUsersView();
QString FamilyListTable();
QString FamilyMembersTable();

}  // namespace vl::dbupdate
