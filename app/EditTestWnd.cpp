#include "EditTestWnd.h"

#include "QuestionWnd.h"

#include "engine/DbAccount.h"
#include "engine/KVRDBRecordListBox.h"
#include "platform/system/SecretSettings.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/RgnScreen.h"

namespace ortelan {
namespace {

long long ConnectionIdOf(TADOConnection& Conn)
{
    TADOQuery q(&Conn);
    q.SetSQL(QStringLiteral(R"(
        select connection_id())"));
    q.Open();
    return q.Fields(0)->AsLargeInt();
}

} // namespace

// --- the edit lock -------------------------------------------------------------------------------------

// Named locks are the server's, not the database's: the name carries the database, so that tests of
// different databases on one server never hold each other.
bool TakeTestEditLock(TADOConnection& Conn, int TestId)
{
    TADOQuery q(&Conn);
    q.SetSQL(QStringLiteral(R"(
        select GET_LOCK(CONCAT('ortelan.test.', DATABASE(), '.', :id_test), 0) as got)"));
    q.Parameters.ParamByName(QStringLiteral("id_test")).SetInteger(TestId);
    q.Open();
    return q.Fields(0)->AsInteger() == 1;
}

bool HoldsTestEditLock(TADOConnection& Conn, int TestId)
{
    TADOQuery q(&Conn);
    q.SetSQL(QStringLiteral(R"(
        select IS_USED_LOCK(CONCAT('ortelan.test.', DATABASE(), '.', :id_test)) <=> CONNECTION_ID() as held)"));
    q.Parameters.ParamByName(QStringLiteral("id_test")).SetInteger(TestId);
    q.Open();
    return q.Fields(0)->AsInteger() == 1;
}

bool KeepTestEditLock(TADOConnection& Conn, int TestId)
{
    return HoldsTestEditLock(Conn, TestId) || TakeTestEditLock(Conn, TestId);
}

void ReleaseTestEditLock(TADOConnection& Conn, int TestId) noexcept
{
    try {
        // Called from destructors: a lost connection is never asked about here (the lock died with it).
        const TADOConnection::TWithoutWayBack plain(Conn);
        TADOQuery q(&Conn);
        q.SetSQL(QStringLiteral(R"(
            select RELEASE_LOCK(CONCAT('ortelan.test.', DATABASE(), '.', :id_test)) as released)"));
        q.Parameters.ParamByName(QStringLiteral("id_test")).SetInteger(TestId);
        q.Open();
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("ReleaseTestEditLock"), WithoutSecrets(QString::fromUtf8(e.what())));
    }
}

// --- the session ---------------------------------------------------------------------------------------

std::unique_ptr<TEditTestSession> TEditTestSession::Open(const QString& ConnectionString)
{
    auto session = std::make_unique<TEditTestSession>();
    TADOConnection& conn = session->FConn;
    conn.SetConnectionString(ConnectionString);
    conn.SetCommandTimeout(DatabaseTimeout());
    conn.SetConnectionTimeout(DatabaseTimeout());
    const TSecretSettings& s = SecretSettings();
    conn.Open(s.DbUserName, s.DbPassword);
    // Rows another window or user is changing are not waited for long, and only what was committed is
    // read: the windows do not see each other's pending changes.
    conn.Execute(QStringLiteral(R"(
        SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED)"));
    conn.Execute(QStringLiteral(R"(
        SET SESSION innodb_lock_wait_timeout = %1)")
                     .arg(kEditLockWaitSeconds));
    // The server's default keeps a silent session, and the test's edit lock with it, for hours.
    conn.Execute(QStringLiteral(R"(
        SET SESSION wait_timeout = %1)")
                     .arg(IdleSeconds));
    session->FConnectionId = ConnectionIdOf(conn);
    conn.BeginTrans();
    session->FKeepAlive.setInterval(IdleSeconds * 1000 / 5);
    TEditTestSession* self = session.get();
    QObject::connect(&session->FKeepAlive, &QTimer::timeout, [self] { self->KeepAlive(); });
    session->FKeepAlive.start();
    return session;
}

void TEditTestSession::KeepAlive()
{
    if (!FLost && FConn.Connected())
        (void)Alive();
    if (FLost || !FConn.Connected())
        FKeepAlive.stop();
}

bool TEditTestSession::LockTest(int TestId)
{
    if (!TakeTestEditLock(FConn, TestId))
        return false;
    FLockedTestId = TestId;
    return true;
}

bool TEditTestSession::Alive()
{
    if (FLost)
        return false;
    try {
        // A driver that reconnected by itself would answer with another id: what was done before is gone.
        FLost = !FConn.Connected() || ConnectionIdOf(FConn) != FConnectionId;
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("TEditTestSession"), WithoutSecrets(QString::fromUtf8(e.what())));
        FLost = true;
    }
    return !FLost;
}

bool TEditTestSession::Finish(bool Commit)
{
    bool kept = Alive();
    if (kept && FConn.InTransaction()) {
        try {
            if (Commit)
                FConn.CommitTrans();
            else
                FConn.RollbackTrans();
        } catch (const std::exception& e) {
            AppendSysErrLog(QStringLiteral("TEditTestSession"), WithoutSecrets(QString::fromUtf8(e.what())));
            kept = false;
        }
    }
    // Given back only once the transaction has ended, so that the next editor reads what was committed.
    if (FLockedTestId != 0 && !FLost && FConn.Connected() && !FConn.InTransaction())
        ReleaseTestEditLock(FConn, FLockedTestId);
    FLockedTestId = 0;
    FKeepAlive.stop();
    // Close rolls back whatever is still pending, and the server drops the lock with the connection.
    FConn.Close();
    return kept;
}

// --- the window ----------------------------------------------------------------------------------------

void TEditTestWnd::Init()
{
    TKVRWindow::Init();
    OkButton()->OnClick = [this](TRgnObject*) {
        if (TNotifyEvent handler = OnOk)
            handler(this);
    };
}

TEditTestWnd::~TEditTestWnd()
{
    // Closed some other way than OK or Cancel: its changes are not kept.
    if (FSession && !FFinished) {
        try {
            FinishEditing(false);
        } catch (const std::exception& e) {
            AppendSysErrLog(QStringLiteral("TEditTestWnd"), QString::fromUtf8(e.what()));
        }
    }
}

TRgnDBRecordList* TEditTestWnd::QuestionsList() const
{
    TKVRDBRecordListBox* box = FQuestionsBox.get();
    return box ? box->List() : nullptr;
}

void TEditTestWnd::Attach(std::unique_ptr<TEditTestSession> Session)
{
    FSession = std::move(Session);
    FQuestionsQuery = std::make_unique<TADOQuery>(&FSession->Conn());
}

void TEditTestWnd::SetQuestionsBox(TKVRDBRecordListBox* Box)
{
    FQuestionsBox = Box;
}

void TEditTestWnd::AddQuestionWnd(TQuestionWnd* Wnd)
{
    FQuestionWnds.emplace_back(Wnd);
}

void TEditTestWnd::CloseQuestionWnds()
{
    for (WeakRef<TQuestionWnd>& w : FQuestionWnds)
        if (TQuestionWnd* wnd = w.get(); wnd && wnd->HasParent())
            wnd->Close();
    FQuestionWnds.clear();
}

bool TEditTestWnd::FinishEditing(bool Commit)
{
    if (FFinished || !FSession)
        return true;
    FFinished = true;
    return FSession->Finish(Commit);
}

TEditTestWnd* OpenEditTestWnd(const TRgnScreen& Screen, int TestId)
{
    for (const ObjectPtr<TRgnObject>& w : Screen.GetWindows())
        if (auto* wnd = dynamic_cast<TEditTestWnd*>(w.get()); wnd && wnd->TestId == TestId && !Screen.IsQueued(wnd))
            return wnd;
    return nullptr;
}

} // namespace ortelan
