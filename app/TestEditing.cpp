// The edit-test window with the test's settings and its current questions, the add- and edit-question
// windows and the deletion of a question. Everything the windows change runs in the transaction of the
// edit-test window's own connection: OK commits it, Cancel (or the window's close button) rolls it back.
// A step that fails (a row someone else holds past the lock wait) leaves nothing of itself behind and the
// window open with what it still holds. The window holds the test's edit lock, and its OK stores the
// settings only over the row it loaded: one changed or deleted meanwhile is left as it is, and the user
// is told. A session found lost (by the keep-alive, a step or OK) is told at once: the window carries its
// work over to a new session, runs the step or OK again there, and names what another user's changes
// meanwhile left out; a server that does not come back leaves the work in the open window, which looks
// for the server by itself and carries the work over once it answers. A save whose answer was lost closes
// the window as saved only when the window holds nothing newer than what it stored and the user asked for
// nothing more in it. A question window stays in front of its test window, and a question not stored is
// closed away neither by the test's "Сохранить" nor, without asking, by its own window's Cancel.
#include "AppState.h"
#include "EditTestWnd.h"
#include "InputChecks.h"
#include "MainForm.h"
#include "QuestionWnd.h"
#include "StaffForm.h"
#include "TestsPage.h"
#include "Workspace.h"

#include "engine/kvr_objects.h"
#include "platform/data/DbError.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/ErrorText.h"
#include "toolkit/RgnCtrls.h"

#include <climits>
#include <functional>
#include <optional>

namespace ortelan {
namespace {

// What became of the window's work once its lost session was found, as the user is told at once.
const QString kInterrupted = QStringLiteral("Связь с сервером прерывалась, пока тест был открыт для изменения.\r");
const QString kRenewedText =
    kInterrupted + QStringLiteral("Соединение восстановлено, изменения теста и его вопросов не потеряны.");
const QString kPartlyKeptText =
    kInterrupted + QStringLiteral("Соединение восстановлено, но за это время тест изменил другой пользователь, и "
                                  "из изменений этого окна не перенесены:\r%1.\rОстальные изменения теста и его "
                                  "вопросов не потеряны.");
const QString kTakenText =
    kInterrupted + QStringLiteral("За это время тест открыл для изменения другой пользователь; изменения теста и его "
                                  "вопросов остаются в окне.\rПовторите попытку, когда он закроет окно изменения "
                                  "теста.");
const QString kLostDeletedText = kInterrupted + QStringLiteral("За это время тест удалён другим пользователем.\r"
                                                               "Изменения теста и его вопросов не сохранены.");
const QString kNoServerText = QStringLiteral(
    "Связь с сервером потеряна, пока тест был открыт для изменения.\rИзменения теста и его вопросов остаются в "
    "окне: повторите попытку, когда связь восстановится.");
// A "Сохранить" whose COMMIT lost its answer: the window learns whether it was stored on its next session.
const QString kSaveInterrupted = QStringLiteral("Связь с сервером прервалась во время сохранения теста.\r");
const QString kUnknownSaveText =
    kSaveInterrupted + QStringLiteral("Сохранены ли изменения теста и его вопросов, станет известно, когда связь "
                                      "восстановится; до тех пор они остаются в окне.\rКогда связь восстановится, "
                                      "программа сама проверит это и сообщит; если они не сохранены, их можно будет "
                                      "сохранить кнопкой \"Сохранить\".");
const QString kStoredMeanwhileText =
    kSaveInterrupted + QStringLiteral("Соединение восстановлено: изменения теста и его вопросов сохранены.");
// Found stored while the window holds what the user changed since (with kSaveThemText unless a save of
// the window stores it right after), or found not stored; Cancel while it is not known.
const QString kStoredEarlierText =
    kSaveInterrupted + QStringLiteral("Соединение восстановлено: изменения теста и его вопросов, сделанные до "
                                      "обрыва, сохранены, а сделанные после него не потеряны.");
const QString kSaveThemText = QStringLiteral("\rЧтобы сохранить их, нажмите \"Сохранить\".");
const QString kFoundNotStoredText =
    kSaveInterrupted + QStringLiteral("Соединение восстановлено: изменения теста и его вопросов не сохранены, они "
                                      "остаются в окне.");
const QString kCancelUnknownText =
    kSaveInterrupted + QStringLiteral("Сохранены ли изменения теста и его вопросов, ещё не известно: они могли "
                                      "сохраниться. Список тестов покажет это, когда связь восстановится.\rЗакрыть "
                                      "окно, не дожидаясь связи?");
const QString kRenewFailedText =
    kInterrupted + QStringLiteral("Ошибка при переносе изменений теста и его вопросов на новое соединение:\r%1\r"
                                  "Изменения остаются в окне: повторите попытку позже.");
// The test's "Сохранить" while a question window holds a question that its own "Сохранить" has not stored.
const QString kQuestionChangedInWindowText = QStringLiteral(
    "Изменения вопроса в открытом окне не сохранены.\rНичего не сохранено: сохраните вопрос или закройте его окно, "
    "затем нажмите \"Сохранить\" снова.");
const QString kQuestionInWordInWindowText = QStringLiteral(
    "Вопрос в открытом окне правится в Word, изменения из Word не приняты.\rНичего не сохранено: примите их и "
    "сохраните вопрос или закройте его окно, затем нажмите \"Сохранить\" снова.");
// The test's edit lock still held by the session of the user's own window of it, closed while its save's
// answer was lost, which could not be ended yet.
const QString kOwnEarlierWindowText = QStringLiteral(
    "Тест ещё занят вашим прежним окном изменения этого теста, закрытым, когда не было известно, сохранён ли тест."
    "\rПовторите попытку немного позже.");
const QString kQuestionChangedText =
    QStringLiteral("Вопрос изменён или удалён другим пользователем, пока окно было открыто.\rНичего не сохранено.");
const QString kBusyText = QStringLiteral(
    "тест сейчас изменяется в другом окне или другим пользователем.\rНичего не сохранено, окно осталось открытым: "
    "повторите попытку позже.");
const QString kTestGoneText = QStringLiteral("Тест не найден: он удалён другим пользователем.");
const QString kSettingsChangedText = QStringLiteral(
    "Настройки теста изменены другим пользователем, пока окно было открыто.\rНичего не сохранено. Показать в окне "
    "сохранённые настройки?");

// The stored settings of test TestId on Conn; none when the test is gone. ForUpdate locks the row for
// the rest of Conn's transaction.
std::optional<TTestSettings> ReadTestSettings(TADOConnection& Conn, int TestId, bool ForUpdate)
{
    TADOQuery q(&Conn);
    q.SetSQL(ForUpdate ? QStringLiteral(R"(
                             select test_name, test_note, qcount, test_time, id_discipline
                             from tests
                             where id=:id
                             for update)")
                       : QStringLiteral(R"(
                             select test_name, test_note, qcount, test_time, id_discipline
                             from tests
                             where id=:id)"));
    q.Parameters.ParamByName(QStringLiteral("id")).SetInteger(TestId);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    return TTestSettings{q.FieldByName(QStringLiteral("test_name"))->AsString(),
                         q.FieldByName(QStringLiteral("test_note"))->AsString(),
                         q.FieldByName(QStringLiteral("qcount"))->AsInteger(),
                         q.FieldByName(QStringLiteral("test_time"))->AsInteger(),
                         q.FieldByName(QStringLiteral("id_discipline"))->AsInteger()};
}

// Shows Settings in the window's settings panel and discipline combo.
void ShowSettings(TEditTestWnd& Wnd, const TTestSettings& Settings)
{
    if (auto* combo = dynamic_cast<TRgnComboBox*>(Wnd.FindObject(QStringLiteral("CBDis"))))
        combo->SetValue(Settings.DisciplineId);
    if (auto* panel = dynamic_cast<TKVRTestConfigPanel*>(Wnd.FindObject(QStringLiteral("ConfigPnl")))) {
        panel->SetTestName(Settings.Name);
        panel->SetTestNote(Settings.Note);
        panel->SetQuestionCount(Settings.QuestionCount);
        panel->SetTestTime(Settings.Minutes);
        panel->Paint();
    }
}

template <class W>
W* WindowOf(TRgnObject* Sender)
{
    if (auto* w = dynamic_cast<W*>(Sender))
        return w;
    return dynamic_cast<W*>(Sender ? Sender->GetParentWindow() : nullptr);
}

QString ErrorText(const std::exception& e)
{
    return UserErrorText(e, QStringLiteral("TEditTestWnd"));
}

// The question list again: on the question SelectId when it is given, else on the row number it had.
void ReloadQuestions(TEditTestWnd& Wnd, int SelectId = 0)
{
    TRgnScreen* screen = Wnd.GetScreen();
    TRgnDBRecordList* list = Wnd.QuestionsList();
    if (!screen || !list)
        return;
    if (SelectId > 0) {
        ReloadList(*screen, Wnd.QuestionsBox(), QStringLiteral("id"), SelectId);
        return;
    }
    list->Reload(true);
    screen->UpdateObject(Wnd.QuestionsBox());
}

// What the user is told about a failed statement of a window's transaction. A lock wait that ran out
// means that someone else is changing the same rows.
QString FailureText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const EDatabaseError*>(&e); db && db->NativeError() == 1205) {
        AppendSysErrLog(QStringLiteral("TEditTestWnd"),
                        QStringLiteral("[%1/%2] %3").arg(db->SQLState()).arg(db->NativeError()).arg(db->Message()));
        return kBusyText;
    }
    return ErrorText(e);
}

// E ended the window's transaction: the session was lost under it, or the server rolled it back whole as
// a deadlock victim.
bool EndsTransaction(const std::exception& E)
{
    const auto* db = dynamic_cast<const EDatabaseError*>(&E);
    return IsLostConnection(E) || (db && db->NativeError() == 1213);
}

// The id of the question the window's list has selected; 0 when none.
int SelectedQuestion(TEditTestWnd& Wnd)
{
    TRgnDBRecordList* list = Wnd.QuestionsList();
    TDataSet* row = list ? SelectedRecord(*list) : nullptr;
    return row ? row->FieldByName(QStringLiteral("id"))->AsInteger() : 0;
}

// The tests list again, on the test SelectId.
void ReloadTests(TRgnScreen& Screen, int SelectId)
{
    ReloadList(Screen, TestsListBox(), QStringLiteral("id"), SelectId);
}

// Wnd's work is stored: the window and its question windows close, the test's edit lock is given back and
// the tests list shows the test as stored.
void CloseAsSaved(TEditTestWnd& Wnd)
{
    const int testId = Wnd.TestId;
    TRgnScreen* screen = Wnd.GetScreen();
    Wnd.CloseQuestionWnds();
    Wnd.FinishEditing();
    if (screen)
        ReloadTests(*screen, testId);
    Wnd.Close();
}

// Who asked for a renewal: a step the user asked for in the window (a question's add, opening, save or
// deletion), which goes on in the window whatever a lost save stored; the keep-alive; the window's own
// "Сохранить", which stores the work right after (SaveAfterUnknown: pressed again after the user was told
// that an earlier save's answer was lost, whose fate it tells in that save's words); or the window's look
// for the server after the user gave it up, which has no prompts and says nothing while the server is gone.
enum class TAsker { Step, KeepAlive, Save, SaveAfterUnknown, Look };

// Tells the user what became of Wnd's work on its new session (R) and shows the question list again. A
// COMMIT found stored closes the window as saved.
void TellRenewal(TEditTestWnd& Wnd, const TRenewal& R, TAsker Asker)
{
    // What the window holds is stored by the save under way; otherwise it waits for the user's.
    const QString saveThem = Asker == TAsker::Save || Asker == TAsker::SaveAfterUnknown ? QString() : kSaveThemText;
    switch (R.Outcome) {
    case TRenewal::Running:
        return;
    case TRenewal::Stored:
        CloseAsSaved(Wnd);
        Dialogs().ShowMessage(kStoredMeanwhileText);
        return;
    case TRenewal::StoredEarlier:
    case TRenewal::StoredGoesOn:
        if (TRgnScreen* screen = Wnd.GetScreen())
            ReloadTests(*screen, Wnd.TestId);
        ReloadQuestions(Wnd, SelectedQuestion(Wnd));
        Dialogs().ShowMessage(R.Outcome == TRenewal::StoredGoesOn ? kStoredMeanwhileText
                                                                  : kStoredEarlierText + saveThem);
        return;
    case TRenewal::Kept: {
        const int selected = SelectedQuestion(Wnd);
        const auto renamed = R.NewIds.find(selected);
        ReloadQuestions(Wnd, renamed == R.NewIds.end() ? selected : renamed->second);
        // A transaction the server ended on a connection that still serves lost nothing worth a word.
        if (!R.NotKept.isEmpty())
            Dialogs().ShowMessage(kPartlyKeptText.arg(R.NotKept.join(QStringLiteral(";\r"))));
        // A save that lost its answer under this very press and is stored again at once says nothing of it.
        else if (R.FoundNotStored && Asker != TAsker::Save)
            Dialogs().ShowMessage(kFoundNotStoredText + saveThem);
        else if (R.Reconnected)
            Dialogs().ShowMessage(kRenewedText);
        return;
    }
    case TRenewal::NoServer:
        // The prompts have said it; a look that found the server gone again says nothing.
        if (Asker != TAsker::Look)
            Dialogs().ShowMessage(Wnd.CommitUnknown() ? kUnknownSaveText : kNoServerText);
        return;
    case TRenewal::Taken:
        Dialogs().ShowMessage(kTakenText);
        return;
    case TRenewal::Deleted:
        Dialogs().ShowMessage(kLostDeletedText);
        return;
    case TRenewal::Failed:
        ShowErrorMessage(kRenewFailedText.arg(R.Error));
        return;
    }
}

// Wnd's session was found lost: its work goes over to a new session (TEditTestWnd::Renew) and the user is
// told at once what became of it.
TRenewal RenewEditing(TEditTestWnd& Wnd, TAsker Asker = TAsker::Step)
{
    const TRenewal renewal = Wnd.Renew(Asker == TAsker::Look, Asker == TAsker::Step);
    TellRenewal(Wnd, renewal, Asker);
    return renewal;
}

// The window holds its work on a live session again (its own, or over what a lost save stored).
bool GoesOn(const TRenewal& R)
{
    return R.Outcome == TRenewal::Kept || R.Outcome == TRenewal::StoredEarlier || R.Outcome == TRenewal::StoredGoesOn;
}

// After Wnd's session was found lost: true when a new one holds the window's work now (the user told);
// Ids, question ids the caller holds, then follow their new ids.
bool GoesOnRenewed(TEditTestWnd& Wnd, std::initializer_list<int*> Ids)
{
    const TRenewal renewal = RenewEditing(Wnd);
    if (!GoesOn(renewal))
        return false;
    for (int* id : Ids)
        if (const auto it = renewal.NewIds.find(*id); it != renewal.NewIds.end())
            *id = it->second;
    return true;
}

// Wnd's session still holds its transaction, or a new one holds the window's work now (GoesOnRenewed);
// false when the window cannot go on at the moment.
bool CheckAlive(TEditTestWnd& Wnd, std::initializer_list<int*> Ids = {})
{
    return Wnd.Session().Alive() || GoesOnRenewed(Wnd, Ids);
}

// Runs Step in a savepoint of Wnd's transaction: a step that fails is taken back whole, the rest of the
// window's changes stay pending, and the user is told with Prefix before the reason. A step that loses
// the transaction (a session lost under it, a deadlock) runs once more on the new session that carried
// the window's work over; Ids, the question ids Step uses, follow their new ids.
template <class F>
bool RunStep(TEditTestWnd& Wnd, const QString& Prefix, F Step, std::initializer_list<int*> Ids = {})
{
    for (bool once = true;; once = false) {
        TADOConnection& conn = Wnd.Conn();
        try {
            conn.Execute(QStringLiteral(R"(
                SAVEPOINT edit_step)"));
            Step();
            return true;
        } catch (const std::exception& e) {
            if (once && EndsTransaction(e)) {
                Wnd.Session().MarkLost();
                if (!GoesOnRenewed(Wnd, Ids))
                    return false;
                continue;
            }
            const QString reason = FailureText(e);
            try {
                conn.Execute(QStringLiteral(R"(
                    ROLLBACK TO SAVEPOINT edit_step)"));
            } catch (const std::exception& again) {
                // The transaction itself is gone: the next step or OK carries the work over first.
                AppendSysErrLog(QStringLiteral("TEditTestWnd"), WithoutSecrets(QString::fromUtf8(again.what())));
                Wnd.Session().MarkLost();
            }
            ShowErrorMessage(Prefix + reason);
            return false;
        }
    }
}

// The window's OK button reads Caption and is 32 pixels wider, its left edge 32 further left.
void WidenOk(TKVRWindow& Wnd, const QString& Caption)
{
    TRgnButton& ok = *Wnd.OkButton();
    ok.SetCaption(Caption);
    ok.SetWidth(ok.Width() + 32);
    ok.SetLeft(ok.Left() - 32);
    ok.Paint();
}

// A question window of the edit-test window Owner, not yet on the screen.
ObjectPtr<TQuestionWnd> MakeQuestionWnd(TForm1& Form, TEditTestWnd& Owner, const QString& Caption)
{
    ObjectPtr<TQuestionWnd> wnd = Make<TQuestionWnd>(640, 400, 8, 8, wkNormal);
    wnd->SetCaption(Caption);
    wnd->SetEditTestWnd(&Owner);
    wnd->WordEditButton()->OnClick = Handler(Form, &TForm1::ExportQuestionToWord);
    return wnd;
}

// Centred on the screen, or, where another question window stands already, moved on by a caption band down
// and to the right, so that every one of them shows.
void PlaceQuestionWnd(TRgnScreen& Screen, TQuestionWnd& Wnd)
{
    constexpr int kStep = 32;
    Wnd.CenterOnScreen();
    const auto taken = [&](int Left, int Top) {
        for (const ObjectPtr<TRgnObject>& w : Screen.GetWindows())
            if (auto* other = dynamic_cast<TQuestionWnd*>(w.get());
                other && other != &Wnd && other->Left() == Left && other->Top() == Top)
                return true;
        return false;
    };
    int left = Wnd.Left();
    int top = Wnd.Top();
    while (taken(left, top) && left + kStep + Wnd.Width() <= Screen.Width()
           && top + kStep + Wnd.Height() <= Screen.Height()) {
        left += kStep;
        top += kStep;
    }
    Wnd.SetLeft(left);
    Wnd.SetTop(top);
}

TQuestionWnd& ShowQuestionWnd(TRgnScreen& Screen, TEditTestWnd& Owner, ObjectPtr<TQuestionWnd> Wnd)
{
    TQuestionWnd& ref = *Wnd;
    Owner.AddQuestionWnd(&ref);
    Screen.AddWindow(ObjectPtr<TRgnObject>(std::move(Wnd)));
    PlaceQuestionWnd(Screen, ref);
    ref.Question()->Paint();
    ref.MarkShown();
    Screen.UpdateObject(&ref);
    return ref;
}

// A question is stored only with a text and at least one answer; Owner's window stays open otherwise.
bool QuestionRefused(TEditTestWnd& Owner, TQuestionWnd& Wnd)
{
    const auto filled = [](const TRgnTextBlock* Text) {
        return Text && (!Text->Text.trimmed().isEmpty() || Text->PictureCount() > 0);
    };
    const TKVRQuestion& q = *Wnd.Question();
    bool answered = false;
    for (const TKVRAnswer* a : q.GetAnswerList())
        answered = answered || filled(a->TextBlock());
    TInputChecks checks(Owner.Conn());
    checks.Expect(filled(q.TextBlock()), QStringLiteral("У вопроса нет текста."))
        .Expect(answered, QStringLiteral("У вопроса нет ни одного ответа."));
    return checks.Refuse(&Wnd);
}

// "Сохранить" of a question window (Sender): the question stored in its edit-test window's transaction
// (Replaces: as a new release of the question it shows, which must still be current; else as a new
// question) and in the window's journal, the list on it and the window closed; a refused or failed save
// keeps the window open.
void SaveQuestionOf(TRgnObject* Sender, bool Replaces)
{
    auto* wnd = dynamic_cast<TQuestionWnd*>(Sender);
    if (!wnd)
        return;
    TEditTestWnd* owner = wnd->EditTestWnd();
    if (!owner) {
        wnd->Close();
        return;
    }
    // A save whose answer was lost, found stored meanwhile, leaves this window open with its question.
    wnd->Saving = true;
    const struct Saved {
        WeakRef<TQuestionWnd> Wnd;
        ~Saved()
        {
            if (TQuestionWnd* w = Wnd.get())
                w->Saving = false;
        }
    } saved{wnd};
    if (QuestionRefused(*owner, *wnd) || !CheckAlive(*owner))
        return;
    int id = 0;
    int replaced = -1;
    bool gone = false;
    TQuestionRows rows;
    if (!RunStep(*owner, QStringLiteral("Ошибка при сохранении вопроса: "), [&] {
            // Read at each run: a question carried over to a new session has a new id there.
            replaced = Replaces ? wnd->Question()->QuestionId : -1;
            gone = replaced != -1 && !IsCurrentQuestion(owner->Conn(), owner->TestId, replaced);
            if (gone)
                return;
            rows = QuestionRowsOf(*wnd->Question());
            id = SaveQuestion(rows, owner->Conn(), owner->TestId, replaced);
        }))
        return;
    if (gone) {
        Dialogs().ShowMessage(kQuestionChangedText);
        return;
    }
    owner->Journal().Stored(std::move(rows), id, replaced);
    ReloadQuestions(*owner, id);
    wnd->Close();
}

// The session of an edit-test window closed while its save's answer was lost: it looks for the server by
// itself; once the server answers, the session is opened once more, which ends the lost one on the server
// (what it was sent lands before that or never), and the tests list shows what the database holds. Freed
// then, or with the form.
class TLostSaveWatch final : public QObject {
public:
    TLostSaveWatch(TForm1& Form, std::shared_ptr<TEditTestSession> Session, int TestId)
        : QObject(&Form), FForm(Form), FSession(std::move(Session)), FTestId(TestId)
    {
        FSession->OnServerBack = [this] {
            if (!End())
                FSession->KeepLooking();
        };
        FSession->KeepLooking();
    }
    [[nodiscard]] int TestId() const { return FTestId; }
    // Ends the lost session now, without prompts (TEditTestSession::EndLostSession); the tests list then
    // shows what the database holds. True once ended; false while the server does not answer.
    bool End()
    {
        if (FEnded)
            return true;
        if (!FSession->EndLostSession())
            return false;
        FEnded = true;
        FSession->StopLooking();
        FSession->OnServerBack = nullptr;
        deleteLater();
        try {
            ReloadTests(FForm.Screen(), FTestId);
        } catch (const std::exception& e) {
            AppendSysErrLog(QStringLiteral("TEditTestWnd"), WithoutSecrets(QString::fromUtf8(e.what())));
        }
        return true;
    }
    ~TLostSaveWatch() override
    {
        FSession->StopLooking();
        FSession->OnServerBack = nullptr;
    }
    TLostSaveWatch(const TLostSaveWatch&) = delete;
    TLostSaveWatch& operator=(const TLostSaveWatch&) = delete;

private:
    TForm1& FForm;
    std::shared_ptr<TEditTestSession> FSession;
    int FTestId = 0;
    bool FEnded = false;
};

// The sessions of the test's windows closed while their save's answer was lost, that still wait for the
// server, are the user's own: ended now, so that they hold the test's edit lock no longer. False when one
// could not be ended (the server does not answer it).
bool EndEarlierSessions(TForm1& Form, int TestId)
{
    bool ended = true;
    for (QObject* child : Form.children())
        if (auto* watch = dynamic_cast<TLostSaveWatch*>(child); watch && watch->TestId() == TestId)
            ended = watch->End() && ended;
    return ended;
}

} // namespace

void TForm1::ShowEditTest(TRgnObject* Sender, int /*RecNo*/)
{
    auto* tests = dynamic_cast<TRgnDBRecordList*>(Sender);
    if (!RowChosen(tests, kChooseTest))
        return;
    TDataSet* row = SelectedRecord(*tests);
    if (!row)
        return;
    const int testId = row->FieldByName(QStringLiteral("id"))->AsInteger();
    TRgnScreen& screen = Screen();
    // A test is edited in one window at a time: a second double-click brings that window forward.
    if (TEditTestWnd* open = OpenEditTestWnd(screen, testId)) {
        screen.AddWindow(open);
        screen.UpdateObject(open);
        return;
    }
    TProgressScope progress(screen, QStringLiteral("Загрузка теста..."));

    std::unique_ptr<TEditTestSession> session;
    try {
        session = TEditTestSession::Open(DBConnectionString.isEmpty() ? MainConnection.ConnectionString()
                                                                      : DBConnectionString);
    } catch (const std::exception& e) {
        ShowErrorMessage(ErrorText(e));
        return;
    }
    // Given up at the connection check's prompts, which have said that there is no server.
    if (!session)
        return;
    // A window of this test closed just now while its save's answer was lost may still hold the test on the
    // server: that session is the user's own and goes first, now that the server answers.
    const bool earlierEnded = EndEarlierSessions(*this, testId);
    // The edit lock first, then the settings as they are stored now: the tests list may be older.
    std::optional<TTestSettings> settings;
    try {
        if (!session->LockTest(testId)) {
            session->Finish();
            Dialogs().ShowMessage(earlierEnded ? kEditedElsewhereText : kOwnEarlierWindowText);
            return;
        }
        settings = ReadTestSettings(session->Conn(), testId, false);
    } catch (const std::exception& e) {
        session->Finish();
        ShowErrorMessage(ErrorText(e));
        return;
    }
    if (!settings) {
        session->Finish();
        Dialogs().ShowMessage(kTestGoneText);
        ReloadTests(screen, testId);
        return;
    }

    ObjectPtr<TEditTestWnd> owned = Make<TEditTestWnd>(800, 600, 8, 8, wkNormal);
    TEditTestWnd& wnd = *owned;
    wnd.SetCaption(QStringLiteral("Изменение теста"));
    WidenOk(wnd, QStringLiteral("Сохранить"));
    wnd.Attach(std::move(session));
    wnd.TestId = testId;
    wnd.Loaded = *settings;
    wnd.Paint();
    wnd.OnOk = Handler(*this, &TForm1::ApplyEditTest);
    wnd.OnCancel = Handler(*this, &TForm1::CancelEditTest);
    // The close button is Cancel: the window never leaves its transaction open. With a save whose answer
    // was lost the user is asked first: that save may land yet.
    const auto cancel = [&wnd](TRgnObject*) {
        if (!wnd.CommitUnknown()
            || Dialogs().MessageDlg(kCancelUnknownText, TMsgDlgType::mtWarning, mbYes | mbNo) == mrYes)
            wnd.CancelClick(&wnd);
    };
    wnd.CancelButton()->OnClick = cancel;
    if (TRgnButton* close = wnd.CloseButton())
        close->OnClick = cancel;
    // A window that cannot be filled leaves its transaction undone.
    auto abandon = [&wnd] { wnd.FinishEditing(); };
    // The keep-alive that finds the session lost tells the user at once and carries the work over.
    wnd.Session().OnLost = [alive = WeakRef<TEditTestWnd>(&wnd)] {
        TEditTestWnd* w = alive.get();
        if (!w)
            return;
        try {
            (void)RenewEditing(*w, TAsker::KeepAlive);
        } catch (const std::exception& e) {
            AppendSysErrLog(QStringLiteral("TEditTestWnd"), WithoutSecrets(QString::fromUtf8(e.what())));
        }
    };
    // After the user gave the reconnection up, the window's own look finds the server back: the work goes
    // over quietly, and the user is told what became of it (of a save whose answer was lost too).
    wnd.Session().OnServerBack = [alive = WeakRef<TEditTestWnd>(&wnd)] {
        TEditTestWnd* w = alive.get();
        if (!w)
            return;
        try {
            (void)RenewEditing(*w, TAsker::Look);
        } catch (const std::exception& e) {
            AppendSysErrLog(QStringLiteral("TEditTestWnd"), WithoutSecrets(QString::fromUtf8(e.what())));
        }
    };

    TRgnScrollBox& content = *wnd.Content();
    ObjectPtr<TRgnLabel> label = Make<TRgnLabel>(220, 25);
    label->SetLeft(5);
    label->SetTop(16);
    label->SetAutoHeight(false);
    label->Font().SetSize(11);
    label->SetText(QStringLiteral("Дисциплина:"));
    const int labelRight = label->GetRight();
    const int labelTop = label->Top();
    const int labelBottom = label->GetBottom();
    content.AddObject(ObjectPtr<TRgnObject>(std::move(label)));

    TADOQuery disciplines(&wnd.Conn());
    disciplines.SetSQL(kDisciplinesSql);
    try {
        disciplines.Open();
    } catch (const std::exception& e) {
        ShowErrorMessage(ErrorText(e));
        abandon();
        return;
    }
    ObjectPtr<TRgnComboBox> combo = Make<TRgnComboBox>(298, 23);
    combo->SetName(QStringLiteral("cbDis"));
    combo->SetLeft(labelRight + 8);
    combo->SetTop(labelTop);
    combo->Font().SetSize(11);
    combo->LoadFromDataSet(disciplines, QStringLiteral("id"), QStringLiteral("dname"));
    combo->SetValue(settings->DisciplineId);
    disciplines.Close();
    content.AddObject(ObjectPtr<TRgnObject>(std::move(combo)));

    ObjectPtr<TKVRTestConfigPanel> panel = Make<TKVRTestConfigPanel>(content.Width() - 8, 120);
    panel->SetName(QStringLiteral("ConfigPnl"));
    panel->SetLeft(4);
    panel->SetTop(labelBottom + 8);
    panel->SetTestName(settings->Name);
    panel->SetTestNote(settings->Note);
    panel->SetQuestionCount(settings->QuestionCount);
    panel->SetTestTime(settings->Minutes);
    panel->Paint();
    const int panelBottom = panel->GetBottom();

    ObjectPtr<TKVRDBRecordListBox> box =
        Make<TKVRDBRecordListBox>(content.Width() - 8, content.Height() - panelBottom - 8);
    box->SetName(QStringLiteral("rlbQuests"));
    box->SetLeft(4);
    box->SetTop(panelBottom + 4);
    box->CreateStandardButtons();
    TRgnToolBar& bar = *box->ToolBar();
    const std::pair<QString, void (TForm1::*)(TRgnObject*)> buttons[] = {
        {QStringLiteral("Добавить вопрос"), &TForm1::ShowAddQuestion},
        {QStringLiteral("Изменить вопрос"), &TForm1::EditQuestionClick},
        {QStringLiteral("Удалить вопрос"), &TForm1::DeleteQuestion},
    };
    for (int i = 0; i < 3; ++i)
        if (TRgnButton* b = bar.GetButton(i)) {
            b->SetHint(buttons[i].first);
            b->OnClick = Handler(*this, buttons[i].second);
        }
    bar.SetColor(0xFFC0C0C0);

    // The statement numbers the rows with a user variable, so it goes to the server as written.
    TADOQuery& questions = *wnd.QuestionsQuery();
    questions.SetParamCheck(false);
    questions.SetSQL(QStringLiteral(R"(
        select (@rownum := @rownum + 1) AS RowN, tq.*
        from test_quests tq, (select @rownum := 0) rn
        WHERE next_release is null and id_test=)")
                     + QString::number(testId));
    TRgnDBRecordList& list = *box->List();
    list.SetDataSet(&questions);
    list.AddColumn(QStringLiteral("RowN"), QStringLiteral("#"), 40);
    list.AddColumn(QStringLiteral("QText"), QStringLiteral("Текст вопроса"), box->Width() - 70);
    try {
        questions.Open();
    } catch (const std::exception& e) {
        ShowErrorMessage(ErrorText(e));
        list.SetDataSet(nullptr);
        abandon();
        return;
    }
    RepaintBox(*box);
    list.OnRecordDblClick = Handler(*this, &TForm1::ShowEditQuestion);
    wnd.SetQuestionsBox(box.get());

    content.AddObject(ObjectPtr<TRgnObject>(std::move(panel)));
    content.AddObject(ObjectPtr<TRgnObject>(std::move(box)));
    content.Paint();
    progress.Close();
    screen.AddWindow(ObjectPtr<TRgnObject>(std::move(owned)));
    wnd.CenterOnScreen();
    screen.UpdateObject(&wnd);
}

void TForm1::ApplyEditTest(TRgnObject* Sender)
{
    auto* wnd = dynamic_cast<TEditTestWnd*>(Sender);
    if (!wnd)
        return;
    const int testId = wnd->TestId;
    auto* panel = dynamic_cast<TKVRTestConfigPanel*>(wnd->FindObject(QStringLiteral("ConfigPnl")));
    auto* combo = dynamic_cast<TRgnComboBox*>(wnd->FindObject(QStringLiteral("CBDis")));
    if (!panel)
        return;
    // A question window's question that its own "Сохранить" has not stored is never closed away with this
    // window: the user stores it or closes its window first.
    if (TQuestionWnd* held = wnd->QuestionWndWithInput()) {
        Screen().AddWindow(held);
        Screen().UpdateObject(held);
        Dialogs().ShowMessage(held->Unsaved() == TQuestionWnd::TUnsaved::InWord ? kQuestionInWordInWindowText
                                                                                 : kQuestionChangedInWindowText);
        return;
    }
    // A save goes on at once only over the whole work: what another user's change left out is seen in the
    // window before anything is stored.
    const auto carriedOver = [](const TRenewal& R) { return GoesOn(R) && R.NotKept.isEmpty(); };
    if (!wnd->Session().Alive()
        && !carriedOver(RenewEditing(*wnd, wnd->CommitUnknown() ? TAsker::SaveAfterUnknown : TAsker::Save)))
        return;
    TTestSettings typed;
    QStringList input;
    std::optional<TTestSettings> stored;
    // A save that loses its session (a link that stalls, a server that pauses) carries the window's work
    // over to a new one and stores again, once.
    for (bool once = true;; once = false) {
        bool committing = false;
        try {
            // The questions as the window leaves them, its own changes included. A test deleted meanwhile
            // sets no limit here: the save below tells that it is gone.
            int questions = INT_MAX;
            if (const auto counts = StoredQuestionCounts(wnd->Conn(), testId))
                questions = counts->second;
            TInputChecks checks(wnd->Conn());
            const int discipline = combo ? combo->GetValue().toInt() : 0;
            if (CheckTestSettings(checks, discipline, *panel, questions).Refuse(wnd))
                return;
            typed = {panel->GetTestName(), panel->GetTestNote(), panel->GetQuestionCount(), panel->GetTestTime(),
                     discipline};
            input = wnd->SettingsInput();
            // The settings go over the row the window loaded, or not at all. The first read takes no lock,
            // so a refusal leaves nothing held that a student's attempt would wait for; the locked read
            // keeps the row as it is from the comparison to the commit. Danger: a change that slips in
            // between the two reads is refused all the same, but the row then stays locked until the
            // window ends.
            stored = ReadTestSettings(wnd->Conn(), testId, false);
            if (stored == wnd->Loaded)
                stored = ReadTestSettings(wnd->Conn(), testId, true);
            if (stored == wnd->Loaded) {
                TADOCommand cmd(&wnd->Conn());
                cmd.SetCommandText(QStringLiteral(R"(
                    UPDATE tests
                    SET test_name = :test_name, test_note = :test_note, qcount = :qcount, test_time = :test_time,
                        id_discipline = :id_discipline
                    WHERE id = :id)"));
                cmd.Parameters.ParamByName(QStringLiteral("test_name")).SetString(typed.Name);
                cmd.Parameters.ParamByName(QStringLiteral("test_note")).SetString(typed.Note);
                cmd.Parameters.ParamByName(QStringLiteral("qcount")).SetInteger(typed.QuestionCount);
                cmd.Parameters.ParamByName(QStringLiteral("test_time")).SetInteger(typed.Minutes);
                cmd.Parameters.ParamByName(QStringLiteral("id_discipline")).SetInteger(typed.DisciplineId);
                cmd.Parameters.ParamByName(QStringLiteral("id")).SetInteger(testId);
                cmd.Execute();
                committing = true;
                wnd->Conn().CommitTrans();
            }
            break;
        } catch (const std::exception& e) {
            if (once && EndsTransaction(e)) {
                wnd->Session().MarkLost();
                if (committing && IsCommitUnknown(e)) {
                    // The window keeps the question until a new session has answered it: the database
                    // holds the settings and the journal as this COMMIT stored them.
                    wnd->KeepUnknownCommit(typed, input,
                                           [typed, testId, self = WeakRef<TEditTestWnd>(wnd)](TADOConnection& C) {
                                               TEditTestWnd* w = self.get();
                                               const std::optional<TTestSettings> now =
                                                   ReadTestSettings(C, testId, false);
                                               return w && now && *now == typed && w->Journal().Committed(C, testId);
                                           });
                }
                // Stored: the window is closed as saved already.
                if (carriedOver(RenewEditing(*wnd, TAsker::Save)))
                    continue;
                return;
            }
            // Nothing is committed: the settings and the question changes stay pending in the open window.
            ShowErrorMessage(QStringLiteral("Ошибка при сохранении теста: ") + FailureText(e));
            return;
        }
    }
    // Changed or deleted meanwhile: nothing is committed, the window stays open with what it holds.
    if (!stored) {
        Dialogs().ShowMessage(kTestDeletedText);
        return;
    }
    if (*stored != wnd->Loaded) {
        if (Dialogs().MessageDlg(kSettingsChangedText, TMsgDlgType::mtWarning, mbYes | mbNo) == mrYes) {
            // From now on the window stores over what it shows.
            wnd->Loaded = *stored;
            ShowSettings(*wnd, *stored);
            Screen().UpdateObject(wnd);
        }
        return;
    }
    CloseAsSaved(*wnd);
}

void TForm1::CancelEditTest(TRgnObject* Sender)
{
    auto* wnd = dynamic_cast<TEditTestWnd*>(Sender);
    if (!wnd)
        return;
    const bool unknown = wnd->CommitUnknown();
    wnd->CloseQuestionWnds();
    wnd->FinishEditing();
    if (unknown)
        (void)new TLostSaveWatch(*this, wnd->SharedSession(), wnd->TestId);
}

void TForm1::ShowAddQuestion(TRgnObject* Sender)
{
    TEditTestWnd* owner = WindowOf<TEditTestWnd>(Sender);
    if (!owner || !CheckAlive(*owner))
        return;
    ObjectPtr<TQuestionWnd> wnd = MakeQuestionWnd(*this, *owner, QStringLiteral("Добавление вопроса"));
    wnd->Question()->MultipleChoice = true;
    wnd->OnOk = Handler(*this, &TForm1::ApplyAddQuestion);
    ShowQuestionWnd(Screen(), *owner, std::move(wnd));
}

void TForm1::ApplyAddQuestion(TRgnObject* Sender)
{
    SaveQuestionOf(Sender, false);
}

void TForm1::EditQuestionClick(TRgnObject* Sender)
{
    TEditTestWnd* owner = WindowOf<TEditTestWnd>(Sender);
    TRgnDBRecordList* list = owner ? owner->QuestionsList() : nullptr;
    if (list)
        ShowEditQuestion(list, list->GetSelectedRecNo());
}

void TForm1::ShowEditQuestion(TRgnObject* Sender, int RecNo)
{
    auto* list = dynamic_cast<TRgnDBRecordList*>(Sender);
    TEditTestWnd* owner = WindowOf<TEditTestWnd>(Sender);
    if (!owner || !RowChosen(list, kChooseQuestion))
        return;
    TDataSet* ds = list->GetDataSet();
    if (RecNo > 0 && RecNo != ds->RecNo())
        ds->SetRecNo(RecNo);
    int questionId = ds->FieldByName(QStringLiteral("id"))->AsInteger();
    // A question open already comes forward: a second window of it would store over the first one's release.
    for (TQuestionWnd* open : owner->QuestionWnds())
        if (open->Question() && open->Question()->QuestionId == questionId) {
            Screen().AddWindow(open);
            Screen().UpdateObject(open);
            return;
        }
    if (!CheckAlive(*owner, {&questionId}))
        return;

    TProgressScope progress(Screen(), QStringLiteral("Загрузка вопроса..."));
    ObjectPtr<TQuestionWnd> wnd = MakeQuestionWnd(*this, *owner, QStringLiteral("Изменение вопроса"));
    // A question that fails to load shows what was loaded up to that point.
    (void)LoadQuestion(*wnd->Question(), owner->Conn(), questionId, false);
    progress.Close();
    wnd->OnOk = Handler(*this, &TForm1::ApplyEditQuestion);
    ShowQuestionWnd(Screen(), *owner, std::move(wnd));
}

void TForm1::ApplyEditQuestion(TRgnObject* Sender)
{
    SaveQuestionOf(Sender, true);
}

void TForm1::DeleteQuestion(TRgnObject* Sender)
{
    TEditTestWnd* owner = WindowOf<TEditTestWnd>(Sender);
    TRgnDBRecordList* list = owner ? owner->QuestionsList() : nullptr;
    if (!owner || !RowChosen(list, kChooseQuestion)
        || Dialogs().MessageDlg(QStringLiteral("Удалить выбранный вопрос?"), TMsgDlgType::mtConfirmation,
                                mbOK | mbCancel)
               != mrOk)
        return;
    TDataSet* row = SelectedRecord(*list);
    if (!row)
        return;
    int id = row->FieldByName(QStringLiteral("id"))->AsInteger();
    const QString text = row->FieldByName(QStringLiteral("qtext"))->AsString();
    if (!CheckAlive(*owner, {&id}))
        return;
    // Only the question row goes: its answers, pictures and earlier releases stay.
    if (RunStep(*owner, QStringLiteral("Ошибка при удалении вопроса: "), [&] { DeleteQuestionRow(owner->Conn(), id); },
                {&id}))
        owner->Journal().Deleted(id, text);
    ReloadQuestions(*owner);
}

} // namespace ortelan
