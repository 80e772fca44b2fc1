#include "StaffForm.h"

#include "MainForm.h"

#include "engine/DbAccount.h"
#include "engine/KVRDBRecordListBox.h"
#include "platform/data/ADOQuery.h"
#include "platform/data/DbError.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/ErrorText.h"
#include "toolkit/RgnCtrls.h"

namespace ortelan {

namespace {

constexpr ARGB kStaffDialogColor = 0xFF404040;

// The window a dialog's handler was handed: the window itself or one of its controls.
TRgnWindow* WindowOf(TRgnObject* Dialog)
{
    if (auto* window = dynamic_cast<TRgnWindow*>(Dialog))
        return window;
    return Dialog ? Dialog->GetParentWindow() : nullptr;
}

// OK of a staff dialog: OnOk, then Close unless the handler kept the dialog open or closed it itself.
void StaffOkClick(const WeakRef<TKVRWindow>& Dialog)
{
    TKVRWindow* dialog = Dialog.get();
    if (!dialog)
        return;
    dialog->ModalResult = 1;
    if (TNotifyEvent handler = dialog->OnOk)
        handler(dialog);
    dialog = Dialog.get();
    if (!dialog || dialog->ModalResult == 0)
        return;
    const TRgnScreen* screen = dialog->ParentScreen();
    if (screen && screen->IsQueued(dialog))
        return;
    dialog->Close();
}

// Logged only: the user has just been told about the save.
void LogReloadFailure(const std::exception& e)
{
    AppendSysErrLog(QStringLiteral("TForm1.ReloadList"), QString::fromUtf8(e.what()));
}

} // namespace

// --- the dialog --------------------------------------------------------------------------------------------

ObjectPtr<TKVRWindow> MakeStaffDialog(int Width, int Height, const QString& Caption)
{
    ObjectPtr<TKVRWindow> dialog = Make<TKVRWindow>(Width, Height, 8, 8, wkModal);
    dialog->SetCaption(Caption);
    dialog->SetColor(kStaffDialogColor);
    return dialog;
}

namespace detail {
void PutStaffDialog(TRgnScreen& Screen, ObjectPtr<TRgnObject> Window, TKVRWindow& Dialog, TRgnObject* FirstInput)
{
    if (Dialog.Kind() != wkModal)
        Dialog.SetKind(wkModal);
    if (TRgnButton* ok = Dialog.OkButton())
        ok->OnClick = [dialog = WeakRef<TKVRWindow>(&Dialog)](TRgnObject*) { StaffOkClick(dialog); };
    Screen.AddWindow(std::move(Window));
    Dialog.SetLeft((Screen.Width() - Dialog.Width()) / 2);
    Dialog.SetTop((Screen.Height() - Dialog.Height()) / 2);
    Screen.UpdateObject(&Dialog);
    if (FirstInput)
        Screen.UpdateObject(FirstInput);
}
} // namespace detail

void KeepDialogOpen(TRgnObject* Dialog)
{
    if (TRgnWindow* window = WindowOf(Dialog))
        window->ModalResult = 0;
}

QString DialogText(TRgnObject* Dialog, const QString& Name)
{
    const auto* edit = DialogControl<TRgnEdit>(Dialog, Name);
    return edit ? edit->GetText() : QString();
}

int DialogComboValue(TRgnObject* Dialog, const QString& Name)
{
    const auto* combo = DialogControl<TRgnComboBox>(Dialog, Name);
    return combo ? combo->GetValue().toInt() : 0;
}

// --- lists and combos --------------------------------------------------------------------------------------

void FillCombo(TADOConnection& Conn, TRgnComboBox& Combo, const QString& Sql, const QString& TextField,
               const QString& IdField)
{
    TADOQuery query(&Conn);
    query.SetSQL(Sql);
    query.Open();
    Combo.LoadFromDataSet(query, IdField, TextField);
}

void FillCombo(TADOConnection& Conn, TRgnComboBox& Combo, const QString& Sql, const QString& TextField,
               const std::function<void(TParameters&)>& Bind)
{
    TADOQuery query(&Conn);
    query.SetSQL(Sql);
    if (Bind)
        Bind(query.Parameters);
    query.Open();
    Combo.LoadFromDataSet(query, QStringLiteral("id"), TextField);
}

QVariant SelectedId(TKVRDBRecordListBox* Box, const QString& IdField)
{
    TRgnDBRecordList* list = Box ? Box->List() : nullptr;
    TDataSet* data = list ? list->GetDataSet() : nullptr;
    if (!data || data->IsEmpty())
        return {};
    const int selected = list->GetSelectedRecNo();
    if (selected > 0 && selected != data->RecNo())
        data->SetRecNo(selected);
    const TField* field = data->FindField(IdField);
    return field ? field->Value() : QVariant();
}

void ReloadList(TRgnScreen& Screen, TKVRDBRecordListBox* Box, const QString& IdField, const QVariant& Id)
{
    TRgnDBRecordList* list = Box ? Box->List() : nullptr;
    TDataSet* data = list ? list->GetDataSet() : nullptr;
    if (!data)
        return;
    const int before = list->GetSelectedRecNo();
    try {
        data->Close();
        data->Open();
        const bool known = Id.isValid() && !Id.isNull();
        if (!data->IsEmpty() && (!known || list->LocateRecord(IdField, Id) == 0))
            list->SelectRecord(before > 0 ? before : 1);
    } catch (const std::exception& e) {
        LogReloadFailure(e);
    }
    Screen.UpdateObject(list);
}

void ReloadListKeeping(TRgnScreen& Screen, TKVRDBRecordListBox* Box, const QString& IdField)
{
    ReloadList(Screen, Box, IdField, SelectedId(Box, IdField));
}

// --- the guarded save --------------------------------------------------------------------------------------

bool IsConnectionLost(const std::exception& E)
{
    const auto* db = dynamic_cast<const EDatabaseError*>(&E);
    if (!db)
        return false;
    switch (db->NativeError()) {
    case 2002:
    case 2003:
    case 2006:
    case 2013:
        return true;
    default:
        return db->SQLState().startsWith(QLatin1String("08"));
    }
}

QString NothingSavedText()
{
    return QStringLiteral("Данные не сохранены.");
}

bool GuardedSave(TForm1& Form, TRgnObject* Dialog, const TStaffSave& Save)
{
    TADOConnection& conn = Form.MainConnection;
    const QVariant before = Save.List ? SelectedId(Save.List, Save.IdField) : QVariant();
    bool saved = false;
    bool lost = false;
    {
        TADOCommand command(&conn);
        bool inTransaction = false;
        try {
            if (Save.InTransaction) {
                conn.BeginTrans();
                inTransaction = true;
            }
            command.SetCommandText(Save.Sql);
            if (Save.Fill)
                Save.Fill(command.Parameters);
            command.Execute();
            if (Save.AfterExecute)
                Save.AfterExecute(conn);
            if (inTransaction) {
                conn.CommitTrans();
                inTransaction = false;
            }
            saved = true;
        } catch (const std::exception& e) {
            if (inTransaction)
                conn.RollbackTrans();
            lost = IsConnectionLost(e);
            Dialogs().ShowMessage(Save.FailureText + UserErrorText(e, Save.Where)
                                  + QStringLiteral("\r") + NothingSavedText());
        }
    }
    if (!saved) {
        KeepDialogOpen(Dialog);
        // The dialog keeps the input; once the server answers again the same OK stores it.
        if (lost && CheckConnection(conn, true))
            Dialogs().ShowMessage(QStringLiteral("Связь с сервером восстановлена.\rНажмите ОК ещё раз, чтобы сохранить данные."));
    }
    if (Save.List) {
        QVariant id = Save.SavedId ? Save.SavedId() : before;
        if (!id.isValid())
            id = before;
        ReloadList(Form.Screen(), Save.List, Save.IdField, id);
    }
    return saved;
}

} // namespace ortelan
