#include "Startup.h"

#include "AppState.h"

#include "engine/KvrUnit.h"
#include "platform/graphics/Font.h"
#include "platform/system/SecretSettings.h"

#include <cstdio>

namespace ortelan {

void InitializeUnits()
{
    gfx::InstallFontSubstitutions();
    InitKvrObjects();
    TSecretSettings secrets = SecretSettings();
    const TSecretLoadResult loaded = LoadSecretSettings(DefaultSecretSettingsPath(), secrets);
    if (loaded.Status == TSecretFileStatus::Loaded)
        SetSecretSettings(secrets);
    else
        std::fprintf(stderr, "zelvan: %s\n", qUtf8Printable(loaded.Message));
}

void FinalizeUnits()
{
    UserName.clear();
    LockCause.clear();
    UserInfo.clear();
    UserRole.clear();
    MainIni.reset();
    FinalizeKvrObjects();
}

} // namespace ortelan
