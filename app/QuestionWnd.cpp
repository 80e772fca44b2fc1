#include "QuestionWnd.h"

#include "EditTestWnd.h"

#include "engine/TestWidgets.h"
#include "toolkit/RgnScreen.h"
#include "platform/system/SysErrLog.h"

namespace ortelan {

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
