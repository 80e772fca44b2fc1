#include "FileFuncs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ortelan {

std::optional<QStringList> ListFiles(const QString& Dir, const QString& Mask)
{
    // The search pattern is the folder and the mask joined, so a mask may carry a sub-folder of its own.
    const QString path = Dir + u'/' + Mask;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    QString pattern = path.mid(slash + 1);
    if (pattern.isEmpty())
        return std::nullopt;
    // "*.*" is the usual way to ask for every name, extension or not.
    if (pattern == QStringLiteral("*.*"))
        pattern = QStringLiteral("*");

    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    // "." and ".." are searched for too: a folder whose only matches are those gives an empty list,
    // while a search that matches nothing at all gives no list.
    const QFileInfoList found = dir.entryInfoList(QStringList{pattern},
        QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Unsorted);
    if (found.isEmpty())
        return std::nullopt;

    QStringList names;
    for (const QFileInfo& entry : found) {
        const QString name = entry.fileName();
        if (name == u"." || name == u".." || entry.isDir())
            continue;
        names.append(name);
    }
    return names;
}

} // namespace ortelan
