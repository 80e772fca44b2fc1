#pragma once
// The one form every staff dialog of the workspace follows: a modal dialog centred on the screen, its
// controls found again by name when OK is pressed, the guarded save of one statement, and the list that
// shows the data reloaded on the saved record. A save that is refused or fails keeps the dialog open
// with what the user typed; a save that failed because the server went away reconnects, so that OK
// pressed again stores the same input.
#include "engine/KvrWindow.h"
#include "toolkit/RgnScreen.h"

#include <QString>
#include <QVariant>

#include <exception>
#include <functional>

namespace ortelan {

class TADOConnection;
class TForm1;
class TKVRDBRecordListBox;
class TParameters;
class TRgnComboBox;

// --- the dialog --------------------------------------------------------------------------------------------

// A plain staff dialog Width x Height with Caption: modal, corner radii 8 x 8, coloured $FF404040.
[[nodiscard]] ObjectPtr<TKVRWindow> MakeStaffDialog(int Width, int Height, const QString& Caption);

namespace detail {
void PutStaffDialog(TRgnScreen& Screen, ObjectPtr<TRgnObject> Window, TKVRWindow& Dialog, TRgnObject* FirstInput);
} // namespace detail

// Puts a staff dialog on Screen: made modal, added on top, centred (integer halves), painted, and
// FirstInput (may be nullptr) repainted. Its OK button runs OnOk and then closes the dialog, unless
// OnOk kept it open with KeepDialogOpen. Assign OnOk before or after; it is read when OK is pressed.
template <class W>
W& ShowStaffDialog(TRgnScreen& Screen, ObjectPtr<W> Window, TRgnObject* FirstInput = nullptr)
{
    W& dialog = *Window;
    detail::PutStaffDialog(Screen, ObjectPtr<TRgnObject>(std::move(Window)), dialog, FirstInput);
    return dialog;
}

// Called by an OK handler of a dialog shown with ShowStaffDialog (Dialog: the window or one of its
// controls): the dialog stays open when the handler returns.
void KeepDialogOpen(TRgnObject* Dialog);

// A control of the dialog by its name in any letter case; nullptr when there is none of that class.
template <class T>
[[nodiscard]] T* DialogControl(TRgnObject* Dialog, const QString& Name)
{
    const auto* container = dynamic_cast<TRgnContainer*>(Dialog);
    return container ? dynamic_cast<T*>(container->FindObject(Name)) : nullptr;
}
// The text of the dialog's edit Name; empty when there is none.
[[nodiscard]] QString DialogText(TRgnObject* Dialog, const QString& Name);
// The value of the dialog's combo Name (the selected item's ID); 0 when nothing is selected or there is none.
[[nodiscard]] int DialogComboValue(TRgnObject* Dialog, const QString& Name);

// --- lists and combos --------------------------------------------------------------------------------------

// Refills Combo with the rows of Sql on Conn (a query made for the call): ID from IdField, text from
// TextField. The combo's selection and label are left to the caller.
void FillCombo(TADOConnection& Conn, TRgnComboBox& Combo, const QString& Sql, const QString& TextField,
               const QString& IdField = QStringLiteral("id"));
// The same for a statement with parameters, which Bind types and sets; ID from "id".
void FillCombo(TADOConnection& Conn, TRgnComboBox& Combo, const QString& Sql, const QString& TextField,
               const std::function<void(TParameters&)>& Bind);

// Reopens Box's query and selects the record whose IdField equals Id; when there is none (the record
// left the list), the row number selected before, as far as the list reaches. Selecting fires the list's
// OnRecordClick, so the lists that follow it follow. A failure to reopen is written to the error log
// (the save before it has told the user). Box may be nullptr.
void ReloadList(TRgnScreen& Screen, TKVRDBRecordListBox* Box, const QString& IdField, const QVariant& Id);
// ReloadList on the record that is selected now (its IdField).
void ReloadListKeeping(TRgnScreen& Screen, TKVRDBRecordListBox* Box, const QString& IdField);
// The IdField of Box's selected record; an invalid QVariant when the list is empty or closed.
[[nodiscard]] QVariant SelectedId(TKVRDBRecordListBox* Box, const QString& IdField);

// --- the guarded save --------------------------------------------------------------------------------------

// One save of a staff dialog.
struct TStaffSave {
    QString Sql;                            // one statement with named parameters
    bool InTransaction = false;             // BeginTrans before it, CommitTrans after it
    std::function<void(TParameters&)> Fill; // types and sets the parameters
    // Runs after the statement, inside the guard, on the same connection (reads a new row's id, say).
    std::function<void(TADOConnection&)> AfterExecute;
    // The list reloaded afterwards whether the save succeeded or not (nullptr: none), selecting the
    // record whose IdField equals SavedId() (asked after the save, so it may be a new row's id; unset:
    // the record selected before the save).
    TKVRDBRecordListBox* List = nullptr;
    QString IdField = QStringLiteral("id");
    std::function<QVariant()> SavedId;
    // The place named in the error log.
    QString Where = QStringLiteral("TForm1");
    // What the message of a failure starts with (the faculty dialogs put a blank where the others break
    // the line).
    QString FailureText = QStringLiteral("Ошибка при сохранении данных:\r");
};

// Runs Save on Form.MainConnection. A failure rolls the transaction back, shows "Ошибка при сохранении
// данных:\r" + the reason + that nothing was saved, and keeps Dialog (may be nullptr) open with its input.
// When the connection was lost, the connection check runs (reconnecting, with its prompts) and, once the
// server answers, the user is told to press OK again. True when the statement was saved.
bool GuardedSave(TForm1& Form, TRgnObject* Dialog, const TStaffSave& Save);

// The failure is the loss of the connection to the server (not a refusal of the statement).
[[nodiscard]] bool IsConnectionLost(const std::exception& E);

// The message of a refused or failed save's last line: nothing was stored.
[[nodiscard]] QString NothingSavedText();

} // namespace ortelan
