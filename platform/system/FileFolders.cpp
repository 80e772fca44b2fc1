/*
 * Remembers, for each kind of file, the folder a file was last chosen in, with kinds stored in
 * lower case. The store file is read again before each lookup and each change, so copies of the
 * program running side by side see one another's folders. A change rewrites the whole file under a
 * single [Folders] section. With no store file the map lives in memory only.
 */
#include "FileFolders.h"

#include "SysErrLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace ortelan {
namespace {

// Compared ignoring case when read, and written exactly like this.
const QString kSection = QStringLiteral("[Folders]");

} // namespace

FileFolders::FileFolders(QString StoreFile)
    : storeFile_(std::move(StoreFile))
{
}

QString FileFolders::DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString FileFolders::DefaultStoreFile()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (config.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : config)
           + QStringLiteral("/ortelan/folders.ini");
}

QString FileFolders::StartFolder(const QString& Kind) const
{
    const QString remembered = Remembered(Kind);
    return remembered.isEmpty() ? DocumentsFolder() : remembered;
}

// A remembered folder that has since been removed counts as none.
QString FileFolders::Remembered(const QString& Kind) const
{
    Load();
    const auto found = folders_.find(Kind.toLower());
    if (found != folders_.end() && QFileInfo(found->second).isDir())
        return found->second;
    return {};
}

void FileFolders::Remember(const QString& Kind, const QString& ChosenFile)
{
    if (ChosenFile.isEmpty())
        return;
    const QString folder = QFileInfo(ChosenFile).absolutePath();
    // Another copy of the program may have remembered other kinds since this one read the file.
    Load();
    QString& kept = folders_[Kind.toLower()];
    // An unchanged folder causes no write.
    if (kept == folder)
        return;
    kept = folder;
    Save();
}

// A missing or unreadable file leaves the map as it is, which keeps folders remembered in this
// run; a readable one replaces it. Lines outside [Folders], and lines with no name before '=', are
// skipped.
void FileFolders::Load() const
{
    if (storeFile_.isEmpty())
        return;
    QFile file(storeFile_);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    folders_.clear();
    bool inSection = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line.compare(kSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0)
            folders_[line.left(eq).trimmed().toLower()] = line.mid(eq + 1).trimmed();
    }
}

void FileFolders::Save() const
{
    if (storeFile_.isEmpty())
        return;
    QDir().mkpath(QFileInfo(storeFile_).absolutePath());
    // QSaveFile writes to a temporary file and replaces the store only on commit, so a failed
    // write leaves the old file whole.
    QSaveFile file(storeFile_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        // Only [Folders] is written; any other section in the file is lost.
        QByteArray text = kSection.toUtf8() + '\n';
        for (const auto& [kind, folder] : folders_)
            text += kind.toUtf8() + '=' + folder.toUtf8() + '\n';
        file.write(text);
        if (file.commit())
            return;
    }
    // Only the convenience is lost: the next choice starts in the documents folder.
    AppendSysErrLog(QStringLiteral("FileFolders"), storeFile_ + QStringLiteral(": ") + file.errorString());
}

} // namespace ortelan
