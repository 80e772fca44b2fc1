#include "SecretSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace ortelan {
namespace {

TSecretSettings& Current()
{
    static TSecretSettings settings;
    return settings;
}

} // namespace

QByteArray TSecretSettings::DefaultDigestKey()
{
    return QByteArrayLiteral("Ortelan digest key: 5A3C91E7 2B64D0F8");
}

TSecretLoadResult LoadSecretSettings(const QString& path, TSecretSettings& out)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT)
            return {TSecretFileStatus::Missing, QStringLiteral("Файл настроек %1 не найден").arg(path)};
        return {TSecretFileStatus::Unreadable, QStringLiteral("Файл настроек %1 недоступен").arg(path)};
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 || st.st_uid != ::geteuid())
        return {TSecretFileStatus::TooOpen,
                QStringLiteral("Файл настроек %1 доступен не только владельцу; выполните chmod 600").arg(path)};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {TSecretFileStatus::Unreadable, QStringLiteral("Файл настроек %1 не читается").arg(path)};
    const QByteArray all = file.readAll();
    for (QByteArray line : all.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed().toLower();
        QByteArray value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        if (key == "db_user")
            out.DbUserName = QString::fromUtf8(value);
        else if (key == "db_password")
            out.DbPassword = QString::fromUtf8(value);
        else if (key == "digest_key")
            out.DigestKey = value;
    }
    return {TSecretFileStatus::Loaded, {}};
}

QString DefaultSecretSettingsPath()
{
    if (const char* env = std::getenv("ORTELAN_SECRETS"); env != nullptr && *env != '\0')
        return QString::fromLocal8Bit(env);
    const QString dir = QCoreApplication::instance() != nullptr
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return dir + QStringLiteral("/secret.ini");
}

const TSecretSettings& SecretSettings()
{
    return Current();
}

void SetSecretSettings(const TSecretSettings& settings)
{
    Current() = settings;
}

QString WithoutSecrets(QString text)
{
    const TSecretSettings& s = Current();
    for (const QString& secret : {s.DbPassword, s.DbUserName})
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    return text;
}

} // namespace ortelan
