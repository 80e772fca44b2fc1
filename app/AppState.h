#pragma once
// The shell's state for the whole run: the main form and its screen, who signed in, and the running
// test's context. Nothing clears the sign-in state between uses except the sign-in itself.
#include "platform/system/IniFile.h"
#include "toolkit/WeakRef.h"

#include <QString>

#include <memory>

namespace ortelan {

class TForm1;
class TKVRTestViewWnd;
class TRgnScreen;
class TRgnWindow;
class TWndLogin;
class TWorkWnd;

inline TForm1* Form1 = nullptr;           // the main form; set while it exists
inline std::unique_ptr<TMemIniFile> MainIni; // "main.ini" beside the executable, read at show time
inline TRgnScreen* RgnScreen = nullptr;   // the screen filling Form1; owned by the form
inline WeakRef<TWndLogin> WndLogin;       // the login window while it exists

// The main screen's three windows, and the dialog windows that stay open while the user works in them.
inline WeakRef<TRgnWindow> HeaderWnd;
inline WeakRef<TRgnWindow> CalendarWnd;
inline WeakRef<TWorkWnd> WorkWnd;        // the work window with the role's pages (Workspace.h)
inline WeakRef<TRgnWindow> AddTestWnd;    // the open test-choice window
inline WeakRef<TKVRTestViewWnd> TestViewWnd; // the window of the running test
inline WeakRef<TRgnWindow> CopyAttachWnd; // the attachment-copy window

inline QString UserName;                                  // login name as typed
inline QString LockCause = QStringLiteral("[не указана]"); // lock cause of the account found by the sign-in
inline QString UserInfo;                                  // the user line of the header and result messages
inline QString UserRole;                                  // role code of the signed-in user
inline int UserId = 0;                                    // account id of the signed-in user
inline int LoginLogId = 0;                                // id of this sign-in's row in the account log

// The running attempt: exactly one of the two pairs is -1.
inline int CurPositionId = -1;
inline int CurPositionTestId = -1;
inline int CurAcadDifDisciplineId = -1;
inline int CurAcadDifTestId = -1;

} // namespace ortelan
