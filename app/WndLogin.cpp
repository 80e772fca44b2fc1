#include "WndLogin.h"

#include "AppState.h"
#include "Authorize.h"
#include "MainForm.h"

#include "foundation/GDIP_Ext.h"
#include "foundation/VersionFuncs.h"
#include "platform/system/Dialogs.h"
#include "toolkit/RgnScreen.h"

namespace ortelan {
namespace {

// Class-library colours ($00BBGGRR).
constexpr TColor kStatusGreen = 0xB0FFB0;
constexpr TColor kStatusRed = 0xB0B0FF;
constexpr TColor kStatusGrey = 0xD0D0D0;
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kVersionGrey = 0xD0D0D0;

// Fonts are set before texts: a text is then laid out once, in the font the widget keeps.

// A label in Color at Size; its text comes last.
ObjectPtr<TRgnLabel> MakeLabel(int W, int H, int L, int T, TColor Color, int Size)
{
    ObjectPtr<TRgnLabel> label = Make<TRgnLabel>(W, H);
    label->SetLeft(L);
    label->SetTop(T);
    label->Font().SetColor(Color);
    label->Font().SetSize(Size);
    return label;
}

// A name or password label: right-aligned, centred vertically, white, size 12; its text comes last.
ObjectPtr<TRgnLabel> MakeFieldLabel(int L, int T)
{
    ObjectPtr<TRgnLabel> label = MakeLabel(160, 28, L, T, kWhite, 12);
    label->SetAlignment(2);
    label->SetLineAlignment(1);
    return label;
}

// The edit beside Label: from 8 pixels right of the label to 40 pixels short of the window's edge.
ObjectPtr<TRgnEdit> MakeEditBeside(const TRgnLabel& Label, int WindowWidth)
{
    ObjectPtr<TRgnEdit> edit = Make<TRgnEdit>(WindowWidth - Label.GetRight() - 40, 28);
    edit->SetLeft(Label.Left() + Label.Width() + 8);
    edit->SetTop(Label.Top());
    edit->Font().SetSize(12);
    return edit;
}

// A button in Font and Color; its caption comes last.
ObjectPtr<TRgnButton> MakeButton(int W, const gfx::FontSpec& Font, ARGB Color)
{
    ObjectPtr<TRgnButton> button = Make<TRgnButton>(W, 32, 6, 14);
    button->SetFont(Font);
    button->SetColor(Color);
    return button;
}

} // namespace

void TWndLogin::Init()
{
    TRgnWindow::Init();
    FLoggedIn = false;
    OnClose = [this](TRgnObject* Sender) { WindowClose(Sender); };

    // Faces first, texts after: at start-up the first text waits for the font database, which a worker
    // thread is still reading, and the faces need no font.
    // Nothing is claimed before the first open has an outcome: the line says the window is connecting
    // and "Вход" waits for the connection.
    ObjectPtr<TRgnLabel> status = MakeLabel(240, 28, 12, 28, kStatusGrey, 10);
    ObjectPtr<TRgnLabel> userLabel = MakeFieldLabel(16, 60);
    ObjectPtr<TRgnLabel> passwordLabel = MakeFieldLabel(16, 90);
    ObjectPtr<TRgnLabel> version = MakeLabel(120, 20, 204, 8, kVersionGrey, 9);

    ObjectPtr<TRgnButton> login = MakeButton(80, userLabel->Font().Spec(), 0xFF008000);
    login->SetLeft(Width() - 224);
    login->SetTop(Height() - login->Height() - 24);
    login->OnClick = [this](TRgnObject* Sender) { LoginClick(Sender); };
    login->SetVisible(false);

    ObjectPtr<TRgnButton> cancel = MakeButton(96, userLabel->Font().Spec(), BlendARGB(0xFF800000, 0xFF404040, 50));
    cancel->SetLeft(login->GetRight() + 8);
    cancel->SetTop(login->Top());
    cancel->OnClick = [this](TRgnObject* Sender) { CancelClick(Sender); };

    SetCaption(QStringLiteral("Вход в систему ЮЛК"));
    status->SetText(StatusConnecting);
    userLabel->SetText(QStringLiteral("Имя пользователя:"));
    passwordLabel->SetText(QStringLiteral("Пароль:"));
    version->SetText(QStringLiteral("версия ") + GetFileVersionStr(QString()));
    login->SetCaption(QStringLiteral("Вход"));
    cancel->SetCaption(QStringLiteral("Отмена"));

    ObjectPtr<TRgnEdit> userEdit = MakeEditBeside(*userLabel, Width());
    ObjectPtr<TRgnEdit> passwordEdit = MakeEditBeside(*passwordLabel, Width());
    passwordEdit->SetPasswordChar(PasswordBullet);
    passwordEdit->OnReturn = [this](TRgnObject* Sender) { LoginClick(Sender); };

    FStatusLabel = status.get();
    FUserLabel = userLabel.get();
    FPasswordLabel = passwordLabel.get();
    FVersionLabel = version.get();
    FUserEdit = userEdit.get();
    FPasswordEdit = passwordEdit.get();
    FLoginButton = login.get();
    FCancelButton = cancel.get();
    AddObject(std::move(status));
    AddObject(std::move(userLabel));
    AddObject(std::move(passwordLabel));
    AddObject(std::move(version));
    AddObject(std::move(userEdit));
    AddObject(std::move(passwordEdit));
    AddObject(std::move(login));
    AddObject(std::move(cancel));
    FUserEdit->SetFocus();
}

void TWndLogin::LoginClick(TRgnObject* /*Sender*/)
{
    if (!Form1 || !FUserEdit || !FPasswordEdit)
        return;
    UserName = FUserEdit->GetText();
    TADOConnection& conn = Form1->MainConnection;
    // A server that was down at start-up, or went away since, may be up now: the connection is opened
    // again once, and the sign-in goes on over it.
    QString result = AUTH_NOCONN;
    for (int tries = 0; result == AUTH_NOCONN && tries < 2; ++tries) {
        if (!conn.Connected() && !Form1->ReopenMainConnection())
            break;
        result = Authorize(conn, UserName, FPasswordEdit->GetText());
    }
    if (result == AUTH_NOCONN) {
        if (!conn.Connected())
            ShowNoConnection();
        Dialogs().ShowMessage(MsgNoServer);
        if (TRgnScreen* screen = GetScreen(); screen && FLoginButton)
            screen->UpdateObject(FLoginButton.get());
        return;
    }
    if (!result.contains(QLatin1String("AUTH_"))) {
        FLoggedIn = true;
        // Close only queues this window for release, so it stays usable until this handler returns.
        Close();
        Form1->BuildMainScreen(result);
        return;
    }
    if (result == AUTH_NOUSER)
        Dialogs().ShowMessage(MsgNoUser);
    else if (result == AUTH_NOTSTUDENT)
        Dialogs().ShowMessage(MsgNotStudent);
    else if (result == AUTH_NOACCOUNT)
        Dialogs().ShowMessage(MsgNoAccount);
    else if (result == AUTH_BADID)
        Dialogs().ShowMessage(MsgBadAccountId);
    else if (result == AUTH_NOPSW)
        Dialogs().ShowMessage(MsgBadPassword);
    else if (result == AUTH_LOCK)
        Dialogs().ShowMessage(MsgLockedPrefix + LockCause);
    else if (result == AUTH_EXCEPT)
        ShowErrorMessage(MsgAuthFailed);
    if (TRgnScreen* screen = GetScreen(); screen && FLoginButton)
        screen->UpdateObject(FLoginButton.get());
}

void TWndLogin::CancelClick(TRgnObject* /*Sender*/)
{
    FLoggedIn = false;
    Close();
}

void TWndLogin::WindowClose(TRgnObject* /*Sender*/)
{
    if (!FLoggedIn && Form1)
        Form1->close();
}

void TWndLogin::ShowConnecting()
{
    ShowStatus(StatusConnecting, kStatusGrey, false);
}

void TWndLogin::ShowConnected()
{
    ShowStatus(StatusConnected, kStatusGreen, true);
}

void TWndLogin::ShowNoConnection()
{
    // "Вход" stays: a click on it tries the connection again, as Enter does.
    ShowStatus(StatusNoConnection, kStatusRed, true);
}

void TWndLogin::ShowStatus(const QString& Text, TColor Color, bool LoginShown)
{
    TRgnScreen* screen = GetScreen();
    if (FLoginButton && FLoginButton->Visible() != LoginShown) {
        FLoginButton->SetVisible(LoginShown);
        if (screen)
            screen->UpdateObject(FLoginButton.get());
    }
    if (TRgnLabel* status = FStatusLabel.get()) {
        status->Font().SetColor(Color);
        status->SetText(Text);
        if (screen)
            screen->UpdateObject(status);
        else
            Paint();
    }
}

} // namespace ortelan
