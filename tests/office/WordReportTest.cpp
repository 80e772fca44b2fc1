// Word template filling on the in-memory office: form fields, marked tables filled from data sets (rows
// appended, columns skipped, pictures sized), the log "word.log", and failures that are logged, shown
// or raised.
#include "OfficeEvents.h"
#include "ReportData.h"

#include "office/uMsgDialogs.h"
#include "office/uWord.h"

#include "platform/system/Cp1251.h"
#include "platform/office/Word.h"
#include "platform/system/Dialogs.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

using namespace ortelan;
using namespace ortelan::test;

namespace {

using Texts = QList<QStringList>;

class WordReportTest : public FakeOfficeReport {
protected:
    void SetUp() override
    {
        FakeOfficeReport::SetUp();
        path = m_dir.filePath(QStringLiteral("sheet.doc"));
        QFile::remove(WordLogPath());
    }

    // A template: a paragraph with the form field "Group" (a bookmark), then one table per grid of cell
    // texts, each after a paragraph of its own.
    void MakeTemplate(const std::vector<Texts>& tables)
    {
        WordApplication app(m_office);
        WordDocument doc = app.Documents().Add();
        app.Selection().TypeText(QStringLiteral("Группа: XXX"));
        doc.Bookmarks().Add(QStringLiteral("Group"), doc.Range(8, 11));
        for (const Texts& cells : tables) {
            app.Selection().EndKey();
            app.Selection().TypeParagraph();
            app.Selection().TypeText(QStringLiteral("Таблица"));
            const int end = doc.Range().End() - 1;
            const WordTable t = doc.Tables().Add(doc.Range(end, end), static_cast<int>(cells.size()),
                                                 static_cast<int>(cells[0].size()));
            for (int r = 0; r < cells.size(); ++r)
                for (int c = 0; c < cells[r].size(); ++c) {
                    WordRange cell = t.Cell(r + 1, c + 1).Range();
                    cell.SetText(cells[r][c]);
                }
        }
        doc.SaveAs(path);
        doc.Close();
        TouchOnDisk(path);
    }

    WordDocument Shown(WordApplication& app)
    {
        EXPECT_EQ(m_office->ShownFiles().size(), 1);
        return app.Documents().Open(m_office->ShownFiles().value(0));
    }
    // Cell texts of table t, without the end-of-cell marks.
    Texts Table(int t)
    {
        WordApplication app(m_office);
        const WordDocument doc = Shown(app);
        Texts out = doc.Tables().Item(t).CellTexts();
        for (QStringList& row : out)
            for (QString& c : row)
                c.chop(2);
        doc.Close();
        return out;
    }
    static QStringList Log()
    {
        QFile f(WordLogPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        return FromCp1251(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    QString path;
};

MemoryQuery Students(int count)
{
    std::vector<std::vector<QVariant>> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({i, QStringLiteral("Студент %1").arg(i), i == 2 ? QVariant() : QVariant(QStringLiteral("=x%1").arg(i))});
    return MemoryQuery({{QStringLiteral("id"), ftInteger}, {QStringLiteral("Full_Name"), ftString}, {QStringLiteral("E"), ftString}},
                       std::move(rows));
}

TEST_F(WordReportTest, FieldsAndMarkedTableAreFilledAndLogged)
{
    MakeTemplate({{{QStringLiteral("№"), QStringLiteral("ФИО"), QStringLiteral("Оценка")},
                   {QStringLiteral("#outinfo=dataset(1) fields(id,full_name,e)"), QString(), QString()}}});
    MemoryQuery q = Students(3);
    q.Open();
    q.SetRecNo(2);
    // Only a value whose bookmark is missing: filled fields run on LibreOffice (the in-memory office keeps
    // a template's bookmarks on the template).
    const std::vector<TConst> fields{{QStringLiteral("Nope"), 1}};
    WordReport(path, {&q}, fields);

    EXPECT_EQ(Table(1), (Texts{{QStringLiteral("№"), QStringLiteral("ФИО"), QStringLiteral("Оценка")},
                               {QStringLiteral("1"), QStringLiteral("Студент 1"), QStringLiteral("=x1")},
                               {QStringLiteral("2"), QStringLiteral("Студент 2"), QString()},
                               {QStringLiteral("3"), QStringLiteral("Студент 3"), QStringLiteral("=x3")}}));
    EXPECT_EQ(q.RecNo(), 2); // the list stays on the record the user was on
    EXPECT_EQ(Log(), (QStringList{path,
                                  QStringLiteral("\r-= Вывод таблиц =-"), QStringLiteral("Количество таблиц: 1"),
                                  QStringLiteral("Таблица #1: кол-во строк = 2, кол-во столбцов = 3"),
                                  QStringLiteral("Строка 2: \"#outinfo=dataset(1) fields(id,full_name,e)\""),
                                  QStringLiteral("Источник данных #1"), QStringLiteral("Список полей: ID,FULL_NAME,E")}));
}

TEST_F(WordReportTest, RowsAreOverwrittenOrAppendedAndListedColumnsOnly)
{
    struct Case {
        int markerRow, tableRows, records;
        QString list;
        Texts expected;
    };
    const QString m = QStringLiteral("#OUTINFO=DATASET(1) FIELDS(%1)");
    const std::vector<Case> cases{
        {2, 5, 2, QStringLiteral(",FULL_NAME"),
         {{"a", "a"}, {"", "Студент 1"}, {"a", "Студент 2"}, {"a", "a"}, {"a", "a"}}},
        {3, 3, 5, QStringLiteral("ID"),
         {{"a", "a"}, {"a", "a"}, {"1", "a"}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}}},
        {1, 2, 0, QStringLiteral("ID,FULL_NAME"), {{"", "a"}, {"a", "a"}}},
    };
    for (const Case& c : cases) {
        Texts cells(c.tableRows, QStringList{QStringLiteral("a"), QStringLiteral("a")});
        cells[c.markerRow - 1][0] = m.arg(c.list);
        MakeTemplate({cells});
        MemoryQuery q = Students(c.records);
        q.Open();
        WordReport(path, {&q}, {});
        EXPECT_EQ(Table(1), c.expected) << c.list.toStdString();
        m_office = std::make_shared<FakeOffice>(); // a fresh office for the next case
    }
}

TEST_F(WordReportTest, BadDataSetNumbersAreLoggedAndOtherTablesGoOn)
{
    const Texts unknown{{QStringLiteral("#OUTINFO=DATASET(7) FIELDS(ID)")}};
    const Texts badField{{QStringLiteral("#OUTINFO=DATASET(1) FIELDS(NOPE)")}};
    const Texts good{{QStringLiteral("#OUTINFO=DATASET(1) FIELDS(FULL_NAME)")}};
    const Texts notANumber{{QStringLiteral("#OUTINFO=DATASET(x) FIELDS(ID)")}};
    const Texts notMarked{{QStringLiteral(" #OUTINFO=DATASET(1) FIELDS(ID)")}};
    MakeTemplate({unknown, badField, good, notMarked, notANumber, good});
    MemoryQuery q = Students(1);
    q.Open();
    WordReport(path, {&q}, {});
    const QStringList log = Log();
    EXPECT_EQ(log.filter(QStringLiteral("Ошибка при выводе таблицы: ")).size(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("Источник данных #X")));
    EXPECT_EQ(log.filter(QStringLiteral("Ошибка при определении номера источника данных: ")).size(), 1);
    EXPECT_EQ(log.filter(QStringLiteral("Таблица #")).size(), 5); // the sixth is never reached
    EXPECT_EQ(Table(3), (Texts{{QStringLiteral("Студент 1")}}));
    EXPECT_EQ(Table(4), (Texts{{QStringLiteral(" #OUTINFO=DATASET(1) FIELDS(ID)")}}));
    EXPECT_EQ(Table(6), (Texts{{QStringLiteral("#OUTINFO=DATASET(1) FIELDS(FULL_NAME)")}}));
}

TEST_F(WordReportTest, PictureFieldIsPastedAtItsTableSize)
{
    MakeTemplate({{{QStringLiteral("#OUTINFO=DATASET(1) FIELDS(PIC)")}}});
    QImage image(200, 40, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    MemoryQuery q({{QStringLiteral("pic"), ftBlob}}, {{png}});
    q.Open();
    WordReport(path, {&q}, {});
    WordApplication app(m_office);
    const WordDocument doc = Shown(app);
    ASSERT_EQ(doc.Shapes().Count(), 1);
    EXPECT_NEAR(doc.Shapes().Item(1).Width(), 200 * 0.75 * 0.29, 0.11);
}

TEST_F(WordReportTest, NullValueEmptiesItsFormField)
{
    MakeTemplate({});
    QString shownError;
    DriveModal<TMsgDialog> drive([&](TMsgDialog& d) {
        shownError = d.RenderedMessage;
        d.close();
    });
    WordReport(path, {}, std::vector<TConst>{{QStringLiteral("Group"), QVariant()}});
    WordApplication app(m_office);
    EXPECT_EQ(Shown(app).FormFields().Item(QStringLiteral("Group")).Result(), QString());
    EXPECT_EQ(shownError, QString());
    EXPECT_EQ(Log(), (QStringList{path, QStringLiteral("Group"), QStringLiteral("=> OK"),
                                  QStringLiteral("\r-= Вывод таблиц =-"), QStringLiteral("Количество таблиц: 0")}));
}

TEST_F(WordReportTest, MissingOrBrokenTemplateRaisesWithNothingOpen)
{
    EXPECT_THROW(WordReport(m_dir.filePath(QStringLiteral("none.doc")), {}, {}), std::exception);
    EXPECT_EQ(started, 0);
    TouchOnDisk(path); // on disk, but nothing the office can read
    EXPECT_THROW(WordReport(path, {}, {}), std::exception);
    EXPECT_FALSE(AnyReportOpen());
    EXPECT_TRUE(m_office->ShownFiles().isEmpty());
    EXPECT_FALSE(QFile::exists(WordLogPath()));
}

TEST_F(WordReportTest, OfficeThatCannotStartGivesTheMessage)
{
    MakeTemplate({});
    SetOfficeBackendFactory([]() -> std::shared_ptr<OfficeBackend> { throw OfficeError("Офис не установлен."); });
    ScriptedDialogs dialogs;
    WordReport(path, {}, {});
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Ошибка запуска MS Word.")});
    // As every office failure: the error icon and the title "Ошибка".
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::MessageDlg);
    EXPECT_EQ(dialogs.calls[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs.calls[0].caption, QStringLiteral("Ошибка"));
    EXPECT_FALSE(QFile::exists(WordLogPath()));
}

// The office dies at one call of the report after another, from its first to its last: the report stops
// at the failure, which reaches the caller once, as the office's stopping (no error dialog of its own per
// field, no "closed document" after it); nothing stays open and nothing is handed over. Once the crash
// comes after the report, it is filled as usual.
TEST_F(WordReportTest, AnOfficeThatDiesStopsTheReportAtItsFirstFailure)
{
    MakeTemplate({{{QStringLiteral("№"), QStringLiteral("ФИО"), QStringLiteral("Оценка")},
                   {QStringLiteral("#outinfo=dataset(1) fields(id,full_name,e)"), QString(), QString()}}});
    const std::vector<TConst> fields{{QStringLiteral("Group"), QStringLiteral("ЮР-26")},
                                     {QStringLiteral("Nope"), 1},
                                     {QStringLiteral("group"), QStringLiteral("ЮР-27")}};
    int crashAt = 1;
    for (; crashAt < 200; ++crashAt) {
        SCOPED_TRACE(crashAt);
        MemoryQuery q = Students(3);
        q.Open();
        int errorDialogs = 0;
        DriveModal<TMsgDialog> drive([&](TMsgDialog& d) {
            ++errorDialogs;
            d.SetModalResult(mrOk);
        });
        m_office->CrashAtCall(crashAt);
        bool finished = false;
        try {
            WordReport(path, {&q}, fields);
            finished = true;
        } catch (const OfficeError& e) {
            EXPECT_EQ(e.Failure(), OfficeFailure::Stopped);
            EXPECT_EQ(e.Message(), OfficeDiedMessage());
        }
        m_office->CrashAtCall(0);
        EXPECT_EQ(errorDialogs, 0);
        if (finished)
            break;
        EXPECT_TRUE(m_office->ShownFiles().isEmpty());
        EXPECT_FALSE(AnyReportOpen());
    }
    EXPECT_GT(crashAt, 8); // the crash came at every call of the report before it was filled
    EXPECT_EQ(Table(1).size(), 4);
}

} // namespace
