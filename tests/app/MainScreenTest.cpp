// The main screen after a sign-in: the header with its texts, geometry and buttons, the calendar
// column, the work window, Quit (also with the server gone) and Reconnect against a server of its own
// that the test stops and starts again.
#include "DemoFixture.h"

#include "engine/kvr_objects.h"
#include "foundation/VersionFuncs.h"
#include "platform/system/Clock.h"

#include <QFile>

#include <optional>

using namespace ortelan;
using namespace ortelan::apptest;

namespace {

QRect Bounds(const TRgnObject& Obj)
{
    return {Obj.Left(), Obj.Top(), Obj.Width(), Obj.Height()};
}

template <class T>
T& Child(const TRgnContainer& Parent, int Index)
{
    auto* obj = dynamic_cast<T*>(Parent.Object(Index));
    if (!obj)
        throw std::runtime_error("unexpected child");
    return *obj;
}

QString ReadLog(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class MainScreen : public DemoForm {
protected:
    // Fixed by a test, the clock stays so until the fixture's last look at the screen, after the test.
    std::optional<FixedClock> clock;
};

TEST_F(MainScreen, HeaderColumnAndWorkWindowTileTheForm)
{
    clock.emplace(QDateTime(QDate(2025, 6, 18), QTime(9, 0)));
    SignIn(kAdmin);
    ASSERT_EQ(form->size(), QSize(1200, 800));
    EXPECT_EQ(Screen().BackgroundFile(), ImgDir + "bg.jpg");

    // Three fixed windows after the login window has gone.
    form->Timer1Timer();
    form->Timer1Timer();
    ASSERT_EQ(WndLogin.get(), nullptr);
    ASSERT_EQ(Screen().GetWindows().size(), 3u);
    TRgnWindow& header = *HeaderWnd.get();
    TRgnWindow& column = *CalendarWnd.get();
    EXPECT_EQ(Screen().GetWindows()[0].get(), &header);
    EXPECT_EQ(Screen().GetWindows()[1].get(), &column);
    EXPECT_EQ(Screen().GetWindows()[2].get(), &Work());
    for (const TRgnWindow* w : {&header, &column, static_cast<TRgnWindow*>(&Work())}) {
        EXPECT_EQ(w->Kind(), wkFixed);
        EXPECT_EQ(w->CloseButton(), nullptr);
        EXPECT_EQ(w->RoundX, 0);
    }
    EXPECT_EQ(Bounds(header), QRect(0, 0, 1201, 64));
    EXPECT_EQ(Bounds(column), QRect(0, 68, 216, 733));
    EXPECT_EQ(Bounds(Work()), QRect(220, 68, 981, 733));
    EXPECT_EQ(Bounds(Pages()), QRect(8, 8, 965, 717));
    EXPECT_EQ(header.Color(), 0x80202020u);
    EXPECT_EQ(column.Color(), 0x8F202020u);
    EXPECT_EQ(Work().Color(), 0x8F202020u);

    // The header's children in their order: logo, title, user line, version, quit, minimize, reconnect.
    ASSERT_EQ(header.ObjectCount(), 7);
    const auto& logo = Child<TRgnImage>(header, 0);
    EXPECT_EQ(Bounds(logo), QRect(8, 4, 56, 56));
    EXPECT_NE(logo.Picture(), nullptr);

    const auto& title = Child<TRgnLabel>(header, 1);
    EXPECT_EQ(title.Text(), "Ортелан");
    EXPECT_EQ(Bounds(title), QRect(72, 8, 800, 24)); // two thirds of the form
    EXPECT_EQ(title.Font().Size(), 14);
    EXPECT_EQ(title.Font().Style(), gfx::FontStyle::Bold);
    EXPECT_EQ(title.Font().Color(), TColor(0xFFFFFF));
    EXPECT_EQ(title.Alignment(), 0);
    EXPECT_EQ(title.LineAlignment(), 0);

    const auto& user = Child<TRgnLabel>(header, 2);
    EXPECT_EQ(user.Text(), "Смирнов Алексей Петрович, Администратор");
    EXPECT_EQ(user.Text(), UserInfo);
    EXPECT_EQ(Bounds(user), QRect(72, 32, 1000, 24));
    EXPECT_EQ(user.Font().Size(), 12);
    EXPECT_EQ(user.Font().Color(), TColor(0xFFFFFF));

    const auto& version = Child<TRgnLabel>(header, 3);
    EXPECT_EQ(version.Text(), "версия " + GetFileVersionStr(QString()));
    EXPECT_EQ(Bounds(version), QRect(490, 8, 120, 20));
    EXPECT_EQ(version.Font().Size(), 9);
    EXPECT_EQ(version.Font().Color(), TColor(0xE0E0E0));

    struct ButtonCase {
        int index;
        int left;
        ARGB color;
        QString hint;
    };
    const ButtonCase buttons[] = {
        {4, 1145, 0xFFB04040, "Выход"},
        {5, 1089, 0xFF4080B0, "Свернуть"},
        {6, 1033, 0xFF40B060, "Переустановить соединение с сервером"},
    };
    for (const ButtonCase& b : buttons) {
        SCOPED_TRACE(b.hint.toStdString());
        const auto& button = Child<TRgnButton>(header, b.index);
        EXPECT_EQ(Bounds(button), QRect(b.left, 8, 48, 48));
        EXPECT_EQ(button.RoundX, 8);
        EXPECT_EQ(button.Color(), b.color);
        EXPECT_EQ(button.Hint(), b.hint);
        EXPECT_FALSE(button.TabStop());
        EXPECT_EQ(button.GlyphMargin(), 0);
        EXPECT_NE(button.Glyph(), nullptr);
    }

    // The column: its two headings, the calendar on today's month, and an empty scroll box.
    ASSERT_EQ(column.ObjectCount(), 4);
    const auto& events = Child<TRgnLabel>(column, 0);
    const auto& upcoming = Child<TRgnLabel>(column, 1);
    auto& calendar = Child<TRgnCalendar>(column, 2);
    const auto& box = Child<TRgnScrollBox>(column, 3);
    EXPECT_EQ(events.Text(), "Календарь событий");
    EXPECT_EQ(upcoming.Text(), "Ближайшие события");
    for (const TRgnLabel* l : {&events, &upcoming}) {
        EXPECT_EQ(l->Left(), 8);
        EXPECT_EQ(l->Width(), 200);
        EXPECT_TRUE(l->AutoHeight());
        EXPECT_EQ(l->Font().Size(), 12);
        EXPECT_EQ(l->Font().Style(), gfx::FontStyle::Bold);
    }
    EXPECT_EQ(events.Top(), 8);
    EXPECT_EQ(Bounds(calendar), QRect(8, events.GetBottom() + 8, 200, 184));
    EXPECT_EQ(upcoming.Top(), calendar.GetBottom() + 16);
    EXPECT_EQ(Bounds(box), QRect(8, upcoming.GetBottom() + 8, 200, 733 - upcoming.GetBottom() - 16));
    EXPECT_EQ(box.ContentPanel()->ObjectCount(), 0);

    EXPECT_EQ(calendar.MonthCombo()->GetText(), "июнь");
    EXPECT_EQ(calendar.YearCombo()->GetText(), "2025");
    EXPECT_EQ(calendar.Font().Size(), 11);
    EXPECT_EQ(calendar.WeekendFont().Size(), 11);
    // Today, Wednesday the 18th, is circled: third column, fourth week row of the day panel.
    const TRgnPanel& days = *calendar.DaysPanel();
    EXPECT_EQ(calendar.TodayRect(), Rect(days.Left() + 2 * 26, days.Top() + 3 * 21, days.Left() + 3 * 26,
                                         days.Top() + 4 * 21));

    // A click on a day starts nothing.
    auto* ninth = dynamic_cast<TRgnCalendarItem*>(days.Object(8));
    ASSERT_NE(ninth, nullptr);
    ClickOn(*ninth);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(Screen().GetWindows().size(), 3u);

    // The first page is the active one.
    ASSERT_FALSE(Pages().Tabs().empty());
    EXPECT_EQ(Pages().ActiveTab(), Pages().Tabs().front());
}

TEST_F(MainScreen, ASmallerFormKeepsTheTiling)
{
    SignIn(kConsult, QRect(0, 0, 1024, 700));
    ASSERT_EQ(form->size(), QSize(1024, 700));
    EXPECT_EQ(Bounds(*HeaderWnd.get()), QRect(0, 0, 1025, 64));
    EXPECT_EQ(Bounds(*CalendarWnd.get()), QRect(0, 68, 216, 633));
    EXPECT_EQ(Bounds(Work()), QRect(220, 68, 805, 633));
    EXPECT_EQ(Bounds(Pages()), QRect(8, 8, 789, 617));
    const auto& title = Child<TRgnLabel>(*HeaderWnd.get(), 1);
    EXPECT_EQ(title.Width(), 682);
    EXPECT_EQ(Child<TRgnButton>(*HeaderWnd.get(), 4).Left(), 1025 - 56);
}

TEST_F(MainScreen, QuitWritesTheSignOutAndClosesTheProgram)
{
    SignIn(kMetod);
    const int logId = LoginLogId;
    ASSERT_GT(logId, 0);
    EXPECT_EQ(Scalar(QStringLiteral("select logout_time is null from log_accounts where id=%1").arg(logId)), 1);

    ClickOn(Child<TRgnButton>(*HeaderWnd.get(), 4));
    EXPECT_EQ(Scalar(QStringLiteral("select logout_time is not null from log_accounts where id=%1").arg(logId)), 1);
    EXPECT_FALSE(form->MainConnection.Connected());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_FALSE(ReadLog(SysErrLogPath()).contains("sign-out"));
}

TEST_F(MainScreen, MinimizeSendsTheFormToTheTaskBar)
{
    SignIn(kBuh);
    ClickOn(Child<TRgnButton>(*HeaderWnd.get(), 5));
    EXPECT_TRUE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainScreen, AnExceptionInAHandlerShowsTheErrorBoxAndTheProgramGoesOn)
{
    SignIn(kAdmin);
    ShowPage(QStringLiteral("Студенты"));
    TRgnComboBox& groups = *Work().GroupsCombo.get();
    const int items = groups.List()->Count();
    ASSERT_GT(items, 0);

    // The groups are read again on a connection that is closed and has no way back: the failure
    // reaches the screen's dispatch, which shows it in the standard error box.
    form->MainConnection.SetOnConnectionLost({});
    form->MainConnection.Close();
    ClickOn(*groups.RefreshButton());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::Exception);
    EXPECT_TRUE(form->isVisible());

    // The same button works again once the connection is back.
    dialogs.calls.clear();
    form->MainConnection.Open(kDb, testdb::Password());
    ClickOn(*groups.RefreshButton());
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(groups.List()->Count(), items);
}

// A server of the test's own, stopped and started again while the program runs.
class MainScreenServer : public FormFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(state_.isValid());
        ASSERT_EQ(testdb::Run({testdb::Script("server.sh"), "start", state_.path()}), 0);
        server_ = testdb::ReadServer(state_.path());
        ASSERT_GT(server_.port, 0);
        ASSERT_TRUE(testdb::FreshDatabase(server_, kDb, true));
        WriteIniFor(server_, kDb);
    }
    void TearDown() override { testdb::Run({testdb::Script("server.sh"), "stop", state_.path()}); }

    void Halt() { ASSERT_EQ(testdb::Run({testdb::Script("server.sh"), "halt", state_.path()}), 0); }
    void Restart() { ASSERT_EQ(testdb::Run({testdb::Script("server.sh"), "start", state_.path()}), 0); }

    void SignInAsAdmin()
    {
        ShowForm(kLargeWorkArea);
        ASSERT_TRUE(form->MainConnection.Connected());
        SignInAs(kAdmin.login, kAdmin.password);
        ASSERT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
        ASSERT_NE(HeaderWnd.get(), nullptr);
    }
    TRgnButton& ReconnectButton() { return Child<TRgnButton>(*HeaderWnd.get(), 6); }
    TRgnButton& QuitButton() { return Child<TRgnButton>(*HeaderWnd.get(), 4); }

    static inline const QString kDb = QStringLiteral("girm");
    QTemporaryDir state_;
    testdb::Server server_;
};

TEST_F(MainScreenServer, ReconnectShowsTheResultOfTheLastCheck)
{
    SignInAsAdmin();
    TRgnButton& reconnect = ReconnectButton();

    ClickOn(reconnect);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(reconnect.Color(), 0xFF40B060u);
    EXPECT_EQ(reconnect.Hint(), "Соединение с сервером установлено");

    // The server goes: after the two boxes of the failed reconnection (OK, then Cancel) it is grey.
    Halt();
    dialogs.answers = {mrOk, mrCancel};
    ClickOn(reconnect);
    EXPECT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(reconnect.Color(), 0xFF808080u);
    EXPECT_EQ(reconnect.Hint(), "Нажмите для переустановки соединения с сервером");
    EXPECT_FALSE(form->MainConnection.Connected());

    // The server is back: one click reconnects and the button is green again.
    Restart();
    dialogs.calls.clear();
    ClickOn(reconnect);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(reconnect.Color(), 0xFF40B060u);
    EXPECT_EQ(reconnect.Hint(), "Соединение с сервером установлено");
    EXPECT_TRUE(form->MainConnection.Connected());
}

TEST_F(MainScreenServer, QuitWithTheServerGoneAsksOnceLogsTheFailureAndStillCloses)
{
    // The connection is open when the server goes: the sign-out statement finds it lost, the connection
    // check asks (OK, then Cancel) and the program closes.
    SignInAsAdmin();
    Halt();
    dialogs.answers = {mrOk, mrCancel};
    ClickOn(QuitButton());
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(dialogs.calls.size(), 2u) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Нет соединения с сервером!"));
    EXPECT_TRUE(dialogs.texts()[1].startsWith("А связи так и нет"));
    QString log = ReadLog(SysErrLogPath());
    EXPECT_EQ(log.count("TForm1 => sign-out not recorded: "), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(testdb::Password()));

    // The connection was closed by a failed reconnection: opening it again for the sign-out fails.
    Restart();
    form.reset();
    dialogs.calls.clear();
    SignInAsAdmin();
    Halt();
    dialogs.answers = {mrOk, mrCancel};
    ClickOn(ReconnectButton());
    ASSERT_FALSE(form->MainConnection.Connected());
    dialogs.calls.clear();
    ClickOn(QuitButton());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    log = ReadLog(SysErrLogPath());
    EXPECT_EQ(log.count("TForm1 => sign-out not recorded: "), 2) << log.toStdString();
    EXPECT_FALSE(log.contains(testdb::Password()));
}

} // namespace
