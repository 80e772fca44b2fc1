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

} // namespace ortelan
