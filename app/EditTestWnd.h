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
#include "engine/KvrWindow.h"

#include "platform/data/ADOConnection.h"
#include "platform/data/ADOQuery.h"

#include <QTimer>

#include <memory>
#include <vector>

namespace ortelan {

class TKVRDBRecordListBox;
class TQuestionWnd;
class TRgnDBRecordList;
class TRgnScreen;

// Seconds a statement of an edit window waits for a row that another transaction holds.
inline constexpr int kEditLockWaitSeconds = 5;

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
    TEditTestSession() = default;
    TEditTestSession(const TEditTestSession&) = delete;
    TEditTestSession& operator=(const TEditTestSession&) = delete;

    // A new connection on ConnectionString with the database user name and password of SecretSettings,
    // bounded as the main connection (DatabaseTimeout), read-committed, with the short lock wait, ended
    // by the server after IdleSeconds of silence, with its keep-alive running and a transaction begun on
    // it. Failures throw.
    static std::unique_ptr<TEditTestSession> Open(const QString& ConnectionString);

    // Seconds of silence after which the server ends the session, and with it the edit lock and the
    // transaction. The keep-alive speaks five times as often. Tests shorten it.
    static inline int IdleSeconds = 300;
    // What the keep-alive timer runs: asks the server whether it still holds the session (Alive), which
    // reads nothing of the tables and leaves the transaction as it is. Once the session is lost it stops.
    void KeepAlive();
    [[nodiscard]] const QTimer& KeepAliveTimer() const { return FKeepAlive; }

    [[nodiscard]] TADOConnection& Conn() { return FConn; }
    // Takes the edit lock of TestId on the session's connection (see TakeTestEditLock); Finish gives it
    // back after the transaction has ended.
    [[nodiscard]] bool LockTest(int TestId);
    // Asks the server whether it still holds this connection (the same connection id answers), and with
    // it the transaction. Once lost, always lost.
    [[nodiscard]] bool Alive();
    // The server rolled the whole transaction back (a deadlock): what the window did is gone.
    void MarkLost() { FLost = true; }
    // Commits (Commit) or rolls back, then closes the connection. False when the connection was lost or
    // the commit failed: nothing done on it was kept.
    bool Finish(bool Commit);

private:
    TADOConnection FConn;
    QTimer FKeepAlive;
    long long FConnectionId = 0;
    int FLockedTestId = 0;
    bool FLost = false;
};

namespace detail {
// The question list's query and the session: a base named before the window, so both outlive the
// window's children (the list shows the query until it is freed).
class TEditTestData {
protected:
    std::unique_ptr<TEditTestSession> FSession;
    std::unique_ptr<TADOQuery> FQuestionsQuery;
};
} // namespace detail

class TEditTestWnd : private detail::TEditTestData, public TKVRWindow {
public:
    int TestId = 0;        // the test being edited
    TTestSettings Loaded;  // its settings as read from the database when the window opened (or reloaded)

    [[nodiscard]] TADOConnection& Conn() const { return FSession->Conn(); }
    [[nodiscard]] TEditTestSession& Session() const { return *FSession; }
    [[nodiscard]] TKVRDBRecordListBox* QuestionsBox() const { return FQuestionsBox.get(); }
    [[nodiscard]] TRgnDBRecordList* QuestionsList() const;
    [[nodiscard]] TADOQuery* QuestionsQuery() const { return FQuestionsQuery.get(); }

    // Takes the window's own session and makes the question list's query on its connection.
    void Attach(std::unique_ptr<TEditTestSession> Session);
    void SetQuestionsBox(TKVRDBRecordListBox* Box);
    // The question windows opened from this one; they close with it.
    void AddQuestionWnd(TQuestionWnd* Wnd);
    void CloseQuestionWnds();
    // Ends the window's transaction once (OK or Cancel); see TEditTestSession::Finish.
    bool FinishEditing(bool Commit);

    ~TEditTestWnd() override;

protected:
    using TKVRWindow::TKVRWindow;
    // OK hands the window to OnOk and leaves closing it to the handler: a window whose changes could not
    // be stored stays open with them.
    void Init() override;

private:
    WeakRef<TKVRDBRecordListBox> FQuestionsBox; // in the content
    std::vector<WeakRef<TQuestionWnd>> FQuestionWnds;
    bool FFinished = false;
};

// The edit-test window of test TestId that is open on Screen, nullptr when none is.
[[nodiscard]] TEditTestWnd* OpenEditTestWnd(const TRgnScreen& Screen, int TestId);

} // namespace ortelan
