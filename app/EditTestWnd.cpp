#include "EditTestWnd.h"

#include "QuestionWnd.h"
#include "ServerProbe.h"
#include "TestsPage.h"

#include "engine/DbAccount.h"
#include "engine/KVRDBRecordListBox.h"
#include "engine/KvrUnit.h"
#include "engine/TestConfigPanel.h"
#include "engine/TestWidgets.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/ErrorText.h"
#include "toolkit/RgnComboBox.h"
#include "toolkit/RgnScreen.h"

#include <optional>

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

TEditTestSession::TEditTestSession() = default;

TEditTestSession::~TEditTestSession() = default;

std::unique_ptr<TEditTestSession> TEditTestSession::Open(const QString& ConnectionString)
{
    auto session = std::make_unique<TEditTestSession>();
    TADOConnection& conn = session->FConn;
    conn.SetConnectionString(ConnectionString);
    conn.SetCommandTimeout(DatabaseTimeout());
    conn.SetConnectionTimeout(DatabaseTimeout());
    TEditTestSession* self = session.get();
    QObject::connect(&session->FKeepAlive, &QTimer::timeout, [self] { self->KeepAlive(); });
    QObject::connect(&session->FLook, &QTimer::timeout, [self] { self->Look(); });
    // Opened as every connection of the program is brought back: through the connection check, whose
    // prompts offer to try again while the server does not answer. A server lost again while the session
    // is set up is asked for the same way, a few times at most.
    for (int run = 1;; ++run) {
        if (!CheckConnection(conn, true))
            return nullptr;
        try {
            session->Prepare();
            return session;
        } catch (const std::exception& e) {
            if (!IsLostConnection(e) || run >= 3)
                throw;
        }
    }
}

void TEditTestSession::Prepare()
{
    // Only what was committed is read: the windows do not see each other's pending changes. Rows another
    // window or user is changing are waited for as on every session of the program, below a statement's
    // bound (TADOConnection::LockWaitTimeout).
    FConn.Execute(QStringLiteral(R"(
        SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED)"));
    // The server's default keeps a silent session, and the test's edit lock with it, for hours.
    FConn.Execute(QStringLiteral(R"(
        SET SESSION wait_timeout = %1)")
                      .arg(IdleSeconds));
    FConnectionId = ConnectionIdOf(FConn);
    FConn.BeginTrans();
    FKeepAlive.setInterval(IdleSeconds * 1000 / 5);
    FKeepAlive.start();
}

void TEditTestSession::KeepAlive()
{
    if (Alive())
        return;
    FKeepAlive.stop();
    // Called through a copy: the window it tells may close, and this session with it.
    if (const std::function<void()> told = OnLost)
        told();
}

bool TEditTestSession::LockTest(int TestId)
{
    if (!KeepTestEditLock(FConn, TestId))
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

void TEditTestSession::MarkLost()
{
    FLost = true;
    FKeepAlive.stop();
}

bool TEditTestSession::Renew(bool Quietly)
{
    FKeepAlive.stop();
    StopLooking();
    FConn.RollbackTrans();
    // The check's probe keeps a connection that still serves; a lost one is opened again.
    if (Quietly ? !ReopenWithoutPrompts(FConn) : !CheckConnection(FConn, true))
        return false;
    Prepare();
    FLost = false;
    return true;
}

bool TEditTestSession::EndLostSession()
{
    if (!ReopenWithoutPrompts(FConn))
        return false;
    FConn.Close();
    return true;
}

void TEditTestSession::KeepLooking()
{
    if (!FProbe)
        FProbe = std::make_unique<TServerProbe>();
    FLook.setInterval(std::max(1, LookSeconds) * 1000);
    FLook.start();
}

void TEditTestSession::StopLooking()
{
    FLook.stop();
}

void TEditTestSession::Look()
{
    // A box open now has a handler below it that may be using the window: the next tick then.
    if (ModalDepth() > 0 || FProbe->Running())
        return;
    // The answer comes through the probe, which goes with this session: a session gone hears nothing.
    FProbe->Start(DBConnectionString, TServerProbe::Seconds, [this](bool Answered) {
        if (!Answered || !FLook.isActive() || ModalDepth() > 0)
            return;
        FLook.stop();
        if (const std::function<void()> told = OnServerBack)
            told();
    });
}

void TEditTestSession::Finish()
{
    FKeepAlive.stop();
    StopLooking();
    OnLost = nullptr;
    OnServerBack = nullptr;
    FConn.RollbackTrans();
    // Given back only once the transaction has ended, so that the next editor reads what was committed.
    if (FLockedTestId != 0 && FConn.Connected())
        ReleaseTestEditLock(FConn, FLockedTestId);
    FLockedTestId = 0;
    // The server drops the lock with the connection anyway.
    FConn.Close();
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
            FinishEditing();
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

QStringList TEditTestWnd::SettingsInput() const
{
    QStringList input;
    const auto text = [](const TRgnEdit* Edit) { return Edit ? Edit->GetText() : QString(); };
    if (auto* panel = dynamic_cast<TKVRTestConfigPanel*>(FindObject(QStringLiteral("ConfigPnl"))))
        input << text(panel->NameEdit()) << text(panel->NoteEdit()) << text(panel->CountEdit())
              << text(panel->TimeEdit());
    if (auto* combo = dynamic_cast<TRgnComboBox*>(FindObject(QStringLiteral("CBDis"))))
        input << combo->GetValue().toString();
    return input;
}

std::vector<TQuestionWnd*> TEditTestWnd::QuestionWnds() const
{
    // A question window closed already (its question stored, or cancelled) only waits for its release.
    const auto open = [](const TQuestionWnd& W) {
        return W.HasParent() && !(W.ParentScreen() && W.ParentScreen()->IsQueued(&W));
    };
    std::vector<TQuestionWnd*> out;
    for (const WeakRef<TQuestionWnd>& w : FQuestionWnds)
        if (TQuestionWnd* wnd = w.get(); wnd && open(*wnd))
            out.push_back(wnd);
    return out;
}

TQuestionWnd* TEditTestWnd::QuestionWndWithInput() const
{
    for (TQuestionWnd* wnd : QuestionWnds())
        if (wnd->HoldsInput())
            return wnd;
    return nullptr;
}

bool TEditTestWnd::HoldsInputSince() const
{
    return SettingsInput() != FSentInput || QuestionWndWithInput() != nullptr;
}

void TEditTestWnd::KeepUnknownCommit(const TTestSettings& Sent, const QStringList& Input,
                                     std::function<bool(TADOConnection&)> WasStored)
{
    FSent = Sent;
    FSentInput = Input;
    FUnknownCommit = TUnknownCommit(std::move(WasStored));
}

void TEditTestWnd::CloseQuestionWnds()
{
    for (WeakRef<TQuestionWnd>& w : FQuestionWnds)
        if (TQuestionWnd* wnd = w.get(); wnd && wnd->HasParent())
            wnd->Close();
    FQuestionWnds.clear();
}

TRenewal TEditTestWnd::Renew(bool Quietly, bool GoOn)
{
    TRenewal out;
    if (FRenewing || !FSession) {
        out.Outcome = TRenewal::Running;
        return out;
    }
    FRenewing = true;
    const struct Done {
        bool& Flag;
        ~Done() { Flag = false; }
    } done{FRenewing};
    out.Reconnected = !FSession->Conn().Connected();
    // The save whose answer was lost stored the work, and the window went on over it.
    std::optional<TRenewal::TOutcome> storedEarlier;
    // A connection lost again while the journal goes again is renewed again, a few times at most.
    for (int run = 1;; ++run) {
        try {
            if (!FSession->Renew(Quietly)) {
                // The window looks for the server by itself from now on, and goes on once it answers.
                FSession->KeepLooking();
                out.Outcome = TRenewal::NoServer;
                return out;
            }
            TADOConnection& conn = FSession->Conn();
            // The open ended the session that sent the COMMIT: what the database answers is final.
            const bool asked = FUnknownCommit.Pending();
            switch (FUnknownCommit.Ask(conn)) {
            case TUnknownCommit::TAnswer::Stored: {
                const bool newer = HoldsInputSince();
                if (!newer && !GoOn) {
                    out.Outcome = TRenewal::Stored;
                    return out;
                }
                // What the user did since, or asks for now, is not lost: the window goes on over the stored
                // test, whose settings are now the row it loaded, and nothing of the journal is stored again.
                storedEarlier = newer ? TRenewal::StoredEarlier : TRenewal::StoredGoesOn;
                Loaded = FSent;
                FJournal = TEditJournal();
                break;
            }
            case TUnknownCommit::TAnswer::NotStored:
                out.FoundNotStored = out.FoundNotStored || asked;
                break;
            case TUnknownCommit::TAnswer::Unknown:
                // Lost again before the answer: still pending.
                throw EDatabaseError(QStringLiteral("[ortelan] The connection was lost again before the save was looked for"),
                                     QStringLiteral("08S01"), 2013);
            }
            if (!FSession->LockTest(TestId)) {
                FSession->MarkLost();
                out.Outcome = TRenewal::Taken;
                return out;
            }
            if (!StoredQuestionCounts(conn, TestId)) {
                FJournal = TEditJournal();
                out.Outcome = TRenewal::Deleted;
                return out;
            }
            TEditJournal::TReplay replay = FJournal.Replay(conn, TestId);
            out.Outcome = storedEarlier.value_or(TRenewal::Kept);
            out.NotKept = std::move(replay.NotKept);
            out.NewIds = std::move(replay.NewIds);
            for (const WeakRef<TQuestionWnd>& w : FQuestionWnds)
                if (TQuestionWnd* wnd = w.get(); wnd && wnd->Question())
                    if (const auto it = out.NewIds.find(wnd->Question()->QuestionId); it != out.NewIds.end())
                        wnd->Question()->QuestionId = it->second;
            return out;
        } catch (const std::exception& e) {
            FSession->MarkLost();
            if (IsLostConnection(e) && run < 3)
                continue;
            out.Outcome = TRenewal::Failed;
            out.Error = UserErrorText(e, QStringLiteral("TEditTestWnd"));
            return out;
        }
    }
}

void TEditTestWnd::FinishEditing()
{
    if (FFinished || !FSession)
        return;
    FFinished = true;
    FSession->Finish();
}

TEditTestWnd* OpenEditTestWnd(const TRgnScreen& Screen, int TestId)
{
    for (const ObjectPtr<TRgnObject>& w : Screen.GetWindows())
        if (auto* wnd = dynamic_cast<TEditTestWnd*>(w.get()); wnd && wnd->TestId == TestId && !Screen.IsQueued(wnd))
            return wnd;
    return nullptr;
}

} // namespace ortelan
