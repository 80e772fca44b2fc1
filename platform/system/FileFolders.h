#pragma once
// Where a file choice starts: the folder the user last took a file of the same kind from (or saved one
// to), else the user's documents folder; never the program's own folder, which a user has no business in.
#include <QString>

#include <map>

namespace ortelan {

class FileFolders {
public:
    // StoreFile keeps the folders between runs, one "kind=folder" line each under [Folders]; an empty
    // name keeps them for this run only (what tests want).
    explicit FileFolders(QString StoreFile = {});

    // The remembered folder of Kind while it still exists, else DocumentsFolder().
    [[nodiscard]] QString StartFolder(const QString& Kind) const;
    // The remembered folder of Kind while it still exists; empty when none is (a kind never chosen, or
    // its folder gone), so that a caller may start such a choice in a folder of its own.
    [[nodiscard]] QString Remembered(const QString& Kind) const;
    // Remembers the folder of ChosenFile for Kind; an empty choice (cancelled) changes nothing.
    void Remember(const QString& Kind, const QString& ChosenFile);

    // The user's documents folder when it exists, else the home folder.
    [[nodiscard]] static QString DocumentsFolder();
    // "ortelan/folders.ini" in the user's configuration folder ($XDG_CONFIG_HOME or ~/.config).
    [[nodiscard]] static QString DefaultStoreFile();

private:
    void Load() const;
    void Save() const;

    QString storeFile_;
    // Kinds compared ignoring case, as the INI files of the program are.
    mutable std::map<QString, QString> folders_;
};

} // namespace ortelan
