#pragma once
// An INI file read whole into memory, by the class library's rules: section and key names ignore case,
// the value is everything after the first '=' with the blanks around it trimmed, and a key that is present with an empty value gives the
// empty text, not the default. Nothing is ever written back.
#include <QString>
#include <QStringList>

#include <vector>

namespace ortelan {

class TMemIniFile {
public:
    // A missing or unreadable file gives an empty INI: every read returns its default.
    explicit TMemIniFile(const QString& fileName);
    static TMemIniFile FromText(const QString& text);

    [[nodiscard]] QString ReadString(const QString& section, const QString& key, const QString& def) const;
    [[nodiscard]] int ReadInteger(const QString& section, const QString& key, int def) const;
    [[nodiscard]] bool SectionExists(const QString& section) const;
    [[nodiscard]] bool ValueExists(const QString& section, const QString& key) const;
    [[nodiscard]] const QString& FileName() const { return fileName_; }

private:
    TMemIniFile() = default;
    void Parse(const QString& text);
    struct Entry { QString key; QString value; };
    struct Section { QString name; std::vector<Entry> entries; };
    [[nodiscard]] const Entry* Find(const QString& section, const QString& key) const;

    QString fileName_;
    std::vector<Section> sections_;
};

} // namespace ortelan
