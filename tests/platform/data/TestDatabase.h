#pragma once
// Helpers of the database tests: the private test server that CTest started (scripts/db/server.sh,
// state folder in $ORTELAN_TEST_DB), fresh databases with the schema loaded, and connection
// strings for them. Every database gets its own user, whose password holds ';', '}' and blanks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>

namespace ortelan::testdb {

inline QString SourceDir()
{
    const char* s = std::getenv("ORTELAN_SOURCE_DIR");
    return s ? QString::fromLocal8Bit(s) : QStringLiteral(".");
}

inline QString Script(const QString& name)
{
    return SourceDir() + QStringLiteral("/scripts/db/") + name;
}

// The password of every test user: it must survive ODBC's connect-string syntax.
inline QString Password()
{
    return QStringLiteral("p;w}d {x}} =; sp ace");
}

struct Server {
    QString state;
    QString socket;
    int port = 0;
};

inline Server ReadServer(const QString& state)
{
    Server s;
    s.state = state;
    QFile f(state + QStringLiteral("/server.env"));
    if (!f.open(QIODevice::ReadOnly))
        return s;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("SOCKET="))
            s.socket = QString::fromLocal8Bit(line.mid(7));
        else if (line.startsWith("PORT="))
            s.port = line.mid(5).toInt();
    }
    return s;
}

// The shared test server; fails the test when CTest did not start it.
inline Server SharedServer()
{
    const char* state = std::getenv("ORTELAN_TEST_DB");
    Server s = ReadServer(state ? QString::fromLocal8Bit(state) : QString());
    EXPECT_GT(s.port, 0) << "no test server: run the tests through ctest, which starts it "
                            "(or scripts/db/server.sh start DIR and ORTELAN_TEST_DB=DIR)";
    return s;
}

// Runs a script; returns its exit code (output shown on failure).
inline int Run(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), args);
    p.waitForFinished(180000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "bash " << args.join(QLatin1Char(' ')).toStdString() << " failed:\n"
                      << p.readAll().toStdString();
        return p.exitCode() == 0 ? 1 : p.exitCode();
    }
    return 0;
}

// Drops and creates database `name` with the schema (and the demo data when asked) and a user of
// the same name whose password is Password().
inline bool FreshDatabase(const Server& server, const QString& name, bool demo = false)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORTELAN_DB_PASSWORD"), Password());
    return Run({Script(QStringLiteral("load.sh")), server.state, name,
                demo ? QStringLiteral("demo") : QStringLiteral("schema"), name},
               env) == 0;
}

// Runs SQL as the server's root user through the command-line client.
inline QString RootSql(const Server& server, const QString& db, const QString& sql)
{
    QProcess p;
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + server.socket,
                     QStringLiteral("--user=root"), QStringLiteral("--batch"), QStringLiteral("--skip-column-names"),
                     QStringLiteral("--default-character-set=utf8mb4")};
    if (!db.isEmpty())
        args << db;
    p.start(QStringLiteral("mariadb"), args);
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Waits until a transaction on the server waits for a lock (another desk's statement is queued behind
// one the test holds); false when none did within about ten seconds. Asked as root: a test user may not
// read the server's transactions.
inline bool UntilALockWaits(const Server& server)
{
    // The server's list of transactions is a copy that it refreshes only when nobody read it for 100 ms:
    // reads closer together would keep reading the first copy.
    for (int i = 0; i < 70; ++i) {
        // An insert queued behind another transaction's gap lock may not show as a waiting transaction
        // yet: a statement that has been in its update step for a second or more is queued as well.
        if (RootSql(server, QString(), QStringLiteral("select (select count(*) from information_schema.innodb_trx "
                                                      "where trx_state='LOCK WAIT') + (select count(*) from "
                                                      "information_schema.processlist where state='Update' "
                                                      "and time >= 1)"))
                .toInt()
            > 0)
            return true;
        QThread::msleep(150);
    }
    return false;
}

// The ADO-form connection string the program builds, for a database on the server.
inline QString ConnectionString(const Server& server, const QString& db,
                                const QString& driver = QStringLiteral("MariaDB Unicode"))
{
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=%1;"
                          "SERVER={127.0.0.1};DATABASE=%2;PORT=%3;COLUMN_SIZE_S32=1\"")
        .arg(driver, db)
        .arg(server.port);
}

} // namespace ortelan::testdb
