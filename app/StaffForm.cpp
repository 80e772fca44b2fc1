#include "StaffForm.h"

#include "MainForm.h"

#include "engine/DbAccount.h"
#include "engine/KVRDBRecordListBox.h"
#include "platform/data/ADOQuery.h"
#include "platform/data/DbError.h"
#include "platform/data/Transaction.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/ErrorText.h"
#include "toolkit/RgnCtrls.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <map>
#include <memory>
#include <utility>
#include <vector>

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

// The entry of Kept (windows, each with what is kept for it) for Dialog's window; nullptr when it has none.
template <class T>
std::pair<WeakRef<TRgnWindow>, T>* KeptWith(std::vector<std::pair<WeakRef<TRgnWindow>, T>>& Kept, TRgnObject* Dialog)
{
    const TRgnWindow* window = WindowOf(Dialog);
    if (!window)
        return nullptr;
    for (auto& g : Kept)
        if (g.first.get() == window)
            return &g;
    return nullptr;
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

// Cancel (CloseButton false) or the close button of a staff dialog. A dialog whose save is not known to be
// stored asks first (it may have been: its list shows it once the server answers); closed, its list is
// shown again at the next answer of the server. Then the dialog closes as it does.
void StaffCancelClick(const WeakRef<TKVRWindow>& Dialog, bool CloseButton);

// The guards of the open dialogs, each gone with its window. Kept beside the windows rather than in them,
// so that any dialog class, the engine's fixed dialogs too, can carry one.
std::vector<std::pair<WeakRef<TRgnWindow>, std::unique_ptr<TRowGuard>>>& RowGuards()
{
    static std::vector<std::pair<WeakRef<TRgnWindow>, std::unique_ptr<TRowGuard>>> guards;
    std::erase_if(guards, [](const auto& g) { return !g.first; });
    return guards;
}

// A save whose COMMIT lost its answer: the question that tells whether it was stored; what was sent (the
// statement, its parameters, and the guarded row's values as the save leaves them, when it has a guard
// that tells them); the id its INSERT gave the new row (0: none), for the list to select once it is found
// stored; and what shows the saved data again once the server answers.
struct TUnknownSave {
    TUnknownCommit Commit;
    int NewId = 0;
    QString Sql;
    std::vector<TParameter> Sent;
    TRowValues SentInput;
    QPointer<TForm1> Form;
    std::function<void()> ShowAgain;
};

// The unknown saves, each kept with its dialog's window (and gone with it) or, for a save without a
// window, with its statement and parameters (Key): asked at the dialog's next OK, or at the same save.
struct TPendingSave {
    WeakRef<TRgnWindow> Window;
    QString Key;
    TUnknownSave Save;
};

std::vector<TPendingSave>& UnknownSaves()
{
    static std::vector<TPendingSave> saves;
    // A save without a window goes with its program's form.
    std::erase_if(saves, [](const TPendingSave& g) {
        return (g.Key.isEmpty() ? !g.Window : !g.Save.Form) || !g.Save.Commit.Pending();
    });
    return saves;
}

TUnknownSave* UnknownSaveOf(TRgnObject* Dialog, const QString& Key)
{
    const TRgnWindow* window = WindowOf(Dialog);
    if (!window && Key.isEmpty())
        return nullptr;
    for (TPendingSave& g : UnknownSaves())
        if (window ? g.Window.get() == window : g.Key == Key)
            return &g.Save;
    return nullptr;
}

void KeepUnknownSave(TRgnObject* Dialog, const QString& Key, TUnknownSave Unknown)
{
    TRgnWindow* window = WindowOf(Dialog);
    if (!window && Key.isEmpty())
        return;
    if (TUnknownSave* kept = UnknownSaveOf(Dialog, Key))
        *kept = std::move(Unknown);
    else
        UnknownSaves().push_back(TPendingSave{WeakRef<TRgnWindow>(window), window ? QString() : Key, std::move(Unknown)});
}

// Runs ShowAgain once the server answers Form's connection next, after the input that brought it back.
void ShowAgainAtNextAnswer(const QPointer<TForm1>& Form, std::function<void()> ShowAgain)
{
    if (!Form || !ShowAgain)
        return;
    // Nobody may press anything meanwhile: the program looks for the server by itself until it answers.
    Form->LookWhileAnswerAwaited();
    AfterNextAnswer(Form->MainConnection, [Form, ShowAgain] {
        if (Form)
            QTimer::singleShot(0, Form.data(), [Form, ShowAgain] {
                if (Form)
                    ShowAgain();
            });
    });
}

// An add's dialog whose INSERT was found stored while the dialog held other input by then: its saves
// from then on store into that row (an update made of the add's statement), over the row as found.
struct TStoredAdd {
    QString Insert; // the add's statement
    int Id = 0;     // the row it stored
    TRowGuard Guard;
    bool Read = false; // Guard.Loaded read
};

std::vector<std::pair<WeakRef<TRgnWindow>, TStoredAdd>>& StoredAdds()
{
    static std::vector<std::pair<WeakRef<TRgnWindow>, TStoredAdd>> adds;
    std::erase_if(adds, [](const auto& g) { return !g.first; });
    return adds;
}

TStoredAdd* StoredAddOf(TRgnObject* Dialog)
{
    auto* kept = KeptWith(StoredAdds(), Dialog);
    return kept ? &kept->second : nullptr;
}

// The highest ids of the tables of the open add dialogs, as they were when each opened.
std::vector<std::pair<WeakRef<TRgnWindow>, QVariant>>& HighestIds()
{
    static std::vector<std::pair<WeakRef<TRgnWindow>, QVariant>> ids;
    std::erase_if(ids, [](const auto& g) { return !g.first; });
    return ids;
}

// Two reads of one column: the same value, NULL only as NULL. Values of one statement compare as they
// are; a value the dialog took from a list's statement may come in another numeric type.
bool SameValue(const QVariant& A, const QVariant& B)
{
    const bool nullA = !A.isValid() || A.isNull();
    const bool nullB = !B.isValid() || B.isNull();
    if (nullA || nullB)
        return nullA == nullB;
    return A == B || A.toString() == B.toString();
}

bool SameRow(const TRowValues& A, const TRowValues& B)
{
    if (!A || !B)
        return !A && !B;
    if (A->size() != B->size())
        return false;
    for (qsizetype i = 0; i < A->size(); ++i)
        if (!SameValue(A->at(i), B->at(i)))
            return false;
    return true;
}

// How one run of a guarded save ended. Lost: the connection to the server was lost where its way back
// is not taken (inside the save's transaction, which the server rolled back); GivenUp: it was lost and
// the user gave up at the prompts of the way back, which have told them that there is no server.
// Exists: an add found its row stored before its dialog opened.
// Unknown: the connection was lost after the COMMIT went out and nobody could look yet whether it was
// stored (the question is kept with the dialog).
enum class TSaveOutcome { Saved, Failed, Lost, GivenUp, Changed, Deleted, AlreadyStored, Exists, Unknown };

const QString kChangedText = QStringLiteral("Запись изменена другим пользователем.");
const QString kDeletedText = QStringLiteral("Запись удалена другим пользователем.");
// What is not stored when the row changed after the user's own earlier save: what he typed since.
const QString kCorrectionNotSavedText = QStringLiteral("Исправления, внесённые в окно после разрыва связи, не сохранены.");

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
    if (TRgnButton* cancel = Dialog.CancelButton())
        cancel->OnClick = [dialog = WeakRef<TKVRWindow>(&Dialog)](TRgnObject*) { StaffCancelClick(dialog, false); };
    if (TRgnButton* close = Dialog.CloseButton())
        close->OnClick = [dialog = WeakRef<TKVRWindow>(&Dialog)](TRgnObject*) { StaffCancelClick(dialog, true); };
    Screen.AddWindow(std::move(Window));
    Dialog.SetLeft((Screen.Width() - Dialog.Width()) / 2);
    Dialog.SetTop((Screen.Height() - Dialog.Height()) / 2);
    Screen.UpdateObject(&Dialog);
    if (FirstInput)
        Screen.UpdateObject(FirstInput);
}
} // namespace detail

namespace {
void StaffCancelClick(const WeakRef<TKVRWindow>& Dialog, bool CloseButton)
{
    if (!Dialog || !UnknownSaveOf(Dialog.get(), {})) {
        if (TKVRWindow* dialog = Dialog.get())
            CloseButton ? dialog->Close() : dialog->CancelClick(dialog);
        return;
    }
    if (Dialogs().MessageDlg(CloseUnknownSaveText(), TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    TKVRWindow* dialog = Dialog.get();
    if (!dialog)
        return;
    if (const TUnknownSave* unknown = UnknownSaveOf(dialog, {}))
        ShowAgainAtNextAnswer(unknown->Form, unknown->ShowAgain);
    CloseButton ? dialog->Close() : dialog->CancelClick(dialog);
}
} // namespace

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
    // The lists that follow this one hear of the record selected at the end only.
    list->Holding([&] {
        if (ReopenKeeping(*data, QStringLiteral("TForm1.ReloadList"))) {
            const bool known = Id.isValid() && !Id.isNull();
            if (!data->IsEmpty() && (!known || list->LocateRecord(IdField, Id) == 0))
                list->SelectRecord(before > 0 ? before : 1);
        }
    });
    Screen.UpdateObject(list);
}

bool ReopenKeeping(TDataSet& Data, const QString& Where)
{
    try {
        ReopenKeepingRows(Data);
        return true;
    } catch (const std::exception& e) {
        AppendSysErrLog(Where, QString::fromUtf8(e.what()));
        return false;
    }
}

void ReloadListKeeping(TRgnScreen& Screen, TKVRDBRecordListBox* Box, const QString& IdField)
{
    ReloadList(Screen, Box, IdField, SelectedId(Box, IdField));
}

// --- a command on the row a list shows ----------------------------------------------------------------------

namespace {

// The one place that tells the user what to choose: true when Shown.
bool Chosen(bool Shown, const QString& Choose)
{
    if (!Shown)
        Dialogs().ShowMessage(Choose);
    return Shown;
}

} // namespace

bool RowChosen(const TRgnDBRecordList* List, const QString& Choose)
{
    const TDataSet* data = List ? List->GetDataSet() : nullptr;
    return Chosen(data && data->Active() && !data->IsEmpty(), Choose);
}

bool RowChosen(const TKVRDBRecordListBox* Box, const QString& Choose)
{
    return RowChosen(Box ? Box->List() : nullptr, Choose);
}

bool ItemChosen(const TRgnComboBox* Combo, const QString& Choose)
{
    return Chosen(Combo && Combo->GetSelectedItem(), Choose);
}

// --- lists that show another list's current record ----------------------------------------------------------

void FollowMaster(TKVRDBRecordListBox& Master, TNotifyEvent Follow)
{
    TRgnDBRecordList& list = *Master.List();
    list.OnCurrentChange = std::move(Follow);
    list.TellCurrent();
}

QVariant MasterValue(TKVRDBRecordListBox* Master, const QString& Field)
{
    TDataSet* data = Master ? Master->List()->GetDataSet() : nullptr;
    if (!data || data->IsEmpty())
        return {};
    const TField* field = data->FindField(Field);
    return field ? field->Value() : QVariant();
}

bool ShowsDetailsOf(TKVRDBRecordListBox* Detail, const QVariant& Value)
{
    auto* query = Detail ? dynamic_cast<TADOQuery*>(Detail->List()->GetDataSet()) : nullptr;
    if (!query || !query->Active() || query->Parameters.Count() == 0)
        return false;
    const TParameter& parent = query->Parameters[0];
    const bool none = !Value.isValid() || Value.isNull();
    if (parent.IsNull() || none)
        return parent.IsNull() && none;
    return parent.Value.toString() == Value.toString();
}

void ReloadDetailKeeping(TRgnScreen& Screen, TKVRDBRecordListBox* Box, const QString& IdField)
{
    const WeakRef<TRgnWindow> window(Box ? Box->GetParentWindow() : nullptr);
    const WeakRef<TRgnInputObject> focused(window ? window->Focused() : nullptr);
    ReloadListKeeping(Screen, Box, IdField);
    TRgnInputObject* before = focused.get();
    if (TRgnWindow* w = window.get(); w && before && w->Focused() != before) {
        before->SetFocus();
        if (Box)
            Screen.UpdateObject(Box->List());
        if (TRgnInputObject* again = focused.get())
            Screen.UpdateObject(again);
    }
}

// --- the row guard -----------------------------------------------------------------------------------------

TRowValues ReadGuardedRow(TADOConnection& Conn, const TRowGuard& Guard)
{
    TADOQuery query(&Conn);
    query.SetSQL(Guard.Sql);
    if (Guard.Bind)
        Guard.Bind(query.Parameters);
    query.Open();
    if (query.IsEmpty())
        return std::nullopt;
    QVariantList values;
    for (int i = 0; i < query.FieldCount(); ++i)
        values << query.Fields(i)->Value();
    return values;
}

void SetRowGuard(TRgnObject* Dialog, TRowGuard Guard)
{
    TRgnWindow* window = WindowOf(Dialog);
    if (!window)
        return;
    auto& guards = RowGuards();
    for (auto& g : guards)
        if (g.first.get() == window) {
            *g.second = std::move(Guard);
            return;
        }
    guards.emplace_back(WeakRef<TRgnWindow>(window), std::make_unique<TRowGuard>(std::move(Guard)));
}

TRowGuard* RowGuardOf(TRgnObject* Dialog)
{
    auto* kept = KeptWith(RowGuards(), Dialog);
    return kept ? kept->second.get() : nullptr;
}

void LoadGuardedRow(TADOConnection& Conn, TRgnObject* Dialog, TRowGuard Guard, const QVariantList& Listed)
{
    Guard.Loaded = ReadGuardedRow(Conn, Guard);
    if (Guard.Loaded) {
        Guard.Show(*Guard.Loaded, QList<bool>(Guard.Loaded->size(), true));
    } else {
        Guard.Show(Listed, QList<bool>(Listed.size(), true));
        Guard.Loaded = QVariantList{};
    }
    SetRowGuard(Dialog, std::move(Guard));
}

void NoteHighestId(TADOConnection& Conn, TRgnObject* Dialog, const QString& HighestIdSql)
{
    TRgnWindow* window = WindowOf(Dialog);
    if (!window)
        return;
    TADOQuery query(&Conn);
    query.SetSQL(HighestIdSql);
    query.Open();
    const QVariant id = query.IsEmpty() ? QVariant() : query.Fields(0)->Value();
    auto& ids = HighestIds();
    for (auto& g : ids)
        if (g.first.get() == window) {
            g.second = id;
            return;
        }
    ids.emplace_back(WeakRef<TRgnWindow>(window), id);
}

TRowGuard SameRowGuard(const QString& Sql, std::function<void(TParameters&)> Bind, const QString& ExistsText,
                       TRgnObject* Dialog)
{
    TRowGuard guard;
    guard.Sql = Sql;
    guard.Bind = std::move(Bind);
    guard.ExistsText = ExistsText;
    if (const TRgnWindow* window = WindowOf(Dialog))
        for (const auto& g : HighestIds())
            if (g.first.get() == window)
                guard.HighestIdAtOpen = g.second;
    return guard;
}

// --- the guarded save --------------------------------------------------------------------------------------

QString NothingSavedText()
{
    return QStringLiteral("Данные не сохранены.");
}

QString UnknownSaveText()
{
    return QStringLiteral("Связь с сервером прервалась во время сохранения, и неизвестно, успели ли данные сохраниться.\r"
                          "Окно осталось открытым: когда связь восстановится, нажмите ОК ещё раз. Программа проверит, "
                          "сохранены ли данные, и сохранит их, если нет.");
}

QString UnknownSaveWithoutWindowText()
{
    return QStringLiteral("Связь с сервером прервалась во время сохранения, и неизвестно, успели ли данные сохраниться.\r"
                          "Когда связь восстановится, список покажет, сохранены ли они; если нет, повторите команду.");
}

QString StoredThenChangedText()
{
    return QStringLiteral("Данные, отправленные перед разрывом связи, сохранены. После этого запись изменена другим "
                          "пользователем.");
}

QString CloseUnknownSaveText()
{
    return QStringLiteral("Связь с сервером прервалась во время сохранения, и неизвестно, успели ли данные этого окна "
                          "сохраниться. Если успели, список покажет их, когда связь восстановится.\rЗакрыть окно?");
}

namespace {

// An add's row found stored: true when another user stored it after the dialog opened (its id is above
// the highest one then). Without a noted id the row counts as there before.
bool StoredMeanwhile(const TRowGuard& Guard, const QVariantList& Stored)
{
    const QVariant& highest = Guard.HighestIdAtOpen;
    if (!highest.isValid() || Stored.isEmpty())
        return false;
    return Stored.front().toLongLong() > (highest.isNull() ? 0 : highest.toLongLong());
}

// A text as the schema's columns compare it: the database and its tables are code page 1251 with the
// case-insensitive collation cp1251_general_ci (sql/schema.sql), which pads the shorter text with spaces.
// So the text's weights in that collation, its trailing spaces' weights left off: "Математика",
// "математика" and "МАТЕМАТИКА " give one value, as they find one row.
QString FoldedText(TADOConnection& Conn, const QString& Text)
{
    TADOQuery fold(&Conn);
    fold.SetSQL(QStringLiteral(R"(
        select HEX(TRIM(TRAILING x'20' FROM WEIGHT_STRING(CONVERT(:text USING cp1251) COLLATE cp1251_general_ci))) as folded)"));
    fold.Parameters.ParamByName(QStringLiteral("text")).SetString(Text);
    fold.Open();
    return fold.FieldByName(QStringLiteral("folded"))->AsString();
}

// The name of the server's lock on a row the guard did not find, made of the guard's statement and its
// parameters as the table compares them (texts folded on Conn's server): two desks about to store the same
// missing row wait on the same name, whatever letter case each typed, and others never. (Numbers a dialog
// sends as texts are sent in their one written form.)
QString RowLockKey(TADOConnection& Conn, const TRowGuard& Guard)
{
    TADOQuery query;
    query.SetSQL(Guard.Sql);
    if (Guard.Bind)
        Guard.Bind(query.Parameters);
    QString key = Guard.Sql.simplified();
    for (int i = 0; i < query.Parameters.Count(); ++i) {
        const TParameter& p = query.Parameters[i];
        const bool text = !p.IsNull()
                          && (p.DataType == ftString || (p.DataType == ftUnknown && p.Value.typeId() == QMetaType::QString));
        key += QLatin1Char('\x1f') + (text ? FoldedText(Conn, p.Value.toString()) : p.Value.toString());
    }
    return key;
}

// A read that finds no row locks nothing (the save's transaction reads committed rows, and a range lock
// would make two desks storing first marks side by side end each other): so the missing row's save holds
// this lock instead, until its transaction has ended, and reads the row again under it. The wait is bounded
// as a row's (below the statement's bound); a lock not got counts as a lock wait the server ended, which
// runs the save again.
void TakeRowLock(TADOConnection& Conn, const QString& Key)
{
    TADOQuery lock(&Conn);
    lock.SetSQL(QStringLiteral(R"(
        select GET_LOCK(CONCAT('ortelan.row.', SHA1(CONCAT(DATABASE(), '.', :row_key))), :wait) as got)"));
    lock.Parameters.ParamByName(QStringLiteral("row_key")).SetString(Key);
    SetInt(lock.Parameters, QStringLiteral("wait"), Conn.LockWaitTimeout());
    lock.Open();
    if (lock.FieldByName(QStringLiteral("got"))->AsInteger() != 1)
        throw EDatabaseError(QStringLiteral("[ortelan] Lock wait timeout exceeded on the row's save lock"), QStringLiteral("HY000"),
                             1205);
}

// Lets the row lock go as many times as it was taken. Never the way back: a lock lost with its session is
// gone already, and a new session holds none.
void ReleaseRowLock(TADOConnection& Conn, const QString& Key, int Times) noexcept
{
    try {
        const TADOConnection::TWithoutWayBack plain(Conn);
        for (int i = 0; i < Times && Conn.Connected(); ++i) {
            TADOQuery release(&Conn);
            release.SetSQL(QStringLiteral(R"(
                select RELEASE_LOCK(CONCAT('ortelan.row.', SHA1(CONCAT(DATABASE(), '.', :row_key)))) as released)"));
            release.Parameters.ParamByName(QStringLiteral("row_key")).SetString(Key);
            release.Open();
        }
    } catch (...) {
        // Gone with the connection.
    }
}

// True for a table the staff dialogs add rows to that numbers its rows itself: a new row's id tells it.
bool NumbersItsRows(const QString& Table)
{
    static const QStringList tables = {
        QStringLiteral("faculties"),        QStringLiteral("groups"),       QStringLiteral("discipline_to"),
        QStringLiteral("discipline_attach"), QStringLiteral("test_to"),     QStringLiteral("acad_dif_list"),
        QStringLiteral("acad_dif_content"), QStringLiteral("acad_dif_to"), QStringLiteral("test_to_ad"),
    };
    return tables.contains(Table.toLower());
}

// The parts of Text between its commas outside parentheses and quotes, trimmed; Text ends at the first
// closing parenthesis without its opening one (or at its end), or, with StopAtFrom, at its first FROM
// outside parentheses.
QStringList SplitTopLevel(const QString& Text, bool StopAtFrom = false)
{
    QStringList parts;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    qsizetype i = 0;
    for (; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            quote = c;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && depth-- == 0)
            break;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts << Text.mid(start, i - start).trimmed();
            start = i + 1;
        } else if (StopAtFrom && depth == 0 && c.isSpace()
                   && Text.mid(i + 1, 5).compare(QStringLiteral("from "), Qt::CaseInsensitive) == 0)
            break;
    }
    parts << Text.mid(start, i - start).trimmed();
    return parts;
}

// An INSERT of one of the tables that number their rows, taken apart: its table, its columns, and the
// expression each column gets (from VALUES, or from a SELECT's list without the aliases). An empty Table:
// another statement.
struct TInsertShape {
    QString Table;
    QStringList Columns;
    QStringList Values;
    bool FromValues = false;
};

TInsertShape InsertShape(const QString& Sql)
{
    static const QRegularExpression insert(
        QStringLiteral(R"(^\s*insert\s+into\s+`?(\w+)`?\s*\(([^()]*)\)\s*(?:(values)\s*\(|select\s))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alias(QStringLiteral(R"(\s+as\s+`?\w+`?$)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = insert.match(Sql);
    TInsertShape shape;
    if (!m.hasMatch() || !NumbersItsRows(m.captured(1)))
        return shape;
    shape.FromValues = m.capturedLength(3) > 0;
    for (const QString& column : m.captured(2).split(QLatin1Char(',')))
        shape.Columns << column.trimmed();
    shape.Values = SplitTopLevel(Sql.mid(m.capturedEnd()), !shape.FromValues);
    for (QString& value : shape.Values)
        value.remove(alias);
    if (shape.Columns.size() == shape.Values.size())
        shape.Table = m.captured(1);
    return shape;
}

// The statement that counts the row with the id :stored_row_id of Shape's table that holds what Shape
// stored: each column given by the statement's parameters compared with its expression (a column the
// server fills itself, a date say, is not compared).
QString StoredRowSql(const TInsertShape& Shape)
{
    QString sql = QStringLiteral("select count(*) as n\nfrom `%1`\nwhere id=:stored_row_id").arg(Shape.Table);
    for (qsizetype i = 0; i < Shape.Columns.size(); ++i)
        if (!ParseSQLParameters(Shape.Values[i]).names.empty())
            sql += QStringLiteral("\n  and %1 <=> (%2)").arg(Shape.Columns[i], Shape.Values[i]);
    return sql;
}

// The add of Shape (from VALUES) made an update of the row :stored_row_id, and the read of that row.
QString StoredRowUpdateSql(const TInsertShape& Shape)
{
    QStringList sets;
    for (qsizetype i = 0; i < Shape.Columns.size(); ++i)
        sets << Shape.Columns[i] + QLatin1Char('=') + Shape.Values[i];
    return QStringLiteral("update `%1`\nset %2\nwhere id=:stored_row_id").arg(Shape.Table, sets.join(QStringLiteral(", ")));
}

QString StoredRowReadSql(const TInsertShape& Shape)
{
    return QStringLiteral("select %1\nfrom `%2`\nwhere id=:id\nfor update")
        .arg(Shape.Columns.join(QStringLiteral(", ")), Shape.Table);
}

// The parameters as a statement holds them.
std::vector<TParameter> ParameterValues(const TParameters& Params)
{
    std::vector<TParameter> values;
    for (int i = 0; i < Params.Count(); ++i)
        values.push_back(Params[i]);
    return values;
}

// Sets Params from Values by name (Latin case ignored); a name Values has not stays NULL.
void SetParameterValues(TParameters& Params, const std::vector<TParameter>& Values)
{
    for (int i = 0; i < Params.Count(); ++i)
        for (const TParameter& v : Values)
            if (v.Name.compare(Params[i].Name, Qt::CaseInsensitive) == 0) {
                Params[i].DataType = v.DataType;
                Params[i].Value = v.Value;
            }
}

// The parameters Save's statement gets from its dialog now; nullopt when they cannot be made (the save
// will tell why).
std::optional<std::vector<TParameter>> ParametersNow(const TStaffSave& Save)
{
    try {
        TADOQuery query;
        query.SetSQL(Save.Sql);
        if (Save.Fill)
            Save.Fill(query.Parameters);
        return ParameterValues(query.Parameters);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// True when Save would send now just what Unknown sent: the dialog holds the input that was stored.
bool SendsWhatWasSent(const TStaffSave& Save, const TUnknownSave& Unknown)
{
    const std::optional<std::vector<TParameter>> now = ParametersNow(Save);
    if (!now || Save.Sql != Unknown.Sql || now->size() != Unknown.Sent.size())
        return false;
    for (size_t i = 0; i < now->size(); ++i)
        if ((*now)[i].Name != Unknown.Sent[i].Name || !SameValue((*now)[i].Value, Unknown.Sent[i].Value))
            return false;
    return true;
}

// The key that a save without a window keeps its unknown outcome under: its statement and its parameters.
QString SaveKey(const TStaffSave& Save)
{
    const std::optional<std::vector<TParameter>> now = ParametersNow(Save);
    if (!now)
        return {};
    QString key = Save.Sql.simplified();
    for (const TParameter& p : *now)
        key += QLatin1Char('\x1f') + p.Name + QLatin1Char('=') + (p.IsNull() ? QStringLiteral("NULL") : p.Value.toString());
    return key;
}

// What the last run of a save stored, so that a later session can tell whether its COMMIT landed.
struct TSaveTrace {
    QString Insert;                // the INSERT whose new row tells it (the statement, or the add an update is for)
    int NewId = 0;                 // the id that row has; 0 when there is none
    int Changed = 0;               // the rows the statement changed
    std::vector<TParameter> Sent;  // the statement's parameters as sent
};

// True when Row holds Input in every column the dialog changed (where Input differs from Loaded, the row as
// the dialog loaded it; every column when it loaded none): a save of Input stored there, whatever another
// user changed in the other columns since.
bool HoldsTheChanges(const TRowValues& Row, const TRowValues& Loaded, const TRowValues& Input)
{
    if (!Row || !Input || Row->size() != Input->size())
        return SameRow(Row, Input);
    for (qsizetype i = 0; i < Input->size(); ++i) {
        const bool changed = !(Loaded && i < Loaded->size() && SameValue(Loaded->at(i), Input->at(i)));
        if (changed && !SameValue(Row->at(i), Input->at(i)))
            return false;
    }
    return true;
}

// The question whether a save whose COMMIT lost its answer was stored, made of values only (it may be asked
// after the dialog's handler has returned): the guarded row holds what the dialog changed; else the row an
// INSERT made holds what it was sent (an id alone may be another desk's row, after the server restarted
// say); else a statement that changed nothing stored nothing that could be missing; else (an UPDATE or
// DELETE without a guard) nothing tells, and storing the same again does no harm.
std::function<bool(TADOConnection&)> StoredQuestion(const TRowGuard* Guard, const TSaveTrace& Trace)
{
    if (Guard && Guard->Input) {
        TRowGuard row;
        row.Sql = Guard->Sql;
        row.Bind = Guard->Bind; // the row's own ids, by value
        const TRowValues input = Guard->Input();
        return [row, input, loaded = Guard->Loaded](TADOConnection& C) {
            return HoldsTheChanges(ReadGuardedRow(C, row), loaded, input);
        };
    }
    if (const TInsertShape shape = InsertShape(Trace.Insert); !shape.Table.isEmpty() && Trace.NewId > 0) {
        return [sql = StoredRowSql(shape), sent = Trace.Sent, id = Trace.NewId](TADOConnection& C) {
            TADOQuery q(&C);
            q.SetSQL(sql);
            SetParameterValues(q.Parameters, sent);
            SetInt(q.Parameters, QStringLiteral("stored_row_id"), id);
            q.Open();
            return q.FieldByName(QStringLiteral("n"))->AsInteger() > 0;
        };
    }
    if (Trace.Changed == 0)
        return [](TADOConnection&) { return true; };
    return [](TADOConnection&) { return false; };
}

// The first row Same (an add's SameRowGuard) finds other than the row OwnId; nullopt when there is none.
TRowValues ReadOtherRow(TADOConnection& Conn, const TRowGuard& Same, int OwnId)
{
    TADOQuery query(&Conn);
    query.SetSQL(Same.Sql);
    if (Same.Bind)
        Same.Bind(query.Parameters);
    query.Open();
    for (; !query.Eof(); query.Next()) {
        if (query.Fields(0)->Value().toLongLong() == OwnId)
            continue;
        QVariantList values;
        for (int i = 0; i < query.FieldCount(); ++i)
            values << query.Fields(i)->Value();
        return values;
    }
    return std::nullopt;
}

// One save of Save: the row checked (with a guard), the statement, the commit, in one transaction that
// runs again from the guard's read when the server ends it (RunTransaction). Stored: the guarded row as
// read in the transaction. Error: the failure's text for the user. Unknown and Trace: after a COMMIT whose
// answer was lost and could not be looked for, the question to ask later and what the save sent (Trace
// comes in with the add an update stands for, if any, and its row's id). Same: the add's own check of an
// update that stands for an add (nullptr: none): a row it finds besides the add's own is not stored twice.
TSaveOutcome RunSave(TADOConnection& Conn, const TStaffSave& Save, TRowGuard* Guard, TRowValues& Stored,
                     QString& Error, TUnknownCommit& Unknown, TSaveTrace& Trace, const TRowGuard* Same = nullptr)
{
    TSaveOutcome outcome = TSaveOutcome::Saved;
    QString key; // the row lock's, once a run needs it
    int locks = 0;
    QString sameKey; // the same for the add's check
    int sameLocks = 0;
    // An INSERT into a table whose new rows can be asked for by id: its id is noted for that question.
    TSaveTrace base = Trace;
    if (base.Insert.isEmpty() && !InsertShape(Save.Sql).Table.isEmpty())
        base.Insert = Save.Sql;
    const bool readsNewId = base.NewId == 0 && !base.Insert.isEmpty();
    Trace = base;
    TTransactionOptions options;
    // A COMMIT whose answer was lost, asked on the session the way back opened.
    options.WasStored = [&](TADOConnection& C) { return StoredQuestion(Guard, Trace)(C); };
    try {
        RunTransaction(
            Conn,
            [&](TADOConnection& C) {
                outcome = TSaveOutcome::Saved;
                if (Guard) {
                    Stored = ReadGuardedRow(C, *Guard);
                    if (!Stored) {
                        if (key.isEmpty())
                            key = RowLockKey(C, *Guard);
                        TakeRowLock(C, key);
                        ++locks;
                        Stored = ReadGuardedRow(C, *Guard);
                    }
                    if (!SameRow(Stored, Guard->Loaded)) {
                        if (!Stored)
                            outcome = TSaveOutcome::Deleted;
                        else if (!Guard->ExistsText.isEmpty())
                            outcome = StoredMeanwhile(*Guard, *Stored) ? TSaveOutcome::AlreadyStored
                                                                        : TSaveOutcome::Exists;
                        else if (Guard->Input && SameRow(Stored, Guard->Input()))
                            outcome = TSaveOutcome::AlreadyStored;
                        else
                            outcome = TSaveOutcome::Changed;
                        return; // nothing stored: the transaction only read
                    }
                }
                if (Same) {
                    // As the add checks its row: under the row lock when none is there yet.
                    TRowValues other = ReadOtherRow(C, *Same, base.NewId);
                    if (!other) {
                        if (sameKey.isEmpty())
                            sameKey = RowLockKey(C, *Same);
                        TakeRowLock(C, sameKey);
                        ++sameLocks;
                        other = ReadOtherRow(C, *Same, base.NewId);
                    }
                    if (other) {
                        outcome = StoredMeanwhile(*Same, *other) ? TSaveOutcome::AlreadyStored : TSaveOutcome::Exists;
                        return;
                    }
                }
                Trace = base;
                TADOCommand command(&C);
                command.SetCommandText(Save.Sql);
                if (Save.Fill)
                    Save.Fill(command.Parameters);
                Trace.Sent = ParameterValues(command.Parameters);
                Trace.Changed = command.Execute();
                // The tables of NumbersItsRows number their rows themselves: the first new row's id.
                if (readsNewId && Trace.Changed > 0)
                    Trace.NewId = LastInsertId(C);
                if (Save.AfterExecute)
                    Save.AfterExecute(C);
            },
            options);
    } catch (const std::exception& e) {
        Error = UserErrorText(e, Save.Where);
        if (IsCommitUnknown(e)) {
            Unknown = TUnknownCommit(StoredQuestion(Guard, Trace));
            outcome = TSaveOutcome::Unknown;
        } else if (IsReconnectRefused(e))
            outcome = TSaveOutcome::GivenUp;
        else
            outcome = IsLostConnection(e) ? TSaveOutcome::Lost : TSaveOutcome::Failed;
    }
    ReleaseRowLock(Conn, key, locks);
    ReleaseRowLock(Conn, sameKey, sameLocks);
    return outcome;
}

// The save of a dialog whose add stored Add's row: the add's statement made an update of that row, its
// guard the row as found, and the row selected afterwards.
TStaffSave StoredAddSave(const TStaffSave& Save, const TStoredAdd& Add)
{
    TStaffSave over = Save;
    over.Sql = StoredRowUpdateSql(InsertShape(Add.Insert));
    over.Fill = [fill = Save.Fill, id = Add.Id](TParameters& P) {
        if (fill)
            fill(P);
        SetInt(P, QStringLiteral("stored_row_id"), id);
    };
    over.AfterExecute = nullptr; // a new row's id it would read is the row's own
    over.SavedId = [id = Add.Id] { return QVariant(id); };
    over.Guard = nullptr;
    return over;
}

// The dialog's save found stored while the dialog holds other input by now: the next run stores that
// input over what the earlier save stored. With a guard, the stored row becomes the one loaded (its
// values as sent when the guard tells them, else as read now); an add's dialog stores into its new row
// from now on. Throws when the row cannot be read.
void StoreOverTheStoredRow(TADOConnection& Conn, TRgnObject* Dialog, TRowGuard* Guard, const TUnknownSave& Earlier)
{
    const TInsertShape shape = InsertShape(Earlier.Sql);
    if (TRgnWindow* window = WindowOf(Dialog); window && Earlier.NewId > 0 && shape.FromValues && !StoredAddOf(Dialog)) {
        TStoredAdd add;
        add.Insert = Earlier.Sql;
        add.Id = Earlier.NewId;
        add.Guard.Sql = StoredRowReadSql(shape);
        add.Guard.Bind = [id = add.Id](TParameters& P) { SetInt(P, QStringLiteral("id"), id); };
        StoredAdds().emplace_back(WeakRef<TRgnWindow>(window), std::move(add));
        return; // its row is read as its save starts
    }
    if (Guard)
        Guard->Loaded = Earlier.SentInput ? Earlier.SentInput : ReadGuardedRow(Conn, *Guard);
}

// What shows Save's data again once the server answers: its list on Id (or the row selected then), and
// its Reload.
std::function<void()> ShowSavedAgain(TForm1& Form, const TStaffSave& Save, const QVariant& Id)
{
    return [form = QPointer<TForm1>(&Form), list = WeakRef<TKVRDBRecordListBox>(Save.List), field = Save.IdField, Id,
            reload = Save.Reload] {
        if (!form)
            return;
        if (TKVRDBRecordListBox* box = list.get())
            ReloadList(form->Screen(), box, field, Id.isValid() ? Id : SelectedId(box, field));
        if (reload)
            reload();
    };
}

} // namespace

bool GuardedSave(TForm1& Form, TRgnObject* Dialog, const TStaffSave& Save)
{
    TADOConnection& conn = Form.MainConnection;
    const bool windowless = !WindowOf(Dialog);
    const QString key = windowless ? SaveKey(Save) : QString();
    TRowGuard* guard = Save.Guard ? Save.Guard : RowGuardOf(Dialog);
    // An add's own check (its SameRowGuard), which its update of the row it stored runs too.
    const TRowGuard* same = guard && !guard->ExistsText.isEmpty() ? guard : nullptr;
    const QVariant before = Save.List ? SelectedId(Save.List, Save.IdField) : QVariant();
    const QString unknownText = windowless ? UnknownSaveWithoutWindowText() : UnknownSaveText();
    // The save as it runs: an add's dialog whose add was stored stores into its row.
    TStaffSave over;
    const TStaffSave* run = &Save;
    const auto overStoredAdd = [&] {
        if (TStoredAdd* add = StoredAddOf(Dialog)) {
            over = StoredAddSave(Save, *add);
            run = &over;
            guard = &add->Guard;
        }
    };
    overStoredAdd();
    TRowValues stored;
    QString error;
    // An earlier OK whose COMMIT lost its answer: whether it stored is learnt first, on a session opened
    // again (its open ended the one that sent the COMMIT). Stored: the dialog is done, as saved, when it
    // still holds what was sent; else its input is stored over what was.
    bool earlierStored = false;
    if (TUnknownSave* earlier = UnknownSaveOf(Dialog, key)) {
        const TUnknownSave sent = *earlier;
        TUnknownCommit::TAnswer answer = TUnknownCommit::TAnswer::Unknown;
        TRowValues now; // the guarded row as it is once the save is found stored
        try {
            // The probe finds a session that died meanwhile too: the prompts then bring a new one.
            if (CheckConnection(conn, true))
                answer = earlier->Commit.Ask(conn);
            earlierStored = answer == TUnknownCommit::TAnswer::Stored;
            if (earlierStored && guard && sent.SentInput)
                now = ReadGuardedRow(conn, *guard);
            if (answer == TUnknownCommit::TAnswer::Stored && !SendsWhatWasSent(*run, sent)) {
                StoreOverTheStoredRow(conn, Dialog, guard, sent);
                overStoredAdd();
                answer = TUnknownCommit::TAnswer::NotStored; // the input now is not
            }
        } catch (const std::exception& e) {
            ShowErrorMessage(Save.FailureText + UserErrorText(e, Save.Where));
            KeepDialogOpen(Dialog);
            return false;
        }
        if (answer == TUnknownCommit::TAnswer::Unknown) {
            Dialogs().ShowMessage(unknownText);
            KeepDialogOpen(Dialog);
            return false;
        }
        if (answer == TUnknownCommit::TAnswer::Stored) {
            // As a save that stored now: the list on the saved row (a new one by the id it was given).
            if (sent.NewId > 0 && Save.Added)
                Save.Added(sent.NewId);
            if (Save.List) {
                QVariant id = sent.NewId > 0 ? QVariant(sent.NewId) : run->SavedId ? run->SavedId() : before;
                ReloadList(Form.Screen(), Save.List, Save.IdField, id.isValid() ? id : before);
            }
            // Another user changed the row after it: the user hears that his data were stored all the same.
            if (sent.SentInput && !SameRow(now, sent.SentInput))
                Dialogs().ShowMessage(StoredThenChangedText());
            return true;
        }
    }
    // The row an add stored, as found, before its first update.
    if (TStoredAdd* add = StoredAddOf(Dialog); add && !add->Read) {
        try {
            add->Guard.Loaded = ReadGuardedRow(conn, add->Guard);
            add->Read = true;
        } catch (const std::exception& e) {
            ShowErrorMessage(Save.FailureText + UserErrorText(e, Save.Where) + QStringLiteral("\r") + NothingSavedText());
            KeepDialogOpen(Dialog);
            return false;
        }
    }
    // A lost connection takes the connection's way back inside RunSave: once the server answers again, the
    // same input is stored from the save's first statement.
    TUnknownCommit unknown;
    TSaveTrace trace;
    const TStoredAdd* storedAdd = StoredAddOf(Dialog);
    if (storedAdd) {
        trace.Insert = storedAdd->Insert;
        trace.NewId = storedAdd->Id;
    }
    const TSaveOutcome outcome = RunSave(conn, *run, guard, stored, error, unknown, trace, storedAdd ? same : nullptr);
    const QString nothingSaved = QStringLiteral("\r") + NothingSavedText();
    // The update of the row an add stored refused by the add's check: the row keeps what the add stored,
    // and the dialog its input.
    const QString refusedOver = storedAdd ? nothingSaved : QString();
    switch (outcome) {
    case TSaveOutcome::Saved:
        break;
    case TSaveOutcome::AlreadyStored:
        Dialogs().ShowMessage(QStringLiteral("Эти же данные уже сохранены другим пользователем.") + refusedOver);
        break;
    case TSaveOutcome::Exists:
        Dialogs().ShowMessage((storedAdd ? same->ExistsText : guard->ExistsText) + refusedOver);
        break;
    case TSaveOutcome::Deleted:
        Dialogs().ShowMessage(kDeletedText + nothingSaved);
        break;
    case TSaveOutcome::Changed: {
        // After an earlier OK found stored, what another user changed came after it, and what is not
        // stored is the correction.
        const QString told = earlierStored ? StoredThenChangedText() + QStringLiteral("\r") + kCorrectionNotSavedText
                                              : kChangedText + nothingSaved;
        if (!guard->Show) {
            Dialogs().ShowMessage(told);
        } else if (Dialogs().MessageDlg(told + QStringLiteral("\rЗагрузить в окно значения, сохранённые другим пользователем?"),
                                        TMsgDlgType::mtConfirmation, mbYes | mbNo)
                   == mrYes) {
            QList<bool> changed;
            for (qsizetype i = 0; i < stored->size(); ++i)
                changed << !(guard->Loaded && i < guard->Loaded->size() && SameValue(stored->at(i), guard->Loaded->at(i)));
            guard->Show(*stored, changed);
            guard->Loaded = stored;
        }
        break;
    }
    case TSaveOutcome::Failed:
    case TSaveOutcome::Lost:
        ShowErrorMessage(Save.FailureText + error + nothingSaved);
        break;
    case TSaveOutcome::GivenUp:
        // The prompts have said there is no server; that the OK stored nothing is said here, once.
        Dialogs().ShowMessage(NothingSavedText());
        break;
    case TSaveOutcome::Unknown: {
        QVariant id = trace.NewId > 0 ? QVariant(trace.NewId) : run->SavedId ? run->SavedId() : before;
        TUnknownSave kept{std::move(unknown), trace.NewId, run->Sql, trace.Sent,
                          guard && guard->Input ? TRowValues(guard->Input()) : std::nullopt, QPointer<TForm1>(&Form),
                          ShowSavedAgain(Form, Save, id.isValid() ? id : before)};
        // Without a window nobody presses OK again: the list tells once the server answers.
        if (windowless)
            ShowAgainAtNextAnswer(kept.Form, kept.ShowAgain);
        KeepUnknownSave(Dialog, key, std::move(kept));
        Dialogs().ShowMessage(unknownText);
        break;
    }
    }
    const bool saved = outcome == TSaveOutcome::Saved
                       || (!storedAdd && (outcome == TSaveOutcome::AlreadyStored || outcome == TSaveOutcome::Exists));
    if (!saved)
        KeepDialogOpen(Dialog);
    if (outcome == TSaveOutcome::Saved && trace.NewId > 0 && Save.Added)
        Save.Added(trace.NewId);
    // With the server gone the lists keep what they showed: asking it again would only prompt again.
    const bool gone = outcome == TSaveOutcome::GivenUp || outcome == TSaveOutcome::Lost || outcome == TSaveOutcome::Unknown;
    if (Save.List && !gone) {
        QVariant id = run->SavedId ? run->SavedId() : before;
        if (!id.isValid())
            id = before;
        ReloadList(Form.Screen(), Save.List, Save.IdField, id);
    }
    return saved;
}

bool StoredUnlessRefused(int Native, const QString& Where, const QString& Told, const std::function<void()>& Store)
{
    try {
        Store();
        return true;
    } catch (const EDatabaseError& e) {
        if (Told.isEmpty() || e.NativeError() != Native)
            throw;
        AppendSysErrLog(Where, e.Message());
        Dialogs().ShowMessage(Told);
        return false;
    }
}

} // namespace ortelan
