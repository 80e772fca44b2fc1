#include "engine/WordTestDocument.h"

#include "engine/TestLoading.h"
#include "engine/TestWidgets.h"

#include "engine/StorableText.h"
#include "foundation/DateFuncs.h"
#include "foundation/StrFuncs.h"
#include "platform/graphics/Bitmap.h"
#include "platform/office/OfficeBackend.h"
#include "platform/office/Word.h"
#include "platform/system/Dialogs.h"
#include "toolkit/RgnComboBox.h"
#include "toolkit/RgnInfoWnd.h"
#include "toolkit/RgnLabel.h"
#include "toolkit/RgnPanels.h"
#include "toolkit/RgnProgressBar.h"
#include "toolkit/RgnScreen.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/ErrorText.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <optional>

namespace ortelan {
namespace {

constexpr QChar kCellEnd(kCellEndChar);
constexpr QChar kPicture(kPictureChar);

bool IsBreak(QChar c)
{
    return c == QChar('\r') || c == QChar('\n') || c == QChar(0x0B);
}

// Where the failures of a Word import are logged; the office's and the driver's own words go to
// "sys_err.log", the user gets UserErrorText's sentence.
const QString kWhere = QStringLiteral("LoadFromWord");

// Every picture of Range whose character survived into Stored goes into Text at its stored position,
// A picture that cannot be taken over shows its message and is left out.
void TakePictures(TRgnTextBlock& Text, const WordRange& Range, const QString& WordText, const TWordText& Stored)
{
    for (int i = 0; i < WordText.size(); ++i) {
        if (WordText[i] != kPicture || Stored.Positions[static_cast<size_t>(i)] == 0)
            continue;
        try {
            const WordInlineShapes shapes = Range.Characters().Item(i + 1).InlineShapes();
            if (shapes.Count() < 1)
                continue;
            const QImage picture = shapes.Item(1).Picture();
            if (picture.isNull())
                throw OfficeError(QStringLiteral("Рисунок не удалось прочитать."));
            Text.AddPicture(Stored.Positions[static_cast<size_t>(i)], gfx::Bitmap(picture));
        } catch (const std::exception& e) {
            ShowErrorMessage(UserErrorText(e, kWhere));
        }
    }
}

// Group cells lose these at both ends: "3.", "+3;" and the like give 3.
const QString kGroupTrim = QString(kCellEnd) + QStringLiteral("\n\r ;:.,-+");
const QString kSpaceTrim = QStringLiteral(" ");

// A settings cell of table 1 as a number: its end mark and the blanks after it trimmed, leading blanks
// accepted. Anything else is the conversion error, which ends the import; it names the cell by the label
// the document gives it. Both settings are at least 1: 0 minutes fails a student's attempt at once, and
// 0 questions per variant leaves nothing to draw; such a document is refused the same way.
int NumberCell(const WordTable& Table, int Row, const QString& Caption)
{
    const QString raw = Table.Cell(Row, 2).Range().Text();
    const QString s = TrimLeftStr(TrimRightStr(raw, QString(" \n\r") + kCellEnd), kSpaceTrim);
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const bool digitsOnly = digits.match(s).hasMatch();
    const qlonglong n = digitsOnly ? s.toLongLong() : 0;
    if (!digitsOnly || n < INT_MIN || n > INT_MAX)
        throw EConvertError(QStringLiteral("В ячейке «%1» записано «%2», а нужно целое число.").arg(Caption, s));
    if (n < 1)
        throw EConvertError(
            QStringLiteral("В ячейке «%1» записано «%2», а нужно целое число не меньше 1.").arg(Caption, s));
    return static_cast<int>(n);
}

// The application of one import: its documents are closed whichever way the import ends.
class ImportWord {
public:
    ImportWord() = default;
    ImportWord(const ImportWord&) = delete;
    ImportWord& operator=(const ImportWord&) = delete;
    ~ImportWord()
    {
        if (!m_word)
            return;
        try {
            m_word->Quit();
        } catch (const std::exception& e) {
            AppendSysErrLog(QStringLiteral("LoadFromWord"), QString::fromUtf8(e.what()));
        }
    }
    std::optional<WordApplication> m_word;
};

} // namespace

void TWordText::ChopFront(int Count)
{
    Count = std::clamp(Count, 0, static_cast<int>(Text.size()));
    Text.remove(0, Count);
    for (int& p : Positions)
        p = p > Count ? p - Count : 0;
}

void TWordText::ChopBack(int Count)
{
    Count = std::clamp(Count, 0, static_cast<int>(Text.size()));
    Text.chop(Count);
    const int size = static_cast<int>(Text.size());
    for (int& p : Positions)
        if (p > size)
            p = 0;
}

TWordText WordStoredText(const QString& WordText)
{
    const QString& s = WordText;
    TWordText r;
    r.Positions.assign(static_cast<size_t>(s.size()), 0);
    // The end mark of a cell ("\r\a") and of a paragraph ('\r') is no part of the text.
    int end = static_cast<int>(s.size());
    if (end > 0 && s[end - 1] == kCellEnd)
        --end;
    if (end > 0 && s[end - 1] == QChar('\r'))
        --end;
    bool pendingBreak = false;
    for (int i = 0; i < end; ++i) {
        const QChar c = s[i];
        if (c == kCellEnd)
            continue;
        if (IsBreak(c)) {
            // A CR LF pair is one break; breaks before the first character are dropped.
            if (c == QChar('\n') && i > 0 && s[i - 1] == QChar('\r'))
                continue;
            if (!r.Text.isEmpty()) {
                r.Text += QChar(' ');
                r.Positions[static_cast<size_t>(i)] = static_cast<int>(r.Text.size());
                pendingBreak = true;
            }
            continue;
        }
        pendingBreak = false;
        r.Text += c;
        r.Positions[static_cast<size_t>(i)] = static_cast<int>(r.Text.size());
    }
    // Breaks after the last character are dropped too.
    if (pendingBreak) {
        int n = 0;
        while (n < r.Text.size() && r.Text[r.Text.size() - 1 - n] == QChar(' '))
            ++n;
        // Only the blanks that came from breaks: blanks typed before them stay.
        int fromBreaks = 0;
        for (int i = end - 1; i >= 0 && (IsBreak(s[i]) || s[i] == kCellEnd); --i)
            if (IsBreak(s[i]) && r.Positions[static_cast<size_t>(i)] != 0)
                ++fromBreaks;
        r.ChopBack(std::min(n, fromBreaks));
    }
    return r;
}

bool ParseWordQuestionRow(TKVRQuestion& Q, const WordTable& Table, int Row)
{
    // 1. Group.
    bool ok = false;
    const int group = TrimStr(Table.Cell(Row, 1).Range().Text(), kGroupTrim).toInt(&ok);
    Q.SetGroupNum(ok ? group : 0);

    // 2. Question text.
    const WordRange cell = Table.Cell(Row, 2).Range();
    const QString cellText = cell.Text();
    const TWordText question = WordStoredText(cellText);
    TRgnTextBlock& text = *Q.TextBlock();
    text.Text = question.Text;
    if (question.Text.isEmpty())
        return false;

    // 3. Question pictures, 4. layout.
    text.ClearPictures();
    if (cellText.contains(kPicture))
        TakePictures(text, cell, cellText, question);
    LayOut(text);

    // 5, 6. Answers: one per paragraph of column 3.
    Q.ClearAnswers();
    const WordParagraphs paragraphs = Table.Cell(Row, 3).Range().Paragraphs();
    for (int j = 1; j <= paragraphs.Count(); ++j) {
        const WordRange p = paragraphs.Item(j).Range();
        const QString pText = p.Text();
        TWordText s = WordStoredText(pText);
        s.ChopFront(static_cast<int>(s.Text.size() - TrimLeftStr(s.Text, kSpaceTrim).size()));
        s.ChopBack(static_cast<int>(s.Text.size() - TrimRightStr(s.Text, kSpaceTrim).size()));
        s.ChopBack(static_cast<int>(s.Text.size() - TrimRightStr(s.Text, QStringLiteral(";.")).size()));
        if (s.Text.isEmpty())
            continue;

        ObjectPtr<TKVRAnswer> a = Make<TKVRAnswer>(Q.Width() - 24, 48);
        a->SetLeft(16);
        if (s.Text.startsWith(QChar('+'))) {
            s.ChopFront(1);
            s.ChopFront(static_cast<int>(s.Text.size() - TrimLeftStr(s.Text, kSpaceTrim).size()));
            a->SetChecked(true);
        }
        TRgnTextBlock& at = *a->TextBlock();
        at.Text = s.Text;
        SetFontSize(at, 11);
        a->CheckBox()->SetColor(0xFFE0E0E0);
        if (pText.contains(kPicture))
            TakePictures(at, p, pText, s);
        LayOut(at);
        a->SetHeight(std::max(a->CheckBox()->Height() + 20, at.Height() + 4));
        at.SetTop((a->Height() - at.Height()) / 2);
        a->Paint();
        Q.AddAnswer(std::move(a));
    }

    // 7.
    Q.SetHeight(Q.GetContentSize().Y + 8);
    return true;
}

QString UnstorableQuestionText(const TKVRQuestion& Q, const QString& Of)
{
    QString text = UnstorableCharText(QStringLiteral("в тексте вопроса") + Of, Q.TextBlock()->Text);
    const TKVRAnswerList answers = Q.GetAnswerList();
    const QString ofAnswer = Of.isEmpty() ? QString() : QStringLiteral(" на вопрос") + Of;
    for (size_t i = 0; text.isEmpty() && i < answers.size(); ++i)
        text = UnstorableCharText(QStringLiteral("в ответе №%1").arg(i + 1) + ofAnswer, answers[i]->TextBlock()->Text);
    return text;
}

bool TKVRTest::LoadFromWord(const QString& FileName, TRgnProgressBar* Bar)
{
    ClearQuestions();
    // A document that cannot be taken as it is leaves no question behind, so nothing of it is stored.
    auto refuse = [this](const QString& Reason) {
        ClearQuestions();
        Dialogs().ShowMessage(QStringLiteral("Тест не загружен: ") + Reason
                              + QStringLiteral("\rИсправьте документ и загрузите тест снова."));
        return false;
    };
    ImportWord import;
    try {
        import.m_word.emplace(WordApplication::Create());
    } catch (const std::exception& e) {
        ShowErrorMessage(QStringLiteral("Ошибка при запуске Word: ") + UserErrorText(e, kWhere));
        return false;
    }
    WordApplication& word = *import.m_word;
    try {
        word.Documents().Open(FileName);
    } catch (const std::exception& e) {
        ShowErrorMessage(QStringLiteral("Ошибка при открытии файла: ") + UserErrorText(e, kWhere));
        return false;
    }

    // Failures from here on leave the import; the guard closes the document on the way out.
    const WordDocument doc = word.ActiveDocument();
    const WordTable settings = doc.Tables().Item(1);
    const QString name = TrimStr(settings.Cell(1, 2).Range().Text(), QString(kCellEnd) + QStringLiteral("\n\r "));
    QString refusal = UnstorableCharText(QStringLiteral("в ячейке «Заголовок теста»"), name);
    if (!refusal.isEmpty())
        return refuse(refusal);
    ConfigPanel()->SetTestName(name);
    const QString countCaption = QStringLiteral("Количество вопросов в варианте");
    const int count = NumberCell(settings, 2, countCaption);
    ConfigPanel()->SetQuestionCount(count);
    ConfigPanel()->SetTestTime(NumberCell(settings, 3, QStringLiteral("Время тестирования (в минутах)")));

    const WordTable questions = doc.Tables().Item(2);
    const int rows = questions.Rows().Count();
    if (Bar) {
        Bar->SetVisible(true);
        Bar->SetMax(rows - 1);
        Bar->SetPosition(0);
    }
    int n = 1;
    for (int r = 2; r <= rows; ++r) {
        try {
            ObjectPtr<TKVRQuestion> q = Make<TKVRQuestion>(Width() - 26, 240);
            q->MultipleChoice = true;
            q->SetLeft(8);
            q->SetTitle(QStringLiteral("Вопрос #") + QString::number(n));
            if (ParseWordQuestionRow(*q, questions, r)) {
                refusal = UnstorableQuestionText(*q, QStringLiteral(" в строке №%1 таблицы вопросов").arg(r));
                AddQuestion(std::move(q));
                ++n;
            }
        } catch (const std::exception& e) {
            AppendSysErrLog(kWhere, UserErrorText(e, kWhere));
            ShowErrorMessage(QStringLiteral("Возникла ошибка при загрузке вопроса (строка №%1).").arg(r));
        }
        if (!refusal.isEmpty())
            return refuse(refusal);
        if (Bar) {
            Bar->SetPosition(r - 2);
            Bar->UpdateSelf(TRgnObject::WhenOffScreen::Paint);
        }
    }

    // No more questions per variant than the document gives: the students would get them over and over.
    // A document without any question loads empty, with nothing to store.
    if (QuestionCount() > 0 && count > QuestionCount())
        return refuse(QStringLiteral("в ячейке «%1» записано «%2», а в тесте %3.")
                          .arg(countCaption)
                          .arg(count)
                          .arg(QuestionCountText(QuestionCount())));

    // The list ends 16 pixels below its last question.
    TRgnScrollBox& list = *Questions();
    ObjectPtr<TRgnPanel> spacer = Make<TRgnPanel>(1, 16);
    spacer->SetTop(list.GetContentSize().Y);
    spacer->SetBorderColor(0);
    spacer->SetColor(0);
    list.AddObject(ObjectPtr<TRgnObject>(std::move(spacer)));
    list.UpdateScrollBars();
    list.Paint();
    list.UpdateSelf(TRgnObject::WhenOffScreen::Paint);
    return true;
}

void TKVRTestLoaderWnd::Init()
{
    TKVRWindow::Init();
    SetCaption(QStringLiteral("Загрузка теста из файла"));
    TRgnScrollBox& content = *Content();

    ObjectPtr<TRgnButton> button = Make<TRgnButton>(120, 32, 4, 4);
    button->SetLeft(8);
    button->SetTop(8);
    button->SetCaption(QStringLiteral("Загрузить..."));
    button->OnClick = [this](TRgnObject* Sender) { LoadButtonClick(Sender); };
    FLoadButton = button.get();
    content.AddObject(ObjectPtr<TRgnObject>(std::move(button)));

    ObjectPtr<TRgnLabel> label = Make<TRgnLabel>(220, 24);
    label->SetLeft(4);
    label->SetTop(FLoadButton->GetBottom() + 8);
    label->SetAutoHeight(false);
    label->SetText(QStringLiteral("Дисциплина:"));
    label->SetAlignment(0);
    label->SetLineAlignment(1);
    FLabel = label.get();
    content.AddObject(ObjectPtr<TRgnObject>(std::move(label)));

    ObjectPtr<TRgnComboBox> combo = Make<TRgnComboBox>(400, 24);
    combo->SetLeft(FLabel->GetRight());
    combo->SetTop(FLabel->Top());
    FDisciplineCombo = combo.get();
    content.AddObject(ObjectPtr<TRgnObject>(std::move(combo)));

    ObjectPtr<TKVRTest> test = NewTest();
    FTest = test.get();
    content.AddObject(ObjectPtr<TRgnObject>(std::move(test)));
    content.Paint();
    FTest->UpdateSelf(TRgnObject::WhenOffScreen::Paint);
}

ObjectPtr<TKVRTest> TKVRTestLoaderWnd::NewTest() const
{
    const TRgnScrollBox& content = *Content();
    ObjectPtr<TKVRTest> test = Make<TKVRTest>(content.Width() - 12, content.Height() - FLabel->GetBottom() - 16);
    test->SetLeft(4);
    test->SetTop(FLabel->GetBottom() + 8);
    test->Paint();
    return test;
}

void TKVRTestLoaderWnd::LoadButtonClick(TRgnObject*)
{
    const std::vector<FileFilter> filters{{QStringLiteral("Документы Word"), QStringLiteral("*.doc*")}};
    // Until a Word document has been chosen, the choice starts where the program hands its documents to
    // the user (the tests exported to Word), when that folder is there; afterwards where the last came from.
    QString start;
    if (Dialogs().Folders().Remembered(FileKindOf(filters)).isEmpty() && QFileInfo(UserDocumentsFolder()).isDir())
        start = UserDocumentsFolder();
    const QString file = Dialogs().OpenFileName(QString(), filters, start);
    if (file.isEmpty())
        return;
    WeakRef<TRgnInfoWnd> info;
    if (TRgnScreen* screen = ParentScreen()) {
        TRgnInfoWnd& wnd = screen->Add<TRgnInfoWnd>(240, 80, 8, 8, wkFixed);
        wnd.SetText(QStringLiteral("Загрузка теста..."));
        wnd.CenterOnScreen();
        screen->UpdateObject(&wnd);
        info = &wnd;
    }
    // The document is read into a test of its own, which takes the place of the shown one only when the
    // document is taken: after a refusal or a failure the window shows what it showed before.
    ObjectPtr<TKVRTest> loaded = NewTest();
    bool taken = false;
    try {
        taken = loaded->LoadFromWord(file, info ? info->ProgressBar() : nullptr);
    } catch (...) {
        if (info)
            info->Close();
        throw;
    }
    if (info)
        info->Close();
    if (!taken)
        return;
    TRgnScrollBox& content = *Content();
    content.RemoveObject(FTest.get());
    FTest = loaded.get();
    content.AddObject(ObjectPtr<TRgnObject>(std::move(loaded)));
    FTest->UpdateSelf(TRgnObject::WhenOffScreen::Paint);
}

} // namespace ortelan
