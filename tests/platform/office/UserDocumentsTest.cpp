// Documents as users make them, on the headless LibreOffice: tables with merged cells written by hand,
// a form field beside such a table, a formula object in a cell; and what the user sees and keeps when
// the office fails or the program is killed.
#include "OfficeTestSupport.h"

#include "platform/system/Dialogs.h"
#include "platform/system/SysErrLog.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace ortelan::office_test {
namespace {

// RTF keeps to ASCII: every other character is written as \uN with a '?' for readers without Unicode.
QByteArray Rtf(const QString& text)
{
    QByteArray out;
    for (QChar ch : text) {
        if (ch.unicode() < 128)
            out += static_cast<char>(ch.unicode());
        else
            out += "\\u" + QByteArray::number(static_cast<short>(ch.unicode())) + "?";
    }
    return out;
}

QByteArray RtfRow(const QStringList& cells)
{
    QByteArray row = "\\trowd";
    const int width = 9000 / static_cast<int>(cells.size());
    for (int i = 1; i <= cells.size(); ++i)
        row += "\\cellx" + QByteArray::number(i * width);
    row += " \\pard\\intbl ";
    for (const QString& cell : cells)
        row += Rtf(cell) + "\\cell ";
    return row + "\\row\n";
}

// A Word text form field named `name` showing `shown`.
QByteArray RtfFormField(const QString& name, const QString& shown)
{
    return "{\\field{\\*\\fldinst{ FORMTEXT {\\*\\formfield{\\fftype0\\fftypetxt0{\\*\\ffname " + Rtf(name)
           + "}{\\*\\ffdeftext " + Rtf(shown) + "}}}}}{\\fldrslt{" + Rtf(shown) + "}}}";
}

class UserDocuments : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir m_dir;
};

class MergedTablesByHand : public UserDocuments, public ::testing::WithParamInterface<std::string> {};

// A curriculum table with a section row in the middle, a group list under a title row over the whole
// table, and form fields beside and inside them: written as RTF (each row with its own cells, as Word
// writes merged cells), then stored in the user's format and opened again.
TEST_P(MergedTablesByHand, EveryCellThatExistsIsReadAndFieldsAreFound)
{
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}\n\\pard " + Rtf("Учебный план") + "\\par\n"
                           + RtfRow({"Семестр", "Дисциплина", "Форма контроля"}) + RtfRow({"Первый семестр"})
                           + RtfRow({"1", "Физика", "Экзамен"}) + RtfRow({"Второй семестр"})
                           + RtfRow({"2", "Химия", "Зачёт"}) + "\\pard\\par\n" + RtfRow({"Список группы"})
                           + RtfRow({"ПИ-21", "Иванов Иван Иванович", "Москва"})
                           + "\\trowd\\cellx3000\\cellx6000\\cellx9000 \\pard\\intbl " + Rtf("ПИ-22") + "\\cell "
                           + RtfFormField("DisName", "YY") + "\\cell " + Rtf("Тверь") + "\\cell \\row\n\\pard "
                           + Rtf("Группа: ") + RtfFormField("GrName", "XX") + " end\\par\n}\n";
    WordApplication word = WordApplication::Create();
    WordDocument source = word.Documents().Open(WriteFile("plan.rtf", rtf));
    const QString path = Path("план." + QString::fromStdString(GetParam()));
    source.SaveAs(path);
    word.Quit();

    WordApplication reader = WordApplication::Create();
    WordDocument doc = reader.Documents().Open(path);
    ASSERT_EQ(doc.Tables().Count(), 2);
    WordTable plan = doc.Tables().Item(1);
    EXPECT_EQ(plan.Rows().Count(), 5);
    EXPECT_EQ(plan.Columns().Count(), 3);
    EXPECT_EQ(plan.Cell(2, 1).Range().Text(), "Первый семестр" + CellEnd());
    EXPECT_THROW((void)plan.Cell(2, 2), OfficeError);
    EXPECT_EQ(plan.Cell(3, 2).Range().Text(), "Физика" + CellEnd());
    EXPECT_EQ(plan.Cell(5, 3).Range().Text(), "Зачёт" + CellEnd());
    const QList<QStringList> rows = plan.CellTexts();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[3], QStringList{"Второй семестр" + CellEnd()});

    WordTable group = doc.Tables().Item(2);
    EXPECT_EQ(group.Rows().Count(), 3);
    EXPECT_EQ(group.Columns().Count(), 3); // the widest row, not the title row
    EXPECT_EQ(group.Cell(1, 1).Range().Text(), "Список группы" + CellEnd());
    EXPECT_THROW((void)group.Cell(1, 3), OfficeError);
    EXPECT_EQ(group.Cell(2, 2).Range().Text(), "Иванов Иван Иванович" + CellEnd());

    // The fields: one beside the tables, one inside the group list; found in any case of their names.
    EXPECT_TRUE(doc.Bookmarks().Exists("grname"));
    EXPECT_EQ(doc.FormFields().Item("GRNAME").Result(), "XX");
    ASSERT_TRUE(doc.Bookmarks().Exists("DISNAME"));
    doc.FormFields().Item("disname").SetResult("Физика");
    EXPECT_EQ(group.Cell(3, 2).Range().Text(), "Физика" + CellEnd());
    doc.FormFields().Item("grName").SetResult("ПИ-22");
    EXPECT_TRUE(doc.Range().Text().endsWith("Группа: ПИ-22 end\r"));
    reader.Quit();
}

INSTANTIATE_TEST_SUITE_P(Formats, MergedTablesByHand, ::testing::Values("doc", "docx"),
                         [](const auto& info) { return info.param; });

QByteArray PngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

quint32 Crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : data) {
        crc ^= static_cast<quint8>(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip archive of stored (uncompressed) files: enough for a Word document written by hand.
QByteArray Zip(const QList<std::pair<QByteArray, QByteArray>>& files)
{
    auto le = [](QByteArray& out, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    QByteArray archive;
    QByteArray directory;
    for (const auto& [name, data] : files) {
        const quint32 offset = archive.size();
        const quint32 crc = Crc32(data);
        for (QByteArray* out : {&archive, &directory}) {
            const bool central = out == &directory;
            le(*out, central ? 0x02014b50u : 0x04034b50u, 4);
            if (central)
                le(*out, 20, 2);
            le(*out, 20, 2);   // version needed
            le(*out, 0, 2);    // flags
            le(*out, 0, 2);    // stored
            le(*out, 0, 2);    // time
            le(*out, 0x21, 2); // 1 January 1980
            le(*out, crc, 4);
            le(*out, data.size(), 4);
            le(*out, data.size(), 4);
            le(*out, name.size(), 2);
            le(*out, 0, 2); // extra
            if (central) {
                le(*out, 0, 2); // comment
                le(*out, 0, 2); // disk
                le(*out, 0, 2); // internal attributes
                le(*out, 0, 4); // external attributes
                le(*out, offset, 4);
            }
            *out += name;
        }
        archive += data;
    }
    const quint32 start = archive.size();
    archive += directory;
    le(archive, 0x06054b50u, 4);
    le(archive, 0, 4);
    le(archive, files.size(), 2);
    le(archive, files.size(), 2);
    le(archive, directory.size(), 4);
    le(archive, start, 4);
    le(archive, 0, 2);
    return archive;
}

// An object in a question cell, as Word stores one in .docx (a formula made with an add-in, say): the
// object's data and the picture Word shows for it. It counts as one character and reads as that picture,
// so an import keeps it in the question.
class ObjectsByHand : public UserDocuments, public ::testing::WithParamInterface<std::string> {};

TEST_P(ObjectsByHand, AnObjectInACellComesInAsThePictureShownForIt)
{
    const QImage shown = TestPicture(3);
    const QByteArray types
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Default Extension=\"png\" ContentType=\"image/png\"/>"
          "<Default Extension=\"bin\" ContentType=\"application/vnd.openxmlformats-officedocument.oleObject\"/>"
          "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
          "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    const QByteArray packageRels
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    const QByteArray documentRels
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "image\" Target=\"media/image1.png\"/>"
          "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "oleObject\" Target=\"embeddings/oleObject1.bin\"/></Relationships>";
    const QByteArray document
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
          " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
          " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"><w:body>"
          "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"6000\"/></w:tblGrid><w:tr>"
          "<w:tc><w:p><w:r><w:t>1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t xml:space=\"preserve\">"
          + QString("Найдите ").toUtf8()
          + "</w:t></w:r><w:r><w:object w:dxaOrig=\"600\" w:dyaOrig=\"450\"><v:shape id=\"_x0000_i1025\""
            " type=\"#_x0000_t75\" style=\"width:30pt;height:22.5pt\" o:ole=\"\"><v:imagedata r:id=\"rId2\""
            " o:title=\"\"/></v:shape><o:OLEObject Type=\"Embed\" ProgID=\"" + QByteArray::fromStdString(GetParam()) + "\" ShapeID=\"_x0000_i1025\""
            " DrawAspect=\"Content\" ObjectID=\"_1700000001\" r:id=\"rId3\"/></w:object></w:r>"
            "<w:r><w:t>!</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/></w:body></w:document>";
    const QByteArray docx = Zip({{"[Content_Types].xml", types},
                                 {"_rels/.rels", packageRels},
                                 {"word/_rels/document.xml.rels", documentRels},
                                 {"word/document.xml", document},
                                 {"word/media/image1.png", PngOf(shown)},
                                 {"word/embeddings/oleObject1.bin", QByteArray(512, '\0')}});
    WordApplication word = WordApplication::Create();
    WordDocument doc = word.Documents().Open(WriteFile("formula.docx", docx));
    WordRange question = doc.Tables().Item(1).Cell(1, 2).Range();
    EXPECT_EQ(question.Text(), "Найдите " + Pic() + "!" + CellEnd());
    ASSERT_EQ(question.Characters().Item(9).InlineShapes().Count(), 1);
    EXPECT_TRUE(SamePixels(shown, question.Characters().Item(9).InlineShapes().Item(1).Picture()));
    word.Quit();
}

// An equation (ProgID "Equation.3") is turned into a LibreOffice Math object at load, so it needs
// LibreOffice Math installed; an object of a program the office does not have is kept as its picture.
INSTANTIATE_TEST_SUITE_P(ProgIds, ObjectsByHand, ::testing::Values("Package"),
                         [](const auto& info) { return info.param; });

// An embedded sheet with a formula set as a character, written as flat ODF: the office draws it itself.
TEST_F(UserDocuments, AnEmbeddedSheetInACellComesInAsThePictureTheOfficeShowsForIt)
{
    const QImage shown = TestPicture(3);
    const QByteArray fodt
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
          " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
          " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
          " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
          " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
          " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
          " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
          "<office:body><office:text><table:table table:name=\"Questions\">"
          "<table:table-column table:number-columns-repeated=\"2\"/><table:table-row>"
          "<table:table-cell office:value-type=\"string\"><text:p>1</text:p></table:table-cell>"
          "<table:table-cell office:value-type=\"string\"><text:p>"
          + QString("Найдите ").toUtf8()
          + "<draw:frame draw:name=\"Object1\" text:anchor-type=\"as-char\" svg:width=\"1.0583cm\""
            " svg:height=\"0.7938cm\"><draw:object><office:document office:version=\"1.3\""
            " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
            "<table:table table:name=\"S\"><table:table-row><table:table-cell table:formula=\"of:=1+1\""
            " office:value-type=\"float\" office:value=\"2\"><text:p>2</text:p></table:table-cell></table:table-row>"
            "</table:table></office:spreadsheet></office:body></office:document></draw:object><draw:image>"
            "<office:binary-data>"
          + PngOf(shown).toBase64()
          + "</office:binary-data></draw:image></draw:frame>!</text:p></table:table-cell></table:table-row>"
            "</table:table></office:text></office:body></office:document>\n";
    WordApplication word = WordApplication::Create();
    WordDocument doc = word.Documents().Open(WriteFile("object.fodt", fodt));
    WordRange question = doc.Tables().Item(1).Cell(1, 2).Range();
    EXPECT_EQ(question.Text(), "Найдите " + Pic() + "!" + CellEnd());
    ASSERT_EQ(question.Characters().Item(9).InlineShapes().Count(), 1);
    const QImage picture = question.Characters().Item(9).InlineShapes().Item(1).Picture();
    EXPECT_GT(picture.width(), 8);
    EXPECT_GT(picture.height(), 8);
    word.Quit();
}

TEST_F(UserDocuments, AnOfficeFailureReachesTheUserAsAShortSentenceAndItsTextGoesToTheLog)
{
    const QString log = Path("sys_err.log");
    SetSysErrLogPath(log);
    ScriptedDialogs dialogs;
    WordApplication word = WordApplication::Create();
    WordDocument doc = word.Documents().Add();
    word.Selection().TypeText("ведомость");
    try {
        // A file stands where the folder should be: the office refuses with its codes and paths.
        doc.SaveAs(WriteFile("не папка", "x") + "/ведомость.doc");
        FAIL() << "saving under a plain file must fail";
    } catch (const OfficeError& e) {
        Dialogs().ShowMessage("Ошибка при сохранении документа: " + e.Message());
        EXPECT_FALSE(e.Detail().isEmpty());
    }
    word.Quit();
    SetSysErrLogPath(QString());

    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "Ошибка при сохранении документа: Не удаётся сохранить файл «ведомость.doc».");
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(logged.contains("LibreOffice => Не удаётся сохранить файл «ведомость.doc».")) << logged.toStdString();
    EXPECT_GT(logged.size(), 120) << "the office's own text is kept in the log";
}

TEST_F(UserDocuments, HandedDocumentsGoToTheUsersFolderAndNeverOverwriteEachOther)
{
    WordApplication maker = WordApplication::Create();
    WordDocument original = maker.Documents().Add();
    maker.Selection().TypeText("шаблон");
    const QString templatePath = Path("rep_exsheet.doc");
    original.SaveAs(templatePath);
    maker.Quit();

    QStringList shown;
    for (int i = 0; i < 2; ++i) {
        WordApplication word = WordApplication::Create();
        WordDocument doc = word.Documents().Add(templatePath);
        word.Selection().TypeText(QString("ведомость %1 ").arg(i + 1));
        word.SetVisible(true);
        shown.append(word.ShownFile(doc));
    }
    ASSERT_EQ(shown.size(), 2);
    EXPECT_NE(shown[0], shown[1]);
    for (const QString& path : shown) {
        EXPECT_EQ(QFileInfo(path).absolutePath(), UserDocumentsFolder());
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("rep_exsheet")) << path.toStdString();
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
    WordApplication reader = WordApplication::Create();
    EXPECT_EQ(reader.Documents().Open(shown[0]).Range().Text(), "ведомость 1 шаблон\r");
    reader.Quit();
    for (const QString& path : shown)
        QFile::remove(path);
}

// ---- a killed program leaves no office behind

constexpr const char* kChildEnv = "ORTELAN_OFFICE_CHILD_FILE";

// Run only as the child of the test below: starts an office, tells its pid, and waits to be killed.
TEST(OfficeChildProgram, StartsAnOfficeAndWaitsToBeKilled)
{
    const QString file = qEnvironmentVariable(kChildEnv);
    if (file.isEmpty())
        GTEST_SKIP() << "started by KilledProgram.LeavesNoOfficeBehind only";
    StartLibreOffice();
    QFile out(file + ".part");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::number(LibreOfficePid()));
    out.close();
    ASSERT_TRUE(out.rename(file));
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Gone, or a zombie nobody reaped yet (it runs nothing any more).
bool ProcessGone(long long pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

// The office's pipe name, from its command line ("--accept=pipe,name=<name>;urp;...").
QString PipeOf(long long pid)
{
    QFile cmdline(QString("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& arg : cmdline.readAll().split('\0'))
        if (arg.startsWith("--accept=pipe,name="))
            return QString::fromLatin1(arg.mid(19).split(';').first());
    return {};
}

TEST(KilledProgram, LeavesNoOfficeBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pidFile = dir.filePath("office.pid");
    // The child runs this executable again with a profile of its own, so nothing here is shared.
    QList<QByteArray> env;
    for (char** e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("ORTELAN_OFFICE_PROFILE=") && !QByteArray(*e).startsWith(kChildEnv))
            env.append(*e);
    env.append(QByteArray(kChildEnv) + "=" + pidFile.toLocal8Bit());
    env.append("ORTELAN_OFFICE_PROFILE=" + dir.filePath("profile").toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    QByteArray self = "/proc/self/exe";
    QByteArray filter = "--gtest_filter=OfficeChildProgram.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.constData(), nullptr, nullptr, argv, envp.data()), 0);

    // A first start on a new profile takes seconds; the bound is only there so that a broken child
    // cannot hang the suite.
    for (int i = 0; i < 1200 && !QFileInfo::exists(pidFile); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the child ended before it started an office";
    }
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const long long office = file.readAll().toLongLong();
    ASSERT_GT(office, 0);
    ASSERT_FALSE(ProcessGone(office));
    const QString pipe = PipeOf(office);
    ASSERT_FALSE(pipe.isEmpty());

    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    for (int i = 0; i < 500 && !ProcessGone(office); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ProcessGone(office)) << "the office " << office << " outlived its killed program";
    if (!ProcessGone(office))
        kill(static_cast<pid_t>(office), SIGKILL);

    // The dead office's pipe file is cleaned by the next start of an office.
    StopLibreOffice();
    StartLibreOffice();
    EXPECT_FALSE(QFileInfo::exists(QString("/tmp/OSL_PIPE_%1_%2").arg(getuid()).arg(pipe)));
}

} // namespace
} // namespace ortelan::office_test
