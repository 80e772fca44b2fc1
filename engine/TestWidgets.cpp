/*
 * Builds and lays out the answer, question and test widgets. An answer holds a tick box on the
 * left and a text block to its right; WidthChanged gives it its height and Resize centres both
 * children. A question stacks its title, text, heading and answers; AddAnswer, or BeginUpdate with
 * EndUpdate, makes it end at the bottom of its answers. A tick goes from the answer's box to the
 * answer's OnChange and then to the question's single-choice rule; a locked answer turns clicks
 * back. A test holds a title, a countdown, the scrolling question list and the settings panel, and
 * SetTestMode chooses which of these show and where the list starts.
 */
#include "engine/TestWidgets.h"

// The window first: the screen's header needs it complete.
#include "toolkit/RgnWindow.h"
#include "toolkit/RgnScreen.h"

#include <algorithm>

namespace ortelan {
namespace {

// The font spec with another size and style, colour black.
gfx::FontSpec Sized(const TFont& Font, int Size, unsigned Style = 0)
{
    // Style and Color are reset as well as the size, so an inherited bold or colour never carries
    // over.
    gfx::FontSpec f = Font.Spec();
    f.Size = Size;
    f.Style = Style;
    f.Color = 0;
    return f;
}

} // namespace

// --- answer -------------------------------------------------------------------------------------------------

void TKVRAnswer::Init()
{
    TRgnContainer::Init();
    AnswerId = 0;
    Font().Reset(Sized(Font(), 12));

    // The 22-pixel box is centred vertically: at a height of 40 its top is (40 - 22) / 2 = 9.
    ObjectPtr<TRgnCheckBox> box = Make<TRgnCheckBox>(22, 22);
    box->SetSpacing(0);
    box->SetBoxSize(21);
    box->SetTabStop(false);
    box->SetLeft(0);
    box->SetTop((Height() - 22) / 2);
    box->OnChange = [this](TRgnObject* Sender) { CheckBoxChanged(Sender); };

    // The text starts at 32 for now; Resize moves it to TextLeft().
    ObjectPtr<TRgnTextBlock> text = Make<TRgnTextBlock>(Width() - 32, Height());
    text->SetLeft(32);
    text->SetTop(0);
    text->SetFont(Sized(text->Font(), 12));
    text->SetAutoHeight(true);

    // The weak references are taken while the owning pointers still hold the objects, before
    // AddObject takes them.
    FCheckBox = box.get();
    FTextBlock = text.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(box)));
    AddObject(ObjectPtr<TRgnObject>(std::move(text)));
}

int TKVRAnswer::TextLeft() const
{
    // The text sits 8 pixels right of the box, and at 0 when the box is gone.
    return FCheckBox ? FCheckBox->GetRight() + 8 : 0;
}

bool TKVRAnswer::GetChecked() const
{
    return FCheckBox && FCheckBox->Checked();
}

void TKVRAnswer::SetChecked(bool Value)
{
    // The handlers behind OnChange may release this answer (a question cleared from its handler).
    WeakRef<TKVRAnswer> self(this);
    // FSetting tells CheckBoxChanged that the change comes from code, so a locked answer keeps the
    // new tick.
    FSetting = true;
    FCheckBox->SetChecked(Value);
    // Members are touched again only if the answer survived its handlers.
    if (self) {
        FSetting = false;
        Paint();
    }
}

void TKVRAnswer::CheckBoxChanged(TRgnObject*)
{
    // Turning the tick back fires CheckBoxChanged again; this return stops that call from
    // reverting a second time or firing OnChange.
    if (FRestoring)
        return;
    if (FLocked && !FSetting) {
        // The click has turned the tick over already; the box repaints after this handler.
        FRestoring = true;
        FCheckBox->SetChecked(!FCheckBox->Checked());
        FRestoring = false;
        return;
    }
    if (OnChange)
        OnChange(this);
}

void TKVRAnswer::WidthChanged()
{
    TRgnContainer::WidthChanged();
    if (!FTextBlock || !FCheckBox)
        return;
    // Laid out at the width the text takes in Resize, which follows: a layout at the old width would
    // give the old height.
    TRgnTextBlock& text = *FTextBlock.get();
    // Example: at width 300 with the box's right edge at 22, TextLeft is 30 and TextWidth is 300 -
    // 30 - 4 = 266. Text laid out 50 high gives a height of max(50, 22 + 8) = 50.
    text.SetWidth(TextWidth());
    const int textHeight = text.Layout();
    text.SetHeight(textHeight);
    StoreHeight(std::max(textHeight, FCheckBox->Height() + 8)); // Resize follows
}

void TKVRAnswer::Resize()
{
    TRgnContainer::Resize();
    if (!FTextBlock || !FCheckBox)
        return;
    // The box and the text are both centred in the height that WidthChanged chose.
    FCheckBox->SetTop((Height() - FCheckBox->Height()) / 2);
    TRgnTextBlock& text = *FTextBlock.get();
    text.SetLeft(TextLeft());
    // SetWidth is called only when the width really differs.
    if (text.Width() != TextWidth())
        text.SetWidth(TextWidth());
    text.SetTop((Height() - text.Height()) / 2);
    Paint();
}

void TKVRAnswer::Paint()
{
    TRgnContainer::Paint();
    PaintChildren();
}

// --- question -----------------------------------------------------------------------------------------------

void TKVRQuestion::Init()
{
    // Init clears the fields of a reused question, so it starts with no correct ids and as single
    // choice.
    TRgnContainer::Init();
    CorrectIds.clear();
    GroupNum = 0;
    MultipleChoice = false;
    QuestionId = 0;

    TRgnLabel& title = Add<TRgnLabel>(Width() - 16, 40);
    title.SetLeft(8);
    title.SetFont(Sized(title.Font(), 14, gfx::FontStyle::Bold));
    title.SetAutoHeight(true);
    // The placeholder title stays until SetTitle replaces it.
    title.SetText(QStringLiteral("Вопрос #XX"));
    FTitle = &title;

    TRgnTextBlock& text = Add<TRgnTextBlock>(Width() - 16, 40);
    text.SetLeft(8);
    text.SetTop(title.GetBottom());
    text.SetFont(Sized(text.Font(), 12, gfx::FontStyle::Italic));
    text.SetAutoHeight(true);
    FTextBlock = &text;

    TRgnLabel& header = Add<TRgnLabel>(Width() - 16, 40);
    header.SetLeft(8);
    // The heading sits 8 pixels below the text, just as StackAnswers puts it again later.
    header.SetTop(text.GetBottom() + 8);
    header.SetFont(Sized(header.Font(), 14, gfx::FontStyle::Bold));
    header.SetAutoHeight(true);
    header.SetText(QStringLiteral("Варианты ответов"));
    FHeader = &header;
}

TKVRAnswer& TKVRQuestion::AddAnswer(ObjectPtr<TKVRAnswer> A)
{
    TKVRAnswer& answer = *A;
    // The new answer goes below the lowest child, 4 pixels right of the heading. At width 500 it
    // is 500 - 16 - 4 = 480 wide until StackAnswers widens it to 500 - 12 - 4 = 484.
    answer.SetTop(GetContentSize().Y);
    answer.SetLeft(FHeader->Left() + 4);
    answer.SetWidth(Width() - 2 * FHeader->Left() - 4);
    AddObject(ObjectPtr<TRgnObject>(std::move(A)));
    answer.OnChange = [this](TRgnObject* Sender) { AnswerChanged(Sender); };
    // Inside an update, only placement and adoption happen; the layout waits for EndUpdate.
    if (FUpdateDepth > 0) {
        FAnswersAdded = true; // EndUpdate lays out once
        return answer;
    }
    SetHeight(answer.GetBottom()); // Resize spaces the answers out again and sets their final widths
    // The question ends where its answers end after that, not where the new one stood before.
    for (int pass = 0; pass < 2 && GetContentSize().Y != Height(); ++pass)
        SetHeight(GetContentSize().Y);
    Paint();
    return answer;
}

void TKVRQuestion::EndUpdate(int BottomMargin)
{
    // EndUpdate without BeginUpdate does nothing. With nested updates, only the outermost one lays
    // out, and only when an answer was added.
    if (FUpdateDepth == 0 || --FUpdateDepth > 0 || !FAnswersAdded)
        return;
    FAnswersAdded = false;
    // The stacking depends only on the answers and the width, not on the question's height: stacked
    // once, the question takes its final height in one step (one new bitmap instead of one per step).
    StackAnswers();
    SetHeight(GetContentSize().Y + BottomMargin);
}

void TKVRQuestion::AnswerChanged(TRgnObject* Sender)
{
    auto* changed = dynamic_cast<TKVRAnswer*>(Sender);
    // Only a tick acts; an untick, or a sender that is not an answer, is ignored.
    if (!changed || !changed->GetChecked())
        return;
    if (!MultipleChoice) {
        // Each SetChecked(false) fires that answer's OnChange back into this method, which returns
        // at once because the answer is unticked. Locked answers are unticked too, since
        // SetChecked sets FSetting.
        for (TKVRAnswer* other : GetAnswerList()) {
            if (other != changed)
                other->SetChecked(false);
        }
    }
    // The question is repainted even when it is off the screen.
    UpdateSelf(WhenOffScreen::Paint);
}

void TKVRQuestion::ClearAnswers()
{
    // The loop walks a copied list, so deleting children does not disturb it.
    for (TKVRAnswer* answer : GetAnswerList())
        DeleteObject(answer);
}

TKVRAnswerList TKVRQuestion::GetAnswerList() const
{
    TKVRAnswerList list;
    // Only TKVRAnswer children count; the title, the text and the heading are skipped.
    for (const auto& child : GetObjects()) {
        if (auto* answer = dynamic_cast<TKVRAnswer*>(child.get()))
            list.push_back(answer);
    }
    return list;
}

int TKVRQuestion::AnswerCount() const
{
    return static_cast<int>(GetAnswerList().size());
}

TKVRAnswer* TKVRQuestion::GetAnswer(int Index) const
{
    // Each call builds the whole list again.
    const TKVRAnswerList list = GetAnswerList();
    if (Index < 0 || Index >= static_cast<int>(list.size()))
        return nullptr;
    return list[static_cast<std::size_t>(Index)];
}

TKVRAnswerList TKVRQuestion::GetCheckedAnswers() const
{
    TKVRAnswerList list;
    for (TKVRAnswer* answer : GetAnswerList()) {
        if (answer->GetChecked())
            list.push_back(answer);
    }
    return list;
}

QString TKVRQuestion::GetTitle() const
{
    return FTitle ? FTitle->Text() : QString();
}

void TKVRQuestion::SetTitle(const QString& S)
{
    // SetTitle needs the title label, which Init creates; unlike GetTitle, it does not check for
    // it.
    FTitle->SetText(S);
    Paint();
}

void TKVRQuestion::Resize()
{
    TRgnContainer::Resize();
    if (!FTitle || !FTextBlock || !FHeader)
        return;
    // The children keep an 8-pixel margin on each side.
    const int inner = Width() - 16;
    FTitle->SetWidth(inner);
    TRgnTextBlock& text = *FTextBlock.get();
    // The text is laid out again only when its width changed.
    if (text.Width() != inner) {
        // The text was laid out for the old width: its lines and height follow the new one.
        text.SetWidth(inner);
        text.SetHeight(text.Layout());
    }
    FHeader->SetWidth(inner);
    StackAnswers();
    Paint();
}

void TKVRQuestion::StackAnswers()
{
    TRgnTextBlock& text = *FTextBlock.get();
    // At width 500 an answer at left 12 becomes 484 wide. Each following answer starts 4 pixels
    // below the previous one.
    text.SetTop(FTitle->GetBottom());
    FHeader->SetTop(text.GetBottom() + 8);
    int y = FHeader->GetBottom();
    for (TKVRAnswer* answer : GetAnswerList()) {
        answer->SetTop(y);
        answer->SetWidth(Width() - answer->Left() - 4);
        answer->Paint();
        y += answer->Height() + 4;
    }
}

void TKVRQuestion::Paint()
{
    TRgnContainer::Paint();
    PaintChildren();
}

// --- test ---------------------------------------------------------------------------------------------------

void TKVRTest::Init()
{
    TRgnContainer::Init();
    TimeMinutes = 0;
    TestId = 0;

    // The title leaves 80 pixels at the right for the countdown, which takes the same height of
    // 52.
    TRgnLabel& title = Add<TRgnLabel>(Width() - 80, 52);
    title.SetLeft(0);
    title.SetTop(0);
    title.SetFont(Sized(title.Font(), 14));
    title.SetText(QStringLiteral("Заголовок теста"));
    FTitle = &title;

    TRgnTimerBox& timer = Add<TRgnTimerBox>(80, title.Height());
    timer.SetLeft(Width() - 80);
    timer.SetTop(0);
    timer.OnTimeOut = [this](TRgnObject* Sender) { TimerTimeOut(Sender); };
    FTimer = &timer;

    // The list starts 4 pixels below the title and fills the rest; PlaceQuestions places it again
    // for each mode.
    ObjectPtr<TRgnScrollBox> list = Make<TRgnScrollBox>(Width(), Height() - title.Height() - 4);
    list->SetLeft(0);
    list->SetTop(title.Height() + 4);
    list->SetName(QStringLiteral("qbTestLoader"));
    list->SetColor(0xFFFFFFFF);
    list->SetScrollBars(2);
    list->OnMouseWheelDown = [this](TRgnObject* Sender, QPoint Pos) { ScrollDown(Sender, Pos); };
    list->OnMouseWheelUp = [this](TRgnObject* Sender, QPoint Pos) { ScrollUp(Sender, Pos); };
    FQuestions = list.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(list)));

    // The 80-pixel settings panel lies over the title's place at the top; the two are never shown
    // together.
    ObjectPtr<TKVRTestConfigPanel> panel = Make<TKVRTestConfigPanel>(Width(), 80);
    panel->Paint();
    panel->SetLeft(0);
    panel->SetTop(0);
    FConfigPanel = panel.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(panel)));

    // A new test starts in edit mode, with the panel shown and the title and countdown hidden.
    SetTestMode(false);
}

TKVRQuestion& TKVRTest::AddQuestion(ObjectPtr<TKVRQuestion> Q)
{
    TKVRQuestion& question = *Q;
    // Example: when the content's lowest child ends at 400, the question's top is 432.
    question.SetTop(FQuestions->GetContentSize().Y + 32);
    FQuestions->AddObject(ObjectPtr<TRgnObject>(std::move(Q)));
    return question;
}

void TKVRTest::ClearQuestions()
{
    // Nothing is cleared when the content panel is missing.
    if (TRgnPanel* content = FQuestions->ContentPanel())
        content->Clear();
}

int TKVRTest::QuestionCount() const
{
    try {
        const TRgnPanel* content = FQuestions ? FQuestions->ContentPanel() : nullptr;
        if (!content)
            return 0;
        int n = 0;
        for (const auto& child : content->GetObjects())
            n += dynamic_cast<TKVRQuestion*>(child.get()) ? 1 : 0;
        return n;
    } catch (...) {
        return 0;
    }
}

TKVRQuestion* TKVRTest::GetQuestion(int Index) const
{
    try {
        const TRgnPanel* content = FQuestions ? FQuestions->ContentPanel() : nullptr;
        if (!content || Index < 0)
            return nullptr;
        int n = 0;
        for (const auto& child : content->GetObjects()) {
            if (auto* question = dynamic_cast<TKVRQuestion*>(child.get())) {
                // Index counts only questions, so other children never shift it.
                if (n == Index)
                    return question;
                ++n;
            }
        }
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

TKVRAnswer* TKVRTest::FindAnswerById(int Id) const
{
    // The search is linear and returns the first match. An id of 0 matches the first answer whose
    // AnswerId was left at 0.
    const int count = QuestionCount();
    for (int i = 0; i < count; ++i) {
        for (TKVRAnswer* answer : GetQuestion(i)->GetAnswerList()) {
            if (answer->AnswerId == Id)
                return answer;
        }
    }
    return nullptr;
}

TKVRAnswerList TKVRTest::GetCheckedAnswers() const
{
    TKVRAnswerList list;
    const int count = QuestionCount();
    for (int i = 0; i < count; ++i) {
        const TKVRAnswerList ticked = GetQuestion(i)->GetCheckedAnswers();
        list.insert(list.end(), ticked.begin(), ticked.end());
    }
    return list;
}

void TKVRTest::SetAnswersLocked(bool Value)
{
    // Only the answers present now are affected; answers added later start unlocked.
    const int count = QuestionCount();
    for (int i = 0; i < count; ++i)
        for (TKVRAnswer* answer : GetQuestion(i)->GetAnswerList())
            answer->SetLocked(Value);
}

void TKVRTest::SetTestMode(bool Value)
{
    // The mode is stored before the layout, so Resize applies the same mode again.
    FTestMode = Value;
    FTitle->SetVisible(Value);
    FTimer->SetVisible(Value);
    if (Value)
        LayoutForTesting();
    else
        LayoutForEditing();
    Paint();
}

void TKVRTest::LayoutForTesting()
{
    FConfigPanel->SetVisible(false);
    // In test mode, the title (52 high at top 0) puts the list at 68. In edit mode, the panel's
    // bottom of 80 puts it at 96.
    PlaceQuestions(FTitle->GetBottom() + 16);
}

void TKVRTest::LayoutForEditing()
{
    FConfigPanel->SetVisible(true);
    PlaceQuestions(FConfigPanel->GetBottom() + 16);
}

void TKVRTest::PlaceQuestions(int Top)
{
    TRgnScrollBox& list = *FQuestions.get();
    list.SetTop(Top);
    // Example: a test 600 high in test mode gives the list 600 - 68 = 532.
    if (list.Height() == Height() - Top)
        return;
    list.SetHeight(Height() - Top);
    // The box does not lay itself out when resized: its viewport and bars follow the new height here.
    list.UpdateScrollBars();
}

void TKVRTest::SetTestTime(int Minutes)
{
    TimeMinutes = Minutes;
    FTimer->SetMinutes(Minutes);
    // The countdown ticks every 1000 ms.
    FTimer->SetInterval(1000);
    // The countdown shows its full time at once, whether or not the test is on a screen yet.
    FTimer->UpdateSelf(WhenOffScreen::Paint);
}

void TKVRTest::EnableTimer(bool Value)
{
    FTimer->SetActive(Value);
}

void TKVRTest::TimerTimeOut(TRgnObject*)
{
    // A copy: the handler may replace OnTimeOut or release the test with its window.
    if (TNotifyEvent handler = OnTimeOut)
        handler(this);
}

void TKVRTest::ScrollDown(TRgnObject*, QPoint)
{
    // A box 400 high scrolls by 100 pixels per wheel step.
    FQuestions->ScrollBy(FQuestions->Height() / 4);
}

void TKVRTest::ScrollUp(TRgnObject*, QPoint)
{
    FQuestions->ScrollBy(-(FQuestions->Height() / 4));
}

void TKVRTest::Paint()
{
    TRgnContainer::Paint();
    PaintChildren();
}

void TKVRTest::Resize()
{
    TRgnContainer::Resize();
    // The mode is applied again only after Init has made all four children; an earlier Resize does
    // nothing here.
    if (FQuestions && FTitle && FTimer && FConfigPanel)
        SetTestMode(FTestMode);
}

} // namespace ortelan
