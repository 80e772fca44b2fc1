// The page "Тесты": the list of all tests, the choice between a new test and an extension of the
// selected one, the two loader windows that import a Word test document, and deleting a test.
#include "AppState.h"
#include "EditTestWnd.h"
#include "InputChecks.h"
#include "MainForm.h"
#include "StaffForm.h"
#include "TestsPage.h"
#include "Workspace.h"

#include "engine/kvr_objects.h"
#include "platform/data/DbError.h"
#include "platform/data/Transaction.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/RgnCtrls.h"

#include <optional>
#include <utility>

namespace ortelan {
namespace {

const QString kTestsSql = QStringLiteral(R"(
    select t.*, (select Count(*) from test_quests where id_test=t.id and next_release is null) as C, d.dname
    from tests t
    left outer join disciplines d on t.id_discipline=d.id
    order by dname, test_name)");

// The loader that extends a test keeps the test it was opened for: its caption names that test, so
// that test receives the questions whatever row the list shows when OK is pressed.
class TAppendTestLoaderWnd : public TKVRTestLoaderWnd {
public:
    int TestId = 0;

protected:
    using TKVRTestLoaderWnd::TKVRTestLoaderWnd;
};

// One item per discipline, none selected.
void FillDisciplineItems(TRgnComboBox& Combo, TADOConnection& Conn)
{
    TADOQuery q(&Conn);
    q.SetSQL(kDisciplinesSql);
    q.Open();
    for (; !q.Eof(); q.Next())
        Combo.List()->AddItem(q.FieldByName(QStringLiteral("id"))->AsInteger(),
                              q.FieldByName(QStringLiteral("dname"))->AsString());
    Combo.List()->ItemsChanged();
}

// The edit lock of a test held on the main connection for the length of a scope.
class TEditLockScope {
public:
    TEditLockScope(TADOConnection& Conn, int TestId) : FConn(Conn), FTestId(TestId) {}
    ~TEditLockScope() { ReleaseTestEditLock(FConn, FTestId); }
    TEditLockScope(const TEditLockScope&) = delete;
    TEditLockScope& operator=(const TEditLockScope&) = delete;

private:
    TADOConnection& FConn;
    int FTestId;
};

// Why the server refused to delete test TestId (error 1451), as the user is told.
QString DeleteRefusalText(TADOConnection& Conn, int TestId)
{
    bool attempted = false;
    bool linked = false;
    try {
        TADOQuery q(&Conn);
        q.SetSQL(QStringLiteral(R"(
            select
              exists (select 1 from log_test_passing where id_test=:id)
                or exists (select 1
                           from test_quests_to tqt
                           join test_quests tq on tqt.id_test_quests=tq.id
                           where tq.id_test=:id)
                or exists (select 1
                           from test_answers_from taf
                           join tq_answers ta on taf.id_answer=ta.id
                           join test_quests tq on ta.id_quest=tq.id
                           where tq.id_test=:id) as attempted,
              exists (select 1 from test_to where id_test=:id)
                or exists (select 1 from test_to_ad where id_test=:id) as linked)"));
        q.Parameters.ParamByName(QStringLiteral("id")).SetInteger(TestId);
        q.Open();
        attempted = q.FieldByName(QStringLiteral("attempted"))->AsInteger() != 0;
        linked = q.FieldByName(QStringLiteral("linked"))->AsInteger() != 0;
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("TForm1.DeleteTest"), QString::fromUtf8(e.what()));
    }
    // Unlinking does not help a test that students have taken, so that reason goes first.
    if (attempted)
        return QStringLiteral("Данный тест невозможно удалить, т.к. его уже проходили студенты.");
    if (linked)
        return QStringLiteral("Данный тест невозможно удалить, т.к. он привязан к дисциплинам учебного плана или "
                              "академической разницы. Уберите тест из этих дисциплин и повторите попытку.");
    return QStringLiteral("Данный тест невозможно удалить, т.к. он используется.");
}

template <class Loader>
Loader& OpenLoader(TForm1& Form, TRgnObject* Sender, void (TForm1::*Apply)(TRgnObject*))
{
    if (TRgnWindow* choice = Sender ? Sender->GetParentWindow() : nullptr)
        choice->Close();
    TRgnScreen& screen = Form.Screen();
    ObjectPtr<Loader> wnd = Make<Loader>(800, 600, 8, 8, wkNormal);
    FillDisciplineItems(*wnd->DisciplineCombo(), Form.MainConnection);
    wnd->OkButton()->OnClick = Handler(Form, Apply);
    Loader& ref = *wnd;
    screen.AddWindow(ObjectPtr<TRgnObject>(std::move(wnd)));
    ref.CenterOnScreen();
    screen.UpdateObject(&ref);
    return ref;
}

} // namespace

const QString kDisciplinesSql = QStringLiteral(R"(
    select id, dname
    from disciplines
    order by dname)");
const QString kEditedElsewhereText = QStringLiteral(
    "Тест открыт для изменения другим пользователем.\rПовторите попытку, когда он закроет окно изменения теста.");
// A delete refused because another copy holds the test's edit lock.
const QString kNotDeletedEditedElsewhereText = QStringLiteral(
    "Тест открыт для изменения другим пользователем и не удалён.\rПовторите удаление, когда он закроет окно "
    "изменения теста.");
const QString kTestDeletedText =
    QStringLiteral("Тест удалён другим пользователем, пока окно было открыто.\rНичего не сохранено.");

std::optional<std::pair<int, int>> StoredQuestionCounts(TADOConnection& Conn, int TestId)
{
    TADOQuery q(&Conn);
    q.SetSQL(QStringLiteral(R"(
        select t.qcount, (select Count(*) from test_quests where id_test=t.id and next_release is null) as C
        from tests t
        where t.id=:id)"));
    q.Parameters.ParamByName(QStringLiteral("id")).SetInteger(TestId);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    return std::make_pair(q.FieldByName(QStringLiteral("qcount"))->AsInteger(),
                          q.FieldByName(QStringLiteral("C"))->AsInteger());
}

TInputChecks& CheckTestSettings(TInputChecks& Checks, int Discipline, const TKVRTestConfigPanel& Panel,
                                int Questions)
{
    const QString count = Panel.CountEdit() ? Panel.CountEdit()->GetText().trimmed() : QString();
    const QString minutes = Panel.TimeEdit() ? Panel.TimeEdit()->GetText().trimmed() : QString();
    const QString countField = QStringLiteral("Кол-во вопросов на вариант");
    const QString minutesField = QStringLiteral("Время тестирования (в минутах)");
    const int perVariant = WholeNumberOf(count).value_or(0);
    return Checks.Chosen(QStringLiteral("Дисциплина"), Discipline)
        .FitsColumn(QStringLiteral("Название теста"), Panel.GetTestName(), QStringLiteral("tests"),
                    QStringLiteral("test_name"))
        .FitsColumn(QStringLiteral("Описание"), Panel.GetTestNote(), QStringLiteral("tests"), QStringLiteral("test_note"))
        .Required(countField, count)
        .WholeNumber(countField, count, 1)
        .Expect(perVariant <= Questions, QStringLiteral("В поле \"%1\" указано %2, а в тесте %3.")
                                             .arg(countField, QString::number(perVariant), QuestionCountText(Questions)))
        .Required(minutesField, minutes)
        .WholeNumber(minutesField, minutes, 1);
}

void ShowScreen(TRgnScreen& Screen)
{
    Screen.Render(false);
    Screen.Present();
}

TRgnInfoWnd& ShowProgress(TRgnScreen& Screen, const QString& Text)
{
    TRgnInfoWnd& info = Screen.Add<TRgnInfoWnd>(240, 80, 8, 8, wkFixed);
    info.SetText(Text);
    info.CenterOnScreen();
    Screen.UpdateObject(&info);
    return info;
}

TKVRDBRecordListBox* TestsListBox()
{
    TWorkWnd* work = WorkWnd.get();
    return work ? work->TestsList.get() : nullptr;
}

TDataSet* SelectedRecord(TRgnDBRecordList& List)
{
    TDataSet* ds = List.GetDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return nullptr;
    const int recNo = List.GetSelectedRecNo();
    if (recNo > 0 && recNo != ds->RecNo())
        ds->SetRecNo(recNo);
    return ds;
}

void BuildTestsPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH)
{
    TListRecipe recipe(Wnd, PW - 8, PH - 8, 4, 4);
    recipe.StandardButtons()
        .Retarget(0, {}, QStringLiteral("Добавление нового теста, либо\n\rдополнение выделенного"),
                  Handler(Form, &TForm1::ShowTestImportChoice))
        .Retarget(1, QStringLiteral("Btn/word.png"), QStringLiteral("Выгрузить тест в Word"),
                  Handler(Form, &TForm1::ExportTestToWord))
        .Retarget(2, {}, QStringLiteral("Удаление теста"), Handler(Form, &TForm1::DeleteTest));
    recipe.Bind(Form.MainConnection, kTestsSql, {},
                {{"dname", "Дисциплина", 300},
                 {"test_name", "Название теста", 400},
                 {"C", "Всего вопр.", 60},
                 {"qcount", "Вопр. на вариант", 60},
                 {"test_time", "Длит-ть теста (минут)", 60}});
    recipe.Box().List()->OnRecordDblClick = Handler(Form, &TForm1::ShowEditTest);
    Wnd.TestsList = &recipe.Finish(Page);
}

void TForm1::ShowTestImportChoice(TRgnObject* /*Sender*/)
{
    TRgnScreen& screen = Screen();
    TRgnWindow& wnd = screen.Add<TRgnWindow>(240, 132, 8, 8, wkModal);
    wnd.SetColor(0xFF404040);
    wnd.SetCaption(QStringLiteral("Выберите действие"));
    int top = 40;
    const std::pair<QString, void (TForm1::*)(TRgnObject*)> buttons[] = {
        {QStringLiteral("Новый тест"), &TForm1::ShowNewTestLoader},
        {QStringLiteral("Дополнить текущий"), &TForm1::ShowAppendTestLoader},
    };
    for (const auto& [caption, click] : buttons) {
        ObjectPtr<TRgnButton> b = Make<TRgnButton>(204, 32, 4, 14);
        b->SetLeft(18);
        b->SetTop(top);
        b->SetCaption(caption);
        gfx::FontSpec font = b->Font().Spec();
        font.Size = 12;
        b->SetFont(font);
        b->OnClick = Handler(*this, click);
        b->Paint();
        top = b->GetBottom() + 8;
        wnd.AddObject(ObjectPtr<TRgnObject>(std::move(b)));
    }
    wnd.CenterOnScreen();
    wnd.Paint();
    screen.UpdateObject(&wnd);
}

void TForm1::ShowNewTestLoader(TRgnObject* Sender)
{
    OpenLoader<TKVRTestLoaderWnd>(*this, Sender, &TForm1::ApplyNewTest);
}

void TForm1::ShowAppendTestLoader(TRgnObject* Sender)
{
    TKVRDBRecordListBox* box = TestsListBox();
    // Nothing to extend; the choice window stays for "Новый тест".
    if (!RowChosen(box, QStringLiteral("Выберите тест, который нужно дополнить.")))
        return;
    TDataSet* row = SelectedRecord(*box->List());
    const int testId = row->FieldByName(QStringLiteral("id"))->AsInteger();
    const QString name = row->FieldByName(QStringLiteral("test_name"))->AsString();
    TAppendTestLoaderWnd& wnd = OpenLoader<TAppendTestLoaderWnd>(*this, Sender, &TForm1::ApplyAppendTest);
    wnd.TestId = testId;
    wnd.SetCaption(QStringLiteral("Дополнение теста \"") + name + QStringLiteral("\""));
    Screen().UpdateObject(&wnd);
}

void TForm1::ApplyNewTest(TRgnObject* Sender)
{
    auto* loader = dynamic_cast<TKVRTestLoaderWnd*>(Sender ? Sender->GetParentWindow() : nullptr);
    if (!loader)
        return;
    TInputChecks checks(MainConnection);
    checks.Expect(loader->Test()->QuestionCount() > 0,
                  QStringLiteral("Тест не загружен: загрузите документ Word с тестом."));
    if (CheckTestSettings(checks, loader->DisciplineCombo()->GetValue().toInt(), *loader->Test()->ConfigPanel(),
                          loader->Test()->QuestionCount())
            .Refuse(loader))
        return;
    {
        TProgressScope progress(Screen(), QStringLiteral("Сохранение теста..."));
        // A new test is stored whole or not at all (one transaction of its own).
        SaveTest(*loader->Test(), MainConnection, 0, progress.Wnd()->ProgressBar());
    }
    if (TKVRDBRecordListBox* box = TestsListBox())
        box->List()->Reload(true);
    loader->Close();
    ShowScreen(Screen());
}

void TForm1::ApplyAppendTest(TRgnObject* Sender)
{
    auto* loader = dynamic_cast<TAppendTestLoaderWnd*>(Sender ? Sender->GetParentWindow() : nullptr);
    if (!loader)
        return;
    // The questions go in under the test's edit lock, as an edit window's do: never into a test that is
    // open for editing, here or in another copy, nor while it is being deleted. Refused, the loader stays.
    const int testId = loader->TestId;
    if (OpenEditTestWnd(Screen(), testId)) {
        Dialogs().ShowMessage(QStringLiteral(
            "Тест открыт для изменения в другом окне.\rЗакройте окно изменения теста и повторите попытку."));
        return;
    }
    if (!TakeTestEditLock(MainConnection, testId)) {
        Dialogs().ShowMessage(kEditedElsewhereText);
        return;
    }
    TEditLockScope lock(MainConnection, testId);
    const std::optional<std::pair<int, int>> stored = StoredQuestionCounts(MainConnection, testId);
    if (!stored) {
        Dialogs().ShowMessage(kTestDeletedText);
        ReloadList(Screen(), TestsListBox(), QStringLiteral("id"), testId);
        return;
    }
    const auto [perVariant, questions] = *stored;
    const int after = questions + loader->Test()->QuestionCount();
    TInputChecks checks(MainConnection);
    if (checks
            .Expect(perVariant <= after,
                    QStringLiteral("В поле \"Кол-во вопросов на вариант\" теста указано %1, а в тесте вместе с "
                                   "загруженными вопросами %2.\rУменьшите его в окне изменения теста.")
                        .arg(QString::number(perVariant), QuestionCountText(after)))
            .Refuse(loader))
        return;
    bool locked = true;
    RunTransaction(MainConnection, [&](TADOConnection& C) {
        // Run again on a new session, the statements take the lock again before they store anything (the
        // lock went with the lost session), or store nothing: another copy may have opened the test.
        locked = KeepTestEditLock(C, testId);
        if (locked)
            SaveTest(*loader->Test(), C, testId, nullptr);
    });
    if (!locked) {
        Dialogs().ShowMessage(kEditedElsewhereText);
        return;
    }
    if (TKVRDBRecordListBox* box = TestsListBox())
        if (TDataSet* ds = box->List()->GetDataSet()) {
            ds->Close();
            ds->Open();
        }
    loader->Close();
    ShowScreen(Screen());
}

void TForm1::DeleteTest(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* box = TestsListBox();
    if (!RowChosen(box, kChooseTest)
        || Dialogs().MessageDlg(QStringLiteral("Удалить выбранный тест?"), TMsgDlgType::mtConfirmation,
                                mbOK | mbCancel)
               != mrOk)
        return;
    TRgnDBRecordList* list = box->List();
    TDataSet* row = SelectedRecord(*list);
    if (!row)
        return;
    const int id = row->FieldByName(QStringLiteral("id"))->AsInteger();
    // A test open for editing is not deleted under its window, in this copy or in any other.
    if (OpenEditTestWnd(Screen(), id)) {
        Dialogs().ShowMessage(QStringLiteral(
            "Тест открыт для изменения в другом окне и не удалён.\rЗакройте окно изменения теста и повторите удаление."));
        return;
    }
    // Held around the delete, the edit lock keeps every edit window from opening on the test meanwhile.
    if (!TakeTestEditLock(MainConnection, id)) {
        Dialogs().ShowMessage(kNotDeletedEditedElsewhereText);
        return;
    }
    TEditLockScope lock(MainConnection, id);
    bool locked = true;
    try {
        // The test's questions go with it; a linked or attempted test is refused by the server. Any other
        // failure rolls back and reaches the standard box.
        RunTransaction(MainConnection, [&](TADOConnection& C) {
            // A lock lost with its connection is taken again on the new session before the delete, or the
            // delete is refused: an edit window may have opened the test meanwhile.
            locked = KeepTestEditLock(C, id);
            if (!locked)
                return;
            TADOCommand cmd(&C);
            cmd.SetCommandText(QStringLiteral(R"(
                DELETE FROM tests
                WHERE id=:id)"));
            cmd.Parameters.ParamByName(QStringLiteral("id")).SetInteger(id);
            cmd.Execute();
        });
    } catch (const EDatabaseError& e) {
        if (e.NativeError() != 1451)
            throw;
        AppendSysErrLog(QStringLiteral("TForm1.DeleteTest"), e.Message());
        Dialogs().ShowMessage(DeleteRefusalText(MainConnection, id));
        ReloadList(Screen(), box, QStringLiteral("id"), id);
        return;
    }
    if (!locked) {
        Dialogs().ShowMessage(kNotDeletedEditedElsewhereText);
        return;
    }
    const int recNo = row->RecNo();
    row->Close();
    row->Open();
    row->SetRecNo(recNo);
    list->FillRows();
    list->SelectRecord(recNo);
    RepaintBox(*box);
    Screen().UpdateObject(box);
}

} // namespace ortelan
