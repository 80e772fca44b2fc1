/*
 * Sets and clears the engine's shared folder and connection strings, and provides a
 * Cyrillic-to-Latin letter lookup and an in-place removal from an integer array.
 */
#include "KvrUnit.h"

#include "foundation/FileFuncs.h"

namespace ortelan {

const QString TranslitCyrillic = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
const QString TranslitLatin = QStringLiteral("abvgdeezziiklmnoprstufhccss`y`eii");

void InitKvrObjects()
{
    // Pictures are read beside the executable; result files go where the program may write.
    ImgDir = ExeFolder() + QStringLiteral("/Img/");
    ResDir = WritableDataFolder() + QStringLiteral("/Res/");
}

void FinalizeKvrObjects()
{
    ImgDir.clear();
    ResDir.clear();
    DBConnectionString.clear();
}

QString TranslitChar(QChar Ch)
{
    // Lower-casing first lets both cases share one table; the result is the letter at the same
    // position in TranslitLatin.
    const int p = TranslitCyrillic.indexOf(Ch.toLower());
    if (p < 0)
        return {};
    return QString(TranslitLatin[p]);
}

int DeleteIntArrayItem(std::vector<int>& A, int Index)
{
    // For {4, 5, 6} and Index 0, the array becomes {5, 6, 6} and 3 is returned.
    const int count = static_cast<int>(A.size());
    if (Index >= 0 && Index < count)
        for (int i = Index; i + 1 < count; ++i)
            A[static_cast<size_t>(i)] = A[static_cast<size_t>(i) + 1];
    return count;
}

} // namespace ortelan
