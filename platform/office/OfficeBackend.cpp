#include "OfficeBackend.h"

#include "UnoOffice.h"

#include <QDesktopServices>

#include <mutex>

namespace ortelan {

OfficeError::OfficeError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

namespace {
std::mutex g_hooksMutex;
OfficeBackendFactory g_factory;
DocumentOpener g_opener;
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
