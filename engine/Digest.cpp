#include "Digest.h"

#include "platform/system/Cp1251.h"
#include "platform/system/SecretSettings.h"

#include <sodium.h>

#include <cstring>
#include <mutex>
#include <stdexcept>

namespace ortelan {
namespace {

void EnsureSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
    });
}

} // namespace

QString PasswordHash(const QString& S)
{
    return PasswordHash(S, SecretSettings().DigestKey);
}

QString PasswordHash(const QString& S, const QByteArray& key)
{
    EnsureSodium();
    const QByteArray bytes = ToCp1251(S);
    crypto_auth_hmacsha256_state state;
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.constData()),
                                static_cast<size_t>(key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                  static_cast<unsigned long long>(bytes.size()));
    crypto_auth_hmacsha256_final(&state, mac);
    sodium_memzero(&state, sizeof state);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(mac), 8).toHex().toUpper());
}

QString PasswordStorageHash(const QString& password)
{
    EnsureSodium();
    QByteArray bytes = ToCp1251(password);
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    if (rc != 0)
        throw std::runtime_error("not enough memory for the password hash");
    return QString::fromLatin1(out);
}

bool PasswordMatches(const QString& stored, const QString& password)
{
    EnsureSodium();
    const QByteArray hash = stored.toLatin1();
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    char buf[crypto_pwhash_STRBYTES] = {};
    std::memcpy(buf, hash.constData(), static_cast<size_t>(hash.size()));
    QByteArray bytes = ToCp1251(password);
    const bool ok = crypto_pwhash_str_verify(buf, bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return ok;
}

QString RandomPassword()
{
    EnsureSodium();
    const QChar first = QChar(ushort(97 + randombytes_uniform(25)));
    const int number = 1000 + static_cast<int>(randombytes_uniform(8999));
    const QChar last = QChar(ushort(97 + randombytes_uniform(25)));
    return QString(first) + QString::number(number) + QString(last);
}

} // namespace ortelan
