#include "OfficeFailures.h"

#include "platform/office/OfficeBackend.h"
#include "platform/system/Dialogs.h"

namespace ortelan {

void ShowActionFailure(const QString& Action, const QString& Reason)
{
    Dialogs().MessageBox(Action + Reason, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

bool UserDocumentsFolderReady(const QString& Action)
{
    const QString failure = UserDocumentsFolderFailure();
    if (failure.isEmpty())
        return true;
    ShowActionFailure(Action, failure);
    return false;
}

} // namespace ortelan
