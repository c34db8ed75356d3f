// The user-protected secret: round trip, clean failures, and the key file's protection.
#include "platform/win/ProtectedData.h"
#include "platform/win/tests/WinTestHelpers.h"
#include "testsupport/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace vl::win {
namespace {

using test::ModeOf;
using test::SetMode;

// The accented letter takes two bytes in UTF-8 and the euro sign three, so the 13 characters
// become 16 bytes and a mix-up of the two counts would show.
const QString kSecret = QString::fromUtf8("s3cr\u00e9t \u20ac pass");

TEST(ProtectedData, RoundTripForTheSameKey) {
    vl::test::TempFolder dir;
    const QString key = dir.File("user/vlagenda/user.key");  // folders are created
    // The first call creates the key file along with its folders; later calls with the same path
    // use that key.
    const SecretResult p = ProtectText(kSecret, key);
    ASSERT_TRUE(p.Ok()) << p.message.toStdString();
    EXPECT_EQ(ModeOf(key), 0600);
    EXPECT_EQ(ModeOf(dir.File("user/vlagenda")), 0700);
    EXPECT_EQ(QFileInfo(key).size(), 32);
    // Base64 of nonce + tag + ciphertext; the text itself is nowhere in it.
    const QByteArray raw = QByteArray::fromBase64(p.text.toLatin1());
    // Here 12 + 16 + 16 = 44 bytes: the ciphertext is as long as the UTF-8 text, without padding.
    EXPECT_EQ(raw.size(), 12 + 16 + kSecret.toUtf8().size());
    EXPECT_FALSE(raw.contains("pass"));

    const SecretResult u = UnprotectText(p.text, key);
    ASSERT_TRUE(u.Ok()) << u.message.toStdString();
    EXPECT_EQ(u.text, kSecret);
    // Blanks and line ends around the protected text are ignored, so a value taken from a text
    // file still opens.
    EXPECT_EQ(UnprotectText("  " + p.text + "\r\n", key).text, kSecret);

    // A fresh nonce each time; the same key is kept.
    const SecretResult p2 = ProtectText(kSecret, key);
    EXPECT_NE(p2.text, p.text);
    EXPECT_EQ(UnprotectText(p2.text, key).text, kSecret);
    // An empty text still gives nonce and tag, 28 bytes, and comes back as empty without being
    // taken for a damaged one.
    EXPECT_EQ(UnprotectText(ProtectText("", key).text, key).text, "");
}

TEST(ProtectedData, FailsCleanlyForAnotherKeyOrAlteredText) {
    vl::test::TempFolder dir;
    const QString mine = dir.File("mine.key"), other = dir.File("other.key");
    const SecretResult p = ProtectText(kSecret, mine);
    ASSERT_TRUE(p.Ok());
    // This call is made for its side effect: other.key has to exist, or the next step would report
    // a missing key instead of a wrong one.
    ASSERT_TRUE(ProtectText("x", other).Ok());

    const SecretResult wrong = UnprotectText(p.text, other);
    EXPECT_EQ(wrong.error, SecretError::WrongKeyOrTampered);
    EXPECT_TRUE(wrong.text.isEmpty());
    EXPECT_TRUE(wrong.message.contains(other));

    QByteArray raw = QByteArray::fromBase64(p.text.toLatin1());
    // The nonce takes bytes 0 to 11, the tag 12 to 27 and the ciphertext the rest, so these
    // offsets hit the nonce, the tag and both ends of the ciphertext.
    for (int at : {0, 13, 12 + 16, static_cast<int>(raw.size()) - 1}) {  // nonce, tag, text
        QByteArray bad = raw;
        // Flipping the lowest bit is sure to change the byte, whatever its value.
        bad[at] = static_cast<char>(bad[at] ^ 0x01);
        const SecretResult t = UnprotectText(QString::fromLatin1(bad.toBase64()), mine);
        EXPECT_EQ(t.error, SecretError::WrongKeyOrTampered) << at;
        EXPECT_TRUE(t.text.isEmpty());
    }
    // Not a protected text at all (e.g. a remembered password in the older scrambled form).
    for (const QString& s : {QString("abc!def"), QString(), QString("AAAA"),
                             QString::fromLatin1(raw.left(27).toBase64())}) {
        // "AAAA" decodes to just 3 bytes, and the last sample has 27, one less than nonce and tag
        // need. Such input is told apart from a text that has the right form but fails its check.
        const SecretResult n = UnprotectText(s, mine);
        EXPECT_EQ(n.error, SecretError::NotProtectedText);
        EXPECT_TRUE(n.text.isEmpty());
    }
    EXPECT_FALSE(p.text.isEmpty());
    EXPECT_FALSE(wrong.message.contains(kSecret));
}

TEST(ProtectedData, KeyFileOpenToOthersIsRefused) {
    vl::test::TempFolder dir;
    const QString key = dir.File("user.key");
    const SecretResult p = ProtectText(kSecret, key);
    ASSERT_TRUE(p.Ok());
    // Each mode adds one or two bits to 0600, for the group or for others; reading or writing
    // alone is enough for a refusal.
    for (int mode : {0644, 0640, 0604, 0620}) {
        ASSERT_TRUE(SetMode(key, mode));
        const SecretResult u = UnprotectText(p.text, key);
        EXPECT_EQ(u.error, SecretError::KeyRefused) << mode;
        EXPECT_TRUE(u.text.isEmpty());
        EXPECT_TRUE(u.message.contains(key));
        EXPECT_TRUE(u.message.contains("chmod 600")) << u.message.toStdString();
        // Protecting is refused as well: a new key in place of the old one would make every text
        // protected earlier unreadable.
        EXPECT_EQ(ProtectText("y", key).error, SecretError::KeyRefused);  // never replaced
    }
    ASSERT_TRUE(SetMode(key, 0644));
    EXPECT_EQ(UnprotectText(p.text, key).message,
              "The protection key file " + key +
                  " can be read by other users (permissions 0644), so it is not used. It must "
                  "be accessible to its owner only: chmod 600 " + key);
    ASSERT_TRUE(SetMode(key, 0600));
    // The old text opens again once the mode is put right, which shows that the refusals left the
    // key itself unchanged.
    EXPECT_EQ(UnprotectText(p.text, key).text, kSecret);
}

TEST(ProtectedData, MissingOrDamagedKey) {
    vl::test::TempFolder dir;
    const QString key = dir.File("user.key");
    // The text is valid but made with another key file, so the missing user.key is the only thing
    // in the way.
    const SecretResult p = ProtectText(kSecret, dir.File("first.key"));
    const SecretResult missing = UnprotectText(p.text, key);
    EXPECT_EQ(missing.error, SecretError::KeyMissing);
    EXPECT_FALSE(QFile::exists(key));  // reading never creates a key

    dir.Write("user.key", "short");
    // The mode is correct here, so the refusal comes from the content: 5 bytes instead of 32.
    ASSERT_TRUE(SetMode(key, 0600));
    EXPECT_EQ(UnprotectText(p.text, key).error, SecretError::KeyInvalid);
    EXPECT_EQ(ProtectText("x", key).error, SecretError::KeyInvalid);
    // A damaged key is kept as it is, not replaced by a new one.
    EXPECT_EQ(dir.Read("user.key"), QByteArray("short"));
}

TEST(ProtectedData, ProgramsStartingAtOnceShareOneKey) {
    vl::test::TempFolder dir;
    const QString key = dir.File("user.key");
    // Sized before the threads start, so each thread writes to its own element and the vector
    // never moves.
    std::vector<SecretResult> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = ProtectText(kSecret, key); });
    for (auto& t : threads) t.join();
    for (const SecretResult& r : results) {
        ASSERT_TRUE(r.Ok()) << r.message.toStdString();
        // If two callers had each made a key and one had replaced the other, the texts made with
        // the lost key would fail here.
        EXPECT_EQ(UnprotectText(r.text, key).text, kSecret);
    }
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"user.key"});
}

TEST(ProtectedData, DefaultKeyFileFromEnvironment) {
    vl::test::TempFolder dir;
    test::EnvGuard env("VL_USER_KEY_FILE", dir.File("k/user.key"));
    // The variable gives the full path of the file and is used unchanged.
    EXPECT_EQ(UserKeyFilePath(), dir.File("k/user.key"));
    const SecretResult p = ProtectText(kSecret);
    ASSERT_TRUE(p.Ok());
    EXPECT_TRUE(QFile::exists(dir.File("k/user.key")));
    // Both calls leave out the path and so have to arrive at the same default key file.
    EXPECT_EQ(UnprotectText(p.text).text, kSecret);
    // This second guard on the same variable takes it away for the rest of the test, so the path
    // now comes from XDG_CONFIG_HOME. Guards end in reverse order, the inner one before the outer.
    test::EnvGuard none("VL_USER_KEY_FILE", std::nullopt);
    test::EnvGuard xdg("XDG_CONFIG_HOME", dir.Path());
    EXPECT_EQ(UserKeyFilePath(), dir.Path() + "/vlagenda/user.key");
}

}  // namespace
}  // namespace vl::win
