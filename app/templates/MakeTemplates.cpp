// Builds the two report templates the program ships, "rep_stu.xls" (the student's record card, in the
// template language of the Excel report engine) and "rep_exsheet.doc" (the group's examination sheet,
// with form fields and an "#OUTINFO=" table), through the office layer on the headless LibreOffice, then
// opens each stored file again and checks that its markers came back as written.
//
// Run: MakeTemplates <folder> [<folder>...]; the templates are stored into every folder given.
// Exit code 0 when both templates were built and checked.
#include "platform/office/Excel.h"
#include "platform/office/UnoOffice.h"
#include "platform/office/Word.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

namespace {

using namespace ortelan;

using Grid = QList<QVariantList>;

// ---- rep_stu.xls ---------------------------------------------------------------------------------------
// Column A holds the control cells; it is deleted when the report is built, so columns B to D become the
// report's A to C. The block of rows 7-9 repeats once per term: the term's heading, one row per
// curriculum position, and an empty row after them.
QVariant T(const char* s) { return QString::fromUtf8(s); }
const QVariant N;

const Grid kCardCells{
    {N, T("Карточка успеваемости студента"), N, N},
    {T("{C}[FullName]"), T("Студент:"), N, N},
    {T("{C}[Spec]"), T("Специальность:"), N, N},
    {N, N, N, N},
    {N, T("Дисциплина"), T("Форма контроля"), T("Оценка")},
    {T("<BRC=3>"), N, N, N},
    {T("<GroupBy{0}[ses_num]>{B}[ses_num]"), N, N, N},
    {T("<OutTbl>{B}[dname]{C}[mname]{D}[mark]"), N, N, N},
    {T("<Summary>"), N, N, N},
    {T("<END>"), N, N, N},
};

void BuildCard(const QString& path)
{
    const ExcelApplication excel(LibreOfficeBackend());
    const ExcelWorkbook book = excel.Workbooks().Add();
    const ExcelWorksheet sheet = book.WorkSheets(1);
    sheet.Cells(1, 1).SetValues(kCardCells);
    sheet.Columns(QStringLiteral("A:A")).SetColumnWidth(30);
    sheet.Columns(QStringLiteral("B:B")).SetColumnWidth(44);
    sheet.Columns(QStringLiteral("C:C")).SetColumnWidth(24);
    sheet.Columns(QStringLiteral("D:D")).SetColumnWidth(10);
    for (const char* merged : {"B1:D1", "C2:D2", "C3:D3"}) {
        const ExcelRange r = sheet.Range(QString::fromLatin1(merged));
        r.SetMergeCells(true);
    }
    sheet.Range(QStringLiteral("B1:D1")).SetHorizontalAlignment(xlCenter);
    sheet.Range(QStringLiteral("B5:D5")).SetHorizontalAlignment(xlCenter);
    sheet.Range(QStringLiteral("D8:D8")).SetHorizontalAlignment(xlCenter);
    sheet.Range(QStringLiteral("B8:B8")).SetWrapText(true);
    book.SaveAs(path);
    book.Close();
}

void CheckCard(const QString& path)
{
    const ExcelApplication excel(LibreOfficeBackend());
    const ExcelWorkbook book = excel.Workbooks().Open(path);
    const ExcelWorksheet sheet = book.WorkSheets(1);
    const Grid read = sheet.Range(sheet.Cells(1, 1), sheet.Cells(static_cast<int>(kCardCells.size()), 4)).Values();
    const bool merged = sheet.Range(QStringLiteral("B1:D1")).MergeCells() && sheet.Range(QStringLiteral("C2:D2")).MergeCells();
    book.Close();
    if (read != kCardCells)
        throw std::runtime_error("rep_stu.xls: the control cells did not come back as written");
    if (!merged)
        throw std::runtime_error("rep_stu.xls: the heading cells are not merged");
}

// ---- rep_exsheet.doc -----------------------------------------------------------------------------------
// Four form fields (bookmarks over a blank line) and one table whose second row carries the marker: the
// students list fills one row per student, the name and the empty column "E" for the mark.
const QString kBlank = QStringLiteral("____________________");
const QString kMarker = QStringLiteral("#OUTINFO=DATASET(1) FIELDS(FULL_NAME,E)");
const QStringList kHeads{QStringLiteral("Фамилия, имя, отчество студента"), QStringLiteral("Оценка"),
                         QStringLiteral("Подпись экзаменатора")};
struct FieldLine {
    const char* label;
    const char* field;
};
const FieldLine kFieldLines[] = {
    {"Факультет: ", "FacName"},
    {"Специальность: ", "SpecName"},
    {"Группа: ", "GrName"},
    {"Дисциплина: ", "DisName"},
};

void BuildExamSheet(const QString& path)
{
    const WordApplication word(LibreOfficeBackend());
    const WordDocument doc = word.Documents().Add();
    const WordSelection typing = word.Selection();
    int at = 0; // body position of the typing point
    auto type = [&](const QString& text) {
        typing.TypeText(text);
        at += static_cast<int>(text.size());
    };
    auto paragraph = [&] {
        typing.TypeParagraph();
        ++at;
    };
    type(QStringLiteral("ЭКЗАМЕНАЦИОННАЯ ВЕДОМОСТЬ"));
    paragraph();
    for (const FieldLine& line : kFieldLines) {
        type(QString::fromUtf8(line.label));
        type(kBlank);
        doc.Bookmarks().Add(QString::fromLatin1(line.field), doc.Range(at - static_cast<int>(kBlank.size()), at));
        paragraph();
    }
    type(QStringLiteral("Дата: «____» ______________ 20____ г."));
    paragraph();
    const int end = doc.Range().End() - 1;
    const WordTable table = doc.Tables().Add(doc.Range(end, end), 2, 3);
    const double widths[] = {260, 90, 130};
    for (int c = 1; c <= 3; ++c) {
        table.Columns().Item(c).SetWidth(widths[c - 1]);
        WordRange head = table.Cell(1, c).Range();
        head.SetText(kHeads[c - 1]);
    }
    WordRange marker = table.Cell(2, 1).Range();
    marker.SetText(kMarker);
    typing.EndKey(6);
    typing.TypeParagraph();
    typing.TypeText(QStringLiteral("Экзаменатор: ______________________ / ______________________"));
    doc.SaveAs(path);
    doc.Close();
}

void CheckExamSheet(const QString& path)
{
    const WordApplication word(LibreOfficeBackend());
    const WordDocument doc = word.Documents().Open(path);
    QString problem;
    for (const FieldLine& line : kFieldLines) {
        const QString name = QString::fromLatin1(line.field);
        if (!doc.Bookmarks().Exists(name) || doc.FormFields().Item(name).Result() != kBlank)
            problem = QStringLiteral("the form field %1 is missing").arg(name);
    }
    if (doc.Tables().Count() != 1)
        problem = QStringLiteral("%1 tables instead of one").arg(doc.Tables().Count());
    else if (doc.Tables().Item(1).CellTexts()
             != QList<QStringList>{{kHeads[0] + "\r\a", kHeads[1] + "\r\a", kHeads[2] + "\r\a"},
                                   {kMarker + "\r\a", QStringLiteral("\r\a"), QStringLiteral("\r\a")}})
        problem = QStringLiteral("the table's marker did not come back as written");
    doc.Close();
    if (!problem.isEmpty())
        throw std::runtime_error("rep_exsheet.doc: " + problem.toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: MakeTemplates <folder> [<folder>...]\n");
        return 2;
    }
    const QString first = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    int rc = 0;
    try {
        QDir().mkpath(first);
        const QString card = QDir(first).filePath(QStringLiteral("rep_stu.xls"));
        const QString sheet = QDir(first).filePath(QStringLiteral("rep_exsheet.doc"));
        for (const QString& path : {card, sheet})
            QFile::remove(path);
        BuildCard(card);
        CheckCard(card);
        BuildExamSheet(sheet);
        CheckExamSheet(sheet);
        for (int i = 2; i < argc; ++i) {
            const QDir folder(QString::fromLocal8Bit(argv[i]));
            QDir().mkpath(folder.absolutePath());
            for (const QString& path : {card, sheet}) {
                const QString copy = folder.filePath(QFileInfo(path).fileName());
                QFile::remove(copy);
                if (!QFile::copy(path, copy))
                    throw std::runtime_error("cannot copy to " + copy.toStdString());
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "MakeTemplates: %s\n", e.what());
        rc = 1;
    }
    ShutdownLibreOffice();
    return rc;
}
