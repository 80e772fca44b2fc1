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

#include <QRegularExpression>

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

// The guards of the open dialogs, each gone with its window. Kept beside the windows rather than in them,
// so that any dialog class, the engine's fixed dialogs too, can carry one.
std::vector<std::pair<WeakRef<TRgnWindow>, std::unique_ptr<TRowGuard>>>& RowGuards()
{
    static std::vector<std::pair<WeakRef<TRgnWindow>, std::unique_ptr<TRowGuard>>> guards;
    std::erase_if(guards, [](const auto& g) { return !g.first; });
    return guards;
}

// A dialog's save whose COMMIT lost its answer: the question that tells whether it was stored, and the id
// its INSERT gave the new row (0: none), for the list to select once it is found stored.
struct TUnknownSave {
    TUnknownCommit Commit;
    int NewId = 0;
};

// The unknown saves of the open dialogs, asked at each one's next OK. Gone with the window.
std::vector<std::pair<WeakRef<TRgnWindow>, TUnknownSave>>& UnknownSaves()
{
    static std::vector<std::pair<WeakRef<TRgnWindow>, TUnknownSave>> saves;
    std::erase_if(saves, [](const auto& g) { return !g.first || !g.second.Commit.Pending(); });
    return saves;
}

TUnknownSave* UnknownSaveOf(TRgnObject* Dialog)
{
    const TRgnWindow* window = WindowOf(Dialog);
    if (!window)
        return nullptr;
    for (auto& g : UnknownSaves())
        if (g.first.get() == window)
            return &g.second;
    return nullptr;
}

void KeepUnknownSave(TRgnObject* Dialog, TUnknownSave Unknown)
{
    TRgnWindow* window = WindowOf(Dialog);
    if (!window)
        return;
    if (TUnknownSave* kept = UnknownSaveOf(Dialog))
        *kept = std::move(Unknown);
    else
        UnknownSaves().emplace_back(WeakRef<TRgnWindow>(window), std::move(Unknown));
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
    const TRgnWindow* window = WindowOf(Dialog);
    if (!window)
        return nullptr;
    for (auto& g : RowGuards())
        if (g.first.get() == window)
            return g.second.get();
    return nullptr;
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

// The table an INSERT statement stores into; empty for any other statement.
QString InsertedTable(const QString& Sql)
{
    static const QRegularExpression insert(QStringLiteral(R"(^\s*insert\s+into\s+`?(\w+)`?)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = insert.match(Sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The statement that counts the rows of Table (one the staff dialogs add rows to) with a given id; empty for
// another table.
QString RowByIdSql(const QString& Table)
{
    static const std::map<QString, QString> statements = {
        {QStringLiteral("faculties"), QStringLiteral(R"(
            select count(*) as n
            from faculties
            where id=:id)")},
        {QStringLiteral("groups"), QStringLiteral(R"(
            select count(*) as n
            from `groups`
            where id=:id)")},
        {QStringLiteral("discipline_to"), QStringLiteral(R"(
            select count(*) as n
            from discipline_to
            where id=:id)")},
        {QStringLiteral("discipline_attach"), QStringLiteral(R"(
            select count(*) as n
            from discipline_attach
            where id=:id)")},
        {QStringLiteral("test_to"), QStringLiteral(R"(
            select count(*) as n
            from test_to
            where id=:id)")},
        {QStringLiteral("acad_dif_list"), QStringLiteral(R"(
            select count(*) as n
            from acad_dif_list
            where id=:id)")},
        {QStringLiteral("acad_dif_content"), QStringLiteral(R"(
            select count(*) as n
            from acad_dif_content
            where id=:id)")},
        {QStringLiteral("acad_dif_to"), QStringLiteral(R"(
            select count(*) as n
            from acad_dif_to
            where id=:id)")},
        {QStringLiteral("test_to_ad"), QStringLiteral(R"(
            select count(*) as n
            from test_to_ad
            where id=:id)")},
    };
    const auto it = statements.find(Table.toLower());
    return it == statements.end() ? QString() : it->second;
}

// What the last run of a save stored, so that a later session can tell whether its COMMIT landed.
struct TSaveTrace {
    QString Table;   // the table an INSERT stored into
    int NewId = 0;   // the id the INSERT gave its first row; 0 when it gave none
    int Changed = 0; // the rows the statement changed
};

// The question whether a save whose COMMIT lost its answer was stored, made of values only (it may be asked
// after the dialog's handler has returned): the guarded row holds what the dialog stored; else the row an
// INSERT made is there; else a statement that changed nothing stored nothing that could be missing; else
// (an UPDATE or DELETE without a guard) nothing tells, and storing the same again does no harm.
std::function<bool(TADOConnection&)> StoredQuestion(const TRowGuard* Guard, const TSaveTrace& Trace)
{
    if (Guard && Guard->Input) {
        TRowGuard row;
        row.Sql = Guard->Sql;
        row.Bind = Guard->Bind; // the row's own ids, by value
        const TRowValues input = Guard->Input();
        return [row, input](TADOConnection& C) { return SameRow(ReadGuardedRow(C, row), input); };
    }
    if (const QString sql = RowByIdSql(Trace.Table); !sql.isEmpty() && Trace.NewId > 0) {
        return [sql, id = Trace.NewId](TADOConnection& C) {
            TADOQuery q(&C);
            q.SetSQL(sql);
            SetInt(q.Parameters, QStringLiteral("id"), id);
            q.Open();
            return q.FieldByName(QStringLiteral("n"))->AsInteger() > 0;
        };
    }
    if (Trace.Changed == 0)
        return [](TADOConnection&) { return true; };
    return [](TADOConnection&) { return false; };
}

// One save of Save: the row checked (with a guard), the statement, the commit, in one transaction that
// runs again from the guard's read when the server ends it (RunTransaction). Stored: the guarded row as
// read in the transaction. Error: the failure's text for the user. Unknown and NewId: after a COMMIT whose
// answer was lost and could not be looked for, the question to ask later and the id its INSERT gave.
TSaveOutcome RunSave(TADOConnection& Conn, const TStaffSave& Save, TRowGuard* Guard, TRowValues& Stored,
                     QString& Error, TUnknownCommit& Unknown, int& NewId)
{
    TSaveOutcome outcome = TSaveOutcome::Saved;
    QString key; // the row lock's, once a run needs it
    int locks = 0;
    TSaveTrace trace;
    // An INSERT into a table whose new rows can be asked for by id: its id is noted for that question.
    QString table = InsertedTable(Save.Sql);
    if (RowByIdSql(table).isEmpty())
        table.clear();
    TTransactionOptions options;
    // A COMMIT whose answer was lost, asked on the session the way back opened.
    options.WasStored = [&](TADOConnection& C) { return StoredQuestion(Guard, trace)(C); };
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
                trace = TSaveTrace{table, 0, 0};
                TADOCommand command(&C);
                command.SetCommandText(Save.Sql);
                if (Save.Fill)
                    Save.Fill(command.Parameters);
                trace.Changed = command.Execute();
                // The tables of RowByIdSql number their rows themselves: the first new row's id.
                if (!table.isEmpty() && trace.Changed > 0)
                    trace.NewId = LastInsertId(C);
                if (Save.AfterExecute)
                    Save.AfterExecute(C);
            },
            options);
    } catch (const std::exception& e) {
        Error = UserErrorText(e, Save.Where);
        if (IsCommitUnknown(e)) {
            Unknown = TUnknownCommit(StoredQuestion(Guard, trace));
            NewId = trace.NewId;
            outcome = TSaveOutcome::Unknown;
        } else if (IsReconnectRefused(e))
            outcome = TSaveOutcome::GivenUp;
        else
            outcome = IsLostConnection(e) ? TSaveOutcome::Lost : TSaveOutcome::Failed;
    }
    ReleaseRowLock(Conn, key, locks);
    return outcome;
}

} // namespace

bool GuardedSave(TForm1& Form, TRgnObject* Dialog, const TStaffSave& Save)
{
    TADOConnection& conn = Form.MainConnection;
    TRowGuard* guard = Save.Guard ? Save.Guard : RowGuardOf(Dialog);
    const QVariant before = Save.List ? SelectedId(Save.List, Save.IdField) : QVariant();
    TRowValues stored;
    QString error;
    // An earlier OK whose COMMIT lost its answer: whether it stored is learnt first, on a session opened
    // again (its open ended the one that sent the COMMIT). Stored: the dialog is done, as saved.
    if (TUnknownSave* earlier = UnknownSaveOf(Dialog)) {
        const int newId = earlier->NewId;
        TUnknownCommit::TAnswer answer = TUnknownCommit::TAnswer::Unknown;
        try {
            // The probe finds a session that died meanwhile too: the prompts then bring a new one.
            if (CheckConnection(conn, true))
                answer = earlier->Commit.Ask(conn);
        } catch (const std::exception& e) {
            ShowErrorMessage(Save.FailureText + UserErrorText(e, Save.Where));
            KeepDialogOpen(Dialog);
            return false;
        }
        if (answer == TUnknownCommit::TAnswer::Unknown) {
            Dialogs().ShowMessage(UnknownSaveText());
            KeepDialogOpen(Dialog);
            return false;
        }
        if (answer == TUnknownCommit::TAnswer::Stored) {
            // As a save that stored now: the list on the saved row (a new one by the id it was given).
            if (Save.List) {
                QVariant id = newId > 0 ? QVariant(newId) : Save.SavedId ? Save.SavedId() : before;
                ReloadList(Form.Screen(), Save.List, Save.IdField, id.isValid() ? id : before);
            }
            return true;
        }
    }
    // A lost connection takes the connection's way back inside RunSave: once the server answers again, the
    // same input is stored from the save's first statement.
    TUnknownCommit unknown;
    int newRowId = 0;
    const TSaveOutcome outcome = RunSave(conn, Save, guard, stored, error, unknown, newRowId);
    const QString nothingSaved = QStringLiteral("\r") + NothingSavedText();
    switch (outcome) {
    case TSaveOutcome::Saved:
        break;
    case TSaveOutcome::AlreadyStored:
        Dialogs().ShowMessage(QStringLiteral("Эти же данные уже сохранены другим пользователем."));
        break;
    case TSaveOutcome::Exists:
        Dialogs().ShowMessage(guard->ExistsText);
        break;
    case TSaveOutcome::Deleted:
        Dialogs().ShowMessage(kDeletedText + nothingSaved);
        break;
    case TSaveOutcome::Changed:
        if (!guard->Show) {
            Dialogs().ShowMessage(kChangedText + nothingSaved);
        } else if (Dialogs().MessageDlg(kChangedText + nothingSaved
                                            + QStringLiteral("\rЗагрузить в окно значения, сохранённые другим пользователем?"),
                                        TMsgDlgType::mtConfirmation, mbYes | mbNo)
                   == mrYes) {
            QList<bool> changed;
            for (qsizetype i = 0; i < stored->size(); ++i)
                changed << !(guard->Loaded && i < guard->Loaded->size() && SameValue(stored->at(i), guard->Loaded->at(i)));
            guard->Show(*stored, changed);
            guard->Loaded = stored;
        }
        break;
    case TSaveOutcome::Failed:
    case TSaveOutcome::Lost:
        ShowErrorMessage(Save.FailureText + error + nothingSaved);
        break;
    case TSaveOutcome::GivenUp:
        // The prompts have said there is no server; that the OK stored nothing is said here, once.
        Dialogs().ShowMessage(NothingSavedText());
        break;
    case TSaveOutcome::Unknown:
        KeepUnknownSave(Dialog, TUnknownSave{std::move(unknown), newRowId});
        Dialogs().ShowMessage(UnknownSaveText());
        break;
    }
    const bool saved =
        outcome == TSaveOutcome::Saved || outcome == TSaveOutcome::AlreadyStored || outcome == TSaveOutcome::Exists;
    if (!saved)
        KeepDialogOpen(Dialog);
    // With the server gone the lists keep what they showed: asking it again would only prompt again.
    const bool gone = outcome == TSaveOutcome::GivenUp || outcome == TSaveOutcome::Lost || outcome == TSaveOutcome::Unknown;
    if (Save.List && !gone) {
        QVariant id = Save.SavedId ? Save.SavedId() : before;
        if (!id.isValid())
            id = before;
        ReloadList(Form.Screen(), Save.List, Save.IdField, id);
    }
    return saved;
}

} // namespace ortelan
