#include "editor/editordb.h"

#include "core/dezazida.h"

namespace vl::editor {

namespace {
long long g_statements = 0;
}

vl::db::Recordset EditorQuery(const QString& sql, const vl::db::Params& params) {
    ++g_statements;
    return vl::core::MainDb().Query(sql, params);
}

long long EditorExecute(const QString& sql, const vl::db::Params& params) {
    ++g_statements;
    return vl::core::MainDb().Execute(sql, params);
}

long long EditorStatementCount() { return g_statements; }
void ResetEditorStatementCount() { g_statements = 0; }

}  // namespace vl::editor
