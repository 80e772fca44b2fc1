// The report engines end to end on the headless LibreOffice: small templates built through the office
// layer and stored on disk, the reports stored as the user gets them and read back.
#include "ReportData.h"

#include "office/uExcel.h"
#include "office/uWord.h"

#include "platform/office/Excel.h"
#include "platform/office/UnoOffice.h"
#include "platform/office/Word.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>

using namespace ortelan;
using namespace ortelan::test;

namespace {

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

TEST_F(LibreOfficeReport, WordTemplateGetsItsFieldAndTableRows)
{
    const QString path = m_dir.filePath(QStringLiteral("exam.doc"));
    {
        const WordApplication app(LibreOfficeBackend());
        const WordDocument doc = app.Documents().Add();
        app.Selection().TypeText(QStringLiteral("Группа: XXX"));
        doc.Bookmarks().Add(QStringLiteral("Group"), doc.Range(8, 11));
        app.Selection().TypeParagraph();
        const int end = doc.Range().End() - 1;
        const WordTable t = doc.Tables().Add(doc.Range(end, end), 2, 2);
        WordRange head = t.Cell(1, 1).Range();
        head.SetText(QStringLiteral("ФИО"));
        WordRange marker = t.Cell(2, 1).Range();
        marker.SetText(QStringLiteral("#OUTINFO=DATASET(1) FIELDS(FULL_NAME,E)"));
        doc.SaveAs(path);
        doc.Close();
    }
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

} // namespace
