#pragma once
// Field and parameter types, named as the class library named them.

#include <QString>

namespace ortelan {

// Names of parameters and fields compare without regard to Latin letter case (only A-Z fold).
[[nodiscard]] inline bool SameLatinName(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        ushort x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'A' && x <= 'Z')
            x = ushort(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = ushort(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

enum TFieldType {
    ftUnknown,
    ftString,   // text
    ftInteger,  // 32-bit or smaller integer column; integer parameters (bound as 64-bit)
    ftLargeint, // 64-bit integer column
    ftBoolean,
    ftFloat,    // double
    ftBCD,      // exact decimal (DECIMAL/NUMERIC)
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,     // binary
};

} // namespace ortelan
