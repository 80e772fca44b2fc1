// The password digest, password storage and generated passwords.
#include "engine/Digest.h"
#include "platform/system/SecretSettings.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using namespace ortelan;

namespace {

bool IsDigest(const QString& d)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-F]{16}$"));
    return re.match(d).hasMatch();
}

} // namespace

TEST(PasswordHash, GivesSixteenUpperCaseHexDigitsForEveryText)
{
    for (const QString& s : {QString(), QStringLiteral("abcdef"), QStringLiteral("abcdefgh"),
                             QStringLiteral("Пароль №1"), QString(1000, QLatin1Char('x'))}) {
        const QString d = PasswordHash(s, "key");
        EXPECT_TRUE(IsDigest(d)) << d.toStdString();
        EXPECT_EQ(d, PasswordHash(s, "key")) << "not repeatable";
    }
    // Known value: HMAC-SHA-256 of the 1251 bytes, first 8 bytes. RFC 4231 case 2 has the key
    // "Jefe" and the text "what do ya want for nothing?".
    EXPECT_EQ(PasswordHash(QStringLiteral("what do ya want for nothing?"), "Jefe"), "5BDCC146BF60754E");
}

TEST(PasswordHash, TextsThatTheOldWordProductMappedTogetherNowDiffer)
{
    // The word product gave 0000000000000000 for every text of length 3, 7, 11...
    const QStringList texts = {"abc", "xyz", "abcdefg", "1234567", "qwertyuiopa", "пар", "парольд"};
    QSet<QString> seen;
    for (const QString& t : texts) {
        const QString d = PasswordHash(t, "key");
        EXPECT_NE(d, "0000000000000000") << t.toStdString();
        seen.insert(d);
    }
    EXPECT_EQ(seen.size(), texts.size());
    EXPECT_NE(PasswordHash("Secret", "key"), PasswordHash("secret", "key")); // letter case counts
}

TEST(PasswordHash, TheKeyChangesTheDigestAndComesFromTheSettings)
{
    EXPECT_NE(PasswordHash("password", "key one"), PasswordHash("password", "key two"));
    const TSecretSettings saved = SecretSettings();
    TSecretSettings s = saved;
    s.DigestKey = "installation key";
    SetSecretSettings(s);
    EXPECT_EQ(PasswordHash("password"), PasswordHash("password", "installation key"));
    SetSecretSettings(saved);
    EXPECT_EQ(PasswordHash("password"), PasswordHash("password", TSecretSettings::DefaultDigestKey()));
}

TEST(PasswordStorage, VerifiesTheRightPasswordAndRefusesAWrongOneOfTheSameLength)
{
    const QString stored = PasswordStorageHash(QStringLiteral("к1234ф"));
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    EXPECT_LE(stored.size(), 255); // fits accounts_list.apsw
    EXPECT_TRUE(PasswordMatches(stored, QStringLiteral("к1234ф")));
    EXPECT_FALSE(PasswordMatches(stored, QStringLiteral("к1234х")));
    EXPECT_FALSE(PasswordMatches(stored, QStringLiteral("К1234ф")));
    EXPECT_FALSE(PasswordMatches(stored, QString()));
    // Salted: the same password stores differently each time.
    EXPECT_NE(stored, PasswordStorageHash(QStringLiteral("к1234ф")));
    // A stored value that is no such hash (an old digest, empty) never matches.
    EXPECT_FALSE(PasswordMatches(PasswordHash("x"), "x"));
    EXPECT_FALSE(PasswordMatches(QString(), QString()));
}

TEST(RandomPassword, IsLetterFourDigitsLetterWithoutZAndNever9999)
{
    static const QRegularExpression re(QStringLiteral("^[a-y]([0-9]{4})[a-y]$"));
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString p = RandomPassword();
        const auto m = re.match(p);
        ASSERT_TRUE(m.hasMatch()) << p.toStdString();
        const int number = m.captured(1).toInt();
        EXPECT_GE(number, 1000);
        EXPECT_LE(number, 9998);
        seen.insert(p);
    }
    EXPECT_GT(seen.size(), 1900); // drawn, not repeated
}
