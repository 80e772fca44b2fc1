#include "XorCrypt.h"

#include "platform/system/Cp1251.h"

namespace ortelan {

QString XorStr(const QString& S, const QString& Key)
{
    if (S.isEmpty() || Key.isEmpty())
        return {};
    // One character is one byte in code page 1251, so the result keeps the length of S.
    QByteArray bytes = ToCp1251(S);
    const QByteArray key = ToCp1251(Key);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
    return FromCp1251(bytes);
}

} // namespace ortelan
