// What the fake adds to the contract: its in-memory files and a crash that tests can cause.
#include "OfficeTestSupport.h"

namespace ortelan::office_test {
namespace {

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
    book.SaveAs("/no/such/folder/rep_stu.xls");
    EXPECT_TRUE(fake->HasFile("/no/such/folder/rep_stu.xls"));
    fake->CopyFile("/no/such/folder/rep_stu.xls", "/elsewhere/copy.xls");
    EXPECT_EQ(excel.Workbooks().Add("/elsewhere/copy.xls").WorkSheets(1).Cells(1, 1).Value().toString(), "шаблон");
    EXPECT_THROW(excel.Workbooks().Open("/etc/hostname"), OfficeError);
    EXPECT_THROW(WordApplication(fake).Documents().Open("/no/such/folder/rep_stu.xls"), OfficeError);
}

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

} // namespace
} // namespace ortelan::office_test
