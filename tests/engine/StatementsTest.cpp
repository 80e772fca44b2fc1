// Every statement the program sends runs on the schema. The statements are read from the sources
// themselves (each one raw string literal that starts with an SQL keyword), so a statement lives in one
// place and a new one is covered without touching this test. Each runs with every :parameter bound to
// a harmless value, in a transaction that is rolled back, so each sees the same few rows.
#include "EngineDb.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

using namespace ortelan;

namespace {

struct Statement {
    QString Where; // file:line, for the failure message
    QString Sql;
};

// The SQL literals of Text: every raw string literal (any delimiter) and every one-line plain literal
// whose first word is a statement keyword. Other literals (patterns, messages) are left out.
std::vector<Statement> StatementsIn(const QString& Text, const QString& File)
{
    static const QRegularExpression literal(
        QStringLiteral(R"re(R"([^()\\\s]{0,16})\((.*?)\)\1"|QStringLiteral\("([^"\\\n]*)"\))re"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression keyword(
        QStringLiteral(R"re(^\s*(select|insert|update|delete|replace|with|set|savepoint|rollback|release|commit|)re"
                       R"re(start|lock|unlock|do|call|show)\b)re"),
        QRegularExpression::CaseInsensitiveOption);
    // Examples in comments are no statements: comment lines are blanked, keeping the line numbers.
    static const QRegularExpression commentLine(QStringLiteral(R"(^[ \t]*//[^\n]*)"),
                                                QRegularExpression::MultilineOption);
    const QString code = QString(Text).replace(commentLine, QString());
    std::vector<Statement> found;
    for (const QRegularExpressionMatch& m : literal.globalMatch(code)) {
        const QString body = m.hasCaptured(2) ? m.captured(2) : m.captured(3);
        if (!keyword.match(body).hasMatch())
            continue;
        const qsizetype line = code.left(m.capturedStart()).count(QLatin1Char('\n')) + 1;
        found.push_back({File + QLatin1Char(':') + QString::number(line), body});
    }
    return found;
}

// Every statement of the program's sources.
const std::vector<Statement>& ProgramStatements()
{
    static const std::vector<Statement> all = [] {
        std::vector<Statement> found;
        const QString root = testdb::SourceDir() + QLatin1Char('/');
        for (const char* dir : {"app", "engine", "office", "foundation"}) {
            QDirIterator files(root + QLatin1String(dir), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                for (Statement& s : StatementsIn(QString::fromUtf8(file.readAll()), path.mid(root.size())))
                    found.push_back(std::move(s));
            }
        }
        return found;
    }();
    return all;
}

// The statement as the program completes it before sending: a "%1" filled in (an id list, a number),
// a number appended after a closing "=".
QString Completed(QString Sql)
{
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    Sql.replace(placeholder, QStringLiteral("1"));
    if (Sql.trimmed().endsWith(QLatin1Char('=')))
        Sql = Sql.trimmed() + QLatin1Char('1');
    return Sql;
}

bool ReturnsRows(const QString& Sql)
{
    static const QRegularExpression rows(QStringLiteral(R"(^\s*(select|with|show)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return rows.match(Sql).hasMatch();
}

// Every parameter gets the integer 1: the id of the one row of each table that others point at
// (below), and a value the server takes for a text, a date (NULL) or a picture alike.
void BindHarmless(TParameters& Params)
{
    for (int i = 0; i < Params.Count(); ++i)
        Params[i].SetInteger(1);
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
        // Row 1 of each table that a foreign key points at, and nothing that would keep a delete of it.
        for (const char* sql : {
                 // Students are inserted with privilege 4 as it stands in the statement.
                 "insert into privileges(id, priv_name, priv_note) values (1,'ADM','Администратор'), (4,'STU','Студент')",
                 "insert into accounts_list(id, aname, apsw, is_active, id_priv) values (1,'user1','x',1,1)",
                 "insert into dealership(id, city) values (1,'Москва')",
                 "insert into tests(id, test_name, qcount, test_time) values (1,'Тест',1,1)",
                 "insert into test_quests(id, id_test, qtext, gr_num, next_release) values (1,1,'Вопрос',1,null)",
                 "insert into tq_answers(id, id_quest, atext, is_true) values (1,1,'Ответ',1)",
                 // What marks hold: a curriculum position and an academic-difference test link, the link of
                 // another discipline and test than the statements' own (a test is linked once).
                 "insert into discipline_to(id, id_faculty, id_discipline) values (1,1,1)",
                 "insert into tests(id, test_name, qcount, test_time) values (2,'Тест 2',1,1)",
                 "insert into test_to_ad(id, id_acad_dif_content, id_test) values (1,2,2)",
             })
            conn_->Execute(QString::fromUtf8(sql));
    }
    static void TearDownTestSuite() { conn_.reset(); }

    void SetUp() override { ASSERT_TRUE(conn_ && conn_->Connected()); }

    // Runs Sql with harmless values inside a transaction that is rolled back; the server's complaint, or
    // an empty text.
    static QString RunHarmless(const QString& Sql)
    {
        QString failure;
        conn_->BeginTrans();
        try {
            // A savepoint is taken back or released only after it was set.
            static const QRegularExpression toSavepoint(QStringLiteral(R"(^\s*(rollback\s+to|release)\s+savepoint\s+(\w+))"),
                                                        QRegularExpression::CaseInsensitiveOption);
            if (const auto m = toSavepoint.match(Sql); m.hasMatch())
                conn_->Execute(QStringLiteral("SAVEPOINT ") + m.captured(2));
            if (ReturnsRows(Sql)) {
                TADOQuery q(conn_.get());
                q.SetSQL(Sql);
                BindHarmless(q.Parameters);
                q.Open();
            } else {
                TADOCommand cmd(conn_.get());
                cmd.SetCommandText(Sql);
                BindHarmless(cmd.Parameters);
                (void)cmd.Execute();
            }
        } catch (const EDatabaseError& e) {
            failure = e.Message();
        }
        conn_->RollbackTrans();
        // Named locks outlive a transaction.
        conn_->Execute(QStringLiteral("DO RELEASE_ALL_LOCKS()"));
        return failure;
    }

    static testdb::Server server_;
    static std::unique_ptr<TADOConnection> conn_;
};

testdb::Server Statements::server_;
std::unique_ptr<TADOConnection> Statements::conn_;

} // namespace

// The reader takes every statement shape the sources use and nothing else.
TEST(StatementReader, FindsTheStatementLiteralsOfASource)
{
    const QString source = QString::fromUtf8(R"src(
        q.SetSQL(QStringLiteral(R"(
            select id
            from tests
            where id=:id for update)"));
        static const QRegularExpression digits(QStringLiteral(R"(^[0-9]+$)"));
        conn.Execute(QStringLiteral(R"(
            SAVEPOINT edit_step)"));
        const QString lock = QStringLiteral(R"sql(SELECT GET_LOCK(:name, 5) as got)sql");
        query.SetSQL(QStringLiteral("SELECT LAST_INSERT_ID() as id"));
        label->SetText(QStringLiteral("Выберите дисциплину"));
        //   guard.Sql = QStringLiteral(R"(select gname
        //   from groups)");
        Dialogs().ShowMessage(QStringLiteral(R"(Ошибка при сохранении данных:)"));
        cmd.SetCommandText(QStringLiteral(R"(
            Insert into marks(mark)
            values(:mark))") + QString());
    )src");
    const std::vector<Statement> found = StatementsIn(source, QStringLiteral("x.cpp"));
    QStringList texts;
    for (const Statement& s : found)
        texts << s.Sql.simplified();
    EXPECT_EQ(texts.join(QLatin1String(" | ")).toStdString(),
              "select id from tests where id=:id for update | SAVEPOINT edit_step | SELECT GET_LOCK(:name, 5) as got | "
              "SELECT LAST_INSERT_ID() as id | Insert into marks(mark) values(:mark)");
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0].Where, QStringLiteral("x.cpp:2"));

    EXPECT_EQ(Completed(QStringLiteral("select * from t where id in (%1)")), QStringLiteral("select * from t where id in (1)"));
    EXPECT_EQ(Completed(QStringLiteral("select * from t\n    where id_test=")), QStringLiteral("select * from t\n    where id_test=1"));
}

TEST_F(Statements, EveryStatementOfTheSourcesRunsOnTheSchema)
{
    const std::vector<Statement>& all = ProgramStatements();
    // The reader found the program's statements, in every layer that has them.
    EXPECT_GT(all.size(), 100u);
    for (const char* dir : {"app/", "engine/", "foundation/"})
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [dir](const Statement& s) { return s.Where.startsWith(QLatin1String(dir)); }))
            << "no statement read from " << dir;
    for (const Statement& s : all) {
        const QString sql = Completed(s.Sql);
        const QString failure = RunHarmless(sql);
        EXPECT_TRUE(failure.isEmpty()) << s.Where.toStdString() << ": " << sql.simplified().toStdString() << "\n  "
                                       << failure.toStdString();
    }
}
