#pragma once
// The routines around every database use: the connection check with reconnection, the read-back
// of a new id, the account log, and two questions put to the database's stored functions.
// Each takes the connection; none keeps one.
#include "platform/data/ADOConnection.h"

#include <functional>

namespace ortelan {

// Seconds a statement of the program may wait for the server: the command timeout of the program's
// connections (set before they open, since the driver's read timeout follows it), and the bound of the
// connection check's probe and of each of its reopens. 10; tests shorten it.
[[nodiscard]] int DatabaseTimeout();
void SetDatabaseTimeout(int Seconds);

// Probes Conn with "select 1 from dual" (command timeout DatabaseTimeout). When the database does not
// answer and Reconnect is set, reopens Conn with DBConnectionString and the database user name and
// password of SecretSettings (the connect waiting DatabaseTimeout at most; the command timeout stays),
// asking the user through Dialogs() whether to try again. The first reopen after a statement gave up on
// the server waits a second for the connect only (TReopenAfterLoss), so the first box follows at once.
// True when the database answers.
bool CheckConnection(TADOConnection& Conn, bool Reconnect);
// The connection check's reopen without its prompts (after a look found the server answering, say): Conn
// is closed and opened again as CheckConnection opens it. True when it is open; a failure goes to the error
// log.
bool ReopenWithoutPrompts(TADOConnection& Conn);
// While it lives, a connect of Conn waits one second at most when Lost: Conn's last session was lost by a
// statement (Conn.SessionLost(), read before the connection was closed), which has waited its whole bound
// already, and a server that answers at all answers a connect at once; so the user hears within about one
// statement's bound. Conn's own bound is put back when it goes.
class TReopenAfterLoss {
public:
    TReopenAfterLoss(TADOConnection& Conn, bool Lost);
    ~TReopenAfterLoss();
    TReopenAfterLoss(const TReopenAfterLoss&) = delete;
    TReopenAfterLoss& operator=(const TReopenAfterLoss&) = delete;

private:
    TADOConnection& conn_;
    int seconds_;
};

// Told the result of every CheckConnection, whoever called it (the main screen shows it). Reconnect
// is the check's own argument: only such a check asks the user.
using TConnectionCheckObserver = std::function<void(TADOConnection& Conn, bool Reconnect, bool Connected)>;
void SetConnectionCheckObserver(TConnectionCheckObserver Observer);
// Call runs once, after the observer, at the next CheckConnection of Conn that finds the database
// answering (what a list should show again once the server answers, say). Call guards what it uses.
void AfterNextAnswer(TADOConnection& Conn, std::function<void()> Call);
// True while a call of AfterNextAnswer waits for Conn's next answer.
[[nodiscard]] bool AnswerAwaited(const TADOConnection& Conn);

// The id of the row last inserted on Conn; failures throw to the caller.
[[nodiscard]] int LastInsertId(TADOConnection& Conn);

// Writes this sign-in's row of the account log in a transaction; its id, or 0 when the insert,
// commit or read-back failed. A failure to begin the transaction throws.
int LogAccountLogin(TADOConnection& Conn, int AccountId);
// Touches the sign-in's row again (opening Conn first when it is closed, which may throw), then
// closes Conn. A failing update is ignored: its message is returned (empty when the update ran) so
// that the caller may log it.
QString LogAccountLogout(TADOConnection& Conn, int LogId);

// check_ses_access(AccountId) > 0: the study calendar lets the account take a test now. False on
// any failure and for NULL.
[[nodiscard]] bool CheckSessionAccess(TADOConnection& Conn, int AccountId);
// check_acad_dif(AccountId) > 0: the account has academic-difference disciplines.
[[nodiscard]] bool CheckAcadDif(TADOConnection& Conn, int AccountId);

} // namespace ortelan
