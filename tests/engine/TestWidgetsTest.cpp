// The test widgets on a headless screen with the fixed-width measurer (8 pixels a character, 16 a line,
// 2 of padding each side): ticking through the screen's mouse routing, the single-choice rule, the
// layout of questions and answers, the countdown, the settings panel typed into, and wheel scrolling.
#include "engine/TestWidgets.h"

#include "tests/toolkit/ScreenFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ortelan;

namespace {

class TestWidgetsTest : public ortelan::testing::ScreenFixture {
protected:
    TestWidgetsTest()
    {
        screen = std::make_unique<TRgnScreen>(800, 600);
        window = &AddWindow(0, 0, 800, 600);
        test = &window->Add<TKVRTest>(780, 468);
        test->SetLeft(10);
        test->SetTop(50);
    }

    // A question filled as the attempt loader fills one: text laid out, answers 48 high with their
    // texts laid out, one per id.
    TKVRQuestion& AddQuestion(const std::vector<int>& AnswerIds, bool Multiple, const QString& AnswerText = "ans")
    {
        ObjectPtr<TKVRQuestion> q = Make<TKVRQuestion>(test->Width() - 26, 240);
        q->SetLeft(8);
        q->MultipleChoice = true; // while the answers are added
        q->TextBlock()->Text = QStringLiteral("Question text");
        q->TextBlock()->SetHeight(q->TextBlock()->Layout());
        for (int id : AnswerIds)
            AddAnswer(*q, id, AnswerText);
        q->MultipleChoice = Multiple;
        TKVRQuestion& added = test->AddQuestion(std::move(q));
        screen->UpdateObject(window);
        return added;
    }
    static TKVRAnswer& AddAnswer(TKVRQuestion& Q, int Id, const QString& Text)
    {
        ObjectPtr<TKVRAnswer> a = Make<TKVRAnswer>(Q.Width() - 24, 48);
        a->SetLeft(16);
        a->AnswerId = Id;
        TRgnTextBlock& text = *a->TextBlock();
        text.Text = Text;
        text.SetHeight(text.Layout());
        a->SetHeight(std::max(a->CheckBox()->Height() + 16, text.Height() + 4));
        return Q.AddAnswer(std::move(a));
    }
    // A left click on the middle of an answer's tick box, through the screen.
    void ClickTick(const TKVRAnswer& A)
    {
        const TRgnCheckBox& box = *A.CheckBox();
        ClickAt(box.GetAbsLeft() + box.Width() / 2, box.GetAbsTop() + box.Height() / 2);
    }
    static std::vector<bool> Ticks(const TKVRQuestion& Q)
    {
        std::vector<bool> out;
        for (TKVRAnswer* a : Q.GetAnswerList())
            out.push_back(a->GetChecked());
        return out;
    }

    TRgnWindow* window = nullptr;
    TKVRTest* test = nullptr;
};

using Ticked = std::vector<bool>;

} // namespace

TEST_F(TestWidgetsTest, TickingAnotherAnswerUnticksTheFirstOnlyInSingleChoice)
{
    test->SetTestMode(true);
    TKVRQuestion& single = AddQuestion({1, 2, 3}, false);
    TKVRQuestion& multiple = AddQuestion({4, 5, 6}, true);

    ClickTick(*single.GetAnswer(0));
    ClickTick(*single.GetAnswer(2));
    EXPECT_EQ(Ticks(single), (Ticked{false, false, true}));
    EXPECT_EQ(test->GetCheckedAnswers(), (TKVRAnswerList{single.GetAnswer(2)}));
    // Unticking the only ticked answer leaves none.
    ClickTick(*single.GetAnswer(2));
    EXPECT_EQ(Ticks(single), (Ticked{false, false, false}));

    ClickTick(*multiple.GetAnswer(0));
    ClickTick(*multiple.GetAnswer(2));
    EXPECT_EQ(Ticks(multiple), (Ticked{true, false, true}));
    // A right click ticks nothing.
    const TRgnCheckBox& box = *multiple.GetAnswer(1)->CheckBox();
    screen->MouseDown(mbRight, 0, box.GetAbsLeft() + 5, box.GetAbsTop() + 5);
    screen->MouseUp(mbRight, 0, box.GetAbsLeft() + 5, box.GetAbsTop() + 5);
    EXPECT_EQ(Ticks(multiple), (Ticked{true, false, true}));

    EXPECT_EQ(test->GetCheckedAnswers(), (TKVRAnswerList{multiple.GetAnswer(0), multiple.GetAnswer(2)}));
}

TEST_F(TestWidgetsTest, MouseTickFiresTheAnswersChangeOnce)
{
    test->SetTestMode(true);
    TKVRQuestion& q = AddQuestion({1, 2}, true);
    int changes = 0;
    TKVRAnswer& a = *q.GetAnswer(1);
    a.OnChange = [&](TRgnObject* Sender) {
        EXPECT_EQ(Sender, &a);
        ++changes;
    };
    ClickTick(a);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(a.GetChecked());
}

TEST_F(TestWidgetsTest, LockedAnswersKeepTheirTicksAgainstClicks)
{
    test->SetTestMode(true);
    TKVRQuestion& single = AddQuestion({1, 2, 3}, false);
    TKVRQuestion& multiple = AddQuestion({4, 5}, true);
    ClickTick(*single.GetAnswer(0));
    ClickTick(*multiple.GetAnswer(1));
    int changes = 0;
    for (TKVRQuestion* q : {&single, &multiple})
        for (TKVRAnswer* a : q->GetAnswerList())
            a->OnChange = [&](TRgnObject*) { ++changes; };
    test->SetAnswersLocked(true);

    for (TKVRQuestion* q : {&single, &multiple})
        for (TKVRAnswer* a : q->GetAnswerList())
            ClickTick(*a);
    EXPECT_EQ(Ticks(single), (Ticked{true, false, false}));
    EXPECT_EQ(Ticks(multiple), (Ticked{false, true}));
    EXPECT_EQ(changes, 0);

    // The program may still set a tick; unlocked, clicks work again.
    single.GetAnswer(1)->SetChecked(true);
    EXPECT_TRUE(single.GetAnswer(1)->GetChecked());
    test->SetAnswersLocked(false);
    ClickTick(*multiple.GetAnswer(0));
    EXPECT_EQ(Ticks(multiple), (Ticked{true, true}));
}

TEST_F(TestWidgetsTest, SetCheckedUnticksTheOthersOfASingleChoiceQuestion)
{
    TKVRQuestion& q = AddQuestion({1, 2, 3}, true);
    q.GetAnswer(0)->SetChecked(true);
    q.GetAnswer(1)->SetChecked(true);
    q.MultipleChoice = false;
    q.GetAnswer(2)->SetChecked(true);
    EXPECT_EQ(Ticks(q), (Ticked{false, false, true}));
}

// Answers sit under the heading, 4 pixels apart, and the question ends at the last one's bottom after
// they were spaced out again (not 4 pixels short of it).
TEST_F(TestWidgetsTest, QuestionEndsAtItsLastAnswerAfterSpacing)
{
    TKVRQuestion& q = AddQuestion({1, 2, 3}, false);
    const TKVRAnswerList answers = q.GetAnswerList();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0]->Top(), q.Header()->GetBottom());
    EXPECT_EQ(answers[1]->Top(), answers[0]->GetBottom() + 4);
    EXPECT_EQ(answers[2]->Top(), answers[1]->GetBottom() + 4);
    EXPECT_EQ(q.Height(), answers[2]->GetBottom());
    // Header left 8: answers at 12, as wide as the question less 16.
    EXPECT_EQ(answers[0]->Left(), 12);
    EXPECT_EQ(answers[0]->Width(), q.Width() - 16);
    EXPECT_EQ(q.Header()->Top(), q.TextBlock()->GetBottom() + 8);
}

// An 18-letter word measures 148: one line in the 150 pixels the text finally gets in a 200-pixel
// question, two lines at the 146 it had one step before. The answer's height must be the final one.
TEST_F(TestWidgetsTest, AnswerHeightFollowsItsFinalWidth)
{
    ObjectPtr<TKVRQuestion> q = Make<TKVRQuestion>(200, 240);
    TKVRAnswer& a = AddAnswer(*q, 1, QStringLiteral("aaaaaaaaaaaaaaaaaa"));
    const TRgnTextBlock& text = *a.TextBlock();
    EXPECT_EQ(a.Width(), 184);
    EXPECT_EQ(text.Left(), 30);
    EXPECT_EQ(text.Width(), 150);
    EXPECT_EQ(text.LineTable().size(), 1u);
    EXPECT_EQ(text.Height(), 17);
    EXPECT_EQ(a.Height(), 30); // the tick box's 22 + 8 beats one line of text
    EXPECT_EQ(text.Top(), (30 - 17) / 2);
    EXPECT_EQ(a.CheckBox()->Top(), 4);
}

// A question filled inside BeginUpdate / EndUpdate(margin) is laid out as one filled answer by answer
// and then made to end margin pixels below its last answer, as the attempt loader does; answers of one
// and of two lines included.
TEST_F(TestWidgetsTest, BatchedAnswersStackAsOneByOne)
{
    const std::vector<QString> texts = {QStringLiteral("aaaaaaaaaaaaaaaaaa"), QStringLiteral("short"),
                                        QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbb cccc"), QStringLiteral("d")};
    ObjectPtr<TKVRQuestion> single = Make<TKVRQuestion>(200, 240);
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
        AddAnswer(*single, i + 1, texts[static_cast<std::size_t>(i)]);
    single->SetHeight(single->GetAnswerList().back()->GetBottom() + 8);

    ObjectPtr<TKVRQuestion> batched = Make<TKVRQuestion>(200, 240);
    batched->BeginUpdate();
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
        AddAnswer(*batched, i + 1, texts[static_cast<std::size_t>(i)]);
    batched->EndUpdate(8);

    EXPECT_EQ(batched->Height(), single->Height());
    const TKVRAnswerList a = single->GetAnswerList();
    const TKVRAnswerList b = batched->GetAnswerList();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b[i]->Top(), a[i]->Top());
        EXPECT_EQ(b[i]->Left(), a[i]->Left());
        EXPECT_EQ(b[i]->Width(), a[i]->Width());
        EXPECT_EQ(b[i]->Height(), a[i]->Height());
        EXPECT_EQ(b[i]->TextBlock()->Top(), a[i]->TextBlock()->Top());
        EXPECT_EQ(b[i]->TextBlock()->Height(), a[i]->TextBlock()->Height());
    }
    ASSERT_NE(batched->GetBitmap(), nullptr);
    EXPECT_EQ(batched->GetBitmap()->Image(), single->GetBitmap()->Image());
}

TEST_F(TestWidgetsTest, QuestionsAreCountedAmongOtherContent)
{
    AddQuestion({1}, false);
    test->Questions()->Add<TRgnPanel>(100, 20); // a spacer after a Word import
    AddQuestion({2}, false);
    TKVRQuestion& third = AddQuestion({3}, false);
    EXPECT_EQ(test->QuestionCount(), 3);
    EXPECT_EQ(test->GetQuestion(2), &third);
    EXPECT_EQ(test->GetQuestion(3), nullptr);
    EXPECT_EQ(test->GetQuestion(-1), nullptr);
    // Each question goes 32 pixels below the lowest child of the content.
    EXPECT_EQ(test->GetQuestion(0)->Top(), 32);
    EXPECT_EQ(test->GetQuestion(1)->Top(), test->GetQuestion(0)->GetBottom() + 32);
    EXPECT_EQ(third.Top(), test->GetQuestion(1)->GetBottom() + 32);
}

TEST_F(TestWidgetsTest, FindAnswerByIdTakesTheFirstQuestionsAnswer)
{
    TKVRQuestion& q1 = AddQuestion({5, 7}, false);
    AddQuestion({7, 9}, false);
    EXPECT_EQ(test->FindAnswerById(7), q1.GetAnswer(1));
    EXPECT_EQ(test->FindAnswerById(42), nullptr);
    EXPECT_EQ(q1.GetAnswer(2), nullptr);
    EXPECT_EQ(q1.AnswerCount(), 2);
}

TEST_F(TestWidgetsTest, ClearAnswersAndQuestions)
{
    TKVRQuestion& q = AddQuestion({1, 2}, false);
    q.ClearAnswers();
    EXPECT_EQ(q.AnswerCount(), 0);
    EXPECT_EQ(q.ObjectCount(), 3); // title, text, heading
    test->ClearQuestions();
    EXPECT_EQ(test->QuestionCount(), 0);
    Passes(2);
}

TEST_F(TestWidgetsTest, ModesPlaceTheListAndTheSettingsPanel)
{
    EXPECT_FALSE(test->TestMode());
    EXPECT_EQ(test->Questions()->Name(), QStringLiteral("qbTestLoader"));
    EXPECT_EQ(test->ConfigPanel()->Height(), 122);
    EXPECT_EQ(test->Questions()->Top(), 138);
    EXPECT_TRUE(test->ConfigPanel()->Visible());
    EXPECT_FALSE(test->Title()->Visible());
    EXPECT_FALSE(test->Timer()->Visible());

    test->SetTestMode(true);
    EXPECT_EQ(test->Questions()->Top(), 68);
    EXPECT_EQ(test->Questions()->Height(), test->Height() - 68);
    EXPECT_FALSE(test->ConfigPanel()->Visible());
    EXPECT_TRUE(test->Title()->Visible());
    EXPECT_TRUE(test->Timer()->Visible());
    EXPECT_EQ(test->Title()->Text(), QStringLiteral("Заголовок теста"));

    test->SetTestMode(false);
    EXPECT_EQ(test->Questions()->Top(), 138);
    EXPECT_EQ(test->Questions()->Height(), test->Height() - 138);
}

TEST_F(TestWidgetsTest, CountdownReachesItsTimeOutOnce)
{
    int timeouts = 0;
    test->OnTimeOut = [&](TRgnObject* Sender) {
        EXPECT_EQ(Sender, test);
        ++timeouts;
    };
    test->SetTestMode(true);
    test->SetTestTime(1);
    EXPECT_EQ(test->TimeMinutes, 1);
    EXPECT_EQ(test->Timer()->Interval(), 1000);
    test->EnableTimer(true);
    EXPECT_TRUE(test->Timer()->Active());
    for (int i = 0; i < 59; ++i)
        test->Timer()->Tick();
    EXPECT_EQ(timeouts, 0);
    EXPECT_EQ(test->Timer()->DisplayText(), QStringLiteral("00:01"));
    test->Timer()->Tick();
    EXPECT_EQ(timeouts, 1);
    EXPECT_FALSE(test->Timer()->Active());
    EXPECT_EQ(test->Timer()->DisplayText(), QStringLiteral("00:00"));
}

TEST_F(TestWidgetsTest, SwitchingOffACountdownThatNeverRanStillTimesOut)
{
    int timeouts = 0;
    test->OnTimeOut = [&](TRgnObject*) { ++timeouts; };
    test->EnableTimer(false);
    EXPECT_EQ(timeouts, 1);
    test->OnTimeOut = nullptr;
    test->EnableTimer(false); // nothing assigned: nothing fires, nothing breaks
    EXPECT_EQ(timeouts, 1);
}

TEST_F(TestWidgetsTest, SettingsPanelRowsAndNumbersTypedIn)
{
    TKVRTestConfigPanel& panel = *test->ConfigPanel();
    const int tops[4] = {0, 32, 64, 96};
    TRgnEdit* edits[4] = {panel.NameEdit(), panel.NoteEdit(), panel.CountEdit(), panel.TimeEdit()};
    const int widths[4] = {300, 300, 60, 60};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(edits[i]->Top(), tops[i]);
        EXPECT_EQ(edits[i]->Left(), 228);
        EXPECT_EQ(edits[i]->Width(), widths[i]);
    }

    // Letters typed into the count, through the screen's key routing, read as an error and 0.
    TRgnEdit& count = *panel.CountEdit();
    ClickAt(count.GetAbsLeft() + 10, count.GetAbsTop() + 10);
    for (QChar c : QStringLiteral("abc"))
        Key(static_cast<TVirtualKey>(c.toUpper().unicode()), 0, c);
    EXPECT_EQ(count.GetText(), QStringLiteral("abc"));
    EXPECT_EQ(panel.GetQuestionCount(), 0);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Ошибка в количестве вопросов!"));

    EXPECT_EQ(panel.GetTestTime(), 0); // empty
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].text, QStringLiteral("Ошибка во времени тестирования!"));

    panel.SetQuestionCount(15);
    panel.SetTestTime(45);
    panel.SetTestName(QStringLiteral("Физика"));
    EXPECT_EQ(panel.GetQuestionCount(), 15);
    EXPECT_EQ(panel.GetTestTime(), 45);
    EXPECT_EQ(panel.GetTestName(), QStringLiteral("Физика"));
    EXPECT_EQ(dialogs.calls.size(), 2u);
}

// A list 400 pixels high scrolls 100 pixels a wheel notch and stops at the end of its content.
TEST_F(TestWidgetsTest, WheelOverTheQuestionsScrollsAQuarterOfTheList)
{
    test->SetTestMode(true);
    ASSERT_EQ(test->Questions()->Height(), 400);
    for (int i = 0; i < 4; ++i)
        AddQuestion({10 * i + 1, 10 * i + 2, 10 * i + 3}, false);
    TRgnScrollBox& list = *test->Questions();
    ASSERT_NE(list.VertBar(), nullptr);
    const TRgnObject& over = *test->GetQuestion(0)->GetAnswer(0)->TextBlock();
    const TPoint at = Point(over.GetAbsLeft() + 5, over.GetAbsTop() + 5);
    Move(at.X, at.Y);

    screen->MouseWheelDown(0, at);
    EXPECT_EQ(list.VertBar()->Position(), 100);
    EXPECT_EQ(list.ContentPanel()->Top(), -100);
    screen->MouseWheelUp(0, at);
    EXPECT_EQ(list.VertBar()->Position(), 0);

    const double end = list.VertBar()->Max() - list.VertBar()->PageSize();
    ASSERT_GT(end, 100);
    for (int i = 0; i < 40; ++i)
        screen->MouseWheelDown(0, Point(list.GetAbsLeft() + 50, list.GetAbsTop() + 50));
    EXPECT_EQ(list.VertBar()->Position(), end);
}
