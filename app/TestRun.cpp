#include "TestRun.h"

#include "AppState.h"
#include "MainConfig.h"
#include "MainForm.h"
#include "OfflineResult.h"
#include "ServerProbe.h"
#include "Workspace.h"

#include "engine/kvr_objects.h"
#include "foundation/Plural.h"
#include "platform/data/ADODB.h"
#include "platform/system/Clock.h"
#include "platform/system/Dialogs.h"
#include "platform/system/IniFile.h"
#include "platform/system/SecretSettings.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/RgnCtrls.h"
#include "toolkit/ErrorText.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace ortelan {
namespace {

const QString kSendToCentre = QStringLiteral("\rОтправьте его, пожалуйста, по электронной почте в ЮЛК.");

// The client's own limit of attempts: the start refuses the next one.
constexpr int kLastTry = 3;

// The test window whose close question is open. A countdown that ends the attempt meanwhile takes the
// question away with it: no box outlives its test.
WeakRef<TKVRTestViewWnd> AskingToClose;

// Closes the window once; the link forgets it.
void Close(WeakRef<TRgnInfoWnd>& Wnd)
{
    if (TRgnInfoWnd* w = Wnd.get())
        w->Close();
    Wnd = nullptr;
}

// Closing the window before the end leaves the attempt without a result: nothing may finish it then,
// not even a countdown that runs out while the window waits for the release pass.
void DetachFinish(TKVRTestViewWnd& Wnd)
{
    if (TRgnButton* ok = Wnd.OkButton())
        ok->OnClick = nullptr;
    if (TKVRTest* test = Wnd.Test()) {
        test->OnTimeOut = nullptr;
        test->EnableTimer(false); // fires the handler just cleared: nothing
    }
}

// True while the attempt in Wnd runs: FinishTest has not yet taken the button's handler away.
bool AttemptRunning(const TKVRTestViewWnd& Wnd)
{
    const TRgnButton* ok = Wnd.OkButton();
    return ok && ok->OnClick;
}

// The close button of the test window. Closing a running attempt uses it up, so the student is asked
// first; meanwhile the countdown runs on, and an attempt that it finished stays open for review.
void CloseTestClick(const WeakRef<TKVRTestViewWnd>& Window)
{
    TKVRTestViewWnd* wnd = Window.get();
    if (!wnd)
        return;
    if (AttemptRunning(*wnd)) {
        AskingToClose = wnd;
        const int answer = Dialogs().MessageDlg(QStringLiteral("Прервать тестирование? Попытка будет засчитана."),
                                                TMsgDlgType::mtConfirmation, mbOK | mbCancel);
        AskingToClose = nullptr;
        if (answer != mrOk)
            return;
        wnd = Window.get();
        if (!wnd || !AttemptRunning(*wnd))
            return;
    }
    wnd->Close();
}

// A mark of the attempt's link: fills a row that staff left empty, else inserts one (a real mark already
// there refuses the insert). Throws what the database says.
void StoreMark(TADOConnection& Conn, const TFinishedAttempt& A)
{
    const bool AcadDif = A.AcadDif;
    TADOCommand fill(&Conn);
    TADOCommand insert(&Conn);
    if (AcadDif) {
        fill.SetCommandText(QStringLiteral(R"(
            UPDATE marks_ad
            SET mark=:mark
            WHERE id_account=:id_account AND id_test_to_ad=:id_ttad AND mark IS NULL)"));
        insert.SetCommandText(QStringLiteral(R"(
            INSERT INTO marks_ad(mark, id_account, id_test_to_ad)
            VALUES(:mark, :id_account, :id_ttad))"));
    } else {
        fill.SetCommandText(QStringLiteral(R"(
            UPDATE marks
            SET mark=:mark
            WHERE id_account=:id_account AND id_discipline_to=:id_discipline_to AND mark IS NULL)"));
        insert.SetCommandText(QStringLiteral(R"(
            INSERT INTO marks(mark, id_account, id_discipline_to)
            VALUES(:mark, :id_account, :id_discipline_to))"));
    }
    const QString link = AcadDif ? QStringLiteral("id_ttad") : QStringLiteral("id_discipline_to");
    for (TADOCommand* c : {&fill, &insert}) {
        c->Parameters.ParamByName(QStringLiteral("mark")).SetInteger(A.Mark);
        c->Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(A.AccountId);
        c->Parameters.ParamByName(link).SetInteger(A.MarkLinkId);
    }
    if (fill.Execute() == 0)
        insert.Execute();
}

void StoreAnswers(TADOConnection& Conn, int TryNum, const TFinishedAttempt& A)
{
    const bool AcadDif = A.AcadDif;
    const QString suffix = AcadDif ? QStringLiteral("_ad") : QString();
    TADOCommand command(&Conn);
    command.SetCommandText(AcadDif ? QStringLiteral(R"(
            INSERT INTO test_answers_from(id_answer, try_num, id_account, id_test_to_ad)
            VALUES(:id_answer, :try_num, :id_account, :id_test_to_ad))")
                                   : QStringLiteral(R"(
            INSERT INTO test_answers_from(id_answer, try_num, id_account, id_test_to)
            VALUES(:id_answer, :try_num, :id_account, :id_test_to))"));
    for (const int answer : A.Answers) {
        command.Parameters.ParamByName(QStringLiteral("id_answer")).SetInteger(answer);
        command.Parameters.ParamByName(QStringLiteral("try_num")).SetInteger(TryNum);
        command.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(A.AccountId);
        command.Parameters.ParamByName(QStringLiteral("id_test_to") + suffix).SetInteger(A.AnswerLinkId);
        command.Execute();
    }
}

// The number the attempt's answers are stored under: the one its row of the attempt log bears now, read
// with a lock, so a retake reset of another desk (which numbers the log rows and their answers 0) comes
// wholly before or wholly after the answers. An attempt given back meanwhile stores them as 0, with the
// sitting they belong to, never beside a new sitting's attempt of the same number. TryNum when the
// attempt's row is unknown.
int AttemptNumberNow(TADOConnection& Conn, int LogId, int TryNum)
{
    if (LogId <= 0)
        return TryNum;
    TADOQuery q(&Conn);
    q.SetSQL(QStringLiteral(R"(
            select try_num
            from log_test_passing
            where id=:id_log
            for update)"));
    SetInt(q.Parameters, QStringLiteral("id_log"), LogId);
    q.Open();
    return q.IsEmpty() ? TryNum : q.FieldByName(QStringLiteral("try_num"))->AsInteger();
}

// The account's last answer row so far: the rows above it that a finish finds later are that finish's own.
int LastAnswerRow(TADOConnection& Conn, int AccountId)
{
    TADOQuery q(&Conn);
    q.SetSQL(QStringLiteral(R"(
            select max(id) as id
            from test_answers_from
            where id_account=:id_account)"));
    SetInt(q.Parameters, QStringLiteral("id_account"), AccountId);
    q.Open();
    return q.FieldByName(QStringLiteral("id"))->AsInteger();
}

// The ids of the answer rows this transaction has just written for A under TryNum, above Before (the
// account's last row when it began): read before the COMMIT, they are the finish's own rows.
std::vector<int> WrittenAnswerRows(TADOConnection& Conn, const TFinishedAttempt& A, int TryNum, int Before)
{
    TADOQuery q(&Conn);
    q.SetSQL(A.AcadDif ? QStringLiteral(R"(
            select id
            from test_answers_from
            where id_account=:id_account and id>:id_before and id_test_to_ad=:id_link and try_num=:try_num
            order by id)")
                       : QStringLiteral(R"(
            select id
            from test_answers_from
            where id_account=:id_account and id>:id_before and id_test_to=:id_link and try_num=:try_num
            order by id)"));
    SetInt(q.Parameters, QStringLiteral("id_account"), A.AccountId);
    SetInt(q.Parameters, QStringLiteral("id_before"), Before);
    SetInt(q.Parameters, QStringLiteral("id_link"), A.AnswerLinkId);
    SetInt(q.Parameters, QStringLiteral("try_num"), TryNum);
    q.Open();
    std::vector<int> rows;
    for (; !q.Eof(); q.Next())
        rows.push_back(q.FieldByName(QStringLiteral("id"))->AsInteger());
    return rows;
}

// True when what A's last run sent is in the database: a COMMIT whose answer was lost went through. Asked
// of the finish's own rows only: its answer rows by their ids, each still of this account, link and
// ticked answer, under the number it was sent with (or 0: the attempts were given back since, which
// renumbers them); without answer rows, its mark row holding its mark. The answers and the mark are one
// transaction: rows of the answers found say the mark went with them, whatever staff did to it since.
// Rows of another attempt of the same test, of another desk or an earlier sitting, never count.
// False before a run sent anything.
bool SentStored(TADOConnection& Conn, const TFinishedAttempt& A)
{
    if (!A.Sent)
        return false;
    const TFinishedAttempt::TSent& sent = *A.Sent;
    if (!sent.AnswerRows.empty()) {
        const auto [low, high] = std::minmax_element(sent.AnswerRows.begin(), sent.AnswerRows.end());
        TADOQuery q(&Conn);
        q.SetSQL(A.AcadDif ? QStringLiteral(R"(
            select id, id_answer, try_num
            from test_answers_from
            where id_account=:id_account and id_test_to_ad=:id_link and id between :id_low and :id_high)")
                           : QStringLiteral(R"(
            select id, id_answer, try_num
            from test_answers_from
            where id_account=:id_account and id_test_to=:id_link and id between :id_low and :id_high)"));
        SetInt(q.Parameters, QStringLiteral("id_account"), A.AccountId);
        SetInt(q.Parameters, QStringLiteral("id_link"), A.AnswerLinkId);
        SetInt(q.Parameters, QStringLiteral("id_low"), *low);
        SetInt(q.Parameters, QStringLiteral("id_high"), *high);
        q.Open();
        const std::set<int> own(sent.AnswerRows.begin(), sent.AnswerRows.end());
        std::multiset<int> found;
        for (; !q.Eof(); q.Next()) {
            const int tryNum = q.FieldByName(QStringLiteral("try_num"))->AsInteger();
            if (own.count(q.FieldByName(QStringLiteral("id"))->AsInteger()) && (tryNum == sent.TryNum || tryNum == 0))
                found.insert(q.FieldByName(QStringLiteral("id_answer"))->AsInteger());
        }
        return found == std::multiset<int>(A.Answers.begin(), A.Answers.end());
    }
    if (!sent.Mark)
        return true; // the run had nothing to write
    TADOQuery q(&Conn);
    q.SetSQL(A.AcadDif ? QStringLiteral(R"(
            select mark
            from marks_ad
            where id_account=:id_account and id_test_to_ad=:id_link and mark=:mark)")
                       : QStringLiteral(R"(
            select mark
            from marks
            where id_account=:id_account and id_discipline_to=:id_link and mark=:mark)"));
    SetInt(q.Parameters, QStringLiteral("id_account"), A.AccountId);
    SetInt(q.Parameters, QStringLiteral("id_link"), A.MarkLinkId);
    SetInt(q.Parameters, QStringLiteral("mark"), A.Mark);
    q.Open();
    return !q.IsEmpty();
}

// Before a run of a finish sends anything: the session that runs it is named beside its offline file, so
// that a sign-in after the program was quit, killed or switched off mid-save ends that session before it
// asks whether the result is stored. A name that cannot be written goes to the error log.
void NameSessionBeside(const QString& Path, const TADOConnection& Conn)
{
    if (Path.isEmpty() || Conn.SessionLock().isEmpty())
        return;
    try {
        WriteOfflineSession(Path, Conn.SessionLock());
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("TForm1.FinishTest"), QString::fromUtf8(e.what()));
    }
}

// Where a finished attempt's result went. Unknown: the connection was lost after the COMMIT went out, and
// no session could look yet whether it was stored.
enum class TKept { Database, NoConnection, Refused, Unknown };

// A finished attempt's mark and ticked answers on their way into the database: together or not at all.
// What the runs learn (Sent, CommitUnknown) is kept in the attempt.
struct TFinishStore {
    TADOConnection& Conn;
    TFinishedAttempt& A;
    // The words for "Ошибка при сохранении оценки:\r" when the database refused the mark.
    std::optional<QString> MarkError;

    bool Stored(TADOConnection& C) const { return SentStored(C, A); }

    // Runs the transaction, again from the mark when the server ends it (a class finishing at once). Quiet:
    // a lost connection asks nobody and ends the run as NoConnection (Unknown when it was lost under the
    // COMMIT). A run after one whose COMMIT lost its answer first asks whether that one stored everything,
    // which only a connection opened again can tell: its open ended the session that sent the COMMIT.
    // Shows no box.
    TKept Run(bool Quiet)
    {
        std::optional<TADOConnection::TWithoutWayBack> plain;
        if (Quiet)
            plain.emplace(Conn);
        bool markFailed = false; // the failure that ended the transaction came from the mark
        try {
            // A run before this one whose COMMIT lost its answer may have stored everything.
            if (Stored(Conn))
                return TKept::Database;
            A.CommitUnknown = false;
            TTransactionOptions options;
            options.WasStored = [this](TADOConnection& C) { return Stored(C); };
            RunTransaction(
                Conn,
                [&](TADOConnection& C) {
                    A.Sent.reset();
                    NameSessionBeside(A.Path, C);
                    const int tryNum = AttemptNumberNow(C, A.LogId, A.TryNum);
                    const int before = LastAnswerRow(C, A.AccountId);
                    markFailed = A.Mark >= 3;
                    if (A.Mark >= 3)
                        StoreMark(C, A);
                    markFailed = false;
                    StoreAnswers(C, tryNum, A);
                    A.Sent = TFinishedAttempt::TSent{tryNum, WrittenAnswerRows(C, A, tryNum, before), A.Mark >= 3};
                },
                options);
            return TKept::Database;
        } catch (const std::exception& e) {
            if (IsCommitUnknown(e))
                A.CommitUnknown = true;
            // A COMMIT that may have landed is neither stored nor refused until a question has answered,
            // whatever kept the question from it (a lost server, a lock, a statement past its bound).
            if (A.CommitUnknown)
                return TKept::Unknown;
            if (IsLostConnection(e))
                return TKept::NoConnection;
            // A finish cannot be repeated: a server that kept ending it needs no words of its own here,
            // the offline file's message says what became of the answers.
            if (markFailed && !IsTransactionConflict(e))
                MarkError = ErrorTextOf(e);
            else
                AppendSysErrLog(QStringLiteral("TForm1.FinishTest"), QString::fromUtf8(e.what()));
            return TKept::Refused;
        }
    }
};

// The lists of the student's pages are made active again after a reconnection closed them.
void ReopenStudentLists()
{
    TWorkWnd* wnd = WorkWnd.get();
    if (!wnd)
        return;
    for (const auto& box : {wnd->SessionPositionsList, wnd->SessionFilesList, wnd->SessionTestsList,
                            wnd->DebtPositionsList, wnd->DebtFilesList, wnd->DebtTestsList}) {
        if (TKVRDBRecordListBox* b = box.get())
            if (TDataSet* data = b->List()->GetDataSet(); data && !data->Active())
                data->Open();
    }
}

void Reload(const WeakRef<TKVRDBRecordListBox>& Box)
{
    try {
        if (TKVRDBRecordListBox* b = Box.get())
            b->List()->Reload(true);
    } catch (...) {
        // The list shows what it showed.
    }
}

// The files and tests below Positions follow its current row: closed first, so that they never show
// another position's rows, then loaded for it; empty when no row is left. Lists that wait for the first
// click on a position keep waiting; a failed load leaves a list empty.
void FollowPosition(const WeakRef<TKVRDBRecordListBox>& Positions, const WeakRef<TKVRDBRecordListBox>& Files,
                    const WeakRef<TKVRDBRecordListBox>& Tests)
{
    TKVRDBRecordListBox* positions = Positions.get();
    TDataSet* data = positions ? positions->List()->GetDataSet() : nullptr;
    if (!data)
        return;
    QVariant id;
    try {
        if (!data->Active())
            data->Open();
        if (!data->IsEmpty())
            id = data->FieldByName(QStringLiteral("id"))->Value();
    } catch (...) {
        // No position to follow: the details are emptied below.
    }
    for (const auto& box : {Files, Tests}) {
        try {
            TKVRDBRecordListBox* b = box.get();
            auto* query = b ? dynamic_cast<TADOQuery*>(b->List()->GetDataSet()) : nullptr;
            if (!query || query->Parameters.Count() == 0 || query->Parameters[0].IsNull())
                continue;
            query->Close();
            query->Parameters[0].Value = id;
            if (id.isValid())
                query->Open();
        } catch (...) {
            // Left closed: an empty list.
        }
    }
}

// The student's lists after a result went into the database: the positions (and the academic difference
// for its test) reloaded, the files and tests below them following.
void ReloadStudentLists(bool AcadDif)
{
    if (TWorkWnd* work = WorkWnd.get()) {
        Reload(work->SessionPositionsList);
        Reload(work->DebtPositionsList);
        FollowStudentPositions();
        if (AcadDif)
            Reload(work->AcadDifList);
    }
}

// The offline file once the database holds its result, with the session named beside it; none (Path
// empty) is nothing to do.
void RemoveOfflineFile(const QString& Path)
{
    if (Path.isEmpty())
        return;
    if (QFile::exists(Path) && !QFile::remove(Path))
        AppendSysErrLog(QStringLiteral("TForm1.FinishTest"), QStringLiteral("cannot remove ") + Path);
    else if (!RemoveOfflineSession(Path))
        AppendSysErrLog(QStringLiteral("TForm1.FinishTest"), QStringLiteral("cannot remove ") + OfflineSessionPath(Path));
}

QString UnknownFinishText(const QString& Path)
{
    return QStringLiteral("Связь с сервером прервалась во время сохранения результата: сохранён ли он в БД, станет "
                          "известно, когда программа снова подключится к серверу.\r")
           + (Path.isEmpty() ? QStringLiteral("Ответы не удалось сохранить в файл.\r")
                             : QStringLiteral("Пока ответы сохранены в файл ") + Path + QStringLiteral(".\r"))
           + QStringLiteral("Не закрывайте программу: когда связь восстановится, она сообщит, сохранён ли результат.");
}

} // namespace

void FollowStudentPositions()
{
    if (TWorkWnd* wnd = WorkWnd.get()) {
        FollowPosition(wnd->SessionPositionsList, wnd->SessionFilesList, wnd->SessionTestsList);
        FollowPosition(wnd->DebtPositionsList, wnd->DebtFilesList, wnd->DebtTestsList);
    }
}

QString ErrorTextOf(const std::exception& E)
{
    return UserErrorText(E, QStringLiteral("TForm1.FinishTest"));
}

WeakRef<TRgnInfoWnd> ShowProgressWindow(TRgnScreen& Screen, int W, int H, const QString& Text)
{
    TRgnInfoWnd& wnd = Screen.Add<TRgnInfoWnd>(W, H, 8, 8, wkNormal);
    wnd.CenterOnScreen();
    wnd.SetText(Text);
    Screen.UpdateObject(&wnd);
    return WeakRef<TRgnInfoWnd>(&wnd);
}

QString LastTryFailedText()
{
    const QString phone = MainIni ? ReadCentrePhone(*MainIni) : kDefaultCentrePhone;
    return QStringLiteral("У Вас отрицательная оценка. Вы использовали все попытки.\r"
                          "Для пересдачи обратитесь в ЮЛК по тел. ")
           + phone + QLatin1Char('.');
}

QString AllTriesUsedText()
{
    const QString phone = MainIni ? ReadCentrePhone(*MainIni) : kDefaultCentrePhone;
    return QStringLiteral("Вы использовали все попытки. Обратитесь в ЮЛК по тел. ") + phone + QLatin1Char('.');
}

QString TestFinishedText(const QString& Time, int Score, int Mark, const QString& Info, TMarkKept MarkKept)
{
    const QString markLine =
        MarkKept == TMarkKept::NotStored ? QStringLiteral("Оценка не сохранена в БД: её выставят в ЮЛК по файлу с ответами.\r")
        : MarkKept == TMarkKept::Unknown ? QStringLiteral("Сохранена ли оценка в БД, станет известно, когда программа снова "
                                                          "подключится к серверу.\r")
                                         : QString();
    return QStringLiteral("Тестирование завершено в ") + Time + QStringLiteral(".\rВам удалось набрать ")
           + QString::number(Score) + PluralForm(Score, QStringLiteral(" балл; балла; баллов"))
           + QStringLiteral(" из 100 возможных") + QStringLiteral(", что эквивалентно оценке \"")
           + QString::number(Mark) + QStringLiteral("\".\r")
           + markLine
           + QStringLiteral("Можете посмотреть результаты тестирования.\r")
           + QStringLiteral("Для окончания просмотра закройте окно с тестом.\r\r")
           + QStringLiteral("Информация о пользователе: ") + Info;
}

void OpenTestRun(TForm1& Form, int TestId, int TryNum)
{
    TRgnScreen& screen = Form.Screen();
    // Held here until the load succeeds: a window that never reaches the screen dies with this pointer.
    ObjectPtr<TKVRTestViewWnd> wnd = Make<TKVRTestViewWnd>(860, 600, 8, 8, wkNormal);
    TestViewWnd = wnd.get();
    wnd->TryNum = TryNum;
    wnd->SetLeft((screen.Width() - 860) / 2);
    wnd->SetTop((screen.Height() - 600) / 2);
    wnd->SetCaption(QStringLiteral("Выполнение теста"));
    TKVRTest& test = *wnd->Test();
    test.SetTestMode(true);
    TRgnButton& ok = *wnd->OkButton();
    TRgnButton& cancel = *wnd->CancelButton();
    cancel.SetVisible(false);
    ok.SetCaption(QStringLiteral("Завершить тест"));
    ok.SetWidth(cancel.GetRight() - ok.Left());
    wnd->SetKind(wkModal);
    if (TRgnButton* close = wnd->CloseButton())
        close->OnClick = [window = WeakRef<TKVRTestViewWnd>(wnd.get())](TRgnObject*) { CloseTestClick(window); };
    wnd->OnClose = [](TRgnObject* Sender) {
        if (auto* w = dynamic_cast<TKVRTestViewWnd*>(Sender))
            DetachFinish(*w);
    };

    TRgnInfoWnd& wait = screen.Add<TRgnInfoWnd>(240, 80, 8, 8, wkNormal);
    wait.CenterOnScreen();
    wait.SetKind(wkModal);
    wait.SetText(QStringLiteral("Загрузка теста..."));
    screen.UpdateObject(&wait);
    // The wait window is modal: whatever happens below, it must not stay behind.
    struct CloseWait {
        WeakRef<TRgnInfoWnd> wait;
        ~CloseWait() { Close(wait); }
    } closeWait{WeakRef<TRgnInfoWnd>(&wait)};
    WeakRef<TRgnInfoWnd>& waitRef = closeWait.wait;

    if (GenerateVariants(Form.MainConnection, TestId, UserId) < 0) {
        CheckConnection(Form.MainConnection, true);
        ShowErrorMessage(
            QStringLiteral("Возникла ошибка при формировании набора вопросов.\n\rПопробуйте загрузить тест ещё раз."));
        Close(waitRef);
        return;
    }
    // A load that yields no question is a failed load as well: LoadTest says so.
    if (!LoadTest(test, Form.MainConnection, TestId, UserId, TryNum, true, &wnd->LogId)) {
        CheckConnection(Form.MainConnection, true);
        ShowErrorMessage(
            QStringLiteral("Возникла ошибка при загрузке вопросов.\n\rПопробуйте загрузить тест ещё раз."));
        Close(waitRef);
        return;
    }

    test.OnTimeOut = Handler(Form, &TForm1::FinishTest);
    ok.OnClick = Handler(Form, &TForm1::FinishTest);
    Close(waitRef);
    // The countdown was painted before the load set its time: it shows the full time from the start.
    test.Timer()->Paint();
    test.Paint();
    WeakRef<TKVRTestViewWnd> shown(wnd.get());
    screen.AddWindow(ObjectPtr<TRgnObject>(std::move(wnd)));
    screen.UpdateObject(&test);
    Dialogs().ShowMessage(QStringLiteral("Тест загружен.\rНажмите \"ОК\" для начала тестирования."));
    if (TKVRTestViewWnd* w = shown.get()) {
        w->Test()->EnableTimer(true);
        w->Paint();
        screen.UpdateObject(w->Test());
    }
}

void TForm1::FinishTest(TRgnObject*)
{
    TKVRTestViewWnd* wnd = TestViewWnd.get();
    if (!wnd || !wnd->Test())
        return;
    WeakRef<TKVRTestViewWnd> window(wnd);
    TKVRTest& test = *wnd->Test();
    const bool acadDif = CurAcadDifTestId >= 0;
    const int tryNum = wnd->TryNum;

    // Once per attempt: neither the countdown nor the button reaches here again. From now on the
    // ticks are the scored ones, for the review and its export.
    DetachFinish(*wnd);
    if (AskingToClose.get() == wnd) {
        // The countdown ran out under the question whether to break the attempt off: the question
        // goes, and its answer is no longer asked for.
        AskingToClose = nullptr;
        Dialogs().CloseOpenBox();
    }
    test.SetAnswersLocked(true);
    if (TRgnButton* exportButton = wnd->ExportButton())
        exportButton->SetVisible(true);

    const auto score = static_cast<int>(ComputeTestScore(test));
    const int mark = ScoreToMark(score);
    auto attempt = std::make_unique<TFinishedAttempt>();
    attempt->AccountId = UserId;
    attempt->AcadDif = acadDif;
    attempt->MarkLinkId = acadDif ? CurAcadDifTestId : CurPositionId;
    attempt->AnswerLinkId = acadDif ? CurAcadDifTestId : CurPositionTestId;
    attempt->Mark = mark;
    attempt->TryNum = tryNum;
    attempt->LogId = wnd->LogId;
    for (const TKVRAnswer* a : test.GetCheckedAnswers())
        attempt->Answers.push_back(a->AnswerId);
    TFinishStore store{MainConnection, *attempt, {}};

    TRgnScreen& screen = Screen();
    const QString saving = mark >= 3 ? QStringLiteral("Сохранение результата...") : QStringLiteral("Сохранение ответов...");
    // The result is kept before anything waits for the server or the student: the program may be killed
    // or the machine switched off while the server is slow to answer, or the student walk away from a
    // box. The offline file is written first and goes once the database is known to hold the result; the
    // session that sends it is named beside it meanwhile (NameSessionBeside).
    WeakRef<TRgnInfoWnd> info = ShowProgressWindow(screen, 240, 80, saving);
    QString path; // the offline file, empty when it could not be written
    QString fileFailure;
    try {
        path = WriteOfflineResult({attempt->AccountId, attempt->AnswerLinkId, acadDif, tryNum, attempt->Answers}, ResDir);
    } catch (const std::exception& e) {
        fileFailure = QString::fromUtf8(e.what());
    }
    attempt->Path = path;
    TKept kept = CheckConnection(MainConnection, false) ? store.Run(true) : TKept::NoConnection;
    if (kept == TKept::Database)
        RemoveOfflineFile(path);
    Close(info);

    if (mark < 3) {
        // Only an attempt before the last has attempts left to offer.
        Dialogs().ShowMessage(tryNum < kLastTry
                                  ? QStringLiteral("У Вас отрицательная оценка. Воспользуйтесь оставшимися попытками.")
                                  : LastTryFailedText());
    }
    if (kept == TKept::NoConnection || kept == TKept::Unknown) {
        // The student may bring the server back at the connection check's prompts: the result then goes
        // into the database after all (a COMMIT whose answer was lost is looked for first), and the file,
        // kept meanwhile, is not left for a second entry.
        info = ShowProgressWindow(screen, 240, 80, saving);
        if (CheckConnection(MainConnection, true)) {
            kept = store.Run(false);
            if (kept == TKept::Database)
                RemoveOfflineFile(path);
        }
    }
    if (kept == TKept::Refused || kept == TKept::NoConnection) {
        // Nothing of it can land any more: the file stays to be sent, with no session to end.
        RemoveOfflineSession(path);
    }
    if (kept != TKept::Database && !fileFailure.isEmpty())
        AppendSysErrLog(QStringLiteral("TForm1.FinishTest"), fileFailure);
    if (kept == TKept::Refused && store.MarkError)
        ShowErrorMessage(QStringLiteral("Ошибка при сохранении оценки:\r") + *store.MarkError);
    if (kept == TKept::Database) {
        try {
            ReopenStudentLists();
        } catch (...) {
            // The lists are reloaded below, each on its own.
        }
    } else if (kept == TKept::Unknown) {
        // Neither stored nor not: the file holds the answers until a session of the main connection has
        // looked (SettleUnknownFinishes), and nothing tells the student to send it meanwhile.
        FUnknownFinishes.push_back(std::move(attempt));
        // The program looks for the server by itself from now on, as the box promises.
        if (!FLookTimer.isActive())
            FLookTimer.start(std::max(1, LookSeconds) * 1000);
        ShowErrorMessage(UnknownFinishText(path));
    } else if (!path.isEmpty()) {
        ShowErrorMessage((kept == TKept::NoConnection ? QStringLiteral("Нет связи с БД. Ответы сохранены в файл ")
                                                      : QStringLiteral("Результат не удалось сохранить в БД. Ответы сохранены в файл "))
                         + path + kSendToCentre);
    } else {
        ShowErrorMessage(QStringLiteral("Ошибка при сохранении результата в файл."));
    }
    Close(info);

    const TMarkKept markKept = kept == TKept::Database || mark < 3 ? TMarkKept::Stored
                               : kept == TKept::Unknown           ? TMarkKept::Unknown
                                                                  : TMarkKept::NotStored;
    Dialogs().ShowMessage(
        TestFinishedText(Clock().Now().time().toString(QStringLiteral("H:mm:ss")), score, mark, UserInfo, markKept));

    // Without the database a reload would only empty the lists: they keep what they show until the
    // connection is back (Reconnect).
    if (kept != TKept::NoConnection && kept != TKept::Unknown)
        ReloadStudentLists(acadDif);

    if (TKVRTestViewWnd* w = window.get()) {
        if (TRgnButton* ok = w->OkButton())
            ok->SetVisible(false);
        if (TRgnButton* cancel = w->CancelButton()) {
            cancel->SetVisible(true);
            screen.UpdateObject(cancel);
        }
    }
}

void TForm1::SettleUnknownFinishes(bool Asked)
{
    FSettleQueued = false;
    // After a look that failed, the program settles by itself only when the next look is due.
    if (FSettling || FUnknownFinishes.empty() || (!Asked && FLookPutOff))
        return;
    // Not under a box or another modal loop: the handler below it may still be using the lists.
    if (ModalDepth() > 0) {
        FSettleQueued = true;
        QTimer::singleShot(200, this, [this, Asked] { SettleUnknownFinishes(Asked); });
        return;
    }
    // The session that sent a COMMIT of MainConnection is ended by its next open: not asked before.
    if (!MainConnection.Connected())
        return;
    FSettling = true;
    const struct Done {
        bool& Flag;
        ~Done() { Flag = false; }
    } done{FSettling};
    bool failed = !OpenSettleConnection(Asked);
    for (std::size_t i = 0; !failed && i < FUnknownFinishes.size();) {
        TFinishStore store{FSettleConnection, *FUnknownFinishes[i], {}};
        // Quiet: a server lost again leaves it (and what the run learnt) for the next time.
        const TKept kept = store.Run(true);
        if (kept == TKept::NoConnection || kept == TKept::Unknown) {
            failed = true;
            break;
        }
        const std::unique_ptr<TFinishedAttempt> settled = std::move(FUnknownFinishes[i]);
        FUnknownFinishes.erase(FUnknownFinishes.begin() + static_cast<std::ptrdiff_t>(i));
        if (kept == TKept::Database) {
            RemoveOfflineFile(settled->Path);
            {
                // What the program does by itself never brings the connection check's prompts: a list that
                // cannot be loaded again shows what it showed.
                std::optional<TADOConnection::TWithoutWayBack> quiet;
                if (!Asked)
                    quiet.emplace(MainConnection);
                // The lists show the mark before the student reads about it.
                try {
                    ReopenStudentLists();
                } catch (...) {
                    // Reloaded below, each on its own.
                }
                ReloadStudentLists(settled->AcadDif);
            }
            Dialogs().ShowMessage(
                QStringLiteral("Связь с сервером восстановлена: результат теста сохранён в БД.")
                + (settled->Path.isEmpty() ? QString() : QStringLiteral("\rФайл с ответами больше не нужен и удалён.")));
            continue;
        }
        if (store.MarkError)
            ShowErrorMessage(QStringLiteral("Ошибка при сохранении оценки:\r") + *store.MarkError);
        ShowErrorMessage(settled->Path.isEmpty()
                             ? QStringLiteral("Ошибка при сохранении результата в файл.")
                             : QStringLiteral("Результат не удалось сохранить в БД. Ответы сохранены в файл ")
                                   + settled->Path + kSendToCentre);
    }
    // A session left open would only wait for the next settle; one lost is ended by the next open.
    FSettleConnection.Close();
    if (!failed)
        LookedWell();
    else if (!Asked)
        PutOffLooks();
}

bool TForm1::OpenSettleConnection(bool Asked)
{
    // The program's own settle waits for the server no longer than a look at it; a student's step waits as
    // the student's statements do.
    const int bound = Asked ? DatabaseTimeout() : TServerProbe::Seconds;
    FSettleConnection.Close();
    FSettleConnection.SetConnectionString(DBConnectionString);
    FSettleConnection.SetConnectionTimeout(Asked ? std::min(ConnectSeconds, bound) : bound);
    FSettleConnection.SetCommandTimeout(bound);
    FSettleConnection.SetIdleLimit(IdleSeconds);
    try {
        const TSecretSettings& s = SecretSettings();
        FSettleConnection.Open(s.DbUserName, s.DbPassword);
        return FSettleConnection.Connected();
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("TForm1.SettleUnknownFinishes"), WithoutSecrets(QString::fromUtf8(e.what())));
        FSettleConnection.Close();
        return false;
    }
}

bool TForm1::SettleBeforeStep()
{
    if (FUnknownFinishes.empty())
        return true;
    SettleUnknownFinishes(true);
    if (FUnknownFinishes.empty())
        return true;
    // The server was lost again under the question, or did not answer it: the step waits for the answer.
    ShowErrorMessage(QStringLiteral("Сохранён ли результат предыдущего теста в БД, пока не известно: сервер не "
                                    "ответил.\rПопробуйте ещё раз немного позже."));
    return false;
}

bool TForm1::LeavePendingFinishes(bool& ServerAnswered)
{
    FQuitting = true;
    ServerAnswered = FProbe->Look(DBConnectionString, TServerProbe::Seconds);
    if (ServerAnswered)
        BringBackQuietly(true);
    if (FUnknownFinishes.empty())
        return true;
    if (Dialogs().MessageDlg(QStringLiteral("Сохранён ли результат теста в БД, пока не известно: сервер не отвечает.\r"
                                            "Выйти из программы всё равно?"),
                             TMsgDlgType::mtConfirmation, mbOK | mbCancel)
        != mrOk) {
        FQuitting = false;
        return false;
    }
    for (const std::unique_ptr<TFinishedAttempt>& a : FUnknownFinishes)
        if (!a->Path.isEmpty())
            ShowErrorMessage(QStringLiteral("Сохранён ли результат теста в БД, неизвестно. Ответы сохранены в файл ")
                             + a->Path + kSendToCentre);
    return true;
}

void TForm1::QueueSettleUnknownFinishes()
{
    // After a look that failed, the next look settles: a reconnection meanwhile (a list reloaded, the
    // session kept alive) does not run it again at once.
    if (FUnknownFinishes.empty() || FSettleQueued || FLookPutOff)
        return;
    FSettleQueued = true;
    // After the input that brought the server back: its own statements finish first.
    QTimer::singleShot(0, this, [this] { SettleUnknownFinishes(); });
}

TKeptOfflineResults RemoveStoredOfflineResults(TADOConnection& Conn, int AccountId, const QString& Folder)
{
    TKeptOfflineResults kept;
    const QDir dir(Folder);
    const QStringList names =
        dir.entryList({QString::number(AccountId) + QStringLiteral("_*.kvrres")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        try {
            const std::optional<TOfflineResult> result = ReadOfflineResult(path);
            if (!result || result->AccountId != AccountId || result->AnswerIds.empty())
                continue;
            // The session that sent the finish may still hold its COMMIT on the way: it is ended first, so
            // that what the database answers below stays true. One that cannot be ended leaves the answer
            // for the next sign-in.
            bool ended = false;
            try {
                ended = Conn.EndSessionHolding(ReadOfflineSession(path));
            } catch (const std::exception& e) {
                AppendSysErrLog(QStringLiteral("TForm1.BuildMainScreen"),
                                WithoutSecrets(QString::fromUtf8(e.what())));
            }
            if (!ended) {
                kept.Unknown << path;
                continue;
            }
            // Under the file's attempt number, or 0: giving the attempts back for a retake renumbers them.
            TADOQuery q(&Conn);
            q.SetSQL(result->AcadDif ? QStringLiteral(R"(
                select id_answer
                from test_answers_from
                where id_account=:id_account and id_test_to_ad=:id_link and (try_num=:try_num or try_num=0))")
                                     : QStringLiteral(R"(
                select id_answer
                from test_answers_from
                where id_account=:id_account and id_test_to=:id_link and (try_num=:try_num or try_num=0))"));
            SetInt(q.Parameters, QStringLiteral("id_account"), AccountId);
            SetInt(q.Parameters, QStringLiteral("id_link"), result->LinkId);
            SetInt(q.Parameters, QStringLiteral("try_num"), result->TryNum);
            q.Open();
            std::multiset<int> held;
            for (; !q.Eof(); q.Next())
                held.insert(q.FieldByName(QStringLiteral("id_answer"))->AsInteger());
            // Every ticked answer of the file is there, each as often as the file names it.
            std::multiset<int> ticked(result->AnswerIds.begin(), result->AnswerIds.end());
            if (std::includes(held.begin(), held.end(), ticked.begin(), ticked.end())) {
                RemoveOfflineFile(path);
            } else {
                // Its session is gone: nothing of it can land any more.
                RemoveOfflineSession(path);
                kept.Unsent << path;
            }
        } catch (const std::exception& e) {
            // The file stays; the database is asked again at the next sign-in.
            AppendSysErrLog(QStringLiteral("TForm1.BuildMainScreen"), WithoutSecrets(QString::fromUtf8(e.what())));
            return kept;
        }
    }
    return kept;
}

QString UnsentOfflineResultsText(const QStringList& Paths)
{
    if (Paths.size() == 1)
        return QStringLiteral("Результат теста не сохранён в БД. Ответы сохранены в файл ") + Paths.front()
               + kSendToCentre;
    return QStringLiteral("Результаты тестов не сохранены в БД. Ответы сохранены в файлы:\r") + Paths.join(QLatin1Char('\r'))
           + QStringLiteral("\rОтправьте их, пожалуйста, по электронной почте в ЮЛК.");
}

QString UnknownOfflineResultsText(const QStringList& Paths)
{
    if (Paths.size() == 1)
        return QStringLiteral("Сохранён ли результат теста в БД, пока не известно. Ответы сохранены в файл ")
               + Paths.front() + QStringLiteral(".\rПрограмма проверит это при следующем входе.");
    return QStringLiteral("Сохранены ли результаты тестов в БД, пока не известно. Ответы сохранены в файлы:\r")
           + Paths.join(QLatin1Char('\r')) + QStringLiteral("\rПрограмма проверит это при следующем входе.");
}

} // namespace ortelan
