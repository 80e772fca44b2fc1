#pragma once
// The main screen that follows a successful sign-in: a header across the top (logo, title, user line,
// version, and the buttons Quit, Minimize and Reconnect), the calendar column on the left and the work
// window with the role's pages on the right. The handlers are TForm1's (MainForm.h); their bodies are
// in MainScreen.cpp.
#include "platform/graphics/Argb.h"

#include <QString>

namespace ortelan {

inline const QString MainTitle = QStringLiteral("Ортелан");
inline const QString HintQuit = QStringLiteral("Выход");
inline const QString HintMinimize = QStringLiteral("Свернуть");
inline const QString HintReconnect = QStringLiteral("Переустановить соединение с сервером");
// The reconnect button after a check that reached the server, and after one that did not.
inline const QString HintConnected = QStringLiteral("Соединение с сервером установлено");
inline const QString HintDisconnected = QStringLiteral("Нажмите для переустановки соединения с сервером");
inline constexpr ARGB ReconnectOkColor = 0xFF40B060;
inline constexpr ARGB ReconnectFailedColor = 0xFF808080;

inline constexpr int HeaderHeight = 64;
inline constexpr int CalendarColumnWidth = 216;

} // namespace ortelan
