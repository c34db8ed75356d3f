#pragma once
// A 9.0 database (the base schema and the 9.0 tables the content steps change) that has
// been through steps 901 to 904, with a step context that records the progress values.

#include "dbupdate/content/Icd9Content.h"
#include "dbupdate/content/tests/NineZeroTables.h"
#include "dbupdate/steps/Steps901To904.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vl::dbupdate::testing {

// The [Services] settings of a test installation: hosts of the reserved test domain.
inline std::map<QString, QString> TestServiceSettings() {
    return {
        {"RxInfoHost", "drugs.example.test"}, {"LabInfoHost", "labs.example.test"},
        {"Dr1StCertHost1", "cert1.erx.example.test"}, {"Dr1StCertHost2", "cert2.erx.example.test"},
        {"NewCropPreProdHost", "preprod.rx.example.test"}, {"NewCropProdHost", "rx.example.test"},
        {"NewCropPreProdAccount", "demo"},
    };
}

inline QString TestServiceSetting(const QString& key) {
    static const std::map<QString, QString> settings = TestServiceSettings();
    const auto it = settings.find(key);
    return it == settings.end() ? QString() : it->second;
}

// Every row of the query, fields joined by "|", Null shown as "<null>".
inline QStringList Dump(vl::db::Connection& c, const QString& sql) {
    QStringList rows;
    auto rs = c.Query(sql);
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.FieldCount(); ++i) fields << (rs.Field(i).isNull() ? "<null>" : rs.Field(i).toText());
        rows << fields.join('|');
    }
    return rows;
}

// n ICD-9 lines "<n>\t<code>\t<title>\r\n".
inline QByteArray Icd9Lines(int n) {
    QByteArray bytes;
    for (int i = 0; i < n; ++i) bytes += "x\t" + QByteArray::number(100 + i) + "\tTitle " + QByteArray::number(i) + "\r\n";
    return bytes;
}

class ContentStepsTest : public vl::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        vl::test::CreateNineZeroContentTables(db());
        ctx.product = &db();
        ctx.setting = [this](const QString& key) { return settings.count(key) ? settings.at(key) : QString(); };
        ctx.setProgress = [this](int p) { progress.push_back(p); };
        Update901(ctx);
        Update902(ctx);
        Update903(ctx);
        Update904(ctx);
        LoadICDs(folder.File("missing.txt"));
    }
    void TearDown() override {
        ICD9CodeList() = Icd9CodeList();
        DbTest::TearDown();
    }
    void UseIcd9File(const QByteArray& bytes) { LoadICDs(folder.Write("ICD9Diagnosis.txt", bytes)); }
    long long Count(const QString& table) {
        return db().Query("Select Count(*) As n from " + table).Int("n");
    }

    StepContext ctx;
    std::vector<int> progress;
    std::map<QString, QString> settings = TestServiceSettings();
    vl::test::TempFolder folder;
};

}  // namespace vl::dbupdate::testing
