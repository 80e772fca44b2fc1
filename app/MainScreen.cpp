#include "MainScreen.h"

#include "AppState.h"
#include "MainForm.h"
#include "TestRun.h"
#include "Workspace.h"

#include "engine/kvr_objects.h"
#include "foundation/GDIP_Ext.h"
#include "foundation/VersionFuncs.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"
#include "toolkit/RgnCtrls.h"

namespace ortelan {
namespace {

// Class-library colours ($00BBGGRR) of the header's and the column's texts.
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kVersionGrey = 0xE0E0E0;

// A fixed window: created with square corners as a normal one, then switched to kind 1 (no close
// button, not draggable).
template <class T = TRgnWindow>
ObjectPtr<T> MakeFixedWindow(int W, int H, int L, int T_, ARGB Color)
{
    ObjectPtr<T> wnd = Make<T>(W, H, 0, 0, wkNormal);
    wnd->SetKind(wkFixed);
    wnd->SetColor(Color);
    wnd->SetLeft(L);
    wnd->SetTop(T_);
    return wnd;
}

ObjectPtr<TRgnLabel> MakeLabel(int W, int H, int L, int T, const QString& Text, int Size, bool Bold, TColor Color)
{
    ObjectPtr<TRgnLabel> label = Make<TRgnLabel>(W, H);
    label->SetLeft(L);
    label->SetTop(T);
    label->Font().SetSize(Size);
    label->Font().SetColor(Color);
    if (Bold)
        label->Font().SetStyle(gfx::FontStyle::Bold);
    label->SetAlignment(0);
    label->SetText(Text);
    return label;
}

// A heading of the calendar column: white, bold, size 12, as high as its text.
ObjectPtr<TRgnLabel> MakeColumnHeading(int W, int L, int T, const QString& Text)
{
    ObjectPtr<TRgnLabel> label = MakeLabel(W, 24, L, T, Text, 12, true, kWhite);
    label->SetAutoHeight(true);
    return label;
}

// A 48 x 48 header button with a glyph of the image folder's "Btn/" and no place in the tab order.
ObjectPtr<TRgnButton> MakeHeaderButton(int L, const QString& Glyph, ARGB Color, const QString& Hint)
{
    ObjectPtr<TRgnButton> button = Make<TRgnButton>(48, 48, 8, 8);
    button->SetLeft(L);
    button->SetTop(8);
    button->LoadGlyph(ImgDir + QStringLiteral("Btn/") + Glyph);
    button->SetGlyphMargin(0);
    button->SetColor(Color);
    button->SetHint(Hint);
    button->SetTabStop(false);
    return button;
}

} // namespace

void TForm1::BuildMainScreen(const QString& Role)
{
    // The offline files an earlier run left for this account, whose results the database holds by now,
    // go; the others are named to the student once the screen is built.
    const TKeptOfflineResults kept = MainConnection.Connected()
                                         ? RemoveStoredOfflineResults(MainConnection, UserId, ResDir)
                                         : TKeptOfflineResults{};
    TRgnScreen& screen = Screen();
    const int fw = width();
    const int fh = height();

    screen.SetBackgroundImage(ImgDir + QStringLiteral("bg.jpg"));

    // The header across the top.
    ObjectPtr<TRgnWindow> header = MakeFixedWindow(fw + 1, HeaderHeight, 0, 0, SetAlpha(0xFF202020, 128));
    TRgnWindow& hdr = *header;
    HeaderWnd = header.get();
    screen.AddWindow(ObjectPtr<TRgnObject>(std::move(header)));

    ObjectPtr<TRgnImage> logo = Make<TRgnImage>(HeaderHeight - 8, HeaderHeight - 8);
    logo->SetLeft(8);
    logo->SetTop(4);
    logo->LoadFromFile(ImgDir + QStringLiteral("logo.png"));

    ObjectPtr<TRgnLabel> title = MakeLabel(fw / 3 * 2, HeaderHeight / 2 - 8, 72, 8, MainTitle, 14, true, kWhite);
    title->SetLineAlignment(0);
    ObjectPtr<TRgnLabel> user = MakeLabel(fw - 200, 24, 72, title->Height() + 8, UserInfo, 12, false, kWhite);
    ObjectPtr<TRgnLabel> version =
        MakeLabel(120, 20, 490, 8, QStringLiteral("версия ") + GetFileVersionStr(QString()), 9, false, kVersionGrey);

    ObjectPtr<TRgnButton> quit = MakeHeaderButton(hdr.Width() - 48 - 8, QStringLiteral("sys_quit.png"), 0xFFB04040, HintQuit);
    quit->OnClick = [this](TRgnObject* Sender) { QuitButtonClick(Sender); };
    ObjectPtr<TRgnButton> minimize =
        MakeHeaderButton(quit->Left() - 48 - 8, QStringLiteral("sys_min.png"), 0xFF4080B0, HintMinimize);
    minimize->OnClick = [this](TRgnObject* Sender) { MinimizeButtonClick(Sender); };
    ObjectPtr<TRgnButton> reconnect =
        MakeHeaderButton(minimize->Left() - 48 - 8, QStringLiteral("globe.png"), ReconnectOkColor, HintReconnect);
    reconnect->OnClick = [this](TRgnObject* Sender) { ReconnectButtonClick(Sender); };
    ReconnectButton = reconnect.get();
    // From now on every statement on the connection that finds it lost asks the user, once per input,
    // and runs again when the server answers.
    MainConnection.SetOnConnectionLost([this](TADOConnection& Conn) { return MainConnectionLost(Conn); });

    hdr.AddObject(std::move(logo));
    hdr.AddObject(std::move(title));
    hdr.AddObject(std::move(user));
    hdr.AddObject(std::move(version));
    hdr.AddObject(std::move(quit));
    hdr.AddObject(std::move(minimize));
    hdr.AddObject(std::move(reconnect));
    hdr.Paint();

    // The calendar column on the left.
    const int below = hdr.GetBottom();
    ObjectPtr<TRgnWindow> column =
        MakeFixedWindow(CalendarColumnWidth, fh - below - 3, 0, HeaderHeight + 4, SetAlpha(0xFF202020, 143));
    CalendarWnd = column.get();
    const int inner = column->Width() - 16;
    ObjectPtr<TRgnLabel> eventsLabel = MakeColumnHeading(inner, 8, 8, QStringLiteral("Календарь событий"));

    ObjectPtr<TRgnCalendar> calendar = Make<TRgnCalendar>(inner, 184);
    calendar->SetLeft(8);
    calendar->SetTop(eventsLabel->GetBottom() + 8);
    calendar->Font().SetSize(11);
    calendar->WeekendFont().SetSize(11);
    calendar->SetColor(0xFFFFFFFF);
    calendar->SetDate(Today());
    calendar->OnDayClick = [this](TRgnObject* Sender) { CalendarDayClick(Sender); };
    calendar->RefreshDays();

    ObjectPtr<TRgnLabel> nextLabel =
        MakeColumnHeading(inner, 8, calendar->GetBottom() + 16, QStringLiteral("Ближайшие события"));
    ObjectPtr<TRgnScrollBox> upcoming = Make<TRgnScrollBox>(inner, column->Height() - nextLabel->GetBottom() - 16);
    upcoming->SetLeft(8);
    upcoming->SetTop(nextLabel->GetBottom() + 8);

    column->AddObject(std::move(eventsLabel));
    column->AddObject(std::move(nextLabel));
    column->AddObject(std::move(calendar));
    column->AddObject(std::move(upcoming));
    column->Paint();
    const int columnRight = column->GetRight();
    screen.AddWindow(ObjectPtr<TRgnObject>(std::move(column)));

    // The work window with the role's pages.
    ObjectPtr<TWorkWnd> work =
        MakeFixedWindow<TWorkWnd>(fw - columnRight - 3, fh - below - 3, columnRight + 4, below + 4, SetAlpha(0xFF202020, 143));
    TWorkWnd& wnd = *work;
    WorkWnd = work.get();
    screen.AddWindow(ObjectPtr<TRgnObject>(std::move(work)));

    ObjectPtr<TRgnPageControl> pages = Make<TRgnPageControl>(wnd.Width() - 16, wnd.Height() - 16);
    pages->SetLeft(8);
    pages->SetTop(8);
    wnd.PageControl = pages.get();
    // A workspace that fails half-way stays as far as it got; the failure goes on to the caller.
    auto showPages = [&] {
        pages->SetActivePage(0);
        wnd.AddObject(ObjectPtr<TRgnObject>(std::move(pages)));
        wnd.Paint();
    };
    try {
        BuildRoleWorkspace(Role);
    } catch (...) {
        showPages();
        screen.Render(false);
        screen.Present();
        throw;
    }
    showPages();

    screen.Render(false);
    screen.Present();
    // Once per sign-in, over the screen the student works in.
    if (!kept.Unsent.isEmpty())
        ShowErrorMessage(UnsentOfflineResultsText(kept.Unsent));
    if (!kept.Unknown.isEmpty())
        ShowErrorMessage(UnknownOfflineResultsText(kept.Unknown));
}

void TForm1::QuitButtonClick(TRgnObject* /*Sender*/)
{
    // A finish whose storing is not known yet is looked for once more; the student decides whether to
    // leave it. Without an answer from the server the sign-out is not tried: it would only wait for it.
    bool serverAnswers = true;
    if (UnknownFinishCount() > 0 && !LeavePendingFinishes(serverAnswers))
        return;
    if (!serverAnswers) {
        AppendSysErrLog(QStringLiteral("TForm1"), QStringLiteral("sign-out not recorded: the server does not answer"));
        MainConnection.Close();
        close();
        return;
    }
    // The window has no frame: this button is the only way out, so a sign-out that fails is logged and
    // the program closes all the same.
    try {
        const QString failure = LogAccountLogout(MainConnection, LoginLogId);
        if (!failure.isEmpty())
            AppendSysErrLog(QStringLiteral("TForm1"), QStringLiteral("sign-out not recorded: ") + WithoutSecrets(failure));
    } catch (const EDatabaseError& e) {
        AppendSysErrLog(QStringLiteral("TForm1"), QStringLiteral("sign-out not recorded: ") + WithoutSecrets(e.Message()));
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("TForm1"),
                        QStringLiteral("sign-out not recorded: ") + WithoutSecrets(QString::fromLocal8Bit(e.what())));
    }
    close();
}

void TForm1::MinimizeButtonClick(TRgnObject* /*Sender*/)
{
    showMinimized();
}

void TForm1::ReconnectButtonClick(TRgnObject* /*Sender*/)
{
    // The check shows its result on this button (ShowConnectionState). Pressed, it settles what is pending
    // at once, even after a look of the program failed.
    FLookPutOff = false;
    if (CheckConnection(MainConnection, true))
        FollowStudentPositions();
}

void TForm1::ShowConnectionState(bool Connected)
{
    TRgnButton* button = ReconnectButton.get();
    if (!button)
        return;
    const ARGB color = Connected ? ReconnectOkColor : ReconnectFailedColor;
    const QString& hint = Connected ? HintConnected : HintDisconnected;
    if (button->Color() == color && button->Hint() == hint)
        return;
    button->SetColor(color);
    button->SetHint(hint);
    Screen().UpdateObject(button);
}

void TForm1::CalendarDayClick(TRgnObject* /*Sender*/) {}

} // namespace ortelan
