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
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kVersionGrey = 0xD0D0D0;

ObjectPtr<TRgnLabel> MakeLabel(int W, int H, int L, int T, const QString& Text)
{
    ObjectPtr<TRgnLabel> label = Make<TRgnLabel>(W, H);
    label->SetLeft(L);
    label->SetTop(T);
    label->SetText(Text);
    return label;
}

// A name or password label: right-aligned, centred vertically, white, size 12.
void FieldLabelStyle(TRgnLabel& Label)
{
    Label.SetAlignment(2);
    Label.SetLineAlignment(1);
    Label.Font().SetColor(kWhite);
    Label.Font().SetSize(12);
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

} // namespace

void TWndLogin::Init()
{
    TRgnWindow::Init();
    SetCaption(QStringLiteral("Вход в систему ЮЛК"));
    FLoggedIn = false;
    OnClose = [this](TRgnObject* Sender) { WindowClose(Sender); };

    ObjectPtr<TRgnLabel> status = MakeLabel(240, 28, 12, 28, StatusConnected);
    status->Font().SetColor(kStatusGreen);
    status->Font().SetSize(10);

    ObjectPtr<TRgnLabel> userLabel = MakeLabel(160, 28, 16, 60, QStringLiteral("Имя пользователя:"));
    FieldLabelStyle(*userLabel);
    ObjectPtr<TRgnLabel> passwordLabel = MakeLabel(160, 28, 16, 90, QStringLiteral("Пароль:"));
    FieldLabelStyle(*passwordLabel);

    ObjectPtr<TRgnEdit> userEdit = MakeEditBeside(*userLabel, Width());
    ObjectPtr<TRgnEdit> passwordEdit = MakeEditBeside(*passwordLabel, Width());
    passwordEdit->SetPasswordChar(PasswordBullet);
    passwordEdit->OnReturn = [this](TRgnObject* Sender) { LoginClick(Sender); };

    ObjectPtr<TRgnButton> login = Make<TRgnButton>(80, 32, 6, 14);
    login->SetCaption(QStringLiteral("Вход"));
    login->SetLeft(Width() - 224);
    login->SetTop(Height() - login->Height() - 24);
    login->SetFont(userLabel->Font().Spec());
    login->SetColor(0xFF008000);
    login->OnClick = [this](TRgnObject* Sender) { LoginClick(Sender); };

    ObjectPtr<TRgnButton> cancel = Make<TRgnButton>(96, 32, 6, 14);
    cancel->SetCaption(QStringLiteral("Отмена"));
    cancel->SetLeft(login->GetRight() + 8);
    cancel->SetTop(login->Top());
    cancel->SetFont(userLabel->Font().Spec());
    cancel->SetColor(BlendARGB(0xFF800000, 0xFF404040, 50));
    cancel->OnClick = [this](TRgnObject* Sender) { CancelClick(Sender); };

    ObjectPtr<TRgnLabel> version =
        MakeLabel(120, 20, 204, 8, QStringLiteral("версия ") + GetFileVersionStr(QString()));
    version->Font().SetColor(kVersionGrey);
    version->Font().SetSize(9);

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
    const QString result = Authorize(Form1->MainConnection, UserName, FPasswordEdit->GetText());
    if (!result.contains(QLatin1String("AUTH_"))) {
        FLoggedIn = true;
        // Close only queues this window for release, so it stays usable until this handler returns.
        Close();
        Form1->BuildMainScreen(result);
        return;
    }
    if (result == AUTH_NOUSER)
        Dialogs().ShowMessage(MsgNoUser);
    else if (result == AUTH_NOPSW)
        Dialogs().ShowMessage(MsgBadPassword);
    else if (result == AUTH_LOCK)
        Dialogs().ShowMessage(MsgLockedPrefix + LockCause);
    else if (result == AUTH_EXCEPT)
        Dialogs().ShowMessage(MsgAuthFailed);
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

void TWndLogin::ShowNoConnection()
{
    if (FLoginButton)
        FLoginButton->SetVisible(false);
    if (TRgnLabel* status = FStatusLabel.get()) {
        status->SetText(StatusNoConnection);
        status->Font().SetColor(kStatusRed);
        if (TRgnScreen* screen = GetScreen())
            screen->UpdateObject(status);
        else
            Paint();
    }
}

} // namespace ortelan
