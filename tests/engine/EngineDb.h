#pragma once
// A connection to a fresh database of the shared test server, for the engine's database tests.
#include "tests/platform/data/TestDatabase.h"

#include "platform/data/ADODB.h"
#include "platform/system/SecretSettings.h"

#include <memory>

namespace ortelan::testdb {

// Opens `conn` on the database `name` and puts its user into the secret settings, as the program
// would have read them.
inline void Connect(const Server& server, const QString& name, std::unique_ptr<TADOConnection>& conn)
{
    TSecretSettings s = SecretSettings();
    s.DbUserName = name;
    s.DbPassword = Password();
    SetSecretSettings(s);
    conn = std::make_unique<TADOConnection>();
    conn->SetConnectionString(ConnectionString(server, name));
    conn->Open(s.DbUserName, s.DbPassword);
}

// Connect through a relay on RelayPort in front of the server (tests/platform/data/TcpRelay.h), with a way
// back after a lost connection as the program's: the connection reopens at once.
inline void ConnectThrough(const Server& server, int RelayPort, const QString& name,
                           std::unique_ptr<TADOConnection>& conn)
{
    Server via = server;
    via.port = RelayPort;
    Connect(via, name, conn);
    conn->SetOnConnectionLost([name](TADOConnection& C) {
        C.Close();
        C.Open(name, Password());
        return true;
    });
}

// Connect on a fresh database `name` (schema only).
inline void OpenFresh(const Server& server, const QString& name, std::unique_ptr<TADOConnection>& conn)
{
    ASSERT_TRUE(FreshDatabase(server, name));
    Connect(server, name, conn);
}

// Like OpenFresh, but only the program's first call for `name` makes the database; later calls delete
// every row of it (new ids go on counting), which is much cheaper for a suite of many small tests.
inline void OpenEmptied(const Server& server, const QString& name, std::unique_ptr<TADOConnection>& conn)
{
    static QStringList made;
    if (!made.contains(name)) {
        OpenFresh(server, name, conn);
        if (!::testing::Test::HasFatalFailure())
            made << name;
        return;
    }
    Connect(server, name, conn);
    QStringList left;
    {
        TADOQuery tables(conn.get());
        tables.SetSQL("select table_name from information_schema.tables where table_schema=database() and "
                      "table_type='BASE TABLE'");
        tables.Open();
        for (; !tables.Eof(); tables.Next())
            left << tables.Fields(0)->AsString();
    }
    // DELETE is quick on small tables; a table whose trigger refuses it (a row that another still uses,
    // possibly its own) is truncated instead, which fires no trigger.
    conn->Execute("SET foreign_key_checks = 0");
    for (const QString& table : QStringList(left)) {
        try {
            conn->Execute("DELETE FROM `" + table + "`");
        } catch (const std::exception&) {
            conn->Execute("TRUNCATE TABLE `" + table + "`");
        }
        left.removeOne(table);
    }
    conn->Execute("SET foreign_key_checks = 1");
    ASSERT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

// A query's rows as one text: fields joined by '|', rows by ';', NULL written as "NULL".
inline QString Rows(TADOConnection& conn, const QString& sql)
{
    TADOQuery q(&conn);
    q.SetSQL(sql);
    q.Open();
    QStringList values;
    for (; !q.Eof(); q.Next()) {
        QStringList fields;
        for (int i = 0; i < q.FieldCount(); ++i)
            fields << (q.Fields(i)->IsNull() ? QStringLiteral("NULL") : q.Fields(i)->AsString());
        values << fields.join('|');
    }
    return values.join(';');
}

inline int ScalarInt(TADOConnection& conn, const QString& sql)
{
    TADOQuery q(&conn);
    q.SetSQL(sql);
    q.Open();
    return q.Fields(0)->AsInteger();
}

// Two privileges, a faculty with a speciality, a group that started a year ago, a discipline and
// a curriculum position; accounts are added by the tests.
inline void BasicRows(TADOConnection& c)
{
    c.Execute("insert into privileges(id, priv_name, priv_note) values (1,'ADM','Администратор'), "
              "(4,'STU','Студент')");
    c.Execute("insert into faculties(id, fname, id_parent) values (1,'Экономический',null), (2,'Финансы',1)");
    c.Execute("insert into `groups`(id, gname, id_faculty, cdate) values "
              "(1,'ЭФ-101',2, date_sub(curdate(), interval 13 month)), (2,'ЭФ-201',2, date_add(curdate(), interval 1 month))");
    c.Execute("insert into disciplines(id, dname) values (1,'Высшая математика')");
    c.Execute("insert into mark_types(id, mname, is_num) values (1,'Экзамен',1), (2,'Зачёт',0)");
    c.Execute("insert into discipline_to(id, id_faculty, `session`, id_discipline, project, id_mark_type) "
              "values (1,2,1,1,0,1)");
    c.Execute("insert into tests(id, test_name, qcount, test_time, id_discipline) values (1,'Тест',2,20,1)");
}

} // namespace ortelan::testdb
