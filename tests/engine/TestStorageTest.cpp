// Storing tests and questions from the test widgets, and the releases of an edited question, against
// the test server.
#include "EngineDb.h"
#include "tests/platform/data/TcpRelay.h"
#include "engine/kvr_objects.h"
#include "platform/system/Dialogs.h"
#include "toolkit/RgnComboBox.h"
#include "toolkit/RgnList.h"
#include "toolkit/RgnProgressBar.h"
#include "tests/toolkit/ScreenFixture.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace ortelan;

namespace {

constexpr int kStudent = 10;

// Fills a W by H image with one colour; the default 12 by 8 is the size the first test expects
// back from the stored bitmap.
gfx::Bitmap Picture(QRgb Color, int W = 12, int H = 8)
{
    QImage image(W, H, QImage::Format_ARGB32);
    image.fill(Color);
    return gfx::Bitmap(image);
}

class TestStorage : public ortelan::testing::ScreenFixture {
protected:
    void SetUp() override
    {
        screen = std::make_unique<TRgnScreen>(900, 640);
        m_server = testdb::SharedServer();
        ASSERT_GT(m_server.port, 0);
        // A fatal assertion inside a helper only leaves that helper, so SetUp checks
        // HasFatalFailure itself and stops before using a connection that failed to open.
        testdb::OpenEmptied(m_server, "eng_storage", m_conn);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_conn && m_conn->Connected());
        // The expectations below rely on the one tests row with id 1, named "Тест", that exists
        // after this. Saves under id 0 therefore get id 2, and failed saves leave a count of 1.
        testdb::BasicRows(*m_conn);
        // Account 10 is kStudent, the account whose attempt rows and attempt load are used in the
        // release-chain test.
        m_conn->Execute("insert into accounts_list(id, aname, apsw, id_priv) values (10,'Student7','',4)");
        TRgnWindow& window = AddWindow(0, 0, 880, 620);
        m_test = &window.Add<TKVRTest>(840, 560);
    }

    // A question with a text, a group and answers "<text> a1".. whose first is ticked; Pictures puts a
    // picture of that colour at position 1 of the question's text.
    TKVRQuestion& AddQuestion(const QString& Text, int Group, int Answers, QRgb PictureColor = 0)
    {
        ObjectPtr<TKVRQuestion> q = Make<TKVRQuestion>(800, 240);
        q->MultipleChoice = true;
        q->GroupNum = Group;
        q->TextBlock()->Text = Text;
        // Only a literal 0 skips the picture. qRgb(0, 0, 0) carries an opaque alpha, so it is
        // nonzero and still adds a black picture.
        if (PictureColor)
            q->TextBlock()->AddPicture(1, Picture(PictureColor));
        for (int i = 1; i <= Answers; ++i) {
            ObjectPtr<TKVRAnswer> a = Make<TKVRAnswer>(776, 48);
            a->TextBlock()->Text = Text + " a" + QString::number(i);
            a->SetChecked(i == 1);
            q->AddAnswer(std::move(a));
        }
        // The question now belongs to the test widget; the returned reference is what callers use
        // to add pictures afterwards.
        return m_test->AddQuestion(std::move(q));
    }

    // Builds a release that is not added to the test widget: group 1, a picture at text position
    // 3, and two answers of which only the second is ticked and has a picture at position 2. It is
    // handed to SaveQuestion as is.
    ObjectPtr<TKVRQuestion> Edited(const QString& Text, QRgb PictureColor, QRgb AnswerPictureColor)
    {
        ObjectPtr<TKVRQuestion> q = Make<TKVRQuestion>(800, 240);
        q->GroupNum = 1;
        q->TextBlock()->Text = Text;
        q->TextBlock()->AddPicture(3, Picture(PictureColor));
        for (int i = 1; i <= 2; ++i) {
            ObjectPtr<TKVRAnswer> a = Make<TKVRAnswer>(776, 48);
            a->TextBlock()->Text = Text + " a" + QString::number(i);
            a->SetChecked(i == 2);
            if (i == 2)
                a->TextBlock()->AddPicture(2, Picture(AnswerPictureColor));
            q->AddAnswer(std::move(a));
        }
        return q;
    }

    // These panel values are what SaveTest writes into a new tests row as name, note, qcount and
    // test_time. An append to an existing test ignores them.
    void SetSettings(const QString& Name, int Count, int Minutes)
    {
        m_test->ConfigPanel()->SetTestName(Name);
        m_test->ConfigPanel()->SetTestNote("описание");
        m_test->ConfigPanel()->SetQuestionCount(Count);
        m_test->ConfigPanel()->SetTestTime(Minutes);
    }

    int Count(const QString& sql) { return testdb::ScalarInt(*m_conn, sql); }

    // Rows come back as fields joined by '|' and rows by ';', with SQL null shown as NULL, as the
    // expected strings show.
    QString Column(const QString& sql) { return testdb::Rows(*m_conn, sql); }

    // Returns the first column of the first row as raw bytes, for image blobs.
    QByteArray Bytes(const QString& sql)
    {
        TADOQuery q(m_conn.get());
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0)->AsBytes();
    }

    testdb::Server m_server;
    std::unique_ptr<TADOConnection> m_conn;
    TKVRTest* m_test = nullptr;
    ScriptedDialogs m_dialogs;
};

TEST_F(TestStorage, ANewTestStoresItsRowsInOrderWithPicturesAsBitmapFiles)
{
    SetSettings("Механика", 2, 30);
    AddQuestion("Первый", 1, 4);
    AddQuestion("Второй", 2, 4, qRgb(10, 200, 30));
    AddQuestion("Третий", 2, 4);
    TRgnProgressBar& bar = screen->Add<TRgnProgressBar>(200, 20);
    bar.SetVisible(false);

    // Test id 0 asks for a new tests row. The progress bar is passed in and checked at the end.
    EXPECT_TRUE(SaveTest(*m_test, *m_conn, 0, &bar));

    // SaveTest opened no transaction of its own that is still left open.
    EXPECT_FALSE(m_conn->InTransaction());
    // Row 1 is untouched. The new row 2 has discipline 0 because no loader window chose one.
    EXPECT_EQ(Column("select id, test_name, test_note, qcount, test_time, id_discipline from tests order by id"),
              "1|Тест|NULL|2|20|1;2|Механика|описание|2|30|0");
    // Questions take ids in the order they were added, and each starts with no next release.
    EXPECT_EQ(Column("select id, id_test, qtext, gr_num, next_release from test_quests order by id"),
              "1|2|Первый|1|NULL;2|2|Второй|2|NULL;3|2|Третий|2|NULL");
    // Three questions times four answers gives 12.
    EXPECT_EQ(Count("select count(*) from tq_answers"), 12);
    EXPECT_EQ(Column("select id_quest, atext, is_true from tq_answers where id_quest=2 order by id"),
              "2|Второй a1|1;2|Второй a2|0;2|Второй a3|0;2|Второй a4|0");
    // Only the second question had a picture; letter holds the text position 1 passed to
    // AddPicture.
    EXPECT_EQ(Column("select id_quest, letter from test_quests_img"), "2|1");
    const QByteArray img = Bytes("select img from test_quests_img");
    // "BM" is the BMP file signature.
    ASSERT_TRUE(img.startsWith("BM"));
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(img, "BMP"));
    EXPECT_EQ(stored.size(), QSize(12, 8));
    // Alpha is masked off on both sides, so only the RGB channels are compared.
    EXPECT_EQ(stored.pixel(5, 5) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFF);
    // The hidden bar was made visible and advanced once per question: 3 questions give a max of 3
    // and a final position of 3.
    EXPECT_TRUE(bar.Visible());
    EXPECT_EQ(bar.Max(), 3);
    EXPECT_EQ(bar.Position(), 3);
}

TEST_F(TestStorage, AppendingToAnExistingTestLeavesItsRowAlone)
{
    SetSettings("Другое имя", 9, 99);
    AddQuestion("Добавленный", 4, 2);
    const QString before = Column("select * from tests");

    // A nonzero id appends questions to that test and leaves its tests row as it was, whatever the
    // panel says.
    EXPECT_TRUE(SaveTest(*m_test, *m_conn, 1, nullptr));

    EXPECT_EQ(Column("select * from tests"), before);
    EXPECT_EQ(Column("select id_test, qtext, gr_num from test_quests"), "1|Добавленный|4");
    EXPECT_EQ(Column("select atext, is_true from tq_answers order by id"), "Добавленный a1|1;Добавленный a2|0");
}

TEST_F(TestStorage, SavesWhoseConnectionIsLostBeforeAnIdReadAreStoredWholeOnceNeverUnderIdZero)
{
    testdb::TcpRelay relay(m_server.port);
    std::unique_ptr<TADOConnection> conn;
    // Only this second connection goes through the relay; m_conn stays direct for resets and
    // checks.
    testdb::ConnectThrough(m_server, relay.Port(), "eng_storage", conn);
    SetSettings("Новый", 2, 10);
    AddQuestion("Первый", 1, 3);
    AddQuestion("Второй", 2, 2);
    struct Case {
        const char* name;
        int testId; // 0: a new test
        QString tests;
    };
    // The tests field is the expected list of test ids after the save: an append keeps only test
    // 1, and a new test adds row 2.
    const Case cases[] = {{"an append of questions", 1, "1"}, {"a new test", 0, "1;2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty question set with only test 1, so the results do not
        // stack up.
        m_conn->Execute("delete from tq_answers");
        m_conn->Execute("delete from test_quests");
        m_conn->Execute("delete from tests where id > 1");
        // The server took the insert; its id is asked on the session that the cut ends.
        relay.CloseOn("last_insert_id");
        EXPECT_TRUE(SaveTest(*m_test, *conn, c.testId, nullptr));
        // &c - cases + 1 is the case's index plus one, so the cut count goes 1, then 2: each save
        // meets exactly one cut.
        EXPECT_EQ(relay.Cuts(), &c - cases + 1);
        EXPECT_EQ(Column("select id from tests order by id"), c.tests);
        // Each question is stored once, with all of its answers, despite the cut.
        EXPECT_EQ(Column("select q.qtext, count(*) from tq_answers a join test_quests q on q.id=a.id_quest "
                         "group by q.id order by q.id"),
                  "Первый|3;Второй|2");
        // No answer or question is left pointing at a parent that does not exist, such as id 0.
        EXPECT_EQ(Count("select count(*) from tq_answers where id_quest not in (select id from test_quests)"), 0);
        EXPECT_EQ(Count("select count(*) from test_quests where id_test not in (select id from tests)"), 0);
    }
}

TEST_F(TestStorage, TheLoaderWindowsDisciplineGoesIntoTheNewTest)
{
    TKVRTestLoaderWnd& wnd = screen->Add<TKVRTestLoaderWnd>(800, 600, 8, 8, 0);
    // The combo item's id 1 is what reaches id_discipline, not its text or its index 0.
    wnd.DisciplineCombo()->List()->AddItem(1, "Высшая математика");
    wnd.DisciplineCombo()->SetItemIndex(0);
    wnd.Test()->ConfigPanel()->SetTestName("С дисциплиной");
    wnd.Test()->ConfigPanel()->SetQuestionCount(1);
    wnd.Test()->ConfigPanel()->SetTestTime(5);

    SaveTest(*wnd.Test(), *m_conn, 0, nullptr);
    EXPECT_EQ(Column("select id_discipline from tests where test_name='С дисциплиной'"), "1");
}

// A question edited twice: each release is a row of its own with its own answers and pictures, only
// the last is current, and an attempt drawn before the edits still gets the rows it was drawn with.
TEST_F(TestStorage, EditedQuestionsFormAReleaseChainAndOldAttemptsKeepTheirRows)
{
    SetSettings("Версии", 2, 10);
    AddQuestion("Исходный", 1, 3, qRgb(200, 0, 0));
    AddQuestion("Другой", 1, 2);
    SaveTest(*m_test, *m_conn, 0, nullptr);
    // The newest tests row is the one this save created.
    const int testId = Count("select max(id) from tests");
    // Ids relative to the first stored question: 1, 2 the originals, 3 and 4 the two edits.
    const int b = Count("select min(id) from test_quests") - 1;
    auto ids = [b](QString text) {
        for (int i = 4; i >= 1; --i)
            text.replace("@" + QString::number(i), QString::number(b + i));
        return text;
    };
    // The student's first attempt was drawn with both original questions.
    m_conn->Execute(ids("insert into test_quests_to(id_test_quests, id_account, try_num) values (@1,%1,1), (@2,%1,1)")
                        .arg(kStudent));

    ObjectPtr<TKVRQuestion> second = Edited("Правка 1", qRgb(0, 0, 200), qRgb(0, 200, 0));
    // Each save answers the new release's id.
    EXPECT_EQ(SaveQuestion(*second, *m_conn, testId, b + 1), b + 3);
    ObjectPtr<TKVRQuestion> third = Edited("Правка 2", qRgb(90, 90, 0), qRgb(0, 90, 90));
    EXPECT_EQ(SaveQuestion(*third, *m_conn, testId, b + 3), b + 4);

    // Each old release points at its successor through next_release, and only the newest has NULL.
    EXPECT_EQ(Column("select id, qtext, next_release from test_quests order by id"),
              ids("@1|Исходный|@3;@2|Другой|NULL;@3|Правка 1|@4;@4|Правка 2|NULL"));
    // Two questions in the test have no successor: "Другой" and the latest edit.
    EXPECT_EQ(Count(QString("select count(*) from test_quests where id_test=%1 and next_release is null").arg(testId)), 2);
    EXPECT_EQ(Column(ids("select id_quest, atext, is_true from tq_answers where id_quest in (@3,@4) order by id")),
              ids("@3|Правка 1 a1|0;@3|Правка 1 a2|1;@4|Правка 2 a1|0;@4|Правка 2 a2|1"));
    // The originals' picture sits at letter 1, and each edit's at letter 3, as Edited places it.
    EXPECT_EQ(Column("select id_quest, letter from test_quests_img order by id"), ids("@1|1;@3|3;@4|3"));
    EXPECT_EQ(Column(R"(
                  select a.id_quest, i.letter
                  from tq_answers_img i
                  join tq_answers a on a.id=i.id_answer
                  order by i.id)"),
              ids("@3|2;@4|2"));
    QImage release2;
    // Reads the picture of the latest release's ticked answer, whose colour is qRgb(0, 90, 90).
    ASSERT_TRUE(release2.loadFromData(Bytes(R"(
                                                select i.img
                                                from tq_answers_img i
                                                join tq_answers a on a.id=i.id_answer
                                                where a.id_quest=)"
                                            + QString::number(b + 4)),
                                      "BMP"));
    EXPECT_EQ(release2.pixel(1, 1) & 0xFFFFFF, qRgb(0, 90, 90) & 0xFFFFFF);

    // The old attempt loads the first release with its own answers and picture.
    ASSERT_TRUE(LoadTest(*m_test, *m_conn, testId, kStudent, 1, false));
    ASSERT_EQ(m_test->QuestionCount(), 2);
    QStringList texts;
    for (int i = 0; i < 2; ++i)
        texts << m_test->GetQuestion(i)->TextBlock()->Text;
    // The load order of questions is not relied on, so texts are sorted and the original is picked
    // by its text.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Другой", "Исходный"}));
    TKVRQuestion* old = m_test->GetQuestion(m_test->GetQuestion(0)->TextBlock()->Text == "Исходный" ? 0 : 1);
    ASSERT_EQ(old->TextBlock()->Text, "Исходный");
    EXPECT_EQ(old->AnswerCount(), 3);
    ASSERT_EQ(old->TextBlock()->PictureCount(), 1);
    // 0xC80000 is qRgb(200, 0, 0) without alpha; 200 is 0xC8.
    EXPECT_EQ(old->TextBlock()->GetPicture(0)->Picture()->Pixel(2, 2) & 0xFFFFFF, 0xC80000u);

    // A whole-test load shows only the current releases.
    ASSERT_TRUE(LoadTest(*m_test, *m_conn, testId, 0, 0, false));
    texts.clear();
    for (int i = 0; i < m_test->QuestionCount(); ++i)
        texts << m_test->GetQuestion(i)->TextBlock()->Text;
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Другой", "Правка 2"}));
}

// A new test is stored whole or not at all; inside the caller's transaction the caller rolls back.
class TestStorageFailure : public TestStorage {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp must stop here before tables are renamed.
        TestStorage::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The answers' pictures cannot be stored: the last statement of the second question fails.
        m_conn->Execute("rename table tq_answers_img to tq_answers_img_away");
        SetSettings("Сбой", 1, 5);
        AddQuestion("Первый", 1, 2);
        TKVRQuestion& q = AddQuestion("Второй", 1, 2);
        // The picture goes on the second question's second answer, so the first question and its
        // answers are written before the failing statement.
        q.GetAnswer(1)->TextBlock()->AddPicture(1, Picture(qRgb(1, 2, 3)));
    }

    void TearDown() override
    {
        // If SetUp failed before connecting there is nothing to rename back. Otherwise the table
        // is restored so later tests on this database find it under its name.
        if (m_conn && m_conn->Connected())
            m_conn->Execute("rename table tq_answers_img_away to tq_answers_img");
    }
};

TEST_F(TestStorageFailure, OutsideATransactionNothingOfTheNewTestStays)
{
    // SaveTest rolls back its own work: only the BasicRows test remains, with no questions or
    // answers.
    EXPECT_THROW(SaveTest(*m_test, *m_conn, 0, nullptr), EDatabaseError);
    EXPECT_FALSE(m_conn->InTransaction());
    EXPECT_EQ(Count("select count(*) from tests"), 1);
    EXPECT_EQ(Count("select count(*) from test_quests"), 0);
    EXPECT_EQ(Count("select count(*) from tq_answers"), 0);
}

TEST_F(TestStorageFailure, InsideTheCallersTransactionTheCallerRollsBack)
{
    m_conn->BeginTrans();
    EXPECT_THROW(SaveTest(*m_test, *m_conn, 0, nullptr), EDatabaseError);
    // Inside a caller's transaction, SaveTest neither commits nor rolls back. The caller's
    // rollback then removes the partial rows.
    EXPECT_TRUE(m_conn->InTransaction());
    m_conn->RollbackTrans();
    EXPECT_EQ(Count("select count(*) from tests"), 1);
    EXPECT_EQ(Count("select count(*) from test_quests"), 0);
}

} // namespace
