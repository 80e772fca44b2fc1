#include "StrFuncs.h"

namespace ortelan {
namespace {

// 0-based index of SubStr in S at or after From, -1 when none. An empty SubStr is never found: a search
// that always succeeded would make the counting loops below run without end.
qsizetype Find(const QString& S, const QString& SubStr, qsizetype From)
{
    if (SubStr.isEmpty() || From > S.size() - SubStr.size())
        return -1;
    return S.indexOf(SubStr, From, Qt::CaseSensitive);
}

bool InText(QChar Ch, const QString& Chars)
{
    return Chars.contains(Ch);
}

template <typename Set, typename Member>
QString TrimLeftBy(const QString& S, const Set& Chars, Member member)
{
    qsizetype n = 0;
    while (n < S.size() && member(S[n], Chars))
        ++n;
    return S.mid(n);
}

template <typename Set, typename Member>
QString TrimRightBy(const QString& S, const Set& Chars, Member member)
{
    qsizetype n = S.size();
    while (n > 0 && member(S[n - 1], Chars))
        --n;
    return S.left(n);
}

} // namespace

int PosFrom(const QString& S, const QString& SubStr, std::uint16_t Start)
{
    const qsizetype from = Start == 0 ? 0 : Start - 1;
    return static_cast<int>(Find(S, SubStr, from) + 1);
}

int CountSubStr(const QString& S, const QString& SubStr)
{
    // Each search starts one character after the previous hit, so overlapping occurrences all count.
    // Positions are kept in full width: a 16-bit start would wrap on long texts and never finish.
    int count = 0;
    for (qsizetype at = Find(S, SubStr, 0); at >= 0; at = Find(S, SubStr, at + 1))
        ++count;
    return count;
}

int FieldCount(const QString& S, const QString& Delim)
{
    return CountSubStr(S, Delim) + 1;
}

QString GetField(const QString& S, const QString& Delim, int N)
{
    if (S.isEmpty() || FieldCount(S, Delim) < N)
        return {};
    if (N == 0)
        N = 1;
    if (Find(S, Delim, 0) < 0)
        return N <= 1 ? S : QString();
    if (N < 0)
        return {};

    // Fields follow each other without overlap: the next search starts after the whole delimiter.
    qsizetype begin = 0;
    for (int k = 1; k < N; ++k) {
        const qsizetype at = Find(S, Delim, begin);
        if (at < 0)
            return {};
        begin = at + Delim.size();
    }
    const qsizetype end = Find(S, Delim, begin);
    return end < 0 ? S.mid(begin) : S.mid(begin, end - begin);
}

bool CharInArray(QChar Ch, const TCharArray& Chars)
{
    return Chars.contains(Ch);
}

QString TrimLeftChars(const QString& S, const TCharArray& Chars)
{
    return TrimLeftBy(S, Chars, CharInArray);
}

QString TrimRightChars(const QString& S, const TCharArray& Chars)
{
    return TrimRightBy(S, Chars, CharInArray);
}

QString TrimChars(const QString& S, const TCharArray& Chars)
{
    return TrimRightChars(TrimLeftChars(S, Chars), Chars);
}

QString TrimLeftStr(const QString& S, const QString& Chars)
{
    return TrimLeftBy(S, Chars, InText);
}

QString TrimRightStr(const QString& S, const QString& Chars)
{
    return TrimRightBy(S, Chars, InText);
}

QString TrimStr(const QString& S, const QString& Chars)
{
    return TrimRightStr(TrimLeftStr(S, Chars), Chars);
}

QString IfThenStr(bool Cond, const QString& TrueStr, const QString& FalseStr)
{
    return Cond ? TrueStr : FalseStr;
}

int ColLettersToIndex(const QString& Letters)
{
    // Unsigned arithmetic wraps where a long text overflows instead of being undefined.
    std::uint32_t sum = 0;
    for (const QChar ch : Letters) {
        const char16_t c = ch.unicode();
        std::uint32_t value = 0;
        if (c >= u'A' && c <= u'Z')
            value = c - u'A' + 1;
        else if (c >= u'a' && c <= u'z')
            value = c - u'a' + 1;
        sum = sum * 26u + value;
    }
    return static_cast<int>(sum);
}

} // namespace ortelan
