/*
 * Finds the executable's folder, through the application object or, before one exists, the
 * /proc/self/exe link, and falls back to a folder under home when it is not writable.
 */
#include "platform/system/DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ortelan {

QString ExeFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString WritableDataFolder()
{
    const QString exe = ExeFolder();
    if (!exe.isEmpty() && QFileInfo(exe).isWritable())
        return exe;
    const QString fallback = QDir::homePath() + QStringLiteral("/.local/share/ortelan");
    QDir().mkpath(fallback);
    return fallback;
}

} // namespace ortelan
