#pragma once
// The login window: login name, password, "Вход" and "Отмена", a connection status line and the
// program's version. A successful sign-in closes it and builds the main screen; closing it in any
// other way ends the program.
#include "toolkit/RgnButtons.h"
#include "toolkit/RgnEdit.h"
#include "toolkit/RgnLabel.h"
#include "toolkit/RgnWindow.h"

namespace ortelan {

// The messages of the refused sign-ins.
inline const QString MsgNoUser = QStringLiteral("Не найден пользователь с таким именем!");
// An administrator's "/id=" that names no student account.
inline const QString MsgNotStudent = QStringLiteral("Так можно открыть только учётную запись студента.");
// An "/id=" that names no account, or is followed by no number.
inline const QString MsgNoAccount = QStringLiteral("Не найдена учётная запись с таким номером!");
inline const QString MsgBadAccountId = QStringLiteral("После \"/id=\" должен стоять номер учётной записи!");
inline const QString MsgBadPassword = QStringLiteral("Неверный пароль!");
inline const QString MsgLockedPrefix = QStringLiteral("Пользователь заблокирован!\rПричина блокировки:\r");
inline const QString MsgAuthFailed = QStringLiteral("Ошибка авторизации! Проверьте сетевое соединение.");
// The connection could not be opened again for a sign-in.
inline const QString MsgNoServer =
    QStringLiteral("Нет соединения с сервером!\rПроверьте сетевое соединение и попробуйте войти ещё раз.");
inline const QString StatusConnected = QStringLiteral("соединение с БД установлено");
inline const QString StatusNoConnection = QStringLiteral("нет соединения с сервером");
// Shown from the start until the first open has an outcome.
inline const QString StatusConnecting = QStringLiteral("соединение с сервером...");

class TWndLogin : public TRgnWindow {
public:
    // OnClick of "Вход" and OnReturn of the password edit. A connection that is closed (no server at
    // start-up) or found lost is opened again first, as at start-up, and the sign-in goes on when it
    // opens; when it does not, MsgNoServer says so, once.
    void LoginClick(TRgnObject* Sender);
    // OnClick of "Отмена": closes the window without a sign-in, which ends the program.
    void CancelClick(TRgnObject* Sender);
    // OnClose: without a sign-in the main form closes.
    void WindowClose(TRgnObject* Sender);
    // The status line tells what the last open has shown. Until its outcome the window says that it is
    // connecting and "Вход" is hidden; each call repaints the line at once.
    void ShowConnecting();
    // An open succeeded: the status line turns green and "Вход" is shown.
    void ShowConnected();
    // An open failed: the status line turns red and "Вход" is shown, so that a click on it (or Enter)
    // tries the connection again and signs in once the server is up.
    void ShowNoConnection();

    [[nodiscard]] bool LoggedIn() const { return FLoggedIn; }
    [[nodiscard]] TRgnLabel* StatusLabel() const { return FStatusLabel.get(); }
    [[nodiscard]] TRgnLabel* UserLabel() const { return FUserLabel.get(); }
    [[nodiscard]] TRgnLabel* PasswordLabel() const { return FPasswordLabel.get(); }
    [[nodiscard]] TRgnLabel* VersionLabel() const { return FVersionLabel.get(); }
    [[nodiscard]] TRgnEdit* UserEdit() const { return FUserEdit.get(); }
    [[nodiscard]] TRgnEdit* PasswordEdit() const { return FPasswordEdit.get(); }
    [[nodiscard]] TRgnButton* LoginButton() const { return FLoginButton.get(); }
    [[nodiscard]] TRgnButton* CancelButton() const { return FCancelButton.get(); }

protected:
    using TRgnWindow::TRgnWindow;
    void Init() override;

private:
    WeakRef<TRgnLabel> FUserLabel;
    WeakRef<TRgnLabel> FPasswordLabel;
    WeakRef<TRgnLabel> FStatusLabel;
    WeakRef<TRgnLabel> FVersionLabel;
    WeakRef<TRgnEdit> FUserEdit;
    WeakRef<TRgnEdit> FPasswordEdit;
    WeakRef<TRgnButton> FLoginButton;
    WeakRef<TRgnButton> FCancelButton;
    void ShowStatus(const QString& Text, TColor Color, bool LoginShown);

    bool FLoggedIn = false;
};

} // namespace ortelan
