#pragma once
// The running attempt: its modal test window from the load to the review, and what finishing it
// stores. The start handlers (StudentPages.cpp) run the checks and then OpenTestRun; the test's
// countdown and the window's button "Завершить тест" call TForm1::FinishTest.
#include "toolkit/WeakRef.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <vector>

namespace ortelan {

class TADOConnection;
class TForm1;
class TRgnInfoWnd;
class TRgnScreen;

// The text of a failure as the user reads it: the database's own description, or the exception's text.
[[nodiscard]] QString ErrorTextOf(const std::exception& E);

// A progress window of W x H with corner radii 8 and Text, centred on Screen, added and painted at
// once. The caller closes it when the work ends.
WeakRef<TRgnInfoWnd> ShowProgressWindow(TRgnScreen& Screen, int W, int H, const QString& Text);

// Builds the test window for attempt TryNum of test TestId, draws the student's variants when needed
// and loads the attempt under a modal wait window; on success shows the window and, once the student
// has read "Тест загружен.", starts the countdown. A failure is told, and both windows are gone; the
// test window that never reached the screen is freed with it.
void OpenTestRun(TForm1& Form, int TestId, int TryNum);

// The student's position lists are open again (a reload without the database leaves them closed) and
// the files and tests below each show the position now selected, or nothing. After a result was stored
// and after a reconnection.
void FollowStudentPositions();

// The messages of a finished attempt. A failed last attempt names the centre's telephone ("CentrePhone"
// of "main.ini") to turn to for a retake.
[[nodiscard]] QString LastTryFailedText();
// A start refused because every attempt is used names the same telephone.
[[nodiscard]] QString AllTriesUsedText();
// Where a finished attempt's mark is: in the database; not (the answers went into the offline file); or not
// known yet (the connection broke while it was being stored).
enum class TMarkKept { Stored, NotStored, Unknown };
// The result box. A mark not stored, or not known to be, is said so instead of being left to seem stored.
[[nodiscard]] QString TestFinishedText(const QString& Time, int Score, int Mark, const QString& UserInfo,
                                       TMarkKept MarkKept = TMarkKept::Stored);

// A finished attempt's result on its way into the database: who finished which attempt (as it was when
// it finished; the running attempt's context moves on with the next test started), the mark and the ticked
// answers, and what its runs learnt. One whose COMMIT lost its answer is kept by the main form, with its
// answers in the offline file meanwhile, until a session of the main connection has looked whether it was
// stored (TForm1::SettleUnknownFinishes).
struct TFinishedAttempt {
    int AccountId = 0;
    bool AcadDif = false;
    int MarkLinkId = 0;   // the curriculum position, or the academic-difference test link
    int AnswerLinkId = 0; // the position's test link, or the academic-difference test link
    int Mark = 0;
    int TryNum = 0;
    int LogId = 0;
    std::vector<int> Answers;
    // The rows the last run wrote, read back inside its transaction before the COMMIT: the number its
    // answers went under, the ids of its answer rows, and whether it wrote the mark. Unset until a run got
    // that far (nothing of this finish can be stored before). Whether the finish is stored is asked of these
    // rows alone, never of rows another attempt of the same test may have.
    struct TSent {
        int TryNum = 0;
        std::vector<int> AnswerRows;
        bool Mark = false;
    };
    std::optional<TSent> Sent;
    bool CommitUnknown = false; // a run's COMMIT lost its answer, and no session has looked since
    QString Path;               // the offline file; empty when none was written
};

// At a sign-in: the offline files of account AccountId in Folder whose attempt the database holds already
// (every ticked answer stored under the file's link and its attempt number, or 0 once the attempts were
// given back) are deleted; sealed files only. The session named beside a file (its finish's, which may
// still hold the COMMIT on its way) is ended on the server first, so that the answer is final. Gives the
// sealed files with answers whose attempt the database does not hold, for the student to send, and those
// whose session could not be ended, for the next sign-in. Quiet: a failure leaves the files, goes to the
// error log and gives what was found so far.
struct TKeptOfflineResults {
    QStringList Unsent;
    QStringList Unknown;
};
[[nodiscard]] TKeptOfflineResults RemoveStoredOfflineResults(TADOConnection& Conn, int AccountId, const QString& Folder);
// What a sign-in says of the files RemoveStoredOfflineResults gave: where they are, and to send them; or
// that whether they are stored is not known yet.
[[nodiscard]] QString UnsentOfflineResultsText(const QStringList& Paths);
[[nodiscard]] QString UnknownOfflineResultsText(const QStringList& Paths);

} // namespace ortelan
