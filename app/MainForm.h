#pragma once
// The main form: a borderless top-level window that carries one host control with the screen over its
// whole client area, the one database connection and the two timers.
//
// Start-up order: the constructor runs FormCreate (screen, login background, login window); the first
// show runs FormShow before the window appears (main.ini, borderless, size and place in the work
// area, random seed); right after the first paint FinishStartUp makes the first open of
// MainConnection. Restoring or showing the form again does not run FormShow again.
#include "TestRun.h"

#include "platform/data/ADOConnection.h"
#include "toolkit/WeakRef.h"

#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace ortelan {

class TRgnButton;
class TRgnObject;
class TRgnScreen;
class TServerProbe;
class TWaitPointer;
namespace host {
class HostWidget;
}

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // IniFolder is where "main.ini" is read (the executable's folder when empty). Sets Form1.
    explicit TForm1(const QString& IniFolder = {});
    ~TForm1() override;

    QTimer Timer1;                 // 20 ms: the screen's release pass
    QTimer Timer2;                 // 5000 ms, disabled; nothing enables it
    TADOConnection MainConnection; // the one connection every caller shares
    bool FBusy = false;            // re-entrancy guard of the student pages' position lists

    void FormCreate();
    void FormShow();
    // Frees what the screen queued for release; the screen repaints its topmost window when it freed
    // anything.
    void Timer1Timer();

    // The handlers of the screens after the sign-in. Each group's bodies live in the file named, one
    // file pair per feature; Sender is the widget whose event fired, RecNo a record list's record.

    // The main screen (MainScreen.cpp).
    void BuildMainScreen(const QString& Role);
    void QuitButtonClick(TRgnObject* Sender);
    void MinimizeButtonClick(TRgnObject* Sender);
    void ReconnectButtonClick(TRgnObject* Sender);
    void CalendarDayClick(TRgnObject* Sender);
    // The header's reconnect button shows the result of the last connection check, whoever ran it.
    void ShowConnectionState(bool Connected);
    WeakRef<TRgnButton> ReconnectButton;

    // The role's pages (Workspace.cpp).
    void BuildRoleWorkspace(const QString& Role);

    // Students and groups (StudentsPage.cpp).
    void GroupsComboChange(TRgnObject* Sender);
    void GroupsComboRefresh(TRgnObject* Sender);
    void ReloadGroupsCombo();
    void ShowAddGroup(TRgnObject* Sender);
    void ShowEditGroup(TRgnObject* Sender);
    void DeleteGroup(TRgnObject* Sender);
    void ShowStudentPersonalData(TRgnObject* Sender, int RecNo);
    void ToggleStudentLock(TRgnObject* Sender);
    void ResetStudentPassword(TRgnObject* Sender);
    void ShowMoveStudent(TRgnObject* Sender);
    void FindStudents(TRgnObject* Sender);
    void ImportStudents(TRgnObject* Sender);
    void ApplyAddGroup(TRgnObject* Sender);            // OnOk of the group windows; Sender = the window
    void ApplyEditGroup(TRgnObject* Sender);
    void ApplyStudentPersonalData(TRgnObject* Sender);
    void ApplyStudentLock(TRgnObject* Sender);
    void ApplyMoveStudent(TRgnObject* Sender);
    void SelectFoundStudent(TRgnObject* Sender, int RecNo); // a row of the search results

    // Marks, retakes and attempts (MarksPage.cpp).
    void StudentsListClick(TRgnObject* Sender, int RecNo);
    void StudentsListScroll(TRgnObject* Sender);
    void ShowAttempts(TRgnObject* Sender);
    void ClearTestResult(TRgnObject* Sender);
    void ShowEditMark(TRgnObject* Sender, int RecNo);
    void ApplyEditMark(TRgnObject* Sender);
    void ShowAttemptAnswers(TRgnObject* Sender);

    // Specialities, curriculum positions, attachments and linked tests (CurriculumPage.cpp).
    void ShowAddFaculty(TRgnObject* Sender);
    void ShowEditFaculty(TRgnObject* Sender);
    void DeleteFaculty(TRgnObject* Sender);
    void FacultiesComboChange(TRgnObject* Sender);
    void FacultiesComboRefresh(TRgnObject* Sender);
    void ReloadFacultiesCombo();
    void PositionsListClick(TRgnObject* Sender, int RecNo);
    void PositionsListDblClick(TRgnObject* Sender, int RecNo);
    void PositionsListScroll(TRgnObject* Sender);
    void ShowAddPosition(TRgnObject* Sender);
    void ShowEditPosition(TRgnObject* Sender);
    void DeletePosition(TRgnObject* Sender);
    void AttachFile(TRgnObject* Sender);
    void ShowCopyAttachments(TRgnObject* Sender);
    void DeleteAttachment(TRgnObject* Sender);
    void ShowAddPositionTest(TRgnObject* Sender);
    void DeletePositionTest(TRgnObject* Sender);
    void ApplyAddFaculty(TRgnObject* Sender);
    void ApplyEditFaculty(TRgnObject* Sender);
    void ApplyAddPosition(TRgnObject* Sender);
    void EditPositionOk(TRgnObject* Sender);
    void ApplyEditPosition(TRgnObject* Sender);
    void LoadSourcePositions(TRgnObject* Sender);
    void ApplyCopyAttachments(TRgnObject* Sender);
    void ApplyAddPositionTest(TRgnObject* Sender);

    // Academic differences (AcadDifPage.cpp).
    void AcadDifListClick(TRgnObject* Sender, int RecNo);
    void ShowAddAcadDif(TRgnObject* Sender);
    void ShowEditAcadDif(TRgnObject* Sender);
    void DeleteAcadDif(TRgnObject* Sender);
    void ShowAcadDifStudents(TRgnObject* Sender);
    void AcadDifDisciplinesListClick(TRgnObject* Sender, int RecNo);
    void ShowAddAcadDifDiscipline(TRgnObject* Sender);
    void ShowEditAcadDifDiscipline(TRgnObject* Sender);
    void DeleteAcadDifDiscipline(TRgnObject* Sender);
    void ShowAddAcadDifTest(TRgnObject* Sender);
    void DeleteAcadDifTest(TRgnObject* Sender);
    void ShowAddAcadDifStudent(TRgnObject* Sender);
    void DeleteAcadDifStudent(TRgnObject* Sender);
    void AcadDifGroupChange(TRgnObject* Sender);
    // The OK events of the academic-difference dialogs (Sender = the window; for the test, its OK button).
    void ApplyAddAcadDif(TRgnObject* Sender);
    void ApplyEditAcadDif(TRgnObject* Sender);
    void ApplyAddAcadDifDiscipline(TRgnObject* Sender);
    void ApplyEditAcadDifDiscipline(TRgnObject* Sender);
    void ApplyAddAcadDifStudent(TRgnObject* Sender);
    void ApplyAddAcadDifTest(TRgnObject* Sender);

    // The tests list (TestsPage.cpp) and tests to Word (WordRoundTrips.cpp).
    void ShowEditTest(TRgnObject* Sender, int RecNo);
    void ShowTestImportChoice(TRgnObject* Sender);
    void DeleteTest(TRgnObject* Sender);
    void ExportTestToWord(TRgnObject* Sender);
    // Loaders, the edit-test and question windows (TestsPage.cpp, TestEditing.cpp) and questions to and
    // from Word (WordRoundTrips.cpp).
    void ShowNewTestLoader(TRgnObject* Sender);
    void ShowAppendTestLoader(TRgnObject* Sender);
    void ApplyNewTest(TRgnObject* Sender);
    void ApplyAppendTest(TRgnObject* Sender);
    void ApplyEditTest(TRgnObject* Sender);
    void CancelEditTest(TRgnObject* Sender);
    void ShowAddQuestion(TRgnObject* Sender);
    void ApplyAddQuestion(TRgnObject* Sender);
    void EditQuestionClick(TRgnObject* Sender);
    void ShowEditQuestion(TRgnObject* Sender, int RecNo);
    void ApplyEditQuestion(TRgnObject* Sender);
    void DeleteQuestion(TRgnObject* Sender);
    void ExportQuestionToWord(TRgnObject* Sender);
    void AcceptQuestionFromWord(TRgnObject* Sender);

    // The pages "Импорт" and "Администрирование" (ImportPage.cpp).
    void ImportCurriculum(TRgnObject* Sender);
    void ImportMarksClick(TRgnObject* Sender);
    void AddUserClick(TRgnObject* Sender);

    // The student's pages and starting a test (StudentPages.cpp).
    void DownloadAttachment(TRgnObject* Sender, int RecNo);
    void SessionPositionsListClick(TRgnObject* Sender, int RecNo);
    void SessionPositionsListScroll(TRgnObject* Sender);
    void DebtPositionsListClick(TRgnObject* Sender, int RecNo);
    void DebtPositionsListScroll(TRgnObject* Sender);
    void StudentAcadDifListClick(TRgnObject* Sender, int RecNo);
    void StartSessionTest(TRgnObject* Sender, int RecNo);
    void StartDebtTest(TRgnObject* Sender, int RecNo);
    void StartAcadDifTest(TRgnObject* Sender, int RecNo);
    // Ends the running attempt (TestRun.cpp).
    void FinishTest(TRgnObject* Sender);
    // The finished attempts whose COMMIT lost its answer, looked for once MainConnection is open again (its
    // open ended the session that sent the COMMIT), on a connection of their own whose every open ends the
    // session it lost in turn: stored, the offline file goes and the lists show the mark; not stored, the
    // result is stored now (the file goes, or stays when that fails too); the student is told either way.
    // A server lost again leaves them for the next time, quietly. Asked: a step of the student waits for it
    // (the program's whole bound, the windows showing busy). Else the program settles by itself: each wait
    // for the server is bounded as the probe's look (TServerProbe::Seconds), no prompt of the connection
    // check opens, and a failure puts the next look off. QueueSettleUnknownFinishes settles by itself after
    // the current input, unless a look of the program failed lately.
    void SettleUnknownFinishes(bool Asked = false);
    void QueueSettleUnknownFinishes();
    [[nodiscard]] std::size_t UnknownFinishCount() const { return FUnknownFinishes.size(); }
    // Before a step of the student on a connection that answers: the pending finishes are settled first,
    // so that the step acts on what the database holds. False (the student told) when one stays pending.
    bool SettleBeforeStep();
    // At the quit with finishes pending: one quiet look (settled as at the reconnect button); still pending,
    // the student is asked whether to quit all the same and told where the files to send are. True to quit;
    // ServerAnswered tells whether the look found the server.
    bool LeavePendingFinishes(bool& ServerAnswered);
    // While a finish is pending the program looks for the server by itself every LookSeconds, on a
    // thread of its own (TServerProbe), and once it answers opens MainConnection again and settles, quietly.
    // After a look that failed once the server had answered the probe, the next one waits twice as long as
    // the one before, up to LookBackOff times LookSeconds; a look that settles brings the pace back.
    static inline int LookSeconds = 30;
    // The same looks while something waits for MainConnection's next answer (AfterNextAnswer: a list to
    // show again once the server answers): they start now unless they run; the look that finds the server
    // brings the connection back, which runs what waits.
    void LookWhileAnswerAwaited();
    static constexpr int LookBackOff = 8;
    // Seconds between the program's looks now: LookSeconds, or longer after looks that failed (0 while the
    // program does not look).
    [[nodiscard]] int LookSecondsNow() const { return FLookTimer.isActive() ? FLookTimer.interval() / 1000 : 0; }
    // Seconds of silence after which the server ends MainConnection's session (at every open); a quiet
    // keep-alive every fifth of it keeps the session of a program that runs. Set before the form is made.
    static inline int IdleSeconds = 300;

    // Reports (Reports.cpp).
    void PrintStudentCard(TRgnObject* Sender);
    void PrintGroupSheet(TRgnObject* Sender);
    void ShowExamSheetDiscipline(TRgnObject* Sender);
    void PrintExamSheet(TRgnObject* Window); // OnOk of the discipline dialog

    [[nodiscard]] TRgnScreen& Screen() const { return *FScreen; }
    [[nodiscard]] host::HostWidget& Host() const { return *FHost; }
    // How often FormShow ran (once for the life of the form).
    [[nodiscard]] int FormShowRuns() const { return FFormShowRuns; }
    // The last steps of FormShow, which wait for the window's first paint: the connection string is
    // chosen and MainConnection opened. Runs once; tests that do not paint call it themselves.
    void FinishStartUp();
    [[nodiscard]] bool StartUpPending() const { return FStartUpPending; }
    // The work area the form is placed in; the primary screen's available area unless a test set one.
    void SetWorkArea(const QRect& Area) { FWorkArea = Area; }

    // Seconds the opens of MainConnection wait for the server before they give up (never longer than a
    // statement would, DatabaseTimeout).
    static constexpr int ConnectSeconds = 5;
    // Opens MainConnection again as the start-up did (closing what is left of it first), the login
    // window saying that it connects meanwhile and then how it went; right after a statement gave up on
    // the server the connect only looks for it (TReopenAfterLoss). True when it is open.
    bool ReopenMainConnection();

    // The designed client size, replaced at show time.
    static constexpr int DesignedWidth = 584;
    static constexpr int DesignedHeight = 400;

protected:
    void setVisible(bool Visible) override;
    void resizeEvent(QResizeEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void CentreLoginWindow();
    // Opens MainConnection; on failure tells the login window and writes the reason to standard error.
    // AfterLoss: a statement has just given up on the server (TReopenAfterLoss).
    void OpenMainConnection(bool AfterLoss = false);
    // The timers' looks: the server probed off this thread first; once it answers, MainConnection is
    // brought back and the pending finishes settled (LookForServer), or the idle session touched
    // (KeepSessionAlive). Neither runs under a box or a modal loop, nor inside a transaction.
    void LookForServer();
    void KeepSessionAlive();
    [[nodiscard]] bool MayLookNow() const;
    // Opens MainConnection again without a prompt when it is closed, and settles as the reconnect button
    // does (Asked: for a step of the student, see SettleUnknownFinishes). Only after a probe found the server.
    void BringBackQuietly(bool Asked);
    // Opens the connection the pending finishes are settled on, bounded as SettleUnknownFinishes says.
    bool OpenSettleConnection(bool Asked);
    // A look of the program failed once the server had answered: the next one later, each time later still.
    void PutOffLooks();
    // A look settled what it found: the looks go back to their pace.
    void LookedWell();
    // MainConnection's way back after a lost connection (see TADOConnection::SetOnConnectionLost),
    // installed with the main screen: the login window has its own way with a missing server.
    bool MainConnectionLost(TADOConnection& Conn);

    QString FIniFolder;
    QRect FWorkArea;
    host::HostWidget* FHost = nullptr; // a child widget: Qt's parent frees it, after FScreen
    std::unique_ptr<TRgnScreen> FScreen;
    int FFormShowRuns = 0;
    bool FStartUpPending = false; // FormShow ran, FinishStartUp has not
    bool FDiscardInput = false;   // the first open is running: input queued meanwhile is dropped
    // The input during which the user last gave up reconnecting (0: none).
    unsigned FGaveUpInput = 0;
    // Every call that waits for the database server runs through it while the form lives.
    std::shared_ptr<TWaitPointer> FWaitPointer;
    std::vector<std::unique_ptr<TFinishedAttempt>> FUnknownFinishes;
    bool FSettleQueued = false;
    bool FSettling = false;
    bool FQuitting = false; // the quit looks for itself: the timers' looks keep out
    TADOConnection FSettleConnection; // the pending finishes' own
    int FLookFailures = 0;            // looks failed in a row since the last that settled
    bool FLookPutOff = false;         // a look failed: nothing settles by itself before the next one
    QTimer FLookTimer;
    QTimer FKeepAliveTimer;
    std::unique_ptr<TServerProbe> FProbe;
};

} // namespace ortelan
