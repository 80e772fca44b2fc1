// The report commands of the students page on the demo data and a headless LibreOffice: the record
// card and the group sheet in the spreadsheet, the exam sheet in the word processor, each made from the
// templates the build puts beside the executable, handed over as a file and read back through the
// office layer. One office serves every case.
#include "DemoFixture.h"

#include "foundation/FileFuncs.h"
#include "office/uMessageWnd.h"
#include "office/uWord.h"
#include "platform/office/Excel.h"
#include "platform/office/FakeOffice.h"
#include "platform/office/UnoOffice.h"
#include "platform/office/Word.h"
#include "tests/engine/OpenDocuments.h" // DocumentMark
#include "tests/office/OfficeEvents.h"
#include "tests/office/ReportData.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ortelan::apptest {
namespace {

const QString kCardHint = QStringLiteral("Вывод в Excel карточки успеваемости\n\rстудента");
const QString kSheetHint = QStringLiteral("Вывод в Excel ведомости успеваемости\n\rтекущей группы");
const QString kExamHint = QStringLiteral("Вывод экзаменационной ведомости по предмету\n\rдля текущей группы");

using Grid = QList<QVariantList>;
const QVariant N;
QVariant T(const char* S) { return QString::fromUtf8(S); }

class Reports : public DemoForm {
protected:
    void SetUp() override
    {
        DemoForm::SetUp();
        ASSERT_TRUE(docs.isValid());
        SetUserDocumentsFolder(docs.path());
        SetDocumentOpener([this](const QUrl& Url) {
            handed << Url.toLocalFile();
            return true;
        });
        SetOfficeBackendFactory([this] {
            ++officeStarts;
            return LibreOfficeBackend();
        });
        mark = ::ortelan::testing::DocumentMark(*LibreOfficeBackend());
    }
    void TearDown() override
    {
        SetReportTemplatesFolder(QString());
        SetOfficeBackendFactory(nullptr);
        SetDocumentOpener(nullptr);
        SetUserDocumentsFolder(QString());
    }

    // The discipline dialog: picks Discipline in its combo box and presses OK.
    void ChooseDiscipline(const QString& Discipline)
    {
        auto* dialog = dynamic_cast<TKVRWindow*>(Screen().GetActiveWindow());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Caption(), QStringLiteral("Выберите дисциплину"));
        EXPECT_EQ(dialog->Kind(), wkModal);
        auto* combo = dynamic_cast<TRgnComboBox*>(dialog->FindObject(QStringLiteral("cbDis")));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(QRect(combo->Left(), combo->Top(), combo->Width(), combo->Height()),
                  QRect(8, 24, dialog->Content()->Width() - 16, 24));
        TRgnList& list = *combo->List();
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetItem(i)->Text == Discipline) {
                ClickOn(*combo->DropButton());
                ClickOn(*list.Row(i));
            }
        EXPECT_EQ(combo->GetSelectedText(), Discipline);
        ClickOn(*dialog->OkButton());
    }

    // Documents made since the test began that are still open in the office, of both kinds: the
    // reports handed to the user stay open for them, nothing else may.
    int OpenDocuments()
    {
        OfficeBackend& office = *LibreOfficeBackend();
        const DocumentId next = ::ortelan::testing::DocumentMark(office);
        int open = 0;
        for (DocumentId id = mark + 1; id < next; ++id) {
            try {
                (void)office.TableCount(id);
                ++open;
                continue;
            } catch (const OfficeError&) {
            }
            try {
                (void)office.SheetCount(id);
                ++open;
            } catch (const OfficeError&) {
            }
        }
        return open;
    }

    static void Exec(const QString& Sql)
    {
        TADOQuery q(admin_.get());
        q.SetSQL(Sql);
        q.ExecSQL();
    }
    // Runs a statement now and its undoing when the scope ends, however the test ends.
    struct Change {
        Change(const QString& Do, QString Undo) : undo(std::move(Undo)) { Exec(Do); }
        ~Change()
        {
            try {
                Exec(undo);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
        QString undo;
    };

    QTemporaryDir docs;
    QStringList handed; // the files handed to the user, in order
    int officeStarts = 0;
    DocumentId mark = 0;
};

TEST_F(Reports, CardGroupSheetAndExamSheetComeFromTheShippedTemplates)
{
    for (const char* file : {"rep_stu.xls", "rep_exsheet.doc"})
        ASSERT_TRUE(QFileInfo::exists(QDir(ExeFolder()).filePath(QString::fromLatin1(file)))) << file;
    // A name that a spreadsheet would take for a formula must stay a name.
    const Change rename(
        QStringLiteral(R"(
            UPDATE accounts_info
            SET last_name='=Иванов'
            WHERE id_account=6)"),
        QStringLiteral(R"(
            UPDATE accounts_info
            SET last_name='Иванов'
            WHERE id_account=6)"));
    ShowGroup(QStringLiteral("БУ-25"));
    ASSERT_EQ(Column(Students(), "last_name"), QStringList({"=Иванов", "Петрова"}));

    // The record card of the first student: his curriculum by term, with "зач." for a pass.
    ClickRow(Students(), 1);
    ClickTool(Students(), kCardHint);
    ASSERT_EQ(handed.size(), 1);
    {
        const ExcelApplication excel(LibreOfficeBackend());
        const ExcelWorkbook book = excel.Workbooks().Open(handed[0]);
        const ExcelWorksheet sheet = book.WorkSheets(1);
        EXPECT_EQ(sheet.Range(QStringLiteral("A1"), QStringLiteral("C16")).Values(),
                  (Grid{{T("Карточка успеваемости студента"), N, N},
                        {T("Студент:"), T("=Иванов Сергей Николаевич"), N},
                        {T("Специальность:"), T("Бухгалтерский учёт, анализ и аудит"), N},
                        {N, N, N},
                        {T("Дисциплина"), T("Форма контроля"), T("Оценка")},
                        {N, N, N},
                        {T("1 семестр"), N, N},
                        {T("Высшая математика"), T("Экзамен"), T("4")},
                        {T("Экономическая теория"), T("Зачёт"), T("зач.")},
                        {N, N, N},
                        {T("2 семестр"), N, N},
                        {T("Бухгалтерский учёт"), T("Экзамен"), T("5")},
                        {T("Информатика"), T("Зачёт"), N},
                        {T("Статистика"), T("Дифференцированный зачёт"), N},
                        {N, N, N},
                        {N, N, N}}));
        EXPECT_TRUE(sheet.Range(QStringLiteral("A1:C1")).MergeCells());
        // It prints in Russian: no English tab, header or footer.
        EXPECT_EQ(sheet.Name().toStdString(), "Лист1");
        EXPECT_TRUE(sheet.PageSetup() == ExcelPageSetup{});
        book.Close();
    }

    // The group sheet: the header from the first student's positions, one row per student, marks as texts.
    ClickTool(Students(), kSheetHint);
    ASSERT_EQ(handed.size(), 2);
    {
        const ExcelApplication excel(LibreOfficeBackend());
        const ExcelWorkbook book = excel.Workbooks().Open(handed[1]);
        const ExcelWorksheet sheet = book.WorkSheets(1);
        EXPECT_EQ(sheet.Range(QStringLiteral("A1"), QStringLiteral("G7")).Values(),
                  (Grid{{T("Бухгалтерский учёт, анализ и аудит"), N, N, N, N, N, N},
                        {T("БУ-25"), N, N, N, N, N, N},
                        {T("Фамилия, имя, отчество"), T("1 сессия"), N, T("2 сессия"), N, N, N},
                        {N, T("Высшая математика"), T("Экономическая теория"), T("Бухгалтерский учёт"),
                         T("Информатика"), T("Статистика"), N},
                        {T("=Иванов Сергей Николаевич"), T("4"), T("зач"), T("5"), N, N, N},
                        {T("Петрова Анна Михайловна"), T("3"), T("зач"), N, N, N, N},
                        {N, N, N, N, N, N, N}}));
        const ExcelRange names = sheet.Range(QStringLiteral("A3:A4"));
        EXPECT_TRUE(names.MergeCells());
        EXPECT_EQ(names.VerticalAlignment(), xlCenter);
        for (int c = 2; c <= 6; ++c) {
            const ExcelRange head = sheet.Cells(4, c);
            EXPECT_EQ(head.Orientation(), 90) << c;
            EXPECT_EQ(head.HorizontalAlignment(), xlCenter) << c;
            EXPECT_EQ(head.VerticalAlignment(), xlBottom) << c;
            EXPECT_TRUE(head.WrapText()) << c;
        }
        EXPECT_NEAR(sheet.Rows(4).RowHeight(), 200, 1);
        EXPECT_EQ(sheet.Name().toStdString(), "Лист1");
        EXPECT_TRUE(sheet.PageSetup() == ExcelPageSetup{});
        book.Close();
    }

    // The exam sheet while the list stands on its first row: the list's rows in the table, the group's
    // names in the form fields, and the list back on the row the user was on (the report walked it to
    // its end).
    ClickRow(Students(), 2);
    ClickRow(Students(), 1);
    TDataSet& students = *Students().List()->GetDataSet();
    ASSERT_EQ(students.RecNo(), 1);
    ClickTool(Students(), kExamHint);
    ChooseDiscipline(QStringLiteral("Информатика"));
    ASSERT_EQ(handed.size(), 3);
    EXPECT_EQ(students.RecNo(), 1);
    EXPECT_EQ(Students().List()->GetSelectedRecNo(), 1);
    EXPECT_EQ(students.FieldByName(QStringLiteral("last_name"))->AsString(), QStringLiteral("=Иванов"));
    {
        const WordApplication word(LibreOfficeBackend());
        const WordDocument doc = word.Documents().Open(handed[2]);
        const auto field = [&](const char* Name) { return doc.FormFields().Item(QString::fromLatin1(Name)).Result(); };
        EXPECT_EQ(field("FacName"), QStringLiteral("Экономический факультет"));
        EXPECT_EQ(field("SpecName"), QStringLiteral("Бухгалтерский учёт, анализ и аудит"));
        EXPECT_EQ(field("GrName"), QStringLiteral("БУ-25"));
        EXPECT_EQ(field("DisName"), QStringLiteral("Информатика"));
        ASSERT_EQ(doc.Tables().Count(), 1);
        const QList<QStringList> rows = doc.Tables().Item(1).CellTexts();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[1], (QStringList{"=Иванов Сергей Николаевич\r\a", "\r\a", "\r\a"}));
        EXPECT_EQ(rows[2], (QStringList{"Петрова Анна Михайловна\r\a", "\r\a", "\r\a"}));
        doc.Close();
    }
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(OpenDocuments(), 3);
}

// Each report reaches the user as a file named after what it holds, beside the earlier ones rather than
// over them; the discipline dialog closes once its sheet is made; a report the desktop cannot open is
// saved all the same, and the user is told where rather than given an error.
TEST_F(Reports, ReportsAreNamedAfterWhatTheyHoldAndAnUnopenedOneIsReportedAsSaved)
{
    // Without a middle name a student is still named in the group sheet.
    const Change noMiddleName(
        QStringLiteral(R"(
            UPDATE accounts_info
            SET middle_name=NULL
            WHERE last_name='Петрова')"),
        QStringLiteral(R"(
            UPDATE accounts_info
            SET middle_name='Михайловна'
            WHERE last_name='Петрова')"));
    ShowGroup(QStringLiteral("БУ-25"));
    ClickRow(Students(), 2);
    ClickTool(Students(), kSheetHint);
    ClickTool(Students(), kSheetHint);
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed[0], QDir(docs.path()).filePath(QStringLiteral("Ведомость успеваемости БУ-25.xlsx")));
    EXPECT_EQ(handed[1], QDir(docs.path()).filePath(QStringLiteral("Ведомость успеваемости БУ-25 (2).xlsx")));
    {
        const ExcelApplication excel(LibreOfficeBackend());
        const ExcelWorkbook book = excel.Workbooks().Open(handed[0]);
        EXPECT_EQ(book.WorkSheets(1).Range(QStringLiteral("A5"), QStringLiteral("A6")).Values(),
                  (Grid{{T("Иванов Сергей Николаевич")}, {T("Петрова Анна")}}));
        book.Close();
    }

    // No desktop program to open the reports with: each is saved all the same and the user is told
    // where; the discipline dialog closes as after any sheet made.
    SetDocumentOpener([](const QUrl&) { return false; });
    ClickTool(Students(), kExamHint);
    ChooseDiscipline(QStringLiteral("Информатика"));
    EXPECT_EQ(dynamic_cast<TKVRWindow*>(Screen().GetActiveWindow()), nullptr);
    ClickTool(Students(), kCardHint);
    const QString files[] = {QDir(docs.path()).filePath(QStringLiteral("Экзаменационная ведомость БУ-25, Информатика.doc")),
                             QDir(docs.path()).filePath(QStringLiteral("Карточка успеваемости Петрова Анна.xls"))};
    ASSERT_EQ(dialogs.calls.size(), 2u) << dialogs.texts().join(" | ").toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(QFileInfo::exists(files[i])) << files[i].toStdString();
        EXPECT_EQ(dialogs.calls[i].kind, ScriptedDialogs::Kind::MessageDlg);
        EXPECT_EQ(dialogs.calls[i].type, TMsgDlgType::mtInformation);
        EXPECT_EQ(dialogs.calls[i].text, QStringLiteral("Отчёт сохранён в файле\r") + QDir::toNativeSeparators(files[i])
                                             + QStringLiteral("\rОткрыть его не удалось: откройте этот файл сами."));
    }
}

TEST_F(Reports, FailingQueriesShowTheirMessageOnceAndLeaveNoDocument)
{
    ShowGroup(QStringLiteral("БУ-25"));
    ClickRow(Students(), 1);
    {
        const Change away(QStringLiteral("RENAME TABLE faculties TO faculties_away"),
                          QStringLiteral("RENAME TABLE faculties_away TO faculties"));
        ClickTool(Students(), kCardHint);
        ClickTool(Students(), kSheetHint);
        // The exam sheet goes on without the two names of the group query.
        ClickTool(Students(), kExamHint);
        ChooseDiscipline(QStringLiteral("Статистика"));
    }

    const QStringList shown = dialogs.texts();
    ASSERT_EQ(shown.size(), 3) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Ошибка при формировании отчёта:"))) << shown[0].toStdString();
    EXPECT_FALSE(shown[0].startsWith(QStringLiteral("Ошибка при формировании отчёта: ")));
    EXPECT_FALSE(shown[1].startsWith(QStringLiteral("Ошибка"))) << shown[1].toStdString(); // the bare message
    EXPECT_TRUE(shown[2].startsWith(QStringLiteral("Ошибка при получении информации о группе: "))) << shown[2].toStdString();
    ASSERT_EQ(handed.size(), 1); // the exam sheet only
    EXPECT_EQ(OpenDocuments(), 1); // the exam sheet handed over
    // No progress window stays behind the group sheet.
    for (const auto& w : Screen().GetWindows())
        EXPECT_EQ(dynamic_cast<TRgnInfoWnd*>(w.get()), nullptr);

    const WordApplication word(LibreOfficeBackend());
    const WordDocument doc = word.Documents().Open(handed[0]);
    EXPECT_EQ(doc.FormFields().Item(QStringLiteral("GrName")).Result(), QStringLiteral("БУ-25"));
    EXPECT_EQ(doc.FormFields().Item(QStringLiteral("DisName")).Result(), QStringLiteral("Статистика"));
    EXPECT_EQ(doc.FormFields().Item(QStringLiteral("FacName")).Result(), QStringLiteral("____________________"));
    doc.Close();
}

TEST_F(Reports, MissingTemplatesGiveTheirMessageAndStartNoOffice)
{
    QTemporaryDir empty;
    SetReportTemplatesFolder(empty.path());
    ShowGroup(QStringLiteral("БУ-25"));
    ClickRow(Students(), 1);

    QString cardText;
    {
        test::DriveModal<TfMessageWnd> drive([&](TfMessageWnd& W) {
            cardText = W.MsgText;
            W.SetModalResult(1);
        });
        ClickTool(Students(), kCardHint);
        EXPECT_EQ(drive.shown, 1);
    }
    EXPECT_EQ(cardText, QStringLiteral("Шаблон отчета не найден.\r") + QDir(empty.path()).filePath("rep_stu.xls"));

    ClickTool(Students(), kExamHint);
    ChooseDiscipline(QStringLiteral("Статистика"));
    // The failure reaches the standard error box, and the discipline dialog stays open.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Шаблон отчета не найден.\r") + QDir(empty.path()).filePath("rep_exsheet.doc")});
    EXPECT_NE(dynamic_cast<TKVRWindow*>(Screen().GetActiveWindow()), nullptr);
    EXPECT_EQ(officeStarts, 0);
    EXPECT_TRUE(handed.isEmpty());
}

// The office dies under a report, on the in-memory office with templates of its own: the user is told
// once, whole, that the office stopped; the intact template is not blamed, and no field gets a box of its
// own.
class ReportsOfficeDies : public Reports {
protected:
    void SetUp() override
    {
        Reports::SetUp();
        ASSERT_TRUE(templates.isValid());
        SetOfficeBackendFactory([this] { return std::shared_ptr<OfficeBackend>(fake); });
        SetReportTemplatesFolder(templates.path());
        const QString card = templates.filePath(QStringLiteral("rep_stu.xls"));
        {
            const ExcelApplication excel(fake);
            const ExcelWorkbook book = excel.Workbooks().Add();
            book.WorkSheets(1).Cells(1, 1).SetValues({{T("{B}[FullName]{C}[Spec]")}, {T("<END>")}});
            book.SaveAs(card);
            book.Close();
        }
        const QString sheet = templates.filePath(QStringLiteral("rep_exsheet.doc"));
        {
            const WordApplication word(fake);
            const WordDocument doc = word.Documents().Add();
            for (const char* field : {"GrName", "FacName", "SpecName", "DisName"}) {
                const int start = doc.Range().End() - 1;
                word.Selection().TypeText(QStringLiteral("____ "));
                doc.Bookmarks().Add(QString::fromLatin1(field), doc.Range(start, start + 4));
            }
            doc.SaveAs(sheet);
            doc.Close();
        }
        for (const QString& path : {card, sheet}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // the engines look on disk first
        }
    }

    std::shared_ptr<FakeOffice> fake = std::make_shared<FakeOffice>();
    QTemporaryDir templates;
};

TEST_F(ReportsOfficeDies, TheUserIsToldOnceAndWholeAndNoTemplateIsBlamed)
{
    ShowGroup(QStringLiteral("БУ-25"));
    ClickRow(Students(), 1);
    int windows = 0;
    test::DriveModal<QWidget> drive([&](QWidget& W) {
        ++windows; // the template's error window, or an error dialog of a field
        W.close();
    });

    // The office dies as the card's template is opened, as the group sheet's workbook is made: each time
    // one error box.
    fake->CrashAtCall(1);
    ClickTool(Students(), kCardHint);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Ошибка при формировании отчёта:\r") + OfficeDiedMessage()});
    EXPECT_EQ(ErrorBoxes(), dialogs.texts());
    for (const int crashAt : {1, 3}) {
        SCOPED_TRACE(crashAt);
        dialogs.calls.clear();
        fake->CrashAtCall(crashAt);
        ClickTool(Students(), kSheetHint);
        fake->CrashAtCall(0);
        EXPECT_EQ(dialogs.texts(), QStringList{OfficeDiedMessage()});
        EXPECT_EQ(ErrorBoxes(), dialogs.texts());
        for (const auto& w : Screen().GetWindows())
            EXPECT_EQ(dynamic_cast<TRgnInfoWnd*>(w.get()), nullptr);
    }

    // The office dies at one step after another of the exam sheet.
    for (const int crashAt : {1, 2, 3, 6}) {
        SCOPED_TRACE(crashAt);
        dialogs.calls.clear();
        fake->CrashAtCall(crashAt);
        ClickTool(Students(), kExamHint);
        ChooseDiscipline(QStringLiteral("Статистика"));
        fake->CrashAtCall(0);
        ASSERT_EQ(dialogs.calls.size(), 1u) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(ErrorBoxes(), QStringList{OfficeDiedMessage()});
        // The discipline dialog stays for another try.
        auto* dialog = dynamic_cast<TKVRWindow*>(Screen().GetActiveWindow());
        ASSERT_NE(dialog, nullptr);
        ClickOn(*dialog->CancelButton());
    }
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(handed.isEmpty());

    // The office is back: the same report goes through.
    dialogs.calls.clear();
    ClickTool(Students(), kExamHint);
    ChooseDiscipline(QStringLiteral("Статистика"));
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(handed.size(), 1);
}

// The folder the reports are stored in cannot be written: each report names it and why in an error box
// before the office is asked for anything, and nothing is handed over.
TEST_F(Reports, AReportIntoAFolderThatCannotBeWrittenNamesItAndWhy)
{
    QTemporaryDir spot;
    ASSERT_TRUE(spot.isValid());
    const QString file = spot.filePath(QStringLiteral("Документы"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        QString folder;
        QString says;
    };
    std::vector<Case> cases = {
        {file, QStringLiteral("«%1» не является папкой.").arg(QDir::toNativeSeparators(file))},
    };
    QDir(spot.path()).mkdir(QStringLiteral("закрытая"));
    const QString closed = spot.filePath(QStringLiteral("закрытая"));
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(closed).isWritable()) // the superuser writes everywhere
        cases.push_back({closed, QStringLiteral("Нет прав на запись в папку «%1».").arg(QDir::toNativeSeparators(closed))});

    ShowGroup(QStringLiteral("БУ-25"));
    ClickRow(Students(), 1);
    officeStarts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        SetUserDocumentsFolder(c.folder);
        const QStringList expected{QStringLiteral("Ошибка при сохранении отчёта: ") + c.says};
        dialogs.calls.clear();
        ClickTool(Students(), kCardHint);
        EXPECT_EQ(ErrorBoxes(), expected);
        dialogs.calls.clear();
        ClickTool(Students(), kSheetHint);
        EXPECT_EQ(ErrorBoxes(), expected);
        dialogs.calls.clear();
        ClickTool(Students(), kExamHint);
        ChooseDiscipline(QStringLiteral("Статистика"));
        EXPECT_EQ(ErrorBoxes(), expected);
        EXPECT_EQ(dialogs.calls.size(), 1u) << dialogs.texts().join(" | ").toStdString();
    }
    EXPECT_EQ(officeStarts, 0);
    EXPECT_TRUE(handed.isEmpty());
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The server goes away under the reports and the user gives the reconnection up: the prompts have told
// them, so no report adds a box of its own; once the server is back the report is made.
class ReportsServerGone : public ReportsOfficeDies {};

TEST_F(ReportsServerGone, APromptsRefusalIsTheOnlyMessage)
{
    ShowGroup(QStringLiteral("БУ-25"));
    ClickRow(Students(), 1);
    const auto expectThePromptsAlone = [&] {
        const QStringList texts = dialogs.texts();
        ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Нет соединения с сервером!")));
        EXPECT_TRUE(texts[1].startsWith(QStringLiteral("А связи так и нет")));
        dialogs.calls.clear();
    };
    LoseTheServer();
    dialogs.calls.clear();
    ClickTool(Students(), kCardHint);
    expectThePromptsAlone();
    ClickTool(Students(), kSheetHint);
    expectThePromptsAlone();
    for (const auto& w : Screen().GetWindows())
        EXPECT_EQ(dynamic_cast<TRgnInfoWnd*>(w.get()), nullptr);
    EXPECT_TRUE(handed.isEmpty());

    // The server goes while the discipline dialog is open: the exam sheet goes on without the two names
    // of the group query, as after any failure of it.
    ServerBack();
    ClickTool(Students(), kExamHint);
    LoseTheServer();
    dialogs.calls.clear();
    ChooseDiscipline(QStringLiteral("Статистика"));
    expectThePromptsAlone();
    EXPECT_EQ(handed.size(), 1);

    ServerBack();
    ClickTool(Students(), kCardHint);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(handed.size(), 2);
}

// The group sheet's layout rules on the in-memory office, from records given here.
class GroupSheet : public test::FakeOfficeReport {
protected:
    // Records (id_account, ses_num, dname, full_name, mark) as the sheet query gives them.
    static std::unique_ptr<TDataSet> Records(const std::vector<std::vector<QVariant>>& Rows)
    {
        auto data = std::make_unique<TDataSet>();
        std::vector<QVariant> cells;
        for (const auto& r : Rows)
            cells.insert(cells.end(), r.begin(), r.end());
        data->SetData({{QStringLiteral("id_account"), ftInteger},
                       {QStringLiteral("ses_num"), ftInteger},
                       {QStringLiteral("dname"), ftString},
                       {QStringLiteral("full_name"), ftString},
                       {QStringLiteral("mark"), ftString}},
                      std::move(cells));
        data->Open();
        return data;
    }
    Grid Shown(int Rows, int Columns)
    {
        EXPECT_EQ(m_office->ShownFiles().size(), 1);
        const ExcelApplication excel(m_office);
        const ExcelWorkbook book = excel.Workbooks().Open(m_office->ShownFiles().value(0));
        const ExcelWorksheet sheet = book.WorkSheets(1);
        const Grid g = sheet.Range(sheet.Cells(1, 1), sheet.Cells(Rows, Columns)).Values();
        merged = sheet.Range(QStringLiteral("A3:A4")).MergeCells();
        alignments.clear();
        for (int r = 1; r <= Rows; ++r) {
            QList<int> row;
            for (int c = 1; c <= Columns; ++c)
                row << sheet.Cells(r, c).HorizontalAlignment();
            alignments << row;
        }
        book.Close();
        return g;
    }
    const std::vector<TConst> params{{QStringLiteral("FacName"), QStringLiteral("Юриспруденция")},
                                     {QStringLiteral("GrpName"), QStringLiteral("=ЮР-26")}};
    bool merged = false;
    QList<QList<int>> alignments; // of the cells Shown read
};

TEST_F(GroupSheet, MembersWithoutAccountDataStayOutOfTheHeaderAndSessionsHeadTheirFirstColumn)
{
    const QVariant none;
    const auto data = Records({{none, 1, T("Право"), none, T("5")},
                               {none, 2, T("Логика"), none, T("зач")},
                               {7, 1, T("Право"), T("Бодров Ян Ильич"), T("4")},
                               {7, 1, T("Этика"), T("Бодров Ян Ильич"), none},
                               {7, 2, T("Логика"), T("Бодров Ян Ильич"), T("зач")},
                               {9, 1, T("Право"), T("=Ан Ли"), T("3")},
                               {9, 1, T("Этика"), T("=Ан Ли"), T("5")},
                               {9, 2, T("Логика"), T("=Ан Ли"), none}});
    FillGroupSheet(*data, params);
    EXPECT_EQ(Shown(7, 4), (Grid{{T("Юриспруденция"), N, N, N},
                                 {T("=ЮР-26"), N, N, N},
                                 {T("Фамилия, имя, отчество"), T("1 сессия"), N, T("2 сессия")},
                                 {N, T("Право"), T("Этика"), T("Логика")},
                                 {T("Бодров Ян Ильич"), T("4"), N, T("зач")},
                                 {T("=Ан Ли"), T("3"), T("5"), N},
                                 {N, N, N, N}}));
    EXPECT_TRUE(merged);
    // The marks stand centred under their centred headers; names and the rows below the students do not.
    const int c = xlCenter;
    const int g = 1; // general
    EXPECT_EQ(alignments.mid(3, 4), (QList<QList<int>>{{g, c, c, c}, {g, c, c, c}, {g, c, c, c}, {g, g, g, g}}));
}

TEST_F(GroupSheet, AGroupWithoutRecordsGetsItsNamesAndTheMergedCornerOnly)
{
    const auto data = Records({});
    FillGroupSheet(*data, params);
    EXPECT_EQ(Shown(5, 2), (Grid{{T("Юриспруденция"), N}, {T("=ЮР-26"), N}, {N, N}, {N, N}, {N, N}}));
    EXPECT_TRUE(merged);
}

} // namespace
} // namespace ortelan::apptest
