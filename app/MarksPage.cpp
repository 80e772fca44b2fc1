// The marks list under the students list: which student's marks it shows, the attempts of a
// test, clearing a result for a retake and editing a mark.
#include "AppState.h"
#include "AttemptsWnd.h"
#include "MainForm.h"
#include "Workspace.h"

#include "engine/kvr_objects.h"
#include "foundation/DateFuncs.h"
#include "foundation/GDIP_Ext.h"
#include "platform/data/ADOQuery.h"
#include "platform/system/Dialogs.h"
#include "toolkit/RgnCtrls.h"
#include "toolkit/ErrorText.h"

namespace ortelan {
namespace {

// The session number that marks the academic-difference rows of the marks list.
constexpr int kAcadDifSession = 99;

const QString kSaveError = QStringLiteral("Ошибка при сохранении данных:\r");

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

// A mark as typed in the mark editor: an empty text is no mark (NULL); anything else must be a whole
// decimal number, an optional sign and digits only ("4a", "$1F", " 4" and "4.0" are refused).
QVariant MarkOfText(const QString& Mark)
{
    if (Mark.isEmpty())
        return {};
    bool decimal = true;
    for (int i = 0; i < Mark.size(); ++i) {
        const QChar c = Mark.at(i);
        const bool sign = i == 0 && Mark.size() > 1 && (c == u'-' || c == u'+');
        decimal = decimal && (sign || (c >= u'0' && c <= u'9'));
    }
    bool ok = false;
    const int value = decimal ? Mark.toInt(&ok, 10) : 0;
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" не является целым числом").arg(Mark));
    return value;
}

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

// The marks list follows the student that is current in Sender, the students list.
void FollowStudent(TForm1& Form, TRgnObject* Sender)
{
    const auto* list = dynamic_cast<const TRgnDBRecordList*>(Sender);
    const TDataSet* students = list ? list->GetDataSet() : nullptr;
    TWorkWnd* wnd = WorkWnd.get();
    TKVRDBRecordListBox* marks = wnd ? wnd->StudentMarksList.get() : nullptr;
    auto* query = marks ? dynamic_cast<TADOQuery*>(marks->List()->GetDataSet()) : nullptr;
    if (!students || !query)
        return;
    query->Close();
    const int account = IntField(*students, QStringLiteral("id_account"));
    query->Parameters.ParamByName(QStringLiteral("user_id1")).SetInteger(account);
    query->Parameters.ParamByName(QStringLiteral("user_id2")).SetInteger(account);
    query->Open();
    Form.Screen().UpdateObject(marks->List());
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

void TForm1::StudentsListClick(TRgnObject* Sender, int /*RecNo*/)
{
    FollowStudent(*this, Sender);
}

void TForm1::StudentsListScroll(TRgnObject* Sender)
{
    FollowStudent(*this, Sender);
}

// --- the mark editor ------------------------------------------------------------------------------------

void TForm1::ShowEditMark(TRgnObject* /*Sender*/, int /*RecNo*/)
{
    TWorkWnd* wnd = WorkWnd.get();
    const TDataSet* students = wnd ? DataOf(wnd->StudentsList) : nullptr;
    const TDataSet* marks = wnd ? DataOf(wnd->StudentMarksList) : nullptr;
    if (!students || !marks)
        return;

    ObjectPtr<TKVRWindow> window = Make<TKVRWindow>(420, 240, 8, 8, wkModal);
    window->SetCaption(QStringLiteral("Оценка по предмету"));
    window->SetColor(0xFF404040);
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
    if (const TField* stored = marks->FieldByName(QStringLiteral("mark")); !stored->IsNull())
        mark.SetText(stored->AsString());
    window->OnOk = Handler(*this, &TForm1::ApplyEditMark);

    TKVRWindow& shown = *window;
    Screen().AddWindow(ObjectPtr<TRgnObject>(std::move(window)));
    shown.CenterOnScreen();
    Screen().UpdateObject(&mark);
}

void TForm1::ApplyEditMark(TRgnObject* Sender)
{
    TWorkWnd* wnd = WorkWnd.get();
    const TDataSet* students = wnd ? DataOf(wnd->StudentsList) : nullptr;
    const TDataSet* marks = wnd ? DataOf(wnd->StudentMarksList) : nullptr;
    const auto* window = dynamic_cast<const TRgnContainer*>(Sender);
    const auto* edit = window ? dynamic_cast<const TRgnEdit*>(window->FindObject(QStringLiteral("Mark"))) : nullptr;
    if (!students || !marks || !edit)
        return;

    TADOCommand command(&MainConnection);
    MainConnection.BeginTrans();
    try {
        // One statement per kind of row, each keyed by the pair of student and position (or test link of
        // the academic difference), so the mark lands where the list and the retake reset read it.
        const bool acadDif = IntField(*marks, QStringLiteral("nses")) == kAcadDifSession;
        command.SetCommandText(
            acadDif ? QStringLiteral("INSERT INTO marks_ad(mark, id_account, id_test_to_ad) VALUES(:mark1, :id_account, "
                                     ":id_test_to_ad) ON DUPLICATE KEY UPDATE mark=:mark2")
                    : QStringLiteral("INSERT INTO marks(mark, id_account, id_discipline_to) VALUES(:mark1, :id_account, "
                                     ":id_discipline_to) ON DUPLICATE KEY UPDATE mark=:mark2"));
        const QVariant mark = MarkOfText(edit->GetText());
        for (const QString& name : {QStringLiteral("mark1"), QStringLiteral("mark2")}) {
            TParameter& p = command.Parameters.ParamByName(name);
            p.DataType = ftInteger;
            p.Value = mark;
        }
        command.Parameters.ParamByName(QStringLiteral("id_account"))
            .SetInteger(IntField(*students, QStringLiteral("id_account")));
        TParameter& link =
            command.Parameters.ParamByName(acadDif ? QStringLiteral("id_test_to_ad") : QStringLiteral("id_discipline_to"));
        link.DataType = ftInteger;
        // A row without its key (an academic-difference discipline without a test) stays NULL, which the
        // server refuses.
        link.Value = marks->FieldByName(QStringLiteral("id"))->Value();
        command.Execute();
        MainConnection.CommitTrans();
    } catch (const std::exception& e) {
        MainConnection.RollbackTrans();
        Dialogs().ShowMessage(kSaveError + Text(e));
    }
    if (TKVRDBRecordListBox* box = wnd->StudentMarksList.get()) {
        box->List()->Reload(true);
        Screen().UpdateObject(box->List());
    }
}

// --- giving the attempts back ------------------------------------------------------------------------------

void TForm1::ClearTestResult(TRgnObject* /*Sender*/)
{
    TWorkWnd* wnd = WorkWnd.get();
    const TDataSet* students = wnd ? DataOf(wnd->StudentsList) : nullptr;
    const TDataSet* marks = wnd ? DataOf(wnd->StudentMarksList) : nullptr;
    if (!students || !marks)
        return;
    const QString question = QStringLiteral("Удалить информацию о тестировании\n\rпо предмету \"")
                             + marks->FieldByName(QStringLiteral("dname"))->AsString() + QStringLiteral("\"?");
    if (Dialogs().MessageDlg(question, TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return;

    TADOCommand command(&MainConnection);
    TADOConnection& conn = *command.Connection();
    conn.BeginTrans();
    try {
        const int account = IntField(*students, QStringLiteral("id_account"));
        const int test = IntField(*marks, QStringLiteral("id_test"));
        // Every logged attempt keeps its row and date but gets number 0, so the next attempt is number 1.
        command.SetCommandText(
            QStringLiteral("UPDATE log_test_passing SET try_num=0 WHERE id_account=:id_account and id_test=:id_test"));
        command.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(account);
        command.Parameters.ParamByName(QStringLiteral("id_test")).SetInteger(test);
        command.Execute();
        // The answers of those attempts go to number 0 with them: a new attempt 1 shows only its own ticks.
        command.SetCommandText(QStringLiteral(
            "UPDATE test_answers_from SET try_num=0 WHERE id_account=:id_account and (id_test_to in (select tt.id "
            "from test_to tt where tt.id_test=:id_test) or id_test_to_ad in (select ttad.id from test_to_ad ttad "
            "where ttad.id_test=:id_test))"));
        command.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(account);
        command.Parameters.ParamByName(QStringLiteral("id_test")).SetInteger(test);
        command.Execute();
        command.SetCommandText(
            IntField(*marks, QStringLiteral("nses")) == kAcadDifSession
                ? QStringLiteral("DELETE FROM marks_ad WHERE id_account=:id_account and id_test_to_ad=:id")
                : QStringLiteral("DELETE FROM marks WHERE id_account=:id_account and id_discipline_to=:id"));
        command.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(account);
        command.Parameters.ParamByName(QStringLiteral("id")).SetInteger(IntField(*marks, QStringLiteral("id")));
        command.Execute();
        conn.CommitTrans();
    } catch (const std::exception& e) {
        conn.RollbackTrans();
        Dialogs().ShowMessage(Text(e));
    }
    ReopenMarks(*this);
}

// --- the attempts and their answers ------------------------------------------------------------------------

void TForm1::ShowAttempts(TRgnObject* /*Sender*/)
{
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
    attempts.SetSQL(QStringLiteral("SELECT id, id_account, id_test, try_num, tdate FROM log_test_passing WHERE "
                                   "id_account=:id_account and id_test=:id_test ORDER BY try_num"));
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
        Dialogs().ShowMessage(QStringLiteral("Ошибка при выполнении запроса на построение списка попыток!"));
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
