// Tests and questions to and from Word: the whole test as a Word test document for the user, and one
// question sent to Word for editing and taken back into its question window.
#include "AppState.h"
#include "EditTestWnd.h"
#include "MainForm.h"
#include "QuestionWnd.h"
#include "StaffForm.h"
#include "TestsPage.h"
#include "WordRoundTrips.h"
#include "Workspace.h"

#include "engine/kvr_objects.h"
#include "office/OfficeFailures.h"
#include "platform/office/Word.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"
#include "toolkit/RgnCtrls.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/ErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <optional>

namespace ortelan {
namespace {

const QString kPlusNote = QStringLiteral(
    "Внимание! Следующие ответы не отмечены как правильные, но начинаются со знака \"+\" и при загрузке из "
    "Word будут прочитаны как правильные:");

// The failure's message for the user; the office layer and the data layer's own words on it go to
// "sys_err.log".
QString ErrorText(const std::exception& e)
{
    return UserErrorText(e, QStringLiteral("WordRoundTrips"));
}

const QString kSaveFailure = QStringLiteral("Ошибка при сохранении документа: ");

// What each export tells the user when it fails, before the reason.
const QString kTestExportFailure = QStringLiteral("Ошибка при выгрузке теста в Word:\r");
const QString kQuestionExportFailure = QStringLiteral("Ошибка при выгрузке вопроса в Word:\r");

// An export goes to Word only when its document can be stored for the user: otherwise the user is told
// which folder is in the way and why, before anything is written.
bool DocumentsFolderWritable()
{
    return UserDocumentsFolderReady(kSaveFailure);
}

// Word is told to quit after a failure; a quit that fails has nothing more to close.
void QuitWord(std::optional<WordApplication>& Word)
{
    if (!Word)
        return;
    try {
        Word->Quit();
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("WordRoundTrips"), QString::fromUtf8(e.what()));
    }
    Word.reset();
}

// Starts Word with a new document; on failure tells the user under Action and leaves Word closed.
bool StartWordDocument(std::optional<WordApplication>& Word, std::optional<WordDocument>& Doc, const QString& Action)
{
    try {
        Word.emplace(WordApplication::Create());
        Doc.emplace(Word->Documents().Add());
    } catch (const std::exception& e) {
        ShowActionFailure(Action, ErrorText(e));
        QuitWord(Word);
        return false;
    }
    return true;
}

// The header row of a question table: group, question, answers.
void WriteQuestionHeader(const WordTable& Table)
{
    const double widths[] = {60, 200, 200};
    for (int c = 1; c <= 3; ++c)
        Table.Columns().Item(c).SetWidth(widths[c - 1]);
    Table.Cell(1, 1).Range().SetText(QStringLiteral("№ раздела (группы вопросов)"));
    Table.Cell(1, 2).Range().SetText(QStringLiteral("Вопрос"));
    Table.Cell(1, 3).Range().SetText(QStringLiteral("Варианты ответов (\"+\" - признак правильного ответа)"));
}

QImage PictureImage(const TTextBlockPictureItem& Item)
{
    const gfx::Bitmap* picture = Item.Picture();
    return picture ? picture->Image().convertToFormat(QImage::Format_RGB32) : QImage();
}

// A text as it is written into Word, and the 1-based character (in that text) that each picture replaces.
struct TWordPlaces {
    QString Text;
    std::vector<std::pair<int, QImage>> Pictures;
};

// Prefix (the "+" of a correct answer) and the block's text; each picture replaces the character at its
// position, which goes in as a blank (the stored character is whatever Word gave the picture, and a
// control character would not survive the office). A picture whose position lies outside the text, or
// on a character an earlier picture took, gets a blank of its own after the text: the reader then finds
// it at the end, which is where the block shows it. A picture without pixels has nothing to show.
TWordPlaces PlacePictures(const TRgnTextBlock& Block, const QString& Prefix)
{
    TWordPlaces r;
    r.Text = Prefix + Block.Text;
    const int length = static_cast<int>(Block.Text.size());
    int last = 0;
    for (int i = 0; i < Block.PictureCount(); ++i) {
        const TTextBlockPictureItem& item = *Block.GetPicture(i);
        QImage picture = PictureImage(item);
        if (picture.isNull())
            continue;
        int p = item.Position;
        if (p < 1 || p > length || p <= last) {
            r.Text += QChar(' ');
            p = static_cast<int>(r.Text.size()) - static_cast<int>(Prefix.size());
        }
        last = p;
        const int place = p + static_cast<int>(Prefix.size());
        r.Text[place - 1] = QChar(' ');
        r.Pictures.emplace_back(place, std::move(picture));
    }
    return r;
}

// Hands Word's document to the user; the program steps aside (minimized) while they work in it.
void ShowWord(const WordApplication& Word)
{
    if (Form1)
        Form1->showMinimized();
    Word.SetVisible(true);
}

void WarnPlusAnswers(const QStringList& Answers)
{
    if (!Answers.isEmpty())
        Dialogs().ShowMessage(kPlusNote + QStringLiteral("\r") + Answers.join(QStringLiteral("\r")));
}

// The end of an export: the warning about "+" answers, then Word is shown to the user, whose document it
// now is (the program does not tell Word to quit). False when the document did not reach the user.
bool HandWordOver(const WordApplication& Word, const QStringList& PlusAnswers, const QString& Action)
{
    WarnPlusAnswers(PlusAnswers);
    try {
        ShowWord(Word);
    } catch (const DocumentNotOpened& e) {
        TellDocumentNotOpened(e, QStringLiteral("Документ"));
    } catch (const std::exception& e) {
        const QString folder = UserDocumentsFolderFailure();
        if (folder.isEmpty())
            ShowActionFailure(Action, ErrorText(e));
        else
            ShowActionFailure(kSaveFailure, folder);
        return false;
    }
    return true;
}

} // namespace

void WriteWordQuestionRow(const TKVRQuestion& Q, const WordTable& Table, int Row, QStringList* PlusAnswers)
{
    Table.Cell(Row, 1).Range().SetText(QString::number(Q.GroupNum));

    // The question text with its pictures on their characters.
    const TWordPlaces question = PlacePictures(*Q.TextBlock(), QString());
    Table.Cell(Row, 2).Range().SetText(question.Text);
    for (const auto& [place, picture] : question.Pictures)
        Table.Cell(Row, 2).Range().Characters().Item(place).PastePicture(picture);

    // One paragraph per answer, a correct one starting with "+".
    const WordCell answers = Table.Cell(Row, 3);
    const TKVRAnswerList list = Q.GetAnswerList();
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const TKVRAnswer& a = *list[static_cast<size_t>(i)];
        const bool ticked = a.GetChecked();
        const TRgnTextBlock& at = *a.TextBlock();
        if (!ticked && PlusAnswers && at.Text.trimmed().startsWith(QChar('+')))
            *PlusAnswers << at.Text;
        const TWordPlaces paragraph = PlacePictures(at, ticked ? QStringLiteral("+") : QString());
        answers.Range().Paragraphs().Add();
        answers.Range().Paragraphs().Item(i + 1).Range().SetText(paragraph.Text);
        for (const auto& [place, picture] : paragraph.Pictures)
            answers.Range().Paragraphs().Item(i + 1).Range().Characters().Item(place).PastePicture(picture);
    }
}

void TForm1::ExportTestToWord(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* box = TestsListBox();
    if (!RowChosen(box, kChooseTest) || !DocumentsFolderWritable())
        return;
    TDataSet* row = SelectedRecord(*box->List());
    if (!row)
        return;
    TProgressScope progress(Screen(), QStringLiteral("Выгрузка теста в Word..."));
    const int testId = row->FieldByName(QStringLiteral("id"))->AsInteger();
    const QString settings[] = {row->FieldByName(QStringLiteral("test_name"))->AsString(),
                                row->FieldByName(QStringLiteral("qcount"))->AsString(),
                                row->FieldByName(QStringLiteral("test_time"))->AsString()};
    TADOQuery questions(&MainConnection);
    questions.SetParamCheck(false);

    std::optional<WordApplication> word;
    std::optional<WordDocument> doc;
    if (!StartWordDocument(word, doc, kTestExportFailure))
        return;
    const WordSelection selection = word->Selection();
    try {
        selection.TypeText(QStringLiteral("Параметры теста"));
        selection.TypeParagraph();
        selection.EndKey(6);
        const int end = doc->Range().End();
        const WordTable table = doc->Tables().Add(doc->Range(end - 1, end - 1), 3, 2, 1, 0);
        table.Columns().Item(1).SetWidth(260);
        table.Columns().Item(2).SetWidth(300);
        const QString labels[] = {QStringLiteral("Заголовок теста"), QStringLiteral("Количество вопросов в варианте"),
                                  QStringLiteral("Время тестирования (в минутах)")};
        for (int r = 1; r <= 3; ++r) {
            table.Cell(r, 1).Range().SetText(labels[r - 1]);
            table.Cell(r, 2).Range().SetText(settings[r - 1]);
        }
        selection.EndKey(6);
        selection.TypeParagraph();
    } catch (const std::exception& e) {
        ShowActionFailure(kTestExportFailure, ErrorText(e));
        QuitWord(word);
        return;
    }
    try {
        questions.SetSQL(QStringLiteral(R"(
            select *
            from test_quests tq
            WHERE next_release is null and id_test=)")
                         + QString::number(testId));
        questions.Open();
    } catch (const std::exception& e) {
        ShowErrorMessage(ErrorText(e));
        QuitWord(word);
        return;
    }
    std::optional<WordTable> table;
    try {
        selection.TypeText(QStringLiteral("Вопросы теста"));
        selection.TypeParagraph();
        const int end = doc->Range().End();
        table.emplace(doc->Tables().Add(doc->Range(end - 1, end - 1), questions.RecordCount() + 1, 3, 1, 0));
        WriteQuestionHeader(*table);
    } catch (const std::exception& e) {
        ShowActionFailure(kTestExportFailure, ErrorText(e));
        QuitWord(word);
        return;
    }

    TRgnInfoWnd& info = *progress.Wnd();
    TRgnProgressBar& bar = *info.ProgressBar();
    bar.SetVisible(true);
    bar.SetMax(questions.RecordCount());
    QStringList plusAnswers;
    try {
        for (questions.First(); !questions.Eof(); questions.Next()) {
            ObjectPtr<TKVRQuestion> owned = Make<TKVRQuestion>(600, 800);
            owned->SetTop(300);
            owned->SetVisible(false);
            TKVRQuestion& q = *owned;
            info.AddObject(ObjectPtr<TRgnObject>(std::move(owned)));
            bar.SetPosition(questions.RecNo());
            Screen().UpdateObject(&bar);
            (void)LoadQuestion(q, MainConnection, questions.FieldByName(QStringLiteral("ID"))->AsInteger(), false);
            WriteWordQuestionRow(q, *table, questions.RecNo() + 1, &plusAnswers);
            info.RemoveObject(&q);
            // The screen repaints and input is handled between questions.
            QCoreApplication::processEvents();
        }
    } catch (const OfficeError& e) {
        // The office failed under the export: told as every other office failure of it.
        QuitWord(word);
        progress.Close();
        ShowActionFailure(kTestExportFailure, ErrorText(e));
        return;
    } catch (...) {
        QuitWord(word);
        throw;
    }
    progress.Close();
    doc->SetUserFileName(QStringLiteral("Тест ") + settings[0]);
    if (!HandWordOver(*word, plusAnswers, kTestExportFailure))
        QuitWord(word);
}

void TForm1::ExportQuestionToWord(TRgnObject* Sender)
{
    auto* wnd = dynamic_cast<TQuestionWnd*>(Sender ? Sender->GetParentWindow() : nullptr);
    if (!wnd)
        return;
    if (!DocumentsFolderWritable())
        return;
    TProgressScope progress(Screen(), QStringLiteral("Выгрузка вопроса в Word..."));
    std::optional<WordApplication>& word = wnd->WordApp;
    QuitWord(word);
    std::optional<WordDocument> doc;
    if (!StartWordDocument(word, doc, kQuestionExportFailure))
        return;
    std::optional<WordTable> table;
    try {
        table.emplace(doc->Tables().Add(doc->Range(), 2, 3, 1, 0));
        WriteQuestionHeader(*table);
    } catch (const std::exception& e) {
        ShowActionFailure(kQuestionExportFailure, ErrorText(e));
        QuitWord(word);
        return;
    }
    QStringList plusAnswers;
    try {
        WriteWordQuestionRow(*wnd->Question(), *table, 2, &plusAnswers);
    } catch (const OfficeError& e) {
        QuitWord(word);
        progress.Close();
        ShowActionFailure(kQuestionExportFailure, ErrorText(e));
        return;
    } catch (...) {
        QuitWord(word);
        throw;
    }
    progress.Close();
    // Handed over under the name of the test, as its edit window shows it.
    const TEditTestWnd* editing = wnd->EditTestWnd();
    const auto* config = editing ? dynamic_cast<const TKVRTestConfigPanel*>(editing->FindObject(QStringLiteral("ConfigPnl")))
                                 : nullptr;
    doc->SetUserFileName(QStringLiteral("Вопрос теста ") + (config ? config->GetTestName() : QString()));
    // The button offers to take the question back only once there is a document to take it from: a
    // document the office lost on the way leaves the window as it was, for the next press.
    if (!HandWordOver(*word, plusAnswers, kQuestionExportFailure)) {
        QuitWord(word);
        return;
    }
    TRgnButton& button = *wnd->WordEditButton();
    button.SetCaption(QStringLiteral("Принять из Word"));
    button.OnClick = Handler(*this, &TForm1::AcceptQuestionFromWord);
    Screen().UpdateObject(&button);
}

void TForm1::AcceptQuestionFromWord(TRgnObject* Sender)
{
    auto* wnd = dynamic_cast<TQuestionWnd*>(Sender ? Sender->GetParentWindow() : nullptr);
    if (!wnd)
        return;
    TProgressScope progress(Screen(), QStringLiteral("Загрузка вопроса из Word..."));
    std::optional<WordApplication>& word = wnd->WordApp;
    std::optional<WordTable> table;
    try {
        if (!word)
            throw OfficeError(QStringLiteral("Word не запущен."));
        // Every press reads the user's file as it is saved now: mended since a refusal, or read on a new
        // office when ours died meanwhile.
        const WordDocument doc = word->ActiveDocument();
        doc.Reload();
        table.emplace(doc.Tables().Item(1));
        (void)table->Rows().Count();
    } catch (const std::exception& e) {
        // The document is the user's file: Word stays with it, so that the next press reads it again (on
        // a new office when this one died) and finds the table the user may have put back meanwhile.
        progress.Close();
        ShowActionFailure(QStringLiteral("Ошибка при чтении таблицы: "), ErrorText(e));
        return;
    }

    // The question is read into a new widget: a document that no longer holds a question leaves the
    // window's question as it was.
    const TKVRQuestion& old = *wnd->Question();
    ObjectPtr<TKVRQuestion> q = Make<TKVRQuestion>(old.Width(), old.Height());
    q->MultipleChoice = true;
    QString refusal;
    try {
        if (!ParseWordQuestionRow(*q, *table, 2))
            refusal = QStringLiteral("в строке 2 первой таблицы нет текста вопроса.");
    } catch (const std::exception& e) {
        refusal = ErrorText(e);
    }
    if (!refusal.isEmpty()) {
        progress.Close();
        Dialogs().ShowMessage(QStringLiteral("Документ Word не содержит вопроса, вопрос остался прежним: ") + refusal);
        return;
    }
    // A character the database cannot hold is named; Word keeps the document for the user to mend it.
    // The next press reads what they saved.
    if (const QString unstorable = UnstorableQuestionText(*q, QString()); !unstorable.isEmpty()) {
        progress.Close();
        Dialogs().ShowMessage(QStringLiteral("Вопрос из Word не принят, вопрос остался прежним: ") + unstorable
                              + QStringLiteral("\rИсправьте документ, сохраните его и нажмите «Принять из Word» снова."));
        return;
    }
    wnd->ReplaceQuestion(std::move(q));
    Screen().UpdateObject(wnd->Question());
    progress.Close();
    TRgnButton& button = *wnd->WordEditButton();
    button.SetCaption(QStringLiteral("Править в Word"));
    button.OnClick = Handler(*this, &TForm1::ExportQuestionToWord);
    Screen().UpdateObject(&button);
    try {
        word->ActiveDocument().Close(WordSaveChanges::DoNotSave);
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("WordRoundTrips"), QString::fromUtf8(e.what()));
    }
    wnd->QuitWord();
}

} // namespace ortelan
