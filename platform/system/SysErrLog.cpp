#include "platform/system/SysErrLog.h"

#include "platform/system/DataFolders.h"
#include "platform/system/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace ortelan {

namespace {

QString& OverridePath()
{
    static QString path;
    return path;
}

} // namespace

QString SysErrLogPath()
{
    if (!OverridePath().isEmpty())
        return OverridePath();
    return WritableDataFolder() + QStringLiteral("/sys_err.log");
}

void SetSysErrLogPath(const QString& Path)
{
    OverridePath() = Path;
}

void AppendSysErrLog(const QString& ClassName, const QString& Message)
{
    try {
        QFile file(SysErrLogPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        const QString stamp = QLocale().toString(Clock().Now(), QLocale::ShortFormat);
        file.write((stamp + QLatin1Char(' ') + ClassName + QStringLiteral(" => ") + Message + QLatin1Char('\n')).toUtf8());
    } catch (...) {
        // A log that cannot be written is not reported.
    }
}

} // namespace ortelan
