#pragma once
// A private MariaDB for a benchmark program: started in a temporary folder with the project's scripts,
// a database with the schema and a user of its own, stopped by the destructor. Header-only (Qt and the
// data layer); the program defines ORTELAN_SOURCE_DIR.
#include "platform/data/ADOConnection.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace ortelan::bench {

class BenchDatabase {
public:
    BenchDatabase(QString Database, QString User, QString Password)
        : m_database(std::move(Database)), m_user(std::move(User)), m_password(std::move(Password)) {}
    ~BenchDatabase()
    {
        if (m_started)
            Run({Script("server.sh"), "stop", m_state.path()});
    }
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    // Starts the server and loads the schema; false when either failed.
    bool Start()
    {
        m_started = Run({Script("server.sh"), "start", m_state.path()}) == 0;
        if (!m_started)
            return false;
        QFile env(m_state.filePath("server.env"));
        if (!env.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : env.readAll().split('\n')) {
            if (line.startsWith("PORT="))
                m_port = line.mid(5).toInt();
            else if (line.startsWith("SOCKET="))
                m_socket = QString::fromLocal8Bit(line.mid(7));
        }
        return m_port > 0 && Run({Script("load.sh"), m_state.path(), m_database, "schema", m_user}, m_password) == 0;
    }

    // Opens Conn on the database as the benchmark's user.
    void Open(TADOConnection& Conn) const
    {
        Conn.SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended "
                                                "Properties=\"Driver=MariaDB Unicode;SERVER={127.0.0.1};DATABASE=%1;"
                                                "PORT=%2;COLUMN_SIZE_S32=1\"")
                                     .arg(m_database)
                                     .arg(m_port));
        Conn.Open(m_user, m_password);
    }

    // Runs Sql on the database as the server's root, through the command-line client on the socket
    // (what the benchmark's user may not do, such as creating tables); false when it failed.
    bool RunAsRoot(const QString& Sql) const
    {
        QProcess client;
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start(QStringLiteral("mariadb"), {"--no-defaults", "--socket=" + m_socket, "--user=root",
                                                  "--default-character-set=utf8mb4", m_database});
        client.write(Sql.toUtf8());
        client.closeWriteChannel();
        client.waitForFinished(300000);
        return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    }

    // The table the data layer's and the record list's benchmarks read: Rows rows of five columns
    // (integer key, Cyrillic text, decimal, date, text with every tenth NULL).
    bool AddBenchRows(int Rows) const
    {
        return RunAsRoot(QStringLiteral("CREATE TABLE bench_rows (id INT PRIMARY KEY, name VARCHAR(64), amount "
                                        "DECIMAL(10,2), created DATE, note VARCHAR(100)) ENGINE=InnoDB;\n"
                                        "INSERT INTO bench_rows SELECT seq, CONCAT('Студент номер ', seq), seq / 7, "
                                        "DATE_ADD('2020-01-01', INTERVAL seq MOD 2000 DAY), IF(seq MOD 10 = 0, NULL, "
                                        "CONCAT('Примечание к записи ', seq)) FROM seq_1_to_%1;\n")
                             .arg(Rows));
    }

    [[nodiscard]] int Port() const { return m_port; }
    [[nodiscard]] const QString& Database() const { return m_database; }
    [[nodiscard]] const QString& User() const { return m_user; }
    [[nodiscard]] const QString& Password() const { return m_password; }

private:
    static QString Script(const char* Name) { return QStringLiteral(ORTELAN_SOURCE_DIR "/scripts/db/") + Name; }

    static int Run(const QStringList& Args, const QString& Password = {})
    {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        if (!Password.isEmpty())
            env.insert(QStringLiteral("ORTELAN_DB_PASSWORD"), Password);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("bash"), Args);
        p.waitForFinished(300000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QTemporaryDir m_state;
    QString m_database;
    QString m_user;
    QString m_password;
    QString m_socket;
    int m_port = 0;
    bool m_started = false;
};

} // namespace ortelan::bench
