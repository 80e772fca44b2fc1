#pragma once
// The edit-test window and the connection its transaction runs on.
//
// Every open edit-test window shares one connection of its own, opened from the program's connection
// string and database settings when the first of them opens: the windows' question changes and the
// settings update run in one transaction on it, which OK commits and Cancel rolls back, while the rest
// of the program goes on working outside it on MainConnection. A window that opens while another is
// open joins the open transaction. The connection closes when the last window that uses it is freed.
#include "engine/KvrWindow.h"

#include "platform/data/ADOConnection.h"
#include "platform/data/ADOQuery.h"

#include <memory>
#include <vector>

namespace ortelan {

class TKVRDBRecordListBox;
class TQuestionWnd;
class TRgnDBRecordList;

class TEditTestSession {
public:
    TEditTestSession() = default;
    TEditTestSession(const TEditTestSession&) = delete;
    TEditTestSession& operator=(const TEditTestSession&) = delete;

    // The session of the open windows, or a new one opened on ConnectionString with the database user
    // name and password of SecretSettings. A session whose connection was lost is not joined. Failures
    // of the open throw.
    static std::shared_ptr<TEditTestSession> Join(const QString& ConnectionString);

    [[nodiscard]] TADOConnection& Conn() { return FConn; }
    // A window begins using the transaction (begun when none is open) or stops using it.
    void Enter();
    void Leave();
    // Ends the transaction: commits (Commit) or rolls back. While other windows still use the session a
    // new transaction begins at once, so that their changes stay theirs to commit or cancel. False when
    // the connection was lost since it opened: the server has dropped everything done on it.
    bool Finish(bool Commit);
    // The server still holds this session's connection (the same connection id answers).
    [[nodiscard]] bool Alive();
    [[nodiscard]] bool Lost() const { return FLost; }

private:
    TADOConnection FConn;
    long long FConnectionId = 0;
    int FUsers = 0;
    bool FLost = false;
};

namespace detail {
// The question list's query and the session: a base named before the window, so both outlive the
// window's children (the list shows the query until it is freed).
class TEditTestData {
protected:
    std::shared_ptr<TEditTestSession> FSession;
    std::unique_ptr<TADOQuery> FQuestionsQuery;
};
} // namespace detail

class TEditTestWnd : private detail::TEditTestData, public TKVRWindow {
public:
    int TestId = 0; // the test being edited

    [[nodiscard]] TADOConnection& Conn() const { return FSession->Conn(); }
    [[nodiscard]] TEditTestSession& Session() const { return *FSession; }
    [[nodiscard]] TKVRDBRecordListBox* QuestionsBox() const { return FQuestionsBox.get(); }
    [[nodiscard]] TRgnDBRecordList* QuestionsList() const;
    [[nodiscard]] TADOQuery* QuestionsQuery() const { return FQuestionsQuery.get(); }

    // Starts using Session (Enter) and makes the question list's query on its connection.
    void Attach(std::shared_ptr<TEditTestSession> Session);
    void SetQuestionsBox(TKVRDBRecordListBox* Box);
    // The question windows opened from this one; they close with it.
    void AddQuestionWnd(TQuestionWnd* Wnd);
    void CloseQuestionWnds();
    // Ends this window's part of the transaction once (OK or Cancel); see TEditTestSession::Finish.
    bool FinishEditing(bool Commit);

    ~TEditTestWnd() override;

protected:
    using TKVRWindow::TKVRWindow;

private:
    WeakRef<TKVRDBRecordListBox> FQuestionsBox; // in the content
    std::vector<WeakRef<TQuestionWnd>> FQuestionWnds;
    bool FFinished = false;
};

} // namespace ortelan
