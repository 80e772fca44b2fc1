#pragma once
// What runs before any window exists, and after the main form is gone.
#include <QString>

namespace ortelan {

// First thing in main, before the application object: grows the heap for what the start writes (see
// PrepareStartUpHeap), and starts what needs no application object on worker threads (the system's
// font configuration is read while the application starts).
void BeginStartUp();

// In this order: font substitutions for the names the widgets use; Qt's Russian texts for the standard
// dialogs (LoadStandardDialogTexts); the image folder "Img/" (in ProgramFolder when one is given, else
// beside the executable) and the result folder "Res/"; the login background (kept decoded in the user's
// cache folder between runs), a blank back buffer of the form's size and the font database start
// loading on worker threads, so that they are ready when the main form needs them; the secret settings
// (database user, password, digest key) from DefaultSecretSettingsPath(). A settings file that cannot be
// used is named on standard error (never a value of it) and the program goes on with empty credentials:
// the first open then fails and the login window says so.
void InitializeUnits(const QString& ProgramFolder = {});

// Empties the sign-in state and the engine's folders and saved connection string.
void FinalizeUnits();

} // namespace ortelan
