// What the user is told about a caught failure: the database driver's text goes to the log only.
#include "toolkit/ErrorText.h"
#include "platform/system/SysErrLog.h"

#include "platform/data/DbError.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ortelan;

namespace {

// One row of the parameterised suite: the SQL state and native code given to the database error,
// and the sentence the user must be shown for them.
struct DbCase {
    const char* sqlState;
    int native;
    const char* shown;
};

// Each test writes the system error log into its own temporary directory, which the fixture sets
// in SetUp and drops again in TearDown.
class UserErrorTextTest : public ::testing::TestWithParam<DbCase> {
protected:
    void SetUp() override { SetSysErrLogPath(dir_.filePath(QStringLiteral("sys_err.log"))); }
    void TearDown() override { SetSysErrLogPath({}); }
    // Reads the whole log as UTF-8; gives an empty string when the file cannot be opened.
    QString Log() const
    {
        QFile file(dir_.filePath(QStringLiteral("sys_err.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QTemporaryDir dir_;
};

} // namespace

TEST_P(UserErrorTextTest, ShowsASentenceAndLogsTheDriverText)
{
    const DbCase& c = GetParam();
    // The driver text carries a schema and table name in backquotes, which must reach the log but
    // never the shown sentence.
    const QString driver = QStringLiteral("[ma-3.1][Server] Cannot delete or update a parent row: `girm`.`groups`");
    const EDatabaseError e(driver, QString::fromLatin1(c.sqlState), c.native);
    // The second argument is the context the log line starts with, before " => ".
    const QString shown = UserErrorText(e, QStringLiteral("TForm1.DeleteGroup"));
    EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    EXPECT_FALSE(shown.contains(QStringLiteral("girm")));
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("TForm1.DeleteGroup => ")));
    EXPECT_TRUE(log.contains(driver));
}

// The sentence depends on both codes: "08S01" shows the connection sentence with native 2013 and
// with 0, while "42S02"/1146 falls through to a generic sentence that quotes the native code.
INSTANTIATE_TEST_SUITE_P(
    ByKind, UserErrorTextTest,
    ::testing::Values(DbCase{"23000", 1451, "Запись используется в других данных и не может быть удалена."},
                      DbCase{"23000", 1062, "Такая запись уже есть."},
                      DbCase{"08S01", 2013, "Нет связи с сервером базы данных."},
                      DbCase{"HY000", 1205,
                             "Эти данные сейчас изменяет другой пользователь. Повторите попытку немного позже."},
                      DbCase{"40001", 1213,
                             "Эти данные сейчас изменяет другой пользователь. Повторите попытку немного позже."},
                      DbCase{"70100", 1969,
                             "Сервер базы данных не успел выполнить запрос. Повторите попытку немного позже."},
                      DbCase{"08S01", 0, "Нет связи с сервером базы данных."},
                      DbCase{"42S02", 1146,
                             "Сервер базы данных не выполнил запрос (ошибка 1146). Подробности записаны в журнал "
                             "ошибок."},
                      DbCase{"HY000", 0, "Ошибка при обращении к базе данных. Подробности записаны в журнал ошибок."}));

// An error that is not a database error is shown with its own message unchanged, and no log file
// comes into being.
TEST(UserErrorText, OurOwnExceptionsAreShownAsTheyAreAndNotLogged)
{
    QTemporaryDir dir;
    SetSysErrLogPath(dir.filePath(QStringLiteral("sys_err.log")));
    const std::runtime_error own("Не удаётся открыть файл «отчёт.xls».");
    EXPECT_EQ(UserErrorText(own, QStringLiteral("Reports")), QStringLiteral("Не удаётся открыть файл «отчёт.xls»."));
    SetSysErrLogPath({});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("sys_err.log"))));
}

// A lost connection under a COMMIT is not told as a failure to store: nobody knows yet.
TEST_F(UserErrorTextTest, ALostCommitIsToldAsNotKnownYet)
{
    const EDatabaseError e(QStringLiteral("[ma-3.1] Lost connection to server during query"), QStringLiteral("08S01"), 2013);
    // The same codes without this mark would give the plain connection sentence, as the suite
    // above shows for "08S01"/2013.
    e.SetCommitUnknown();
    EXPECT_EQ(UserErrorText(e, QStringLiteral("TForm1")),
              QStringLiteral("Связь с сервером прервалась во время сохранения, и неизвестно, сохранены ли данные. "
                             "Проверьте это, когда связь восстановится."));
    // The driver text is still logged even though the user sees the commit sentence.
    EXPECT_TRUE(Log().contains(QStringLiteral("Lost connection to server during query")));
}
