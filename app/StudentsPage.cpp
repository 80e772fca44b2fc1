// The staff page "Студенты": the students of the group chosen in the groups combo, the groups
// themselves, and the commands on one student's account.
#include "AppState.h"
#include "MainForm.h"
#include "StudentSearchWnd.h"
#include "Workspace.h"

#include "engine/kvr_objects.h"
#include "foundation/GDIP_Ext.h"
#include "platform/data/ADOQuery.h"
#include "platform/system/Clipboard.h"
#include "platform/system/Dialogs.h"
#include "toolkit/RgnCtrls.h"
#include "toolkit/ErrorText.h"

#include <stdexcept>

namespace ortelan {
namespace {

const QString kSaveError = QStringLiteral("Ошибка при сохранении данных:\r");
constexpr ARGB kDialogColor = 0xFF404040;

const QString kGroupsByName = QStringLiteral("select * from groups order by gname ");
const QString kSpecialities = QStringLiteral("select * from faculties where id_parent is not null order by id_parent, fname ");

const QString kFindSql = QStringLiteral(
    "SELECT * FROM ( SELECT  \tAI.ID, \tAI.id_account,  \tAI.last_name,  \tAI.first_name,  \tAI.middle_name,  "
    "\tUPPER(Concat(AI.last_name, ' ', AI.first_name, ' ', AI.middle_name)) as Full_Name,  "
    "\tUPPER(Concat(AI.last_name, ' ', AI.first_name, ' ', AI.middle_name, ' ', d.City, ' ', G.gname)) as Find_Src,  "
    "\tAI.email,  \tAI.phones,  \tAI.home_address,  \tAI.contract,  \tAI.id_dealership,   d.City as DS_City, "
    "\tAL.aname,  \tGS.id_group,  \tG.gname,  \tCASE   \t\tWHEN AL.is_active = 0 THEN 'нет'  \t\tWHEN AL.is_active = 1 "
    "THEN 'есть'  \tEND as is_active_str, AL.is_active, AL.lock_cause  FROM   \taccounts_info AI  \tLEFT JOIN "
    "accounts_list AL ON AI.id_account = AL.ID  \tINNER JOIN group_struct gs ON gs.id_account=al.id  \tLEFT JOIN "
    "groups g ON gs.id_group = g.id \tLEFT JOIN dealership d ON AI.id_dealership = d.id WHERE AL.id_priv=4 ORDER BY "
    "G.gname, AI.last_name, AI.first_name, AI.middle_name) T1 WHERE LOCATE(UPPER(:Find_Str), Find_Src)");

QString ErrorText(const std::exception& e)
{
    return UserErrorText(e, QStringLiteral("TForm1.Students"));
}

TRgnComboBox* GroupsCombo()
{
    TWorkWnd* wnd = WorkWnd.get();
    return wnd ? wnd->GroupsCombo.get() : nullptr;
}

TKVRDBRecordListBox* StudentsBox()
{
    TWorkWnd* wnd = WorkWnd.get();
    return wnd ? wnd->StudentsList.get() : nullptr;
}

// The students list's dataset on its current row; nullptr when no student is shown.
TDataSet* CurrentStudent()
{
    TKVRDBRecordListBox* box = StudentsBox();
    TDataSet* data = box ? box->List()->GetDataSet() : nullptr;
    return data && !data->IsEmpty() ? data : nullptr;
}

// The current student's account; a save without one fails with this message.
int CurrentAccountId()
{
    const TDataSet* student = CurrentStudent();
    if (!student)
        throw std::runtime_error(QStringLiteral("студент не выбран").toStdString());
    return student->FieldByName(QStringLiteral("id_account"))->AsInteger();
}

// The students list again, on the record it showed.
void ReloadStudents()
{
    if (TKVRDBRecordListBox* box = StudentsBox())
        box->List()->Reload(true);
}

// A control of a dialog window, by its name in any letter case.
template <class T>
T* Control(TRgnObject* Window, const QString& Name)
{
    const auto* container = dynamic_cast<TRgnContainer*>(Window);
    return container ? dynamic_cast<T*>(container->FindObject(Name)) : nullptr;
}

QString EditText(TRgnObject* Window, const QString& Name)
{
    const TRgnEdit* edit = Control<TRgnEdit>(Window, Name);
    return edit ? edit->GetText() : QString();
}

int ComboValue(TRgnObject* Window, const QString& Name)
{
    const TRgnComboBox* combo = Control<TRgnComboBox>(Window, Name);
    return combo ? combo->GetValue().toInt() : 0;
}

void LoadCombo(TADOConnection& Conn, TRgnComboBox& Combo, const QString& Sql, const QString& TextField)
{
    TADOQuery query(&Conn);
    query.SetSQL(Sql);
    Combo.LoadFromDataSet(query, QStringLiteral("id"), TextField);
}

// A plain dialog of this page: modal, dark, corner radii 8.
ObjectPtr<TKVRWindow> PlainDialog(int Width, int Height, const QString& Caption)
{
    ObjectPtr<TKVRWindow> wnd = Make<TKVRWindow>(Width, Height, 8, 8, wkModal);
    wnd->SetCaption(Caption);
    wnd->SetColor(kDialogColor);
    return wnd;
}

TRgnLabel& AddLabel(TRgnContainer& Content, int Left, int Top, int Width, const QString& Text)
{
    TRgnLabel& label = Content.Add<TRgnLabel>(Width, 24);
    label.SetAutoHeight(false);
    label.SetLeft(Left);
    label.SetTop(Top);
    label.Font().SetSize(11);
    label.SetText(Text);
    return label;
}

template <class T>
T& AddInput(TRgnContainer& Content, int Left, int Top, int Width, const QString& Name)
{
    T& input = Content.Add<T>(Width, 24);
    input.SetLeft(Left);
    input.SetTop(Top);
    input.Font().SetSize(11);
    input.SetName(Name);
    return input;
}

// Centres the window on the screen, puts it on top and shows it with its first input.
template <class W>
W& ShowDialog(TRgnScreen& Screen, ObjectPtr<W> Window, TRgnObject* FirstInput)
{
    W& wnd = *Window;
    wnd.SetLeft((Screen.Width() - wnd.Width()) / 2);
    wnd.SetTop((Screen.Height() - wnd.Height()) / 2);
    Screen.AddWindow(ObjectPtr<TRgnObject>(std::move(Window)));
    Screen.UpdateObject(&wnd);
    if (FirstInput)
        Screen.UpdateObject(FirstInput);
    return wnd;
}

// The save of a student's dialog: one statement, in a transaction when asked. A failure is shown and
// rolled back; the students list is reloaded in every case.
void GuardedSave(TADOConnection& Conn, bool InTransaction, const QString& Sql,
                 const std::function<void(TParameters&)>& Fill)
{
    {
        TADOCommand command(&Conn);
        if (InTransaction)
            Conn.BeginTrans();
        try {
            command.SetCommandText(Sql);
            Fill(command.Parameters);
            command.Execute();
            if (InTransaction)
                Conn.CommitTrans();
        } catch (const std::exception& e) {
            if (InTransaction)
                Conn.RollbackTrans();
            Dialogs().ShowMessage(kSaveError + ErrorText(e));
        }
    }
    ReloadStudents();
}

// A new random password for the account, stored as its password hash. Exactly one account must take
// it, else nothing is handed out and the failure leaves the routine.
void ResetPassword(TADOConnection& Conn, int AccountId, QString& NewPassword)
{
    const QString password = RandomPassword();
    TADOCommand command(&Conn);
    command.SetCommandText(QStringLiteral("update accounts_list set apsw = :apsw where id = :id"));
    command.Parameters.ParamByName(QStringLiteral("apsw")).SetString(PasswordStorageHash(password));
    command.Parameters.ParamByName(QStringLiteral("id")).SetInteger(AccountId);
    if (command.Execute() != 1)
        throw std::runtime_error(QStringLiteral("Пароль не изменён: учётная запись %1 не найдена.")
                                     .arg(AccountId)
                                     .toStdString());
    NewPassword = password;
}

// Groups by name in the combo, the list of the add and edit commands.
void RefillGroupsByName(TADOConnection& Conn, TRgnComboBox& Combo)
{
    Combo.Clear();
    LoadCombo(Conn, Combo, kGroupsByName, QStringLiteral("gname"));
}

void SetGroupStatement(TParameters& P, TRgnObject* Window)
{
    P.ParamByName(QStringLiteral("gname")).SetString(EditText(Window, QStringLiteral("GName")));
    P.ParamByName(QStringLiteral("id_faculty")).SetInteger(ComboValue(Window, QStringLiteral("ID_Faculty")));
    P.ParamByName(QStringLiteral("cdate")).SetString(EditText(Window, QStringLiteral("CDate")));
}

} // namespace

void TForm1::GroupsComboChange(TRgnObject* /*Sender*/)
{
    TRgnComboBox* combo = GroupsCombo();
    TKVRDBRecordListBox* box = StudentsBox();
    auto* query = box ? dynamic_cast<TADOQuery*>(box->List()->GetDataSet()) : nullptr;
    if (!combo || !query)
        return;
    query->Close();
    query->Parameters.ParamByName(QStringLiteral("id_group")).SetInteger(combo->GetValue().toInt());
    query->Open();
    Screen().UpdateObject(box->List());
}

void TForm1::GroupsComboRefresh(TRgnObject* /*Sender*/)
{
    ReloadGroupsCombo();
}

void TForm1::ReloadGroupsCombo()
{
    TRgnComboBox* combo = GroupsCombo();
    if (!combo)
        return;
    const QString selected = combo->GetSelectedText();
    LoadCombo(MainConnection, *combo, QStringLiteral("SELECT id, gname FROM groups order by cdate desc, gname"),
              QStringLiteral("gname"));
    combo->SelectText(selected);
}

// --- groups ------------------------------------------------------------------------------------------------

void TForm1::ShowAddGroup(TRgnObject* /*Sender*/)
{
    ObjectPtr<TKVRAddGroupWnd> wnd = Make<TKVRAddGroupWnd>(400, 240, 8, 8);
    TRgnComboBox& specialities = *wnd->SpecialityCombo();
    specialities.SetDropDownWidth(400);
    LoadCombo(MainConnection, specialities, kSpecialities, QStringLiteral("fname"));
    wnd->OnOk = Handler(*this, &TForm1::ApplyAddGroup);
    ShowDialog(Screen(), std::move(wnd), &specialities);
}

void TForm1::ApplyAddGroup(TRgnObject* Sender)
{
    int newId = -1;
    {
        TADOCommand command(&MainConnection);
        try {
            command.SetCommandText(QStringLiteral("INSERT INTO groups(gname, id_faculty, cdate) values(:gname, "
                                                  ":id_faculty, STR_TO_DATE(:cdate,'%d.%m.%Y'))"));
            SetGroupStatement(command.Parameters, Sender);
            command.Execute();
            newId = LastInsertId(MainConnection);
        } catch (const std::exception& e) {
            Dialogs().ShowMessage(kSaveError + ErrorText(e));
            return;
        }
    }
    TRgnComboBox* combo = GroupsCombo();
    if (newId == -1 || !combo)
        return;
    RefillGroupsByName(MainConnection, *combo);
    combo->SetValue(newId); // shows the new, empty group
    Screen().UpdateObject(combo);
}

void TForm1::ShowEditGroup(TRgnObject* /*Sender*/)
{
    TRgnComboBox* groups = GroupsCombo();
    if (!groups)
        return;
    ObjectPtr<TKVRAddGroupWnd> wnd = Make<TKVRAddGroupWnd>(400, 240, 8, 8);
    wnd->SetCaption(QStringLiteral("Изменение группы"));
    TRgnComboBox& specialities = *wnd->SpecialityCombo();
    specialities.SetDropDownWidth(400);
    LoadCombo(MainConnection, specialities, kSpecialities, QStringLiteral("fname"));

    TADOQuery group(&MainConnection);
    group.SetSQL(QStringLiteral("select g.*  from groups g where id=:id"));
    group.Parameters.ParamByName(QStringLiteral("id")).SetInteger(groups->GetValue().toInt());
    group.Open();
    if (!group.IsEmpty()) {
        specialities.SetValue(group.FieldByName(QStringLiteral("id_faculty"))->AsInteger());
        wnd->StartDateEdit()->SetText(group.FieldByName(QStringLiteral("cdate"))->AsString());
    }
    wnd->GroupNameEdit()->SetText(groups->GetSelectedText());
    wnd->OnOk = Handler(*this, &TForm1::ApplyEditGroup);
    ShowDialog(Screen(), std::move(wnd), &specialities);
}

void TForm1::ApplyEditGroup(TRgnObject* Sender)
{
    TRgnComboBox* combo = GroupsCombo();
    if (!combo)
        return;
    const int id = combo->GetValue().toInt();
    {
        TADOCommand command(&MainConnection);
        try {
            command.SetCommandText(QStringLiteral("UPDATE groups SET gname=:gname, id_faculty=:id_faculty, "
                                                  "cdate=STR_TO_DATE(:cdate,'%d.%m.%Y') WHERE id=:id"));
            SetGroupStatement(command.Parameters, Sender);
            command.Parameters.ParamByName(QStringLiteral("id")).SetInteger(id);
            command.Execute();
        } catch (const std::exception& e) {
            Dialogs().ShowMessage(kSaveError + ErrorText(e));
            return;
        }
    }
    RefillGroupsByName(MainConnection, *combo);
    combo->SetValue(id);
    Screen().UpdateObject(combo);
}

void TForm1::DeleteGroup(TRgnObject* /*Sender*/)
{
    TRgnComboBox* combo = GroupsCombo();
    if (!combo)
        return;
    if (Dialogs().MessageDlg(QStringLiteral("Удалить выбранную группу?"), TMsgDlgType::mtConfirmation,
                             mbOK | mbCancel) != mrOk)
        return;
    const int id = combo->GetValue().toInt();
    {
        TADOCommand command(&MainConnection);
        try {
            command.SetCommandText(QStringLiteral("DELETE FROM groups WHERE id=:id"));
            command.Parameters.ParamByName(QStringLiteral("id")).SetInteger(id);
            command.Execute();
        } catch (const std::exception& e) {
            Dialogs().ShowMessage(QStringLiteral("Ошибка при удалении группы: ") + ErrorText(e));
        }
    }
    RefillGroupsByName(MainConnection, *combo);
    // The place in the new order may hold another group: show the group by its id, so a refused delete
    // keeps it and a deleted one leaves no group chosen, and the students list follows either way.
    if (combo->List()->Count() > 0) {
        combo->SetValue(id);
    } else {
        combo->Label()->SetText(QString());
        combo->SetItemIndex(-1);
    }
    Screen().UpdateObject(combo);
}

// --- one student -------------------------------------------------------------------------------------------

void TForm1::ShowStudentPersonalData(TRgnObject* /*Sender*/, int /*RecNo*/)
{
    const TDataSet* student = CurrentStudent();
    if (!student)
        return;
    ObjectPtr<TKVRWindow> wnd = PlainDialog(464, 340, QStringLiteral("Личные данные студента"));
    TRgnScrollBox& content = *wnd->Content();
    const struct {
        const char* label;
        int top;
        const char* name;
        int width;
    } rows[] = {
        {"Фамилия:", 16, "Last_Name", 200},   {"Имя:", 44, "First_Name", 200},     {"Отчество:", 72, "Middle_Name", 200},
        {"E-mail:", 100, "Email", 240},       {"Телефон:", 128, "Phones", 200},    {"Адрес:", 156, "Home_address", 320},
        {"Договор:", 184, "Contract", 240},
    };
    for (const auto& row : rows)
        AddLabel(content, 16, row.top, content.Width() - 36, QString::fromUtf8(row.label));
    TRgnEdit* first = nullptr;
    for (const auto& row : rows) {
        const QString name = QString::fromLatin1(row.name);
        TRgnEdit& edit = AddInput<TRgnEdit>(content, 100, row.top, row.width, name);
        edit.SetText(student->FieldByName(name)->AsString());
        if (!first)
            first = &edit;
    }
    wnd->OnOk = Handler(*this, &TForm1::ApplyStudentPersonalData);
    ShowDialog(Screen(), std::move(wnd), first);
}

void TForm1::ApplyStudentPersonalData(TRgnObject* Sender)
{
    GuardedSave(MainConnection, true,
                QStringLiteral("UPDATE accounts_info SET  last_name=:last_name, first_name=:first_name, "
                               "middle_name=:middle_name,  email=:email, phones=:phones, home_address=:home_address,  "
                               "contract=:contract WHERE id_account=:id_account"),
                [Sender](TParameters& P) {
                    P.ParamByName(QStringLiteral("id_account")).SetInteger(CurrentAccountId());
                    for (const char* name : {"last_name", "first_name", "middle_name", "email", "phones",
                                             "home_address", "contract"}) {
                        const QString field = QString::fromLatin1(name);
                        P.ParamByName(field).SetString(EditText(Sender, field));
                    }
                });
}

void TForm1::ToggleStudentLock(TRgnObject* /*Sender*/)
{
    const TDataSet* student = CurrentStudent();
    if (!student)
        return;
    if (student->FieldByName(QStringLiteral("is_active"))->AsInteger() == 1) {
        ObjectPtr<TKVRWindow> wnd = PlainDialog(400, 220, QStringLiteral("Блокировка пользователя"));
        TRgnScrollBox& content = *wnd->Content();
        const TRgnLabel& label = AddLabel(content, 16, 16, content.Width() - 34, QStringLiteral("Причина блокировки:"));
        TRgnComboBox& causes =
            AddInput<TRgnComboBox>(content, 16, label.GetBottom() + 4, content.Width() - 34, QStringLiteral("lock_cause"));
        LoadCombo(MainConnection, causes, QStringLiteral("SELECT id, ctext FROM lock_causes"), QStringLiteral("ctext"));
        wnd->OnOk = Handler(*this, &TForm1::ApplyStudentLock);
        ShowDialog(Screen(), std::move(wnd), &causes);
        return;
    }
    // A lock for the accountants' reasons is lifted by them and by the administrator only.
    const QString cause = student->FieldByName(QStringLiteral("lock_cause"))->AsString();
    if (cause.toLower().contains(QStringLiteral("бухгалтер")) && UserRole != QLatin1String("BUH")
        && UserRole != QLatin1String("ADM")) {
        Dialogs().ShowMessage(QStringLiteral("Для снятия блокировки обратитесь в бухгалтерию."));
        return;
    }
    GuardedSave(MainConnection, true, QStringLiteral("update accounts_list set is_active=1, lock_cause=null where id=:id"),
                [](TParameters& P) { P.ParamByName(QStringLiteral("id")).SetInteger(CurrentAccountId()); });
}

void TForm1::ApplyStudentLock(TRgnObject* Sender)
{
    GuardedSave(MainConnection, true,
                QStringLiteral("update accounts_list set is_active=0, lock_cause=:lock_cause where id=:id"),
                [Sender](TParameters& P) {
                    const TRgnComboBox* causes = Control<TRgnComboBox>(Sender, QStringLiteral("lock_cause"));
                    P.ParamByName(QStringLiteral("lock_cause")).SetString(causes ? causes->GetSelectedText() : QString());
                    P.ParamByName(QStringLiteral("id")).SetInteger(CurrentAccountId());
                });
}

void TForm1::ResetStudentPassword(TRgnObject* /*Sender*/)
{
    // Only the student the staff member sees gets a new password.
    if (!CurrentStudent())
        throw std::runtime_error(QStringLiteral("Пароль не изменён: студент не выбран.").toStdString());
    if (Dialogs().MessageDlg(QStringLiteral("Сменить пароль?"), TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    QString password;
    ResetPassword(MainConnection, CurrentAccountId(), password);
    Clipboard().SetText(password);
    Dialogs().ShowMessage(QStringLiteral("Новый пароль \"") + password + QStringLiteral("\", скопирован в буфер обмена."));
}

void TForm1::ShowMoveStudent(TRgnObject* /*Sender*/)
{
    const TDataSet* student = CurrentStudent();
    if (!student)
        return;
    ObjectPtr<TKVRWindow> wnd = PlainDialog(380, 200, QStringLiteral("Перемещение студента"));
    TRgnScrollBox& content = *wnd->Content();
    const TRgnLabel& name =
        AddLabel(content, 8, 16, content.Width() - 18, student->FieldByName(QStringLiteral("full_name"))->AsString());
    const TRgnLabel& label = AddLabel(content, 8, name.GetBottom() + 8, 160, QStringLiteral("Новая группа:"));
    TRgnComboBox& groups = AddInput<TRgnComboBox>(content, label.GetRight() + 2, label.Top(), 140, QStringLiteral("Group"));
    groups.SetDropDownWidth(180);
    LoadCombo(MainConnection, groups, QStringLiteral("SELECT id, gname FROM groups order by gname"), QStringLiteral("gname"));
    groups.SetValue(student->FieldByName(QStringLiteral("id_group"))->AsInteger());
    wnd->OnOk = Handler(*this, &TForm1::ApplyMoveStudent);
    ShowDialog(Screen(), std::move(wnd), &groups);
}

void TForm1::ApplyMoveStudent(TRgnObject* Sender)
{
    GuardedSave(MainConnection, true,
                QStringLiteral("update group_struct set id_group=:id_group where id_account=:id_account"),
                [Sender](TParameters& P) {
                    P.ParamByName(QStringLiteral("id_group")).SetInteger(ComboValue(Sender, QStringLiteral("Group")));
                    P.ParamByName(QStringLiteral("id_account")).SetInteger(CurrentAccountId());
                });
}

// --- search and import -------------------------------------------------------------------------------------

void TForm1::FindStudents(TRgnObject* Sender)
{
    const TRgnContainer* bar = Sender ? Sender->ParentContainer() : nullptr;
    const auto* findText = bar ? dynamic_cast<const TRgnEdit*>(bar->FindObject(QStringLiteral("find_string"))) : nullptr;

    ObjectPtr<TStudentSearchWnd> wnd = Make<TStudentSearchWnd>(520, 400, 8, 8, wkModal);
    wnd->SetCaption(QStringLiteral("Результаты поиска"));
    wnd->SetColor(kDialogColor);
    TRgnScrollBox& content = *wnd->Content();

    TADOQuery& query = wnd->Query(MainConnection);
    query.SetSQL(kFindSql);
    query.Parameters.ParamByName(QStringLiteral("Find_Str")).SetString(findText ? findText->GetText() : QString());

    ObjectPtr<TKVRDBRecordListBox> box = Make<TKVRDBRecordListBox>(content.Width() - 8, content.Height() - 8);
    box->SetLeft(4);
    box->SetTop(4);
    box->ToolBar()->SetColor(SetAlpha(0xFF000000, 32));
    box->ToolBar()->SetBorderColor(SetAlpha(0xFF000000, 128));
    TRgnDBRecordList& list = *box->List();
    list.Font().SetSize(10);
    list.SetRowHeight(26);
    list.SetDataSet(&query);
    const TListColumn columns[] = {{"gname", "Группа", 80},      {"last_name", "Фамилия", 100},
                                   {"first_name", "Имя", 100},   {"middle_name", "Отчество", 100},
                                   {"aname", "Логин", 80},       {"is_active_str", "Доступ", 60},
                                   {"lock_cause", "Причина блокировки", 240}};
    for (const TListColumn& c : columns)
        list.AddColumn(c.Field, c.Title, c.Width);
    list.OnRecordDblClick = Handler(*this, &TForm1::SelectFoundStudent);
    // A search that fails shows no window: the window is on no screen until the query is open.
    query.Open();
    TKVRDBRecordListBox& results = *box;
    content.AddObject(ObjectPtr<TRgnObject>(std::move(box)));
    wnd->SetResults(&results);
    ShowDialog(Screen(), std::move(wnd), nullptr);
    RepaintBox(results);
    Screen().UpdateObject(&results);
}

void TForm1::SelectFoundStudent(TRgnObject* Sender, int RecNo)
{
    auto* found = dynamic_cast<TRgnDBRecordList*>(Sender);
    TDataSet* data = found ? found->GetDataSet() : nullptr;
    if (!data || data->IsEmpty())
        return;
    if (RecNo >= 1)
        data->SetRecNo(RecNo);
    const int group = data->FieldByName(QStringLiteral("ID_Group"))->AsInteger();
    const int account = data->FieldByName(QStringLiteral("ID_Account"))->AsInteger();
    TRgnComboBox* combo = GroupsCombo();
    if (combo)
        combo->SetValue(group); // reopens the students list for the group
    // Only the found student is selected; when the list does not show them, nothing is.
    if (TKVRDBRecordListBox* students = StudentsBox())
        students->List()->LocateRecord(QStringLiteral("ID_Account"), account);
    if (TRgnWindow* results = found->GetParentWindow())
        results->Close();
    if (combo)
        Screen().UpdateObject(combo);
}

void TForm1::ImportStudents(TRgnObject* /*Sender*/)
{
    ObjectPtr<TRgnWindow> busy = Make<TRgnWindow>(160, 40, 0, 0, wkModal);
    busy->SetCaption(QStringLiteral("Загрузка данных..."));
    busy->SetCloseable(false);
    const WeakRef<TRgnWindow> shown = &ShowDialog(Screen(), std::move(busy), nullptr);
    // The busy window goes however the import ends; a failure then reaches the standard box.
    struct Closer {
        const WeakRef<TRgnWindow>& window;
        ~Closer()
        {
            if (TRgnWindow* w = window.get())
                w->Close();
        }
    } closer{shown};
    ImportStudentsFromWord(MainConnection);
    ReloadStudents();
}

} // namespace ortelan
