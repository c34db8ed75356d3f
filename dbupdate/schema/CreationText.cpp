#include "dbupdate/schema/CreationText.h"

#include <QRegularExpression>
#include <stdexcept>

namespace vl::dbupdate {

QString IfTableMissing(const QString& table, const QString& batch) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(table).hasMatch())
        throw std::invalid_argument(("not a plain table name: " + table).toStdString());
    // A dollar-quote tag the batch cannot contain.
    QString tag = QStringLiteral("vl_batch");
    while (batch.contains("$" + tag + "$")) tag += QStringLiteral("_x");
    return QStringLiteral(
               "DO $vl_guard$ BEGIN "
               "IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class c "
               "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
               "WHERE lower(c.relname) = lower('%1') AND c.relkind IN ('r','p') "
               "AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema') THEN "
               "EXECUTE $%2$%3$%2$; "
               "END IF; END $vl_guard$")
        .arg(table, tag, batch);
}

}  // namespace vl::dbupdate
