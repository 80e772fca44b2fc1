/*
 * Normalises a dotted version to four decimal parts. Only an empty file name or the running
 * executable's own file gets the project version built in at compile time; every other file gets
 * the zero version.
 */
#include "VersionFuncs.h"

#include <QStringList>

#include <filesystem>
#include <system_error>

#ifndef ORTELAN_VERSION
#error "ORTELAN_VERSION must hold the project version (set by the foundation's CMakeLists.txt)"
#endif

namespace ortelan {
namespace {

const QString kNoVersion = QStringLiteral("0.0.0.0");

// True when FileName is the file this process runs from.
bool IsRunningExecutable(const QString& FileName)
{
    std::error_code error;
    // /proc/self/exe leads to this process's executable; where it cannot be read, the error makes
    // the test false.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return false;
    // equivalent compares the files themselves, so another path or link to the same file also
    // matches; a failed comparison sets error and counts as false.
    return std::filesystem::equivalent(self, std::filesystem::path(FileName.toStdString()), error)
        && !error;
}

} // namespace

QString FourPartVersion(const QString& Version)
{
    const QStringList parts = Version.split(u'.');
    if (parts.size() > 4)
        return kNoVersion;
    QStringList numbers;
    for (const QString& part : parts) {
        // Digits only: toUInt alone would take blanks and signs.
        bool ok = !part.isEmpty() && part.size() <= 5;
        for (const QChar c : part)
            ok = ok && c >= u'0' && c <= u'9';
        const uint value = ok ? part.toUInt(&ok) : 0;
        if (!ok || value > 65535)
            return kNoVersion;
        // QString::number drops leading zeros, so "007" becomes "7".
        numbers.append(QString::number(value));
    }
    while (numbers.size() < 4)
        numbers.append(QStringLiteral("0"));
    return numbers.join(u'.');
}

QString GetFileVersionStr(const QString& FileName)
{
    if (FileName.isEmpty() || IsRunningExecutable(FileName))
        return FourPartVersion(QStringLiteral(ORTELAN_VERSION));
    return kNoVersion;
}

} // namespace ortelan
