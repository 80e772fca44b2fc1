#pragma once
// The main form in-process, offscreen, with main.ini in a folder of the test's own, scripted dialogs,
// and input through the screen's routing in the order the host delivers it.
#include "app/uTest.h"

#include "engine/DbAccount.h"
#include "engine/Digest.h"
#include "engine/KvrUnit.h"
#include "platform/data/ServerWait.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"
#include "tests/platform/data/TestDatabase.h"
#include "tests/toolkit/ScreenCheck.h"
#include "toolkit/RgnCtrls.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ortelan::apptest {

// While it lives, the program gives up on a server that does not answer after Seconds (a statement after
// one more, with the driver's margin) instead of ten, so that tests of a hung server stay short; its waits
// for locks take half of it. Made before the connection opens: the driver takes its read timeout from it then.
class ShortDatabaseTimeout {
public:
    explicit ShortDatabaseTimeout(int Seconds = 1) { SetDatabaseTimeout(Seconds); }
    ~ShortDatabaseTimeout() { SetDatabaseTimeout(programs_); }
    ShortDatabaseTimeout(const ShortDatabaseTimeout&) = delete;
    ShortDatabaseTimeout& operator=(const ShortDatabaseTimeout&) = delete;

private:
    int programs_ = DatabaseTimeout();
};

// A setting of the program (a static of its form) changed for as long as it lives.
class ProgramSetting {
public:
    ProgramSetting(int& Setting, int Value) : setting_(Setting), was_(Setting) { Setting = Value; }
    ~ProgramSetting() { setting_ = was_; }
    ProgramSetting(const ProgramSetting&) = delete;
    ProgramSetting& operator=(const ProgramSetting&) = delete;

private:
    int& setting_;
    int was_;
};

// A bound long enough to tell a reopen that looks for the server for a second from one that waits the
// whole bound (ShortDatabaseTimeout(kTellingBound)).
inline constexpr int kTellingBound = 3;

// While it lives, stands in for the form's wait pointer (offscreen there is no pointer to look at): every
// call that waits for the server runs on the test's thread and is recorded, when it began and ended.
class ServerWaits {
public:
    using Clock = std::chrono::steady_clock;
    struct Wait {
        Clock::time_point begun;
        Clock::time_point ended;
    };

    ServerWaits()
    {
        previous_ = SetServerWait([this](const std::function<void()>& Call) {
            waits_.push_back({Clock::now(), {}});
            ++open_;
            struct End {
                ServerWaits& w;
                std::size_t i;
                ~End()
                {
                    w.waits_[i].ended = Clock::now();
                    --w.open_;
                }
            } end{*this, waits_.size() - 1};
            Call();
        });
    }
    ~ServerWaits() { SetServerWait(std::move(previous_)); }
    ServerWaits(const ServerWaits&) = delete;
    ServerWaits& operator=(const ServerWaits&) = delete;

    // True while a call waits: the windows show busy then (once it has lasted a moment).
    [[nodiscard]] bool Waiting() const { return open_ > 0; }
    // The longest wait that has ended.
    [[nodiscard]] Clock::duration Longest() const
    {
        Clock::duration longest{};
        for (const Wait& w : waits_)
            if (w.ended != Clock::time_point{})
                longest = std::max(longest, w.ended - w.begun);
        return longest;
    }
    // Called as a box shows (from ScriptedDialogs::onShow): when, and whether a call still waited.
    void BoxShown()
    {
        boxes_.push_back(Clock::now());
        busyUnderABox_ = busyUnderABox_ || Waiting();
    }
    // After an action begun at From on a link that stalled, the program's bound being Bound seconds: the
    // stalled statement waited its bound through the hook; the first box came within the statement's
    // bound (the driver's second of margin included) and the one second the reopen right after it looks
    // for the server, not a second whole bound; no box showed while a call waited, and none waits now.
    void ExpectToldInTime(Clock::time_point From, int Bound) const
    {
        EXPECT_GE(Longest(), std::chrono::seconds(Bound));
        ASSERT_FALSE(boxes_.empty());
        EXPECT_LT(boxes_.front() - From, std::chrono::seconds(Bound + 1 + 1) + std::chrono::milliseconds(900));
        EXPECT_FALSE(busyUnderABox_);
        EXPECT_FALSE(Waiting());
    }

private:
    std::vector<Wait> waits_;
    int open_ = 0;
    std::vector<Clock::time_point> boxes_;
    bool busyUnderABox_ = false;
    TServerWait previous_;
};

class FormFixture : public ::testing::Test {
protected:
    FormFixture()
    {
        SetSysErrLogPath(dir.filePath(QStringLiteral("sys_err.log")));
        InitKvrObjects();
    }
    ~FormFixture() override
    {
        form.reset();
        ReleaseOrphans();
        SetSysErrLogPath({});
        DBConnectionString.clear();
        SetSecretSettings(TSecretSettings{});
    }

    void WriteIni(const QString& text)
    {
        QFile f(dir.filePath(QStringLiteral("main.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // An ini that reaches database Db of Server through the relay on RelayPort (a test's link that stalls).
    void WriteIniThrough(int RelayPort, const testdb::Server& Server, const QString& Db)
    {
        testdb::Server through = Server;
        through.port = RelayPort;
        WriteIniFor(through, Db);
    }
    // An ini that reaches database Db of Server through a connection string given whole.
    void WriteIniFor(const testdb::Server& Server, const QString& Db)
    {
        WriteIni(QStringLiteral("[main]\nconnectiontype=direct\nConnectionString=") + testdb::ConnectionString(Server, Db)
                 + QStringLiteral("\n"));
        TSecretSettings s;
        s.DbUserName = Db;
        s.DbPassword = testdb::Password();
        SetSecretSettings(s);
    }

    // Creates and shows the form in a work area of 1366 x 728, with the steps that follow its first
    // paint (the first open of MainConnection) done.
    void ShowForm(const QRect& WorkArea = QRect(0, 0, 1366, 728))
    {
        form = std::make_unique<TForm1>(dir.path());
        form->SetWorkArea(WorkArea);
        form->show();
        form->FinishStartUp();
        drawn = {};
        CheckDrawn();
    }
    // After each input the host delivers, the screen the user then sees is fully drawn (what changed
    // since the last check is repainted and compared: tests/toolkit/ScreenCheck.h).
    void CheckDrawn()
    {
        if (form && checkDrawn) {
            EXPECT_TRUE(testing::StepDrawn(Screen(), drawn));
        }
    }
    // Whatever the test leaves on the screen is fully drawn, every window repainted.
    void TearDown() override
    {
        if (form && checkDrawn) {
            EXPECT_TRUE(testing::FullyDrawn(Screen()));
        }
    }

    TRgnScreen& Screen() { return form->Screen(); }
    TWndLogin& Login()
    {
        TWndLogin* w = WndLogin.get();
        if (!w)
            throw std::runtime_error("the login window is gone");
        return *w;
    }

    void Key(TVirtualKey K, QChar Char = QChar())
    {
        KeyStroke(K, Char);
        CheckDrawn();
    }
    // Typed text is checked once, when the last key is up.
    void Type(const QString& Text)
    {
        for (QChar c : Text) {
            const char16_t u = c.toUpper().unicode();
            const bool latinOrDigit = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
            KeyStroke(latinOrDigit ? TVirtualKey(u) : TVirtualKey(0), c);
        }
        CheckDrawn();
    }
    void KeyStroke(TVirtualKey K, QChar Char)
    {
        TWMKey msg{K, 0, 0};
        Screen().KeyPreDown(msg);
        Screen().KeyDown(K, 0);
        if (!Char.isNull())
            Screen().KeyPress(Char);
        TWMKey up{K, 0, 0};
        Screen().KeyPreUp(up);
        Screen().KeyUp(K, 0);
    }
    void ClickOn(const TRgnObject& Obj)
    {
        const int x = Obj.GetAbsLeft() + Obj.Width() / 2;
        const int y = Obj.GetAbsTop() + Obj.Height() / 2;
        Screen().MouseMove(0, x, y);
        CheckDrawn();
        Screen().MouseDown(mbLeft, ssLeft, x, y);
        CheckDrawn();
        Screen().Click();
        Screen().MouseUp(mbLeft, 0, x, y);
        CheckDrawn();
    }
    // The active window, as the class the test expects; a test that finds another kind there stops.
    template <class T = TKVRWindow>
    T& Top()
    {
        auto* w = dynamic_cast<T*>(Screen().GetActiveWindow());
        if (!w)
            throw std::runtime_error("the window on top is not the one expected");
        return *w;
    }
    // Every window of class W on the screen, bottom first.
    template <class W>
    std::vector<W*> Windows()
    {
        std::vector<W*> out;
        for (const auto& w : Screen().GetWindows())
            if (auto* x = dynamic_cast<W*>(w.get()))
                out.push_back(x);
        return out;
    }
    // The topmost window of class W, or nullptr when there is none.
    template <class W>
    W* TopmostOf()
    {
        const std::vector<W*> all = Windows<W>();
        return all.empty() ? nullptr : all.back();
    }
    // The topmost window of class W; a test that finds none stops.
    template <class W>
    W& Topmost()
    {
        if (W* w = TopmostOf<W>())
            return *w;
        throw std::runtime_error("no such window");
    }
    // The row of List that shows the record whose Field is Value, or nullptr when no row shows it.
    static TRgnDBRecordItem* RowOf(TRgnDBRecordList& List, const QString& Field, const QVariant& Value)
    {
        const int recNo = List.FindRecord(Field, Value);
        for (TRgnDBRecordItem* row : List.Rows())
            if (row->RecNo() == recNo)
                return row;
        return nullptr;
    }
    // The row of List that shows the record with Id; a test that finds none stops.
    static TRgnDBRecordItem& RowOf(TRgnDBRecordList& List, int Id)
    {
        if (TRgnDBRecordItem* row = RowOf(List, QStringLiteral("id"), Id))
            return *row;
        throw std::runtime_error("no such row");
    }
    // Drags the window by its title band so that its left edge comes to Left.
    void DragTo(TRgnWindow& Wnd, int Left)
    {
        const int x = Wnd.GetAbsLeft() + 200;
        const int y = Wnd.GetAbsTop() + 12;
        const int to = x + Left - Wnd.Left();
        Screen().MouseMove(0, x, y);
        Screen().MouseDown(mbLeft, ssLeft, x, y);
        Screen().MouseMove(ssLeft, (x + to) / 2, y);
        Screen().MouseMove(ssLeft, to, y);
        Screen().MouseUp(mbLeft, 0, to, y);
    }
    // A window closed by the user or the program waits in the release queue.
    bool Closed(const TRgnWindow& W) { return Screen().IsQueued(&W); }
    // Looks at Done every 20 ms, 5 s at most, for what another connection or a link lets happen (a held
    // COMMIT landing); true once it holds.
    static bool Eventually(const std::function<bool()>& Done)
    {
        for (int i = 0; i < 250; ++i) {
            if (Done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Done();
    }
    // Runs the program's events (its timers, what its threads hand back) until Done holds, 20 s at most.
    static bool EventuallyRunning(const std::function<bool()>& Done)
    {
        for (int i = 0; i < 400 && !Done(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Done();
    }
    // The texts of a combo's items, in order.
    static QStringList Items(const TRgnComboBox& Combo)
    {
        QStringList items;
        for (int i = 0; i < Combo.List()->Count(); ++i)
            items << Combo.List()->GetItem(i)->Text;
        return items;
    }
    // Drops the combo and clicks the item with Text, turning the wheel over the list until it shows.
    void Choose(TRgnComboBox& Combo, const QString& Text)
    {
        ClickOn(*Combo.DropButton());
        ASSERT_NE(Combo.DropWindow(), nullptr);
        TRgnList& list = *Combo.List();
        for (int turn = 0; turn < 20; ++turn) {
            for (int r = 0; r < list.RowCount(); ++r) {
                TRgnListGraphicItem* row = list.Row(r);
                if (row && row->Visible() && row->Text() == Text) {
                    ClickOn(*row);
                    ASSERT_EQ(Combo.GetText(), Text);
                    return;
                }
            }
            Wheel(true, list.GetAbsLeft() + 10, list.GetAbsTop() + 10);
        }
        FAIL() << "no item " << Text.toStdString();
    }
    // The wheel turned at (X, Y) of the screen, which the host receives in desktop coordinates.
    void Wheel(bool Down, int X, int Y)
    {
        const QPoint p = form->Host().mapToGlobal(QPoint(X, Y));
        if (Down)
            Screen().MouseWheelDown(0, TPoint{p.x(), p.y()});
        else
            Screen().MouseWheelUp(0, TPoint{p.x(), p.y()});
    }
    // Clicks into an edit, moves to its end, erases Erase characters (kWhole: all it holds) with
    // Backspace and types.
    static constexpr int kWhole = -1;
    void TypeInto(TRgnEdit& Edit, const QString& Text, int Erase = 0)
    {
        ClickOn(Edit);
        ASSERT_TRUE(Edit.Focused());
        Key(VK_END);
        for (qsizetype i = Erase == kWhole ? Edit.GetText().size() : Erase; i > 0; --i)
            Key(VK_BACK, QChar(8));
        Type(Text);
    }
    // The texts of the boxes that only tell (plain messages and error boxes) shown so far, in order.
    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& call : dialogs.calls)
            if (call.kind == ScriptedDialogs::Kind::ShowMessage
                || (call.kind == ScriptedDialogs::Kind::MessageDlg && call.type == TMsgDlgType::mtError))
                texts << call.text;
        return texts;
    }
    // The texts of the error boxes shown so far, in order: the error icon and the title "Ошибка" (the
    // screen's standard box for an exception is one too).
    QStringList ErrorBoxes() const
    {
        QStringList texts;
        for (const auto& call : dialogs.calls)
            if (call.kind == ScriptedDialogs::Kind::Exception
                || ((call.kind == ScriptedDialogs::Kind::MessageBox || call.kind == ScriptedDialogs::Kind::MessageDlg)
                    && call.caption == QStringLiteral("Ошибка") && call.type == TMsgDlgType::mtError))
                texts << call.text;
        return texts;
    }
    // Every box shown so far is an error box: the error icon and the title "Ошибка".
    ::testing::AssertionResult AllToldAsErrors() const
    {
        for (const auto& call : dialogs.calls)
            if (call.type != TMsgDlgType::mtError || call.caption != QStringLiteral("Ошибка"))
                return ::testing::AssertionFailure() << "not an error box: " << call.text.toStdString() << " ("
                                                     << call.caption.toStdString() << ")";
        return ::testing::AssertionSuccess();
    }
    // A database failure as the user is told it: a sentence of ours in the box, the driver's own words
    // (here the text a test's trigger signals) only in "sys_err.log".
    static ::testing::AssertionResult ToldAsDbFailure(const QString& Shown, const char* DriverText)
    {
        const QString driver = QString::fromUtf8(DriverText);
        if (Shown.contains(driver))
            return ::testing::AssertionFailure() << "the driver's text reached the box: " << Shown.toStdString();
        QFile log(SysErrLogPath());
        const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        if (!logged.contains(driver))
            return ::testing::AssertionFailure() << "not in sys_err.log: " << DriverText;
        return ::testing::AssertionSuccess();
    }
    // A click and the second press of a double click, as the host reports them.
    void DoubleClickOn(const TRgnObject& Obj)
    {
        ClickOn(Obj);
        const int x = Obj.GetAbsLeft() + Obj.Width() / 2;
        const int y = Obj.GetAbsTop() + Obj.Height() / 2;
        Screen().DblClick();
        Screen().MouseDown(mbLeft, ssLeft | ssDouble, x, y);
        CheckDrawn();
        Screen().MouseUp(mbLeft, 0, x, y);
        CheckDrawn();
    }

    enum class Submit { Enter, Button };
    // Empties both edits, types the login name, Tab, the password, then Enter or a click on "Вход".
    void SignInAs(const QString& LoginName, const QString& Password, Submit How = Submit::Enter)
    {
        Login().UserEdit()->SetText(QString());
        Login().PasswordEdit()->SetText(QString());
        Login().UserEdit()->SetFocus();
        Type(LoginName);
        Key(VK_TAB, QChar(9));
        ASSERT_TRUE(Login().PasswordEdit()->Focused());
        Type(Password);
        if (How == Submit::Enter)
            Key(VK_RETURN, QChar(13));
        else
            ClickOn(*Login().LoginButton());
    }

    // The check after every input and at the end of the test.
    bool checkDrawn = true;
    testing::DrawnCheckpoint drawn; // what the last check found drawn
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

} // namespace ortelan::apptest
