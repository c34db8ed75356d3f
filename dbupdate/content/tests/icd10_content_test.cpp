// The cipher of the ICD-10 content file against the standard tool, and the list's checks.
#include "dbupdate/content/Cipher.h"
#include "dbupdate/content/Icd10Content.h"
#include "dbupdate/steps/tests/step95x_tables.h"
#include "testsupport/TempFolder.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace vl::dbupdate;

namespace {

// Runs `openssl enc` with the passphrase handed over in the environment, not on the
// command line. Returns its output; fails the test when the tool fails.
QByteArray OpenSsl(const QStringList& extra, const QByteArray& input, const QString& passphrase, bool* ok) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VL_TEST_PASS", passphrase);
    p.setProcessEnvironment(env);
    p.start("openssl", QStringList{"enc", "-aes-256-cbc", "-pbkdf2", "-iter", "100000", "-md", "sha256", "-pass",
                                   "env:VL_TEST_PASS"} + extra);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

class CipherTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("openssl").isEmpty()) GTEST_SKIP() << "openssl is not installed";
    }
};

TEST_F(CipherTest, AgreesWithTheStandardToolBothWays) {
    const QByteArray plain = vl::test::SmallIcd10List();
    bool ok = false;
    const QByteArray byTool = OpenSsl({"-salt"}, plain, vl::test::kTestPassphrase, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(byTool.startsWith("Salted__"));
    QByteArray back;
    QString error;
    ASSERT_TRUE(DecipherSalted(byTool, vl::test::kTestPassphrase, &back, &error)) << error.toStdString();
    EXPECT_EQ(back, plain);

    const QByteArray ours = EncipherSalted(plain, vl::test::kTestPassphrase);
    EXPECT_EQ(OpenSsl({"-d"}, ours, vl::test::kTestPassphrase, &ok), plain);
    EXPECT_TRUE(ok);
    // A fresh salt every time.
    EXPECT_NE(EncipherSalted(plain, vl::test::kTestPassphrase).mid(8, 8), ours.mid(8, 8));
}

TEST(Cipher, RefusesWrongPassphraseAndForeignData) {
    const QByteArray ours = EncipherSalted(vl::test::SmallIcd10List(), vl::test::kTestPassphrase);
    // Flipping a bit of the block before the last flips the same bit of the last plain block, so
    // the padding byte (1..16) becomes at least 0x4B whatever the salt: always refused. Damage to
    // the last block itself garbles it at random and passes the padding check about once in 256.
    QByteArray damaged = ours;
    const qsizetype beforeLast = damaged.size() - 17;
    damaged[beforeLast] = static_cast<char>(damaged[beforeLast] ^ 0x5A);
    struct Case {
        const char* name;
        QByteArray data;
        QString passphrase;
        const char* errorPart;
    } cases[] = {
        {"wrong passphrase", ours, "Kx7#pQ2mRt9vX", "passphrase is wrong"},
        {"empty passphrase", ours, "", "passphrase is wrong"},
        {"damaged padding", damaged, vl::test::kTestPassphrase, "passphrase is wrong"},
        {"plain text", vl::test::SmallIcd10List(), vl::test::kTestPassphrase, "not an enciphered"},
        {"cut short", ours.left(ours.size() - 3), vl::test::kTestPassphrase, "length is wrong"},
        {"empty", QByteArray(), vl::test::kTestPassphrase, "not an enciphered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray plain = "left over";
        QString error;
        // A wrong key occasionally yields valid-looking padding; then the bytes are garbage,
        // which the list check refuses. Either way no list comes out.
        if (DecipherSalted(c.data, c.passphrase, &plain, &error)) {
            EXPECT_FALSE(ParseIcd10List(plain, nullptr, &error));
            continue;
        }
        EXPECT_TRUE(plain.isEmpty());
        EXPECT_TRUE(error.contains(c.errorPart)) << error.toStdString();
    }
}

TEST(Icd10List, ReadsTheListAndRefusesAnythingElse) {
    std::vector<Icd10Code> rows;
    QString error;
    ASSERT_TRUE(ParseIcd10List(vl::test::SmallIcd10List() + "\r\n", &rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].icd10Code, "Z63.0");
    EXPECT_EQ(rows[2].longDesc, QString::fromUtf8("Partner's relational problems, caf\u00e9 note"));
    // Fields after the fourth are not used; a lone LF ends a line too.
    ASSERT_TRUE(ParseIcd10List("F10.121\t291.0\ta\tb\textra\nR41.83\t\tc\td", &rows, &error));
    EXPECT_EQ(rows[0].longDesc, "b");
    EXPECT_EQ(rows[1].icd9Code, "");

    const QByteArray longDesc(256, 'x');
    struct Case {
        const char* name;
        QByteArray text;
        const char* errorPart;
    } cases[] = {
        {"three fields", "F32.9\t296.20\tonly short\r\n", "Line 1 of the ICD-10 list has 3 fields"},
        {"ICD-9 code first", "296.20\tF32.9\ta\tb\r\n", "does not begin with an ICD-10 code"},
        {"lower-case code", "f32.9\t296.20\ta\tb\r\n", "does not begin with an ICD-10 code"},
        {"too long a description", "F32.9\t296.20\ta\t" + longDesc + "\r\n", "longer than 255"},
        {"good line then bad", "F42\t300.3\ta\tb\r\ngarbage\r\n", "Line 2"},
        {"nothing", "\r\n\r\n", "holds no codes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows = {{"x", "x", "x", "x"}};
        EXPECT_FALSE(ParseIcd10List(c.text, &rows, &error));
        EXPECT_TRUE(rows.empty());
        EXPECT_TRUE(error.contains(c.errorPart)) << error.toStdString();
    }
}

}  // namespace
