#pragma once
// Agreement of a Russian noun with the number before it.
#include <QString>

namespace ortelan {

// Field 1, 2 or 3 of Forms (split at ";", kept as they stand) for the number N >= 0: N mod 100 in 10..19
// takes the third; otherwise N mod 10 = 1 the first, 2..4 the second, 0 and 5..9 the third.
// PluralForm(21, " балл; балла; баллов") is " балл".
[[nodiscard]] QString PluralForm(int N, const QString& Forms);

} // namespace ortelan
