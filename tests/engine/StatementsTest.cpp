// Every statement the client sends, run on the schema with the values its callers send: typical ones
// and the "none" values (0 for nothing chosen, NULL for an empty value, an empty text from an empty
// field). Each case runs in a transaction that is rolled back, so every case sees the same rows.
// Every statement run is one the program's sources hold, so a copy cannot drift from what is sent.
#include "EngineDb.h"
#include "engine/kvr_objects.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <vector>

using namespace ortelan;

namespace {

enum class Kind { Int, Str, Null, Blob, Untyped };

struct Value {
    const char* Name;
    Kind K;
    qint64 I = 0;
    const char* S = "";
};

Value Int(const char* Name, qint64 V) { return {Name, Kind::Int, V}; }
Value Str(const char* Name, const char* V) { return {Name, Kind::Str, 0, V}; }
// The text of an empty field: a null string, as an edit without lines gives it.
Value NoText(const char* Name) { return {Name, Kind::Str, 0, nullptr}; }
// An integer parameter left NULL.
Value Null(const char* Name) { return {Name, Kind::Null}; }
Value Blob(const char* Name, const char* V) { return {Name, Kind::Blob, 0, V}; }
// A parameter whose type follows its value.
Value Untyped(const char* Name, qint64 V) { return {Name, Kind::Untyped, V}; }

struct Case {
    const char* What;
    QString Sql;
    std::vector<Value> Params;
    int Rows = -1;               // rows a write changes or a query returns; -1: not checked
    const char* Check = nullptr; // a scalar query run after the statement...
    int Expected = 0;            // ...and the number it must give
    int Error = 0;               // the server error the statement must fail with; 0: it must work
};

// The statements in the sources of the program (its raw string literals and one-piece literals that
// start a statement), whitespace runs collapsed.
const QStringList& ProgramStatements()
{
    static const QStringList all = [] {
        static const QRegularExpression literal(
            QStringLiteral(R"re(R"\((.*?)\)"|QStringLiteral\("((?:select|insert|update|delete)[^"\\]*)"\))re"),
            QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
        QStringList found;
        for (const char* dir : {"app", "engine", "foundation"}) {
            QDirIterator files(testdb::SourceDir() + QLatin1Char('/') + QLatin1String(dir),
                               {QStringLiteral("*.cpp")}, QDir::Files);
            while (files.hasNext()) {
                QFile file(files.next());
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QString text = QString::fromUtf8(file.readAll());
                for (const QRegularExpressionMatch& m : literal.globalMatch(text))
                    found << (m.hasCaptured(1) ? m.captured(1) : m.captured(2)).simplified();
            }
        }
        return found;
    }();
    return all;
}

// True when Sql is a statement of the program as the program builds it: as it stands, with its "%1"
// filled in, or with a number appended.
bool IsProgramStatement(const QString& Sql)
{
    const QString s = Sql.simplified();
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    for (const QString& p : ProgramStatements()) {
        if (s == p || (s.startsWith(p) && number.match(s.mid(p.size())).hasMatch()))
            return true;
        if (p.contains(QStringLiteral("%1"))) {
            QString pattern = QRegularExpression::escape(p);
            pattern.replace(QStringLiteral("\\%1"), QStringLiteral("(.+)"));
            if (QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$")).match(s).hasMatch())
                return true;
        }
    }
    return false;
}

void Bind(TParameters& Params, const std::vector<Value>& Values)
{
    for (const Value& v : Values) {
        TParameter& p = Params.ParamByName(QString::fromUtf8(v.Name));
        switch (v.K) {
        case Kind::Int:
            p.SetInteger(v.I);
            break;
        case Kind::Str:
            p.SetString(v.S ? QString::fromUtf8(v.S) : QString());
            break;
        case Kind::Null:
            p.SetInteger(0);
            p.Clear();
            break;
        case Kind::Blob:
            p.SetBinary(QByteArray(v.S));
            break;
        case Kind::Untyped:
            p.Value = v.I;
            break;
        }
    }
}

class Statements : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = testdb::SharedServer();
        if (server_.port <= 0)
            return;
        testdb::OpenFresh(server_, QStringLiteral("eng_statements"), conn_);
        if (!conn_ || !conn_->Connected())
            return;
        for (const char* sql : {
                 "insert into privileges(id, priv_name, priv_note) values (1,'ADM','Администратор'), (4,'STU','Студент')",
                 "insert into lock_causes(id, ctext) values (1,'Неоплата обучения')",
                 "insert into faculties(id, fname, id_parent) values (1,'Экономический',null), (2,'Финансы',1), "
                 "(3,'Пустая специальность',1)",
                 "insert into `groups`(id, gname, id_faculty, cdate) values "
                 "(1,'ЭФ-101',2, date_sub(curdate(), interval 13 month)), (2,'ЭФ-201',2, curdate())",
                 "insert into dealership(id, city) values (1,'Москва')",
                 "insert into accounts_list(id, aname, apsw, is_active, id_priv) values (10,'student10','x',1,4)",
                 "insert into accounts_info(id_account, last_name, first_name, middle_name, id_dealership) "
                 "values (10,'Иванов','Иван','Иванович',1)",
                 "insert into group_struct(id_account, id_group) values (10,1)",
                 "insert into log_accounts(id, id_account) values (1,10)",
                 "insert into disciplines(id, dname) values (1,'Высшая математика'), (2,'Статистика')",
                 "insert into mark_types(id, mname, is_num) values (1,'Экзамен',1), (2,'Зачёт',0)",
                 "insert into discipline_to(id, id_faculty, `session`, gr_num, id_discipline, project, id_mark_type) "
                 "values (1,2,1,null,1,null,1), (2,2,3,null,2,1,2)",
                 "insert into discipline_attach(id, id_discipline_to, attach_name, attach_fname, attach_size, "
                 "attach_body, attach_date) values (1,1,'','a.txt',3,'abc',curdate())",
                 "insert into marks(mark, id_account, id_discipline_to) values (4,10,1)",
                 "insert into acad_dif_list(id, id_faculty, adname) values (1,2,'Разница планов')",
                 "insert into acad_dif_content(id, id_acad_dif, id_discipline, id_mark_type) values (1,1,2,2)",
                 "insert into acad_dif_to(id, id_acad_dif, id_account) values (1,1,10)",
                 "insert into tests(id, test_name, test_note, qcount, test_time, id_discipline) values "
                 "(1,'Тест',null,2,20,1), (2,'Тест 2','',1,10,2)",
                 "insert into test_on_dis(id_test, id_discipline) values (2,1)",
                 // Question 3 was edited: its release 4 is current.
                 "insert into test_quests(id, id_test, qtext, gr_num, next_release) values "
                 "(1,1,'Вопрос 1',1,null), (2,1,'Вопрос 2',2,null), (3,1,'Вопрос 3',1,4), (4,1,'Вопрос 3, правка',1,null)",
                 "insert into test_quests_img(id, id_quest, img, letter) values (1,4,'BM',1)",
                 "insert into tq_answers(id, id_quest, atext, is_true) values (1,1,'Ответ',1), (2,4,'Ответ 2',1)",
                 "insert into tq_answers_img(id, id_answer, img, letter) values (1,2,'BM',1)",
                 "insert into test_to(id, id_discipline_to, id_test) values (1,1,1)",
                 "insert into test_to_ad(id, id_acad_dif_content, id_test) values (1,1,2), (2,1,1)",
                 "insert into marks_ad(mark, id_account, id_test_to_ad) values (5,10,1)",
                 "insert into test_quests_to(id, id_test_quests, id_account, try_num) values (1,1,10,1)",
                 "insert into log_test_passing(id, id_account, id_test, try_num, tdate) values (1,10,1,1,now())",
                 "insert into test_answers_from(id, id_answer, try_num, id_account, id_test_to) values (1,1,1,10,1)",
             })
            conn_->Execute(QString::fromUtf8(sql));
    }
    static void TearDownTestSuite() { conn_.reset(); }

    void SetUp() override { ASSERT_TRUE(conn_ && conn_->Connected()); }

    static void Run(const std::vector<Case>& Cases)
    {
        for (const Case& c : Cases) {
            SCOPED_TRACE(c.What);
            EXPECT_TRUE(IsProgramStatement(c.Sql)) << "not a statement of the program: "
                                                   << c.Sql.simplified().toStdString();
            const bool query = c.Sql.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive);
            conn_->BeginTrans();
            try {
                if (query) {
                    TADOQuery q(conn_.get());
                    q.SetSQL(c.Sql);
                    Bind(q.Parameters, c.Params);
                    q.Open();
                    if (c.Rows >= 0) {
                        EXPECT_EQ(q.RecordCount(), c.Rows);
                    }
                } else {
                    TADOCommand cmd(conn_.get());
                    cmd.SetCommandText(c.Sql);
                    Bind(cmd.Parameters, c.Params);
                    const int changed = cmd.Execute();
                    if (c.Rows >= 0) {
                        EXPECT_EQ(changed, c.Rows);
                    }
                }
                EXPECT_EQ(c.Error, 0) << "the statement worked";
                if (c.Check) {
                    EXPECT_EQ(testdb::ScalarInt(*conn_, QString::fromUtf8(c.Check)), c.Expected) << c.Check;
                }
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.NativeError(), c.Error) << e.Message().toStdString();
            }
            conn_->RollbackTrans();
        }
    }

    static testdb::Server server_;
    static std::unique_ptr<TADOConnection> conn_;
};

testdb::Server Statements::server_;
std::unique_ptr<TADOConnection> Statements::conn_;

const char* const Bmp = "BM fake picture bytes";

} // namespace

// Sign-in, the account log, the session checks, storing questions and drawing an attempt.
TEST_F(Statements, SignInAttemptsAndQuestionStorage)
{
    // The pictures and answers of a set of questions, given as one question, as a test's current
    // questions or as the variants of an attempt.
    const QString questionPictures = QStringLiteral(R"(
        SELECT *
        FROM test_quests_img
        WHERE id_quest in (%1)
        order by id_quest, letter, id)");
    const QString answers = QStringLiteral(R"(
        SELECT *
        FROM tq_answers
        WHERE id_quest in (%1)
        order by id_quest, id)");
    const QString answerPictures = QStringLiteral(R"(
        SELECT tai.*
        FROM tq_answers_img tai
        join tq_answers ta on tai.id_answer=ta.id
        WHERE ta.id_quest in (%1)
        order by tai.id_answer, tai.letter, tai.id)");
    const QString oneQuestion = QStringLiteral(":id_quest");
    const QString currentQuestions = QStringLiteral(R"(
        select id
        from test_quests
        where id_test=:id_test and next_release is null)");
    const QString attemptQuestions = QStringLiteral(R"(
        select tqt.id_test_quests
        from test_quests_to tqt
        join test_quests tq on tqt.id_test_quests=tq.id
        where tq.id_test=:id_test and tqt.id_account=:id_account and tqt.try_num=:try_num)");
    Run({
        {"connection check", QStringLiteral(R"(
            select 1
            from dual)"), {}, 1},
        {"new row id", "SELECT LAST_INSERT_ID() as id", {}, 1},
        {"sign-in", QStringLiteral(R"(
            select al.id, apsw, is_active, id_priv, lock_cause, priv_name, priv_note,
                Concat(NULLIF(CONCAT_WS(' ', last_name, first_name, middle_name), ''), ', ', priv_note) as info, g.gname,
                ses_num(al.id) as snum
            from accounts_list al
            left join privileges p on al.id_priv = p.id
            left join accounts_info ai on al.id = ai.id_account
            left join group_struct gs on gs.id_account=al.id
            left join groups g on gs.id_group=g.id
            where Lower(al.aname)=Lower(:aname))"), {Str("aname", "STUDENT10")}, 1, nullptr},
        {"sign-in of an unknown login", QStringLiteral(R"(
            select al.id, apsw, is_active, id_priv, lock_cause, priv_name, priv_note,
                Concat(NULLIF(CONCAT_WS(' ', last_name, first_name, middle_name), ''), ', ', priv_note) as info, g.gname,
                ses_num(al.id) as snum
            from accounts_list al
            left join privileges p on al.id_priv = p.id
            left join accounts_info ai on al.id = ai.id_account
            left join group_struct gs on gs.id_account=al.id
            left join groups g on gs.id_group=g.id
            where Lower(al.aname)=Lower(:aname))"), {Str("aname", "nobody")}, 0},
        {"account log", QStringLiteral(R"(
            INSERT INTO log_accounts(id_account)
            VALUES(:id))"), {Int("id", 10)}, 1},
        {"sign-out stamps the log row", QStringLiteral(R"(
            UPDATE log_accounts
            SET id=:id
            WHERE id=:id1)"), {Int("id", 1), Int("id1", 1)}, -1,
         "select count(*) from log_accounts where id=1 and logout_time is not null", 1},
        {"session access", QStringLiteral(R"(
            SELECT check_ses_access(:id) as n)"), {Int("id", 10)}, 1,
         "select check_ses_access(10)", 1},
        {"academic difference", QStringLiteral(R"(
            SELECT check_acad_dif(:id_account) as n)"), {Int("id_account", 10)}, 1,
         "select check_acad_dif(10)", 1},

        {"new test", QStringLiteral(R"(
            INSERT INTO tests(test_name, test_note, qcount, test_time, id_discipline)
            VALUES(:test_name, :test_note, :qcount, :test_time, :id_discipline))"), {Str("test_name", "Тест 3"), Str("test_note", "Описание"), Int("qcount", 5),
                               Int("test_time", 20), Int("id_discipline", 1)}, 1},
        {"new test: no discipline, numbers that failed", QStringLiteral(R"(
            INSERT INTO tests(test_name, test_note, qcount, test_time, id_discipline)
            VALUES(:test_name, :test_note, :qcount, :test_time, :id_discipline))"),
         {NoText("test_name"), NoText("test_note"), Int("qcount", 0), Int("test_time", 0), Int("id_discipline", 0)}, 1},
        {"question", QStringLiteral(R"(
            INSERT INTO test_quests(id_test, qtext, gr_num)
            VALUES(:id_test, :qtext, :gr_num))"), {Int("id_test", 1), Str("qtext", "Вопрос"), Int("gr_num", 1)}, 1},
        {"question: empty text, group 0", QStringLiteral(R"(
            INSERT INTO test_quests(id_test, qtext, gr_num)
            VALUES(:id_test, :qtext, :gr_num))"), {Int("id_test", 1), NoText("qtext"), Int("gr_num", 0)}, 1},
        {"question picture", QStringLiteral(R"(
            INSERT INTO test_quests_img (id_quest, img, letter)
            VALUES (:id_quest, :img, :letter))"), {Int("id_quest", 1), Blob("img", Bmp), Int("letter", 3)}, 1},
        {"answer", QStringLiteral(R"(
            INSERT INTO tq_answers(id_quest, atext, is_true)
            VALUES(:id_quest, :atext, :is_true))"), {Int("id_quest", 1), Str("atext", "Ответ"), Int("is_true", 1)}, 1},
        {"answer: empty, not ticked", QStringLiteral(R"(
            INSERT INTO tq_answers(id_quest, atext, is_true)
            VALUES(:id_quest, :atext, :is_true))"), {Int("id_quest", 1), NoText("atext"), Int("is_true", 0)}, 1},
        {"answer picture", QStringLiteral(R"(
            INSERT INTO tq_answers_img (id_answer, img, letter)
            VALUES (:id_quest, :img, :letter))"), {Int("id_quest", 1), Blob("img", Bmp), Int("letter", 1)}, 1},
        {"a question replaces an older release", QStringLiteral(R"(
            UPDATE test_quests
            SET next_release = :new_id
            WHERE id=:repl_id)"), {Int("new_id", 2), Int("repl_id", 1)}, 1,
         "select count(*) from test_quests where id_test=1 and next_release is null", 2},

        {"variants drawn", QStringLiteral(R"(
            select Count(*) as C
            from test_quests_to tqt
            left join test_quests tq on tqt.id_test_quests=tq.id
            where tq.id_test=:id_test and tqt.id_account=:id_account and tq.next_release is null)"), {Int("id_test", 1), Int("id_account", 10)}, 1,
         "select count(*) from test_quests_to", 1},
        {"question groups", QStringLiteral(R"(
            select distinct gr_num
            from test_quests
            where id_test=:id_test and next_release is null
            order by gr_num)"), {Int("id_test", 1)}, 2},
        {"questions of a group", QStringLiteral(R"(
            select id
            from test_quests
            where id_test=:id_test and gr_num=:gr_num and next_release is null)"), {Int("id_test", 1), Int("gr_num", 1)}, 2},
        {"test settings", QStringLiteral(R"(
            select qcount, try_count
            from tests
            where id=:id_test)"), {Int("id_test", 1)}, 1},
        {"variant row", QStringLiteral(R"(
            INSERT INTO test_quests_to(id_test_quests, id_account, try_num)
            VALUES(:id_test_quests, :id_account, :try_num))"), {Int("id_test_quests", 4), Int("id_account", 10), Int("try_num", 2)}, 1},
        {"attempts used", QStringLiteral(R"(
            select case when Max(try_num) is null then 0 else Max(try_num) end as TN
            from log_test_passing
            where id_test=:id_test and id_account=:id_account)"), {Int("id_test", 1), Int("id_account", 10)}, 1,
         "select max(try_num) from log_test_passing where id_test=1 and id_account=10", 1},
        {"test row", QStringLiteral(R"(
            SELECT *
            FROM tests
            WHERE id=:id)"), {Int("id", 1)}, 1},
        {"current questions", QStringLiteral(R"(
            SELECT *
            FROM test_quests
            WHERE id_test=:id_test and next_release is null
            order by id)"), {Int("id_test", 1)}, 3},
        {"the attempt's variants", QStringLiteral(R"(
            SELECT tq.*
            FROM test_quests_to tqt
            left join test_quests tq on tqt.id_test_quests=tq.id
            WHERE tq.id_test=:id_test and tqt.id_account=:id_account and tqt.try_num=:try_num
            order by tqt.id)"), {Int("id_test", 1), Int("id_account", 10), Int("try_num", 1)}, 1},
        {"question pictures", questionPictures.arg(oneQuestion), {Int("id_quest", 4)}, 1},
        {"question pictures of the current questions", questionPictures.arg(currentQuestions), {Int("id_test", 1)}, 1},
        {"question pictures of an attempt", questionPictures.arg(attemptQuestions),
         {Int("id_test", 1), Int("id_account", 10), Int("try_num", 1)}, 0},
        {"answers", answers.arg(oneQuestion), {Int("id_quest", 1)}, 1},
        {"answers of the current questions", answers.arg(currentQuestions), {Int("id_test", 1)}, 2},
        {"answers of an attempt", answers.arg(attemptQuestions),
         {Int("id_test", 1), Int("id_account", 10), Int("try_num", 1)}, 1},
        {"attempt log", QStringLiteral(R"(
            INSERT INTO log_test_passing(id_test, id_account, try_num, tdate)
            VALUES(:id_test, :id_account, :try_num, Now()))"), {Int("id_test", 1), Int("id_account", 10), Int("try_num", 2)}, 1},
        {"answer pictures", answerPictures.arg(oneQuestion), {Int("id_quest", 4)}, 1},
        {"answer pictures of the current questions", answerPictures.arg(currentQuestions), {Int("id_test", 1)}, 1},
        {"answer pictures of an attempt", answerPictures.arg(attemptQuestions),
         {Int("id_test", 1), Int("id_account", 10), Int("try_num", 1)}, 0},
        {"question row", QStringLiteral(R"(
            SELECT *
            FROM test_quests
            WHERE id=:id)"), {Int("id", 3)}, 1},
        {"ticked answers, academic difference", QStringLiteral(R"(
            SELECT taf.id_answer
            FROM test_answers_from taf
            join test_to_ad ttad on taf.id_test_to_ad=ttad.id
            WHERE ttad.id_test=:id_test and taf.id_account=:id_account and taf.try_num=:try_num)"), {Int("id_test", 1), Int("id_account", 10), Int("try_num", 1)}, 0},
        {"ticked answers, regular test", QStringLiteral(R"(
            SELECT taf.id_answer
            FROM test_answers_from taf
            join test_to tt on taf.id_test_to=tt.id
            WHERE tt.id_test=:id_test and taf.id_account=:id_account and taf.try_num=:try_num)"), {Int("id_test", 1), Int("id_account", 10), Int("try_num", 1)}, 1},
    });
}

// The Word imports: positions with an empty group number, project or unknown control form, new
// disciplines, accounts, cities, personal data and memberships, also in an unknown group.
TEST_F(Statements, WordImports)
{
    Run({
        {"position", QStringLiteral(R"(
            insert into discipline_to(id_faculty, session, gr_num, id_discipline, project, id_mark_type)
            values(:id_faculty, :session, :gr_num, :id_discipline, :project, :id_mark_type))"), {Int("id_faculty", 2), Int("session", 3), Int("gr_num", 2), Int("id_discipline", 1),
                               Int("project", 1), Int("id_mark_type", 1)}, 1},
        {"position without group number, project and known control form", QStringLiteral(R"(
            insert into discipline_to(id_faculty, session, gr_num, id_discipline, project, id_mark_type)
            values(:id_faculty, :session, :gr_num, :id_discipline, :project, :id_mark_type))"),
         {Int("id_faculty", 2), Int("session", 1), Null("gr_num"), Int("id_discipline", 1), Null("project"),
          Int("id_mark_type", 0)}, 1,
         "select count(*) from discipline_to where project is null and gr_num is null and id_mark_type=0", 1},
        {"position of a speciality number that does not exist", QStringLiteral(R"(
            insert into discipline_to(id_faculty, session, gr_num, id_discipline, project, id_mark_type)
            values(:id_faculty, :session, :gr_num, :id_discipline, :project, :id_mark_type))"),
         {Int("id_faculty", 99), Int("session", 1), Null("gr_num"), Int("id_discipline", 1), Null("project"),
          Int("id_mark_type", 0)}, 1},
        {"discipline lookup", QStringLiteral(R"(
            select id
            from disciplines
            where Lower(dname)=:dname)"), {Str("dname", "высшая математика")}, 1},
        {"new discipline", QStringLiteral(R"(
            insert into disciplines(dname)
            values(:dname))"), {Str("dname", "Философия")}, 1},
        {"control form lookup", QStringLiteral(R"(
            select id
            from mark_types
            where Lower(mname)=:mname)"), {Str("mname", "зачёт")}, 1},
        {"highest account id", QStringLiteral(R"(
            select Max(id)
            from accounts_list)"), {}, 1, "select max(id) from accounts_list", 10},
        {"login lookup", QStringLiteral(R"(
            select id
            from accounts_list
            where lower(aname)=lower(:aname))"), {Str("aname", "Student10")}, 1},
        {"new student", QStringLiteral(R"(
            insert into accounts_list(aname, apsw, id_priv)
            values(:aname, :apsw, 4))"), {Str("aname", "petrov.p"), Str("apsw", "0123456789ABCDEF")}, 1},
        {"city lookup", QStringLiteral(R"(
            select id
            from dealership
            where Lower(city)=Lower(:t))"), {Str("t", "москва")}, 1},
        {"new city", QStringLiteral(R"(
            insert into dealership(city)
            values(:t))"), {Str("t", "Тверь")}, 1},
        {"personal data", QStringLiteral(R"(
            insert into accounts_info(id_account, last_name, first_name, middle_name, home_address, phones,
                id_dealership, contract)
            values(:id_account, :last_name, :first_name, :middle_name, :home_address, :phones, :id_dealership,
                :contract))"), {Int("id_account", 10), Str("last_name", "Петров"), Str("first_name", "Пётр"),
                                    Str("middle_name", "Петрович"), Str("home_address", "ул. Тверская, 1"),
                                    Str("phones", "+7 900 000-00-00"), Int("id_dealership", 1), Str("contract", "Д-1")}, 1},
        {"personal data without city and middle name", QStringLiteral(R"(
            insert into accounts_info(id_account, last_name, first_name, middle_name, home_address, phones,
                id_dealership, contract)
            values(:id_account, :last_name, :first_name, :middle_name, :home_address, :phones, :id_dealership,
                :contract))"),
         {Int("id_account", 10), Str("last_name", "Петров"), Str("first_name", "Пётр"), NoText("middle_name"),
          NoText("home_address"), NoText("phones"), Null("id_dealership"), NoText("contract")}, 1},
        {"membership", QStringLiteral(R"(
            insert into group_struct(id_account, id_group)
            values(:id_account, :id_group))"), {Int("id_account", 10), Int("id_group", 2)}, 1},
        {"membership of a student in an unknown group", QStringLiteral(R"(
            insert into group_struct(id_account, id_group)
            values(:id_account, :id_group))"), {Int("id_account", 10), Int("id_group", 0)}, 1,
         "select count(*) from group_struct where id_account=10 and id_group=0", 1},
        {"group lookup", QStringLiteral(R"(
            select id
            from groups
            where Lower(gname)=Lower(:t))"), {Str("t", "эф-101")}, 1},
    });
}

// The lists of the workspace pages, the student pages and the reports, with the signed-in student 10,
// group 1, speciality 2, position 1 and test links 1.
TEST_F(Statements, Lists)
{
    Run({
        {"faculties", QStringLiteral(R"(
            SELECT f1.*, f2.fname as pname
            FROM faculties f1
            left join faculties f2 on f1.id_parent=f2.id)"), {}, 3},
        {"students of a group", QStringLiteral(R"(
            SELECT AI.ID, AI.id_account, AI.last_name, AI.first_name, AI.middle_name,
              CONCAT_WS(' ', AI.last_name, AI.first_name, AI.middle_name) as Full_Name, AI.email, AI.phones, AI.home_address,
              AI.contract, AI.id_dealership, AL.aname, GS.id_group,
              CASE WHEN AL.is_active = 0 THEN 'нет' WHEN AL.is_active = 1 THEN 'есть' END as is_active_str, AL.is_active,
              AL.lock_cause, '' as E
            FROM accounts_info AI
            LEFT JOIN accounts_list AL ON AI.id_account = AL.ID
            INNER JOIN group_struct gs ON gs.id_account=al.id
            WHERE AL.id_priv=4 and gs.id_group=:id_group
            ORDER BY AI.last_name, AI.first_name, AI.middle_name)"), {Int("id_group", 1)}, 1},
        {"students of no group", QStringLiteral(R"(
            SELECT AI.ID, AI.id_account, AI.last_name, AI.first_name, AI.middle_name,
              CONCAT_WS(' ', AI.last_name, AI.first_name, AI.middle_name) as Full_Name, AI.email, AI.phones, AI.home_address,
              AI.contract, AI.id_dealership, AL.aname, GS.id_group,
              CASE WHEN AL.is_active = 0 THEN 'нет' WHEN AL.is_active = 1 THEN 'есть' END as is_active_str, AL.is_active,
              AL.lock_cause, '' as E
            FROM accounts_info AI
            LEFT JOIN accounts_list AL ON AI.id_account = AL.ID
            INNER JOIN group_struct gs ON gs.id_account=al.id
            WHERE AL.id_priv=4 and gs.id_group=:id_group
            ORDER BY AI.last_name, AI.first_name, AI.middle_name)"), {Int("id_group", 0)}, 0},
        {"student's marks", QStringLiteral(R"(
            select dt.id, dt.session as nses, dt.session, d.dname, mt.mname, dt.project as project,
              tt.id_test,
              (select Max(try_num) from log_test_passing ltp where ltp.id_test=tt.id_test and ltp.id_account=gs.id_account) as PCnt,
              m.mark, case when mt.is_num=0 and m.mark is not null and m.mark > 2 then 'зачтено' else m.mark end as str_mark
            from discipline_to dt
            left join test_to tt ON tt.id_discipline_to = dt.id
            left join disciplines d ON dt.id_discipline = d.id
            left join mark_types mt ON dt.id_mark_type = mt.id
            left join groups g ON dt.id_faculty = g.id_faculty
            left join group_struct gs ON g.id = gs.id_group
            left join marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
            where gs.id_account=:user_id1
            union all
            SELECT ttad.id, 99, 'АР', dname, mname, null, ttad.id_test,
              (select Max(try_num) from log_test_passing ltp where ltp.id_test=ttad.id_test and ltp.id_account=adt.id_account) as PCnt,
              mad.mark, case when mt.is_num=0 and mad.mark is not null and mad.mark > 2 then 'зачтено' else mad.mark end as str_mark
            FROM acad_dif_content adc
            LEFT JOIN acad_dif_to adt ON adc.id_acad_dif=adt.id_acad_dif
            LEFT JOIN disciplines d ON adc.id_discipline = d.id
            LEFT JOIN mark_types mt ON adc.id_mark_type = mt.id
            LEFT JOIN test_to_ad ttad ON adc.id = ttad.id_acad_dif_content
            LEFT JOIN marks_ad mad ON mad.id_test_to_ad = ttad.id AND adt.id_account = mad.id_account
            WHERE adt.id_account=:user_id2
            ORDER BY nses, dname)"), {Int("user_id1", 10), Int("user_id2", 10)}, 4},
        {"positions of a speciality", QStringLiteral(R"(
            SELECT dt.id, dt.id_faculty, dt.id_discipline, dt.id_mark_type, f.fname, d.dname, dt.`session`, mt.mname,
                if(dt.project=1, 'к/р', '') as project
            FROM discipline_to dt
            left join faculties f on dt.id_faculty = f.id
            left join disciplines d on dt.id_discipline = d.id
            left join mark_types mt on dt.id_mark_type = mt.id
            WHERE dt.id_faculty=:id_faculty
            ORDER BY f.fname, dt.`session`, d.dname)"), {Int("id_faculty", 2)}, 2},
        {"files of a position", QStringLiteral(R"(
            SELECT id, attach_name, attach_fname, Round(attach_size/1024, 2) as attach_size, attach_date
            FROM discipline_attach
            WHERE id_discipline_to=:id_discipline_to)"), {Int("id_discipline_to", 1)}, 1},
        {"tests of a position", QStringLiteral(R"(
            SELECT tt.`id`,tt.`id_discipline_to`,tt.`id_test`,t.`test_name`,t.`test_note`,t.`qcount`,t.`test_time`,
                t.`try_count`, (select Count(*) from test_quests where id_test=t.id and next_release is null) as C
            FROM test_to tt
            left join tests t on tt.id_test = t.id
            WHERE tt.id_discipline_to=:id_discipline_to)"), {Int("id_discipline_to", 1)}, 1},
        {"academic differences", QStringLiteral(R"(
            select adl.ID as ID, FName, ADName, ID_Faculty
            from acad_dif_list adl
            left join faculties f on adl.id_faculty=f.id
            order by FName, ADName)"), {}, 1},
        {"disciplines of a difference", QStringLiteral(R"(
            SELECT adc.id as id, id_discipline, dname, id_mark_type, mname
            FROM acad_dif_content adc
            left join disciplines d on adc.id_discipline=d.id
            left join mark_types mt on adc.id_mark_type=mt.id
            WHERE id_acad_dif=:id_ad)"), {Int("id_ad", 1)}, 1},
        {"tests of a difference's discipline", QStringLiteral(R"(
            SELECT tta.`id`,tta.`id_acad_dif_content`,tta.`id_test`,t.`test_name`,t.`test_note`,t.`qcount`,
                t.`test_time`,t.`try_count`,
                (select Count(*) from test_quests where id_test=t.id and next_release is null) as C
            FROM test_to_ad tta
            left join tests t on tta.id_test = t.id
            WHERE tta.id_acad_dif_content=:id_adc)"), {Int("id_adc", 1)}, 2},
        {"tests", QStringLiteral(R"(
            select t.*, (select Count(*) from test_quests where id_test=t.id and next_release is null) as C, d.dname
            from tests t
            left outer join disciplines d on t.id_discipline=d.id
            order by dname, test_name)"), {}, 2},
        {"earlier terms", QStringLiteral(R"(
            SELECT dt.id, dt.id_faculty, dt.id_discipline, fname, dname, `session`, mt.mname as mname, dt.project as project,
                case when mt.is_num=0 and m.mark is not null and m.mark > 2 then 'зачтено' else m.mark end as mark
            FROM discipline_to dt
            left join faculties f on dt.id_faculty = f.id
            left join disciplines d on dt.id_discipline = d.id
            left join mark_types mt on id_mark_type = mt.id
            left join groups g ON dt.id_faculty = g.id_faculty
            left join group_struct gs ON g.id = gs.id_group
            left join marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
            where gs.id_account=:user_id1 and dt.session<ses_num(:user_id2))"), {Int("user_id1", 10), Int("user_id2", 10)}, 1},
        {"current term", QStringLiteral(R"(
            select dt.id, d.dname, mt.mname, dt.project as project,
                case when mt.is_num=0 and m.mark is not null and m.mark > 2 then 'зачтено' else m.mark end as mark
            from discipline_to dt
            left join disciplines d ON dt.id_discipline = d.id
            left join mark_types mt ON dt.id_mark_type = mt.id
            left join groups g ON dt.id_faculty = g.id_faculty
            left join group_struct gs ON g.id = gs.id_group
            left join marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
            where gs.id_account=:user_id1 and dt.session=ses_num(:user_id2))"), {Int("user_id1", 10), Int("user_id2", 10)}, 1},
        {"current term's files", QStringLiteral(R"(
            SELECT id, attach_name, attach_fname, Round(attach_size/1024, 2) as a_size, attach_date
            FROM discipline_attach
            WHERE id_discipline_to=:id_discipline_to)"), {Int("id_discipline_to", 1)}, 1},
        {"current term's tests", QStringLiteral(R"(
            SELECT tt.id, tt.id_discipline_to, tt.id_test, t.test_name, t.test_note, t.qcount, t.test_time, t.try_count,
                (select Count(*) from test_quests tq where tq.id_test=t.id and tq.next_release is null) as C
            FROM test_to tt
            left join tests t on tt.id_test = t.id
            WHERE tt.id_discipline_to=:id_discipline_to)"), {Int("id_discipline_to", 1)}, 1},
        {"debts", QStringLiteral(R"(
            select dt.id, dt.`session`, d.dname, mt.mname, dt.project as project
            from discipline_to dt
            left join disciplines d ON dt.id_discipline = d.id
            left join mark_types mt ON dt.id_mark_type = mt.id
            left join groups g ON dt.id_faculty = g.id_faculty
            left join group_struct gs ON g.id = gs.id_group
            left join marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
            where gs.id_account=:user_id1 and dt.session<ses_num(:user_id2) and m.mark is null)"), {Int("user_id1", 10), Int("user_id2", 10)}, 0},
        {"academic difference of a student", QStringLiteral(R"(
            select adc.id id_adc, dname, mname, mad.mark,
                case when mt.is_num=0 and mad.mark is not null and mad.mark > 2 then 'зачтено' else mad.mark end as str_mark
            from acad_dif_content adc
            LEFT JOIN acad_dif_to adt ON adc.id_acad_dif=adt.id_acad_dif
            LEFT JOIN disciplines d ON adc.id_discipline = d.id
            LEFT JOIN mark_types mt ON adc.id_mark_type = mt.id
            LEFT JOIN test_to_ad ttad ON adc.id = ttad.id_acad_dif_content
            LEFT JOIN marks_ad mad ON mad.id_test_to_ad = ttad.id AND adt.id_account = mad.id_account
            where adt.id_account = :user_id)"), {Int("user_id", 10)}, 2},
        {"its tests", QStringLiteral(R"(
            SELECT ttad.id, ttad.id_acad_dif_content as id_adc, ttad.id_test, t.test_name, t.test_note, t.qcount, t.test_time,
                t.try_count, (select Count(*) from test_quests tq where tq.id_test=t.id and tq.next_release is null) as C
            FROM test_to_ad ttad
            left join tests t on ttad.id_test = t.id
            WHERE ttad.id_acad_dif_content=:id_adc)"), {Int("id_adc", 1)}, 2},
        {"specialities", QStringLiteral(R"(
            select id, fname
            from faculties
            where not id_parent is null
            order by fname)"), {}, 2},
        {"disciplines", QStringLiteral(R"(
            select id, dname
            from disciplines
            order by dname)"), {}, 2},
        {"control forms", QStringLiteral(R"(
            select id, mname
            from mark_types)"), {}, 2},
        {"tests of a discipline", QStringLiteral(R"(
            select id, test_name
            from tests
            where id_discipline=:id_dis)"), {Int("id_dis", 1)}, 1},
        {"groups of a speciality", QStringLiteral(R"(
            select id, gname
            from groups
            where id_faculty = :id_f
            order by gname)"), {Int("id_f", 2)}, 2},
        {"groups of no speciality", QStringLiteral(R"(
            select id, gname
            from groups
            where id_faculty = :id_f
            order by gname)"), {Int("id_f", 0)}, 0},
        {"students of a group", QStringLiteral(R"(
            select ai.id_account as id, CONCAT_WS(' ', last_name, first_name, middle_name) as sname
            from group_struct gs
            left join accounts_info ai on gs.id_account = ai.id_account
            where gs.id_group = :id_g
            order by last_name, first_name, middle_name)"), {Int("id_g", 1)}, 1},
        {"students of a difference", QStringLiteral(R"(
            select adt.id as id, id_acad_dif, adt.id_account as id_account, gname,
                CONCAT_WS(' ', last_name, first_name, middle_name) as sname
            from acad_dif_to adt
            left join accounts_info ai on adt.id_account = ai.id_account
            left join group_struct gs on adt.id_account = gs.id_account
            left join groups g on gs.id_group = g.id
            where id_acad_dif = :id_ad
            order by gname, last_name, first_name, middle_name)"), {Int("id_ad", 1)}, 1},
        {"attached file", QStringLiteral(R"(
            select attach_body
            from discipline_attach
            where id=:id)"), {Int("id", 1)}, 1},
        {"numbered questions", QStringLiteral(R"(
            select (@rownum := @rownum + 1) AS RowN, tq.*
            from test_quests tq, (select @rownum := 0) rn
            WHERE next_release is null and id_test=)") + QStringLiteral("1"), {}, 3},
        {"questions for Word", QStringLiteral(R"(
            select *
            from test_quests tq
            WHERE next_release is null and id_test=)") + QStringLiteral("1"), {}, 3},
        {"disciplines of the test settings", QStringLiteral(R"(
            select id, dname
            from disciplines
            order by dname)"), {}, 2},
        {"groups by start", QStringLiteral(R"(
            SELECT id, gname
            FROM groups
            order by cdate desc, gname)"), {}, 2},
        {"specialities by faculty", QStringLiteral(R"(
            select *
            from faculties
            where id_parent is not null
            order by id_parent, fname)"), {}, 2},
        {"groups by name", QStringLiteral(R"(
            select *
            from groups
            order by gname)"), {}, 2},
        {"a group", QStringLiteral(R"(
            select g.*
            from groups g
            where id=:id)"), {Int("id", 1)}, 1},
        {"lock causes", QStringLiteral(R"(
            SELECT id, ctext
            FROM lock_causes)"), {}, 1},
        {"groups for a move", QStringLiteral(R"(
            SELECT id, gname
            FROM groups
            order by gname)"), {}, 2},
        {"student search", QStringLiteral(R"(
            SELECT *
            FROM (
              SELECT AI.ID, AI.id_account, AI.last_name, AI.first_name, AI.middle_name,
                UPPER(CONCAT_WS(' ', AI.last_name, AI.first_name, AI.middle_name)) as Full_Name,
                UPPER(CONCAT_WS(' ', AI.last_name, AI.first_name, AI.middle_name, d.City, G.gname)) as Find_Src,
                AI.email, AI.phones, AI.home_address, AI.contract, AI.id_dealership, d.City as DS_City, AL.aname,
                GS.id_group, G.gname,
                CASE WHEN AL.is_active = 0 THEN 'нет' WHEN AL.is_active = 1 THEN 'есть' END as is_active_str,
                AL.is_active, AL.lock_cause
              FROM accounts_info AI
              LEFT JOIN accounts_list AL ON AI.id_account = AL.ID
              INNER JOIN group_struct gs ON gs.id_account=al.id
              LEFT JOIN groups g ON gs.id_group = g.id
              LEFT JOIN dealership d ON AI.id_dealership = d.id
              WHERE AL.id_priv=4
              ORDER BY G.gname, AI.last_name, AI.first_name, AI.middle_name) T1
            WHERE LOCATE(UPPER(:Find_Str), Find_Src))"), {Str("Find_Str", "иван")}, 1},
        {"student search, empty text", QStringLiteral(R"(
            SELECT *
            FROM (
              SELECT AI.ID, AI.id_account, AI.last_name, AI.first_name, AI.middle_name,
                UPPER(CONCAT_WS(' ', AI.last_name, AI.first_name, AI.middle_name)) as Full_Name,
                UPPER(CONCAT_WS(' ', AI.last_name, AI.first_name, AI.middle_name, d.City, G.gname)) as Find_Src,
                AI.email, AI.phones, AI.home_address, AI.contract, AI.id_dealership, d.City as DS_City, AL.aname,
                GS.id_group, G.gname,
                CASE WHEN AL.is_active = 0 THEN 'нет' WHEN AL.is_active = 1 THEN 'есть' END as is_active_str,
                AL.is_active, AL.lock_cause
              FROM accounts_info AI
              LEFT JOIN accounts_list AL ON AI.id_account = AL.ID
              INNER JOIN group_struct gs ON gs.id_account=al.id
              LEFT JOIN groups g ON gs.id_group = g.id
              LEFT JOIN dealership d ON AI.id_dealership = d.id
              WHERE AL.id_priv=4
              ORDER BY G.gname, AI.last_name, AI.first_name, AI.middle_name) T1
            WHERE LOCATE(UPPER(:Find_Str), Find_Src))"), {NoText("Find_Str")}, 1},
        {"faculties for a speciality", QStringLiteral(R"(
            SELECT id, fname
            FROM faculties
            where id_parent is null
            order by fname)"), {}, 1},
        {"faculties for an edit", QStringLiteral(R"(
            SELECT id, fname
            FROM faculties
            where id_parent is null
            order by fname)"), {}, 1},
        {"speciality combo", QStringLiteral(R"(
            SELECT id, fname
            FROM faculties
            where id_parent is not null
            order by id desc)"), {}, 2},
        {"specialities for a copy", QStringLiteral(R"(
            select id, fname
            from faculties
            where !isnull(id_parent)
            order by id desc)"), {}, 2},
        {"tests to link", QStringLiteral(R"(
            select id, test_name
            from tests
            where id_discipline=:id_discipline
            UNION
            select t.id, test_name
            from test_on_dis td
            left join tests t on td.id_test=t.id
            where td.id_discipline=:id_discipline2)"), {Int("id_discipline", 1), Int("id_discipline2", 1)}, 2},
        {"attempts", QStringLiteral(R"(
            SELECT id, id_account, id_test, try_num, tdate
            FROM log_test_passing
            WHERE id_account=:id_account and id_test=:id_test
            ORDER BY try_num)"), {Int("id_account", 10), Int("id_test", 1)}, 1},
        {"record card", QStringLiteral(R"(
            select dt.id, dt.session as nses, concat(dt.session, ' семестр') as ses_num, d.dname, mt.mname,
                dt.project as project, f.fname,
                case when mt.is_num=0 and m.mark is not null and m.mark > 2 then 'зач.' else m.mark end as mark
            from discipline_to dt
            left join disciplines d ON dt.id_discipline = d.id
            left join mark_types mt ON dt.id_mark_type = mt.id
            left join groups g ON dt.id_faculty = g.id_faculty
            left join group_struct gs ON g.id = gs.id_group
            left join marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
            left join faculties f ON g.id_faculty=f.id
            where gs.id_account=:user_id
            union all
            SELECT adc.id, 99, 'АР', dname, mname, null, null,
                case when mt.is_num=0 and mad.mark is not null and mad.mark > 2 then 'зач.' else mad.mark end
            FROM acad_dif_content adc
            LEFT JOIN acad_dif_to adt ON adc.id_acad_dif=adt.id_acad_dif
            LEFT JOIN disciplines d ON adc.id_discipline = d.id
            LEFT JOIN mark_types mt ON adc.id_mark_type = mt.id
            LEFT JOIN test_to_ad ttad ON adc.id = ttad.id_acad_dif_content
            LEFT JOIN marks_ad mad ON mad.id_test_to_ad = ttad.id AND adt.id_account = mad.id_account
            WHERE adt.id_account=:user_id2
            order by nses, dname)"), {Int("user_id", 10), Int("user_id2", 10)}, 4},
        {"group sheet", QStringLiteral(R"(
            select dt.id, dt.`session` as ses_num, d.dname, mt.mname, dt.project as project,
                ds.city, ai.id_account, ai.last_name, ai.first_name, ai.middle_name, f.fname, g.gname,
                CONCAT_WS(' ', ai.last_name, ai.first_name, ai.middle_name) as full_name,
                case when mt.is_num=0 and m.mark is not null and m.mark > 2 then 'зач' else m.mark end as mark
            from discipline_to dt
            left join disciplines d ON dt.id_discipline = d.id
            left join mark_types mt ON dt.id_mark_type = mt.id
            left join groups g ON dt.id_faculty = g.id_faculty
            left join group_struct gs ON g.id = gs.id_group
            left join marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
            left join accounts_info ai ON gs.id_account=ai.id_account
            left join dealership ds ON ai.id_dealership=ds.id
            left join faculties f ON g.id_faculty=f.id
            where gs.id_group=:gr_id
            order by ai.last_name, ai.first_name, ai.middle_name, ai.id_account, ses_num, dname)"), {Int("gr_id", 1)}, 2},
        {"exam sheet disciplines", QStringLiteral(R"(
            select d.id, dname, session
            from discipline_to dt
            left join disciplines d ON dt.id_discipline=d.id
            left join groups g ON dt.id_faculty=g.id_faculty
            where g.id=:idg)"), {Int("idg", 1)}, 2},
        {"exam sheet group", QStringLiteral(R"(
            select gname, f.fname as sname, f2.fname
            from groups g
            left join faculties f ON g.id_faculty=f.id
            left join faculties f2 ON f.id_parent=f2.id
            where g.id=:idg)"), {Int("idg", 1)}, 1},
    });
}

// Academic differences: the speciality, discipline, control form and student combos may be left
// empty (0), while a test link must name a test; deleting a difference takes its disciplines, students and their test links along, even
// when marks were given.
TEST_F(Statements, AcademicDifferences)
{
    Run({
        {"new difference", QStringLiteral(R"(
            INSERT INTO acad_dif_list(id_faculty, adname)
            VALUES(:id_f, :adname))"), {Int("id_f", 2), Str("adname", "Разница 2")}, 1},
        {"new difference without speciality or name", QStringLiteral(R"(
            INSERT INTO acad_dif_list(id_faculty, adname)
            VALUES(:id_f, :adname))"), {Int("id_f", 0), NoText("adname")}, 1},
        {"edit difference", QStringLiteral(R"(
            UPDATE acad_dif_list
            SET id_faculty = :id_f, adname = :adn
            WHERE id = :id)"), {Int("id_f", 3), Str("adn", "Другое имя"), Int("id", 1)}, 1},
        {"edit difference to no speciality", QStringLiteral(R"(
            UPDATE acad_dif_list
            SET id_faculty = :id_f, adname = :adn
            WHERE id = :id)"), {Int("id_f", 0), NoText("adn"), Int("id", 1)}, 1},
        {"discipline", QStringLiteral(R"(
            INSERT INTO acad_dif_content(id_acad_dif, id_discipline, id_mark_type)
            VALUES(:id_ad, :id_d, :id_mt))"), {Int("id_ad", 1), Int("id_d", 1), Int("id_mt", 1)}, 1},
        {"discipline with nothing chosen", QStringLiteral(R"(
            INSERT INTO acad_dif_content(id_acad_dif, id_discipline, id_mark_type)
            VALUES(:id_ad, :id_d, :id_mt))"), {Int("id_ad", 1), Int("id_d", 0), Int("id_mt", 0)}, 1},
        {"edit discipline", QStringLiteral(R"(
            UPDATE acad_dif_content
            SET id_discipline = :id_d, id_mark_type = :id_mt
            WHERE id = :id)"), {Int("id_d", 1), Int("id_mt", 1), Int("id", 1)}, 1},
        {"edit discipline to nothing chosen", QStringLiteral(R"(
            UPDATE acad_dif_content
            SET id_discipline = :id_d, id_mark_type = :id_mt
            WHERE id = :id)"), {Int("id_d", 0), Int("id_mt", 0), Int("id", 1)}, 1},
        {"student", QStringLiteral(R"(
            INSERT INTO acad_dif_to(id_acad_dif, id_account)
            VALUES(:id_ad, :id_a))"), {Int("id_ad", 1), Int("id_a", 10)}, 1},
        {"no student chosen", QStringLiteral(R"(
            INSERT INTO acad_dif_to(id_acad_dif, id_account)
            VALUES(:id_ad, :id_a))"), {Int("id_ad", 1), Int("id_a", 0)}, 1},
        {"test link", QStringLiteral(R"(
            INSERT INTO test_to_ad(id_acad_dif_content, id_test)
            VALUES(:id_adc, :id_test))"), {Untyped("id_adc", 1), Untyped("id_test", 1)}, 1},
        {"test link without a test", QStringLiteral(R"(
            INSERT INTO test_to_ad(id_acad_dif_content, id_test)
            VALUES(:id_adc, :id_test))"), {Untyped("id_adc", 1), Untyped("id_test", 0)}, -1, nullptr, 0, 1452},
        {"delete difference", QStringLiteral(R"(
            DELETE FROM acad_dif_list
            WHERE id=:id)"), {Int("id", 1)}, 1,
         "select (select count(*) from acad_dif_content) + (select count(*) from acad_dif_to) + "
         "(select count(*) from test_to_ad)", 0},
        {"delete discipline", QStringLiteral(R"(
            DELETE FROM acad_dif_content
            WHERE id=:id)"), {Int("id", 1)}, 1, "select count(*) from test_to_ad", 0},
        {"delete test link with marks", QStringLiteral(R"(
            DELETE FROM test_to_ad
            WHERE id=:id)"), {Int("id", 1)}, 1, "select count(*) from marks_ad", 1},
        {"delete student", QStringLiteral(R"(
            DELETE FROM acad_dif_to
            WHERE id=:id)"), {Int("id", 1)}, 1},
    });
}

// Finishing a test, editing and deleting tests and questions.
TEST_F(Statements, FinishingAndEditingTests)
{
    Run({
        {"mark of a finished test", QStringLiteral(R"(
            INSERT INTO marks(mark, id_account, id_discipline_to)
            VALUES(:mark, :id_account, :id_discipline_to))"), {Int("mark", 5), Int("id_account", 10), Int("id_discipline_to", 2)}, 1},
        {"a second plain mark is refused", QStringLiteral(R"(
            INSERT INTO marks(mark, id_account, id_discipline_to)
            VALUES(:mark, :id_account, :id_discipline_to))"), {Int("mark", 5), Int("id_account", 10),
                                                      Int("id_discipline_to", 1)}, -1, nullptr, 0, 1062},
        {"academic-difference mark", QStringLiteral(R"(
            INSERT INTO marks_ad(mark, id_account, id_test_to_ad)
            VALUES(:mark, :id_account, :id_ttad))"), {Int("mark", 4), Int("id_account", 10), Int("id_ttad", 2)}, 1},
        {"ticked answer, regular test", QStringLiteral(R"(
            INSERT INTO test_answers_from(id_answer, try_num, id_account, id_test_to)
            VALUES(:id_answer, :try_num, :id_account, :id_test_to))"),
         {Int("id_answer", 1), Int("try_num", 2), Int("id_account", 10), Int("id_test_to", 1)}, 1},
        {"ticked answer, academic difference",
         QStringLiteral(R"(
             INSERT INTO test_answers_from(id_answer, try_num, id_account, id_test_to_ad)
             VALUES(:id_answer, :try_num, :id_account, :id_test_to_ad))"),
         {Int("id_answer", 2), Int("try_num", 1), Int("id_account", 10), Int("id_test_to_ad", 2)}, 1},
        {"ticked answer of a link deleted meanwhile",
         QStringLiteral(R"(
             INSERT INTO test_answers_from(id_answer, try_num, id_account, id_test_to)
             VALUES(:id_answer, :try_num, :id_account, :id_test_to))"),
         {Int("id_answer", 1), Int("try_num", 2), Int("id_account", 10), Int("id_test_to", 77)}, 1},
        {"test settings", QStringLiteral(R"(
            UPDATE tests
            SET test_name = :test_name, test_note = :test_note, qcount = :qcount, test_time = :test_time,
                id_discipline = :id_discipline
            WHERE id = :id)"), {Str("test_name", "Тест 1"), Str("test_note", "Заметка"), Int("qcount", 3),
                                    Int("test_time", 15), Int("id_discipline", 2), Int("id", 1)}, 1},
        {"test settings: no discipline, numbers that failed", QStringLiteral(R"(
            UPDATE tests
            SET test_name = :test_name, test_note = :test_note, qcount = :qcount, test_time = :test_time,
                id_discipline = :id_discipline
            WHERE id = :id)"),
         {NoText("test_name"), NoText("test_note"), Int("qcount", 0), Int("test_time", 0), Int("id_discipline", 0),
          Int("id", 1)}, 1},
        // The current release of an edited question goes alone: its earlier release stays replaced, and
        // its answers and pictures stay.
        {"delete an edited question", QStringLiteral(R"(
            DELETE FROM test_quests
            WHERE id=:id)"), {Int("id", 4)}, 1,
         "select (select count(*) from test_quests where id_test=1 and next_release is null) * 100 + "
         "(select count(*) from tq_answers where id_quest=4) * 10 + (select count(*) from test_quests_img "
         "where id_quest=4)", 211},
        {"delete a plain question", QStringLiteral(R"(
            DELETE FROM test_quests
            WHERE id=:id)"), {Int("id", 1)}, 1, "select count(*) from tq_answers where id_quest=1", 1},
        {"test settings as stored", QStringLiteral(R"(
            select test_name, test_note, qcount, test_time, id_discipline
            from tests
            where id=:id)"), {Int("id", 1)}, 1},
        {"test settings held for the save", QStringLiteral(R"(
            select test_name, test_note, qcount, test_time, id_discipline
            from tests
            where id=:id
            for update)"), {Int("id", 1)}, 1},
        {"the edit lock", QStringLiteral(R"(
            select GET_LOCK(CONCAT('ortelan.test.', DATABASE(), '.', :id_test), 0) as got)"), {Int("id_test", 1)}, 1,
         "select IS_USED_LOCK(CONCAT('ortelan.test.', DATABASE(), '.', 1)) = CONNECTION_ID()", 1},
        {"the edit lock given back", QStringLiteral(R"(
            select RELEASE_LOCK(CONCAT('ortelan.test.', DATABASE(), '.', :id_test)) as released)"), {Int("id_test", 1)}, 1,
         "select IS_FREE_LOCK(CONCAT('ortelan.test.', DATABASE(), '.', 1))", 1},
        {"why a test stays", QStringLiteral(R"(
            select
              exists (select 1 from log_test_passing where id_test=:id)
                or exists (select 1
                           from test_quests_to tqt
                           join test_quests tq on tqt.id_test_quests=tq.id
                           where tq.id_test=:id)
                or exists (select 1
                           from test_answers_from taf
                           join tq_answers ta on taf.id_answer=ta.id
                           join test_quests tq on ta.id_quest=tq.id
                           where tq.id_test=:id) as attempted,
              exists (select 1 from test_to where id_test=:id)
                or exists (select 1 from test_to_ad where id_test=:id) as linked)"), {Int("id", 2)}, 1},
        // A linked or attempted test stays, with its questions (the schema test deletes one that is neither).
        {"delete an attempted, linked test", QStringLiteral(R"(
            DELETE FROM tests
            WHERE id=:id)"), {Int("id", 1)}, -1, nullptr, 0, 1451},
        {"delete a test linked to an academic difference", QStringLiteral(R"(
            DELETE FROM tests
            WHERE id=:id)"), {Int("id", 2)}, -1, nullptr, 0, 1451},
    });
}

// Students and groups: personal data, locks, moves (also to no group), groups without speciality or
// start date, password resets.
TEST_F(Statements, StudentsAndGroups)
{
    Run({
        {"personal data", QStringLiteral(R"(
            UPDATE accounts_info
            SET last_name=:last_name, first_name=:first_name, middle_name=:middle_name, email=:email, phones=:phones,
              home_address=:home_address, contract=:contract
            WHERE id_account=:id_account)"), {Str("last_name", "Петров"), Str("first_name", "Пётр"), Str("middle_name", "П."),
                                    Str("email", "p@example.org"), Str("phones", "1"), Str("home_address", "2"),
                                    Str("contract", "3"), Int("id_account", 10)}, 1},
        {"personal data emptied", QStringLiteral(R"(
            UPDATE accounts_info
            SET last_name=:last_name, first_name=:first_name, middle_name=:middle_name, email=:email, phones=:phones,
              home_address=:home_address, contract=:contract
            WHERE id_account=:id_account)"), {NoText("last_name"), NoText("first_name"), NoText("middle_name"),
                                            NoText("email"), NoText("phones"), NoText("home_address"),
                                            NoText("contract"), Int("id_account", 10)}, 1},
        {"lock", QStringLiteral(R"(
            update accounts_list
            set is_active=0, lock_cause=:lock_cause
            where id=:id)"), {Str("lock_cause", "Неоплата обучения"), Int("id", 10)}, 1},
        {"lock without a cause", QStringLiteral(R"(
            update accounts_list
            set is_active=0, lock_cause=:lock_cause
            where id=:id)"), {NoText("lock_cause"), Int("id", 10)}, 1},
        {"unlock", QStringLiteral(R"(
            update accounts_list
            set is_active=1, lock_cause=null
            where id=:id)"), {Int("id", 10)}, -1,
         "select is_active * 10 + (lock_cause is null) from accounts_list where id=10", 11},
        {"move", QStringLiteral(R"(
            update group_struct
            set id_group=:id_group
            where id_account=:id_account)"), {Int("id_group", 2), Int("id_account", 10)}, 1},
        {"move to no group", QStringLiteral(R"(
            update group_struct
            set id_group=:id_group
            where id_account=:id_account)"), {Int("id_group", 0), Int("id_account", 10)}, 1,
         "select id_group from group_struct where id_account=10", 0},
        {"new group", QStringLiteral(R"(
            INSERT INTO groups(gname, id_faculty, cdate)
            values(:gname, :id_faculty, STR_TO_DATE(:cdate,'%d.%m.%Y')))"), {Str("gname", "ЭФ-301"), Int("id_faculty", 2), Str("cdate", "01.09.2025")}, 1,
         "select count(*) from `groups` where cdate='2025-09-01'", 1},
        {"new group without speciality or date", QStringLiteral(R"(
            INSERT INTO groups(gname, id_faculty, cdate)
            values(:gname, :id_faculty, STR_TO_DATE(:cdate,'%d.%m.%Y')))"), {Str("gname", "ЭФ-302"), Int("id_faculty", 0),
                                                           NoText("cdate")}, 1,
         "select count(*) from `groups` where gname='ЭФ-302' and cdate is null", 1},
        {"new group with a date that is none", QStringLiteral(R"(
            INSERT INTO groups(gname, id_faculty, cdate)
            values(:gname, :id_faculty, STR_TO_DATE(:cdate,'%d.%m.%Y')))"), {Str("gname", "ЭФ-303"), Int("id_faculty", 2),
                                                         Str("cdate", "скоро")}, 1,
         "select count(*) from `groups` where gname='ЭФ-303' and cdate is null", 1},
        {"edit group", QStringLiteral(R"(
            UPDATE groups
            SET gname=:gname, id_faculty=:id_faculty, cdate=STR_TO_DATE(:cdate,'%d.%m.%Y')
            WHERE id=:id)"), {Str("gname", "ЭФ-201а"), Int("id_faculty", 3), Str("cdate", "01.02.2026"),
                                  Int("id", 2)}, 1},
        {"edit group to no speciality and no date", QStringLiteral(R"(
            UPDATE groups
            SET gname=:gname, id_faculty=:id_faculty, cdate=STR_TO_DATE(:cdate,'%d.%m.%Y')
            WHERE id=:id)"), {Str("gname", "ЭФ-201"), Int("id_faculty", 0),
                                                              Str("cdate", ""), Int("id", 2)}, 1,
         "select count(*) from `groups` where id=2 and cdate is null", 1},
        {"delete group", QStringLiteral(R"(
            DELETE FROM groups
            WHERE id=:id)"), {Int("id", 2)}, 1},
        // A group that still has students is refused (its members would point at nothing).
        {"a group with students is refused", QStringLiteral(R"(
            DELETE FROM groups
            WHERE id=:id)"), {Int("id", 1)}, -1, nullptr, 0, 1451},
        {"password reset", QStringLiteral(R"(
            update accounts_list
            set apsw = :apsw
            where id = :id)"), {Str("apsw", "FEDCBA9876543210"), Int("id", 10)}, 1},
    });
}

// Faculties, specialities, positions, attachments and test links of the curriculum page.
TEST_F(Statements, Curriculum)
{
    Run({
        {"new faculty", QStringLiteral(R"(
            INSERT INTO faculties(fname, id_parent)
            VALUES(:fname, :id_parent))"), {Str("fname", "Юридический"), Null("id_parent")}, 1},
        {"new speciality", QStringLiteral(R"(
            INSERT INTO faculties(fname, id_parent)
            VALUES(:fname, :id_parent))"), {Str("fname", "Право"), Int("id_parent", 1)}, 1},
        {"edit speciality", QStringLiteral(R"(
            UPDATE faculties
            SET fname=:fname, id_parent=:id_parent
            WHERE id=:id)"), {Str("fname", "Финансы и кредит"), Int("id_parent", 1), Int("id", 2)}, 1},
        {"edit speciality into a faculty", QStringLiteral(R"(
            UPDATE faculties
            SET fname=:fname, id_parent=:id_parent
            WHERE id=:id)"), {Str("fname", "Финансы"), Null("id_parent"), Int("id", 3)}, 1},
        {"delete an unused speciality", QStringLiteral(R"(
            DELETE FROM faculties
            WHERE id=:id)"), {Int("id", 3)}, 1},
        {"a speciality in use is refused", QStringLiteral(R"(
            DELETE FROM faculties
            WHERE id=:id)"), {Int("id", 2)}, -1, nullptr, 0, 1451},
        {"a faculty with specialities is refused", QStringLiteral(R"(
            DELETE FROM faculties
            WHERE id=:id)"), {Int("id", 1)}, -1, nullptr, 0, 1451},
        {"position", QStringLiteral(R"(
            INSERT INTO discipline_to(id_faculty, id_discipline, `session`, project, id_mark_type)
            VALUES(:id_f, :id_d, :ses, :pr, :mt))"), {Int("id_f", 2), Int("id_d", 1), Str("ses", "2"), Int("pr", 1), Int("mt", 1)}, 1},
        {"position without course project", QStringLiteral(R"(
            INSERT INTO discipline_to(id_faculty, id_discipline, `session`, project, id_mark_type)
            VALUES(:id_f, :id_d, :ses, :pr, :mt))"), {Int("id_f", 2), Int("id_d", 1), Str("ses", "2"), Null("pr"),
                                                      Int("mt", 1)}, 1,
         "select count(*) from discipline_to where project is null", 2},
        {"position with nothing chosen", QStringLiteral(R"(
            INSERT INTO discipline_to(id_faculty, id_discipline, `session`, project, id_mark_type)
            VALUES(:id_f, :id_d, :ses, :pr, :mt))"), {Int("id_f", 0), Int("id_d", 0), NoText("ses"), Null("pr"),
                                                   Int("mt", 0)}, 1},
        {"edit position", QStringLiteral(R"(
            UPDATE discipline_to
            SET id_faculty = :id_f, id_discipline = :id_d, `session` = :ses, project=:pr, id_mark_type=:mt
            WHERE id = :id)"), {Int("id_f", 2), Int("id_d", 2), Str("ses", "4"), Int("pr", 1), Int("mt", 2),
                                    Int("id", 1)}, 1},
        {"edit position to nothing chosen", QStringLiteral(R"(
            UPDATE discipline_to
            SET id_faculty = :id_f, id_discipline = :id_d, `session` = :ses, project=:pr, id_mark_type=:mt
            WHERE id = :id)"), {Int("id_f", 0), Int("id_d", 0), Str("ses", "1"), Null("pr"),
                                                      Int("mt", 0), Int("id", 2)}, 1},
        // A position goes with its files and test links, marks or not.
        {"delete a position with marks", QStringLiteral(R"(
            DELETE FROM discipline_to
            WHERE id=:id)"), {Int("id", 1)}, 1,
         "select (select count(*) from discipline_attach) * 10 + (select count(*) from test_to)", 0},
        {"attach a file", QStringLiteral(R"(
            INSERT INTO discipline_attach(id_discipline_to,attach_name,attach_fname,attach_size,attach_body,attach_date)
            VALUES(:id_discipline_to, :attach_name, :attach_fname, :attach_size, :attach_body, curdate()))"), {Int("id_discipline_to", 2), NoText("attach_name"), Str("attach_fname", "b.pdf"),
                                    Int("attach_size", 5), Blob("attach_body", "%PDF-")}, 1},
        {"attach an empty file", QStringLiteral(R"(
            INSERT INTO discipline_attach(id_discipline_to,attach_name,attach_fname,attach_size,attach_body,attach_date)
            VALUES(:id_discipline_to, :attach_name, :attach_fname, :attach_size, :attach_body, curdate()))"), {Int("id_discipline_to", 2), NoText("attach_name"),
                                           Str("attach_fname", "empty.txt"), Int("attach_size", 0),
                                           Blob("attach_body", "")}, 1},
        {"attach a file larger than 2 GiB (the size only)", QStringLiteral(R"(
            INSERT INTO discipline_attach(id_discipline_to,attach_name,attach_fname,attach_size,attach_body,attach_date)
            VALUES(:id_discipline_to, :attach_name, :attach_fname, :attach_size, :attach_body, curdate()))"),
         {Int("id_discipline_to", 2), NoText("attach_name"), Str("attach_fname", "big.iso"),
          Int("attach_size", 3000000000LL), Blob("attach_body", "x")}, 1,
         "select count(*) from discipline_attach where attach_size=3000000000", 1},
        {"copy files", QStringLiteral(R"(
            insert into discipline_attach(id_discipline_to, attach_name, attach_fname, attach_size, attach_body,
                attach_date)
            select :dt_dest as id_discipline_to, attach_name, attach_fname, attach_size, attach_body, now()
            from discipline_attach
            where id_discipline_to = :dt_src)"), {Int("dt_dest", 2), Int("dt_src", 1)}, 1},
        {"copy files from no position", QStringLiteral(R"(
            insert into discipline_attach(id_discipline_to, attach_name, attach_fname, attach_size, attach_body,
                attach_date)
            select :dt_dest as id_discipline_to, attach_name, attach_fname, attach_size, attach_body, now()
            from discipline_attach
            where id_discipline_to = :dt_src)"), {Int("dt_dest", 2), Int("dt_src", 0)}, 0},
        {"delete a file", QStringLiteral(R"(
            DELETE FROM discipline_attach
            WHERE id=:id)"), {Int("id", 1)}, 1},
        {"link a test", QStringLiteral(R"(
            INSERT INTO test_to(id_discipline_to, id_test)
            VALUES(:id_dis_to, :id_test))"), {Int("id_dis_to", 2), Int("id_test", 1)}, 1},
        {"link with no test chosen", QStringLiteral(R"(
            INSERT INTO test_to(id_discipline_to, id_test)
            VALUES(:id_dis_to, :id_test))"), {Int("id_dis_to", 2), Int("id_test", 0)}, -1, nullptr, 0, 1452},
        {"unlink a test", QStringLiteral(R"(
            DELETE FROM test_to
            WHERE id=:id)"), {Int("id", 1)}, 1},
    });
}

// Marks set by hand (an empty field stores NULL and keeps the row), retakes and their clean-up.
TEST_F(Statements, Marks)
{
    const QString markAd = QStringLiteral(R"(
        INSERT INTO marks_ad(mark, id_account, id_test_to_ad)
        VALUES(:mark1, :id_account, :id_test_to_ad)
        ON DUPLICATE KEY UPDATE mark=:mark2)");
    Run({
        {"new mark", QStringLiteral(R"(
            INSERT INTO marks(mark, id_account, id_discipline_to)
            VALUES(:mark1, :id_account, :id_discipline_to)
            ON DUPLICATE KEY UPDATE mark=:mark2)"), {Int("mark1", 5), Int("mark2", 5), Int("id_account", 10), Int("id_discipline_to", 2)}, 1},
        {"changed mark", QStringLiteral(R"(
            INSERT INTO marks(mark, id_account, id_discipline_to)
            VALUES(:mark1, :id_account, :id_discipline_to)
            ON DUPLICATE KEY UPDATE mark=:mark2)"), {Int("mark1", 3), Int("mark2", 3), Int("id_account", 10), Int("id_discipline_to", 1)},
         -1, "select mark from marks where id_account=10 and id_discipline_to=1", 3},
        {"emptied mark", QStringLiteral(R"(
            INSERT INTO marks(mark, id_account, id_discipline_to)
            VALUES(:mark1, :id_account, :id_discipline_to)
            ON DUPLICATE KEY UPDATE mark=:mark2)"), {Null("mark1"), Null("mark2"), Int("id_account", 10), Int("id_discipline_to", 1)},
         -1, "select count(*) from marks where id_account=10 and id_discipline_to=1 and mark is null", 1},
        {"empty new mark", QStringLiteral(R"(
            INSERT INTO marks(mark, id_account, id_discipline_to)
            VALUES(:mark1, :id_account, :id_discipline_to)
            ON DUPLICATE KEY UPDATE mark=:mark2)"), {Null("mark1"), Null("mark2"), Int("id_account", 10), Int("id_discipline_to", 2)},
         1, "select count(*) from marks where mark is null", 1},
        {"academic-difference mark changed", markAd,
         {Int("mark1", 3), Int("mark2", 3), Int("id_account", 10), Int("id_test_to_ad", 1)}, -1,
         "select mark from marks_ad where id_account=10 and id_test_to_ad=1", 3},
        {"academic-difference mark emptied", markAd,
         {Null("mark1"), Null("mark2"), Int("id_account", 10), Int("id_test_to_ad", 1)}, -1,
         "select count(*) from marks_ad where id_account=10 and id_test_to_ad=1 and mark is null", 1},
        {"attempts given back", QStringLiteral(R"(
            UPDATE log_test_passing
            SET try_num=0
            WHERE id_account=:id_account and id_test=:id_test)"), {Int("id_account", 10), Int("id_test", 1)}, 1,
         "select max(try_num) from log_test_passing", 0},
        {"academic-difference mark removed", QStringLiteral(R"(
            DELETE FROM marks_ad
            WHERE id_account=:id_account and id_test_to_ad=:id)"), {Int("id_account", 10), Int("id", 1)}, 1},
        {"mark removed", QStringLiteral(R"(
            DELETE FROM marks
            WHERE id_account=:id_account and id_discipline_to=:id)"), {Int("id_account", 10), Int("id", 1)}, 1},
    });
}
