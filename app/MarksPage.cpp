// The marks list under the students list: which student's marks it shows, the attempts of a
// test, clearing a result for a retake and editing a mark.
#include "AppState.h"
#include "AttemptsWnd.h"
#include "InputChecks.h"
#include "MainForm.h"
#include "StaffForm.h"
#include "Workspace.h"

#include "engine/kvr_objects.h"
#include "foundation/DateFuncs.h"
#include "foundation/GDIP_Ext.h"
#include "platform/data/ADOQuery.h"
#include "platform/data/Transaction.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/RgnCtrls.h"
#include "toolkit/ErrorText.h"

#include <algorithm>

namespace ortelan {
namespace {

// The session number that marks the academic-difference rows of the marks list.
constexpr int kAcadDifSession = 99;

// The refusal names the way to a mark: the test is linked on the academic-difference page.
const QString kNoTestLink =
    QStringLiteral("Оценку поставить нельзя: к этой дисциплине академической разницы не привязан тест.\r"
                   "Привяжите тест к дисциплине на странице «Академическая разница» и поставьте оценку снова.");

// The dataset of one of the page's lists; nullptr while the page has no such list.
TDataSet* DataOf(const WeakRef<TKVRDBRecordListBox>& Box)
{
    const TKVRDBRecordListBox* box = Box.get();
    return box ? box->List()->GetDataSet() : nullptr;
}

int IntField(const TDataSet& Data, const QString& Name)
{
    return Data.FieldByName(Name)->AsInteger();
}

QString Text(const std::exception& e)
{
    return UserErrorText(e, QStringLiteral("TForm1.Marks"));
}

// The marks list's box, while the page has one.
TKVRDBRecordListBox* MarksBox()
{
    TWorkWnd* wnd = WorkWnd.get();
    return wnd ? wnd->StudentMarksList.get() : nullptr;
}

// Whether a command on the marks list's row may go on: a student is chosen above it and a row of the
// student's marks below. Otherwise the user has been told what to choose.
bool SubjectChosen()
{
    TWorkWnd* wnd = WorkWnd.get();
    return RowChosen(wnd ? wnd->StudentsList.get() : nullptr, kChooseStudent)
           && RowChosen(wnd ? wnd->StudentMarksList.get() : nullptr, kChooseSubject);
}

// The student whose marks the list shows now (its parameter), 0 for none.
int ShownStudent()
{
    TKVRDBRecordListBox* marks = MarksBox();
    auto* query = marks ? dynamic_cast<TADOQuery*>(marks->List()->GetDataSet()) : nullptr;
    return query ? query->Parameters.ParamByName(QStringLiteral("user_id1")).Value.toInt() : 0;
}

// The mark editor keeps the student and the row it was opened for: the mark goes to them or nowhere.
class TMarkWnd : public TKVRWindow {
public:
    int AccountId = 0;
    QVariant RowId;
    bool AcadDif = false;

protected:
    using TKVRWindow::TKVRWindow;
};

// Reopens the marks list for its current parameters and shows it; the selection is not kept.
void ReopenMarks(TForm1& Form)
{
    TWorkWnd* wnd = WorkWnd.get();
    TKVRDBRecordListBox* marks = wnd ? wnd->StudentMarksList.get() : nullptr;
    if (TDataSet* data = marks ? marks->List()->GetDataSet() : nullptr) {
        data->Close();
        data->Open();
        Form.Screen().UpdateObject(marks->List());
    }
}

// Reopens the marks list for the student current in Students (none: account 0, an empty list). The same
// student's marks that cannot be read again stay as they were shown.
void FollowStudent(TForm1& Form, const TDataSet* Students)
{
    TKVRDBRecordListBox* marks = MarksBox();
    auto* query = marks ? dynamic_cast<TADOQuery*>(marks->List()->GetDataSet()) : nullptr;
    if (!query)
        return;
    const int account = Students && !Students->IsEmpty() ? IntField(*Students, QStringLiteral("id_account")) : 0;
    if (query->Active() && account == ShownStudent()) {
        ReopenKeeping(*query, QStringLiteral("TForm1.Marks"));
    } else {
        query->Close();
        query->Parameters.ParamByName(QStringLiteral("user_id1")).SetInteger(account);
        query->Parameters.ParamByName(QStringLiteral("user_id2")).SetInteger(account);
        query->Open();
    }
    Form.Screen().UpdateObject(marks->List());
}

// Reads the marks list again after a save on the row of the window: the row selected before when it
// still shows that position (or test link), else the first row that does. What cannot be read again
// stays as it was shown.
void ReloadMarksOn(TForm1& Form, const QVariant& RowId, bool AcadDif)
{
    TKVRDBRecordListBox* box = MarksBox();
    TRgnDBRecordList* list = box ? box->List() : nullptr;
    TDataSet* data = list ? list->GetDataSet() : nullptr;
    if (!data)
        return;
    const int before = list->GetSelectedRecNo();
    if (ReopenKeeping(*data, QStringLiteral("TForm1.Marks")) && !data->IsEmpty()) {
        const auto isTheRow = [&] {
            return data->FieldByName(QStringLiteral("id"))->Value() == RowId
                   && (IntField(*data, QStringLiteral("nses")) == kAcadDifSession) == AcadDif;
        };
        int found = 0;
        if (before > 0) {
            data->SetRecNo(before);
            if (data->RecNo() == before && isTheRow())
                found = before;
        }
        for (data->First(); !found && !data->Eof(); data->Next())
            if (isTheRow())
                found = data->RecNo();
        list->SelectRecord(found > 0 ? found : std::max(before, 1));
    }
    Form.Screen().UpdateObject(list);
}

// A label of the staff dialogs: font size 11, at (Left, Top).
TRgnLabel& AddLabel(TRgnScrollBox& Content, int Left, int Top, int Width, int Height, const QString& Caption)
{
    TRgnLabel& label = Content.Add<TRgnLabel>(Width, Height);
    label.SetLeft(Left);
    label.SetTop(Top);
    label.Font().SetSize(11);
    label.SetText(Caption);
    return label;
}

} // namespace

void FollowSelectedStudent(TForm1& Form)
{
    TWorkWnd* wnd = WorkWnd.get();
    FollowStudent(Form, wnd ? DataOf(wnd->StudentsList) : nullptr);
}

void TForm1::StudentsListClick(TRgnObject* Sender, int /*RecNo*/)
{
    const auto* list = dynamic_cast<const TRgnDBRecordList*>(Sender);
    FollowStudent(*this, list ? list->GetDataSet() : nullptr);
}

void TForm1::StudentsListScroll(TRgnObject* Sender)
{
    const auto* list = dynamic_cast<const TRgnDBRecordList*>(Sender);
    FollowStudent(*this, list ? list->GetDataSet() : nullptr);
}

// --- the mark editor ------------------------------------------------------------------------------------

void TForm1::ShowEditMark(TRgnObject* /*Sender*/, int /*RecNo*/)
{
    if (!SubjectChosen())
        return;
    TWorkWnd* wnd = WorkWnd.get();
    const TDataSet* students = DataOf(wnd->StudentsList);
    const TDataSet* marks = DataOf(wnd->StudentMarksList);
    const bool acadDif = IntField(*marks, QStringLiteral("nses")) == kAcadDifSession;
    // An academic-difference discipline without a test has no test link for its mark to belong to.
    if (acadDif && marks->FieldByName(QStringLiteral("id"))->IsNull()) {
        Dialogs().ShowMessage(kNoTestLink);
        return;
    }

    ObjectPtr<TMarkWnd> window = Make<TMarkWnd>(420, 240, 8, 8, wkModal);
    window->SetCaption(QStringLiteral("Оценка по предмету"));
    window->SetColor(0xFF404040);
    window->AccountId = IntField(*students, QStringLiteral("id_account"));
    window->RowId = marks->FieldByName(QStringLiteral("id"))->Value();
    window->AcadDif = acadDif;
    TRgnScrollBox& content = *window->Content();
    TRgnLabel& who = AddLabel(content, 8, 8, content.Width() - 18, 56,
                              students->FieldByName(QStringLiteral("full_name"))->AsString() + QStringLiteral("\n\r")
                                  + marks->FieldByName(QStringLiteral("dname"))->AsString());
    who.SetLineAlignment(0);
    TRgnLabel& markLabel = AddLabel(content, 8, who.GetBottom() + 8, 80, 24, QStringLiteral("Оценка:"));
    TRgnEdit& mark = content.Add<TRgnEdit>(60, 26);
    mark.SetLeft(markLabel.GetRight() + 2);
    mark.SetTop(markLabel.Top());
    mark.Font().SetSize(11);
    mark.SetName(QStringLiteral("Mark"));
    // The mark as stored when the window opens, none when the row has none yet: the save stores only over
    // that, so a mark another user gives meanwhile is never overwritten unseen.
    TRowGuard guard;
    guard.Sql = acadDif ? QStringLiteral(R"(select mark
from marks_ad
where id_account=:id_account and id_test_to_ad=:id_row
for update)")
                        : QStringLiteral(R"(select mark
from marks
where id_account=:id_account and id_discipline_to=:id_row
for update)");
    guard.Bind = [account = window->AccountId, row = window->RowId.toInt()](TParameters& P) {
        SetInt(P, QStringLiteral("id_account"), account);
        SetInt(P, QStringLiteral("id_row"), row);
    };
    guard.Show = [this, m = WeakRef<TRgnEdit>(&mark)](const QVariantList& V, const QList<bool>&) {
        if (TRgnEdit* edit = m.get()) {
            edit->SetText(V.value(0).isNull() ? QString() : V.value(0).toString());
            Screen().UpdateObject(edit);
        }
    };
    guard.Input = [m = WeakRef<TRgnEdit>(&mark)] {
        const TRgnEdit* edit = m.get();
        const std::optional<int> typed = edit ? WholeNumberOf(edit->GetText()) : std::nullopt;
        return QVariantList{typed ? QVariant(*typed) : QVariant()};
    };
    guard.Loaded = ReadGuardedRow(MainConnection, guard);
    if (guard.Loaded && !guard.Loaded->value(0).isNull())
        mark.SetText(guard.Loaded->value(0).toString());
    SetRowGuard(window.get(), std::move(guard));
    window->OnOk = Handler(*this, &TForm1::ApplyEditMark);
    ShowStaffDialog(Screen(), std::move(window), &mark);
}

void TForm1::ApplyEditMark(TRgnObject* Sender)
{
    // The mark goes to the student and the row the window was opened for, whatever the lists select now.
    auto* window = dynamic_cast<TMarkWnd*>(Sender);
    if (!window)
        return;
    if (window->RowId.isNull()) {
        Dialogs().ShowMessage(kNoTestLink);
        return;
    }
    const QString text = DialogText(window, QStringLiteral("Mark"));
    TInputChecks checks(MainConnection);
    checks.WholeNumber(QStringLiteral("Оценка"), text, 2, 5);
    if (checks.Refuse(window))
        return;
    const QVariant mark = text.isEmpty() ? QVariant() : QVariant(*WholeNumberOf(text));

    TStaffSave save;
    // One statement per kind of row, each keyed by the pair of student and position (or test link of the
    // academic difference), so the mark lands where the list and the retake reset read it.
    save.Sql = window->AcadDif ? QStringLiteral(R"(INSERT INTO marks_ad(mark, id_account, id_test_to_ad)
VALUES(:mark1, :id_account, :id_test_to_ad)
ON DUPLICATE KEY UPDATE mark=:mark2)")
                               : QStringLiteral(R"(INSERT INTO marks(mark, id_account, id_discipline_to)
VALUES(:mark1, :id_account, :id_discipline_to)
ON DUPLICATE KEY UPDATE mark=:mark2)");
    save.Fill = [window, mark](TParameters& P) {
        for (const QString& name : {QStringLiteral("mark1"), QStringLiteral("mark2")}) {
            TParameter& p = P.ParamByName(name);
            p.DataType = ftInteger;
            p.Value = mark;
        }
        P.ParamByName(QStringLiteral("id_account")).SetInteger(window->AccountId);
        P.ParamByName(window->AcadDif ? QStringLiteral("id_test_to_ad") : QStringLiteral("id_discipline_to"))
            .SetInteger(window->RowId.toInt());
    };
    save.Where = QStringLiteral("TForm1.Marks");
    save.Reload = [this, row = window->RowId, acadDif = window->AcadDif] { ReloadMarksOn(*this, row, acadDif); };
    GuardedSave(*this, window, save);
    // With the server gone the list keeps what it showed.
    if (MainConnection.Connected())
        ReloadMarksOn(*this, window->RowId, window->AcadDif);
}

// --- giving the attempts back ------------------------------------------------------------------------------

void TForm1::ClearTestResult(TRgnObject* /*Sender*/)
{
    if (!SubjectChosen())
        return;
    TWorkWnd* wnd = WorkWnd.get();
    const TDataSet* students = DataOf(wnd->StudentsList);
    const TDataSet* marks = DataOf(wnd->StudentMarksList);
    const QString question = QStringLiteral("Удалить информацию о тестировании\n\rпо предмету \"")
                             + marks->FieldByName(QStringLiteral("dname"))->AsString() + QStringLiteral("\"?");
    if (Dialogs().MessageDlg(question, TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return;

    const int account = IntField(*students, QStringLiteral("id_account"));
    const int test = IntField(*marks, QStringLiteral("id_test"));
    const bool acadDif = IntField(*marks, QStringLiteral("nses")) == kAcadDifSession;
    const int row = IntField(*marks, QStringLiteral("id"));
    try {
        RunTransaction(MainConnection, [&](TADOConnection& C) {
            TADOCommand command(&C);
            // Every logged attempt keeps its row and date but gets number 0, so the next attempt is number 1.
            command.SetCommandText(
                QStringLiteral(R"(UPDATE log_test_passing
SET try_num=0
WHERE id_account=:id_account and id_test=:id_test)"));
            command.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(account);
            command.Parameters.ParamByName(QStringLiteral("id_test")).SetInteger(test);
            command.Execute();
            // The answers of those attempts go to number 0 with them: a new attempt 1 shows only its own ticks.
            command.SetCommandText(QStringLiteral(R"(UPDATE test_answers_from
SET try_num=0
WHERE id_account=:id_account
  and (id_test_to in (select tt.id from test_to tt where tt.id_test=:id_test)
    or id_test_to_ad in (select ttad.id from test_to_ad ttad where ttad.id_test=:id_test)))"));
            command.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(account);
            command.Parameters.ParamByName(QStringLiteral("id_test")).SetInteger(test);
            command.Execute();
            command.SetCommandText(
                acadDif
                    ? QStringLiteral(R"(DELETE FROM marks_ad
WHERE id_account=:id_account and id_test_to_ad=:id)")
                    : QStringLiteral(R"(DELETE FROM marks
WHERE id_account=:id_account and id_discipline_to=:id)"));
            command.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(account);
            command.Parameters.ParamByName(QStringLiteral("id")).SetInteger(row);
            command.Execute();
        });
    } catch (const std::exception& e) {
        ShowErrorMessage(Text(e));
    }
    ReopenMarks(*this);
}

// --- the attempts and their answers ------------------------------------------------------------------------

void TForm1::ShowAttempts(TRgnObject* /*Sender*/)
{
    if (!SubjectChosen())
        return;
    ObjectPtr<TAttemptsWnd> window = Make<TAttemptsWnd>(380, 280, 8, 8, wkModal);
    window->SetCaption(QStringLiteral("Список попыток прохождения теста"));
    window->SetColor(0xFF404040);
    TRgnScrollBox& content = *window->Content();

    ObjectPtr<TRgnLabel> label = Make<TRgnLabel>(content.Width() - 36, 24);
    label->SetLeft(8);
    label->SetTop(16);
    label->Font().SetSize(11);
    label->SetText(QStringLiteral("Выберите попытку и нажмите ОК"));
    const int labelBottom = label->GetBottom();

    ObjectPtr<TKVRDBRecordListBox> box =
        Make<TKVRDBRecordListBox>(content.Width() - 20, content.Height() - labelBottom - 24);
    box->SetName(QStringLiteral("RLB_Try"));
    box->SetLeft(8);
    box->SetTop(labelBottom + 8);
    box->ToolBar()->SetColor(SetAlpha(0xFF000000, 32));
    box->ToolBar()->SetBorderColor(SetAlpha(0xFF000000, 128));
    TRgnDBRecordList& list = *box->List();
    list.Font().SetSize(10);
    list.SetRowHeight(26);

    TADOQuery& attempts = window->Attempts();
    attempts.SetConnection(&MainConnection);
    attempts.SetSQL(QStringLiteral(R"(SELECT id, id_account, id_test, try_num, tdate
FROM log_test_passing
WHERE id_account=:id_account and id_test=:id_test
ORDER BY try_num)"));
    try {
        TWorkWnd* wnd = WorkWnd.get();
        const TDataSet* students = wnd ? DataOf(wnd->StudentsList) : nullptr;
        const TDataSet* marks = wnd ? DataOf(wnd->StudentMarksList) : nullptr;
        TParameter& account = attempts.Parameters.ParamByName(QStringLiteral("id_account"));
        TParameter& test = attempts.Parameters.ParamByName(QStringLiteral("id_test"));
        account.DataType = ftInteger;
        test.DataType = ftInteger;
        if (students)
            account.SetInteger(IntField(*students, QStringLiteral("id_account")));
        if (marks)
            test.SetInteger(IntField(*marks, QStringLiteral("id_test")));
    } catch (const std::exception&) {
        // What could not be set stays NULL: the list is empty then.
    }
    list.SetDataSet(&attempts);
    list.AddColumn(QStringLiteral("try_num"), QStringLiteral("#"), 30);
    list.AddColumn(QStringLiteral("tdate"), QStringLiteral("Дата тестирования"), 240);
    try {
        attempts.Open();
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("TForm1"), QStringLiteral("attempts list: ") + Text(e));
        ShowErrorMessage(QStringLiteral("Ошибка при выполнении запроса на построение списка попыток!"));
    }
    RepaintBox(*box);

    TRgnLabel& shownLabel = *label;
    content.AddObject(ObjectPtr<TRgnObject>(std::move(label)));
    content.AddObject(ObjectPtr<TRgnObject>(std::move(box)));
    window->OnOk = Handler(*this, &TForm1::ShowAttemptAnswers);
    TAttemptsWnd& shown = *window;
    Screen().AddWindow(ObjectPtr<TRgnObject>(std::move(window)));
    shown.CenterOnScreen();
    Screen().UpdateObject(&shownLabel);
}

void TForm1::ShowAttemptAnswers(TRgnObject* Sender)
{
    const auto* window = dynamic_cast<const TRgnContainer*>(Sender);
    const auto* box = window ? dynamic_cast<const TKVRDBRecordListBox*>(window->FindObject(QStringLiteral("RLB_Try")))
                             : nullptr;
    const TDataSet* attempt = box ? box->List()->GetDataSet() : nullptr;
    if (!attempt || attempt->IsEmpty())
        return;
    const int testId = IntField(*attempt, QStringLiteral("id_test"));
    const int accountId = IntField(*attempt, QStringLiteral("id_account"));
    const int tryNum = IntField(*attempt, QStringLiteral("try_num"));
    TWorkWnd* wnd = WorkWnd.get();
    const TDataSet* marks = wnd ? DataOf(wnd->StudentMarksList) : nullptr;
    const bool acadDif = marks && IntField(*marks, QStringLiteral("nses")) == kAcadDifSession;

    ObjectPtr<TKVRTestViewWnd> view = Make<TKVRTestViewWnd>(640, 480, 8, 8, wkModal);
    view->SetCaption(QStringLiteral("Ответы выбранной попытки"));
    view->TryNum = tryNum;
    TKVRTest& test = *view->Test();
    // Test mode lays the test out for testing.
    test.SetTestMode(true);
    // On the screen before loading, so the loading notice has a screen to show on.
    TKVRTestViewWnd& shown = *view;
    Screen().AddWindow(ObjectPtr<TRgnObject>(std::move(view)));
    shown.CenterOnScreen();
    ShowTestResult(test, MainConnection, testId, accountId, tryNum, acadDif);
    Screen().UpdateObject(shown.Content());
}

} // namespace ortelan
