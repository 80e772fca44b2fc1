#pragma once
// The tables a test is made of, kept aside once per suite and put back before each case, so that the
// cases that change tests start from the demo data without loading the whole database again.
#include "DemoFixture.h"

#include "platform/data/ADOConnection.h"

namespace ortelan::apptest {

// With the links and the attempt logs, which hold a test against its delete.
inline const char* const kTestTableNames[] = {"tests",          "test_quests",      "test_quests_img",   "tq_answers",
                                              "tq_answers_img", "test_on_dis",      "test_to",           "test_to_ad",
                                              "log_test_passing", "test_quests_to", "test_answers_from"};

inline void KeepTestTables(TADOConnection& Conn)
{
    for (const char* t : kTestTableNames) {
        Conn.Execute(QStringLiteral("DROP TABLE IF EXISTS keep_%1").arg(QLatin1String(t)));
        Conn.Execute(QStringLiteral("CREATE TABLE keep_%1 AS SELECT * FROM %1").arg(QLatin1String(t)));
    }
}

inline void RestoreTestTables(TADOConnection& Conn)
{
    Conn.Execute(QStringLiteral("SET foreign_key_checks = 0"));
    for (const char* t : kTestTableNames) {
        Conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        Conn.Execute(QStringLiteral("INSERT INTO %1 SELECT * FROM keep_%1").arg(QLatin1String(t)));
    }
    Conn.Execute(QStringLiteral("SET foreign_key_checks = 1"));
}

// Every table a test is made of, whole, pictures by their digest.
inline const char* const kTestTables[] = {
    "select * from tests order by id",
    "select * from test_quests order by id",
    "select id, id_quest, md5(img), letter from test_quests_img order by id",
    "select * from tq_answers order by id",
    "select id, id_answer, md5(img), letter from tq_answers_img order by id",
};

// The demo form for cases that change tests: the tables are kept once per suite, and each case starts
// from the demo's tests again.
class DemoFormWithTestTables : public DemoForm {
protected:
    static void SetUpTestSuite()
    {
        DemoForm::SetUpTestSuite();
        if (admin_)
            KeepTestTables(*admin_);
    }
    void SetUp() override
    {
        DemoForm::SetUp();
        RestoreTestTables(*admin_);
    }
    // Every table a test is made of as one text, to see that nothing in them changed.
    static QString Snapshot()
    {
        QStringList all;
        for (const char* sql : kTestTables)
            all << Rows(QString::fromLatin1(sql));
        return all.join(QStringLiteral("\n"));
    }
};

} // namespace ortelan::apptest
