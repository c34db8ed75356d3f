// Bulk rows through COPY FROM STDIN: the rows escaped into COPY's text form and sent in
// batches, and a COPY that cannot finish whole ended so that the server keeps none of it.
#include "platform/db/ConnectionInternal.h"

#include <QElapsedTimer>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace vl::db {

namespace {

// CopyRows gathers rows as COPY text in a buffer, sends it in batches and then ends the COPY,
// either well or with a failure text that makes the server discard every row. CopyEscape keeps a
// value's own tabs, line ends and backslashes from being read as column ends, row ends or escapes:
// a tab inside a value goes out as a backslash and a t. Names, a lost connection and queued faults
// are checked before the COPY starts, because from then on the connection takes only rows until
// the COPY is ended.
QByteArray CopyEscape(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size() + 8);
    for (char c : in) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

long long Connection::CopyRows(const QString& table, const QStringList& columns,
                               const std::vector<Params>& rows,
                               const std::function<void(size_t rowsSent)>& sent) {
    CheckOpen();
    // Names cannot be bound as parameters, so they become part of the statement's text and are
    // checked first. A column name may not hold a dot, whatever the name check itself allows.
    if (!IsPlainIdentifier(table)) throw DbError("Invalid table name: " + table, "42602");
    for (const QString& c : columns)
        if (!IsPlainIdentifier(c) || c.contains('.')) throw DbError("Invalid column name: " + c, "42602");
    const QString sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(", "));
    ReopenIfLost();
    CheckFault(sql);
    QElapsedTimer clock;
    clock.start();
    // Returns only while the connection is up; on a dead one both paths throw. Outside a
    // transaction the session is reopened if possible, but the rows are not sent again, and the
    // caller learns that the outcome is unknown.
    auto lost = [&]() {
        if (PQstatus(conn_) != CONNECTION_BAD) return;
        if (inTransaction_) ThrowLost(kLostInTransaction);
        NoteDeadNetwork(clock.elapsed());
        ThrowLostStatement(sql);
    };
    {
        PgResult start(ExecText(sql.toUtf8().constData()));
        lost();
        if (!start.r) ThrowFromConnection("COPY could not start.");
        if (PQresultStatus(start.r) != PGRES_COPY_IN) {
            const char* state = PQresultErrorField(start.r, PG_DIAG_SQLSTATE);
            QString msg = QString::fromUtf8(PQresultErrorMessage(start.r)).trimmed();
            if (msg.startsWith("ERROR:")) msg = msg.mid(6).trimmed();
            throw DbError(msg, state ? QString::fromLatin1(state) : QString());
        }
    }
    // Whatever interrupts the rows (the caller's callback, the memory) ends the COPY here:
    // the server keeps none of it, and the connection is ready for the caller's rollback.
    struct CopyEnder {
        PGconn* c;
        bool open = true;
        ~CopyEnder() {
            if (!open) return;
            PQputCopyEnd(c, "the copy was interrupted");
            while (PGresult* r = PQgetResult(c)) PQclear(r);
        }
    } ender{conn_};
    QByteArray buf;
    buf.reserve(1 << 16);
    bool sendFailed = false;
    size_t buffered = 0;
    std::optional<size_t> reported;
    const QString dataFault = QStringLiteral("COPY DATA ") + table;  // the fault hook's name for a failed send
    // Once a send has failed, nothing more is reported. Since reported starts unset, an empty set
    // of rows still reports 0 once, while a last batch already reported from the loop is not
    // reported again by the final flush.
    auto flush = [&]() {
        if (!buf.isEmpty() && (TakeFault(dataFault) || PQputCopyData(conn_, buf.constData(), static_cast<int>(buf.size())) != 1))
            sendFailed = true;
        buf.clear();
        if (sendFailed || !sent || reported == buffered) return;
        reported = buffered;
        sent(buffered);
    };
    QString badRow;
    for (size_t r = 0; r < rows.size() && !sendFailed; ++r) {
        const Params& row = rows[r];
        // Found only when the row's turn comes, so earlier batches may be out already; the failure
        // text below undoes them. If rows[4] has 3 values for 4 columns, the message reads "Row 5
        // has 3 values for 4 columns."
        if (row.size() != static_cast<size_t>(columns.size())) {
            badRow = QStringLiteral("Row %1 has %2 values for %3 columns.").arg(r + 1).arg(row.size()).arg(columns.size());
            break;
        }
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) buf += '\t';
            // Null is written without CopyEscape. A text value of the same two characters gets its
            // backslash doubled, so the server can tell them apart.
            if (row[c].isNull()) buf += "\\N";
            else if (row[c].type() == Value::Type::Bytes) {
                size_t n = 0;
                unsigned char* hex = PQescapeByteaConn(conn_, reinterpret_cast<const unsigned char*>(row[c].toBytes().constData()),
                                                       row[c].toBytes().size(), &n);
                // The bytea text has a backslash of its own, which COPY would consume: \x01ff has
                // to go out as \\x01ff.
                buf += CopyEscape(QByteArray(reinterpret_cast<const char*>(hex)));
                PQfreemem(hex);
            } else buf += CopyEscape(row[c].toParameterText());
        }
        buf += '\n';
        ++buffered;
        if (buf.size() > (1 << 16)) flush();
    }
    if (badRow.isEmpty()) flush();
    // The ending is done by hand from here, so the guard must not end the COPY a second time.
    ender.open = false;
    // Only a copy whose every row went out may end well: the server would keep a part.
    const QByteArray failure = !badRow.isEmpty() ? badRow.toUtf8()
                               : sendFailed      ? QByteArray("the rows could not all be sent")
                                                 : QByteArray();
    PQputCopyEnd(conn_, failure.isEmpty() ? nullptr : failure.constData());
    PgResult end(PQgetResult(conn_));
    // Drain whatever else the server sends for this command.
    while (PGresult* more = PQgetResult(conn_)) PQclear(more);
    // Checked after the drain and before the other errors, so a lost connection is reported ahead
    // of a bad row or a failed send.
    lost();
    if (!badRow.isEmpty()) throw DbError(badRow, "22023");
    if (sendFailed)
        throw DbError(QStringLiteral("The rows could not all be sent to the database server, so none of them was kept."),
                      PQstatus(conn_) == CONNECTION_BAD ? QStringLiteral("08006") : QString());
    if (!end.r) ThrowFromConnection("COPY did not finish.");
    if (PQresultStatus(end.r) != PGRES_COMMAND_OK) {
        const char* state = PQresultErrorField(end.r, PG_DIAG_SQLSTATE);
        QString msg = QString::fromUtf8(PQresultErrorMessage(end.r)).trimmed();
        if (msg.startsWith("ERROR:")) msg = msg.mid(6).trimmed();
        throw DbError(msg, PQstatus(conn_) == CONNECTION_BAD ? "08006" : (state ? QString::fromLatin1(state) : QString()));
    }
    // The server's own count is preferred; the number of rows given stands in when the count is
    // empty.
    const char* n = PQcmdTuples(end.r);
    return (n && *n) ? std::strtoll(n, nullptr, 10) : static_cast<long long>(rows.size());
}

}  // namespace vl::db
