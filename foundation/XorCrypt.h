#pragma once
// The repeating-key XOR scrambler. It only hides a text from a casual look; it is no encryption.
#include <QString>

namespace ortelan {

// Character i of the result is S[i] XOR Key[k], k running over the key again and again, computed on the
// code page 1251 bytes of both texts (a character 1251 cannot hold counts as '?'). "" when S or Key is
// empty. The result has the length of S, may hold the character 0, and XorStr(XorStr(S, K), K) == S for
// every 1251 text S.
[[nodiscard]] QString XorStr(const QString& S, const QString& Key);

} // namespace ortelan
