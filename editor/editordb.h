#pragma once
// The editor's way to the product database: every read and write of the editor and its
// patient dialogs goes through here, so the number of round trips a window needs stays
// visible (an opening must not grow with the size of its lists).

#include "platform/db/Connection.h"

#include <QString>

namespace vl::editor {

vl::db::Recordset EditorQuery(const QString& sql, const vl::db::Params& params = {});
long long EditorExecute(const QString& sql, const vl::db::Params& params = {});

// Statements sent since the last reset.
long long EditorStatementCount();
void ResetEditorStatementCount();

}  // namespace vl::editor
