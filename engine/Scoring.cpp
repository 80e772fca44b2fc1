#include "engine/Scoring.h"

#include "engine/TestWidgets.h"

// The window first: the screen's header needs it complete.
#include "toolkit/RgnWindow.h"
#include "toolkit/RgnScreen.h"

#include "foundation/GDIP_Ext.h"
#include "platform/graphics/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ortelan {
namespace {

using Wide = __int128;

Wide Gcd(Wide A, Wide B)
{
    if (A < 0)
        A = -A;
    while (B != 0) {
        const Wide t = A % B;
        A = B;
        B = t;
    }
    return A;
}

// A non-negative fraction kept in lowest terms. Shares have denominators of at most 255 + 255, so the
// sum of a real test's shares stays far inside 128 bits; past a safe bound the sum goes on as a long
// double instead of overflowing (no real test gets there).
class ShareSum {
public:
    void Add(std::int64_t Num, std::int64_t Den)
    {
        if (m_inexact) {
            m_approx += static_cast<long double>(Num) / static_cast<long double>(Den);
            return;
        }
        const Wide g = Gcd(m_den, Den);
        const Wide scale = Den / g;
        if (m_den > Limit / scale) {
            m_inexact = true;
            m_approx = static_cast<long double>(m_num) / static_cast<long double>(m_den) +
                       static_cast<long double>(Num) / static_cast<long double>(Den);
            return;
        }
        m_num = m_num * scale + Wide(Num) * (m_den / g);
        m_den *= scale;
        const Wide r = Gcd(m_num, m_den);
        if (r > 1) {
            m_num /= r;
            m_den /= r;
        }
    }

    // Round(sum / Count * 100), halves to even; Count > 0.
    [[nodiscard]] std::int64_t Percent(std::int64_t Count) const
    {
        if (m_inexact) {
            const long double v = m_approx / static_cast<long double>(Count) * 100.0L;
            return static_cast<std::int64_t>(std::nearbyint(v));
        }
        // sum <= Count, so num * 100 and den * Count stay far below the bound.
        const Wide num = m_num * 100;
        const Wide den = m_den * Count;
        Wide q = num / den;
        const Wide r = num % den;
        if (2 * r > den || (2 * r == den && q % 2 != 0))
            ++q;
        return static_cast<std::int64_t>(q);
    }

private:
    static constexpr Wide Limit = Wide(1) << 100;
    Wide m_num = 0;
    Wide m_den = 1;
    bool m_inexact = false;
    long double m_approx = 0;
};

} // namespace

std::uint32_t RightTickColor()
{
    return BlendARGB(0xFF008000, 0xFFFFFFFF, 50);
}

std::uint32_t WrongTickColor()
{
    return BlendARGB(0xFF800000, 0xFFFFFFFF, 50);
}

std::int64_t ComputeTestScore(TKVRTest& Test)
{
    const int count = Test.QuestionCount();
    ShareSum sum;
    for (int i = 0; i < count; ++i) {
        TKVRQuestion* question = Test.GetQuestion(i);
        if (!question)
            continue;
        const TKVRAnswerList ticked = question->GetCheckedAnswers();
        if (ticked.empty())
            continue; // a share of 0
        std::uint8_t right = 0;
        std::uint8_t wrong = 0;
        for (TKVRAnswer* answer : ticked) {
            const auto& ids = question->CorrectIds;
            const bool correct = std::find(ids.begin(), ids.end(), answer->AnswerId) != ids.end();
            answer->CheckBox()->SetColor(correct ? RightTickColor() : WrongTickColor());
            if (TRgnScreen* screen = answer->GetScreen())
                screen->UpdateObject(answer);
            if (correct)
                ++right;
            else
                ++wrong;
        }
        const std::int64_t den = std::int64_t(question->GetCorrectCount()) + wrong;
        if (den > 0) // a tick is right only when the question has a correct answer
            sum.Add(right, den);
    }
    // Without questions there is nothing to average: the score is 0 (and the mark 2).
    if (count <= 0)
        return 0;
    // A share above 1 (an id listed twice among the answers) must not lift the score past 100.
    return std::clamp<std::int64_t>(sum.Percent(count), 0, 100);
}

int ScoreToMark(std::int64_t Score)
{
    if (Score < 50)
        return 2;
    if (Score < 70)
        return 3;
    if (Score < 90)
        return 4;
    return 5;
}

} // namespace ortelan
