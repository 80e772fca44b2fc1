#pragma once
// The main screen that follows a successful sign-in.
#include <QString>

namespace ortelan {

// Builds the main screen for the role code Role. For now it keeps the role and puts the main
// background "bg.jpg" on the screen; the header, calendar column and workspace come with the main
// screen itself.
void BuildMainScreen(const QString& Role);

} // namespace ortelan
