// The staff page "Студенты": the students of the group chosen in the groups combo, the groups
// themselves, and the commands on one student's account.
#include "AppState.h"
#include "InputChecks.h"
#include "MainForm.h"
#include "StaffForm.h"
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

const QString kWhere = QStringLiteral("TForm1.Students");

const QString kGroupsByName = QStringLiteral(R"(select *
from groups
order by gname)");
const QString kSpecialities = QStringLiteral(R"(select *
from faculties
where id_parent is not null
order by id_parent, fname)");

// The names are joined with CONCAT_WS: a missing middle name (NULL) leaves the rest, where Concat would
// make the whole name, and the search text, NULL.
const QString kFindSql = QStringLiteral(R"(SELECT *
FROM (
  SELECT AI.ID, AI.id_account, AI.last_name, AI.first_name, AI.middle_name,
    UPPER(CONCAT_WS(' ', AI.last_name, AI.first_name, AI.middle_name)) as Full_Name,
    UPPER(CONCAT_WS(' ', AI.last_name, AI.first_name, AI.middle_name, d.City, G.gname)) as Find_Src,
    AI.email, AI.phones, AI.home_address, AI.contract, AI.id_dealership, d.City as DS_City, AL.aname,
    GS.id_group, G.gname,
    CASE WHEN AL.is_active = 0 THEN 'нет' WHEN AL.is_active = 1 THEN 'есть' END as is_active_str,
    AL.is_active, AL.lock_cause
  FROM accounts_info AI
  LEFT JOIN accounts_list AL ON AI.id_account = AL.ID
  INNER JOIN group_struct gs ON gs.id_account=al.id
  LEFT JOIN groups g ON gs.id_group = g.id
  LEFT JOIN dealership d ON AI.id_dealership = d.id
  WHERE AL.id_priv=4
  ORDER BY G.gname, AI.last_name, AI.first_name, AI.middle_name) T1
WHERE LOCATE(UPPER(:Find_Str), Find_Src))");

QString ErrorText(const std::exception& e)
{
    return UserErrorText(e, kWhere);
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

// A save of the students list's data about the student with AccountId, selecting them afterwards; the
// marks list follows whoever is selected then (the moved student leaves the list).
bool SaveStudent(TForm1& Form, TRgnObject* Dialog, int AccountId, const QString& Sql,
                 const std::function<void(TParameters&)>& Fill, TRowGuard* Guard = nullptr)
{
    TStaffSave save;
    save.Sql = Sql;
    save.Fill = Fill;
    save.List = StudentsBox();
    save.IdField = QStringLiteral("id_account");
    save.SavedId = [AccountId] { return QVariant(AccountId); };
    save.Where = kWhere;
    save.Guard = Guard;
    save.Reload = [&Form] { FollowSelectedStudent(Form); };
    const bool saved = GuardedSave(Form, Dialog, save);
    // With the server gone (the reconnection given up) the marks list keeps what it showed.
    if (Form.MainConnection.Connected())
        FollowSelectedStudent(Form);
    return saved;
}

// The text an edit shows for a stored value (a date as the lists show it).
QString EditText(const QVariant& Value)
{
    if (Value.typeId() == QMetaType::QDate)
        return Value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return Value.isNull() ? QString() : Value.toString();
}

// The staff dialogs of this page keep the record they were opened for: what the lists select
// meanwhile (a reload after a lost connection, another click) does not move their save.
class TStudentWnd : public TKVRWindow {
public:
    int AccountId = 0;

protected:
    using TKVRWindow::TKVRWindow;
};

class TEditGroupWnd : public TKVRAddGroupWnd {
public:
    int GroupId = 0;

protected:
    using TKVRAddGroupWnd::TKVRAddGroupWnd;
};

ObjectPtr<TStudentWnd> MakeStudentDialog(int Width, int Height, const QString& Caption, int AccountId)
{
    ObjectPtr<TStudentWnd> wnd = Make<TStudentWnd>(Width, Height, 8, 8, wkModal);
    wnd->SetCaption(Caption);
    wnd->SetColor(0xFF404040);
    wnd->AccountId = AccountId;
    return wnd;
}

// The lock state as the students list shows it, and the statement that reads it again.
const QString kLockStateSql = QStringLiteral(R"(select is_active, lock_cause
from accounts_list
where id=:id
for update)");

// Input: the state the save leaves (so that a save whose outcome was unknown knows its own row again).
TRowGuard LockGuard(const TDataSet& Student, int AccountId, std::function<QVariantList()> Input)
{
    TRowGuard guard;
    guard.Input = std::move(Input);
    guard.Sql = kLockStateSql;
    guard.Bind = [AccountId](TParameters& P) { SetInt(P, QStringLiteral("id"), AccountId); };
    guard.Loaded = QVariantList{Student.FieldByName(QStringLiteral("is_active"))->Value(),
                                Student.FieldByName(QStringLiteral("lock_cause"))->Value()};
    return guard;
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

// A new random password for the account, stored as its password hash. Exactly one account must take
// it, else nothing is handed out and the failure leaves the routine.
void ResetPassword(TADOConnection& Conn, int AccountId, QString& NewPassword)
{
    const QString password = RandomPassword();
    TADOCommand command(&Conn);
    command.SetCommandText(QStringLiteral(R"(update accounts_list
set apsw = :apsw
where id = :id)"));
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
    FillCombo(Conn, Combo, kGroupsByName, QStringLiteral("gname"));
}

// The group dialog's input, checked before it is stored: its speciality, a name that fits its column and
// a start date that exists. Without the speciality and the start date its students see no curriculum.
bool GroupRefused(TADOConnection& Conn, TRgnObject* Window)
{
    const QString name = DialogText(Window, QStringLiteral("GName"));
    const QString field = QStringLiteral("Номер группы");
    const QString date = DialogText(Window, QStringLiteral("CDate"));
    const QString dateField = QStringLiteral("Дата начала обучения");
    TInputChecks checks(Conn);
    checks.Chosen(QStringLiteral("Специальность (РУП)"), DialogComboValue(Window, QStringLiteral("ID_Faculty")))
        .Required(field, name)
        .FitsColumn(field, name, QStringLiteral("groups"), QStringLiteral("gname"))
        .Required(dateField, date)
        .Date(dateField, date);
    return checks.Refuse(Window);
}

void SetGroupStatement(TParameters& P, TRgnObject* Window)
{
    P.ParamByName(QStringLiteral("gname")).SetString(DialogText(Window, QStringLiteral("GName")));
    P.ParamByName(QStringLiteral("id_faculty")).SetInteger(DialogComboValue(Window, QStringLiteral("ID_Faculty")));
    P.ParamByName(QStringLiteral("cdate")).SetString(DialogText(Window, QStringLiteral("CDate")));
}

} // namespace

void TForm1::GroupsComboChange(TRgnObject* /*Sender*/)
{
    TRgnComboBox* combo = GroupsCombo();
    TKVRDBRecordListBox* box = StudentsBox();
    auto* query = box ? dynamic_cast<TADOQuery*>(box->List()->GetDataSet()) : nullptr;
    if (!combo || !query)
        return;
    // The marks follow the student the list then draws selected, once it is open.
    box->List()->Holding([&] {
        query->Close();
        query->Parameters.ParamByName(QStringLiteral("id_group")).SetInteger(combo->GetValue().toInt());
        query->Open();
    });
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
    const int before = combo->GetValue().toInt();
    FillCombo(MainConnection, *combo, QStringLiteral(R"(SELECT id, gname
FROM groups
order by cdate desc, gname)"),
              QStringLiteral("gname"));
    combo->SelectText(selected);
    // The group shown went or was renamed: the combo now shows another one, and the students (and their
    // marks) follow what it shows.
    if (combo->GetValue().toInt() != before || combo->GetSelectedText() != selected) {
        if (TNotifyEvent changed = combo->OnChange)
            changed(combo);
    }
}

// --- groups ------------------------------------------------------------------------------------------------

void TForm1::ShowAddGroup(TRgnObject* /*Sender*/)
{
    ObjectPtr<TKVRAddGroupWnd> wnd = Make<TKVRAddGroupWnd>(400, 240, 8, 8);
    TRgnComboBox& specialities = *wnd->SpecialityCombo();
    specialities.SetDropDownWidth(400);
    FillCombo(MainConnection, specialities, kSpecialities, QStringLiteral("fname"));
    wnd->OnOk = Handler(*this, &TForm1::ApplyAddGroup);
    ShowStaffDialog(Screen(), std::move(wnd), &specialities);
}

void TForm1::ApplyAddGroup(TRgnObject* Sender)
{
    if (GroupRefused(MainConnection, Sender))
        return;
    int newId = -1;
    TStaffSave save;
    save.Sql = QStringLiteral(R"(INSERT INTO groups(gname, id_faculty, cdate)
values(:gname, :id_faculty, STR_TO_DATE(:cdate,'%d.%m.%Y')))");
    save.Fill = [Sender](TParameters& P) { SetGroupStatement(P, Sender); };
    save.Added = [&newId](int Id) { newId = Id; };
    save.Where = kWhere;
    save.Reload = [this] { ReloadGroupsCombo(); };
    if (!GuardedSave(*this, Sender, save))
        return;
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
    if (!ItemChosen(groups, kChooseGroup))
        return;
    ObjectPtr<TEditGroupWnd> wnd = Make<TEditGroupWnd>(400, 240, 8, 8);
    wnd->SetCaption(QStringLiteral("Изменение группы"));
    wnd->GroupId = groups->GetValue().toInt();
    TRgnComboBox& specialities = *wnd->SpecialityCombo();
    specialities.SetDropDownWidth(400);
    FillCombo(MainConnection, specialities, kSpecialities, QStringLiteral("fname"));

    // The dialog shows the group as stored (its name too, which the combo may show from before another
    // user renamed it), and its save stores only over that.
    TRowGuard guard;
    guard.Sql = QStringLiteral(R"(select gname, id_faculty, cdate
from groups
where id=:id
for update)");
    guard.Bind = [id = wnd->GroupId](TParameters& P) { SetInt(P, QStringLiteral("id"), id); };
    guard.Show = [this, w = WeakRef<TEditGroupWnd>(wnd.get())](const QVariantList& V, const QList<bool>& Changed) {
        TEditGroupWnd* group = w.get();
        if (!group)
            return;
        if (Changed.value(0))
            group->GroupNameEdit()->SetText(EditText(V.value(0)));
        if (Changed.value(1))
            group->SpecialityCombo()->SetValue(V.value(1).toInt());
        if (Changed.value(2))
            group->StartDateEdit()->SetText(EditText(V.value(2)));
        Screen().UpdateObject(group->Content());
    };
    // The group as its save leaves it (the server reads the date as typed): another user who stored
    // just that has left nothing to store.
    guard.Input = [w = WeakRef<TEditGroupWnd>(wnd.get())] {
        TEditGroupWnd* group = w.get();
        if (!group)
            return QVariantList{};
        const std::optional<QDate> start = DateOf(group->StartDateEdit()->GetText());
        return QVariantList{group->GroupNameEdit()->GetText(), group->SpecialityCombo()->GetValue().toInt(),
                            start ? QVariant(*start) : QVariant()};
    };
    TADOQuery group(&MainConnection);
    group.SetSQL(QStringLiteral(R"(select g.*
from groups g
where id=:id)"));
    group.Parameters.ParamByName(QStringLiteral("id")).SetInteger(wnd->GroupId);
    group.Open();
    if (!group.IsEmpty()) {
        guard.Loaded = QVariantList{group.FieldByName(QStringLiteral("gname"))->Value(),
                                    group.FieldByName(QStringLiteral("id_faculty"))->Value(),
                                    group.FieldByName(QStringLiteral("cdate"))->Value()};
        guard.Show(*guard.Loaded, {true, true, true});
    } else {
        // The group is gone: the name shown is the combo's, and the save says the group was deleted.
        wnd->GroupNameEdit()->SetText(groups->GetSelectedText());
        guard.Loaded = QVariantList{};
    }
    SetRowGuard(wnd.get(), std::move(guard));
    wnd->OnOk = Handler(*this, &TForm1::ApplyEditGroup);
    ShowStaffDialog(Screen(), std::move(wnd), &specialities);
}

void TForm1::ApplyEditGroup(TRgnObject* Sender)
{
    TRgnComboBox* combo = GroupsCombo();
    auto* window = dynamic_cast<TEditGroupWnd*>(Sender);
    if (!combo || !window || GroupRefused(MainConnection, Sender))
        return;
    const int id = window->GroupId;
    TStaffSave save;
    save.Sql = QStringLiteral(R"(UPDATE groups
SET gname=:gname, id_faculty=:id_faculty, cdate=STR_TO_DATE(:cdate,'%d.%m.%Y')
WHERE id=:id)");
    save.Fill = [Sender, id](TParameters& P) {
        SetGroupStatement(P, Sender);
        P.ParamByName(QStringLiteral("id")).SetInteger(id);
    };
    save.Where = kWhere;
    save.Reload = [this] { ReloadGroupsCombo(); };
    if (!GuardedSave(*this, Sender, save))
        return;
    RefillGroupsByName(MainConnection, *combo);
    combo->SetValue(id);
    Screen().UpdateObject(combo);
}

void TForm1::DeleteGroup(TRgnObject* /*Sender*/)
{
    TRgnComboBox* combo = GroupsCombo();
    if (!ItemChosen(combo, kChooseGroup))
        return;
    if (Dialogs().MessageDlg(QStringLiteral("Удалить выбранную группу?"), TMsgDlgType::mtConfirmation,
                             mbOK | mbCancel) != mrOk)
        return;
    const int id = combo->GetValue().toInt();
    {
        TADOCommand command(&MainConnection);
        try {
            command.SetCommandText(QStringLiteral(R"(DELETE FROM groups
WHERE id=:id)"));
            command.Parameters.ParamByName(QStringLiteral("id")).SetInteger(id);
            command.Execute();
        } catch (const std::exception& e) {
            ShowErrorMessage(QStringLiteral("Ошибка при удалении группы: ") + ErrorText(e));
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

namespace {

// The personal-data window's rows: the caption the user reads, the edit's name (the column it edits).
const struct {
    const char* label;
    int top;
    const char* name;
    int width;
} kPersonalRows[] = {
    {"Фамилия:", 16, "Last_Name", 200},   {"Имя:", 44, "First_Name", 200},     {"Отчество:", 72, "Middle_Name", 200},
    {"E-mail:", 100, "Email", 240},       {"Телефон:", 128, "Phones", 200},    {"Адрес:", 156, "Home_address", 320},
    {"Договор:", 184, "Contract", 240},
};

} // namespace

void TForm1::ShowStudentPersonalData(TRgnObject* /*Sender*/, int /*RecNo*/)
{
    if (!RowChosen(StudentsBox(), kChooseStudent))
        return;
    const TDataSet* student = CurrentStudent();
    ObjectPtr<TStudentWnd> wnd = MakeStudentDialog(464, 340, QStringLiteral("Личные данные студента"), CurrentAccountId());
    TRgnScrollBox& content = *wnd->Content();
    for (const auto& row : kPersonalRows)
        AddLabel(content, 16, row.top, content.Width() - 36, QString::fromUtf8(row.label));
    TRgnEdit* first = nullptr;
    for (const auto& row : kPersonalRows) {
        TRgnEdit& edit = AddInput<TRgnEdit>(content, 100, row.top, row.width, QString::fromLatin1(row.name));
        if (!first)
            first = &edit;
    }
    // The edits show the student as stored, and the save stores only over that.
    TRowGuard guard;
    guard.Sql = QStringLiteral(R"(select last_name, first_name, middle_name, email, phones, home_address, contract
from accounts_info
where id_account=:id_account
for update)");
    guard.Bind = [id = wnd->AccountId](TParameters& P) { SetInt(P, QStringLiteral("id_account"), id); };
    guard.Show = [this, w = WeakRef<TStudentWnd>(wnd.get())](const QVariantList& V, const QList<bool>& Changed) {
        for (qsizetype i = 0; i < V.size() && i < qsizetype(std::size(kPersonalRows)); ++i)
            if (auto* edit = Changed.value(i) ? DialogControl<TRgnEdit>(w.get(), QString::fromLatin1(kPersonalRows[i].name))
                                              : nullptr) {
                edit->SetText(EditText(V[i]));
                Screen().UpdateObject(edit);
            }
    };
    guard.Input = [w = WeakRef<TStudentWnd>(wnd.get())] {
        QVariantList typed;
        for (const auto& row : kPersonalRows)
            typed << DialogText(w.get(), QString::fromLatin1(row.name));
        return typed;
    };
    guard.Loaded = ReadGuardedRow(MainConnection, guard);
    if (guard.Loaded) {
        const QList<bool> all(qsizetype(std::size(kPersonalRows)), true);
        guard.Show(*guard.Loaded, all);
    } else {
        // No data stored for the account: the list's row is shown and the save says it was deleted.
        for (const auto& row : kPersonalRows) {
            const QString name = QString::fromLatin1(row.name);
            DialogControl<TRgnEdit>(wnd.get(), name)->SetText(student->FieldByName(name)->AsString());
        }
        guard.Loaded = QVariantList{};
    }
    SetRowGuard(wnd.get(), std::move(guard));
    wnd->OnOk = Handler(*this, &TForm1::ApplyStudentPersonalData);
    ShowStaffDialog(Screen(), std::move(wnd), first);
}

void TForm1::ApplyStudentPersonalData(TRgnObject* Sender)
{
    const auto* window = dynamic_cast<const TStudentWnd*>(Sender);
    if (!window)
        return;
    TInputChecks checks(MainConnection);
    checks.Required(QStringLiteral("Фамилия"), DialogText(Sender, QStringLiteral("last_name")))
        .Required(QStringLiteral("Имя"), DialogText(Sender, QStringLiteral("first_name")));
    for (const auto& row : kPersonalRows) {
        QString caption = QString::fromUtf8(row.label);
        caption.chop(1); // the colon
        const QString name = QString::fromLatin1(row.name);
        checks.FitsColumn(caption, DialogText(Sender, name), QStringLiteral("accounts_info"), name);
    }
    if (checks.Refuse(Sender))
        return;
    const int account = window->AccountId;
    SaveStudent(*this, Sender, account, QStringLiteral(R"(UPDATE accounts_info
SET last_name=:last_name, first_name=:first_name, middle_name=:middle_name, email=:email, phones=:phones,
  home_address=:home_address, contract=:contract
WHERE id_account=:id_account)"),
                [Sender, account](TParameters& P) {
                    P.ParamByName(QStringLiteral("id_account")).SetInteger(account);
                    for (const auto& row : kPersonalRows) {
                        const QString field = QString::fromLatin1(row.name).toLower();
                        P.ParamByName(field).SetString(DialogText(Sender, field));
                    }
                });
}

void TForm1::ToggleStudentLock(TRgnObject* /*Sender*/)
{
    if (!RowChosen(StudentsBox(), kChooseStudent))
        return;
    const TDataSet* student = CurrentStudent();
    const int account = CurrentAccountId();
    if (student->FieldByName(QStringLiteral("is_active"))->AsInteger() == 1) {
        ObjectPtr<TStudentWnd> wnd = MakeStudentDialog(400, 220, QStringLiteral("Блокировка пользователя"), account);
        TRgnScrollBox& content = *wnd->Content();
        const TRgnLabel& label = AddLabel(content, 16, 16, content.Width() - 34, QStringLiteral("Причина блокировки:"));
        TRgnComboBox& causes =
            AddInput<TRgnComboBox>(content, 16, label.GetBottom() + 4, content.Width() - 34, QStringLiteral("lock_cause"));
        FillCombo(MainConnection, causes, QStringLiteral(R"(SELECT id, ctext
FROM lock_causes)"),
                  QStringLiteral("ctext"));
        // Locked as the list shows the account: active. Another user's lock shows its cause.
        TRowGuard guard = LockGuard(*student, account, [c = WeakRef<TRgnComboBox>(&causes)] {
            const TRgnComboBox* combo = c.get();
            return QVariantList{0, combo && combo->GetSelectedItem() ? QVariant(combo->GetSelectedText()) : QVariant()};
        });
        guard.Show = [this, c = WeakRef<TRgnComboBox>(&causes)](const QVariantList& V, const QList<bool>&) {
            if (TRgnComboBox* combo = c.get(); combo && !V.value(1).isNull()) {
                combo->SelectText(V.value(1).toString());
                Screen().UpdateObject(combo);
            }
        };
        SetRowGuard(wnd.get(), std::move(guard));
        wnd->OnOk = Handler(*this, &TForm1::ApplyStudentLock);
        ShowStaffDialog(Screen(), std::move(wnd), &causes);
        return;
    }
    // A lock for the accountants' reasons is lifted by them and by the administrator only.
    const QString cause = student->FieldByName(QStringLiteral("lock_cause"))->AsString();
    if (cause.toLower().contains(QStringLiteral("бухгалтер")) && UserRole != QLatin1String("BUH")
        && UserRole != QLatin1String("ADM")) {
        Dialogs().ShowMessage(QStringLiteral("Для снятия блокировки обратитесь в бухгалтерию."));
        return;
    }
    // Unlocked only as the list shows the lock: another user's change meanwhile is told, not undone.
    TRowGuard guard = LockGuard(*student, account, [] { return QVariantList{1, QVariant()}; });
    SaveStudent(*this, nullptr, account, QStringLiteral(R"(update accounts_list
set is_active=1, lock_cause=null
where id=:id)"),
                [account](TParameters& P) { P.ParamByName(QStringLiteral("id")).SetInteger(account); }, &guard);
}

void TForm1::ApplyStudentLock(TRgnObject* Sender)
{
    const auto* window = dynamic_cast<const TStudentWnd*>(Sender);
    if (!window)
        return;
    const TRgnComboBox* causes = DialogControl<TRgnComboBox>(Sender, QStringLiteral("lock_cause"));
    const QString cause = causes && causes->GetSelectedItem() ? causes->GetSelectedText() : QString();
    const QString field = QStringLiteral("Причина блокировки");
    TInputChecks checks(MainConnection);
    checks.Required(field, cause).FitsColumn(field, cause, QStringLiteral("accounts_list"), QStringLiteral("lock_cause"));
    if (checks.Refuse(Sender))
        return;
    const int account = window->AccountId;
    SaveStudent(*this, Sender, account, QStringLiteral(R"(update accounts_list
set is_active=0, lock_cause=:lock_cause
where id=:id)"),
                [cause, account](TParameters& P) {
                    P.ParamByName(QStringLiteral("lock_cause")).SetString(cause);
                    P.ParamByName(QStringLiteral("id")).SetInteger(account);
                });
}

void TForm1::ResetStudentPassword(TRgnObject* /*Sender*/)
{
    // Only the student the staff member sees gets a new password.
    if (!RowChosen(StudentsBox(), kChooseStudent))
        return;
    if (Dialogs().MessageDlg(QStringLiteral("Сменить пароль?"), TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    QString password;
    ResetPassword(MainConnection, CurrentAccountId(), password);
    Clipboard().SetText(password);
    Dialogs().ShowMessage(QStringLiteral("Новый пароль \"") + password + QStringLiteral("\", скопирован в буфер обмена."));
}

void TForm1::ShowMoveStudent(TRgnObject* /*Sender*/)
{
    if (!RowChosen(StudentsBox(), kChooseStudent))
        return;
    const TDataSet* student = CurrentStudent();
    ObjectPtr<TKVRWindow> wnd = MakeStaffDialog(380, 200, QStringLiteral("Перемещение студента"));
    TRgnScrollBox& content = *wnd->Content();
    const TRgnLabel& name =
        AddLabel(content, 8, 16, content.Width() - 18, student->FieldByName(QStringLiteral("full_name"))->AsString());
    const TRgnLabel& label = AddLabel(content, 8, name.GetBottom() + 8, 160, QStringLiteral("Новая группа:"));
    TRgnComboBox& groups = AddInput<TRgnComboBox>(content, label.GetRight() + 2, label.Top(), 140, QStringLiteral("Group"));
    groups.SetDropDownWidth(180);
    FillCombo(MainConnection, groups, QStringLiteral(R"(SELECT id, gname
FROM groups
order by gname)"),
              QStringLiteral("gname"));
    groups.SetValue(student->FieldByName(QStringLiteral("id_group"))->AsInteger());
    wnd->OnOk = Handler(*this, &TForm1::ApplyMoveStudent);
    ShowStaffDialog(Screen(), std::move(wnd), &groups);
}

void TForm1::ApplyMoveStudent(TRgnObject* Sender)
{
    SaveStudent(*this, Sender, CurrentStudent() ? CurrentAccountId() : 0, QStringLiteral(R"(update group_struct
set id_group=:id_group
where id_account=:id_account)"),
                [Sender](TParameters& P) {
                    P.ParamByName(QStringLiteral("id_group")).SetInteger(DialogComboValue(Sender, QStringLiteral("Group")));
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
    wnd->SetColor(0xFF404040);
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
    ShowStaffDialog(Screen(), std::move(wnd));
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
    FollowSelectedStudent(*this);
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
    busy->SetLeft((Screen().Width() - busy->Width()) / 2);
    busy->SetTop((Screen().Height() - busy->Height()) / 2);
    TRgnWindow& shownBusy = *busy;
    Screen().AddWindow(ObjectPtr<TRgnObject>(std::move(busy)));
    Screen().UpdateObject(&shownBusy);
    const WeakRef<TRgnWindow> shown = &shownBusy;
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
    ReloadListKeeping(Screen(), StudentsBox(), QStringLiteral("id_account"));
    FollowSelectedStudent(*this);
}

} // namespace ortelan
