/*
 * Shows one error box per failure: Action and Reason are joined directly, so Action must end in
 * its own separator.
 */
#include "OfficeFailures.h"

#include "platform/office/OfficeBackend.h"
#include "platform/system/Dialogs.h"

namespace ortelan {

void ShowActionFailure(const QString& Action, const QString& Reason)
{
    ShowErrorMessage(Action + Reason);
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
