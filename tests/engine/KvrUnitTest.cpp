// Transliteration, the array helper and the secret settings file.
#include "engine/KvrUnit.h"
#include "platform/system/SecretSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace ortelan;

// Both tables hold 33 entries, one per Cyrillic letter. Upper and lower case give the same Latin
// text, the hard and soft signs both give a backtick, and any other character, Latin letters and
// digits included, gives an empty string.
TEST(TranslitChar, MapsCyrillicLettersOfEitherCaseAndNothingElse)
{
    ASSERT_EQ(TranslitCyrillic.size(), 33);
    ASSERT_EQ(TranslitLatin.size(), 33);
    const std::pair<QChar, QString> cases[] = {
        {QChar(u'Ж'), "z"}, {QChar(u'ж'), "z"}, {QChar(u'ъ'), "`"}, {QChar(u'ь'), "`"}, {QChar(u'Ё'), "e"},
        {QChar(u'щ'), "s"}, {QChar(u'я'), "i"}, {QChar(u'х'), "h"}, {QChar(u'Q'), ""},  {QChar(u'q'), ""},
        {QChar(u'5'), ""},  {QChar(u' '), ""},
    };
    for (const auto& [ch, latin] : cases)
        EXPECT_EQ(TranslitChar(ch), latin) << QString(ch).toStdString();
}

// Deleting shifts the elements after the index down one place and keeps the size, so {5,6,7} at 0
// becomes {6,7,7}. The last index or an index out of range changes nothing, and the result is the
// vector's size, 0 for an empty one.
TEST(DeleteIntArrayItem, MovesTheTailDownAndReturnsTheCount)
{
    std::vector<int> a{5, 6, 7};
    EXPECT_EQ(DeleteIntArrayItem(a, 0), 3);
    EXPECT_EQ(a, (std::vector<int>{6, 7, 7}));
    std::vector<int> b{5, 6, 7};
    EXPECT_EQ(DeleteIntArrayItem(b, 2), 3);
    EXPECT_EQ(b, (std::vector<int>{5, 6, 7}));
    for (int outside : {-1, 3, 100}) {
        std::vector<int> c{5, 6, 7};
        EXPECT_EQ(DeleteIntArrayItem(c, outside), 3);
        EXPECT_EQ(c, (std::vector<int>{5, 6, 7}));
    }
    std::vector<int> empty;
    EXPECT_EQ(DeleteIntArrayItem(empty, 0), 0);
}

TEST(KvrUnit, FoldersSitBesideTheExecutable)
{
    // InitKvrObjects fills the folder paths and FinalizeKvrObjects clears them, so the test must
    // call them in this order.
    InitKvrObjects();
    EXPECT_TRUE(ImgDir.endsWith("/Img/"));
    EXPECT_TRUE(ResDir.endsWith("/Res/"));
    FinalizeKvrObjects();
    EXPECT_TRUE(ImgDir.isEmpty());
}

TEST(SecretSettings, AreReadOnlyFromAFileThatOnlyItsOwnerCanRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("secret.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file mixes a comment line, spaces around '=', a quoted value whose inner spaces, ';',
    // braces and '=' must survive, a CRLF ending, a Cyrillic key and an unknown key that is
    // ignored.
    f.write("# database account\n"
            "db_user = ortelan\n"
            "db_password= \" p;w}d {x} = \"\r\n"
            "digest_key=ключ\n"
            "unknown=1\n");
    f.close();

    ::chmod(path.toLocal8Bit().constData(), 0644);
    // With mode 0644 the group and others may read the file, so the loader refuses it and leaves
    // the password empty and the digest key at its default.
    TSecretSettings s;
    const TSecretLoadResult open = LoadSecretSettings(path, s);
    EXPECT_EQ(open.Status, TSecretFileStatus::TooOpen);
    EXPECT_TRUE(s.DbPassword.isEmpty());
    EXPECT_EQ(s.DigestKey, TSecretSettings::DefaultDigestKey());

    ::chmod(path.toLocal8Bit().constData(), 0600);
    // Mode 0600 leaves the file to its owner alone, which the loader accepts.
    const TSecretLoadResult ok = LoadSecretSettings(path, s);
    ASSERT_EQ(ok.Status, TSecretFileStatus::Loaded) << ok.Message.toStdString();
    EXPECT_EQ(s.DbUserName, "ortelan");
    EXPECT_EQ(s.DbPassword, " p;w}d {x} = ");
    // DigestKey holds bytes, so the Cyrillic key is compared as its UTF-8 encoding.
    EXPECT_EQ(s.DigestKey, QStringLiteral("ключ").toUtf8());

    TSecretSettings missing;
    // A path with no file gives the Missing status rather than a load.
    EXPECT_EQ(LoadSecretSettings(dir.filePath("none.ini"), missing).Status, TSecretFileStatus::Missing);
    // Messages name the file, never a value.
    EXPECT_FALSE(open.Message.contains("p;w}d"));
}
