// The fake office's documents: new, open, save and hand over, all in memory.
#include "FakeOfficeModel.h"

#include <QUrl>

namespace ortelan::fake_detail {

// Joins each character's Ch in order, so a picture or embedded object reads back as a single
// kPictureChar.
QString TextOf(const Story& story)
{
    QString text;
    text.reserve(static_cast<int>(story.size()));
    for (const Char& c : story)
        text += c.Ch;
    return text;
}

// Each cell's text is followed by a mark ("\r" plus kCellEndChar), and each row ends with one more
// mark. For example, a row with cells "a" and "" gives "a", mark, mark, then the row's mark: seven
// characters. Locate uses this length as the table's width in body positions.
QString TableText(const Table& table)
{
    QString text;
    const QString mark = QString("\r") + QChar(kCellEndChar);
    for (const auto& row : table.Cells) {
        for (const Story& cell : row)
            text += TextOf(cell) + mark;
        text += mark;
    }
    return text;
}

QString Dead()
{
    return OfficeDiedMessage();
}

} // namespace ortelan::fake_detail

namespace ortelan {

namespace {

// Relative and absolute names of the same file become one key, so they reach the same stored file
// in m_files.
QString Key(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}


} // namespace


FakeOffice::FakeOffice() = default;
FakeOffice::~FakeOffice() = default;

// Throws if the source is not stored and overwrites any file at the target. Copy duplicates the
// tables, so later edits to one file never reach the other.
void FakeOffice::CopyFile(const QString& from, const QString& to)
{
    auto it = m_files.find(Key(from));
    if (it == m_files.end())
        throw OfficeError(QString("Файл не найден: %1.").arg(from));
    m_files[Key(to)] = it->second->Copy();
}

// An empty document flagged Damaged. FromFile skips the kind check for it and then refuses it as
// not of the format.
void FakeOffice::PutDamagedFile(const QString& path)
{
    auto doc = std::make_shared<Document>();
    doc->Damaged = true;
    m_files[Key(path)] = doc;
}

bool FakeOffice::HasFile(const QString& path) const
{
    return m_files.contains(Key(path));
}

// Handed documents go to m_unread, so Live reads them again from the user's file. The rest go to
// m_lost, so later calls on them report Stopped instead of "closed". m_crashed makes the next Live
// call fail once. The countdown is cleared so a planned crash does not fire as well.
void FakeOffice::SimulateCrash()
{
    for (const auto& entry : m_open) {
        if (m_handed.contains(entry.first))
            m_unread.insert(entry.first);
        else
            m_lost.insert(entry.first);
    }
    m_open.clear();
    m_crashed = true;
    m_crashCountdown = 0;
}

void FakeOffice::CrashAtCall(int calls)
{
    // A negative count is treated as 0, which cancels the crash.
    m_crashCountdown = std::max(0, calls);
}

bool FakeOffice::DiesNow()
{
    // A countdown of 0 means no crash is planned. Otherwise each call decrements it, and the call
    // that brings it to 0 crashes. For CrashAtCall(2), the first call goes 2→1 and returns false;
    // the second goes 1→0 and crashes.
    if (m_crashCountdown <= 0 || --m_crashCountdown > 0)
        return false;
    SimulateCrash();
    return true;
}

void FakeOffice::StartsDocument()
{
    // A document that is being made or opened when the office dies is lost with it; the next call
    // starts a new office.
    const bool dies = DiesNow();
    // Because the flag is cleared here, an earlier SimulateCrash never makes new or opened
    // documents fail. Only a crash that falls on this very call does.
    m_crashed = false;
    if (dies)
        throw OfficeError(Dead(), OfficeFailure::Stopped);
}

// Each use counts toward CrashAtCall. After a crash, the first use throws Stopped and clears the
// flag. A handed document waiting in m_unread is rebuilt from its user's file before use, so the
// user's edits are seen. A missing id reports Stopped if a crash lost it, or "closed" otherwise.
FakeOffice::Document& FakeOffice::Live(DocumentId id)
{
    (void)DiesNow();
    if (m_crashed) {
        m_crashed = false;
        throw OfficeError(Dead(), OfficeFailure::Stopped);
    }
    if (m_unread.contains(id)) {
        const auto& [path, kind] = m_handed.at(id);
        m_open[id] = FromFile(kind, path, id);
        m_unread.erase(id);
    }
    auto it = m_open.find(id);
    if (it == m_open.end()) {
        if (m_lost.contains(id))
            throw OfficeError(Dead(), OfficeFailure::Stopped);
        throw OfficeError("Документ закрыт.");
    }
    return *it->second;
}

FakeOffice::Document& FakeOffice::Doc(DocumentId id, DocumentKind kind)
{
    Document& doc = Live(id);
    // The message names the kind that was expected.
    if (doc.Kind != kind)
        throw OfficeError(kind == DocumentKind::Text ? "Документ не является текстовым." : "Документ не является книгой.");
    return doc;
}

DocumentId FakeOffice::NewDocument(DocumentKind kind)
{
    StartsDocument();
    auto doc = std::make_shared<Document>();
    doc->Kind = kind;
    m_open[m_nextId] = doc;
    // Ids come from one counter and are never reused within this object.
    return m_nextId++;
}

// Refusals come in this order: no such file; a stored document of the other kind (BadFile); then a
// damaged file, an extension with no format, or a file stored under a different format
// (FileNotOfFormat). A stored file with an empty Format passes the format check.
std::shared_ptr<FakeOffice::Document> FakeOffice::FromFile(DocumentKind kind, const QString& path, DocumentId id) const
{
    auto it = m_files.find(Key(path));
    if (it == m_files.end())
        throw OfficeError(QString("Файл не найден: %1.").arg(path));
    if (!it->second->Damaged && it->second->Kind != kind)
        throw OfficeError(QString(kind == DocumentKind::Text ? "Файл %1 не является текстовым документом."
                                                             : "Файл %1 не является электронной таблицей.")
                              .arg(path),
                          OfficeFailure::BadFile);
    // As LibreOffice is asked to: read with the format the extension names, or not at all.
    const QString format = OfficeFormatFor(path, kind);
    if (it->second->Damaged || format.isEmpty() || (!it->second->Format.isEmpty() && it->second->Format != format))
        throw FileNotOfFormat(path, kind);
    auto doc = it->second->Copy();
    // Path is cleared, so Save has no file unless OpenDocument sets it for OpenAs::UserFile.
    doc->Path.clear();
    doc->SourcePath = Key(path);
    // The stored file's bookmarks name the document they were made in: they belong to this one now.
    for (auto& entry : doc->Bookmarks)
        entry.second.Where.Document = id;
    return doc;
}

DocumentId FakeOffice::OpenDocument(DocumentKind kind, const QString& path, OpenAs how)
{
    StartsDocument();
    auto doc = FromFile(kind, path, m_nextId);
    // Only a user file gets a Path. A document opened any other way throws on Save.
    if (how == OpenAs::UserFile)
        doc->Path = Key(path);
    m_open[m_nextId] = doc;
    return m_nextId++;
}

void FakeOffice::Save(DocumentId id)
{
    Document& doc = Live(id);
    if (doc.Path.isEmpty())
        throw OfficeError("Документ ещё не сохранялся: у него нет файла.");
    // The stored copy keeps the document's own Format field.
    m_files[doc.Path] = doc.Copy();
}

void FakeOffice::SaveAs(DocumentId id, const QString& path)
{
    Document& doc = Live(id);
    // The extension is compared in lower case against the three of the document's kind. The
    // document's Path is left unchanged, so a later Save still goes to the old file.
    const QString ext = QFileInfo(path).suffix().toLower();
    const QStringList known = doc.Kind == DocumentKind::Text ? QStringList{"doc", "docx", "odt"}
                                                             : QStringList{"xls", "xlsx", "ods"};
    if (!known.contains(ext))
        throw OfficeError(QString("Неизвестный формат файла: %1.").arg(path));
    auto stored = doc.Copy();
    stored->Format = OfficeFormatFor(path, doc.Kind);
    m_files[Key(path)] = stored;
}

void FakeOffice::Close(DocumentId id)
{
    // Closing an id that is not open does nothing. The id is not taken out of m_lost, so a closed
    // lost id still reports Stopped.
    m_open.erase(id);
    m_handed.erase(id);
    m_unread.erase(id);
}

// Counts as starting a document, so a crash or pending crash falls here. A document that was never
// handed is only checked to be live, and Live throws if it is not. A handed one is read again at
// once from its user's file, dropping the copy in memory.
void FakeOffice::Reload(DocumentId id)
{
    StartsDocument(); // as a file is opened: an office that died meanwhile is replaced
    auto handed = m_handed.find(id);
    if (handed == m_handed.end()) {
        (void)Live(id);
        return;
    }
    m_unread.erase(id);
    m_open.erase(id);
    m_open[id] = FromFile(handed->second.second, handed->second.first, id);
}

QString FakeOffice::ShowToUser(DocumentId id, const QString& fileName)
{
    Document& doc = Live(id);
    const QString path = NewUserDocumentPath(UserDocumentFileName(fileName, doc.Kind, doc.SourcePath),
                                             [this](const QString& p) { return m_files.contains(Key(p)); });
    auto stored = doc.Copy();
    stored->Format = OfficeFormatFor(path, doc.Kind);
    m_files[Key(path)] = stored;
    m_shown.append(path);
    // Ours is closed: from here on it is read from the user's file.
    m_handed[id] = {Key(path), doc.Kind};
    m_unread.insert(id);
    m_open.erase(id);
    if (!OpenDocumentForUser(QUrl::fromLocalFile(path)))
        throw DocumentNotOpened(path);
    return path;
}

} // namespace ortelan
