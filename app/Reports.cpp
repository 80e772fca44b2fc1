// The report commands of the students page: the student's record card and the group's progress sheet
// in the spreadsheet, the group's examination sheet for one discipline in the word processor.
#include "Reports.h"

#include "AppState.h"
#include "MainForm.h"
#include "StaffForm.h"
#include "Workspace.h"

#include "engine/kvr_objects.h"
#include "foundation/FileFuncs.h"
#include "office/OfficeFailures.h"
#include "office/uWord.h"
#include "platform/data/ADOQuery.h"
#include "platform/data/DbError.h"
#include "platform/office/Excel.h"
#include "platform/system/Dialogs.h"
#include "toolkit/RgnCtrls.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/ErrorText.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <vector>

namespace ortelan {
namespace {

const QString kCardSql = QStringLiteral(R"(
    select dt.id, dt.session as nses, concat(dt.session, ' семестр') as ses_num, d.dname, mt.mname,
        dt.project as project, f.fname,
        case when mt.is_num=0 and m.mark is not null and m.mark > 2 then 'зач.' else m.mark end as mark
    from discipline_to dt
    left join disciplines d ON dt.id_discipline = d.id
    left join mark_types mt ON dt.id_mark_type = mt.id
    left join groups g ON dt.id_faculty = g.id_faculty
    left join group_struct gs ON g.id = gs.id_group
    left join marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
    left join faculties f ON g.id_faculty=f.id
    where gs.id_account=:user_id
    union all
    SELECT adc.id, 99, 'АР', dname, mname, null, null,
        case when mt.is_num=0 and mad.mark is not null and mad.mark > 2 then 'зач.' else mad.mark end
    FROM acad_dif_content adc
    LEFT JOIN acad_dif_to adt ON adc.id_acad_dif=adt.id_acad_dif
    LEFT JOIN disciplines d ON adc.id_discipline = d.id
    LEFT JOIN mark_types mt ON adc.id_mark_type = mt.id
    LEFT JOIN test_to_ad ttad ON adc.id = ttad.id_acad_dif_content
    LEFT JOIN marks_ad mad ON mad.id_test_to_ad = ttad.id AND adt.id_account = mad.id_account
    WHERE adt.id_account=:user_id2
    order by nses, dname)");

// CONCAT_WS: a student without a middle name is still named ("Орлов Игорь"), where Concat gives NULL.
const QString kSheetSql = QStringLiteral(R"(
    select dt.id, dt.`session` as ses_num, d.dname, mt.mname, dt.project as project,
        ds.city, ai.id_account, ai.last_name, ai.first_name, ai.middle_name, f.fname, g.gname,
        CONCAT_WS(' ', ai.last_name, ai.first_name, ai.middle_name) as full_name,
        case when mt.is_num=0 and m.mark is not null and m.mark > 2 then 'зач' else m.mark end as mark
    from discipline_to dt
    left join disciplines d ON dt.id_discipline = d.id
    left join mark_types mt ON dt.id_mark_type = mt.id
    left join groups g ON dt.id_faculty = g.id_faculty
    left join group_struct gs ON g.id = gs.id_group
    left join marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
    left join accounts_info ai ON gs.id_account=ai.id_account
    left join dealership ds ON ai.id_dealership=ds.id
    left join faculties f ON g.id_faculty=f.id
    where gs.id_group=:gr_id
    order by ai.last_name, ai.first_name, ai.middle_name, ai.id_account, ses_num, dname)");

const QString kDisciplinesSql = QStringLiteral(R"(
    select d.id, dname, session
    from discipline_to dt
    left join disciplines d ON dt.id_discipline=d.id
    left join groups g ON dt.id_faculty=g.id_faculty
    where g.id=:idg)");

const QString kGroupSql = QStringLiteral(R"(
    select gname, f.fname as sname, f2.fname
    from groups g
    left join faculties f ON g.id_faculty=f.id
    left join faculties f2 ON f.id_parent=f2.id
    where g.id=:idg)");

QString& TemplatesFolderOverride()
{
    static QString folder;
    return folder;
}

QString ErrorText(const std::exception& E, const QString& Where)
{
    return UserErrorText(E, Where);
}

// The students list of the work window and its data set; nullptr when the page is not built.
TKVRDBRecordListBox* StudentsBox()
{
    TWorkWnd* wnd = WorkWnd.get();
    return wnd ? wnd->StudentsList.get() : nullptr;
}

TDataSet* StudentsData()
{
    TKVRDBRecordListBox* box = StudentsBox();
    return box ? box->List()->GetDataSet() : nullptr;
}

TRgnComboBox* GroupsComboBox()
{
    TWorkWnd* wnd = WorkWnd.get();
    return wnd ? wnd->GroupsCombo.get() : nullptr;
}

// A field of a data set's current record; null without a record (or without the field).
QVariant CurrentValue(const TDataSet* Data, const QString& Field)
{
    if (!Data || !Data->Active())
        return {};
    const TField* f = Data->FindField(Field);
    return f ? f->Value() : QVariant();
}

// An integer parameter from a value; NULL stays NULL.
void SetIntParam(TADOQuery& Query, const QString& Name, const QVariant& Value)
{
    TParameter& p = Query.Parameters.ParamByName(Name);
    if (Value.isValid() && !Value.isNull())
        p.SetInteger(Value.toLongLong());
    else {
        p.DataType = ftInteger;
        p.Clear();
    }
}

QString FieldText(const TDataSet& Data, const QString& Field)
{
    const TField* f = Data.FieldByName(Field);
    return f->AsString();
}

// The student the list stands on, as a name for the card's file: the list's full name, else the parts
// of it that are there (a student without a middle name has no full name in some lists).
QString StudentName(const TDataSet* Students)
{
    const QString full = CurrentValue(Students, QStringLiteral("Full_Name")).toString().simplified();
    if (!full.isEmpty())
        return full;
    QStringList parts;
    for (const char* field : {"last_name", "first_name", "middle_name"}) {
        const QString part = CurrentValue(Students, QString::fromLatin1(field)).toString().simplified();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

void TellReportNotOpened(const DocumentNotOpened& E) { TellDocumentNotOpened(E, QStringLiteral("Отчёт")); }

// The record card's failures come under this; the group sheet's is the reason alone, and the exam sheet's
// reaches the screen's error box (which keeps its discipline dialog open for another try). All three are
// the same error box.
const QString kReportFailure = QStringLiteral("Ошибка при формировании отчёта:\r");

// A report is made only when it can be stored for the user: otherwise the folder and the reason are
// told before the office is asked for anything.
bool ReportFolderReady() { return UserDocumentsFolderReady(QStringLiteral("Ошибка при сохранении отчёта: ")); }

} // namespace

QString ReportTemplatesFolder()
{
    const QString& folder = TemplatesFolderOverride();
    return folder.isEmpty() ? ExeFolder() : folder;
}

void SetReportTemplatesFolder(const QString& Folder) { TemplatesFolderOverride() = Folder; }

// The sheet is gathered in memory and written in one block: every cell the layout names, then the
// formats of whole ranges, so the office is called a few dozen times instead of once per cell.
void FillGroupSheet(TDataSet& Query, std::span<const TConst> Params)
{
    QList<QVariantList> cells(4);
    auto put = [&cells](int Row, int Column, const QVariant& Value) {
        while (cells.size() < Row)
            cells.append(QVariantList());
        QVariantList& row = cells[Row - 1];
        while (row.size() < Column)
            row.append(QVariant());
        row[Column - 1] = Value;
    };
    put(1, 1, FindParam(Params, QStringLiteral("FacName")));
    put(2, 1, FindParam(Params, QStringLiteral("GrpName")));

    QString prevAccount;
    QString prevSession;
    bool anyStudent = false;
    int i = -1;
    int k = 0;
    int headerColumns = 0;
    for (Query.First(); !Query.Eof(); Query.Next()) {
        // A member without account data has no row of its own (and no name): its records would land in
        // the header rows.
        const TField* account = Query.FieldByName(QStringLiteral("id_account"));
        if (account->IsNull())
            continue;
        if (!anyStudent || account->AsString() != prevAccount) {
            anyStudent = true;
            prevAccount = account->AsString();
            ++i;
            k = 0;
        }
        if (i == 0) {
            put(3, 1, QStringLiteral("Фамилия, имя, отчество"));
            const QString session = FieldText(Query, QStringLiteral("ses_num")) + QStringLiteral(" сессия");
            if (session != prevSession) {
                prevSession = session;
                put(3, k + 2, session);
            }
            put(4, k + 2, FieldText(Query, QStringLiteral("dname")));
            headerColumns = k + 1;
        }
        if (k == 0)
            put(i + 5, 1, FieldText(Query, QStringLiteral("full_name")));
        put(i + 5, k + 2, FieldText(Query, QStringLiteral("mark")));
        ++k;
    }
    int width = 1;
    for (const QVariantList& row : cells)
        width = std::max(width, static_cast<int>(row.size()));
    for (QVariantList& row : cells)
        while (row.size() < width)
            row.append(QVariant());

    const ExcelApplication excel = ExcelApplication::Create();
    const ExcelWorkbook book = excel.Workbooks().Add();
    try {
        book.SetUserFileName(QStringLiteral("Ведомость успеваемости ")
                             + FindParam(Params, QStringLiteral("GrpName")).toString());
        excel.SetVisible(false);
        const ExcelWorksheet sheet = book.WorkSheets(1);
        sheet.Cells(1, 1).SetValues(cells);
        sheet.Columns(QStringLiteral("A:A")).SetColumnWidth(38);
        sheet.Rows(QStringLiteral("4:4")).SetRowHeight(200);
        const ExcelRange names = sheet.Range(QStringLiteral("A3:A4"));
        names.Select();
        names.SetMergeCells(true);
        names.SetVerticalAlignment(xlCenter);
        if (headerColumns > 0) {
            const ExcelRange heads = sheet.Range(sheet.Cells(4, 2), sheet.Cells(4, headerColumns + 1));
            heads.Select();
            heads.SetHorizontalAlignment(xlCenter);
            heads.SetVerticalAlignment(xlBottom);
            heads.SetWrapText(true);
            heads.SetOrientation(90);
        }
        if (i >= 0 && width > 1) {
            // Centred under their turned headers, a mark reads as belonging to its own subject.
            const ExcelRange marks = sheet.Range(sheet.Cells(5, 2), sheet.Cells(i + 5, width));
            marks.SetHorizontalAlignment(xlCenter);
        }
        const ExcelRange columns = sheet.Columns(QStringLiteral("A:EZ"));
        columns.Select();
        columns.EntireColumn().AutoFit();
        sheet.Cells(5, 1).Select();
        excel.SetVisible(true);
    } catch (...) {
        try {
            book.Close();
        } catch (const std::exception&) {
            // the office is gone: nothing of this sheet is left open
        }
        throw;
    }
}

void TForm1::PrintStudentCard(TRgnObject* /*Sender*/)
{
    if (!RowChosen(StudentsBox(), kChooseStudent) || !ReportFolderReady())
        return;
    const TDataSet* students = StudentsData();
    const QVariant account = CurrentValue(students, QStringLiteral("id_account"));
    TADOQuery query(&MainConnection);
    query.SetSQL(kCardSql);
    SetIntParam(query, QStringLiteral("user_id"), account);
    SetIntParam(query, QStringLiteral("user_id2"), account);
    try {
        query.Open();
        const std::vector<TConst> params{
            {QStringLiteral("FullName"), CurrentValue(students, QStringLiteral("Full_Name"))},
            {QStringLiteral("Spec"), CurrentValue(&query, QStringLiteral("FName"))},
        };
        ExcelReport(QDir(ReportTemplatesFolder()).filePath(QStringLiteral("rep_stu.xls")), {&query}, params, true,
                    QStringLiteral("Карточка успеваемости ") + StudentName(students));
    } catch (const DocumentNotOpened& e) {
        TellReportNotOpened(e);
    } catch (const std::exception& e) {
        // A server the user has just given up reconnecting to was told about by the prompts.
        if (!IsReconnectRefused(e))
            ShowActionFailure(kReportFailure, ErrorText(e, QStringLiteral("PrintStudentCard")));
    }
}

void TForm1::PrintGroupSheet(TRgnObject* /*Sender*/)
{
    // The sheet is the group of the student rows: a group without students has none.
    if (!RowChosen(StudentsBox(), kChooseGroupWithStudents) || !ReportFolderReady())
        return;
    TRgnInfoWnd& info = Screen().Add<TRgnInfoWnd>(240, 80, 8, 8, wkNormal);
    const QScreen* display = QGuiApplication::primaryScreen();
    const QSize size = display ? display->size() : QSize(Screen().Width(), Screen().Height());
    info.SetLeft((size.width() - info.Width()) / 2);
    info.SetTop((size.height() - info.Height()) / 2);
    info.SetText(QStringLiteral("Вывод ведомости по группе..."));
    Screen().UpdateObject(&info);
    WeakRef<TRgnInfoWnd> infoRef(&info);

    TADOQuery query(&MainConnection);
    query.SetSQL(kSheetSql);
    SetIntParam(query, QStringLiteral("gr_id"), CurrentValue(StudentsData(), QStringLiteral("id_group")));
    try {
        query.Open();
        const std::vector<TConst> params{
            {QStringLiteral("FacName"), CurrentValue(&query, QStringLiteral("FName"))},
            {QStringLiteral("GrpName"), CurrentValue(&query, QStringLiteral("GName"))},
        };
        FillGroupSheet(query, params);
    } catch (const DocumentNotOpened& e) {
        TellReportNotOpened(e);
    } catch (const std::exception& e) {
        if (!IsReconnectRefused(e))
            ShowActionFailure(QString(), ErrorText(e, QStringLiteral("PrintGroupSheet")));
    }
    query.Close();
    if (infoRef)
        infoRef->Close();
}

void TForm1::ShowExamSheetDiscipline(TRgnObject* /*Sender*/)
{
    if (!ItemChosen(GroupsComboBox(), kChooseGroup))
        return;
    ObjectPtr<TKVRWindow> window = Make<TKVRWindow>(380, 200, 8, 8, wkModal);
    window->OnOk = Handler(*this, &TForm1::PrintExamSheet);
    window->SetCaption(QStringLiteral("Выберите дисциплину"));
    ObjectPtr<TRgnComboBox> combo = Make<TRgnComboBox>(window->Content()->Width() - 16, 24);
    combo->SetLeft(8);
    combo->SetTop(24);
    combo->SetName(QStringLiteral("cbDis"));
    {
        TADOQuery query(&MainConnection);
        query.SetSQL(kDisciplinesSql);
        const TRgnComboBox* groups = GroupsComboBox();
        SetIntParam(query, QStringLiteral("idg"), groups ? groups->GetValue() : QVariant(0));
        combo->LoadFromDataSet(query, QStringLiteral("id"), QStringLiteral("dname"));
    }
    TRgnComboBox& comboRef = *combo;
    window->Content()->AddObject(std::move(combo));
    TKVRWindow& shown = *window;
    Screen().AddWindow(ObjectPtr<TRgnObject>(std::move(window)));
    shown.CenterOnScreen();
    Screen().UpdateObject(&comboRef);
}

void TForm1::PrintExamSheet(TRgnObject* Window)
{
    if (!ReportFolderReady())
        return;
    const TRgnComboBox* groups = GroupsComboBox();
    const QVariant group = groups ? groups->GetValue() : QVariant(0);
    std::vector<TConst> params{{QStringLiteral("GrName"), groups ? groups->GetSelectedText() : QString()}};
    {
        TADOQuery query(&MainConnection);
        query.SetSQL(kGroupSql);
        SetIntParam(query, QStringLiteral("idg"), group);
        try {
            query.Open();
            params.push_back({QStringLiteral("FacName"), query.FieldByName(QStringLiteral("fname"))->Value()});
            params.push_back({QStringLiteral("SpecName"), query.FieldByName(QStringLiteral("sname"))->Value()});
        } catch (const std::exception& e) {
            if (!IsReconnectRefused(e))
                ShowErrorMessage(QStringLiteral("Ошибка при получении информации о группе: ")
                                      + ErrorText(e, QStringLiteral("PrintExamSheet")));
        }
    }
    const auto* window = dynamic_cast<const TRgnContainer*>(Window);
    const auto* discipline =
        window ? dynamic_cast<const TRgnComboBox*>(window->FindObject(QStringLiteral("cbDis"))) : nullptr;
    params.push_back({QStringLiteral("DisName"), discipline ? discipline->GetSelectedText() : QString()});
    // The sheet's rows are the students list as shown; the report walks it and puts it back on the
    // student the user was on.
    std::vector<TDataSet*> data{StudentsData()};
    QStringList what;
    for (const char* param : {"GrName", "DisName"})
        if (const QString text = FindParam(params, QString::fromLatin1(param)).toString().simplified(); !text.isEmpty())
            what << text;
    const QString name = QStringLiteral("Экзаменационная ведомость ") + what.join(QStringLiteral(", "));
    try {
        WordReport(QDir(ReportTemplatesFolder()).filePath(QStringLiteral("rep_exsheet.doc")), data, params, name);
    } catch (const DocumentNotOpened& e) {
        TellReportNotOpened(e);
    }
}

} // namespace ortelan
