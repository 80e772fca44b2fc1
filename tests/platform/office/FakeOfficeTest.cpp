// What the fake adds to the contract: its in-memory files, a crash that tests can cause, and documents
// as users make them (embedded objects).
#include "OfficeTestSupport.h"

#include <QBuffer>

namespace ortelan::office_test {
namespace {

// After SimulateCrash, a call on the selection throws with the crash message, and the handle to
// the old document throws too. The same application then adds a working document, whose text ends
// with the paragraph mark "\r".
TEST(FakeOffice, ACrashLosesTheOpenDocumentsAndTheNextDocumentWorks)
{
    auto fake = std::make_shared<FakeOffice>();
    WordApplication word(fake);
    WordDocument doc = word.Documents().Add();
    word.Selection().TypeText("до сбоя");
    fake->SimulateCrash();
    try {
        word.Selection().TypeText(" после");
        FAIL() << "a call after the crash must fail";
    } catch (const OfficeError& e) {
        EXPECT_TRUE(e.Message().contains("LibreOffice неожиданно завершил работу"));
    }
    EXPECT_THROW(doc.Range().SetText("x"), OfficeError);
    WordDocument fresh = word.Documents().Add();
    word.Selection().TypeText("снова");
    EXPECT_EQ(fresh.Range().Text(), "снова\r");
}

TEST(FakeOffice, FilesLiveInItsMemoryOnly)
{
    auto fake = std::make_shared<FakeOffice>();
    ExcelApplication excel(fake);
    ExcelWorkbook book = excel.Workbooks().Add();
    book.WorkSheets(1).Cells(1, 1).SetValue(QString("шаблон"));
    // The folder does not exist: saving succeeds because files live only in the fake's memory, and
    // HasFile and CopyFile work on that store.
    book.SaveAs("/no/such/folder/rep_stu.xls");
    EXPECT_TRUE(fake->HasFile("/no/such/folder/rep_stu.xls"));
    fake->CopyFile("/no/such/folder/rep_stu.xls", "/elsewhere/copy.xls");
    EXPECT_EQ(excel.Workbooks().Add("/elsewhere/copy.xls").WorkSheets(1).Cells(1, 1).Value().toString(), "шаблон");
    // A file that exists on disk but not in the fake's memory cannot be opened, and Word will not
    // open a file that was saved by Excel.
    EXPECT_THROW(excel.Workbooks().Open("/etc/hostname"), OfficeError);
    EXPECT_THROW(WordApplication(fake).Documents().Open("/no/such/folder/rep_stu.xls"), OfficeError);
}

// The document of the application that stays hidden is closed when that application goes, so
// StoryText throws; the document of the application made visible survives with empty text.
TEST(FakeOffice, DroppingAnApplicationClosesItsHiddenDocuments)
{
    auto fake = std::make_shared<FakeOffice>();
    DocumentId hidden = 0;
    DocumentId shown = 0;
    {
        WordApplication word(fake);
        hidden = word.Documents().Add().Id();
        WordApplication other(fake);
        shown = other.Documents().Add().Id();
        other.SetVisible(true);
    }
    EXPECT_THROW((void)fake->StoryText(WordStory{hidden, 0, 0, 0}), OfficeError);
    EXPECT_EQ(fake->StoryText(WordStory{shown, 0, 0, 0}), "");
}

TEST(FakeOffice, AnEmbeddedObjectCountsAsOneCharacterAndReadsAsThePictureShownForIt)
{
    // A question with a formula object, built the way an engine test would build the user's document.
    auto fake = std::make_shared<FakeOffice>();
    {
        WordApplication author(fake);
        WordDocument doc = author.Documents().Add();
        WordTable table = doc.Tables().Add(doc.Range(), 1, 2, 1, 0);
        table.Cell(1, 2).Range().SetText("Найдите X!");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        TestPicture(3).save(&buffer, "PNG");
        // The object takes the place of the X, the ninth character of the cell text. The reader
        // then sees Pic() there, and Characters().Item(9) holds exactly one inline shape whose
        // picture matches the PNG inserted here.
        fake->InsertObject(WordStory{doc.Id(), 1, 1, 2}, 8, 9, png, 30, 22.5);
        doc.SaveAs("/fake/формула.doc");
        // The author quits before the reader opens the file, so the test reads the document back
        // from the saved file.
        author.Quit();
    }
    WordApplication reader(fake);
    WordRange question = reader.Documents().Open("/fake/формула.doc").Tables().Item(1).Cell(1, 2).Range();
    EXPECT_EQ(question.Text(), "Найдите " + Pic() + "!" + CellEnd());
    ASSERT_EQ(question.Characters().Item(9).InlineShapes().Count(), 1);
    EXPECT_TRUE(SamePixels(TestPicture(3), question.Characters().Item(9).InlineShapes().Item(1).Picture()));
}

} // namespace
} // namespace ortelan::office_test
