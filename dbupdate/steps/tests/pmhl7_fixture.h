#pragma once
// Shared by the practice-management, HL7, medication and whole-chain tests: a recorder of
// the statements a connection sends, and a 9.0 database taken through steps 901 to 904
// (User_Preferences and SchemaInfo are there) with the patient table the practice link
// widens.

#include "dbupdate/content/tests/NineZeroTables.h"
#include "dbupdate/runner/Runner.h"
#include "dbupdate/steps/Steps901To904.h"
#include "platform/db/Connection.h"
#include "testsupport/TestDatabase.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vl::dbupdate::testing {

// Records every statement the connection sends (simple queries and parsed statements)
// through libpq's protocol trace, for as long as it lives.
class StatementRecorder {
public:
    explicit StatementRecorder(vl::db::Connection& conn) : conn_(conn.Raw()) {
        cookie_io_functions_t io{};
        io.write = &StatementRecorder::Write;
        file_ = fopencookie(this, "w", io);
        setvbuf(file_, nullptr, _IONBF, 0);
        PQtrace(conn_, file_);
        PQsetTraceFlags(conn_, PQTRACE_SUPPRESS_TIMESTAMPS);
    }
    ~StatementRecorder() {
        PQuntrace(conn_);
        std::fclose(file_);
    }
    StatementRecorder(const StatementRecorder&) = delete;
    StatementRecorder& operator=(const StatementRecorder&) = delete;

    const QStringList& Statements() const { return statements_; }
    // The statements that change something (anything but a read or transaction control).
    QStringList Changes() const {
        static const QRegularExpression change(
            QStringLiteral("^\\s*(ALTER|CREATE|INSERT|UPDATE|DELETE|DROP|DO|TRUNCATE|COPY)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        QStringList out;
        for (const QString& s : statements_)
            if (change.match(s).hasMatch()) out << s;
        return out;
    }

private:
    static ssize_t Write(void* cookie, const char* data, size_t size) {
        auto* self = static_cast<StatementRecorder*>(cookie);
        self->pending_.append(data, static_cast<qsizetype>(size));
        qsizetype nl;
        while ((nl = self->pending_.indexOf('\n')) >= 0) {
            self->Line(QString::fromUtf8(self->pending_.left(nl)));
            self->pending_.remove(0, nl + 1);
        }
        return static_cast<ssize_t>(size);
    }
    // "F <len> Query "<text>"", "F <len> Parse "<name>" "<text>" <n> ..." or, for a statement
    // prepared under a name, "F <len> Bind "<portal>" "<name>" ..." each time it runs.
    void Line(const QString& line) {
        const QStringList f = line.split('\t');
        if (f.size() < 4 || f[0] != QLatin1String("F")) return;
        QString rest = f.mid(3).join('\t');
        if (f[2] == QLatin1String("Query")) {
            statements_ << Unquote(rest);
        } else if (f[2] == QLatin1String("Parse")) {
            const int second = rest.indexOf(QLatin1String("\" \""));
            const QString name = second >= 0 ? Unquote(rest.left(second)) : QString();
            const QString text = Unquote(second >= 0 ? rest.mid(second + 2) : rest);
            if (name.isEmpty()) statements_ << text;
            else prepared_.insert(name, text);
        } else if (f[2] == QLatin1String("Bind")) {
            const int second = rest.indexOf(QLatin1String("\" \""));
            if (second < 0) return;
            QString name = rest.mid(second + 3);
            name = name.left(name.indexOf('"'));
            if (!name.isEmpty()) statements_ << prepared_.value(name);
        }
    }
    static QString Unquote(QString s) {
        s = s.trimmed();
        if (s.startsWith('"')) s.remove(0, 1);
        return s;
    }

    PGconn* conn_;
    FILE* file_ = nullptr;
    QByteArray pending_;
    QStringList statements_;
    QHash<QString, QString> prepared_;
};

// Every row of the query, fields joined by "|", Null shown as "<null>".
inline QStringList Rows(vl::db::Connection& c, const QString& sql, const vl::db::Params& params = {}) {
    QStringList rows;
    auto rs = c.Query(sql, params);
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.FieldCount(); ++i) fields << (rs.Field(i).isNull() ? "<null>" : rs.Field(i).toText());
        rows << fields.join('|');
    }
    return rows;
}

// The columns of a table as "name type null" in their order.
inline QStringList Columns(vl::db::Connection& c, const QString& table) {
    return Rows(c,
                "SELECT a.attname || ' ' || format_type(a.atttypid, a.atttypmod) || "
                "CASE WHEN a.attnotnull THEN ' not null' ELSE '' END "
                "FROM pg_attribute a JOIN pg_class t ON t.oid = a.attrelid "
                "WHERE lower(t.relname) = lower(?) AND t.relnamespace = 'dbo'::regnamespace "
                "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                {table});
}

// The installation's service hosts as a test installation has them.
inline QString TestSetting(const QString& key) {
    static const std::map<QString, QString> settings = {
        {"Dr1StCertHost1", "cert1.erx.example.test"}, {"Dr1StCertHost2", "cert2.erx.example.test"},
        {"NewCropPreProdHost", "preprod.rx.example.test"}, {"NewCropProdHost", "rx.example.test"},
        {"NewCropPreProdAccount", "demo"}, {"RxInfoHost", "rxinfo.example.test"},
        {"LabInfoHost", "labinfo.example.test"}, {"PMSHost", "pm.example.test"},
        {"SignHost", "sign.example.test"}, {"RemoteSupportHost", "support.example.test"},
        {"MedLinePlusHost", "medline.example.test"},
    };
    auto it = settings.find(key);
    return it == settings.end() ? QString() : it->second;
}

class PmHl7Test : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        vl::test::CreateNineZeroContentTables(db());
        ctx.product = &db();
        ctx.setting = [this](const QString& key) {
            auto it = settings.find(key);
            return it != settings.end() ? it->second : TestSetting(key);
        };
        Update901(ctx);
        Update902(ctx);
        Update903(ctx);
        Update904(ctx);
        // The patient table the practice link widens, as an older database has it.
        db().Execute("CREATE TABLE IF NOT EXISTS patient_additional (patient_id varchar(20), race varchar(50))");
    }
    long long Count(const QString& sql, const vl::db::Params& params = {}) {
        return db().Query(sql, params).Field(0).toInt();
    }

    StepContext ctx;
    std::map<QString, QString> settings;  // overrides of TestSetting
};

}  // namespace vl::dbupdate::testing
