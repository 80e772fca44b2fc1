#include "EditTestWnd.h"

#include "QuestionWnd.h"

#include "engine/KVRDBRecordListBox.h"
#include "platform/system/SecretSettings.h"
#include "toolkit/SysErrLog.h"

namespace ortelan {
namespace {

// The session the open windows share; it lives as long as a window holds it.
std::weak_ptr<TEditTestSession> OpenSession;

long long ConnectionIdOf(TADOConnection& Conn)
{
    TADOQuery q(&Conn);
    q.SetSQL(QStringLiteral("select connection_id()"));
    q.Open();
    return q.Fields(0)->AsLargeInt();
}

} // namespace

// --- the session ---------------------------------------------------------------------------------------

std::shared_ptr<TEditTestSession> TEditTestSession::Join(const QString& ConnectionString)
{
    if (std::shared_ptr<TEditTestSession> open = OpenSession.lock(); open && !open->FLost && open->FConn.Connected())
        return open;
    auto session = std::make_shared<TEditTestSession>();
    session->FConn.SetConnectionString(ConnectionString);
    const TSecretSettings& s = SecretSettings();
    session->FConn.Open(s.DbUserName, s.DbPassword);
    session->FConnectionId = ConnectionIdOf(session->FConn);
    OpenSession = session;
    return session;
}

void TEditTestSession::Enter()
{
    ++FUsers;
    if (!FConn.InTransaction())
        FConn.BeginTrans();
}

void TEditTestSession::Leave()
{
    if (FUsers > 0)
        --FUsers;
}

bool TEditTestSession::Alive()
{
    if (FLost)
        return false;
    try {
        // A driver that reconnected by itself would answer with another id: what was done before is gone.
        FLost = ConnectionIdOf(FConn) != FConnectionId;
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("TEditTestSession"), WithoutSecrets(QString::fromUtf8(e.what())));
        FLost = true;
    }
    return !FLost;
}

bool TEditTestSession::Finish(bool Commit)
{
    if (!Alive()) {
        FConn.RollbackTrans();
        FConn.Close();
        return false;
    }
    if (FConn.InTransaction()) {
        if (Commit) {
            try {
                FConn.CommitTrans();
            } catch (const std::exception& e) {
                AppendSysErrLog(QStringLiteral("TEditTestSession"), WithoutSecrets(QString::fromUtf8(e.what())));
                FConn.RollbackTrans();
                FLost = true;
                FConn.Close();
                return false;
            }
        } else {
            FConn.RollbackTrans();
        }
    }
    if (FUsers > 0)
        FConn.BeginTrans();
    return true;
}

// --- the window ----------------------------------------------------------------------------------------

TEditTestWnd::~TEditTestWnd()
{
    // Closed some other way than OK or Cancel: its part of the transaction is not kept.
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

void TEditTestWnd::Attach(std::shared_ptr<TEditTestSession> Session)
{
    FSession = std::move(Session);
    FQuestionsQuery = std::make_unique<TADOQuery>(&FSession->Conn());
    FSession->Enter();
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
    FSession->Leave();
    return FSession->Finish(Commit);
}

} // namespace ortelan
