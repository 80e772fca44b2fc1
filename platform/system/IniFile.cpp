/*
 * Reads an INI file whole into memory as sections of key/value entries, in file order. Section and
 * key names match ignoring case, and every lookup is a linear search. A file that cannot be opened
 * leaves no sections, so every read returns its default.
 */
#include "IniFile.h"

#include <QFile>

namespace ortelan {
namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TMemIniFile::TMemIniFile(const QString& fileName)
    : fileName_(fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
        Parse(QString::fromUtf8(file.readAll()));
}

TMemIniFile TMemIniFile::FromText(const QString& text)
{
    TMemIniFile ini;
    ini.Parse(text);
    return ini;
}

void TMemIniFile::Parse(const QString& text)
{
    QString body = text;
    // A leading byte-order mark would otherwise become part of the first line.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    Section* current = nullptr;
    const auto lines = body.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Trimming also removes the '\r' of Windows line ends, so split on '\n' alone is enough.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // A section named again, in any case, adds its entries to the first one, so Find only ever
        // meets one match.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = nullptr;
            for (auto& s : sections_)
                if (SameName(s.name, name))
                    current = &s;
            if (!current) {
                sections_.push_back({name, {}});
                current = &sections_.back();
            }
            continue;
        }
        // Entries before the first section header are ignored.
        if (!current)
            continue;
        const auto eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The first occurrence of a key wins, as a name lookup in a string list finds it. Blanks around
        // the name and around the value do not count: "ConnectionType = AUTO" reads as "AUTO".
        current->entries.push_back({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

const TMemIniFile::Entry* TMemIniFile::Find(const QString& section, const QString& key) const
{
    for (const auto& s : sections_) {
        if (!SameName(s.name, section))
            continue;
        for (const auto& e : s.entries)
            if (SameName(e.key, key))
                return &e;
    }
    return nullptr;
}

QString TMemIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Entry* e = Find(section, key);
    return e ? e->value : def;
}

int TMemIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const Entry* e = Find(section, key);
    if (!e)
        return def;
    bool ok = false;
    const QString v = e->value.trimmed();
    // A leading '$' means hexadecimal: "$1F" gives 31. Text that is not a number, or one too large
    // for int, gives def.
    const int n = v.startsWith(QLatin1Char('$')) ? v.mid(1).toInt(&ok, 16) : v.toInt(&ok, 10);
    return ok ? n : def;
}

bool TMemIniFile::SectionExists(const QString& section) const
{
    for (const auto& s : sections_)
        if (SameName(s.name, section))
            return true;
    return false;
}

bool TMemIniFile::ValueExists(const QString& section, const QString& key) const
{
    return Find(section, key) != nullptr;
}

} // namespace ortelan
