#include "DbAccount.h"

#include "KvrUnit.h"
#include "foundation/DbFuncs.h"
#include "platform/data/ADOQuery.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/ErrorText.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ortelan {
namespace {

bool AskFunction(TADOConnection& Conn, const QString& sql, const QString& param, int accountId)
{
    try {
        TADOQuery query(&Conn);
        query.SetSQL(sql);
        query.Parameters.ParamByName(param).SetInteger(accountId);
        query.Open();
        if (query.RecordCount() == 0)
            return false;
        TField* n = query.FieldByName(QStringLiteral("n"));
        return !n->IsNull() && n->AsLargeInt() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

void OpenWithSettings(TADOConnection& Conn)
{
    const TSecretSettings& s = SecretSettings();
    Conn.Open(s.DbUserName, s.DbPassword);
}

TConnectionCheckObserver& CheckObserver()
{
    static TConnectionCheckObserver observer;
    return observer;
}

// The calls waiting for their connection's next answer (AfterNextAnswer).
std::vector<std::pair<const TADOConnection*, std::function<void()>>>& AnswerCalls()
{
    static std::vector<std::pair<const TADOConnection*, std::function<void()>>> calls;
    return calls;
}

bool ProbeOrReconnect(TADOConnection& Conn, bool Reconnect);
void Reopen(TADOConnection& Conn, bool AfterLoss);

// The connect bound of a reopen right after a statement gave up on the server (TReopenAfterLoss).
constexpr int kReopenAfterLossSeconds = 1;

int& TimeoutSeconds()
{
    static int seconds = 10;
    return seconds;
}

} // namespace

int DatabaseTimeout()
{
    return TimeoutSeconds();
}

void SetDatabaseTimeout(int Seconds)
{
    TimeoutSeconds() = Seconds;
}

TReopenAfterLoss::TReopenAfterLoss(TADOConnection& Conn, bool Lost) : conn_(Conn), seconds_(Conn.ConnectionTimeout())
{
    if (Lost)
        conn_.SetConnectionTimeout(seconds_ > 0 ? std::min(seconds_, kReopenAfterLossSeconds)
                                                : kReopenAfterLossSeconds);
}

TReopenAfterLoss::~TReopenAfterLoss()
{
    conn_.SetConnectionTimeout(seconds_);
}

void SetConnectionCheckObserver(TConnectionCheckObserver Observer)
{
    CheckObserver() = std::move(Observer);
}

bool CheckConnection(TADOConnection& Conn, bool Reconnect)
{
    const bool connected = ProbeOrReconnect(Conn, Reconnect);
    if (const TConnectionCheckObserver& observer = CheckObserver())
        observer(Conn, Reconnect, connected);
    if (connected) {
        std::vector<std::function<void()>> due;
        std::erase_if(AnswerCalls(), [&](auto& c) {
            if (c.first != &Conn)
                return false;
            due.push_back(std::move(c.second));
            return true;
        });
        for (const auto& call : due)
            call();
    }
    return connected;
}

void AfterNextAnswer(TADOConnection& Conn, std::function<void()> Call)
{
    AnswerCalls().emplace_back(&Conn, std::move(Call));
}

bool AnswerAwaited(const TADOConnection& Conn)
{
    return std::ranges::any_of(AnswerCalls(), [&](const auto& c) { return c.first == &Conn; });
}

namespace {

bool ProbeOrReconnect(TADOConnection& Conn, bool Reconnect)
{
    Conn.SetCommandTimeout(DatabaseTimeout());
    int attempt = 0;
    for (;;) {
        ++attempt;
        bool alive = false;
        try {
            const TADOConnection::TWithoutWayBack plain(Conn);
            TADOQuery probe(&Conn);
            probe.SetSQL(QStringLiteral(R"(
                select 1
                from dual)"));
            probe.Open();
            alive = probe.RecordCount() > 0;
        } catch (...) {
            alive = false;
        }
        if (alive)
            return true;
        if (!Reconnect)
            return false;
        // The probe's statement, or the one whose way back brought the check, may have just given up on the
        // server: then the first reopen only looks for it; one after the user's OK waits the whole bound.
        const bool afterLoss = attempt == 1 && Conn.SessionLost();
        try {
            Reopen(Conn, afterLoss);
            return Conn.Errors().empty();
        } catch (const EDatabaseError& e) {
            if (attempt == 1) {
                Dialogs().MessageDlg(QStringLiteral("Нет соединения с сервером!\rПожалуйста, проверьте сетевое "
                                                    "соединение (связь с интернетом)\r и затем нажмите ОК."),
                                     TMsgDlgType::mtError, mbOK);
                continue;
            }
            const int answer = Dialogs().MessageDlg(
                QStringLiteral("А связи так и нет... Попробуйте ещё раз проверить работу интернета.\rПопытаться "
                               "снова подсоединиться к серверу?\r")
                    + UserErrorText(e, QStringLiteral("CheckConnection")),
                TMsgDlgType::mtError, mbOK | mbCancel);
            if (answer != mrOk)
                return false;
        }
    }
}

void Reopen(TADOConnection& Conn, bool AfterLoss)
{
    Conn.Close();
    // A server that takes the connection and never answers holds the reopen no longer than a statement;
    // the command timeout stays, so the reopened session is bounded alike.
    if (Conn.ConnectionTimeout() <= 0 || Conn.ConnectionTimeout() > DatabaseTimeout())
        Conn.SetConnectionTimeout(DatabaseTimeout());
    Conn.SetConnectionString(DBConnectionString);
    const TReopenAfterLoss bound(Conn, AfterLoss);
    OpenWithSettings(Conn);
}

} // namespace

bool ReopenWithoutPrompts(TADOConnection& Conn)
{
    try {
        const TADOConnection::TWithoutWayBack plain(Conn);
        Reopen(Conn, Conn.SessionLost());
        return Conn.Connected() && Conn.Errors().empty();
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("CheckConnection"), WithoutSecrets(QString::fromUtf8(e.what())));
        Conn.Close();
        return false;
    }
}

int LastInsertId(TADOConnection& Conn)
{
    return GetLastInsertId(Conn);
}

int LogAccountLogin(TADOConnection& Conn, int AccountId)
{
    int result = 0;
    TADOCommand command(&Conn);
    command.SetCommandText(QStringLiteral(R"(
        INSERT INTO log_accounts(id_account)
        VALUES(:id))"));
    Conn.BeginTrans();
    try {
        command.Parameters.ParamByName(QStringLiteral("id")).SetInteger(AccountId);
        command.Execute();
        Conn.CommitTrans();
        result = LastInsertId(Conn);
    } catch (const std::exception&) {
        Conn.RollbackTrans();
        result = 0;
    }
    return result;
}

QString LogAccountLogout(TADOConnection& Conn, int LogId)
{
    TADOCommand command(&Conn);
    command.SetCommandText(QStringLiteral(R"(
        UPDATE log_accounts
        SET id=:id
        WHERE id=:id1)"));
    if (!Conn.Connected())
        OpenWithSettings(Conn);
    QString failure;
    try {
        command.Parameters.ParamByName(QStringLiteral("id")).SetInteger(LogId);
        command.Parameters.ParamByName(QStringLiteral("id1")).SetInteger(LogId);
        command.Execute();
    } catch (const EDatabaseError& e) {
        failure = e.Message();
    }
    Conn.Close();
    return failure;
}

bool CheckSessionAccess(TADOConnection& Conn, int AccountId)
{
    return AskFunction(Conn, QStringLiteral(R"(
        SELECT check_ses_access(:id) as n)"),
                       QStringLiteral("id"), AccountId);
}

bool CheckAcadDif(TADOConnection& Conn, int AccountId)
{
    return AskFunction(Conn, QStringLiteral(R"(
        SELECT check_acad_dif(:id_account) as n)"),
                       QStringLiteral("id_account"), AccountId);
}

} // namespace ortelan
