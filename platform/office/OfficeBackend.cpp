#include "OfficeBackend.h"

#include "UnoOffice.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace ortelan {

OfficeError::OfficeError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

OfficeError::OfficeError(const QString& message, const QString& detail)
    : std::runtime_error(message.toStdString())
    , m_detail(detail)
{
}

namespace {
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
        if (!g_documentsFolder.isEmpty())
            return g_documentsFolder;
    }
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + "/Ortelan";
}

void SetUserDocumentsFolder(const QString& folder)
{
    std::lock_guard lock(g_hooksMutex);
    g_documentsFolder = folder;
}

QString NewUserDocumentPath(const QString& fileName)
{
    const QString folder = UserDocumentsFolder();
    if (!QDir().mkpath(folder))
        throw OfficeError(QString("Не удаётся создать папку «%1» для документа.").arg(folder));
    const QFileInfo name(fileName);
    const QString base = name.completeBaseName();
    const QString suffix = name.suffix().isEmpty() ? QString() : "." + name.suffix();
    QString path = folder + "/" + base + suffix;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QString("%1/%2 (%3)%4").arg(folder, base).arg(n).arg(suffix);
    return path;
}

QVariant SheetCellValue(const QVariant& value)
{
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
        return value.toBool() ? 1.0 : 0.0;
    default: {
        const QString text = value.toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    }
}

} // namespace ortelan
