// Documents of both kinds on LibreOffice: new, open, store, close, hand over to the user.
#include "uno/UnoBackend.h"
#include "uno/UnoSession.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace ortelan {

namespace {
std::mutex g_sessionMutex;
bool g_sessionMade = false;
} // namespace

void ConfigureLibreOffice(const LibreOfficeSettings& settings)
{
    uno_detail::SetSettings(settings);
}

std::shared_ptr<OfficeBackend> LibreOfficeBackend()
{
    {
        std::lock_guard lock(g_sessionMutex);
        g_sessionMade = true;
    }
    uno_detail::Session();
    static auto backend = std::make_shared<uno_detail::UnoOffice>();
    return backend;
}

void StartLibreOffice()
{
    std::lock_guard lock(g_sessionMutex);
    g_sessionMade = true;
    auto& session = uno_detail::Session();
    session.Run([&] { session.EnsureOffice(); });
}

void StopLibreOffice()
{
    std::lock_guard lock(g_sessionMutex);
    if (!g_sessionMade)
        return;
    auto& session = uno_detail::Session();
    session.Run([&] { session.StopOfficeNow(); });
}

void ShutdownLibreOffice()
{
    std::lock_guard lock(g_sessionMutex);
    if (g_sessionMade)
        uno_detail::Session().Shutdown();
}

long long LibreOfficePid()
{
    std::lock_guard lock(g_sessionMutex);
    return g_sessionMade ? uno_detail::Session().OfficePid() : 0;
}

} // namespace ortelan

namespace ortelan::uno_detail {

namespace {

using css::beans::PropertyValue;
using css::uno::Sequence;

void StoreTo(const Reference<css::lang::XComponent>& component, DocumentKind kind, const QString& path)
{
    const QString filter = OfficeFormatFor(path, kind);
    if (filter.isEmpty())
        throw OfficeError(QString("Неизвестный формат файла: %1.").arg(path));
    Reference<css::frame::XStorable> storable(component, css::uno::UNO_QUERY_THROW);
    const auto props = MakeSeq<PropertyValue>({Prop("FilterName", css::uno::Any(ToOU(filter))),
                                                Prop("Overwrite", css::uno::Any(true))});
    storable->storeToURL(ToOU(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()), props);
}

bool IsKind(const Reference<css::lang::XComponent>& component, DocumentKind kind)
{
    if (kind == DocumentKind::Text)
        return Reference<css::text::XTextDocument>(component, css::uno::UNO_QUERY).is();
    return Reference<css::sheet::XSpreadsheetDocument>(component, css::uno::UNO_QUERY).is();
}

// The temporary files the office writes beside a file it stores ("lu" and letters, ".tmp"), before it
// renames the finished one into place.
QSet<QString> OfficeTempFiles(const QDir& folder)
{
    const QStringList names = folder.entryList({"lu*.tmp"}, QDir::Files | QDir::Hidden | QDir::System);
    return QSet<QString>(names.begin(), names.end());
}

// What a store that did not finish leaves in the user's folder: the unfinished file (a new file of ours,
// which the user could not open or would find cut short), the office's lock of it, and the temporary files
// that appeared while it was stored. The user finds the folder as it was; the report is made again.
void RemoveUnfinishedStore(const QString& target, const QSet<QString>& tempsBefore)
{
    const QFileInfo info(target);
    const QDir folder = info.dir();
    QFile::remove(target);
    QFile::remove(LockFileOf(target));
    for (const QString& name : OfficeTempFiles(folder))
        if (!tempsBefore.contains(name))
            QFile::remove(folder.filePath(name));
}

void CloseComponent(const Reference<css::lang::XComponent>& component)
{
    Reference<css::util::XCloseable> closeable(component, css::uno::UNO_QUERY);
    if (closeable.is())
        closeable->close(true);
    else if (component.is())
        component->dispose();
}

} // namespace

QString LockFileOf(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().filePath(".~lock." + info.fileName() + "#");
}

QString FileFormat(DocumentKind kind, const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw OfficeError(QString("Файл не найден: %1.").arg(path));
    // The format the extension names, never the office's guess: left to guess, it reads a damaged
    // workbook as plain text and the template's control cells as garbage.
    const QString filter = OfficeFormatFor(path, kind);
    if (filter.isEmpty())
        throw FileNotOfFormat(path, kind);
    return filter;
}

Reference<css::lang::XComponent> LoadDocumentFile(UnoSession& s, DocumentKind kind, const QString& path, FileUse use)
{
    const QFileInfo info(path);
    const QString filter = FileFormat(kind, path);
    s.Doing(CallKind::Open, info.fileName());
    Reference<css::frame::XComponentLoader> loader(s.Desktop(), css::uno::UNO_QUERY_THROW);
    // Documents come from users: their macros never run and their links are not updated. A file only
    // read neither takes a lock nor minds one: the user's own office may have it open.
    const auto props = MakeSeq<PropertyValue>({Prop("Hidden", css::uno::Any(true)),
                                                Prop("MacroExecutionMode", css::uno::Any(sal_Int16(0))), // NEVER_EXECUTE
                                                Prop("UpdateDocMode", css::uno::Any(sal_Int16(0))),      // NO_UPDATE
                                                Prop("AsTemplate", css::uno::Any(use == FileUse::Template)),
                                                Prop("ReadOnly", css::uno::Any(use == FileUse::Read)),
                                                Prop("FilterName", css::uno::Any(ToOU(filter)))});
    Reference<css::lang::XComponent> component;
    try {
        component = loader->loadComponentFromURL(ToOU(QUrl::fromLocalFile(info.absoluteFilePath()).toString()),
                                                 "_blank", 0, props);
    } catch (const css::lang::IllegalArgumentException& e) {
        // the filter refused the file's bytes
        throw OfficeError(FileNotOfFormat(path, kind).Message(), FromOU(e.Message), OfficeFailure::BadFile);
    } catch (const css::io::IOException& e) {
        throw OfficeError(FileNotOfFormat(path, kind).Message(), FromOU(e.Message), OfficeFailure::BadFile);
    }
    // The filter gives nothing for bytes that are not its format; an empty result also comes for a
    // file opened for editing while another office of this user keeps its lock beside it.
    if (!component.is()) {
        if (QFileInfo::exists(LockFileOf(path)))
            throw OfficeError(QString("Не удаётся открыть файл «%1».").arg(info.fileName()));
        throw FileNotOfFormat(path, kind);
    }
    if (!IsKind(component, kind)) {
        CloseComponent(component);
        throw OfficeError(QString(kind == DocumentKind::Text ? "Файл %1 не является текстовым документом."
                                                             : "Файл %1 не является электронной таблицей.")
                              .arg(path),
                          OfficeFailure::BadFile);
    }
    return component;
}

DocumentId UnoOffice::NewDocument(DocumentKind kind)
{
    auto& s = Session();
    return s.RunStarting([&] {
        s.EnsureOffice();
        s.Doing(CallKind::Create, QString());
        Reference<css::frame::XComponentLoader> loader(s.Desktop(), css::uno::UNO_QUERY_THROW);
        const auto props = MakeSeq<PropertyValue>({Prop("Hidden", css::uno::Any(true))});
        LiveDocument doc;
        doc.Kind = kind;
        doc.Component = loader->loadComponentFromURL(
            kind == DocumentKind::Text ? ::rtl::OUString("private:factory/swriter") : ::rtl::OUString("private:factory/scalc"),
            "_blank", 0, props);
        if (!doc.Component.is())
            throw OfficeError("LibreOffice не создал новый документ.");
        if (kind == DocumentKind::Sheet) {
            try {
                PrepareNewBook(doc.Component);
            } catch (...) {
                CloseComponent(doc.Component);
                throw;
            }
        }
        return s.Add(std::move(doc));
    });
}

DocumentId UnoOffice::OpenDocument(DocumentKind kind, const QString& path, OpenAs how)
{
    (void)FileFormat(kind, path); // a file that is not there or of no format of ours needs no office
    auto& s = Session();
    return s.RunStarting([&] {
        s.EnsureOffice();
        LiveDocument doc;
        doc.Kind = kind;
        doc.SourcePath = QFileInfo(path).absoluteFilePath();
        doc.Component = LoadDocumentFile(s, kind, path, how == OpenAs::Template ? FileUse::Template : FileUse::Edit);
        if (how == OpenAs::UserFile)
            doc.Url = QUrl::fromLocalFile(doc.SourcePath).toString();
        return s.Add(std::move(doc));
    });
}

void UnoOffice::Save(DocumentId id)
{
    auto& s = Session();
    s.Run([&] {
        LiveDocument& doc = s.Document(id);
        if (doc.Url.isEmpty())
            throw OfficeError("Документ ещё не сохранялся: у него нет файла.");
        s.Doing(CallKind::Save, doc.Name());
        Reference<css::frame::XStorable> storable(doc.Component, css::uno::UNO_QUERY_THROW);
        storable->store();
    });
}

void UnoOffice::SaveAs(DocumentId id, const QString& path)
{
    auto& s = Session();
    s.Run([&] {
        LiveDocument& doc = s.Document(id);
        s.Doing(CallKind::Save, QFileInfo(path).fileName());
        StoreTo(doc.Component, doc.Kind, path);
    });
}

void UnoOffice::Reload(DocumentId id)
{
    auto& s = Session();
    // Like opening a file: an office that died since the last call is replaced and the file read on
    // the new one.
    s.RunStarting([&] {
        if (LiveDocument* doc = s.Handed(id); doc && doc->Component.is()) {
            Reference<css::lang::XComponent> component = doc->Component;
            doc->Component.clear();
            doc->ForgetTables();
            try {
                CloseComponent(component);
            } catch (...) {
                // An office that died took our copy with it.
            }
        }
        (void)s.Document(id); // a handed-over document is loaded from its file here
    });
}

void UnoOffice::Close(DocumentId id)
{
    auto& s = Session();
    s.Run([&] {
        Reference<css::lang::XComponent> component;
        try {
            component = s.Document(id).Component;
        } catch (const OfficeError&) {
            // Unknown, or handed over and gone: nothing of ours is open.
        }
        s.Forget(id);
        if (component.is())
            CloseComponent(component);
    });
}

QString UnoOffice::ShowToUser(DocumentId id, const QString& fileName)
{
    auto& s = Session();
    QString target; // set once the file's name is taken
    QSet<QString> tempsBefore;
    QString path;
    try {
        path = s.Run([&] {
            LiveDocument& doc = s.Document(id);
            // The user's own folder, not a temporary one: a plain Save there keeps their work.
            const QString name = NewUserDocumentPath(UserDocumentFileName(fileName, doc.Kind, doc.SourcePath));
            tempsBefore = OfficeTempFiles(QFileInfo(name).dir());
            target = name;
            s.Doing(CallKind::Save, QFileInfo(name).fileName());
            StoreTo(doc.Component, doc.Kind, name);
            target.clear(); // stored whole: the user's from here on, whatever happens next
            // Ours is closed: from here on the user's office has it, and later reads see their file.
            Reference<css::lang::XComponent> component = doc.Component;
            doc.Component.clear();
            doc.ForgetTables();
            doc.HandedPath = name;
            doc.Url.clear();
            try {
                CloseComponent(component);
            } catch (...) {
                // An office that went after the store took our copy with it; the file is complete.
            }
            return name;
        });
    } catch (const OfficeError&) {
        // An office that stopped while storing (killed, or stopped when it hung) is gone by now, and
        // so is whatever it kept open in the folder.
        if (!target.isEmpty())
            RemoveUnfinishedStore(target, tempsBefore);
        throw;
    }
    if (!OpenDocumentForUser(QUrl::fromLocalFile(path)))
        throw DocumentNotOpened(path);
    return path;
}

} // namespace ortelan::uno_detail
