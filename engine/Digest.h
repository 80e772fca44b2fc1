#pragma once
// The password digest, password storage and the generated passwords.
#include <QByteArray>
#include <QString>

namespace ortelan {

// The system's digest of a text: 16 upper-case hexadecimal digits. It is HMAC-SHA-256 over the
// text's code page 1251 bytes, keyed with the installation's digest key (SecretSettings), cut to
// its first 64 bits. It seals the offline result file. Never fails.
[[nodiscard]] QString PasswordHash(const QString& S);
[[nodiscard]] QString PasswordHash(const QString& S, const QByteArray& key);

// Password storage for accounts_list.apsw: a salted slow hash (argon2id, libsodium's interactive
// limits) of the password's code page 1251 bytes, as a self-describing text ("$argon2id$...").
// Throws std::runtime_error only when the machine cannot give the memory the hash needs.
[[nodiscard]] QString PasswordStorageHash(const QString& password);
// True when password is the one whose storage hash is stored. A stored value that is no such
// hash never matches.
[[nodiscard]] bool PasswordMatches(const QString& stored, const QString& password);

// A new password of 6 characters: a letter a..y, a number 1000..9998, a letter a..y; drawn from
// the system's secure random source.
[[nodiscard]] QString RandomPassword();

} // namespace ortelan
