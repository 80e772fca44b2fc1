#pragma once
// Unit-level state of the engine and its small text and array helpers.
#include <QString>

#include <vector>

namespace ortelan {

// The executable's folder followed by "Img/" and "Res/"; set by InitKvrObjects.
inline QString ImgDir;
inline QString ResDir;
// The connection string saved at start-up; every reconnection re-applies it. It never holds the
// database password (that comes from SecretSettings at each open).
inline QString DBConnectionString;

// Sets ImgDir and ResDir from the running executable's folder. Call once at start, before any
// window exists.
void InitKvrObjects();
// Clears the three strings.
void FinalizeKvrObjects();

// The 33 lower-case Cyrillic letters (ё after е) and their Latin stand-ins, position for position.
extern const QString TranslitCyrillic;
extern const QString TranslitLatin;

// The Latin letter for a Cyrillic one (either case); "" for every other character.
[[nodiscard]] QString TranslitChar(QChar Ch);

// Moves every element after Index down one place (the last keeps its value) and returns the
// element count; the caller shortens the array. An Index outside the array moves nothing.
int DeleteIntArrayItem(std::vector<int>& A, int Index);

} // namespace ortelan
