// The main form: its place, the login window's layout, the show-time steps, and the first open of
// the connection when the database is not there or goes away later.
#include "FormFixture.h"

#include "foundation/GDIP_Ext.h"
#include "foundation/VersionFuncs.h"
#include "platform/data/ADODB.h"
#include "platform/host/HostWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDevice>
#include <QKeyEvent>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace ortelan;
using namespace ortelan::apptest;

namespace {

// Nothing listens on port 1 of the loopback: every open is refused at once.
const QString kNoServerIni = QStringLiteral("[Main]\nConnectionType=Auto\nServer=127.0.0.1\nPort=1\n");

using MainForm = FormFixture;

TEST_F(MainForm, TakesItsPlaceInTheWorkAreaOnceAndCarriesTheScreen)
{
    WriteIni(kNoServerIni);
    struct Case { QRect work; QRect form; };
    const Case cases[] = {
        {{0, 0, 1366, 728}, {83, 0, 1200, 728}},
        {{0, 0, 1920, 1040}, {360, 120, 1200, 800}},
        {{0, 30, 1024, 738}, {0, 30, 1024, 738}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work.width());
        form = std::make_unique<TForm1>(dir.path());
        EXPECT_EQ(Form1, form.get());
        EXPECT_EQ(RgnScreen, &form->Screen());
        // Created with the designed size: the login window is centred on it.
        EXPECT_EQ(Login().Left(), TForm1::DesignedWidth / 2 - 200);
        EXPECT_EQ(Login().Top(), TForm1::DesignedHeight / 2 - 100);
        EXPECT_EQ(form->FormShowRuns(), 0);

        form->SetWorkArea(c.work);
        form->show();
        EXPECT_EQ(form->FormShowRuns(), 1);
        EXPECT_EQ(form->geometry(), c.form);
        EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(form->Host().geometry(), QRect(QPoint(0, 0), c.form.size()));
        EXPECT_EQ(Screen().Width(), c.form.width());
        EXPECT_EQ(Screen().Height(), c.form.height());
        EXPECT_EQ(Login().Left(), c.form.width() / 2 - 200);
        EXPECT_EQ(Login().Top(), c.form.height() / 2 - 100);
        EXPECT_EQ(Screen().BackgroundMode(), bmStretch);
        EXPECT_EQ(Screen().BackgroundFile(), ImgDir + "bg_login.jpg");

        // Restoring or showing again does not run the show-time steps again.
        Login().SetLeft(5);
        form->showMinimized();
        form->hide();
        form->showNormal();
        EXPECT_EQ(form->FormShowRuns(), 1);
        EXPECT_EQ(Login().Left(), 5);
        EXPECT_EQ(form->geometry(), c.form);
    }
    EXPECT_EQ(form->Timer1.interval(), 20);
    EXPECT_TRUE(form->Timer1.isActive());
    EXPECT_EQ(form->Timer2.interval(), 5000);
    EXPECT_FALSE(form->Timer2.isActive());
    form.reset();
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(RgnScreen, nullptr);
    EXPECT_EQ(WndLogin.get(), nullptr);
}

TEST_F(MainForm, LoginWindowLayout)
{
    // As FormCreate leaves it, before the show-time steps.
    form = std::make_unique<TForm1>(dir.path());
    TWndLogin& w = Login();
    EXPECT_EQ(w.Width(), 400);
    EXPECT_EQ(w.Height(), 200);
    EXPECT_EQ(w.RoundX, 10);
    EXPECT_EQ(w.RoundY, 10);
    EXPECT_EQ(w.Kind(), wkNormal);
    EXPECT_EQ(w.Caption(), "Вход в систему ЮЛК");
    EXPECT_NE(w.CloseButton(), nullptr);

    struct Child { TRgnObject* obj; QRect rect; };
    const Child children[] = {
        {w.StatusLabel(), {12, 28, 240, 28}},   {w.UserLabel(), {16, 60, 160, 28}},
        {w.PasswordLabel(), {16, 90, 160, 28}}, {w.VersionLabel(), {204, 8, 120, 20}},
        {w.UserEdit(), {184, 60, 184, 28}},     {w.PasswordEdit(), {184, 90, 184, 28}},
        {w.LoginButton(), {176, 144, 80, 32}},  {w.CancelButton(), {264, 144, 96, 32}},
    };
    // Added in this order, after the window's own close button.
    int previous = -1;
    for (const Child& c : children) {
        ASSERT_NE(c.obj, nullptr);
        EXPECT_EQ(QRect(c.obj->Left(), c.obj->Top(), c.obj->Width(), c.obj->Height()), c.rect) << c.obj->ClassName().toStdString();
        const int index = w.IndexOf(c.obj);
        EXPECT_GT(index, previous);
        previous = index;
    }

    // Nothing is claimed before the first open: the line says the window is connecting, "Вход" waits.
    EXPECT_EQ(w.StatusLabel()->Text(), StatusConnecting);
    EXPECT_EQ(w.StatusLabel()->Font().Size(), 10);
    EXPECT_EQ(w.StatusLabel()->Font().Color(), TColor(0xD0D0D0));
    EXPECT_FALSE(w.LoginButton()->Visible());
    EXPECT_EQ(w.UserLabel()->Text(), "Имя пользователя:");
    EXPECT_EQ(w.PasswordLabel()->Text(), "Пароль:");
    for (TRgnLabel* l : {w.UserLabel(), w.PasswordLabel()}) {
        EXPECT_EQ(l->Alignment(), 2);
        EXPECT_EQ(l->LineAlignment(), 1);
        EXPECT_EQ(l->Font().Color(), TColor(0xFFFFFF));
        EXPECT_EQ(l->Font().Size(), 12);
    }
    EXPECT_EQ(w.VersionLabel()->Text(), "версия " + GetFileVersionStr(QString()));
    EXPECT_EQ(w.VersionLabel()->Font().Color(), TColor(0xD0D0D0));
    EXPECT_EQ(w.VersionLabel()->Font().Size(), 9);
    EXPECT_EQ(w.UserEdit()->Font().Size(), 12);
    EXPECT_EQ(w.PasswordEdit()->PasswordChar(), QChar(PasswordBullet));
    EXPECT_TRUE(w.UserEdit()->PasswordChar().isNull());
    EXPECT_TRUE(w.UserEdit()->Focused());

    EXPECT_EQ(w.LoginButton()->Caption(), "Вход");
    EXPECT_EQ(w.LoginButton()->Color(), ARGB(0xFF008000));
    EXPECT_EQ(w.CancelButton()->Caption(), "Отмена");
    EXPECT_EQ(w.CancelButton()->Color(), ARGB(0xFF602020));
    for (TRgnButton* b : {w.LoginButton(), w.CancelButton()}) {
        EXPECT_EQ(b->RoundX, 6);
        EXPECT_EQ(b->RoundY, 14);
        EXPECT_EQ(b->Font().Spec(), w.UserLabel()->Font().Spec());
    }
}

TEST_F(MainForm, LoginWindowWidgetsShowTheirLastSettings)
{
    // The window and each of its widgets show what they are set to: painting any of them again changes
    // no pixel of its image, however its settings were made.
    form = std::make_unique<TForm1>(dir.path());
    TWndLogin& w = Login();
    std::vector<TRgnObject*> widgets{&w};
    for (const auto& child : w.GetObjects())
        widgets.push_back(child.get());
    ASSERT_EQ(widgets.size(), 10u); // the window, its close button and its eight widgets
    for (TRgnObject* o : widgets) {
        // The image the screen composes (the window is painted as it is first shown).
        ASSERT_NE(o->PaintedBitmap(), nullptr) << o->ClassName().toStdString();
        const QImage shown = o->GetBitmap()->Image().copy();
        o->Paint();
        EXPECT_EQ(o->GetBitmap()->Image(), shown) << o->ClassName().toStdString();
    }
}

TEST_F(MainForm, WithoutADatabaseTheStatusTurnsRedAndEnterStillTriesTheCheck)
{
    WriteIni(kNoServerIni);
    TSecretSettings s;
    s.DbUserName = QStringLiteral("secret-user");
    s.DbPassword = QStringLiteral("secret-password");
    SetSecretSettings(s);

    ::testing::internal::CaptureStderr();
    ShowForm();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("zelvan: no connection to the database"), std::string::npos) << err;
    EXPECT_EQ(err.find("secret-password"), std::string::npos);
    EXPECT_EQ(err.find("secret-user"), std::string::npos);

    // No box; the status line tells the user, and "Вход" stays to try again.
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_FALSE(form->MainConnection.Connected());
    EXPECT_EQ(Login().StatusLabel()->Text(), "нет соединения с сервером");
    EXPECT_EQ(Login().StatusLabel()->Font().Color(), TColor(0xB0B0FF));
    EXPECT_TRUE(Login().LoginButton()->Visible());
    EXPECT_TRUE(Login().CancelButton()->Visible());
    // The string built for AUTO is saved for every later reconnection, also after the failed open.
    EXPECT_EQ(DBConnectionString, form->MainConnection.ConnectionString());
    EXPECT_TRUE(DBConnectionString.endsWith("};DATABASE=girm;PORT=1;COLUMN_SIZE_S32=1\""));
    EXPECT_TRUE(DBConnectionString.contains("SERVER={127.0.0.1}"));
    EXPECT_FALSE(DBConnectionString.contains("secret"));

    // The sign-in opens the connection again first; with still no server it says so once.
    ::testing::internal::CaptureStderr();
    SignInAs("student7", "stu7");
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialogs.texts(), QStringList{MsgNoServer});
    EXPECT_EQ(Login().StatusLabel()->Text(), StatusNoConnection);
    EXPECT_FALSE(Login().LoggedIn());
}

// The login window does not wait for the server: the connection string is chosen and the first open
// made right after the window's first paint, once.
TEST_F(MainForm, TheFirstOpenFollowsTheFirstPaint)
{
    WriteIni(kNoServerIni);
    form = std::make_unique<TForm1>(dir.path());
    form->SetWorkArea(QRect(0, 0, 1366, 728));
    ::testing::internal::CaptureStderr();
    form->show();
    EXPECT_TRUE(form->StartUpPending());
    EXPECT_TRUE(DBConnectionString.isEmpty());
    EXPECT_EQ(Login().StatusLabel()->Text(), StatusConnecting);

    for (int i = 0; i < 100 && form->StartUpPending(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    form->FinishStartUp(); // a second call does nothing
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(form->StartUpPending());
    EXPECT_EQ(Login().StatusLabel()->Text(), StatusNoConnection);
    EXPECT_TRUE(DBConnectionString.contains("PORT=1;"));
    const auto first = err.find("no connection to the database");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("no connection to the database", first + 1), std::string::npos) << "opened twice";
}

TEST_F(MainForm, AMissingIniTriesTheDefaultsAndFails)
{
    ShowForm();
    EXPECT_FALSE(form->MainConnection.Connected());
    EXPECT_EQ(Login().StatusLabel()->Text(), StatusNoConnection);
    EXPECT_TRUE(DBConnectionString.contains("SERVER={};DATABASE=girm;PORT=3306;"));
}

// A port on the loopback whose server does not answer, as a host that is down or cut off: its queue of
// connections waiting to be accepted is full, so the system drops every new connection request unanswered
// and the client waits for a reply that never comes.
class SilentPort {
public:
    SilentPort()
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), size) != 0 || listen(listener_, 0) != 0
            || getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        // The queue takes one connection more than its length: two fill it.
        for (int& c : fillers_) {
            c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            (void)connect(c, reinterpret_cast<sockaddr*>(&a), size);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        port_ = ntohs(a.sin_port);
    }
    ~SilentPort()
    {
        for (int c : fillers_)
            if (c >= 0)
                close(c);
        if (listener_ >= 0)
            close(listener_);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    [[nodiscard]] int Port() const { return port_; }

private:
    int listener_ = -1;
    int fillers_[2] = {-1, -1};
    int port_ = 0;
};

// A server that does not answer: until the open has an outcome the window says it is connecting and
// offers no "Вход"; the open gives up within the connection's bound; what the user typed while the
// program waited (a name, Tab, a password, Enter) is dropped, not turned into a sign-in.
TEST_F(MainForm, AServerThatDoesNotAnswerIsWaitedForBrieflyAndInputMeanwhileIsDropped)
{
    SilentPort silent;
    ASSERT_GT(silent.Port(), 0);
    testdb::Server server;
    server.port = silent.Port();
    WriteIniFor(server, QStringLiteral("girm"));
    form = std::make_unique<TForm1>(dir.path());
    form->SetWorkArea(QRect(0, 0, 1366, 728));
    form->show();
    ASSERT_TRUE(form->StartUpPending());

    std::atomic<bool> typedBeforeTheEnd{false};
    std::atomic<bool> opening{true};
    QString statusMeanwhile;
    bool loginShownMeanwhile = true;
    // Key events made without a device use Qt's primary keyboard, made on first use: made on the typist's
    // thread, it would outlive that thread and never be freed.
    (void)QInputDevice::primaryKeyboard();
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The main thread is held in the open: what it painted before stays as it is.
        statusMeanwhile = Login().StatusLabel()->Text();
        loginShownMeanwhile = Login().LoginButton()->Visible();
        const struct { int key; const char* text; } keys[] = {
            {Qt::Key_A, "a"}, {Qt::Key_B, "b"}, {Qt::Key_Tab, "\t"}, {Qt::Key_C, "c"}, {Qt::Key_Return, "\r"}};
        for (const auto& k : keys) {
            const QString text = QString::fromLatin1(k.text);
            QCoreApplication::postEvent(&form->Host(), new QKeyEvent(QEvent::KeyPress, k.key, Qt::NoModifier, text));
            QCoreApplication::postEvent(&form->Host(), new QKeyEvent(QEvent::KeyRelease, k.key, Qt::NoModifier, text));
        }
        typedBeforeTheEnd = opening.load();
    });
    ::testing::internal::CaptureStderr();
    QElapsedTimer clock;
    clock.start();
    form->FinishStartUp();
    const qint64 waited = clock.elapsed();
    opening = false;
    typist.join();
    (void)::testing::internal::GetCapturedStderr();
    QCoreApplication::processEvents();

    EXPECT_TRUE(typedBeforeTheEnd) << "the open gave up before the keys were typed: " << waited << " ms";
    EXPECT_LT(waited, (TForm1::ConnectSeconds + 3) * 1000);
    EXPECT_EQ(statusMeanwhile, StatusConnecting);
    EXPECT_FALSE(loginShownMeanwhile);
    EXPECT_FALSE(form->MainConnection.Connected());
    EXPECT_EQ(Login().StatusLabel()->Text(), StatusNoConnection);
    EXPECT_TRUE(Login().LoginButton()->Visible());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(Login().UserEdit()->GetText(), QString());
    EXPECT_EQ(Login().PasswordEdit()->GetText(), QString());
    EXPECT_TRUE(Login().UserEdit()->Focused());

    // Keys typed once the outcome is shown reach the window as usual.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    QApplication::sendEvent(&form->Host(), &down);
    EXPECT_EQ(Login().UserEdit()->GetText(), QStringLiteral("d"));
}

// The server goes away after start-up: a server of the test's own, stopped while the form runs.
TEST_F(MainForm, AServerLostAfterStartUpIsToldOnce)
{
    QTemporaryDir state;
    ASSERT_EQ(testdb::Run({testdb::Script("server.sh"), "start", state.path()}), 0);
    struct Stop {
        QString state;
        ~Stop() { testdb::Run({testdb::Script("server.sh"), "stop", state}); }
    } stop{state.path()};
    const testdb::Server server = testdb::ReadServer(state.path());
    ASSERT_GT(server.port, 0);
    ASSERT_TRUE(testdb::FreshDatabase(server, "girm"));
    {
        TADOConnection c;
        c.SetConnectionString(testdb::ConnectionString(server, "girm"));
        c.Open("girm", testdb::Password());
        c.Execute("insert into privileges(id, priv_name, priv_note) values (4,'STU','Студент')");
        c.Execute(QStringLiteral("insert into accounts_list(aname, apsw, id_priv) values ('student7', '%1', 4)")
                      .arg(PasswordStorageHash("stu7")));
    }

    // AUTO finds the driver registered under a name with "MySQL" and reaches database girm.
    WriteIni(QStringLiteral("[Main]\nServer=127.0.0.1\nPort=%1\n").arg(server.port));
    TSecretSettings s;
    s.DbUserName = "girm";
    s.DbPassword = testdb::Password();
    SetSecretSettings(s);
    ShowForm();
    ASSERT_TRUE(form->MainConnection.Connected()) << "is a driver with MySQL in its name registered?";
    EXPECT_EQ(Login().StatusLabel()->Text(), StatusConnected);
    EXPECT_TRUE(Login().LoginButton()->Visible());
    EXPECT_EQ(DBConnectionString, BuildAutoConnectionString(FindOdbcDriver("MySQL"), "127.0.0.1",
                                                            QString::number(server.port)));

    ASSERT_EQ(testdb::Run({testdb::Script("server.sh"), "halt", state.path()}), 0);
    // The lost connection is opened again once; the server being down, one message says so.
    ::testing::internal::CaptureStderr();
    SignInAs("student7", "stu7", Submit::Button);
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialogs.texts(), QStringList{MsgNoServer});
    EXPECT_EQ(Login().StatusLabel()->Text(), StatusNoConnection);
    EXPECT_TRUE(Login().LoginButton()->Visible());
    ASSERT_NE(WndLogin.get(), nullptr);
    EXPECT_FALSE(Login().LoggedIn());
    EXPECT_TRUE(form->isVisible());
}

} // namespace

namespace {

// Keys reach the login window through the host control as Qt delivers them; Tab stays with the
// screen, which moves the focus between the edits.
TEST_F(MainForm, KeysThroughTheHostControl)
{
    WriteIni(kNoServerIni);
    ShowForm();
    const auto send = [this](int key, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&form->Host(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&form->Host(), &up);
    };
    send(Qt::Key_A, "a");
    send(Qt::Key_B, "b");
    send(Qt::Key_Tab, "\t");
    EXPECT_TRUE(Login().PasswordEdit()->Focused());
    send(Qt::Key_C, "c");
    EXPECT_EQ(Login().UserEdit()->GetText(), "ab");
    EXPECT_EQ(Login().PasswordEdit()->GetText(), "c");
    // Enter in the password edit runs the sign-in, which first tries to open the closed connection.
    ::testing::internal::CaptureStderr();
    send(Qt::Key_Return, "\r");
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialogs.texts(), QStringList{MsgNoServer});
}

} // namespace
