#pragma once
// The edit-test window and the connection its transaction runs on.
//
// Each edit-test window opens a connection of its own from the program's connection string and database
// settings, and everything the window and its question windows change runs in one transaction on it: OK
// commits it, Cancel and the close button roll it back, so no window ever keeps or discards another
// window's changes. The transaction reads committed rows only and waits a few seconds at most for rows
// that someone else is changing; the connection closes when the window is done with it.
//
// While the window is open its connection holds the server's named lock of the test (the edit lock), so
// no copy of the program opens the test for editing a second time or deletes it. The lock lives on the
// server with that connection: a program that dies or loses the server leaves no test locked. Students
// never take it, so their attempts never wait for an editor. A copy that vanishes without closing the
// connection (its network or its power gone) is not waited for long either: the server ends a session
// that stays silent for a few minutes, and the window keeps its own session talking meanwhile.
//
// A session that is lost (a link that stalled, a server that paused or restarted) takes the transaction
// and the lock with it, but not the user's work: the window keeps what it stored in a journal, and the
// moment the loss is found (the keep-alive included) it opens a new session, takes the lock again and
// stores the journal again there (Renew). When the user gave the reconnection up, the window keeps
// looking for the server by itself, quietly and off the screen's thread, and carries its work over the
// moment the server answers.
#include "EditJournal.h"

#include "engine/KvrWindow.h"

#include "platform/data/ADOConnection.h"
#include "platform/data/ADOQuery.h"
#include "platform/data/Transaction.h"

#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ortelan {

class TKVRDBRecordListBox;
class TQuestionWnd;
class TServerProbe;
class TRgnDBRecordList;
class TRgnScreen;

// Takes the edit lock of test TestId on Conn without waiting: true when Conn holds it now, false when
// another connection does. The lock stays until released or until Conn closes. Failures throw.
[[nodiscard]] bool TakeTestEditLock(TADOConnection& Conn, int TestId);
// True when Conn's own session holds the edit lock of test TestId (a lock lost with its connection is not
// held by the new session). Failures throw.
[[nodiscard]] bool HoldsTestEditLock(TADOConnection& Conn, int TestId);
// Holds the edit lock of test TestId on Conn's session: true when it holds it already or takes it now,
// false when another connection does. For statements that may run again on a new session (the lock of
// the lost session is gone). Failures throw.
[[nodiscard]] bool KeepTestEditLock(TADOConnection& Conn, int TestId);
// Gives the edit lock of test TestId back; a failure is only logged (the lock dies with Conn anyway). It
// never takes the connection's way back after a lost connection.
void ReleaseTestEditLock(TADOConnection& Conn, int TestId) noexcept;

// A test's settings as the edit-test window shows them (an empty note or no discipline as "" and 0).
struct TTestSettings {
    QString Name;
    QString Note;
    int QuestionCount = 0;
    int Minutes = 0;
    int DisciplineId = 0;

    bool operator==(const TTestSettings&) const = default;
};

class TEditTestSession {
public:
    TEditTestSession();
    ~TEditTestSession();
    TEditTestSession(const TEditTestSession&) = delete;
    TEditTestSession& operator=(const TEditTestSession&) = delete;

    // A new connection on ConnectionString with the database user name and password of SecretSettings,
    // bounded as the main connection (DatabaseTimeout), read-committed, with the short lock wait, ended
    // by the server after IdleSeconds of silence, with its keep-alive running and a transaction begun on
    // it. The connection is opened through the connection check, with its prompts while the server does
    // not answer: nullptr when the user gave up there (the prompts have told it). Other failures throw.
    static std::unique_ptr<TEditTestSession> Open(const QString& ConnectionString);

    // Seconds of silence after which the server ends the session, and with it the edit lock and the
    // transaction. The keep-alive speaks five times as often. Tests shorten it.
    static inline int IdleSeconds = 300;
    // What the keep-alive timer runs: asks the server whether it still holds the session (Alive), which
    // reads nothing of the tables and leaves the transaction as it is. Once the session is lost it stops
    // and tells OnLost. Danger: OnLost may close the window that owns the session.
    void KeepAlive();
    [[nodiscard]] const QTimer& KeepAliveTimer() const { return FKeepAlive; }
    // Told when the keep-alive finds the session lost.
    std::function<void()> OnLost;

    // Seconds between two looks for the server after the user gave the reconnection up. Tests shorten it.
    static inline int LookSeconds = 20;
    // Looks every LookSeconds whether the server answers, without prompts and off the screen's thread
    // (TServerProbe); the first time it does while no box is open, the looking stops and OnServerBack is
    // told. Danger: OnServerBack may close the window that owns the session.
    void KeepLooking();
    void StopLooking();
    [[nodiscard]] bool Looking() const { return FLook.isActive(); }
    std::function<void()> OnServerBack;

    [[nodiscard]] TADOConnection& Conn() { return FConn; }
    // Holds the edit lock of TestId on the session's connection (see KeepTestEditLock); Finish gives it
    // back after the transaction has ended.
    [[nodiscard]] bool LockTest(int TestId);
    // Asks the server whether it still holds this connection (the same connection id answers), and with
    // it the transaction. Once lost, lost until Renew.
    [[nodiscard]] bool Alive();
    // The transaction is gone (the server rolled it back as a deadlock victim, or the connection was
    // lost under a statement), or the session may not go on (another holds the test): what the window
    // did is gone from it. The keep-alive stops.
    void MarkLost();
    // A new transaction after a lost one: a connection that still serves goes on (its transaction
    // rolled back), else the connection is opened again through the connection check, with its prompts
    // (the open ends the lost session on the server first, so nothing of it lands or stays locked). Set
    // up as Open sets it, a transaction begun, the keep-alive running. False when the user gave the
    // reconnection up. Quietly, the connection is opened again without the prompts (after the server was
    // seen to answer): false when it does not open. Failures of the setup throw.
    bool Renew(bool Quietly = false);
    // Opens the connection of a lost session once more without prompts, which ends the lost session on
    // the server (whatever it was last sent lands before that or never), and closes it again: true once
    // done.
    bool EndLostSession();
    // Rolls back whatever is pending (nothing after a commit), gives the edit lock back and closes the
    // connection.
    void Finish();

private:
    // The session's settings, its id, a transaction and the keep-alive, on the open connection.
    void Prepare();
    void Look();

    TADOConnection FConn;
    QTimer FKeepAlive;
    QTimer FLook;
    std::unique_ptr<TServerProbe> FProbe;
    long long FConnectionId = 0;
    int FLockedTestId = 0;
    bool FLost = false;
};

// What became of a lost session's work (TEditTestWnd::Renew).
struct TRenewal {
    enum TOutcome {
        Running,  // asked for while a renewal runs: nothing done
        Kept,     // on a new transaction, with what the journal could keep (NotKept names the rest)
        Stored,   // the commit whose answer was lost had stored it all, and the window holds nothing newer
        // The commit whose answer was lost had stored the work, but the window holds input made since (its
        // settings, or a question window's): on a new transaction over what was stored, the journal empty
        StoredEarlier,
        // The commit whose answer was lost had stored it all, and the window goes on over it, as StoredEarlier,
        // for the step the user asked for (Renew's GoOn)
        StoredGoesOn,
        NoServer, // the user gave the reconnection up
        Taken,    // another copy holds the test's edit lock
        Deleted,  // another user deleted the test
        Failed,   // storing the journal again failed (Error)
    };
    TOutcome Outcome = Kept;
    // The connection had to be opened again; false when it still served and only its transaction had
    // ended (a deadlock victim), or another copy held the test at the last try.
    bool Reconnected = false;
    // The commit whose answer was lost was found not stored (Kept: the journal went over).
    bool FoundNotStored = false;
    QStringList NotKept;
    std::map<int, int> NewIds; // question ids of the lost transaction -> their ids now
    QString Error;
};

namespace detail {
// The question list's query and the session: a base named before the window, so both outlive the
// window's children (the list shows the query until it is freed).
class TEditTestData {
protected:
    // Shared: a window closed while its save's answer was lost leaves its session to look for the server.
    std::shared_ptr<TEditTestSession> FSession;
    std::unique_ptr<TADOQuery> FQuestionsQuery;
};
} // namespace detail

class TEditTestWnd : private detail::TEditTestData, public TKVRWindow {
public:
    int TestId = 0;        // the test being edited
    TTestSettings Loaded;  // its settings as read from the database when the window opened (or reloaded)

    [[nodiscard]] TADOConnection& Conn() const { return FSession->Conn(); }
    [[nodiscard]] TEditTestSession& Session() const { return *FSession; }
    [[nodiscard]] std::shared_ptr<TEditTestSession> SharedSession() const { return FSession; }
    [[nodiscard]] TKVRDBRecordListBox* QuestionsBox() const { return FQuestionsBox.get(); }
    [[nodiscard]] TRgnDBRecordList* QuestionsList() const;
    [[nodiscard]] TADOQuery* QuestionsQuery() const { return FQuestionsQuery.get(); }

    // Takes the window's own session and makes the question list's query on its connection.
    void Attach(std::unique_ptr<TEditTestSession> Session);
    void SetQuestionsBox(TKVRDBRecordListBox* Box);
    // The question windows opened from this one; they close with it.
    void AddQuestionWnd(TQuestionWnd* Wnd);
    void CloseQuestionWnds();
    // The open question windows of this one, in the order they opened.
    [[nodiscard]] std::vector<TQuestionWnd*> QuestionWnds() const;
    // The first open question window that holds a question of its own (TQuestionWnd::HoldsInput); nullptr
    // when none does.
    [[nodiscard]] TQuestionWnd* QuestionWndWithInput() const;
    // What the window stored in its transaction, step by step.
    [[nodiscard]] TEditJournal& Journal() { return FJournal; }
    // After the session was found lost: a new one (TEditTestSession::Renew) with the test's edit lock
    // and the journal stored again in its transaction; the question windows' questions follow their new
    // ids. After a COMMIT whose answer was lost (KeepUnknownCommit) every renewal first asks, on the new
    // session, whether it was stored, until one has the answer: stored, nothing is stored again, and when
    // the window holds nothing newer (HoldsInputSince) the caller closes it as saved (Stored), unless it
    // goes on with a step the user asked for in the window (GoOn: StoredGoesOn); otherwise the window goes
    // on over what was stored (StoredEarlier). Not stored, the journal goes over. A renewal never runs
    // inside another. Quietly: without the prompts (TEditTestSession::Renew). A renewal given up leaves
    // the session looking for the server (TEditTestSession::KeepLooking).
    TRenewal Renew(bool Quietly = false, bool GoOn = false);
    // A "Сохранить" whose COMMIT lost its answer: it sent Sent as the test's settings, taken from Input
    // (SettingsInput); WasStored tells, on a later session, whether it stored the window's work. Kept
    // until a session has answered it.
    void KeepUnknownCommit(const TTestSettings& Sent, const QStringList& Input,
                           std::function<bool(TADOConnection&)> WasStored);
    [[nodiscard]] bool CommitUnknown() const { return FUnknownCommit.Pending(); }
    [[nodiscard]] bool Renewing() const { return FRenewing; }
    // The settings as typed in the window, word for word (name, note, questions per variant, minutes,
    // the discipline chosen).
    [[nodiscard]] QStringList SettingsInput() const;
    // The window holds input that the save whose answer was lost did not send: its settings differ from
    // what that save took, or a question window holds a question of its own (TQuestionWnd::HoldsInput).
    [[nodiscard]] bool HoldsInputSince() const;
    // Ends the window's session once (after OK's commit, or Cancel); see TEditTestSession::Finish.
    void FinishEditing();

    ~TEditTestWnd() override;

protected:
    using TKVRWindow::TKVRWindow;
    // OK hands the window to OnOk and leaves closing it to the handler: a window whose changes could not
    // be stored stays open with them.
    void Init() override;

private:
    WeakRef<TKVRDBRecordListBox> FQuestionsBox; // in the content
    std::vector<WeakRef<TQuestionWnd>> FQuestionWnds;
    TEditJournal FJournal;
    TUnknownCommit FUnknownCommit;
    TTestSettings FSent;  // what the save whose answer was lost sent
    QStringList FSentInput;
    bool FFinished = false;
    bool FRenewing = false;
};

// The edit-test window of test TestId that is open on Screen, nullptr when none is.
[[nodiscard]] TEditTestWnd* OpenEditTestWnd(const TRgnScreen& Screen, int TestId);

} // namespace ortelan
