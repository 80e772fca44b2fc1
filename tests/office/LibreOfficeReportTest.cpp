// The report engines end to end on the headless LibreOffice: small templates built through the office
// layer and stored on disk, the reports stored as the user gets them and read back.
#include "OfficeEvents.h"
#include "ReportData.h"

#include "office/uExcel.h"
#include "office/uMessageWnd.h"
#include "office/uWord.h"

#include "platform/office/Excel.h"
#include "platform/office/UnoOffice.h"
#include "platform/office/Word.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <signal.h>
#include <sys/inotify.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <atomic>
#include <functional>
#include <thread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

using namespace ortelan;
using namespace ortelan::test;

namespace {

// An examination-sheet template as a user types it in Word: "Группа: XXX" with the bookmark Group over
// XXX, then a table of FirstColumn.size() rows and Cols columns whose first column holds FirstColumn.
void WriteExamTemplate(const QString& Path, int Cols, const QStringList& FirstColumn)
{
    const WordApplication app(LibreOfficeBackend());
    const WordDocument doc = app.Documents().Add();
    app.Selection().TypeText(QStringLiteral("Группа: XXX"));
    doc.Bookmarks().Add(QStringLiteral("Group"), doc.Range(8, 11));
    app.Selection().TypeParagraph();
    const int end = doc.Range().End() - 1;
    const WordTable t = doc.Tables().Add(doc.Range(end, end), static_cast<int>(FirstColumn.size()), Cols);
    for (int row = 1; row <= FirstColumn.size(); ++row) {
        WordRange cell = t.Cell(row, 1).Range();
        cell.SetText(FirstColumn[row - 1]);
    }
    doc.SaveAs(Path);
    doc.Close();
}

class LibreOfficeReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetUserDocumentsFolder(m_dir.filePath(QStringLiteral("docs")));
        SetDocumentOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        SetOfficeBackendFactory([] { return LibreOfficeBackend(); });
    }
    void TearDown() override
    {
        SetOfficeBackendFactory(nullptr);
        SetDocumentOpener(nullptr);
        SetUserDocumentsFolder(QString());
    }
    QTemporaryDir m_dir;
    QStringList opened;
};

TEST_F(LibreOfficeReport, ExcelTemplateGivesTableRowsAndTextsStayTexts)
{
    const QString path = m_dir.filePath(QStringLiteral("card.xls"));
    {
        const ExcelApplication app(LibreOfficeBackend());
        const ExcelWorkbook book = app.Workbooks().Add();
        book.WorkSheets(1).Cells(1, 1).SetValues({{QStringLiteral("{B}[FullName]"), QVariant()},
                                                  {QStringLiteral("<OutTbl>{B}[name]{C}[mark]"), QVariant()},
                                                  {QStringLiteral("<END>"), QStringLiteral("конец")}});
        book.SaveAs(path);
        book.Close();
    }
    MemoryQuery q({{QStringLiteral("name"), ftString}, {QStringLiteral("mark"), ftInteger}},
                  {{QStringLiteral("Анна"), 5}, {QStringLiteral("=Борис"), 4}});
    q.Open();
    ExcelReport(path, {&q}, std::vector<TConst>{{QStringLiteral("FullName"), QStringLiteral("=Петров П.П.")}}, true);
    ASSERT_EQ(opened.size(), 1);

    const ExcelApplication app(LibreOfficeBackend());
    const ExcelWorkbook book = app.Workbooks().Open(opened[0]);
    const ExcelWorksheet sheet = book.WorkSheets(1);
    EXPECT_EQ(sheet.Range(QStringLiteral("A1"), QStringLiteral("B4")).Values(),
              (QList<QVariantList>{{QStringLiteral("=Петров П.П."), QVariant()},
                                   {QStringLiteral("Анна"), 5.0},
                                   {QStringLiteral("=Борис"), 4.0},
                                   {QStringLiteral("конец"), QVariant()}}));
    book.Close();
}

// A template that is an .xls only by its header is refused as a template, not read as text into cells.
TEST_F(LibreOfficeReport, DamagedTemplateShowsTheOpenError)
{
    const QString path = m_dir.filePath(QStringLiteral("rep_stu.xls"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes = QByteArray::fromHex("d0cf11e0a1b11ae1");
        for (int i = 0; i < 8192; ++i)
            bytes.append(char((i * 53 + 7) % 256));
        f.write(bytes);
    }
    QStringList texts;
    DriveModal<TfMessageWnd> drive([&](TfMessageWnd& w) {
        texts << w.MsgText;
        w.SetModalResult(1);
    });
    ExcelReport(path, {}, {}, true);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Ошибка открытия файла.\r") + path});
    EXPECT_TRUE(opened.isEmpty());
}

// Without "<END>" the scan goes to the sheet's last row; read cell by cell that took minutes.
TEST_F(LibreOfficeReport, TemplateWithoutEndIsScannedAtOnce)
{
    const QString path = m_dir.filePath(QStringLiteral("noend.xls"));
    {
        const ExcelApplication app(LibreOfficeBackend());
        const ExcelWorkbook book = app.Workbooks().Add();
        book.WorkSheets(1).Cells(1, 1).SetValues({{QStringLiteral("{B}[FullName]"), QVariant()},
                                                  {QVariant(), QStringLiteral("подпись")}});
        book.SaveAs(path);
        book.Close();
    }
    QElapsedTimer clock;
    clock.start();
    ExcelReport(path, {}, std::vector<TConst>{{QStringLiteral("FullName"), QStringLiteral("Орлов Игорь")}}, true);
    EXPECT_LT(clock.elapsed(), 15000); // about a second at most on a loaded machine; minutes cell by cell
    ASSERT_EQ(opened.size(), 1);
    const ExcelApplication app(LibreOfficeBackend());
    const ExcelWorkbook book = app.Workbooks().Open(opened[0]);
    EXPECT_EQ(book.WorkSheets(1).Range(QStringLiteral("A1"), QStringLiteral("A2")).Values(),
              (QList<QVariantList>{{QStringLiteral("Орлов Игорь")}, {QStringLiteral("подпись")}}));
    book.Close();
}

TEST_F(LibreOfficeReport, WordTemplateGetsItsFieldAndTableRows)
{
    const QString path = m_dir.filePath(QStringLiteral("exam.doc"));
    WriteExamTemplate(path, 2, {QStringLiteral("ФИО"), QStringLiteral("#OUTINFO=DATASET(1) FIELDS(FULL_NAME,E)")});
    MemoryQuery q({{QStringLiteral("Full_Name"), ftString}, {QStringLiteral("E"), ftString}},
                  {{QStringLiteral("Анна"), QVariant()}, {QStringLiteral("Борис"), QStringLiteral("зач")}});
    q.Open();
    WordReport(path, {&q}, std::vector<TConst>{{QStringLiteral("Group"), QStringLiteral("ИС-21")}});
    ASSERT_EQ(opened.size(), 1);

    const WordApplication app(LibreOfficeBackend());
    const WordDocument doc = app.Documents().Open(opened[0]);
    EXPECT_EQ(doc.FormFields().Item(QStringLiteral("Group")).Result(), QStringLiteral("ИС-21"));
    EXPECT_EQ(doc.Tables().Item(1).CellTexts(),
              (QList<QStringList>{{QStringLiteral("ФИО\r\a"), QStringLiteral("\r\a")},
                                  {QStringLiteral("Анна\r\a"), QStringLiteral("\r\a")},
                                  {QStringLiteral("Борис\r\a"), QStringLiteral("зач\r\a")}}));
    doc.Close();
}

// The office is killed while the report writes its table: the report stops at the first call that
// finds it gone and raises that once, as the office's stopping (no error dialog, no "closed document");
// nothing is handed over, and the next report runs on a new office.
TEST_F(LibreOfficeReport, AnOfficeKilledMidReportStopsItWithOneClearFailure)
{
    const QString path = m_dir.filePath(QStringLiteral("exam.doc"));
    WriteExamTemplate(path, 1, {QStringLiteral("#OUTINFO=DATASET(1) FIELDS(FULL_NAME)")});
    MemoryQuery q({{QStringLiteral("Full_Name"), ftString}},
                  {{QStringLiteral("Анна")}, {QStringLiteral("Борис")}, {QStringLiteral("Вера")}});
    q.Open();
    bool killed = false;
    q.AfterScroll = [&killed](TDataSet* d) {
        if (killed || d->RecNo() != 2)
            return;
        killed = true;
        const long long pid = LibreOfficePid();
        ASSERT_GT(pid, 0);
        kill(static_cast<pid_t>(pid), SIGKILL);
        for (int i = 0; i < 250 && kill(static_cast<pid_t>(pid), 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    int dialogs = 0;
    DriveModal<QWidget> drive([&dialogs](QWidget& w) {
        ++dialogs;
        w.close();
    });
    const std::vector<TConst> fields{{QStringLiteral("Group"), QStringLiteral("ИС-21")}};
    try {
        WordReport(path, {&q}, fields);
        ADD_FAILURE() << "the report went on without its office";
    } catch (const OfficeError& e) {
        EXPECT_EQ(e.Failure(), OfficeFailure::Stopped);
        EXPECT_EQ(e.Message(), OfficeDiedMessage());
    }
    EXPECT_TRUE(killed);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(opened.isEmpty());

    q.AfterScroll = nullptr;
    WordReport(path, {&q}, fields);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(dialogs, 0);
}

// Kills the office the moment anything appears in Folder: the office is then in the middle of storing a
// file there (its lock file and temporary files come first, the finished file last).
class KillOnFirstFile {
public:
    explicit KillOnFirstFile(const QString& Folder)
    {
        m_fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        EXPECT_GE(m_fd, 0);
        EXPECT_GE(inotify_add_watch(m_fd, Folder.toLocal8Bit().constData(), IN_CREATE | IN_MOVED_TO), 0);
        m_thread = std::thread([this] {
            pollfd p{m_fd, POLLIN, 0};
            while (!m_stop) {
                if (poll(&p, 1, 20) <= 0)
                    continue;
                char events[4096];
                if (read(m_fd, events, sizeof events) <= 0)
                    continue;
                const long long pid = LibreOfficePid();
                if (pid > 0 && kill(static_cast<pid_t>(pid), SIGKILL) == 0)
                    m_killed = true;
                return;
            }
        });
    }
    ~KillOnFirstFile()
    {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    bool Killed() const { return m_killed; }

private:
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_killed{false};
    std::thread m_thread;
};

// Everything in a folder, hidden files too.
QStringList FolderContent(const QString& Folder)
{
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A report whose file the office was storing when it was killed: the report fails as the office's
// stopping, and the documents folder holds nothing of it (no half-written file, no lock file, no
// temporary files); the next report is stored whole.
TEST_F(LibreOfficeReport, AReportCutOffWhileStoredLeavesNothingInTheDocumentsFolder)
{
    const QString exam = m_dir.filePath(QStringLiteral("exam.doc"));
    WriteExamTemplate(exam, 1, {QStringLiteral("#OUTINFO=DATASET(1) FIELDS(FULL_NAME)")});
    const QString card = m_dir.filePath(QStringLiteral("card.xls"));
    {
        const ExcelApplication app(LibreOfficeBackend());
        const ExcelWorkbook book = app.Workbooks().Add();
        book.WorkSheets(1).Cells(1, 1).SetValues({{QStringLiteral("{B}[FullName]")}, {QStringLiteral("<END>")}});
        book.SaveAs(card);
        book.Close();
    }
    MemoryQuery q({{QStringLiteral("Full_Name"), ftString}}, {{QStringLiteral("Анна")}, {QStringLiteral("Борис")}});
    const std::vector<TConst> fields{{QStringLiteral("FullName"), QStringLiteral("Анна")}};
    const std::vector<std::pair<const char*, std::function<void()>>> reports{
        {"exam sheet", [&] { WordReport(exam, {&q}, fields, QStringLiteral("Экзаменационная ведомость")); }},
        {"record card", [&] { ExcelReport(card, {&q}, fields, true, QStringLiteral("Карточка успеваемости")); }},
    };
    const QString docs = UserDocumentsFolder();
    ASSERT_TRUE(QDir().mkpath(docs));
    for (const auto& [name, report] : reports) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(FolderContent(docs).isEmpty());
        q.Close();
        q.Open();
        {
            KillOnFirstFile killer(docs);
            try {
                report();
                ADD_FAILURE() << "the report was stored whole before the office was killed";
            } catch (const OfficeError& e) {
                EXPECT_EQ(e.Failure(), OfficeFailure::Stopped) << e.Message().toStdString();
            }
            EXPECT_TRUE(killer.Killed());
        }
        EXPECT_TRUE(FolderContent(docs).isEmpty()) << FolderContent(docs).join(" | ").toStdString();
        EXPECT_TRUE(opened.isEmpty());

        q.Close();
        q.Open();
        report();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(FolderContent(docs), QStringList{QFileInfo(opened[0]).fileName()});
        QFile::remove(opened[0]);
        opened.clear();
    }
}

} // namespace
