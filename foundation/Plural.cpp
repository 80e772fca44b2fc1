/*
 * Picks field 1, 2 or 3 of a semicolon list from the last two decimal digits of N.
 */
#include "Plural.h"

#include "StrFuncs.h"

namespace ortelan {

QString PluralForm(int N, const QString& Forms)
{
    int k = 3;
    const int tens = N % 100;
    const int units = N % 10;
    if (tens >= 10 && tens <= 19)
        k = 3;
    else if (units == 1)
        k = 1;
    else if (units >= 2 && units <= 4)
        k = 2;
    return GetField(Forms, QStringLiteral(";"), k);
}

} // namespace ortelan
