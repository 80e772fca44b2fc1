#include "MainScreen.h"

#include "AppState.h"

#include "engine/KvrUnit.h"
#include "toolkit/RgnScreen.h"

namespace ortelan {

void BuildMainScreen(const QString& Role)
{
    // FIXME: the header, the calendar column and the role's workspace pages.
    UserRole = Role;
    if (!RgnScreen)
        return;
    RgnScreen->SetBackgroundImage(ImgDir + QStringLiteral("bg.jpg"));
    RgnScreen->Render(false);
    RgnScreen->Present();
}

} // namespace ortelan
