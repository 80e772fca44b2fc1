#include "engine/TestStorage.h"

#include "engine/DbAccount.h"
#include "engine/TestWidgets.h"
#include "engine/WordTestDocument.h"

#include "platform/data/ADODB.h"
#include "platform/graphics/Bitmap.h"
#include "toolkit/RgnComboBox.h"
#include "toolkit/RgnProgressBar.h"
#include "toolkit/RgnScreen.h"

#include <QBuffer>
#include <QImageWriter>

#include <cstdint>
#include <stdexcept>

namespace ortelan {
namespace {

const QString kQuestionSql = QStringLiteral(R"(
    INSERT INTO test_quests(id_test, qtext, gr_num)
    VALUES(:id_test, :qtext, :gr_num))");
const QString kQuestionImgSql = QStringLiteral(R"(
    INSERT INTO test_quests_img (id_quest, img, letter)
    VALUES (:id_quest, :img, :letter))");
const QString kAnswerSql = QStringLiteral(R"(
    INSERT INTO tq_answers(id_quest, atext, is_true)
    VALUES(:id_quest, :atext, :is_true))");
// The parameter named id_quest fills the column id_answer.
const QString kAnswerImgSql = QStringLiteral(R"(
    INSERT INTO tq_answers_img (id_answer, img, letter)
    VALUES (:id_quest, :img, :letter))");
const QString kReplaceSql = QStringLiteral(R"(
    UPDATE test_quests
    SET next_release = :new_id
    WHERE id=:repl_id)");
const QString kTestSql = QStringLiteral(R"(
    INSERT INTO tests(test_name, test_note, qcount, test_time, id_discipline)
    VALUES(:test_name, :test_note, :qcount, :test_time, :id_discipline))");

void SetStr(TADOCommand& Cmd, const QString& Name, const QString& Value)
{
    Cmd.Parameters.ParamByName(Name).SetString(Value);
}

// The pictures of Text as their rows, in the order of its picture list.
std::vector<TPictureRow> PictureRowsOf(const TRgnTextBlock& Text)
{
    std::vector<TPictureRow> rows;
    for (int i = 0; i < Text.PictureCount(); ++i) {
        const TTextBlockPictureItem& item = *Text.GetPicture(i);
        if (!item.Picture())
            throw std::runtime_error("a picture of the text has no bitmap");
        rows.push_back({item.Position, BitmapFileBytes(*item.Picture())});
    }
    return rows;
}

// One row per picture, in order.
void StorePictures(TADOCommand& Cmd, const QString& Sql, const std::vector<TPictureRow>& Pictures, int OwnerId)
{
    for (const TPictureRow& p : Pictures) {
        Cmd.SetCommandText(Sql);
        SetInt(Cmd.Parameters, QStringLiteral("id_quest"), OwnerId);
        Cmd.Parameters.ParamByName(QStringLiteral("img")).SetBinary(p.Bitmap);
        SetInt(Cmd.Parameters, QStringLiteral("letter"), static_cast<std::uint32_t>(p.Position));
        Cmd.Execute();
    }
}

// The question row, then (ReplacedId not -1) the old row's link to it, then its pictures, then each
// answer with its pictures. Returns the new question's id.
int StoreQuestion(TADOCommand& Cmd, TADOConnection& Conn, const TQuestionRows& Q, int TestId, int ReplacedId)
{
    Cmd.SetCommandText(kQuestionSql);
    SetInt(Cmd.Parameters, QStringLiteral("id_test"), TestId);
    SetStr(Cmd, QStringLiteral("qtext"), Q.Text);
    SetInt(Cmd.Parameters, QStringLiteral("gr_num"), Q.GroupNum);
    Cmd.Execute();
    const int qid = LastInsertId(Conn);

    if (ReplacedId != -1) {
        Cmd.SetCommandText(kReplaceSql);
        SetInt(Cmd.Parameters, QStringLiteral("new_id"), qid);
        SetInt(Cmd.Parameters, QStringLiteral("repl_id"), ReplacedId);
        Cmd.Execute();
    }

    StorePictures(Cmd, kQuestionImgSql, Q.Pictures, qid);

    for (const TAnswerRows& a : Q.Answers) {
        Cmd.SetCommandText(kAnswerSql);
        SetInt(Cmd.Parameters, QStringLiteral("id_quest"), qid);
        SetStr(Cmd, QStringLiteral("atext"), a.Text);
        SetInt(Cmd.Parameters, QStringLiteral("is_true"), a.Correct ? 1 : 0);
        Cmd.Execute();
        const int aid = LastInsertId(Conn);
        StorePictures(Cmd, kAnswerImgSql, a.Pictures, aid);
    }
    return qid;
}

// The discipline chosen in the loader window that holds the test; 0 without window, combo or choice.
int DisciplineOf(const TKVRTest& Test)
{
    const auto* wnd = dynamic_cast<const TKVRTestLoaderWnd*>(Test.GetParentWindow());
    if (!wnd || !wnd->DisciplineCombo())
        return 0;
    bool ok = false;
    const int id = wnd->DisciplineCombo()->GetValue().toInt(&ok);
    return ok ? id : 0;
}

void StoreQuestions(TKVRTest& Test, TADOCommand& Cmd, TADOConnection& Conn, int TestId, TRgnProgressBar* Bar)
{
    const int count = Test.QuestionCount();
    if (Bar) {
        Bar->SetVisible(true);
        Bar->SetMax(count);
        Bar->SetPosition(0);
    }
    for (int i = 0; i < count; ++i) {
        StoreQuestion(Cmd, Conn, QuestionRowsOf(*Test.GetQuestion(i)), TestId, -1);
        if (Bar) {
            Bar->SetPosition(i + 1);
            if (TRgnScreen* screen = Bar->GetScreen())
                screen->UpdateObject(Bar);
        }
    }
}

} // namespace

QByteArray BitmapFileBytes(const gfx::Bitmap& Picture)
{
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    // The stored form is a 24-bit file: the readers of the rows (and Word's) expect no alpha.
    if (!Picture.Image().convertToFormat(QImage::Format_RGB32).save(&stream, "BMP"))
        throw std::runtime_error("a picture could not be written as a bitmap file");
    return bytes;
}

TQuestionRows QuestionRowsOf(const TKVRQuestion& Q)
{
    TQuestionRows rows{Q.TextBlock()->Text, Q.GroupNum, PictureRowsOf(*Q.TextBlock()), {}};
    for (const TKVRAnswer* a : Q.GetAnswerList())
        rows.Answers.push_back({a->TextBlock()->Text, a->GetChecked(), PictureRowsOf(*a->TextBlock())});
    return rows;
}

bool SaveTest(TKVRTest& Test, TADOConnection& Conn, int TestId, TRgnProgressBar* Bar)
{
    // A test's questions are one unit, a new test with them: a half-stored test would show up in the lists
    // with questions missing, and the ids read back belong to the session of their inserts, so a lost
    // connection starts the whole save again from its first insert.
    RunTransaction(Conn, [&](TADOConnection& C) {
        TADOCommand cmd(&C);
        int id = TestId;
        if (id == 0) {
            TKVRTestConfigPanel& panel = *Test.ConfigPanel();
            cmd.SetCommandText(kTestSql);
            SetStr(cmd, QStringLiteral("test_name"), panel.GetTestName());
            SetStr(cmd, QStringLiteral("test_note"), panel.GetTestNote());
            SetInt(cmd.Parameters, QStringLiteral("qcount"), panel.GetQuestionCount());
            SetInt(cmd.Parameters, QStringLiteral("test_time"), panel.GetTestTime());
            SetInt(cmd.Parameters, QStringLiteral("id_discipline"), DisciplineOf(Test));
            cmd.Execute();
            id = LastInsertId(C);
        }
        StoreQuestions(Test, cmd, C, id, Bar);
    });
    return true;
}

int SaveQuestion(const TQuestionRows& Q, TADOConnection& Conn, int TestId, int ReplacedId)
{
    int id = 0;
    RunTransaction(Conn, [&](TADOConnection& C) {
        TADOCommand cmd(&C);
        id = StoreQuestion(cmd, C, Q, TestId, ReplacedId);
    });
    return id;
}

int SaveQuestion(TKVRQuestion& Q, TADOConnection& Conn, int TestId, int ReplacedId)
{
    return SaveQuestion(QuestionRowsOf(Q), Conn, TestId, ReplacedId);
}

} // namespace ortelan
