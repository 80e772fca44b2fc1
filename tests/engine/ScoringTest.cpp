// Scoring a ticked test: the share of each question, the average rounded half to even on the exact
// value, the marks, and the colours of the scored tick boxes.
#include "engine/Scoring.h"
#include "engine/TestWidgets.h"

#include "platform/graphics/TextMeasurer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ortelan;

namespace {

// One question: how many correct answers it has, how many of them are ticked, how many wrong answers
// are ticked. Every question also has one wrong answer that stays unticked.
struct Q {
    int correct;
    int rightTicks;
    int wrongTicks;
};

class ScoringTest : public ::testing::Test {
protected:
    ScoringTest() : test(Make<TKVRTest>(200, 400)) {}

    // Correct answers first (ids from nextId), then the wrong ones; ticks set through SetChecked.
    TKVRQuestion& AddQuestion(const Q& Spec)
    {
        ObjectPtr<TKVRQuestion> q = Make<TKVRQuestion>(160, 240);
        q->MultipleChoice = true;
        const int wrongAnswers = Spec.wrongTicks + 1;
        for (int i = 0; i < Spec.correct + wrongAnswers; ++i) {
            ObjectPtr<TKVRAnswer> a = Make<TKVRAnswer>(136, 48);
            a->AnswerId = nextId++;
            a->CheckBox()->SetColor(0xFFE0E0E0);
            const bool correct = i < Spec.correct;
            if (correct)
                q->CorrectIds.push_back(a->AnswerId);
            const bool ticked = correct ? i < Spec.rightTicks : i - Spec.correct < Spec.wrongTicks;
            TKVRAnswer& added = q->AddAnswer(std::move(a));
            if (ticked)
                added.SetChecked(true);
        }
        return test->AddQuestion(std::move(q));
    }
    void AddQuestions(const std::vector<Q>& Specs)
    {
        for (const Q& s : Specs)
            AddQuestion(s);
    }
    // N copies of a question.
    static std::vector<Q> Times(int N, Q Spec) { return std::vector<Q>(static_cast<std::size_t>(N), Spec); }
    static std::vector<Q> Join(std::vector<Q> A, const std::vector<Q>& B)
    {
        A.insert(A.end(), B.begin(), B.end());
        return A;
    }

    gfx::ScopedTextMeasurer fixed{std::make_unique<gfx::FixedWidthMeasurer>(8, 16, 2)};
    int nextId = 100;
    ObjectPtr<TKVRTest> test;
};

constexpr Q Full{1, 1, 0};    // share 1
constexpr Q Zero{1, 0, 0};    // share 0 (nothing ticked)
constexpr Q Half{2, 1, 0};    // share 1/2
constexpr Q Quarter{4, 1, 0}; // share 1/4
constexpr Q Third{3, 1, 0};   // share 1/3

struct Case {
    std::string name;
    std::vector<Q> questions;
    std::int64_t score;
    int mark;
};

} // namespace

TEST_F(ScoringTest, ScoresAndMarks)
{
    const std::vector<Case> cases = {
        {"all right", {{2, 2, 0}, Full, Full}, 100, 5},
        {"one correct of two found", {{2, 1, 0}}, 50, 3},
        {"both correct and one wrong tick: 2/3", {{2, 2, 1}}, 67, 3},
        {"only a wrong tick", {{2, 0, 1}}, 0, 2},
        {"one wrong tick beside the right one: 1/2", {{1, 1, 1}, Full}, 75, 4},
        {"nothing ticked", {Zero, Zero, {3, 0, 0}}, 0, 2},
        {"shares 1 and 1/2", {Full, Half}, 75, 4},
        {"eight questions summing to 3.5: 43.75", Join(Join(Times(3, Full), {Half}), Times(4, Zero)), 44, 2},
        {"four questions summing to 1.25: 31.25", {Full, Quarter, Zero, Zero}, 31, 2},
        {"eight questions summing to 5: 62.5 to even", Join(Times(5, Full), Times(3, Zero)), 62, 3},
        {"eight questions summing to 7: 87.5 to even", Join(Times(7, Full), {Zero}), 88, 4},
        // Exact ties that binary fractions miss: 3/4 + 2/5 over two questions is 57.5 (57.4999... in
        // doubles) and 1 + 1/2 + 1/10 + 1/10 over four is 42.5 (42.5000...1 in doubles).
        {"3/4 and 2/5: 57.5 to even", {{4, 3, 0}, {5, 2, 0}}, 58, 3},
        {"1, 1/2, 1/10 and 1/10: 42.5 to even", {Full, Half, {10, 1, 0}, {10, 1, 0}}, 42, 2},
        {"thirds", {Third, Third, {3, 2, 0}}, 44, 2},
        {"a question without a correct answer earns 0", {{0, 0, 1}, Full}, 50, 3},
        {"no questions", {}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test = Make<TKVRTest>(200, 400);
        AddQuestions(c.questions);
        ASSERT_EQ(test->QuestionCount(), static_cast<int>(c.questions.size()));
        const std::int64_t score = ComputeTestScore(*test);
        EXPECT_EQ(score, c.score);
        EXPECT_EQ(ScoreToMark(score), c.mark);
    }
}

TEST_F(ScoringTest, MarkBoundaries)
{
    const std::pair<int, int> table[] = {{0, 2}, {49, 2}, {50, 3}, {69, 3}, {70, 4}, {89, 4}, {90, 5}, {100, 5}};
    for (const auto& [score, mark] : table)
        EXPECT_EQ(ScoreToMark(score), mark) << "score " << score;
}

// Half-way blends done in integers: green 128 + 127 / 2 = 191.5 and red 128 + 127 / 2 both go to the
// even 192, the zero channels to 128 (127.5 to even).
TEST_F(ScoringTest, TickedAnswersAreColouredUntickedKeepTheirColour)
{
    EXPECT_EQ(RightTickColor(), 0xFF80C080u);
    EXPECT_EQ(WrongTickColor(), 0xFFC08080u);

    TKVRQuestion& q = AddQuestion({2, 1, 1}); // answers: right ticked, right unticked, wrong ticked, wrong
    EXPECT_EQ(ComputeTestScore(*test), 33);
    EXPECT_EQ(q.GetAnswer(0)->CheckBox()->Color(), RightTickColor());
    EXPECT_EQ(q.GetAnswer(1)->CheckBox()->Color(), 0xFFE0E0E0u);
    EXPECT_EQ(q.GetAnswer(2)->CheckBox()->Color(), WrongTickColor());
    EXPECT_EQ(q.GetAnswer(3)->CheckBox()->Color(), 0xFFE0E0E0u);
}
