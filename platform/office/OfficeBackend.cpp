/*
 * Implements the shared helpers around the office backend: its error types and messages, three
 * process-wide hooks (backend factory, document opener, documents folder) and the rules for naming
 * and placing documents handed to the user. One mutex guards all the hooks. Each getter copies its
 * hook under the lock, then uses it outside, and falls back to LibreOfficeBackend,
 * QDesktopServices or the user's documents folder when the hook is unset. A user file name comes
 * from UserDocumentFileName, which checks extensions against kFormats and cleans the base with
 * CleanBaseName. NewUserDocumentPath then numbers that name until the path is free.
 */
#include "OfficeBackend.h"

#include "UnoOffice.h"

#include "platform/system/Dialogs.h"
#include "platform/system/SysErrLog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <mutex>

namespace ortelan {

OfficeError::OfficeError(const QString& message, OfficeFailure failure)
    : std::runtime_error(message.toStdString())
    , m_failure(failure)
{
}

OfficeError::OfficeError(const QString& message, const QString& detail, OfficeFailure failure)
    : std::runtime_error(message.toStdString())
    , m_detail(detail)
    , m_failure(failure)
{
}

bool IsOfficeFailure(const std::exception& E, OfficeFailure Failure)
{
    // The cast yields null for any exception not derived from OfficeError, so a plain
    // std::runtime_error answers false.
    const auto* office = dynamic_cast<const OfficeError*>(&E);
    return office && office->Failure() == Failure;
}

QString OfficeDiedMessage()
{
    return "LibreOffice неожиданно завершил работу; открытые документы закрыты. Повторите действие.";
}

DocumentNotOpened::DocumentNotOpened(const QString& path)
    : OfficeError(QString("Документ сохранён в %1, но открыть его не удалось.").arg(path))
    , m_path(path)
{
}

void TellDocumentNotOpened(const DocumentNotOpened& e, const QString& what)
{
    Dialogs().MessageDlg(what + QStringLiteral(" сохранён в файле\r%1\rОткрыть его не удалось: откройте этот файл сами.")
                                    .arg(QDir::toNativeSeparators(e.Path())),
                         TMsgDlgType::mtInformation, mbOK);
}

namespace {

// One row of kFormats: a lower-case extension, the kind it belongs to, and the filter name
// OfficeFormatFor returns for it.
struct Format {
    const char* Extension;
    DocumentKind Kind;
    const char* Filter;
};

// Every extension a document of ours may have, with LibreOffice's filter for it.
constexpr Format kFormats[] = {
    {"doc", DocumentKind::Text, "MS Word 97"},
    {"dot", DocumentKind::Text, "MS Word 97 Vorlage"},
    {"docx", DocumentKind::Text, "MS Word 2007 XML"},
    {"docm", DocumentKind::Text, "MS Word 2007 XML VBA"},
    {"dotx", DocumentKind::Text, "MS Word 2007 XML Template"},
    {"rtf", DocumentKind::Text, "Rich Text Format"},
    {"odt", DocumentKind::Text, "writer8"},
    {"fodt", DocumentKind::Text, "OpenDocument Text Flat XML"},
    {"xls", DocumentKind::Sheet, "MS Excel 97"},
    {"xlt", DocumentKind::Sheet, "MS Excel 97 Vorlage/Template"},
    {"xlsx", DocumentKind::Sheet, "Calc MS Excel 2007 XML"},
    {"xlsm", DocumentKind::Sheet, "Calc MS Excel 2007 VBA XML"},
    {"xltx", DocumentKind::Sheet, "Calc MS Excel 2007 XML Template"},
    {"ods", DocumentKind::Sheet, "calc8"},
    {"fods", DocumentKind::Sheet, "OpenDocument Spreadsheet Flat XML"},
};

// Longest base name kept: with " (99)" and an extension it stays far below the 255 bytes a name may take
// in UTF-8, even when every letter is Cyrillic.
constexpr int kMaxBaseName = 100;

// Control characters become blanks and characters Windows forbids become '_'. Blank runs fold to
// one, the result is cut to kMaxBaseName, and trailing dots and blanks go. Example: " a:b.. "
// becomes " a_b.. ", then "a_b..", then "a_b". The result may be empty, and callers replace it.
QString CleanBaseName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QChar(0x7F))
            out += QLatin1Char(' ');
        else if (QStringLiteral("/\\:*?\"<>|").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    // Also trims the ends, so blanks that replaced leading or trailing control characters vanish.
    out = out.simplified();
    // Trimming after the cut drops a blank left at the cut point.
    if (out.size() > kMaxBaseName)
        out = out.left(kMaxBaseName).trimmed();
    // Windows drops trailing dots and blanks, and a name of dots only is a folder's
    while (!out.isEmpty() && (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' '))))
        out.chop(1);
    return out;
}

// Guards g_factory, g_opener and g_documentsFolder; readers copy the value under it and never call
// out while holding it.
std::mutex g_hooksMutex;
OfficeBackendFactory g_factory;
DocumentOpener g_opener;
QString g_documentsFolder;
} // namespace

void SetOfficeBackendFactory(OfficeBackendFactory factory)
{
    std::lock_guard lock(g_hooksMutex);
    g_factory = std::move(factory);
}

std::shared_ptr<OfficeBackend> MakeOfficeBackend()
{
    OfficeBackendFactory factory;
    {
        std::lock_guard lock(g_hooksMutex);
        factory = g_factory;
    }
    // The factory is called after the lock is released, so a factory that sets a hook itself
    // cannot deadlock on the non-recursive mutex. An empty function, unset or reset with nullptr,
    // means LibreOfficeBackend().
    return factory ? factory() : LibreOfficeBackend();
}

void SetDocumentOpener(DocumentOpener opener)
{
    std::lock_guard lock(g_hooksMutex);
    g_opener = std::move(opener);
}

bool OpenDocumentForUser(const QUrl& url)
{
    DocumentOpener opener;
    {
        std::lock_guard lock(g_hooksMutex);
        opener = g_opener;
    }
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

QString UserDocumentsFolder()
{
    {
        std::lock_guard lock(g_hooksMutex);
        // An override is returned as given, without "/Ortelan" appended.
        if (!g_documentsFolder.isEmpty())
            return g_documentsFolder;
    }
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When the platform reports no documents location, the default becomes <home>/Ortelan.
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + "/Ortelan";
}

void SetUserDocumentsFolder(const QString& folder)
{
    std::lock_guard lock(g_hooksMutex);
    g_documentsFolder = folder;
}

QString UserDocumentsFolderFailure()
{
    const QString folder = QFileInfo(UserDocumentsFolder()).absoluteFilePath();
    const QString where = QDir::toNativeSeparators(folder);
    // A file standing where the folder should be is reported first, since mkpath would fail on it
    // with a less telling reason.
    if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir())
        return QStringLiteral("«%1» не является папкой.").arg(where);
    if (!QDir().mkpath(folder)) {
        // The nearest part of the path that is there says why the folder cannot be made.
        QFileInfo existing(folder);
        // Walks up to the nearest existing ancestor. The root's absolutePath equals its own path,
        // which ends the loop even when nothing on the path exists.
        while (!existing.exists() && existing.absolutePath() != existing.absoluteFilePath())
            existing.setFile(existing.absolutePath());
        const QString part = QDir::toNativeSeparators(existing.absoluteFilePath());
        if (existing.exists() && !existing.isDir())
            return QStringLiteral("Папку «%1» нельзя создать: «%2» не является папкой.").arg(where, part);
        return QStringLiteral("Папку «%1» нельзя создать: нет прав на запись в папку «%2».").arg(where, part);
    }
    // Writing a real file tests what rights alone cannot. QTemporaryFile removes the file when
    // probe leaves scope.
    QTemporaryFile probe(folder + QStringLiteral("/.ortelan-XXXXXX"));
    if (probe.open())
        return {};
    AppendSysErrLog(QStringLiteral("UserDocumentsFolder"), folder + QStringLiteral(": ") + probe.errorString());
    // Tells a missing write right apart from any other write failure.
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("Нет прав на запись в папку «%1».").arg(where);
    return QStringLiteral("Не удалось записать файл в папку «%1».").arg(where);
}

QString OfficeFormatFor(const QString& path, DocumentKind kind)
{
    // Only the last suffix counts, lower-cased, and the kind must match: "Отчёт.DOCX" with Text
    // gives "MS Word 2007 XML", "x.xls" with Text gives empty.
    const QString ext = QFileInfo(path).suffix().toLower();
    for (const Format& f : kFormats)
        if (f.Kind == kind && ext == QLatin1String(f.Extension))
            return QString::fromLatin1(f.Filter);
    return {};
}

OfficeError FileNotOfFormat(const QString& path, DocumentKind kind)
{
    const QFileInfo info(path);
    // An extension foreign to the kind gets a "not a document of this kind" message. A known
    // extension means the content itself failed to load.
    if (OfficeFormatFor(path, kind).isEmpty())
        return OfficeError(QString(kind == DocumentKind::Text ? "Файл «%1» не является текстовым документом."
                                                              : "Файл «%1» не является электронной таблицей.")
                               .arg(info.fileName()),
                           OfficeFailure::BadFile);
    return OfficeError(QString("Файл «%1» повреждён или не является документом формата .%2.")
                           .arg(info.fileName(), info.suffix().toLower()),
                       OfficeFailure::BadFile);
}

QString UserDocumentFileName(const QString& name, DocumentKind kind, const QString& sourcePath)
{
    QString base = name;
    QString ext;
    // The name's own extension is split off only when it belongs to this kind. For example,
    // "Отчёт.docx" with Text gives ext "docx" and base "Отчёт". "План.xlsx" with Text keeps
    // ".xlsx" in the base.
    if (!OfficeFormatFor(name, kind).isEmpty()) {
        ext = QFileInfo(name).suffix().toLower();
        base.chop(ext.size() + 1);
    }
    base = CleanBaseName(base);
    if (base.isEmpty())
        base = CleanBaseName(QFileInfo(sourcePath).completeBaseName());
    if (base.isEmpty())
        base = kind == DocumentKind::Text ? QString("Документ") : QString("Книга");
    if (ext.isEmpty() && !OfficeFormatFor(sourcePath, kind).isEmpty())
        ext = QFileInfo(sourcePath).suffix().toLower();
    if (ext.isEmpty())
        ext = kind == DocumentKind::Text ? QString("docx") : QString("xlsx");
    // Example: name "Ведомость: итог", Sheet, sourcePath "tpl/v.xls". The name has no suffix, so
    // the cleaned base is "Ведомость_ итог" and ext comes from the source, giving "Ведомость_
    // итог.xls".
    return base + "." + ext;
}

QString NewUserDocumentPath(const QString& fileName, const std::function<bool(const QString&)>& taken)
{
    const QString folder = UserDocumentsFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw OfficeError(QString("Не удаётся создать папку «%1» для документа.").arg(folder));
    const QFileInfo name(fileName);
    // The split is at the last dot, so "a.b.docx" is numbered as "a.b (2).docx".
    const QString base = name.completeBaseName();
    const QString suffix = name.suffix().isEmpty() ? QString() : "." + name.suffix();
    QString path = folder + "/" + base + suffix;
    // taken counts paths reserved but not yet on disk; an empty taken is skipped.
    auto exists = [&taken](const QString& p) { return QFileInfo::exists(p) || (taken && taken(p)); };
    // Numbering starts at 2: "Отчёт.docx", then "Отчёт (2).docx", "Отчёт (3).docx".
    for (int n = 2; exists(path); ++n)
        path = QString("%1/%2 (%3)%4").arg(folder, base).arg(n).arg(suffix);
    return path;
}

QVariant SheetCellValue(const QVariant& value)
{
    // Invalid and null variants both become an empty cell.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::Bool:
        // true is stored as 1.0 and false as 0.0.
        return value.toBool() ? 1.0 : 0.0;
    default: {
        // Any other type goes through toString. A type with no string conversion yields empty text
        // and so an empty cell.
        const QString text = value.toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    }
}

} // namespace ortelan
