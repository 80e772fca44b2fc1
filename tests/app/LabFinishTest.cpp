// A lab finishing one test at once: several students of one group, each in a copy of the program of its
// own (this executable run again as a child, with its own main form and its own connection), have the
// same curriculum position's test loaded; behind a barrier they are told together to press
// "Завершить тест". Every mark and every ticked answer must then be stored exactly once, with no box
// but the result message and no offline result file. The finish is the program's own handler
// (TForm1::FinishTest): the storing of a result is reachable only through it.
#include "app/uTest.h"

#include "engine/kvr_objects.h"
#include "platform/data/ADODB.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"
#include "platform/system/SysErrLog.h"
#include "tests/engine/EngineDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace ortelan::apptest {
namespace {

const QString kDb = QStringLiteral("lab_finish");
constexpr int kStudents = 10;
constexpr int kFirstStudent = 201;
constexpr int kQuestions = 6; // per attempt
constexpr int kTest = 4;
constexpr int kPosition = 7;
constexpr int kLink = 9;
constexpr const char* kChildEnv = "ORTELAN_LAB_STUDENT";

const QString kResultBox = QStringLiteral("Тестирование завершено в ");

void Say(const QString& Line)
{
    std::cout << ("lab: " + Line).toStdString() << std::endl;
}

// Run only as a child of the test below: one student with the test loaded, who finishes when told.
TEST(LabStudentCopy, FinishesTheLoadedTestWhenTold)
{
    const int account = qEnvironmentVariableIntValue(kChildEnv);
    if (account == 0)
        GTEST_SKIP() << "started by LabFinish.EveryFinishOfALabAtOnceIsStoredOnce only";
    const QString folder = qEnvironmentVariable("ORTELAN_LAB_DIR") + QStringLiteral("/student%1").arg(account);
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Res")));
    SetSysErrLogPath(folder + QStringLiteral("/sys_err.log"));
    InitKvrObjects();
    ResDir = folder + QStringLiteral("/Res/");
    ScriptedDialogs dialogs;
    {
        QFile ini(folder + QStringLiteral("/main.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[main]\nconnectiontype=direct\nConnectionString=" + qgetenv("ORTELAN_LAB_CONNECTION") + "\n");
    }
    TSecretSettings secrets;
    secrets.DbUserName = kDb;
    secrets.DbPassword = testdb::Password();
    SetSecretSettings(secrets);
    auto form = std::make_unique<TForm1>(folder);
    form->SetWorkArea(QRect(0, 0, 1366, 728));
    form->show();
    form->FinishStartUp();
    ASSERT_TRUE(form->MainConnection.Connected());

    // What the sign-in and the double-click on the position's test set before the start.
    UserId = account;
    UserInfo = QStringLiteral("Студент %1, группа ЛАБ-2").arg(account);
    CurPositionId = kPosition;
    CurPositionTestId = kLink;
    CurAcadDifDisciplineId = -1;
    CurAcadDifTestId = -1;
    const int tryNum = NextTryNum(form->MainConnection, kTest, UserId);
    OpenTestRun(*form, kTest, tryNum);
    TKVRTestViewWnd* wnd = TestViewWnd.get();
    ASSERT_NE(wnd, nullptr);
    TKVRTest& test = *wnd->Test();
    ASSERT_EQ(test.QuestionCount(), kQuestions);
    ASSERT_EQ(dialogs.calls.size(), 1u) << dialogs.texts().join(" | ").toStdString();
    dialogs.calls.clear();

    // Every correct answer; every other student leaves the last question open: marks of 5 and 4.
    const int answered = account % 2 == 1 ? test.QuestionCount() - 1 : test.QuestionCount();
    for (int i = 0; i < answered; ++i)
        for (const int id : test.GetQuestion(i)->CorrectIds)
            test.FindAnswerById(id)->SetChecked(true);
    QStringList ticked;
    for (const TKVRAnswer* a : test.GetCheckedAnswers())
        ticked << QString::number(a->AnswerId);
    Say(QStringLiteral("ready ") + ticked.join(QLatin1Char(',')));

    std::string word;
    ASSERT_TRUE(std::getline(std::cin, word) && word == "finish");
    form->FinishTest(nullptr);
    for (QString text : dialogs.texts())
        if (!text.startsWith(kResultBox))
            Say(QStringLiteral("box ") + text.replace(QLatin1Char('\r'), QStringLiteral("\\r")));
    Say(QStringLiteral("done"));
    form.reset();
    ReleaseOrphans();
}

class LabFinish : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = testdb::SharedServer();
        ASSERT_TRUE(testdb::FreshDatabase(server_, kDb));
    }

    void SetUp() override
    {
        conn_.SetConnectionString(testdb::ConnectionString(server_, kDb));
        conn_.Open(kDb, testdb::Password());
        Fill();
    }

    // One position of group ЛАБ-2 with a test of two question groups (a question in five has two
    // correct answers), and the group's students.
    void Fill()
    {
        conn_.Execute("insert into faculties(id, fname) values (3, 'Экономика')");
        conn_.Execute("insert into `groups`(id, gname, id_faculty, cdate) values (5, 'ЛАБ-2', 3, '2026-09-01')");
        conn_.Execute("insert into disciplines(id, dname) values (6, 'Бухгалтерский учёт')");
        conn_.Execute(QStringLiteral("insert into discipline_to(id, id_faculty, `session`, id_discipline) values (%1, 3, 1, 6)")
                          .arg(kPosition));
        conn_.Execute(QStringLiteral("insert into tests(id, test_name, qcount, test_time, try_count) "
                                     "values (%1, 'Проводки и счета', %2, 30, 3)")
                          .arg(kTest)
                          .arg(kQuestions));
        conn_.Execute(QStringLiteral("insert into test_to(id, id_discipline_to, id_test) values (%1, %2, %3)")
                          .arg(kLink)
                          .arg(kPosition)
                          .arg(kTest));
        for (int q = 1; q <= 2 * kQuestions; ++q) {
            conn_.Execute(QStringLiteral("insert into test_quests(id, id_test, qtext, gr_num) values (%1, %2, "
                                         "'Вопрос %1: какая проводка отражает «выдачу» аванса?', %3)")
                              .arg(q)
                              .arg(kTest)
                              .arg((q - 1) % 2 + 1));
            for (int a = 1; a <= 4; ++a)
                conn_.Execute(QStringLiteral("insert into tq_answers(id, id_quest, atext, is_true) values (%1, %2, "
                                             "'Дебет 71, кредит 50 — вариант %3', %4)")
                                  .arg(q * 10 + a)
                                  .arg(q)
                                  .arg(a)
                                  .arg(a == 1 || (q % 5 == 0 && a == 3) ? 1 : 0));
        }
        for (int s = 0; s < kStudents; ++s) {
            const int id = kFirstStudent + s;
            conn_.Execute(QStringLiteral("insert into accounts_list(id, aname) values (%1, 'lab%1')").arg(id));
            conn_.Execute(QStringLiteral("insert into group_struct(id_account, id_group) values (%1, 5)").arg(id));
        }
    }

    std::string Rows(const QString& Sql) { return testdb::Rows(conn_, Sql).toStdString(); }

    static inline testdb::Server server_;
    TADOConnection conn_;
    QTemporaryDir dir_;
};

// One copy of the program, driven line by line.
struct Copy {
    int account = 0;
    std::unique_ptr<QProcess> process;
    QStringList ticked;
    QStringList boxes;
    bool done = false;

    // The next line the copy writes for the test; empty when it ended without one. The wait only
    // keeps a hung copy from hanging the suite.
    QString ReadLine()
    {
        for (;;) {
            while (!process->canReadLine())
                if (!process->waitForReadyRead(120000))
                    return {};
            const QString line = QString::fromUtf8(process->readLine()).trimmed();
            if (line.startsWith(QLatin1String("lab: ")))
                return line.mid(5);
        }
    }
};

TEST_F(LabFinish, EveryFinishOfALabAtOnceIsStoredOnce)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORTELAN_LAB_DIR"), dir_.path());
    env.insert(QStringLiteral("ORTELAN_LAB_CONNECTION"), testdb::ConnectionString(server_, kDb));
    std::vector<Copy> lab(kStudents);
    for (int i = 0; i < kStudents; ++i) {
        Copy& c = lab[static_cast<std::size_t>(i)];
        c.account = kFirstStudent + i;
        env.insert(QString::fromLatin1(kChildEnv), QString::number(c.account));
        c.process = std::make_unique<QProcess>();
        c.process->setProcessEnvironment(env);
        c.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        c.process->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_filter=LabStudentCopy.FinishesTheLoadedTestWhenTold")});
    }
    // The barrier: every copy has its attempt loaded before anyone finishes.
    for (Copy& c : lab) {
        const QString line = c.ReadLine();
        ASSERT_TRUE(line.startsWith(QLatin1String("ready "))) << c.account << ": " << line.toStdString();
        c.ticked = line.mid(6).split(QLatin1Char(','));
    }
    for (Copy& c : lab)
        c.process->write("finish\n");
    for (Copy& c : lab)
        c.process->waitForBytesWritten(10000);
    for (Copy& c : lab) {
        for (QString line = c.ReadLine(); !line.isEmpty(); line = c.ReadLine()) {
            if (line == QLatin1String("done")) {
                c.done = true;
                break;
            }
            c.boxes << line.mid(4);
        }
        c.process->waitForFinished(60000);
    }

    for (const Copy& c : lab) {
        SCOPED_TRACE(c.account);
        EXPECT_TRUE(c.done);
        EXPECT_EQ(c.process->exitCode(), 0);
        EXPECT_TRUE(c.boxes.isEmpty()) << c.boxes.join(" | ").toStdString();
        const int mark = c.account % 2 == 1 ? 4 : 5;
        EXPECT_EQ(Rows(QStringLiteral("select mark from marks where id_account=%1").arg(c.account)), std::to_string(mark));
        QStringList sorted = c.ticked;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(Rows(QStringLiteral("select id_answer from test_answers_from where id_account=%1 and try_num=1 "
                                      "and id_test_to=%2 and id_test_to_ad is null order by id_answer")
                           .arg(c.account)
                           .arg(kLink)),
                  sorted.join(QLatin1Char(';')).toStdString());
        EXPECT_TRUE(QDir(dir_.path() + QStringLiteral("/student%1/Res").arg(c.account)).isEmpty());
    }
    EXPECT_EQ(Rows(QStringLiteral("select count(*), count(distinct id_account) from marks where id_discipline_to=%1")
                       .arg(kPosition)),
              QStringLiteral("%1|%1").arg(kStudents).toStdString());
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from test_answers_from where id_account not between %1 and %2")
                       .arg(kFirstStudent)
                       .arg(kFirstStudent + kStudents - 1)),
              "0");
}

} // namespace
} // namespace ortelan::apptest
