#include "QuestionWnd.h"

#include "EditTestWnd.h"

#include "engine/TestWidgets.h"
#include "toolkit/RgnScreen.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SysErrLog.h"

#include <algorithm>

namespace ortelan {
namespace {

bool SamePictures(const std::vector<TPictureRow>& A, const std::vector<TPictureRow>& B)
{
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](const TPictureRow& X, const TPictureRow& Y) {
        return X.Position == Y.Position && X.Bitmap == Y.Bitmap;
    });
}

bool SameQuestion(const TQuestionRows& A, const TQuestionRows& B)
{
    return A.Text == B.Text && A.GroupNum == B.GroupNum && SamePictures(A.Pictures, B.Pictures)
           && std::equal(A.Answers.begin(), A.Answers.end(), B.Answers.begin(), B.Answers.end(),
                         [](const TAnswerRows& X, const TAnswerRows& Y) {
                             return X.Text == Y.Text && X.Correct == Y.Correct && SamePictures(X.Pictures, Y.Pictures);
                         });
}

// The question's rows; none when a picture cannot be read.
std::optional<TQuestionRows> RowsOf(const TKVRQuestion* Q)
{
    if (!Q)
        return std::nullopt;
    try {
        return QuestionRowsOf(*Q);
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("TQuestionWnd"), QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

const QString kCloseChangedText = QStringLiteral("Изменения вопроса не сохранены.\rЗакрыть окно без сохранения?");
const QString kCloseInWordText =
    QStringLiteral("Вопрос правится в Word, изменения из Word не приняты.\rЗакрыть окно без сохранения?");

} // namespace

void TQuestionWnd::Init()
{
    TKVRWindow::Init();
    TRgnButton& ok = *OkButton();
    ok.SetCaption(QStringLiteral("Сохранить"));
    ok.SetWidth(ok.Width() + 32);
    ok.SetLeft(ok.Left() - 32);
    ok.Paint();
    ok.OnClick = [this](TRgnObject*) {
        if (TNotifyEvent handler = OnOk)
            handler(this);
    };
    // A question not stored is not dropped without a word, as an editor's unsaved text is not.
    const auto cancel = [this](TRgnObject*) {
        const TUnsaved unsaved = Unsaved();
        if (unsaved == TUnsaved::None
            || Dialogs().MessageDlg(unsaved == TUnsaved::InWord ? kCloseInWordText : kCloseChangedText,
                                    TMsgDlgType::mtConfirmation, mbYes | mbNo)
                   == mrYes)
            CancelClick(this);
    };
    CancelButton()->OnClick = cancel;
    if (TRgnButton* close = CloseButton())
        close->OnClick = cancel;

    ObjectPtr<TRgnButton> word = Make<TRgnButton>(ok.Width() + 32, ok.Height(), 6, 14);
    word->SetTop(ok.Top());
    word->SetLeft(ok.Left() - 328);
    word->SetCaption(QStringLiteral("Править в Word"));
    gfx::FontSpec font = word->Font().Spec();
    font.Size = 12;
    word->SetFont(font);
    word->Paint();
    FWordEditButton = word.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(word)));

    TRgnScrollBox& content = *Content();
    ObjectPtr<TKVRQuestion> q = Make<TKVRQuestion>(content.Width() - 16, content.Height() - 8);
    q->SetLeft(4);
    q->SetTop(4);
    q->MultipleChoice = true;
    q->Paint();
    FQuestion = q.get();
    content.AddObject(ObjectPtr<TRgnObject>(std::move(q)));
}

void TQuestionWnd::SetEditTestWnd(TEditTestWnd* Wnd)
{
    FEditTestWnd = Wnd;
    SetOwnerWindow(Wnd);
}

void TQuestionWnd::ReplaceQuestion(ObjectPtr<TKVRQuestion> Q)
{
    TRgnScrollBox& content = *Content();
    TKVRQuestion* old = FQuestion.get();
    if (old) {
        Q->SetLeft(old->Left());
        Q->SetTop(old->Top());
        Q->QuestionId = old->QuestionId;
        Q->MultipleChoice = old->MultipleChoice;
        Q->SetTitle(old->GetTitle());
        content.ContentPanel()->RemoveObject(old);
    }
    Q->Paint();
    FQuestion = Q.get();
    content.AddObject(ObjectPtr<TRgnObject>(std::move(Q)));
    content.UpdateScrollBars();
    content.Paint();
}

void TQuestionWnd::MarkShown()
{
    FShown = RowsOf(FQuestion.get());
}

TQuestionWnd::TUnsaved TQuestionWnd::Unsaved() const
{
    if (WordApp)
        return TUnsaved::InWord;
    const std::optional<TQuestionRows> now = RowsOf(FQuestion.get());
    return !now || !FShown || !SameQuestion(*now, *FShown) ? TUnsaved::Changed : TUnsaved::None;
}

bool TQuestionWnd::HoldsInput() const
{
    return Saving || Unsaved() != TUnsaved::None;
}

void TQuestionWnd::QuitWord()
{
    if (!WordApp)
        return;
    try {
        WordApp->Quit();
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("TQuestionWnd"), QString::fromUtf8(e.what()));
    }
    WordApp.reset();
}

} // namespace ortelan
