// The Word imports of curriculum tables and student lists against the test server: their logic on the
// in-memory office, and each import once end to end on the headless LibreOffice. The documents are
// built by the tests through the office layer.
#include "EngineDb.h"
#include "OpenDocuments.h"
#include "engine/kvr_objects.h"
#include "platform/office/FakeOffice.h"
#include "platform/office/UnoOffice.h"
#include "platform/office/Word.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SysErrLog.h"
#include "tests/platform/data/TcpRelay.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ortelan;

namespace {

using Rows = QList<QStringList>;

const QStringList kCurriculumHeader = {"Специальность", "Семестр", "Группа", "Дисциплина", "Курсовой", "Форма контроля"};
const QStringList kStudentHeader = {"Группа", "ФИО", "Город", "Адрес", "Телефоны", "Договор", "Логин", "Пароль"};
const QString kPositionSql = "insert into discipline_to(id_faculty, session, gr_num, id_discipline, project, "
                             "id_mark_type) values(:id_faculty, :session, :gr_num, :id_discipline, :project, "
                             ":id_mark_type)";

// A document with a line of text and, when rows are given, one table of them (row 1 the header). The
// cells of each merged row become one, holding the row's first text, as a section title in a table.
void WriteDocument(const std::shared_ptr<OfficeBackend>& office, const QString& path, const Rows& rows,
                   const QList<int>& mergedRows = {})
{
    WordApplication word(office);
    WordDocument doc = word.Documents().Add();
    word.Selection().TypeText("Список для импорта");
    word.Selection().TypeParagraph();
    if (!rows.isEmpty()) {
        const int end = doc.Range().End();
        WordTable table = doc.Tables().Add(doc.Range(end - 1, end - 1), static_cast<int>(rows.size()),
                                           static_cast<int>(rows[0].size()));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    table.Cell(r + 1, c + 1).Range().SetText(rows[r][c]);
        for (int row : mergedRows)
            table.Cell(row, 1).Merge(table.Cell(row, static_cast<int>(rows[0].size())));
    }
    doc.SaveAs(path);
    word.Quit();
}

// The first table of a stored document: each cell's text without its end mark, and each cell's colour.
struct StoredTable {
    Rows texts;
    QList<QList<int>> colors;
};

StoredTable ReadDocument(const std::shared_ptr<OfficeBackend>& office, const QString& path)
{
    WordApplication word(office);
    WordDocument doc = word.Documents().Open(path);
    WordTable table = doc.Tables().Item(1);
    StoredTable result;
    for (QStringList row : table.CellTexts()) {
        for (QString& cell : row)
            cell.chop(2); // "\r\a"
        result.texts << row;
    }
    for (int r = 1; r <= result.texts.size(); ++r) {
        result.colors << QList<int>();
        for (int c = 1; c <= result.texts[r - 1].size(); ++c)
            result.colors.back() << table.Cell(r, c).Range().Font().Color();
    }
    word.Quit();
    return result;
}

using ortelan::testing::DocumentMark;
using ortelan::testing::OpenSince;

QStringList Messages(const ScriptedDialogs& dialogs)
{
    QStringList texts;
    for (const auto& call : dialogs.calls)
        if (call.kind == ScriptedDialogs::Kind::ShowMessage)
            texts << call.text;
    return texts;
}

QString Column(TADOConnection& conn, const QString& sql) { return testdb::Rows(conn, sql); }

class WordImports : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetSysErrLogPath(m_dir.filePath("sys_err.log"));
        m_server = testdb::SharedServer();
        ASSERT_GT(m_server.port, 0);
        testdb::OpenFresh(m_server, DatabaseName(), m_conn);
        ASSERT_TRUE(m_conn && m_conn->Connected());
        testdb::BasicRows(*m_conn);
        m_office = Office();
        SetOfficeBackendFactory([office = m_office] { return office; });
        m_mark = DocumentMark(*m_office);
    }

    void TearDown() override
    {
        if (m_office) {
            EXPECT_EQ(OpenSince(*m_office, m_mark), 0) << "an import left a document open";
        }
        SetOfficeBackendFactory(nullptr);
        SetSysErrLogPath({});
    }

    virtual QString DatabaseName() const { return "eng_import"; }
    virtual std::shared_ptr<OfficeBackend> Office() { return std::make_shared<FakeOffice>(); }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    void RunCurriculum(const QString& path, bool checkOnly)
    {
        m_dialogs.fileAnswers = {path};
        ImportCurriculumFromWord(*m_conn, checkOnly);
    }

    void RunStudents(const QString& path)
    {
        m_dialogs.fileAnswers = {path};
        ImportStudentsFromWord(*m_conn);
    }

    int Count(const QString& table) { return testdb::ScalarInt(*m_conn, "select count(*) from " + table); }

    QString SysErrLog() const
    {
        QFile f(m_dir.filePath("sys_err.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    testdb::Server m_server;
    std::unique_ptr<TADOConnection> m_conn;
    std::shared_ptr<OfficeBackend> m_office;
    DocumentId m_mark = 0;
    ScriptedDialogs m_dialogs;
};

// ---- the curriculum table

Rows CurriculumRows()
{
    return {kCurriculumHeader,
            // the stored discipline and control form, in other capitals; no group, no project
            {"2", "3", "", "ВЫСШАЯ математика", "", "экзамен"},
            // a new discipline with blanks around it; a control form nobody knows
            {" 2 ", "4", "1", "  Новая дисциплина ", "1", "Курсовая работа"},
            // the discipline of the row above, in other capitals: found once it is added
            {"2", "4", "", "новая ДИСЦИПЛИНА", "", "Зачёт"}};
}

// The rows as the user mends them after check mode: the unknown control form replaced by a known one.
Rows MendedCurriculumRows()
{
    Rows rows = CurriculumRows();
    rows[2][5] = "зачёт";
    return rows;
}

TEST_F(WordImports, CurriculumStoresEveryRowAndAddsAMissingDisciplineOnce)
{
    const QString path = Path("план.doc");
    WriteDocument(m_office, path, MendedCurriculumRows());
    RunCurriculum(path, false);

    EXPECT_TRUE(Messages(m_dialogs).isEmpty()) << Messages(m_dialogs).join('\n').toStdString();
    EXPECT_EQ(Column(*m_conn, "select id, dname from disciplines order by id"), "1|Высшая математика;2|Новая дисциплина");
    EXPECT_EQ(Column(*m_conn, "select id_faculty, `session`, gr_num, id_discipline, project, id_mark_type "
                              "from discipline_to where id > 1 order by id"),
              "2|3|NULL|1|NULL|1;2|4|1|2|1|2;2|4|NULL|2|NULL|2");
    // Nothing turns red outside check mode.
    for (const QList<int>& row : ReadDocument(m_office, path).colors)
        for (int color : row)
            EXPECT_EQ(color, kWordAutomaticColor);
}

TEST_F(WordImports, CurriculumRowWhoseConnectionIsLostBeforeTheIdReadIsStoredWholeOnce)
{
    // The new discipline's id is asked on the session that the cut ends: the row runs again whole.
    testdb::TcpRelay relay(m_server.port);
    testdb::ConnectThrough(m_server, relay.Port(), DatabaseName(), m_conn);
    const QString path = Path("план.doc");
    WriteDocument(m_office, path, MendedCurriculumRows());
    relay.CloseOn("last_insert_id");
    RunCurriculum(path, false);

    EXPECT_EQ(relay.Cuts(), 1);
    EXPECT_TRUE(Messages(m_dialogs).isEmpty()) << Messages(m_dialogs).join('\n').toStdString();
    EXPECT_EQ(Column(*m_conn, "select id, dname from disciplines order by id"), "1|Высшая математика;2|Новая дисциплина");
    EXPECT_EQ(Column(*m_conn, "select id_faculty, `session`, gr_num, id_discipline, project, id_mark_type "
                              "from discipline_to where id > 1 order by id"),
              "2|3|NULL|1|NULL|1;2|4|1|2|1|2;2|4|NULL|2|NULL|2");
}

TEST_F(WordImports, CurriculumCheckModeStoresNothingAndColoursTheUnknownNamesRed)
{
    const QString path = Path("план.doc");
    WriteDocument(m_office, path, CurriculumRows());
    RunCurriculum(path, true);

    EXPECT_TRUE(Messages(m_dialogs).isEmpty());
    EXPECT_EQ(Count("disciplines"), 1);
    EXPECT_EQ(Count("discipline_to"), 1);
    const StoredTable saved = ReadDocument(m_office, path);
    EXPECT_EQ(saved.texts, CurriculumRows()) << "check mode changes no text";
    const int a = kWordAutomaticColor;
    // Known names keep their colour; in check mode the new discipline is not added, so row 4 misses it too.
    EXPECT_EQ(saved.colors[1], (QList<int>{a, a, a, a, a, a}));
    EXPECT_EQ(saved.colors[2], (QList<int>{a, a, a, 255, a, 255}));
    EXPECT_EQ(saved.colors[3], (QList<int>{a, a, a, 255, a, a}));
}

// A row whose cell cannot be stored as written is refused whole: its cell turns red, the message names
// the row, the cell and what it holds, its new discipline is not added, and the import ends there.
struct RefusedCase {
    const char* name;
    int column;       // 0-based, in row 3
    QString text;
    QString message;  // after "Ошибка при импорте данных (строка 3): "
};

class CurriculumRefusal : public WordImports, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CurriculumRefusal, TheRowIsMarkedToldAndNothingOfItStored)
{
    const QString path = Path("план.docx");
    Rows rows = MendedCurriculumRows();
    rows[2][GetParam().column] = GetParam().text;
    WriteDocument(m_office, path, rows);
    RunCurriculum(path, false);

    EXPECT_EQ(Messages(m_dialogs), QStringList{"Ошибка при импорте данных (строка 3): " + GetParam().message});
    // Row 2 stays; row 3 adds neither its position nor its new discipline; row 4 is not read.
    EXPECT_EQ(Column(*m_conn, "select `session`, id_discipline from discipline_to where id > 1"), "3|1");
    EXPECT_EQ(Count("disciplines"), 1);
    const StoredTable saved = ReadDocument(m_office, path);
    EXPECT_EQ(saved.texts, rows) << "the import changes no text";
    // An empty cell has no text to show a colour.
    const int marked = GetParam().text.isEmpty() ? kWordAutomaticColor : 255;
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(saved.colors[2][c], c == GetParam().column ? marked : kWordAutomaticColor) << c;

    // Check mode marks the same cell, with the new discipline it would add.
    m_dialogs.calls.clear();
    WriteDocument(m_office, path, rows);
    RunCurriculum(path, true);
    EXPECT_TRUE(Messages(m_dialogs).isEmpty());
    EXPECT_EQ(ReadDocument(m_office, path).colors[2][GetParam().column], marked);
    EXPECT_EQ(ReadDocument(m_office, path).colors[2][3], 255);
    EXPECT_EQ(Count("discipline_to"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CurriculumRefusal,
    ::testing::Values(
        RefusedCase{"SemesterInWords", 1, "третий",
                    "В ячейке «Семестр» записано «третий», а нужно целое число от 1 до 98."},
        // Semester 99 is where the marks list puts the rows of an academic difference.
        RefusedCase{"SemesterOfTheAcademicDifference", 1, "99",
                    "В ячейке «Семестр» записано «99», а нужно целое число от 1 до 98."},
        RefusedCase{"SemesterZero", 1, "0", "В ячейке «Семестр» записано «0», а нужно целое число от 1 до 98."},
        RefusedCase{"SpecialityWithALetter", 0, "2а", "В ячейке «Специальность» записано «2а», а нужно целое число."},
        RefusedCase{"EmptySemester", 1, "", "Ячейка «Семестр» пуста, а нужно целое число."},
        RefusedCase{"GroupAsAFraction", 2, "1,5", "В ячейке «Группа» записано «1,5», а нужно целое число."},
        RefusedCase{"SemesterPastTheIntegers", 1, "99999999999",
                    "В ячейке «Семестр» записано «99999999999», а нужно целое число от 1 до 98."},
        RefusedCase{"ProjectInWords", 4, "да", "В ячейке «Курсовой проект» записано «да», а нужно целое число от -128 до 127."},
        RefusedCase{"ProjectPastTheFlagColumn", 4, "300",
                    "В ячейке «Курсовой проект» записано «300», а нужно целое число от -128 до 127."},
        RefusedCase{"MisspeltControlForm", 5, "Экзамин", "Форма контроля «Экзамин» не найдена."},
        RefusedCase{"NoControlForm", 5, "", "Ячейка «Форма контроля» пуста."},
        RefusedCase{"DisciplineLongerThanItsColumn", 3, QString(256, QChar(u'я')),
                    "В ячейке «Дисциплина» записано 256 знаков, а умещается не больше 255."}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(WordImports, CurriculumSectionRowOfMergedCellsEndsTheImportAtThatRow)
{
    const QString path = Path("план.doc");
    Rows rows = CurriculumRows();
    rows.insert(2, {"Второй семестр", "", "", "", "", ""});
    WriteDocument(m_office, path, rows, {3});
    RunCurriculum(path, false);

    const QStringList messages = Messages(m_dialogs);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Ошибка при импорте данных (строка 3): ")) << messages[0].toStdString();
    EXPECT_EQ(Column(*m_conn, "select `session`, id_discipline from discipline_to where id > 1"), "3|1");
}

TEST_F(WordImports, CurriculumWithOnlyItsHeaderStoresNothing)
{
    const QString path = Path("план.doc");
    WriteDocument(m_office, path, {kCurriculumHeader});
    RunCurriculum(path, false);
    RunCurriculum(path, true);
    EXPECT_TRUE(Messages(m_dialogs).isEmpty());
    EXPECT_EQ(Count("discipline_to"), 1);
    EXPECT_EQ(Count("disciplines"), 1);
}

// ---- the start and the layout, shared by both imports

struct ImportCase {
    const char* name;
    std::function<void(TADOConnection&)> run;
};

class WordImportStart : public WordImports, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(WordImportStart, CancelOrAFileThatDoesNotOpenEndsQuietlyWithNothingOpen)
{
    m_dialogs.fileAnswers = {""};
    GetParam().run(*m_conn);
    EXPECT_TRUE(Messages(m_dialogs).isEmpty());

    m_dialogs.fileAnswers = {Path("нет такого.doc")};
    GetParam().run(*m_conn);
    const QStringList messages = Messages(m_dialogs);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Ошибка при открытии файла: ")) << messages[0].toStdString();
    EXPECT_EQ(Count("discipline_to"), 1);
    EXPECT_EQ(Count("accounts_list"), 0);
}

TEST_P(WordImportStart, ADocumentWithoutATableFailsUnsavedAndLeavesNothingOpen)
{
    const QString path = Path("без таблицы.doc");
    WriteDocument(m_office, path, {});
    m_dialogs.fileAnswers = {path};
    try {
        GetParam().run(*m_conn);
        ADD_FAILURE() << "a document without a table must fail";
    } catch (const OfficeError& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_EQ(Count("discipline_to"), 1);
    EXPECT_EQ(Count("accounts_list"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Both, WordImportStart,
    ::testing::Values(ImportCase{"Curriculum", [](TADOConnection& c) { ImportCurriculumFromWord(c, false); }},
                      ImportCase{"CurriculumCheck", [](TADOConnection& c) { ImportCurriculumFromWord(c, true); }},
                      ImportCase{"Students", [](TADOConnection& c) { ImportStudentsFromWord(c); }}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

// ---- the student list

class StudentImport : public WordImports {
protected:
    void SetUp() override
    {
        WordImports::SetUp();
        // The largest account id is 500, and its login is the one the first new student would get.
        m_conn->Execute("insert into accounts_list(id, aname, apsw, id_priv) values (10,'Student7','',4), "
                        "(500,'IPS10501','',1)");
    }

    // The stored password check of the account with this login.
    bool SignsIn(const QString& login, const QString& password)
    {
        TADOQuery q(m_conn.get());
        q.SetSQL("select apsw from accounts_list where aname=:aname");
        q.Parameters.ParamByName("aname").SetString(login);
        q.Open();
        return !q.IsEmpty() && PasswordMatches(q.Fields(0)->AsString(), password);
    }
};

Rows NewStudents()
{
    return {kStudentHeader,
            {"ЭФ-101", "Иванов  Пётр   Сергеевич", "Москва", "ул. Ленина, 1", "+7 900 000", "Д-17", "", ""},
            {"эф-101", " Иванова Полина Сергеевна ", "москва", "", "", "", "", ""},
            {"ЭФ-201", "Жуков Олег", "Тверь", "пр. Мира, 5", "", "Д-18", "", ""}};
}

TEST_F(StudentImport, NewStudentsGetFreeLoginsAndPasswordsThatSignIn)
{
    const QString path = Path("список.doc");
    WriteDocument(m_office, path, NewStudents());
    RunStudents(path);

    EXPECT_EQ(Messages(m_dialogs), (QStringList{"Не найдено РИА \"Москва\"", "Не найдено РИА \"Тверь\""}));
    const StoredTable saved = ReadDocument(m_office, path);
    // 500 + 10000 + row - 1, or the next number that is free in any letter case: IPS10501 exists and
    // row 2 takes 10502, which row 3's initials would have had.
    EXPECT_EQ(saved.texts[1][6], "ips10502");
    EXPECT_EQ(saved.texts[2][6], "ips10503");
    EXPECT_EQ(saved.texts[3][6], "zo10503");
    for (int r = 1; r <= 3; ++r) {
        const QString password = saved.texts[r][7];
        EXPECT_TRUE(QRegularExpression("^[a-y][0-9]{4}[a-y]$").match(password).hasMatch()) << password.toStdString();
        EXPECT_TRUE(SignsIn(saved.texts[r][6], password)) << saved.texts[r][6].toStdString();
        EXPECT_FALSE(SignsIn(saved.texts[r][6], password + "x"));
    }
    EXPECT_EQ(Column(*m_conn, "select aname, id_priv, left(apsw, 10) from accounts_list where id > 500 order by id"),
              "ips10502|4|$argon2id$;ips10503|4|$argon2id$;zo10503|4|$argon2id$");
    EXPECT_EQ(Column(*m_conn, "select a.aname, i.last_name, i.first_name, i.middle_name, i.home_address, i.phones, "
                              "i.contract, d.city from accounts_info i join accounts_list a on a.id = i.id_account "
                              "left join dealership d on d.id = i.id_dealership order by i.id_account"),
              "ips10502|Иванов|Пётр|Сергеевич|ул. Ленина, 1|+7 900 000|Д-17|Москва;"
              "ips10503|Иванова|Полина|Сергеевна||||Москва;"
              "zo10503|Жуков|Олег||пр. Мира, 5||Д-18|Тверь");
    EXPECT_EQ(Column(*m_conn, "select a.aname, g.id_group from group_struct g join accounts_list a on a.id = "
                              "g.id_account order by a.id"),
              "ips10502|1;ips10503|1;zo10503|2");
    EXPECT_EQ(Count("dealership"), 2);
    // The schema keeps logins unique in any letter case as well.
    EXPECT_THROW(m_conn->Execute("insert into accounts_list(aname, apsw, id_priv) values ('ZO10503','',4)"),
                 EDatabaseError);
}

TEST_F(StudentImport, ARowWhoseConnectionIsLostBeforeTheIdReadIsStoredWholeOnce)
{
    // The new account's id is asked on the session that the cut ends: the row runs again whole, with
    // the login and password it hands out.
    testdb::TcpRelay relay(m_server.port);
    testdb::ConnectThrough(m_server, relay.Port(), DatabaseName(), m_conn);
    const QString path = Path("список.doc");
    WriteDocument(m_office, path, NewStudents());
    relay.CloseOn("last_insert_id");
    RunStudents(path);

    EXPECT_EQ(relay.Cuts(), 1);
    EXPECT_EQ(Messages(m_dialogs), (QStringList{"Не найдено РИА \"Москва\"", "Не найдено РИА \"Тверь\""}));
    const StoredTable saved = ReadDocument(m_office, path);
    for (int r = 1; r <= 3; ++r)
        EXPECT_TRUE(SignsIn(saved.texts[r][6], saved.texts[r][7])) << saved.texts[r][6].toStdString();
    EXPECT_EQ(Column(*m_conn, "select aname from accounts_list where id > 500 order by id"),
              "ips10502;ips10503;zo10503");
    EXPECT_EQ(Column(*m_conn, "select a.aname, i.last_name, d.city from accounts_info i join accounts_list a on "
                              "a.id = i.id_account left join dealership d on d.id = i.id_dealership order by a.id"),
              "ips10502|Иванов|Москва;ips10503|Иванова|Москва;zo10503|Жуков|Тверь");
    EXPECT_EQ(Column(*m_conn, "select a.aname, g.id_group from group_struct g join accounts_list a on a.id = "
                              "g.id_account order by a.id"),
              "ips10502|1;ips10503|1;zo10503|2");
    EXPECT_EQ(Count("dealership"), 2);
    EXPECT_EQ(Count("accounts_info where id_account not in (select id from accounts_list)"), 0);
}

TEST_F(StudentImport, TheSavedListImportedAgainMakesNoSecondAccount)
{
    const QString path = Path("список.doc");
    WriteDocument(m_office, path, NewStudents());
    RunStudents(path);
    const StoredTable first = ReadDocument(m_office, path);
    const QString accounts = Column(*m_conn, "select id, aname, apsw from accounts_list order by id");

    RunStudents(path);
    EXPECT_EQ(Column(*m_conn, "select id, aname, apsw from accounts_list order by id"), accounts);
    EXPECT_EQ(ReadDocument(m_office, path).texts, first.texts) << "no new login or password";
    // The rows of an existing login add personal data and a membership again, as the list says.
    EXPECT_EQ(Count("accounts_info"), 6);
    EXPECT_EQ(Count("group_struct"), 6);
}

TEST_F(StudentImport, ExistingUnknownLoginsAndUnknownGroupsAndCities)
{
    const QString path = Path("список.doc");
    WriteDocument(m_office, path,
                  {kStudentHeader,
                   {"ЭФ-201", "Петров Иван Ильич", "", "", "", "", "student7", "старый"},
                   {"ЭФ-101", "Сидоров Пётр", "Тверь", "", "", "", "nobody", ""},
                   {"ЭФ-999", "Орлов Андрей", "", "", "", "", "", ""}});
    RunStudents(path);

    EXPECT_EQ(Messages(m_dialogs), (QStringList{"Не найдено РИА \"\"", "Не найден логин \"nobody\". Строка пропущена.",
                                                "Не найдена группа \"ЭФ-999\""}));
    // The existing account gets data and a membership, no new password; the unknown login stores nothing;
    // the empty city is added once and found for the next row; the unknown group is stored as 0.
    EXPECT_EQ(Column(*m_conn, "select aname, apsw from accounts_list where id = 10"), "Student7|");
    EXPECT_EQ(Column(*m_conn, "select a.aname, i.last_name, d.city, g.id_group from accounts_info i "
                              "join accounts_list a on a.id = i.id_account join dealership d on d.id = i.id_dealership "
                              "join group_struct g on g.id_account = a.id order by a.id"),
              "Student7|Петров||2;oa10503|Орлов||0");
    EXPECT_EQ(Count("dealership"), 1);
    const StoredTable saved = ReadDocument(m_office, path);
    EXPECT_EQ(saved.texts[1][7], "старый");
    EXPECT_TRUE(saved.texts[2][6] == "nobody" && saved.texts[2][7].isEmpty());
    EXPECT_EQ(saved.texts[3][6], "oa10503");
}

TEST_F(StudentImport, ARowWhoseAccountFailsIsMarkedCountedAndHandedNoCredentials)
{
    testdb::RootSql(m_server, DatabaseName(),
                    "DELIMITER //\nCREATE TRIGGER refuse_zo BEFORE INSERT ON accounts_list FOR EACH ROW BEGIN "
                    "IF NEW.aname LIKE 'zo%' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'login refused'; "
                    "END IF; END //\n");
    const QString path = Path("список.doc");
    WriteDocument(m_office, path, NewStudents());
    RunStudents(path);

    const QStringList messages = Messages(m_dialogs);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.back(), "Не созданы учётные записи: 1 (строки 4). Логины и пароли им не выданы, строки "
                               "отмечены в документе.");
    EXPECT_TRUE(SysErrLog().contains("login refused"));
    StoredTable saved = ReadDocument(m_office, path);
    EXPECT_EQ(saved.texts[3][6], "");
    EXPECT_EQ(saved.texts[3][7], "учётная запись не создана");
    EXPECT_EQ(saved.colors[3][7], 255);
    EXPECT_EQ(Count("accounts_list"), 4);
    EXPECT_EQ(Column(*m_conn, "select count(*) from accounts_info where last_name = 'Жуков'"), "0");

    // Once the server takes it, the same list gives that row its account and nothing more to the others.
    testdb::RootSql(m_server, DatabaseName(), "DROP TRIGGER refuse_zo");
    m_dialogs.calls.clear();
    RunStudents(path);
    saved = ReadDocument(m_office, path);
    EXPECT_EQ(Count("accounts_list"), 5);
    EXPECT_TRUE(saved.texts[3][6].startsWith("zo")) << saved.texts[3][6].toStdString();
    EXPECT_TRUE(SignsIn(saved.texts[3][6], saved.texts[3][7]));
    EXPECT_EQ(saved.colors[3][7], kWordAutomaticColor);
    EXPECT_EQ(Messages(m_dialogs), QStringList{"Не найдено РИА \"Тверь\""});
}

// A text longer than its column refuses its row before anything of it is stored: the cell turns red, the
// row is named and skipped, and the other rows are imported.
TEST_F(StudentImport, ATextLongerThanItsColumnRefusesTheRowWhole)
{
    const QString path = Path("список.docx");
    Rows rows = NewStudents();
    rows[1][4] = "+7 900 000-00-00, " + QString(120, QChar('5')); // the phones column takes 128
    rows[2][1] = QString(65, QChar(u'ю')) + " Полина Сергеевна";  // a last name takes 64
    WriteDocument(m_office, path, rows);
    RunStudents(path);

    EXPECT_EQ(Messages(m_dialogs),
              (QStringList{"Строка 2: В ячейке «Телефоны» записано 138 знаков, а умещается не больше 128. Строка "
                           "пропущена.",
                           "Строка 3: В ячейке «ФИО» записано 65 знаков, а умещается не больше 64. Строка пропущена.",
                           "Не найдено РИА \"Тверь\""}));
    const StoredTable saved = ReadDocument(m_office, path);
    EXPECT_EQ(saved.colors[1][4], 255);
    EXPECT_EQ(saved.colors[2][1], 255);
    EXPECT_EQ(saved.colors[1][1], kWordAutomaticColor);
    EXPECT_TRUE(saved.texts[1][6].isEmpty() && saved.texts[2][6].isEmpty()) << "no login handed out";
    EXPECT_EQ(Column(*m_conn, "select a.aname, i.last_name from accounts_info i join accounts_list a on a.id = "
                              "i.id_account order by a.id"),
              "zo10503|Жуков");
    EXPECT_EQ(Count("accounts_list"), 3);
    EXPECT_EQ(Count("dealership"), 1);
}

TEST_F(StudentImport, ASectionRowOfMergedCellsIsCountedAndTheOtherRowsImported)
{
    const QString path = Path("список.doc");
    Rows rows = NewStudents();
    rows.insert(2, {"Второй поток", "", "", "", "", "", "", ""});
    WriteDocument(m_office, path, rows, {3});
    RunStudents(path);

    const QStringList messages = Messages(m_dialogs);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.back(), "Данные студентов сохранены не полностью: 1 (строки 3).");
    const StoredTable saved = ReadDocument(m_office, path);
    EXPECT_EQ(saved.texts[2], QStringList{"Второй поток"});
    EXPECT_TRUE(SignsIn(saved.texts[1][6], saved.texts[1][7]));
    EXPECT_TRUE(SignsIn(saved.texts[3][6], saved.texts[3][7]));
    EXPECT_TRUE(SignsIn(saved.texts[4][6], saved.texts[4][7]));
    EXPECT_EQ(Count("accounts_list"), 5);
}

TEST_F(StudentImport, AListWithoutThePasswordColumnMakesNoAccountItCannotHandOut)
{
    const QString path = Path("список.doc");
    Rows rows = NewStudents();
    for (QStringList& row : rows)
        row.removeLast();
    WriteDocument(m_office, path, rows);
    RunStudents(path);

    EXPECT_EQ(Messages(m_dialogs), QStringList{"Не созданы учётные записи: 3 (строки 2, 3, 4). Логины и пароли им "
                                               "не выданы."});
    EXPECT_EQ(Count("accounts_list"), 2);
    EXPECT_EQ(Count("accounts_info"), 0);
    EXPECT_EQ(ReadDocument(m_office, path).texts, rows);
}

TEST_F(StudentImport, ADatabaseFailureBeforeTheRowsLeavesTheRoutineAndNoDocumentOpen)
{
    const QString path = Path("список.doc");
    WriteDocument(m_office, path, NewStudents());
    m_conn->Close();
    EXPECT_THROW(RunStudents(path), EDatabaseError);
    m_conn->Open(SecretSettings().DbUserName, SecretSettings().DbPassword);
    EXPECT_EQ(Count("accounts_list"), 2);
    EXPECT_EQ(ReadDocument(m_office, path).texts, NewStudents());
}

// ---- end to end on LibreOffice

class OfficeEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { ShutdownLibreOffice(); }
};
[[maybe_unused]] auto* const g_office = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

class LibreOfficeImports : public StudentImport {
protected:
    QString DatabaseName() const override { return "eng_import_lo"; }
    std::shared_ptr<OfficeBackend> Office() override { return LibreOfficeBackend(); }

    // A document that LibreOffice still holds leaves its lock file beside it.
    bool LockFilesLeft() const
    {
        return !QDir(m_dir.path()).entryList({".~lock.*"}, QDir::Hidden | QDir::Files).isEmpty();
    }
};

TEST_F(LibreOfficeImports, CurriculumCheckModeThenRealMode)
{
    const QString path = Path("учебный план.doc");
    WriteDocument(m_office, path, CurriculumRows());

    RunCurriculum(path, true);
    EXPECT_EQ(Count("discipline_to"), 1);
    StoredTable saved = ReadDocument(m_office, path);
    EXPECT_EQ(saved.texts, CurriculumRows());
    EXPECT_EQ(saved.colors[2][3], 255);
    EXPECT_EQ(saved.colors[2][5], 255);
    EXPECT_EQ(saved.colors[1][3], kWordAutomaticColor);

    // The user mends the control form that check mode marked, then imports.
    {
        WordApplication word(m_office);
        WordDocument doc = word.Documents().Open(path);
        doc.Tables().Item(1).Cell(3, 6).Range().SetText("Зачёт");
        doc.Save();
        word.Quit();
    }
    RunCurriculum(path, false);
    EXPECT_TRUE(Messages(m_dialogs).isEmpty());
    EXPECT_EQ(Column(*m_conn, "select id_faculty, `session`, gr_num, id_discipline, project, id_mark_type "
                              "from discipline_to where id > 1 order by id"),
              "2|3|NULL|1|NULL|1;2|4|1|2|1|2;2|4|NULL|2|NULL|2");
    EXPECT_FALSE(LockFilesLeft());
}

TEST_F(LibreOfficeImports, StudentListGivesLoginsThatSignInAndASecondImportNoNewAccount)
{
    const QString path = Path("список группы.docx");
    WriteDocument(m_office, path, NewStudents());
    RunStudents(path);

    const StoredTable saved = ReadDocument(m_office, path);
    QStringList logins;
    for (int r = 1; r <= 3; ++r) {
        logins << saved.texts[r][6];
        EXPECT_TRUE(SignsIn(saved.texts[r][6], saved.texts[r][7])) << saved.texts[r][6].toStdString();
    }
    EXPECT_EQ(logins, (QStringList{"ips10502", "ips10503", "zo10503"}));
    const QString accounts = Column(*m_conn, "select id, aname, apsw from accounts_list order by id");

    RunStudents(path);
    EXPECT_EQ(Column(*m_conn, "select id, aname, apsw from accounts_list order by id"), accounts);
    EXPECT_EQ(ReadDocument(m_office, path).texts, saved.texts);
    EXPECT_FALSE(LockFilesLeft());
}

TEST_F(LibreOfficeImports, StudentListWithAMergedSectionRowImportsTheOtherRows)
{
    const QString path = Path("два потока.doc");
    Rows rows = NewStudents();
    rows.insert(2, {"Второй поток", "", "", "", "", "", "", ""});
    WriteDocument(m_office, path, rows, {3});
    RunStudents(path);

    EXPECT_EQ(Messages(m_dialogs).back(), "Данные студентов сохранены не полностью: 1 (строки 3).");
    const StoredTable saved = ReadDocument(m_office, path);
    EXPECT_EQ(saved.texts[2], QStringList{"Второй поток"});
    for (int r : {1, 3, 4})
        EXPECT_TRUE(SignsIn(saved.texts[r][6], saved.texts[r][7])) << r;
    EXPECT_FALSE(LockFilesLeft());
}

// A file that has the start of a Word document and then garbage is refused by the office: both imports
// say it cannot be opened, store nothing and leave nothing open.
TEST_F(LibreOfficeImports, ADamagedDocumentIsAFileThatCannotBeOpened)
{
    for (const QString& name : ortelan::testing::kDamagedWordFiles) {
        SCOPED_TRACE(name.toStdString());
        QFile file(Path(name));
        ASSERT_TRUE(ortelan::testing::WriteDamagedWordFile(file.fileName()));
        m_dialogs.calls.clear();
        RunStudents(file.fileName());
        RunCurriculum(file.fileName(), false);
        const QStringList messages = Messages(m_dialogs);
        ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
        for (const QString& m : messages)
            EXPECT_TRUE(m.startsWith("Ошибка при открытии файла: ")) << m.toStdString();
        EXPECT_EQ(Count("accounts_list"), 2);
        EXPECT_EQ(Count("discipline_to"), 1);
        EXPECT_FALSE(LockFilesLeft());
    }
}

TEST_F(LibreOfficeImports, ADocumentWithoutATableFailsAndLeavesNothingOpen)
{
    const QString path = Path("письмо.doc");
    WriteDocument(m_office, path, {});
    m_dialogs.fileAnswers = {path};
    EXPECT_THROW(ImportStudentsFromWord(*m_conn), OfficeError);
    m_dialogs.fileAnswers = {path};
    EXPECT_THROW(ImportCurriculumFromWord(*m_conn, false), OfficeError);
    EXPECT_FALSE(LockFilesLeft());
    EXPECT_EQ(Count("accounts_list"), 2);
}

} // namespace
