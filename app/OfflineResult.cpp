#include "OfflineResult.h"

#include "engine/Digest.h"
#include "platform/system/Cp1251.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

namespace ortelan {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString LinkLine(const TOfflineResult& R)
{
    return QString::number(R.LinkId) + (R.AcadDif ? QStringLiteral("ad") : QString());
}

} // namespace

QString OfflineResultFileName(const TOfflineResult& R)
{
    return QString::number(R.AccountId) + QLatin1Char('_') + LinkLine(R) + QLatin1Char('_') + QString::number(R.TryNum)
           + QStringLiteral(".kvrres");
}

QByteArray OfflineResultBytes(const TOfflineResult& R)
{
    QString text = QString::number(R.AccountId) + kCrLf + LinkLine(R) + kCrLf + QString::number(R.TryNum) + kCrLf;
    for (const int id : R.AnswerIds)
        text += QString::number(id) + kCrLf;
    // The seal covers every line before it, each with its line end.
    text += PasswordHash(text) + kCrLf;
    return ToCp1251(text);
}

QString WriteOfflineResult(const TOfflineResult& R, const QString& Folder)
{
    if (!QDir(Folder).exists() && !QDir().mkpath(Folder))
        throw std::runtime_error("cannot create the folder " + Folder.toStdString());
    const QString path = Folder + (Folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))
                         + OfflineResultFileName(R);
    // Written aside and renamed, so that a failure never leaves half a file under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = OfflineResultBytes(R);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    return path;
}

} // namespace ortelan
