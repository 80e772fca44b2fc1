// One table of contract cases, run against the in-memory fake and against LibreOffice: code tested on
// the fake behaves the same on the real office.
#include "OfficeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace ortelan::office_test {
namespace {

// Parameterised fixture: each test runs once per backend, with a fresh temporary folder, one
// backend, and a Word and an Excel application built on that same backend pointer.
class OfficeContract : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Only the parameter "fake" selects FakeOffice; any other value goes to
        // LibreOfficeBackend(). The explicit shared_ptr<OfficeBackend> gives both arms of the
        // conditional the same type.
        m_backend = GetParam() == "fake" ? std::shared_ptr<OfficeBackend>(std::make_shared<FakeOffice>())
                                         : LibreOfficeBackend();
        // The applications sit in optionals so they can be constructed only after the backend is
        // chosen, since each takes the backend in its constructor.
        m_word.emplace(m_backend);
        m_excel.emplace(m_backend);
    }

    // Runs after every test. MisuseGivesOfficeErrors quits Word itself first, so in that test
    // Word's Quit is called twice.
    void TearDown() override
    {
        m_word->Quit();
        m_excel->Quit();
    }

    // Every file a test saves goes inside m_dir, so nothing is written outside the per-test
    // temporary folder.
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // The first table of the test document as the test export writes it.
    WordDocument TestDocument()
    {
        WordDocument doc = m_word->Documents().Add();
        auto selection = m_word->Selection();
        selection.TypeText("Параметры теста");
        selection.TypeParagraph();
        selection.EndKey(6);
        const int end = doc.Range().End();
        // The contract tests read this back as 3 rows and 2 columns.
        WordTable table = doc.Tables().Add(doc.Range(end - 1, end - 1), 3, 2, 1, 0);
        // Widths read back within half a unit in
        // TablesComeInDocumentOrderWithRowsColumnsAndWidths.
        table.Columns().Item(1).SetWidth(260);
        table.Columns().Item(2).SetWidth(300);
        // Only row 1 gets text. Rows 2 and 3 stay empty, which tests see as a bare CellEnd().
        table.Cell(1, 1).Range().SetText("Заголовок теста");
        table.Cell(1, 2).Range().SetText("Физика");
        // After the table, the selection ends up at the document's end. The next typing therefore
        // follows the table, as the expected text in
        // TablesComeInDocumentOrderWithRowsColumnsAndWidths shows.
        selection.EndKey(6);
        selection.TypeParagraph();
        return doc;
    }

    // Removed with the fixture at the end of each test, together with everything Path() put in it.
    QTemporaryDir m_dir;
    std::shared_ptr<OfficeBackend> m_backend;
    std::optional<WordApplication> m_word;
    // Kept for the whole test; a few tests also open a second WordApplication on the same backend.
    std::optional<ExcelApplication> m_excel;
};

// ---- Word

TEST_P(OfficeContract, TypingBuildsParagraphsAtTheEndOfTheDocument)
{
    // A new document holds only its final paragraph mark: text "\r", End 1.
    WordDocument doc = m_word->Documents().Add();
    EXPECT_EQ(doc.Range().Text(), "\r");
    EXPECT_EQ(doc.Range().End(), 1);
    auto selection = m_word->Selection();
    selection.TypeText("Вопросы");
    // TypeParagraph inserts a "\r" before the final mark. Two typed lines therefore give exactly
    // two paragraphs, not a third empty one.
    selection.TypeParagraph();
    selection.TypeText("теста");
    EXPECT_EQ(doc.Range().Text(), "Вопросы\rтеста\r");
    EXPECT_EQ(doc.Paragraphs().Count(), 2);
    EXPECT_EQ(doc.Paragraphs().Item(2).Range().Text(), "теста\r");
    // Positions count characters from 0. Range(0, 7) covers the seven letters of "Вопросы" and not
    // its "\r".
    EXPECT_EQ(doc.Range(0, 7).Text(), "Вопросы");
}

TEST_P(OfficeContract, TablesComeInDocumentOrderWithRowsColumnsAndWidths)
{
    WordDocument doc = TestDocument();
    auto selection = m_word->Selection();
    selection.TypeText("Вопросы теста");
    selection.TypeParagraph();
    selection.EndKey(6);
    const int end = doc.Range().End();
    // Second table, 2 rows by 3 columns, placed after "Вопросы теста" the same way TestDocument
    // places its table.
    WordTable second = doc.Tables().Add(doc.Range(end - 1, end - 1), 2, 3, 1, 0);
    second.Cell(1, 2).Range().SetText("Вопрос");

    // Tables are numbered from 1 in document order, so Item(1) is TestDocument's table.
    ASSERT_EQ(doc.Tables().Count(), 2);
    WordTable first = doc.Tables().Item(1);
    EXPECT_EQ(first.Rows().Count(), 3);
    EXPECT_EQ(first.Columns().Count(), 2);
    EXPECT_NEAR(first.Columns().Item(1).Width(), 260, 0.5);
    EXPECT_NEAR(first.Columns().Item(2).Width(), 300, 0.5);
    // Each cell's range ends with the CellEnd() mark; an empty cell is that mark alone.
    EXPECT_EQ(first.Cell(1, 2).Range().Text(), "Физика" + CellEnd());
    EXPECT_EQ(first.Cell(2, 2).Range().Text(), CellEnd());
    EXPECT_EQ(doc.Tables().Item(2).Cell(1, 2).Range().Text(), "Вопрос" + CellEnd());
    EXPECT_EQ(doc.Tables().Item(2).Columns().Count(), 3);
    // Whole-document text: title and its "\r", then each cell's text followed by its own
    // CellEnd().
    EXPECT_TRUE(doc.Range().Text().startsWith("Параметры теста\rЗаголовок теста" + CellEnd() + "Физика" + CellEnd()));
    // Row 1: an empty cell, "Вопрос", an empty cell, the row's end; row 2: three empty cells and its end.
    EXPECT_TRUE(doc.Range().Text().endsWith("Вопросы теста\r" + CellEnd() + "Вопрос" + CellEnd().repeated(7) + "\r"));

    // Appends a fourth row with empty cells; CellTexts then returns one list per row, four in all.
    first.Rows().Add();
    EXPECT_EQ(first.Rows().Count(), 4);
    EXPECT_EQ(first.Cell(4, 1).Range().Text(), CellEnd());
    const QList<QStringList> texts = first.CellTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0][0], "Заголовок теста" + CellEnd());
}

// Word's model of a table with merged cells: each row has the cells it has, Columns.Count is the widest
// row, and a cell that a row does not have fails alone. A title row over the whole table and a section
// row in the middle are how users write curriculum tables and group lists.
TEST_P(OfficeContract, MergedCellsFollowWordsModelOfATable)
{
    // Empty document, so the table is added on its whole range.
    WordDocument doc = m_word->Documents().Add();
    WordTable table = doc.Tables().Add(doc.Range(), 4, 3, 1, 0);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c)
            table.Cell(r, c).Range().SetText(QString("%1.%2").arg(r).arg(c));
    // Merging across row 1 joins the three texts with "\r" under one CellEnd(); row 3 is merged
    // the same way.
    table.Cell(1, 1).Merge(table.Cell(1, 3));
    table.Cell(3, 1).Merge(table.Cell(3, 3));

    EXPECT_EQ(table.Rows().Count(), 4);
    EXPECT_EQ(table.Columns().Count(), 3);
    EXPECT_EQ(table.Cell(1, 1).Range().Text(), "1.1\r1.2\r1.3" + CellEnd());
    // Row 1 now has only cell 1, so asking for its column 2 throws, while the unmerged row 2 still
    // has cell (2, 3).
    EXPECT_THROW((void)table.Cell(1, 2), OfficeError);
    EXPECT_THROW((void)table.Cell(3, 2), OfficeError);
    EXPECT_EQ(table.Cell(2, 3).Range().Text(), "2.3" + CellEnd());
    EXPECT_EQ(table.Cell(3, 1).Range().Text(), "3.1\r3.2\r3.3" + CellEnd());
    EXPECT_EQ(table.Cell(4, 3).Range().Text(), "4.3" + CellEnd());
    const QList<QStringList> texts = table.CellTexts();
    ASSERT_EQ(texts.size(), 4);
    // Row sizes follow the merges: 1, 3, 1 and 3 cells.
    EXPECT_EQ(texts[0].size(), 1);
    EXPECT_EQ(texts[1].size(), 3);
    EXPECT_EQ(texts[2].size(), 1);
    EXPECT_EQ(texts[3], QStringList({"4.1" + CellEnd(), "4.2" + CellEnd(), "4.3" + CellEnd()}));
    // Each row's cells are followed by one extra CellEnd() for the row's end, then the document's
    // final "\r".
    EXPECT_EQ(doc.Range().Text(), "1.1\r1.2\r1.3" + CellEnd() + CellEnd() + "2.1" + CellEnd() + "2.2" + CellEnd() + "2.3"
                                      + CellEnd() + CellEnd() + "3.1\r3.2\r3.3" + CellEnd() + CellEnd() + "4.1" + CellEnd()
                                      + "4.2" + CellEnd() + "4.3" + CellEnd() + CellEnd() + "\r");
    // Word has no column widths for such a table either.
    EXPECT_THROW((void)table.Columns().Item(1).Width(), OfficeError);
    // A merge spanning rows 1 and 2 is refused with OfficeError.
    EXPECT_THROW(table.Cell(1, 1).Merge(table.Cell(2, 1)), OfficeError);

    // A new row is shaped like the last one; a merged last row gives a merged new row.
    table.Rows().Add();
    // Row 5 copies row 4, which has 3 cells, so Cell(5, 3) exists.
    EXPECT_EQ(table.Rows().Count(), 5);
    table.Cell(5, 3).Range().SetText("5.3");
    EXPECT_EQ(table.Cell(5, 3).Range().Text(), "5.3" + CellEnd());
    table.Cell(5, 1).Merge(table.Cell(5, 3));
    table.Rows().Add();
    // Index 5 is row 6, added after row 5 was merged into one cell.
    EXPECT_EQ(table.CellTexts()[5].size(), 1);
    EXPECT_THROW((void)table.Cell(6, 2), OfficeError);
}

TEST_P(OfficeContract, FieldsAreFoundInADocumentWithMergedCellsWhateverTheCaseOfTheirNames)
{
    WordDocument doc = m_word->Documents().Add();
    // "Группа: " is 8 characters, so Range(8, 10) below covers exactly "XX".
    m_word->Selection().TypeText("Группа: XX");
    m_word->Selection().TypeParagraph();
    doc.Bookmarks().Add("GrName", doc.Range(8, 10));
    const int end = doc.Range().End();
    WordTable table = doc.Tables().Add(doc.Range(end - 1, end - 1), 3, 3, 1, 0);
    table.Cell(1, 1).Merge(table.Cell(1, 3));
    table.Cell(3, 2).Range().SetText("YY");
    // The bookmark covers only the first "Y" of cell (3, 2), inside a table with a merged row.
    doc.Bookmarks().Add("DisName", table.Cell(3, 2).Range().Characters().Item(1));

    // Lookup ignores case, in Bookmarks().Exists and FormFields().Item alike.
    for (const QString name : {"GrName", "grname", "GRNAME"}) {
        EXPECT_TRUE(doc.Bookmarks().Exists(name)) << name.toStdString();
        EXPECT_EQ(doc.FormFields().Item(name).Result(), "XX") << name.toStdString();
    }
    EXPECT_TRUE(doc.Bookmarks().Exists("disname"));
    // SetResult replaces only the bookmarked character: "YY" becomes "ФизикаY".
    doc.FormFields().Item("DISNAME").SetResult("Физика");
    EXPECT_EQ(table.Cell(3, 2).Range().Text(), "ФизикаY" + CellEnd());
    // A shorter name is not a match; no prefix lookup.
    EXPECT_FALSE(doc.Bookmarks().Exists("GrNam"));
}

TEST_P(OfficeContract, AnswerParagraphsAreWrittenTheWayTheExportWritesThem)
{
    WordDocument doc = m_word->Documents().Add();
    WordTable table = doc.Tables().Add(doc.Range(), 2, 3, 1, 0);
    // Cell (2, 3) starts empty; answers go in as numbered paragraphs of its range.
    WordRange cell = table.Cell(2, 3).Range();
    const QStringList answers = {"+Ом", "Вольт", "Ампер"};
    for (int i = 0; i < answers.size(); ++i) {
        // The checks below require three paragraphs in the end, the last closed by the cell's mark
        // rather than "\r".
        cell.Paragraphs().Add();
        cell.Paragraphs().Item(i + 1).Range().SetText(answers[i]);
    }
    EXPECT_EQ(cell.Text(), "+Ом\rВольт\rАмпер" + CellEnd());
    EXPECT_EQ(cell.Paragraphs().Count(), 3);
    EXPECT_EQ(cell.Paragraphs().Item(2).Range().Text(), "Вольт\r");
    EXPECT_EQ(cell.Paragraphs().Item(3).Range().Text(), "Ампер" + CellEnd());
    // 3 + 1 + 5 + 1 + 5 = 15 for "+Ом", "\r", "Вольт", "\r", "Ампер".
    EXPECT_EQ(cell.Characters().Count(), 16); // 15 characters and the end-of-cell mark
    // Characters are numbered from 1: item 2 is the "О" of "+Ом".
    EXPECT_EQ(cell.Characters().Item(2).Text(), "О");
}

TEST_P(OfficeContract, PictureReplacesOneCharacterOfACellAndReadsBackItsPixels)
{
    WordDocument doc = m_word->Documents().Add();
    WordTable table = doc.Tables().Add(doc.Range(), 1, 2, 1, 0);
    WordRange cell = table.Cell(1, 2).Range();
    // "схема " is 6 characters, so character 7 is the "X".
    cell.SetText("схема X цепи");
    cell.Characters().Item(7).PastePicture(TestPicture());
    // The picture takes the place of that one character and appears in the text as Pic().
    EXPECT_EQ(cell.Text(), "схема " + Pic() + " цепи" + CellEnd());
    ASSERT_EQ(cell.InlineShapes().Count(), 1);
    EXPECT_EQ(cell.Characters().Item(6).InlineShapes().Count(), 0);
    EXPECT_EQ(cell.Characters().Item(7).InlineShapes().Count(), 1);
    // Start is a 0-based position (6), while Characters().Item is 1-based (7) for the same spot.
    EXPECT_EQ(cell.InlineShapes().Item(1).Range().Start(), 6);
    EXPECT_TRUE(SamePixels(TestPicture(), cell.InlineShapes().Item(1).Picture()));
}

TEST_P(OfficeContract, PicturesArePastedIntoNewParagraphsAtTheEnd)
{
    // The test view's export: the title over the whole document, then one paragraph per question.
    WordDocument doc = m_word->Documents().Add();
    // The title picture goes onto the whole range of the empty document, before its final mark.
    doc.Range().PastePicture(TestPicture(0));
    // An empty paragraph after the title, seen as the "\r\r" in the expected text.
    doc.Paragraphs().Add();
    for (int q = 1; q <= 2; ++q) {
        doc.Paragraphs().Add();
        // Each question adds a paragraph and pastes into the last one, so pictures stay in order.
        doc.Paragraphs().Item(doc.Paragraphs().Count()).Range().PastePicture(TestPicture(q));
    }
    EXPECT_EQ(doc.Range().Text(), Pic() + "\r\r" + Pic() + "\r" + Pic() + "\r");
    // doc.Shapes() also counts these inline pictures: 3, the same as InlineShapes.
    EXPECT_EQ(doc.Shapes().Count(), 3);
    ASSERT_EQ(doc.Range().InlineShapes().Count(), 3);
    // Item(3) is the last pasted, TestPicture(2), since inline shapes come in document order.
    EXPECT_TRUE(SamePixels(TestPicture(2), doc.Range().InlineShapes().Item(3).Picture()));
}

TEST_P(OfficeContract, FontColourOfARangeIsWordsBgrValue)
{
    WordDocument doc = m_word->Documents().Add();
    WordTable table = doc.Tables().Add(doc.Range(), 1, 1, 1, 0);
    WordRange cell = table.Cell(1, 1).Range();
    cell.SetText("Химия");
    // Text that was never coloured reports kWordAutomaticColor rather than a concrete colour.
    EXPECT_EQ(cell.Font().Color(), kWordAutomaticColor);
    cell.Font().SetColor(255);
    EXPECT_EQ(cell.Font().Color(), 255);
    // Colour set on the whole cell reaches its last letter, character 5 of "Химия".
    EXPECT_EQ(cell.Characters().Item(5).Font().Color(), 255);
    cell.Characters().Item(1).Font().SetColor(0xFF0000); // blue in Word's order
    EXPECT_EQ(cell.Characters().Item(1).Font().Color(), 0xFF0000);
    // Recolouring character 1 leaves its neighbours at 255.
    EXPECT_EQ(cell.Characters().Item(2).Font().Color(), 255);
}

TEST_P(OfficeContract, FormFieldsAreFilledByName)
{
    WordDocument doc = m_word->Documents().Add();
    m_word->Selection().TypeText("Группа: XX, дисциплина.");
    doc.Bookmarks().Add("GrName", doc.Range(8, 10));
    EXPECT_TRUE(doc.Bookmarks().Exists("GrName"));
    EXPECT_FALSE(doc.Bookmarks().Exists("DisName"));
    EXPECT_EQ(doc.FormFields().Item("GrName").Result(), "XX");
    // A result longer than the bookmarked "XX" pushes the rest of the text along, as the
    // whole-text check shows.
    doc.FormFields().Item("GrName").SetResult("ПИ-21");
    EXPECT_EQ(doc.FormFields().Item("GrName").Result(), "ПИ-21");
    EXPECT_EQ(doc.Range().Text(), "Группа: ПИ-21, дисциплина.\r");
    doc.FormFields().SetShaded(false);
    EXPECT_FALSE(doc.FormFields().Shaded());
    // An unknown name makes Item throw, while Bookmarks().Exists just returns false.
    EXPECT_THROW((void)doc.FormFields().Item("DisName"), OfficeError);
}

TEST_P(OfficeContract, TheLastShapeIsSizedWrappedAndSentBehindText)
{
    WordDocument doc = m_word->Documents().Add();
    WordTable table = doc.Tables().Add(doc.Range(), 1, 1, 1, 0);
    table.Cell(1, 1).Range().PastePicture(TestPicture(1));
    WordShapes shapes = doc.Shapes();
    ASSERT_EQ(shapes.Count(), 1);
    WordShape last = shapes.Item(shapes.Count());
    // Points are pixels × 72 / 96: 40 → 30 and 30 → 22.5.
    EXPECT_NEAR(last.Width(), 30, 0.5); // 40 x 30 pixels at 96 dpi
    EXPECT_NEAR(last.Height(), 22.5, 0.5);
    // The picture of a data field shrunk to fit keeps its proportions.
    last.SetWidth(last.Width() * 0.29);
    EXPECT_NEAR(last.Width(), 8.7, 0.5);
    EXPECT_NEAR(last.Height(), 6.5, 0.5);
    last.WrapFormat().SetType(0);
    EXPECT_EQ(last.WrapFormat().Type(), 0);
    last.ZOrder(5);
    // The test expects ZOrder(5) to leave the shape behind the text.
    EXPECT_TRUE(last.BehindText());
}

TEST_P(OfficeContract, DocumentsSaveReopenAndCloseUnsaved)
{
    WordDocument doc = TestDocument();
    const QString path = Path("тест.docx");
    doc.SaveAs(path);
    // Changed after SaveAs, then closed with DoNotSave, so the file must still hold "Физика".
    doc.Tables().Item(1).Cell(1, 2).Range().SetText("изменено");
    doc.Close(WordSaveChanges::DoNotSave);
    EXPECT_EQ(m_word->Documents().Count(), 0);
    // With no document open there is no active document, and asking for one throws.
    EXPECT_THROW((void)m_word->ActiveDocument(), OfficeError);

    WordDocument again = m_word->Documents().Open(path);
    EXPECT_EQ(again.Tables().Item(1).Cell(1, 2).Range().Text(), "Физика" + CellEnd());
    again.Tables().Item(1).Cell(2, 2).Range().SetText("10");
    // Save writes back to the path the document was opened from, as the reopened "10" shows.
    again.Save();
    again.Close();
    EXPECT_EQ(m_word->Documents().Open(path).Tables().Item(1).Cell(2, 2).Range().Text(), "10" + CellEnd());
}

TEST_P(OfficeContract, ATemplateMakesANewDocumentAndStaysUntouched)
{
    WordDocument original = TestDocument();
    const QString path = Path("шаблон.doc");
    original.SaveAs(path);
    original.Close();
    // Add with a path creates a new document from that file rather than opening it.
    WordDocument fromTemplate = m_word->Documents().Add(path);
    EXPECT_EQ(fromTemplate.Tables().Count(), 1);
    fromTemplate.Tables().Item(1).Cell(1, 2).Range().SetText("Отчёт");
    EXPECT_THROW(fromTemplate.Save(), OfficeError); // a template's copy has no file of its own
    fromTemplate.Close();
    // The template file keeps its original text after its copy was edited and closed.
    EXPECT_EQ(m_word->Documents().Open(path).Tables().Item(1).Cell(1, 2).Range().Text(), "Физика" + CellEnd());
}

TEST_P(OfficeContract, VisibleHandsTheStoredDocumentToTheDesktop)
{
    WordDocument doc = TestDocument();
    // OpenedUrls records each file handed to the desktop; SetVisible must add exactly one.
    const int before = OpenedUrls().size();
    m_word->SetVisible(true);
    ASSERT_EQ(OpenedUrls().size(), before + 1);
    EXPECT_EQ(OpenedUrls().last().toLocalFile(), m_word->ShownFile(doc));
    // In the user's own documents folder, where a plain Save keeps it.
    EXPECT_TRUE(m_word->ShownFile(doc).startsWith(UserDocumentsFolder() + "/")) << m_word->ShownFile(doc).toStdString();
    // Reading it afterwards (the question accepted back from Word) still works.
    EXPECT_EQ(m_word->ActiveDocument().Tables().Item(1).Cell(1, 2).Range().Text(), "Физика" + CellEnd());
}

// A document handed to the user is their file from then on: each Reload reads it as they saved it
// last; a file that is no document any more is refused, until they put it back.
TEST_P(OfficeContract, AHandedDocumentIsReadAgainAsTheUserSavedIt)
{
    WordDocument doc = TestDocument();
    m_word->SetVisible(true);
    const QString shown = m_word->ShownFile(doc);
    // Reads the first table's cell (1, 2) from the handed document each time it is called.
    const auto name = [&] { return doc.Tables().Item(1).Cell(1, 2).Range().Text(); };
    EXPECT_EQ(name(), "Физика" + CellEnd());
    for (const QString& typed : {QString("Химия"), QString("Химия и физика")}) {
        // A second application on the same backend plays the user: it opens the shown file, edits,
        // saves and quits before the program reloads.
        WordApplication user(m_backend);
        WordDocument edited = user.Documents().Open(shown);
        edited.Tables().Item(1).Cell(1, 2).Range().SetText(typed);
        edited.Save();
        user.Quit();
        doc.Reload();
        EXPECT_EQ(name(), typed + CellEnd());
    }

    const QString aside = Path("копия.docx");
    // The fake keeps its files itself, so it is damaged and restored through FakeOffice calls; the
    // real office gets real bytes on disk.
    auto* fake = dynamic_cast<FakeOffice*>(m_backend.get());
    if (fake) {
        fake->CopyFile(shown, aside);
        fake->PutDamagedFile(shown);
    } else {
        // The copy is taken after both saves, so it holds "Химия и физика".
        ASSERT_TRUE(QFile::copy(shown, aside));
        QFile damaged(shown);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("PK\3\4 не документ");
    }
    // Reload must fail with the BadFile failure kind; reaching FAIL() means the damaged file was
    // accepted.
    try {
        doc.Reload();
        FAIL() << "a file that is no document cannot be read";
    } catch (const OfficeError& e) {
        EXPECT_EQ(e.Failure(), OfficeFailure::BadFile) << e.Message().toStdString();
    }
    if (fake) {
        fake->CopyFile(aside, shown);
    } else {
        // QFile::copy does not overwrite an existing file, so the damaged one is removed first.
        ASSERT_TRUE(QFile::remove(shown));
        ASSERT_TRUE(QFile::copy(aside, shown));
    }
    // Once the file is back, Reload works again and sees the last saved text.
    doc.Reload();
    EXPECT_EQ(name(), "Химия и физика" + CellEnd());
}

TEST_P(OfficeContract, MisuseGivesOfficeErrors)
{
    WordDocument doc = TestDocument();
    // TestDocument has one table of 3 rows by 2 columns, so table 2, row 4 and column 3 are each
    // out of range.
    EXPECT_THROW((void)doc.Tables().Item(2), OfficeError);
    EXPECT_THROW((void)doc.Tables().Item(1).Cell(4, 1).Range(), OfficeError);
    EXPECT_THROW((void)doc.Tables().Item(1).Columns().Item(3), OfficeError);
    EXPECT_THROW((void)doc.Range(0, 10000), OfficeError);
    EXPECT_THROW((void)m_word->Documents().Open(Path("нет такого.doc")), OfficeError);
    EXPECT_THROW(doc.SaveAs(Path("файл.txt")), OfficeError);
    // The test expects EndKey(5) to throw, while TestDocument calls EndKey(6) without error.
    EXPECT_THROW(m_word->Selection().EndKey(5), OfficeError);
    // A copy of the handle is still usable as a value after Quit, but any call through it throws.
    WordDocument closed = doc;
    m_word->Quit();
    EXPECT_THROW((void)closed.Tables().Count(), OfficeError);
}

// ---- Excel

TEST_P(OfficeContract, CellValuesAreTextsOrNumbersAndTextsNeverBecomeFormulas)
{
    // Workbooks and sheets are numbered from 1.
    ExcelWorksheet sheet = m_excel->Workbooks().Add().WorkSheets(1);
    // A string starting with "=" is stored as text: Value and Text both give it back unchanged.
    sheet.Cells(1, 1).SetValue("=1+1");
    // An int comes back as a number, read here as a double, with Text "42".
    sheet.Cells(1, 2).SetValue(42);
    sheet.Cells(1, 3).SetValue(QString("Иванов И. И."));
    sheet.Cells(1, 4).SetValue(2.5);
    EXPECT_EQ(sheet.Cells(1, 1).Value(), QVariant("=1+1"));
    EXPECT_EQ(sheet.Cells(1, 1).Text(), "=1+1");
    EXPECT_EQ(sheet.Cells(1, 2).Value().toDouble(), 42.0);
    EXPECT_EQ(sheet.Cells(1, 2).Text(), "42");
    EXPECT_EQ(sheet.Cells(1, 3).Value().toString(), "Иванов И. И.");
    // A cell never written has an invalid QVariant; writing an invalid QVariant clears a cell the
    // same way.
    EXPECT_FALSE(sheet.Cells(1, 5).Value().isValid());
    sheet.Cells(1, 2).SetValue(QVariant());
    EXPECT_FALSE(sheet.Cells(1, 2).Value().isValid());
}

TEST_P(OfficeContract, BlocksAreReadAndWrittenInOneCall)
{
    ExcelWorksheet sheet = m_excel->Workbooks().Add().WorkSheets(1);
    // Two rows of three values written from B2 fill B2:D3; the QVariant() in the block leaves D3
    // empty.
    const QList<QVariantList> block = {{"№", "ФИО", 5.0}, {1.0, "=A1", QVariant()}};
    sheet.Range("B2").SetValues(block);
    const QList<QVariantList> back = sheet.Range("B2:D3").Values();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0][0].toString(), "№");
    EXPECT_EQ(back[0][2].toDouble(), 5.0);
    EXPECT_EQ(back[1][1].toString(), "=A1");
    EXPECT_FALSE(back[1][2].isValid());
    // Range with two corner addresses spans C2 to C3, two rows.
    EXPECT_EQ(sheet.Range("C2", "C3").Values().size(), 2);
    // Cells (2, 2) to (3, 4) equal B2:D3, so row 1, column 0 is B3, holding 1.0.
    EXPECT_EQ(sheet.Range(sheet.Cells(2, 2), sheet.Cells(3, 4)).Values()[1][0].toDouble(), 1.0);
    // A truncated address and one with the row before the column both throw.
    EXPECT_THROW((void)sheet.Range("B2:"), OfficeError);
    EXPECT_THROW((void)sheet.Range("2B"), OfficeError);
}

TEST_P(OfficeContract, WholeRowsAndColumnsAreInsertedAndDeleted)
{
    ExcelWorkbook book = m_excel->Workbooks().Add();
    ExcelWorksheet sheet = book.WorkSheets(1);
    sheet.Range("A1").SetValues({{"a1", "b1"}, {"a2", "b2"}, {"a3", "b3"}});
    // Rows become a1, empty, a2, a3: the inserted row pushes a2 down to row 3.
    sheet.Cells(2, 1).EntireRow().Insert(1);
    EXPECT_FALSE(sheet.Cells(2, 1).Value().isValid());
    EXPECT_EQ(sheet.Cells(3, 1).Value().toString(), "a2");
    // Deleting row 1 leaves empty, a2, a3, so A1 is empty and b2 sits at (2, 2).
    sheet.Cells(1, 1).EntireRow().Delete();
    EXPECT_FALSE(sheet.Cells(1, 1).Value().isValid());
    EXPECT_EQ(sheet.Cells(2, 2).Value().toString(), "b2");
    // The control column goes, the report moves one to the left.
    m_excel->Columns(1).Delete();
    EXPECT_EQ(sheet.Cells(2, 1).Value().toString(), "b2");
    // A column inserted at A pushes b2 back to column B.
    sheet.Columns("A:A").EntireColumn().Insert();
    EXPECT_EQ(sheet.Cells(2, 2).Value().toString(), "b2");
}

TEST_P(OfficeContract, CopyingRowsCarriesValuesFormatsAndHeights)
{
    ExcelWorksheet sheet = m_excel->Workbooks().Add().WorkSheets(1);
    // Strings with brackets and angle brackets are written as plain values and copied unchanged.
    sheet.Range("A1").SetValues({{"<OutTbl>", "{B}[name]"}, {"итог", 3.0}});
    sheet.Rows(2).SetRowHeight(30);
    sheet.Cells(2, 2).SetHorizontalAlignment(xlCenter);
    // Copying rows 1–2 to rows 5–6 carries row 2's height and alignment to row 6 along with the
    // values.
    sheet.Range("A1:IV2").Copy(sheet.Range("A5:IV6"));
    EXPECT_EQ(sheet.Cells(5, 2).Value().toString(), "{B}[name]");
    EXPECT_EQ(sheet.Cells(6, 2).Value().toDouble(), 3.0);
    EXPECT_EQ(sheet.Cells(6, 2).HorizontalAlignment(), xlCenter);
    EXPECT_NEAR(sheet.Rows(6).RowHeight(), 30, 0.3);
    // A whole-row copy by "2:2" does the same for row 9.
    sheet.Rows("2:2").Copy(sheet.Rows("9:9"));
    EXPECT_NEAR(sheet.Rows("9:9").RowHeight(), 30, 0.3);
    EXPECT_EQ(sheet.Cells(9, 1).Value().toString(), "итог");
}

TEST_P(OfficeContract, SelectionMergesAndFormatsCells)
{
    ExcelWorksheet sheet = m_excel->Workbooks().Add().WorkSheets(1);
    sheet.Columns("A:A").SetColumnWidth(38);
    sheet.Rows("4:4").SetRowHeight(200);
    sheet.Range("A3:A4").Select();
    // Selection() returns what Select() chose, here A3:A4, so the merge and alignment apply to it.
    m_excel->Selection().SetMergeCells(true);
    m_excel->Selection().SetVerticalAlignment(xlCenter);
    // Merging keeps the column width and row height set before it.
    EXPECT_NEAR(sheet.Columns("A:A").ColumnWidth(), 38, 0.1);
    EXPECT_NEAR(sheet.Rows("4:4").RowHeight(), 200, 0.3);
    EXPECT_TRUE(sheet.Range("A3:A4").MergeCells());
    EXPECT_FALSE(sheet.Range("B3:B4").MergeCells());
    EXPECT_EQ(sheet.Range("A3").VerticalAlignment(), xlCenter);

    // A single cell now replaces the merged range as the selection.
    sheet.Cells(4, 2).Select();
    ExcelRange selected = m_excel->Selection();
    selected.SetHorizontalAlignment(xlCenter);
    selected.SetVerticalAlignment(xlBottom);
    selected.SetWrapText(true);
    selected.SetOrientation(90);
    EXPECT_EQ(sheet.Cells(4, 2).HorizontalAlignment(), xlCenter);
    EXPECT_EQ(sheet.Cells(4, 2).VerticalAlignment(), xlBottom);
    EXPECT_TRUE(sheet.Cells(4, 2).WrapText());
    EXPECT_EQ(sheet.Cells(4, 2).Orientation(), 90);
    // The neighbour C4 keeps orientation 0; the setting touched only B4.
    EXPECT_EQ(sheet.Cells(4, 3).Orientation(), 0);
    // The test expects an alignment code of 12345 and an orientation of 120 to throw.
    EXPECT_THROW(selected.SetHorizontalAlignment(12345), OfficeError);
    EXPECT_THROW(selected.SetOrientation(120), OfficeError);
}

TEST_P(OfficeContract, AutoFitWidensAColumnToItsText)
{
    ExcelWorksheet sheet = m_excel->Workbooks().Add().WorkSheets(1);
    sheet.Cells(1, 2).SetValue(QString("Очень длинное название дисциплины для проверки"));
    // Column B is first made narrow, so the check sees AutoFit widen it.
    sheet.Columns("B:B").SetColumnWidth(3);
    sheet.Columns("A:EZ").EntireColumn().AutoFit();
    EXPECT_GT(sheet.Columns("B:B").ColumnWidth(), 20);
}

TEST_P(OfficeContract, WorkbooksComeFromTemplatesAndAreShownWithoutSaving)
{
    ExcelWorkbook original = m_excel->Workbooks().Add();
    original.WorkSheets(1).Cells(1, 1).SetValue(QString("<END>"));
    const QString path = Path("rep_stu.xls");
    original.SaveAs(path);
    original.Close();
    // Closing the only workbook leaves the application with none.
    EXPECT_EQ(m_excel->Workbooks().Count(), 0);

    ExcelWorkbook report = m_excel->Workbooks().Add(path);
    // Application-level WorkBooks(1) reaches the same book as report, made from the saved
    // template.
    EXPECT_EQ(m_excel->WorkBooks(1).WorkSheets(1).Cells(1, 1).Value().toString(), "<END>");
    EXPECT_GE(report.WorksheetCount(), 1);
    // A sheet number past the book's sheets throws.
    EXPECT_THROW((void)report.WorkSheets(99), OfficeError);
    m_excel->SetDisplayAlerts(false);
    const int before = OpenedUrls().size();
    // PrintPreview hands the book to the desktop once.
    m_excel->ActiveSheet().PrintPreview();
    EXPECT_EQ(OpenedUrls().size(), before + 1);
    m_excel->SetVisible(true); // already shown: not handed over twice
    EXPECT_EQ(OpenedUrls().size(), before + 1);
    EXPECT_FALSE(m_excel->ShownFile(report).isEmpty());
}

// A book the program makes prints as the office does in Russian: its tab "Лист1", and no header (the
// office's default shows the sheet's name there) and no footer ("Page 1") on its pages; a book made from
// such a template keeps both.
TEST_P(OfficeContract, NewBooksHaveARussianSheetNameAndPagesWithoutHeaderOrFooter)
{
    // The sheet's tab, then its header's and footer's left, centre and right texts.
    const auto printed = [](const ExcelWorksheet& Sheet) {
        // Fields are joined with '|', so a name with all six texts empty gives "Лист1" followed by
        // six bars.
        const ExcelPageSetup p = Sheet.PageSetup();
        return QStringList{Sheet.Name(), p.LeftHeader, p.CenterHeader, p.RightHeader,
                           p.LeftFooter, p.CenterFooter, p.RightFooter}
            .join('|')
            .toStdString();
    };
    ExcelWorkbook book = m_excel->Workbooks().Add();
    EXPECT_EQ(printed(book.WorkSheets(1)), "Лист1||||||");
    book.WorkSheets(1).Cells(1, 1).SetValue(QString("<END>"));
    const QString path = Path("шаблон.xls");
    book.SaveAs(path);
    book.Close();
    const ExcelWorkbook report = m_excel->Workbooks().Add(path);
    // A book made from the saved file keeps the same name and empty header and footer.
    EXPECT_EQ(printed(report.WorkSheets(1)), "Лист1||||||");
    report.Close();
}

// ---- Files

// A file that is not what its extension says is refused by the office as it is asked to read it,
// whatever else it could be read as: a damaged .xls read as plain text would feed the report engine
// garbage. Damaged files are made here byte by byte; the fake keeps such a file only to refuse it.
TEST_P(OfficeContract, FilesThatDoNotLoadAsTheirExtensionsFormatAreRefused)
{
    // Prepended to garbage for the damaged .xls and .doc cases.
    const QByteArray oleHeader = QByteArray::fromHex("d0cf11e0a1b11ae1");
    QByteArray garbage;
    // 4096 bytes, each (i × 37 + 11) mod 251: 11, 48, 85 and so on.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 37 + 11) % 251));
    // On the fake, only the path is registered as damaged and the bytes are ignored; on the real
    // office they are written to disk.
    auto damaged = [&](const QString& name, const QByteArray& bytes) {
        const QString path = Path(name);
        if (auto* fake = dynamic_cast<FakeOffice*>(m_backend.get())) {
            fake->PutDamagedFile(path);
        } else {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        return path;
    };
    // Puts a valid file under another extension, so its content and its extension disagree.
    auto renamed = [&](const QString& from, const QString& to) {
        if (auto* fake = dynamic_cast<FakeOffice*>(m_backend.get()))
            fake->CopyFile(Path(from), Path(to));
        else
            EXPECT_TRUE(QFile::copy(Path(from), Path(to)));
        return Path(to);
    };
    {
        // Real files saved first, for the renamed cases and the final checks that they still open.
        WordDocument doc = TestDocument();
        doc.SaveAs(Path("настоящий.docx"));
        doc.Close();
        ExcelWorkbook book = m_excel->Workbooks().Add();
        book.WorkSheets(1).Cells(1, 1).SetValue(QString("<END>"));
        book.SaveAs(Path("настоящий.xlsx"));
        book.Close();
    }
    struct Case {
        DocumentKind kind;
        QString path;
    };
    // Each case pairs a path with the kind that must refuse it; the calls to damaged and renamed
    // create the files as the array is built.
    const Case cases[] = {
        {DocumentKind::Sheet, damaged("шаблон.xls", oleHeader + garbage)},
        {DocumentKind::Sheet, damaged("книга.xlsx", QByteArray("PK\x03\x04") + garbage)},
        {DocumentKind::Sheet, damaged("текст.xls", QString("<END>\r\nЭто не книга\r\n").toUtf8())},
        {DocumentKind::Sheet, renamed("настоящий.xlsx", "переименованный.xls")},
        {DocumentKind::Text, damaged("список.doc", oleHeader + garbage)},
        {DocumentKind::Text, damaged("тест.docx", QByteArray("PK\x03\x04") + garbage)},
        {DocumentKind::Text, renamed("настоящий.docx", "переименованный.doc")},
    };
    for (const Case& c : cases) {
        const QString name = QFileInfo(c.path).fileName();
        try {
            // Sheets go through Workbooks().Add and texts through Documents().Open; either must
            // throw.
            if (c.kind == DocumentKind::Sheet)
                (void)m_excel->Workbooks().Add(c.path);
            else
                (void)m_word->Documents().Open(c.path);
            ADD_FAILURE() << name.toStdString() << " was opened";
        } catch (const OfficeError& e) {
            // Message names the file and its own suffix: "переименованный.xls" gives ".xls".
            EXPECT_EQ(e.Message(), QString("Файл «%1» повреждён или не является документом формата .%2.")
                                       .arg(name, QFileInfo(name).suffix()))
                << name.toStdString();
        }
    }
    // No refused file stays open in either application.
    EXPECT_EQ(m_excel->Workbooks().Count(), 0);
    EXPECT_EQ(m_word->Documents().Count(), 0);
    // The real ones still open as what they are.
    EXPECT_EQ(m_word->Documents().Open(Path("настоящий.docx")).Tables().Count(), 1);
    EXPECT_EQ(m_excel->Workbooks().Open(Path("настоящий.xlsx")).WorkSheets(1).Cells(1, 1).Text(), "<END>");
}

// A document reaches the user under the name of what it holds, made fit for a file name, never over a
// file that is there already; without a name it keeps its template's name and format.
TEST_P(OfficeContract, HandedOverDocumentsAreNamedAfterWhatTheyHold)
{
    const QString folder = Path("Документы пользователя");
    // The old documents folder is kept so it can be put back.
    const QString before = UserDocumentsFolder();
    SetUserDocumentsFolder(folder);
    // Restores the folder in its destructor, so even a test that stops early at an ASSERT leaves
    // it as it was.
    struct Restore {
        QString folder;
        ~Restore() { SetUserDocumentsFolder(folder); }
    } restore{before};

    ExcelWorkbook sheet = m_excel->Workbooks().Add();
    sheet.SetUserFileName("Ведомость успеваемости ЮР-26");
    ExcelWorkbook odd = m_excel->Workbooks().Add();
    // Characters unfit for a file name, a line break and trailing dots.
    odd.SetUserFileName("Карточка: Орлов/Игорь \"*?<>|\r\nИгоревич...");
    ExcelWorkbook same = m_excel->Workbooks().Add();
    same.SetUserFileName("Ведомость успеваемости ЮР-26");
    ExcelWorkbook unnamed = m_excel->Workbooks().Add();
    m_excel->SetVisible(true);
    EXPECT_EQ(m_excel->ShownFile(sheet), folder + "/Ведомость успеваемости ЮР-26.xlsx");
    // ":", "/" and each of the six characters after "Игорь " become "_", the line break becomes
    // one space, and the trailing dots go.
    EXPECT_EQ(m_excel->ShownFile(odd), folder + "/Карточка_ Орлов_Игорь ______ Игоревич.xlsx");
    // A name already taken gets " (2)" instead of overwriting the first file.
    EXPECT_EQ(m_excel->ShownFile(same), folder + "/Ведомость успеваемости ЮР-26 (2).xlsx");
    // A book with no name is shown as "Книга.xlsx".
    EXPECT_EQ(m_excel->ShownFile(unnamed), folder + "/Книга.xlsx");

    WordDocument original = TestDocument();
    original.SaveAs(Path("rep_exsheet.doc"));
    original.Close();
    WordDocument fromTemplate = m_word->Documents().Add(Path("rep_exsheet.doc"));
    WordDocument test = m_word->Documents().Add();
    // 300 characters; the shown name keeps only the first 100.
    test.SetUserFileName(QString(300, QChar(0x0416)));
    m_word->SetVisible(true);
    // A document made from a template keeps the template's name and its .doc format.
    EXPECT_EQ(m_word->ShownFile(fromTemplate), folder + "/rep_exsheet.doc");
    EXPECT_EQ(m_word->ShownFile(test), folder + "/" + QString(100, QChar(0x0416)) + ".docx");
    // What was handed over opens again under its name and format.
    EXPECT_EQ(m_word->Documents().Open(m_word->ShownFile(fromTemplate)).Tables().Count(), 1);
}

// The name generator returns the parameter, so each test's name carries "fake" or "libreoffice".
INSTANTIATE_TEST_SUITE_P(Backends, OfficeContract, ::testing::Values("fake", "libreoffice"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace ortelan::office_test
