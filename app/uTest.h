#pragma once
// The application shell in one include: the main form, start-up and configuration, the sign-in and
// the shell's state.
#include "app/AppState.h"
#include "app/Authorize.h"
#include "app/MainConfig.h"
#include "app/MainForm.h"
#include "app/MainScreen.h"
#include "app/Startup.h"
#include "app/WndLogin.h"
#include "app/Workspace.h"
