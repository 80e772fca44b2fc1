#include "MainForm.h"

#include "AppState.h"
#include "MainConfig.h"
#include "ServerProbe.h"
#include "WndLogin.h"

#include "engine/DbAccount.h"
#include "engine/KvrUnit.h"
#include "platform/data/ServerWait.h"
#include "platform/graphics/PicturePreload.h"
#include "platform/host/HostWidget.h"
#include "platform/system/Clock.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"
#include "platform/system/WaitPointer.h"
#include "toolkit/RgnScreen.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

namespace ortelan {
namespace {

// A statement that has waited this long for the server shows every window busy.
constexpr std::chrono::milliseconds kBusyMoment{300};

bool IsUserInput(QEvent::Type T)
{
    switch (T) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

TForm1::TForm1(const QString& IniFolder) : FIniFolder(IniFolder)
{
    Form1 = this;
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPixelSize(16);
    setFont(font);
    resize(DesignedWidth, DesignedHeight);

    Timer1.setInterval(20);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1.start();
    Timer2.setInterval(5000);

    FWaitPointer = std::make_shared<TWaitPointer>(kBusyMoment);
    // A hook kept (and put back) by someone else after the form has gone runs the calls as they stand.
    SetServerWait([pointer = std::weak_ptr<TWaitPointer>(FWaitPointer)](const std::function<void()>& Call) {
        if (const std::shared_ptr<TWaitPointer> p = pointer.lock())
            p->Run(Call);
        else
            Call();
    });

    SetConnectionCheckObserver([this](TADOConnection& Conn, bool Reconnect, bool Connected) {
        if (&Conn != &MainConnection)
            return;
        if (Reconnect && !Connected && FScreen && FScreen->IsRouting())
            FGaveUpInput = FScreen->InputSerial();
        ShowConnectionState(Connected);
        // A result whose COMMIT lost its answer can be looked for now.
        if (Connected)
            QueueSettleUnknownFinishes();
    });

    // Every session of the program ends on the server soon after the program has left it; while it runs, a
    // quiet look now and then keeps it.
    MainConnection.SetIdleLimit(IdleSeconds);
    FProbe = std::make_unique<TServerProbe>();
    connect(&FLookTimer, &QTimer::timeout, this, [this] { LookForServer(); });
    FKeepAliveTimer.setInterval(std::max(1, IdleSeconds * 1000 / 5));
    connect(&FKeepAliveTimer, &QTimer::timeout, this, [this] { KeepSessionAlive(); });
    FKeepAliveTimer.start();

    FormCreate();
}

TForm1::~TForm1()
{
    FLookTimer.stop();
    FKeepAliveTimer.stop();
    // A look still running ends before the hooks it may use go.
    FProbe.reset();
    Timer1.stop();
    SetServerWait({});
    SetConnectionCheckObserver({});
    MainConnection.SetOnConnectionLost({});
    // The screen frees its windows while the host still exists; the host is freed by Qt afterwards.
    if (RgnScreen == FScreen.get())
        RgnScreen = nullptr;
    FScreen.reset();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate()
{
    FBusy = false;
    FHost = new host::HostWidget(this);
    FHost->setGeometry(rect());
    FScreen = std::make_unique<TRgnScreen>(width(), height(), FHost);
    RgnScreen = FScreen.get();
    FScreen->SetBackgroundMode(bmStretch);

    // Built off the screen with its painting put off: the window and its widgets are painted once, when
    // the screen first shows them, not at every step of the build. The window's own bitmap is the
    // largest of them: its blank is made on a worker while the widgets are built.
    static constexpr int kLoginWidth = 400;
    static constexpr int kLoginHeight = 200;
    gfx::PrepareBlankBitmap(kLoginWidth, kLoginHeight, gfx::PixelFormat::Bits32);
    ObjectPtr<TWndLogin> login = [] {
        TDeferredPaintScope deferred;
        return Make<TWndLogin>(kLoginWidth, kLoginHeight, 10, 10, wkNormal);
    }();
    WndLogin = login.get();
    CentreLoginWindow();
    // Painted now, complete and once, while the background is still being decoded on its worker.
    (void)login->PaintedBitmap();
    FScreen->AddWindow(ObjectPtr<TRgnObject>(std::move(login)));
    // The picture has been decoding on a worker thread since the units started: taken only now, after
    // the login window has been built, the two overlap. Nothing is composed before the show.
    FScreen->SetBackgroundImage(ImgDir + QStringLiteral("bg_login.jpg"));

    UserName.clear();
}

void TForm1::FormShow()
{
    ++FFormShowRuns;
    const QString folder = FIniFolder.isEmpty() ? QCoreApplication::applicationDirPath() : FIniFolder;
    MainIni = std::make_unique<TMemIniFile>(folder + QStringLiteral("/main.ini"));

    setWindowFlag(Qt::FramelessWindowHint, true);
    QRect work = FWorkArea;
    if (!work.isValid()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        work = screen ? screen->availableGeometry() : QRect(0, 0, 1200, 800);
    }
    setGeometry(MainFormBounds(work));
    FHost->setGeometry(rect());

    RandomSource::the().Randomize();
    CentreLoginWindow();
    FHost->setFocus();
    // The host's resize event comes only with the show: the screen takes the form's size now, so that
    // the background and the back buffer are built once, at that size.
    if (FScreen->Width() != FHost->width() || FScreen->Height() != FHost->height())
        FScreen->Resize(FHost->width(), FHost->height());
    else
        FScreen->Render(false);

    // The driver lookup and the first open wait for the server, longer than everything before them:
    // they run right after the window's first paint, so the login window shows at once. Input that
    // comes while they run is dropped (FinishStartUp).
    FStartUpPending = true;
    FHost->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* Watched, QEvent* E)
{
    if (FDiscardInput && IsUserInput(E->type()))
        return true;
    if (FStartUpPending && Watched == FHost && E->type() == QEvent::Paint) {
        // Two turns of the event loop: the first lets the painted picture reach the display.
        QMetaObject::invokeMethod(
            this, [this] { QMetaObject::invokeMethod(this, [this] { FinishStartUp(); }, Qt::QueuedConnection); },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(Watched, E);
}

void TForm1::FinishStartUp()
{
    if (!FStartUpPending)
        return;
    FStartUpPending = false;
    FHost->removeEventFilter(this);
    const MainSettings settings = ReadMainSettings(*MainIni);
    const QString driver = settings.ConnectionType.toUpper() == QLatin1String("AUTO")
        ? FindOdbcDriver(QStringLiteral("MySQL")) : QString();
    MainConnection.SetConnectionString(ChooseConnectionString(settings, driver));
    // The program does not answer while the open waits for the server: the window says so first, and
    // what is typed or clicked meanwhile is dropped when the open is over, since it was aimed at a
    // window that could not take it (Enter would be a sign-in nobody meant).
    if (TWndLogin* login = WndLogin.get())
        login->ShowConnecting();
    FDiscardInput = true;
    QCoreApplication::instance()->installEventFilter(this);
    OpenMainConnection();
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(this);
    FDiscardInput = false;
}

void TForm1::OpenMainConnection(bool AfterLoss)
{
    try {
        // Saved before the open, so every later reconnection tries the same string even when this
        // open fails.
        DBConnectionString = MainConnection.ConnectionString();
        const TSecretSettings& s = SecretSettings();
        // An address where nothing answers would otherwise hold the program for the driver's own
        // bound; this one also serves every later reconnection.
        MainConnection.SetConnectionTimeout(std::min(ConnectSeconds, DatabaseTimeout()));
        // Every statement gives up on a server that stops answering within the program's bound; the
        // driver takes its read timeout from this at the open.
        MainConnection.SetCommandTimeout(DatabaseTimeout());
        const TReopenAfterLoss bound(MainConnection, AfterLoss);
        MainConnection.Open(s.DbUserName, s.DbPassword);
        if (TWndLogin* login = WndLogin.get())
            login->ShowConnected();
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const EDatabaseError*>(&e);
        const QString reason = db ? db->Message() : QString::fromLocal8Bit(e.what());
        std::fprintf(stderr, "zelvan: no connection to the database: %s\n", qUtf8Printable(WithoutSecrets(reason)));
        if (TWndLogin* login = WndLogin.get())
            login->ShowNoConnection();
    }
}

bool TForm1::ReopenMainConnection()
{
    // Right after a statement gave up on the server (a sign-in's), the reopen only looks for it.
    const bool afterLoss = MainConnection.SessionLost();
    MainConnection.Close();
    if (TWndLogin* login = WndLogin.get())
        login->ShowConnecting();
    OpenMainConnection(afterLoss);
    return MainConnection.Connected();
}

bool TForm1::MainConnectionLost(TADOConnection& Conn)
{
    // One input asks the user once: when they gave up, the other statements of the same input fail
    // at once (their lists stay as they are); the next input asks again.
    if (FScreen && FScreen->IsRouting() && FGaveUpInput == FScreen->InputSerial())
        return false;
    return CheckConnection(Conn, true);
}

bool TForm1::MayLookNow() const
{
    return !FQuitting && !FSettling && ModalDepth() == 0 && !MainConnection.InTransaction();
}

void TForm1::LookWhileAnswerAwaited()
{
    if (!FLookTimer.isActive())
        FLookTimer.start(std::max(1, LookSeconds) * 1000);
}

void TForm1::LookForServer()
{
    // The look that was put off is due now.
    FLookPutOff = false;
    const auto due = [this] { return !FUnknownFinishes.empty() || AnswerAwaited(MainConnection); };
    if (!due()) {
        FLookTimer.stop();
        LookedWell();
        return;
    }
    if (!MayLookNow() || FProbe->Running())
        return;
    FProbe->Start(DBConnectionString, TServerProbe::Seconds, [this, due](bool Answered) {
        // What happened meanwhile may have settled them, or a box may be open now: the next tick then.
        if (Answered && due() && MayLookNow())
            BringBackQuietly(false);
    });
}

void TForm1::PutOffLooks()
{
    FLookFailures = std::min(FLookFailures + 1, 30);
    int times = 1;
    for (int i = 0; i < FLookFailures && times < LookBackOff; ++i)
        times *= 2;
    FLookPutOff = true;
    // From now: the failure itself may have taken a while.
    FLookTimer.start(std::max(1, LookSeconds) * std::min(times, LookBackOff) * 1000);
}

void TForm1::LookedWell()
{
    FLookFailures = 0;
    FLookPutOff = false;
    if (FLookTimer.isActive())
        FLookTimer.setInterval(std::max(1, LookSeconds) * 1000);
}

void TForm1::KeepSessionAlive()
{
    if (!MainConnection.Connected() || !MayLookNow() || FProbe->Running())
        return;
    FProbe->Start(DBConnectionString, TServerProbe::Seconds, [this](bool Answered) {
        // The probe of the connection check, without its prompts: a session that no longer serves is
        // left for the next step, which asks.
        if (Answered && MainConnection.Connected() && MayLookNow())
            CheckConnection(MainConnection, false);
    });
}

void TForm1::BringBackQuietly(bool Asked)
{
    // The settle needs MainConnection open, its lost session ended; what the program does by itself waits
    // for the server no longer than its look did, and asks nobody: it takes an open MainConnection as it is
    // (its next statement finds out), where a step of the student makes sure it serves.
    bool reopened = false;
    if (!MainConnection.Connected() || (Asked && !CheckConnection(MainConnection, false))) {
        const int connectSeconds = MainConnection.ConnectionTimeout();
        if (!Asked)
            MainConnection.SetConnectionTimeout(std::min(connectSeconds, TServerProbe::Seconds));
        reopened = ReopenWithoutPrompts(MainConnection);
        MainConnection.SetConnectionTimeout(connectSeconds);
        if (!reopened) {
            // Left for the next look.
            if (!Asked)
                PutOffLooks();
            return;
        }
        // The header shows it; what waited for the server to answer runs (a list shown again), quietly
        // when nobody asked.
        std::optional<TADOConnection::TWithoutWayBack> plain;
        if (!Asked)
            plain.emplace(MainConnection);
        CheckConnection(MainConnection, false);
    } else if (!Asked && AnswerAwaited(MainConnection)) {
        // An open connection whose next answer something waits for: the probe of the check, without its
        // prompts, runs it.
        const TADOConnection::TWithoutWayBack plain(MainConnection);
        if (!CheckConnection(MainConnection, false)) {
            PutOffLooks();
            return;
        }
    }
    SettleUnknownFinishes(Asked);
    if (reopened) {
        // The reopen closed the lists.
        const TADOConnection::TWithoutWayBack plain(MainConnection);
        FollowStudentPositions();
    }
}

void TForm1::Timer1Timer()
{
    if (FScreen)
        FScreen->ProcessReleaseList();
}

void TForm1::CentreLoginWindow()
{
    if (TWndLogin* login = WndLogin.get()) {
        login->SetLeft(width() / 2 - login->Width() / 2);
        login->SetTop(height() / 2 - login->Height() / 2);
    }
}

void TForm1::setVisible(bool Visible)
{
    // The show-time steps run before the window first appears, and only then.
    if (Visible && FFormShowRuns == 0 && !isVisible())
        FormShow();
    QWidget::setVisible(Visible);
}

void TForm1::resizeEvent(QResizeEvent* E)
{
    QWidget::resizeEvent(E);
    if (FHost)
        FHost->setGeometry(rect());
}

} // namespace ortelan
