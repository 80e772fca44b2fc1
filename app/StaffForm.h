#pragma once
// The one form every staff dialog of the workspace follows: a modal dialog centred on the screen, its
// controls found again by name when OK is pressed, the guarded save of one statement, and the list that
// shows the data reloaded on the saved record. A save that is refused or fails keeps the dialog open
// with what the user typed; a save that failed because the server went away reconnects and, once the
// server answers, stores the same input by itself. A dialog that updates an existing row stores only
// over the row as it loaded it (the row guard below).
#include "engine/KvrWindow.h"
#include "toolkit/RgnScreen.h"

#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>

namespace ortelan {

class TADOConnection;
class TDataSet;
class TForm1;
class TKVRDBRecordListBox;
class TParameters;
class TRgnComboBox;
class TRgnDBRecordList;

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
// OnRecordClick, so the lists that follow it follow. When the rows cannot be read (the server is gone),
// the list keeps what it showed and the failure goes to the error log only (the save before it has
// told the user). Box may be nullptr.
void ReloadList(TRgnScreen& Screen, TKVRDBRecordListBox* Box, const QString& IdField, const QVariant& Id);
// ReloadList on the record that is selected now (its IdField).
void ReloadListKeeping(TRgnScreen& Screen, TKVRDBRecordListBox* Box, const QString& IdField);
// ReloadListKeeping for a list that shows another list's current record: the focus stays where the user
// put it (on the row of the list above), and the reloaded list shows its selection without it.
void ReloadDetailKeeping(TRgnScreen& Screen, TKVRDBRecordListBox* Box, const QString& IdField);
// The IdField of Box's selected record; an invalid QVariant when the list is empty or closed.
[[nodiscard]] QVariant SelectedId(TKVRDBRecordListBox* Box, const QString& IdField);
// Reads Data's rows again: true when it shows the new rows. When they cannot be read, Data keeps the rows
// it had and the failure is written to the error log under Where.
bool ReopenKeeping(TDataSet& Data, const QString& Where);

// --- a command on the row a list shows ----------------------------------------------------------------------

// What a command says when the list it acts on shows no row: what to choose, one sentence per kind of row.
inline const QString kChooseFaculty = QStringLiteral("Выберите факультет или специальность.");
inline const QString kChoosePosition = QStringLiteral("Выберите дисциплину учебного плана.");
inline const QString kChooseFile = QStringLiteral("Выберите файл.");
inline const QString kChooseTest = QStringLiteral("Выберите тест.");
inline const QString kChooseAcadDif = QStringLiteral("Выберите академическую разницу.");
inline const QString kChooseAcadDifDiscipline = QStringLiteral("Выберите дисциплину академической разницы.");
inline const QString kChooseGroup = QStringLiteral("Выберите группу.");
inline const QString kChooseGroupWithStudents = QStringLiteral("Выберите группу, в которой есть студенты.");
inline const QString kChooseStudent = QStringLiteral("Выберите студента.");
inline const QString kChooseSubject = QStringLiteral("Выберите предмет.");
inline const QString kChooseQuestion = QStringLiteral("Выберите вопрос.");

// The check before every command on the selected row of a list (its own, or the list above it): true when
// List shows a row. A list not built, a closed one, an empty one and one whose list above shows no row
// (it is empty then) show none: the user is told Choose in the program's message box, and the command
// does nothing more, storing nothing and opening no window.
[[nodiscard]] bool RowChosen(const TRgnDBRecordList* List, const QString& Choose);
[[nodiscard]] bool RowChosen(const TKVRDBRecordListBox* Box, const QString& Choose);
// The same for a command on the item chosen in a combo (the group of the students page).
[[nodiscard]] bool ItemChosen(const TRgnComboBox* Combo, const QString& Choose);

// --- lists that show another list's current record ----------------------------------------------------------

// Master's lists that follow it: Follow (Sender: Master's record list) loads them for the record Master
// draws as current, and empties them when Master is empty or closed. It runs whenever that record changes
// (Master opened or reopened, closed, another row chosen; the record list tells it once per change) and
// once now, for the lists built after Master.
void FollowMaster(TKVRDBRecordListBox& Master, TNotifyEvent Follow);
// The Field of the record Master draws as current; an invalid QVariant when Master is closed or empty.
[[nodiscard]] QVariant MasterValue(TKVRDBRecordListBox* Master, const QString& Field);
// True when Detail's query is open on Value (its first parameter; NULL for an invalid Value): the rows it
// shows are Value's, so a command of Detail acts on the record drawn selected above it.
[[nodiscard]] bool ShowsDetailsOf(TKVRDBRecordListBox* Detail, const QVariant& Value);

// --- the row guard -----------------------------------------------------------------------------------------

// The values of a row's columns, in the order of the statement that read them; nullopt: there was no row.
using TRowValues = std::optional<QVariantList>;

// What a dialog that updates an existing row loaded. The save stores only over the row as the dialog
// loaded it: GuardedSave reads the row again inside the save's transaction, locking it until the commit,
// and stores nothing when another user changed or deleted it meanwhile. Typical use, when the dialog opens:
//
//   TRowGuard guard;
//   guard.Sql = QStringLiteral(R"(select gname, id_faculty, cdate
//   from groups
//   where id=:id
//   for update)");
//   guard.Bind = [id](TParameters& P) { SetInt(P, QStringLiteral("id"), id); };
//   guard.Show = [w](const QVariantList& V, const QList<bool>& Changed) { ...V[i] into control i where
//                                                                       Changed[i], repainted... };
//   guard.Loaded = ReadGuardedRow(MainConnection, guard);   // the values the dialog shows...
//   guard.Show(*guard.Loaded, {true, true, true});          // ...put into its controls
//   SetRowGuard(wnd.get(), std::move(guard));
//
// Bind captures the dialog's own ids: the save goes to the record the dialog was opened for, whatever
// the lists select meanwhile. A mark not given yet is a row that is not there: Loaded stays nullopt, and a
// mark another user gives meanwhile counts as a change. A row already gone when the dialog opens is
// loaded as an empty list, so that its save says it was deleted. Values a dialog shows from a list's row
// may stand for Loaded too (the lock compares the state the list showed).
struct TRowGuard {
    // Reads the row again: the columns the dialog shows, by the row's id, ending in "for update".
    QString Sql;
    // Types and sets the statement's parameters (the row's id, kept by the dialog).
    std::function<void(TParameters&)> Bind;
    // The row as the dialog loaded it.
    TRowValues Loaded;
    // Puts stored values into the dialog's controls: at least those Changed marks (the columns another
    // user changed), so that the rest of what the user typed stays; nullptr when the dialog cannot show them.
    std::function<void(const QVariantList& Stored, const QList<bool>& Changed)> Show;
    // The values the save leaves in those columns (optional): when another user already stored exactly
    // them, there is nothing left to store.
    std::function<QVariantList()> Input;
    // An add's guard only (SameRowGuard): the sentence that tells the row is there already, and the
    // highest id its table had when the dialog opened; a row found above it was stored meanwhile.
    QString ExistsText;
    QVariant HighestIdAtOpen;
};

// The row of Guard as Conn reads it now (outside a transaction its lock ends with the statement).
[[nodiscard]] TRowValues ReadGuardedRow(TADOConnection& Conn, const TRowGuard& Guard);
// Keeps Guard with the dialog (the window or one of its controls) for the dialog's life; every
// GuardedSave of that dialog then checks it. A second call replaces it.
void SetRowGuard(TRgnObject* Dialog, TRowGuard Guard);
// The guard kept with the dialog; nullptr when it has none.
[[nodiscard]] TRowGuard* RowGuardOf(TRgnObject* Dialog);
// Reads Guard's row as the edit dialog Dialog opens, shows it there and keeps Guard with the dialog, so
// that the dialog starts from the row as stored and its save stores only over that. A row already gone
// shows Listed (the list's values), and the save then says that it was deleted.
void LoadGuardedRow(TADOConnection& Conn, TRgnObject* Dialog, TRowGuard Guard, const QVariantList& Listed);
// Keeps with an add dialog, as it opens, the highest id of the table its add stores into (HighestIdSql:
// one value), so that its SameRowGuard tells a row stored before from one stored while it was open.
void NoteHighestId(TADOConnection& Conn, TRgnObject* Dialog, const QString& HighestIdSql);
// The guard of an add of Dialog: Sql finds the row the add would store, its id first. A row found is not
// stored twice: one that was there when the dialog opened is told with ExistsText (the record exists),
// one another user stored while it was open as the input already stored by another user.
[[nodiscard]] TRowGuard SameRowGuard(const QString& Sql, std::function<void(TParameters&)> Bind,
                                     const QString& ExistsText, TRgnObject* Dialog);

// --- the guarded save --------------------------------------------------------------------------------------

// One save of a staff dialog.
struct TStaffSave {
    QString Sql;                            // one statement with named parameters
    std::function<void(TParameters&)> Fill; // types and sets the parameters
    // Runs after the statement, inside the guard, on the same connection.
    std::function<void(TADOConnection&)> AfterExecute;
    // An add into a table that numbers its rows: told the id of its row once the row is known stored, by
    // this OK, by an earlier one whose answer was lost, or corrected since; before List is reloaded.
    std::function<void(int Id)> Added;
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
    // The row the statement updates, as loaded (not owned; nullptr: the guard kept with the dialog, if any).
    // A guarded save always runs in a transaction.
    TRowGuard* Guard = nullptr;
    // What shows the saved data besides List (a combo, a list the caller reloads itself); run, with List
    // reloaded on the selected record, once the server answers after a save whose outcome is unknown was
    // left: its dialog cancelled, or a save without a window.
    std::function<void()> Reload;
};

// Runs Save on Form.MainConnection. A failure rolls the transaction back, shows "Ошибка при сохранении
// данных:\r" + the reason + that nothing was saved, and keeps Dialog (may be nullptr) open with its input.
// When the connection was lost, the connection check runs (reconnecting, with its prompts) and, once the
// server answers, the same input is stored without another OK; when the user gives the reconnection up
// (the prompts are never shown twice for one OK), a box says that the data were not saved and the lists
// keep what they showed. When the connection was lost after the COMMIT went out and the user gave the
// reconnection up, nobody knows yet whether it was stored: the user is told so, the dialog stays open and
// keeps the question; its next OK first asks it on a session opened again (with a row guard: whether the
// row holds what the dialog changed, whatever another user changed in its other columns since): stored, the
// dialog closes as saved when it still holds what was sent (nobody is blamed for the row; when another user
// changed the row after it, the user hears that his data were stored all the same), and an add ends as
// one that stored now (Added, the list on its row); when the user changed the input since, the save runs as
// usual over the row the earlier one stored (an add's dialog then stores into its new row, refused as the
// add is when its own check finds another row of that input, and the dialog then stays open); not stored,
// the OK saves as usual. Cancel (or the close button) of such a dialog asks first, and the list is shown
// again once the server answers: the program looks for the server by itself meanwhile. A save without a window (Dialog nullptr) keeps its
// question with the statement and its parameters: the same save asks it first; its list is shown again
// once the server answers.
// With a row guard: a row another user changed meanwhile stores nothing and the user may load the stored
// values into the dialog (its guard then holds them, so the next OK stores); a row deleted meanwhile
// stores nothing and says so; either way the dialog stays open with its input. A row that already holds
// the input counts as saved, and so does an add that finds its row stored (told by its SameRowGuard).
// True when the row holds what the dialog stores.
bool GuardedSave(TForm1& Form, TRgnObject* Dialog, const TStaffSave& Save);

// The message of a refused or failed save's last line: nothing was stored.
[[nodiscard]] QString NothingSavedText();
// The message of a save whose connection was lost after its COMMIT went out: whether it was stored is not
// known until the server answers again; the dialog stays open and its next OK finds out first.
[[nodiscard]] QString UnknownSaveText();
// The same for a save without a window (a command of a list): the list tells once the server answers.
[[nodiscard]] QString UnknownSaveWithoutWindowText();
// Runs Store. When the server refuses it with the error Native (a row that others still refer to, 1451; a
// row that its unique key holds already, 1062) and Told is given, the user reads Told instead of the
// error box and the server's words go to "sys_err.log" under Where; false then. Any other failure throws.
bool StoredUnlessRefused(int Native, const QString& Where, const QString& Told, const std::function<void()>& Store);
// What the next OK says when the save whose answer was lost was stored and another user changed the row
// after it.
[[nodiscard]] QString StoredThenChangedText();
// What Cancel of a dialog whose save is unknown asks before the dialog closes.
[[nodiscard]] QString CloseUnknownSaveText();

} // namespace ortelan
