// A lab finishing one test at once: several students of one group, each in a copy of the program of its
// own (this executable run again as a child, with its own main form and its own connection), have the
// same curriculum position's test loaded; behind a barrier they are told together to press
// "Завершить тест". Every mark and every ticked answer must then be stored exactly once, with no box
// but the result message and no offline result file. The finish is the program's own handler
// (TForm1::FinishTest): the storing of a result is reachable only through it. And a copy killed while
// its finish waits for the server leaves the answers in the database or in its file.
#include "app/OfflineResult.h"
#include "app/TestRun.h"
#include "app/uTest.h"

#include "engine/kvr_objects.h"
#include "platform/data/ADODB.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"
#include "platform/system/SysErrLog.h"
#include "tests/engine/EngineDb.h"
#include "tests/platform/data/TcpRelay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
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
    static void SetUpTestSuite() { server_ = testdb::SharedServer(); }

    void SetUp() override
    {
        ASSERT_TRUE(testdb::FreshDatabase(server_, kDb));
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

    // A copy of the program for student Account, reaching the database by Connection.
    std::unique_ptr<QProcess> StartCopy(int Account, const QString& Connection)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORTELAN_LAB_DIR"), dir_.path());
        env.insert(QStringLiteral("ORTELAN_LAB_CONNECTION"), Connection);
        env.insert(QString::fromLatin1(kChildEnv), QString::number(Account));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=LabStudentCopy.FinishesTheLoadedTestWhenTold")});
        return process;
    }
    // The offline result folder of student Account's copy.
    QString ResFolder(int Account) const { return dir_.path() + QStringLiteral("/student%1/Res").arg(Account); }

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
    std::vector<Copy> lab(kStudents);
    for (int i = 0; i < kStudents; ++i) {
        Copy& c = lab[static_cast<std::size_t>(i)];
        c.account = kFirstStudent + i;
        c.process = StartCopy(c.account, testdb::ConnectionString(server_, kDb));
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
        EXPECT_TRUE(QDir(ResFolder(c.account)).isEmpty());
    }
    EXPECT_EQ(Rows(QStringLiteral("select count(*), count(distinct id_account) from marks where id_discipline_to=%1")
                       .arg(kPosition)),
              QStringLiteral("%1|%1").arg(kStudents).toStdString());
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from test_answers_from where id_account not between %1 and %2")
                       .arg(kFirstStudent)
                       .arg(kFirstStudent + kStudents - 1)),
              "0");
}

// Copies killed while their finish waits for the answer to its COMMIT, which the link holds on its way (a
// network that stalled, a server that paused): each has its answers in its offline file by then, byte for
// byte, and the session that sends them named beside it, a session the server still holds. The next
// sign-in ends that session before it asks the database: a COMMIT that landed before is found, and the
// file goes; one still held can land no more, so the file named to be sent stays true.
TEST_F(LabFinish, ACopyKilledWhileItsFinishWaitsLeavesItsAnswersInTheDatabaseOrItsFile)
{
    struct Case {
        const char* name;
        bool landsFirst; // the link moves again, and the COMMIT lands, before the sign-in
    };
    const Case cases[] = {{"the COMMIT lands before the sign-in", true}, {"the COMMIT still held at the sign-in", false}};
    // Sealed as the copies seal their files, for this test alone.
    const struct DefaultKey {
        TSecretSettings was = SecretSettings();
        DefaultKey()
        {
            TSecretSettings s = was;
            s.DigestKey = TSecretSettings::DefaultDigestKey();
            SetSecretSettings(s);
        }
        ~DefaultKey() { SetSecretSettings(was); }
    } key;
    struct Run {
        std::unique_ptr<testdb::TcpRelay> relay;
        Copy copy;
    };
    std::vector<Run> runs(std::size(cases));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        Run& r = runs[i];
        r.relay = std::make_unique<testdb::TcpRelay>(server_.port);
        testdb::Server through = server_;
        through.port = r.relay->Port();
        r.copy.account = kFirstStudent + static_cast<int>(i);
        r.copy.process = StartCopy(r.copy.account, testdb::ConnectionString(through, kDb));
    }
    for (Run& r : runs) {
        const QString line = r.copy.ReadLine();
        ASSERT_TRUE(line.startsWith(QLatin1String("ready "))) << r.copy.account << ": " << line.toStdString();
        r.copy.ticked = line.mid(6).split(QLatin1Char(','));
        r.relay->StallOnSend(QByteArray("\x03" "commit", 7)); // the statement COMMIT itself
        r.copy.process->write("finish\n");
        r.copy.process->waitForBytesWritten(10000);
    }

    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        Run& r = runs[i];
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 1000 && r.relay->Held() == 0; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(r.relay->Held(), 1) << "the finish never sent its COMMIT";

        // While the finish waits: the file, and the session that holds the COMMIT named beside it.
        TOfflineResult result{r.copy.account, kLink, false, 1, {}};
        for (const QString& id : r.copy.ticked)
            result.AnswerIds.push_back(id.toInt());
        const QString path = ResFolder(r.copy.account) + QLatin1Char('/') + OfflineResultFileName(result);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(file.readAll(), OfflineResultBytes(result));
        file.close();
        const QString lock = ReadOfflineSession(path);
        ASSERT_FALSE(lock.isEmpty());
        EXPECT_EQ(Rows(QStringLiteral("select IS_USED_LOCK('%1') is not null").arg(lock)), "1");

        // Killed as a program that does not answer is killed, or as the power goes.
        r.copy.process->kill();
        r.copy.process->waitForFinished(10000);
        const QString marks = QStringLiteral("select count(*) from marks where id_account=%1").arg(r.copy.account);
        const QString answers =
            QStringLiteral("select count(*) from test_answers_from where id_account=%1").arg(r.copy.account);
        if (c.landsFirst) {
            r.relay->Resume();
            for (int k = 0; k < 500 && Rows(marks) == "0"; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_EQ(Rows(marks), "1");
        }

        const TKeptOfflineResults kept = RemoveStoredOfflineResults(conn_, r.copy.account, ResFolder(r.copy.account));
        EXPECT_TRUE(kept.Unknown.isEmpty()) << kept.Unknown.join(" | ").toStdString();
        EXPECT_EQ(kept.Unsent, c.landsFirst ? QStringList() : QStringList{path});
        EXPECT_EQ(QFile::exists(path), !c.landsFirst);
        EXPECT_FALSE(QFile::exists(OfflineSessionPath(path)));
        // The session is gone: what the link still held lands nowhere.
        EXPECT_EQ(Rows(QStringLiteral("select IS_USED_LOCK('%1') is null").arg(lock)), "1");
        r.relay->Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what the link held had its chance to land
        EXPECT_EQ(Rows(marks), c.landsFirst ? "1" : "0");
        EXPECT_EQ(Rows(answers), c.landsFirst ? std::to_string(r.copy.ticked.size()) : "0");
    }
}

} // namespace
} // namespace ortelan::apptest
