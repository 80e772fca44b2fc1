#pragma once
// Positions, counting, delimited fields, trimming and spreadsheet column letters.
// Texts are QString; every code page 1251 character is one UTF-16 unit, so the 1-based positions here are
// the same numbers as positions in the 1251 bytes. Every routine is pure and raises nothing.
#include <QList>
#include <QString>

#include <cstdint>

namespace ortelan {

// A set of characters given one by one, e.g. {QChar(7), QChar(13), ' '}.
using TCharArray = QList<QChar>;

// First 1-based position i >= Start at which SubStr stands in S (exact, case-sensitive); a Start of 0
// counts as 1. 0 when there is none, when SubStr is longer than S, or when SubStr is empty.
[[nodiscard]] int PosFrom(const QString& S, const QString& SubStr, std::uint16_t Start);

// Occurrences of SubStr in S, overlapping ones included ("aaaa" holds "aa" three times); 0 for an
// empty SubStr. Unlike PosFrom, any length of S is fine.
[[nodiscard]] int CountSubStr(const QString& S, const QString& SubStr);

// CountSubStr(S, Delim) + 1: "a;b;" has 3 fields, "" has 1.
[[nodiscard]] int FieldCount(const QString& S, const QString& Delim);

// Field N (1-based) of S split at Delim, untrimmed. N = 0 means 1; with no Delim in S every N <= 1 gives
// S itself; otherwise a negative N, or an N past the last field, gives "".
[[nodiscard]] QString GetField(const QString& S, const QString& Delim, int N);

[[nodiscard]] bool CharInArray(QChar Ch, const TCharArray& Chars);

// Remove the leading (Left), trailing (Right) or both runs of characters that are members of the set.
[[nodiscard]] QString TrimLeftChars(const QString& S, const TCharArray& Chars);
[[nodiscard]] QString TrimRightChars(const QString& S, const TCharArray& Chars);
[[nodiscard]] QString TrimChars(const QString& S, const TCharArray& Chars);

// The same with the set given as a text whose characters are its members.
[[nodiscard]] QString TrimLeftStr(const QString& S, const QString& Chars);
[[nodiscard]] QString TrimRightStr(const QString& S, const QString& Chars);
[[nodiscard]] QString TrimStr(const QString& S, const QString& Chars);

[[nodiscard]] QString IfThenStr(bool Cond, const QString& TrueStr, const QString& FalseStr);

// Spreadsheet column letters to a 1-based column: "A" = 1, "Z" = 26, "AA" = 27, "ab" = 28. Only Latin
// letters count (case-insensitive); any other character adds 0 but keeps its place ("A1" = 26).
// "" gives 0. Texts of more than six letters overflow 32 bits and wrap.
[[nodiscard]] int ColLettersToIndex(const QString& Letters);

} // namespace ortelan
