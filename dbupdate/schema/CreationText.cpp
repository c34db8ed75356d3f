// The create-if-missing wrappers of the steps' creation texts, with dollar tags that the body
// cannot end.
#include "dbupdate/schema/CreationText.h"

#include <QRegularExpression>
#include <stdexcept>

namespace vl::dbupdate {

QString UnusedDollarTag(const QString& base, const QString& body) {
    // The server ends a dollar-quoted string at the first "$tag$" after the opening one;
    // a body ending in "$tag" would end it too, with the closing "$" (hence the "$" added).
    const QString text = body + QLatin1Char('$');
    QString tag = base;
    while (text.contains(QLatin1Char('$') + tag + QLatin1Char('$'))) tag += QStringLiteral("_x");
    return tag;
}

QString IfTableMissing(const QString& table, const QString& batch) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(table).hasMatch())
        throw std::invalid_argument(("not a plain table name: " + table).toStdString());
    const QString inner = UnusedDollarTag(QStringLiteral("vl_batch"), batch);
    const QString body = QStringLiteral(
                             "BEGIN "
                             "IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class c "
                             "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE c.relname = lower('%1') AND c.relkind IN ('r','p') "
                             "AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema') THEN "
                             "EXECUTE $%2$%3$%2$; "
                             "END IF; END ")
                             .arg(table, inner, batch);
    // The outer tag must not occur in the body either, the inner quoted batch included.
    const QString outer = UnusedDollarTag(QStringLiteral("vl_guard"), body);
    return QStringLiteral("DO $%1$ %2$%1$").arg(outer, body);
}

}  // namespace vl::dbupdate
