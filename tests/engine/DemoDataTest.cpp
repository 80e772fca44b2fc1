// The demo data set loads, its pictures are bitmaps and its accounts sign in with the passwords
// that sql/README.md lists.
#include "EngineDb.h"
#include "engine/kvr_objects.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace ortelan;

// Each picture row must decode as a BMP and carry a letter from 1 to its text's length, and each
// listed login must match exactly one account whose stored hash accepts the listed password.
TEST(DemoData, LoadsWithBitmapPicturesAndTheListedPasswords)
{
    const testdb::Server server = testdb::SharedServer();
    ASSERT_GT(server.port, 0);
    ASSERT_TRUE(testdb::FreshDatabase(server, QStringLiteral("eng_demo"), true));
    TADOConnection conn;
    conn.SetConnectionString(testdb::ConnectionString(server, QStringLiteral("eng_demo")));
    // The database name doubles as the user name, as testdb::Connect also sets it.
    conn.Open(QStringLiteral("eng_demo"), testdb::Password());

    TADOQuery pictures(&conn);
    // The union puts question and answer pictures in one result with the same four columns; kind
    // tells the two apart, and txt is the text that letter points into.
    pictures.SetSQL("select img, letter, 'q' as kind, qtext as txt from test_quests_img i join test_quests q on "
                    "q.id=i.id_quest union all select img, letter, 'a', atext from tq_answers_img i join tq_answers "
                    "a on a.id=i.id_answer");
    pictures.Open();
    EXPECT_EQ(pictures.RecordCount(), 5);
    for (; !pictures.Eof(); pictures.Next()) {
        const QImage image = QImage::fromData(pictures.FieldByName("img")->AsBytes(), "BMP");
        EXPECT_FALSE(image.isNull());
        const int letter = pictures.FieldByName("letter")->AsInteger();
        EXPECT_GE(letter, 1);
        // letter is checked as a 1-based position: a text of 12 characters allows 1 to 12.
        EXPECT_LE(letter, pictures.FieldByName("txt")->AsString().size());
    }

    const std::pair<const char*, const char*> accounts[] = {
        {"admin", "admin"},    {"metod", "metod"},     {"director", "director"}, {"buh", "buh"},
        {"consult", "consult"}, {"ivanov", "k4821m"},  {"petrova", "p1357r"},    {"sidorov", "s2468d"},
        {"kuznetsova", "n3690k"}, {"orlov", "o7777l"},
    };
    TADOQuery q(&conn);
    // Lower on both sides makes a login match in any letter case.
    q.SetSQL("select apsw, priv_name from accounts_list al join privileges p on p.id=al.id_priv "
             "where Lower(aname)=Lower(:aname)");
    QStringList roles;
    for (const auto& [login, password] : accounts) {
        q.Parameters.ParamByName("aname").SetString(QString::fromUtf8(login));
        q.Open();
        // ASSERT stops at a missing or duplicated login, since the field reads below need exactly
        // that one row.
        ASSERT_EQ(q.RecordCount(), 1) << login;
        EXPECT_TRUE(PasswordMatches(q.FieldByName("apsw")->AsString(), QString::fromUtf8(password))) << login;
        roles << q.FieldByName("priv_name")->AsString();
        // Closing lets the same query open again with the next login's parameter.
        q.Close();
    }
    // Ten accounts cover six roles, so some roles repeat; each role must appear at least once.
    for (const char* role : {"ADM", "MET", "KVRDIR", "BUH", "CON", "STU"})
        EXPECT_TRUE(roles.contains(role)) << role;
    EXPECT_TRUE(CheckAcadDif(conn, 9));
    EXPECT_TRUE(CheckSessionAccess(conn, 6));
}
