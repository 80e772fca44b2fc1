#include "OfflineResult.h"

#include "engine/Digest.h"
#include "platform/system/Cp1251.h"

#include <QDir>
#include <QFile>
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

std::optional<TOfflineResult> ReadOfflineResult(const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1 << 20)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QList<QByteArray> lines = bytes.split('\n');
    // Every line ends in CR LF: the last piece is empty, the seal stands before it.
    if (lines.size() < 5 || !lines.takeLast().isEmpty())
        return std::nullopt;
    lines.removeLast(); // the seal, checked with the rest below
    const auto number = [](const QByteArray& Line, bool& Ok) {
        return Line.endsWith('\r') ? Line.chopped(1).toInt(&Ok) : (Ok = false, 0);
    };
    TOfflineResult r;
    bool ok = false;
    r.AccountId = number(lines[0], ok);
    if (!ok)
        return std::nullopt;
    QByteArray link = lines[1];
    r.AcadDif = link.endsWith("ad\r");
    if (r.AcadDif)
        link.remove(link.size() - 3, 2);
    r.LinkId = number(link, ok);
    if (!ok)
        return std::nullopt;
    r.TryNum = number(lines[2], ok);
    if (!ok)
        return std::nullopt;
    for (qsizetype i = 3; i < lines.size(); ++i) {
        r.AnswerIds.push_back(number(lines[i], ok));
        if (!ok)
            return std::nullopt;
    }
    if (OfflineResultBytes(r) != bytes)
        return std::nullopt;
    return r;
}

QString OfflineSessionPath(const QString& ResultPath)
{
    return ResultPath + QStringLiteral(".session");
}

void WriteOfflineSession(const QString& ResultPath, const QString& Lock)
{
    QSaveFile file(OfflineSessionPath(ResultPath));
    const QByteArray bytes = Lock.toLatin1() + "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

QString ReadOfflineSession(const QString& ResultPath)
{
    if (ResultPath.isEmpty())
        return {};
    QFile file(OfflineSessionPath(ResultPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = file.read(256).trimmed();
    // A lock's name as the program makes it: letters, digits and dots.
    for (const char c : line)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'))
            return {};
    return QString::fromLatin1(line);
}

bool RemoveOfflineSession(const QString& ResultPath)
{
    if (ResultPath.isEmpty())
        return true;
    const QString path = OfflineSessionPath(ResultPath);
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace ortelan
