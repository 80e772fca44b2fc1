// The countdown: its text at the start and after ticks, the time-out at exactly 60 x minutes ticks, and
// switching it off. Ticks are delivered by calling Tick, as the timer does; nothing waits for real time.
#include "toolkit/RgnTimerBox.h"

#include "toolkit/RgnPanels.h"
#include "toolkit/RgnWindow.h"
#include "toolkit/RgnScreen.h"

#include "WidgetPixels.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ortelan;
using ortelan::testing::PixelNear;

TEST(TimerBoxTest, NewBoxShowsZeroAndIsStopped)
{
    ObjectPtr<TRgnTimerBox> box = Make<TRgnTimerBox>(80, 30);
    EXPECT_EQ(box->Font().Size(), 14);
    EXPECT_EQ(box->Font().Color(), 0xFFFFFFu);
    EXPECT_EQ(box->Color(), 0xFF404040u);
    EXPECT_EQ(box->Minutes(), 0);
    EXPECT_EQ(box->Interval(), 0);
    EXPECT_FALSE(box->Active());
    EXPECT_EQ(box->DisplayText(), QStringLiteral("00:00"));

    box->Paint();
    EXPECT_TRUE(PixelNear(*box->GetBitmap(), 4, 4, 0xFF404040));
    EXPECT_TRUE(PixelNear(*box->GetBitmap(), 0, 15, 0xFF262626)); // outline: 40 % towards black
}

struct CountCase {
    int Minutes;
    int Ticks;
    const char* Shown;
};

class TimerBoxText : public ::testing::TestWithParam<CountCase> {};

TEST_P(TimerBoxText, ShowsTheExactTimeLeft)
{
    const CountCase c = GetParam();
    ObjectPtr<TRgnTimerBox> box = Make<TRgnTimerBox>(80, 30);
    box->SetMinutes(c.Minutes);
    for (int i = 0; i < c.Ticks; ++i)
        box->Tick();
    EXPECT_EQ(box->DisplayText(), QString::fromLatin1(c.Shown));
    EXPECT_EQ(box->RemainingSeconds(), c.Minutes * 60 - c.Ticks);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerBoxText,
                         ::testing::Values(CountCase{0, 0, "00:00"}, CountCase{1, 0, "01:00"},
                                           CountCase{1, 1, "00:59"}, CountCase{1, 59, "00:01"},
                                           CountCase{20, 0, "20:00"}, CountCase{20, 1, "19:59"},
                                           CountCase{20, 601, "09:59"}, CountCase{45, 2690, "00:10"},
                                           CountCase{120, 0, "120:00"}, CountCase{120, 61, "118:59"}));

TEST(TimerBoxTest, RunsOutAtExactlySixtyTicksAMinute)
{
    for (int minutes : {1, 2, 45}) {
        SCOPED_TRACE(minutes);
        ObjectPtr<TRgnTimerBox> box = Make<TRgnTimerBox>(80, 30);
        int timeOuts = 0;
        box->OnTimeOut = [&](TRgnObject* Sender) {
            EXPECT_EQ(Sender, box.get());
            ++timeOuts;
        };
        box->SetInterval(1000);
        box->SetMinutes(minutes);
        box->SetActive(true);
        for (int i = 1; i < minutes * 60; ++i)
            box->Tick();
        EXPECT_EQ(timeOuts, 0);
        EXPECT_TRUE(box->Active());
        EXPECT_EQ(box->DisplayText(), QStringLiteral("00:01"));

        box->Tick();
        EXPECT_EQ(timeOuts, 1);
        EXPECT_FALSE(box->Active()); // no further tick arrives
        EXPECT_EQ(box->DisplayText(), QStringLiteral("00:00"));
        EXPECT_EQ(box->Remaining(), 0.0);
    }
}

TEST(TimerBoxTest, SwitchingOffFiresOnceAndResumesFromTheTimeLeft)
{
    ObjectPtr<TRgnTimerBox> box = Make<TRgnTimerBox>(80, 30);
    int timeOuts = 0;
    box->OnTimeOut = [&](TRgnObject*) { ++timeOuts; };
    box->SetMinutes(1);
    box->SetActive(true);
    for (int i = 0; i < 10; ++i)
        box->Tick();
    box->SetActive(false);
    EXPECT_EQ(timeOuts, 1);
    EXPECT_FALSE(box->Active());

    box->SetActive(true);
    EXPECT_TRUE(box->Active());
    EXPECT_EQ(box->DisplayText(), QStringLiteral("00:50"));
    box->Tick();
    EXPECT_EQ(box->DisplayText(), QStringLiteral("00:49"));
    EXPECT_EQ(timeOuts, 1);
}

// Switching on a countdown that already runs keeps the timer's phase: the next tick is not put off.
// Only a lower bound of the sleep matters, so the check does not depend on the machine's speed.
TEST(TimerBoxTest, SwitchingOnARunningCountdownKeepsItsPhase)
{
    ObjectPtr<TRgnTimerBox> box = Make<TRgnTimerBox>(80, 30);
    box->SetMinutes(1);
    box->SetInterval(1000);
    box->SetActive(true);
    QThread::msleep(200);
    box->SetActive(true);
    EXPECT_TRUE(box->Active());
    // A coarse timer may move its tick by 5 % (50 ms); a restart would leave about 1000 ms.
    EXPECT_LE(box->Timer().remainingTime(), 1000 - 100);
    EXPECT_EQ(box->DisplayText(), QStringLiteral("01:00"));
}

TEST(TimerBoxTest, TimeOutHandlerMayClearItselfOrFreeTheBox)
{
    TRgnScreen screen(400, 300);
    TRgnWindow& window = screen.Add<TRgnWindow>(200, 100);
    TRgnPanel& panel = window.Add<TRgnPanel>(150, 60);
    TRgnTimerBox& box = panel.Add<TRgnTimerBox>(80, 30);
    int timeOuts = 0;
    box.OnTimeOut = [&](TRgnObject* Sender) {
        ++timeOuts;
        auto* self = static_cast<TRgnTimerBox*>(Sender);
        self->OnTimeOut = nullptr; // the handler that runs is a copy
        panel.DeleteObject(self);  // frees the box at once
    };
    box.SetMinutes(0);
    box.SetActive(true);
    box.Tick();
    EXPECT_EQ(timeOuts, 1);
    EXPECT_EQ(panel.ObjectCount(), 0);
}

// The timer's own event reaches Tick through the screen's dispatch. An interval of 0 is due at once, so
// the event loop is only pumped, never waited on.
TEST(TimerBoxTest, TimerEventTicksThroughTheScreen)
{
    TRgnScreen screen(400, 300);
    TRgnWindow& window = screen.Add<TRgnWindow>(200, 100);
    TRgnTimerBox& box = window.Add<TRgnTimerBox>(80, 30);
    box.SetMinutes(1);
    box.SetInterval(0);
    box.SetActive(true);
    for (int i = 0; i < 1000 && box.RemainingSeconds() == 60; ++i)
        QCoreApplication::processEvents();
    box.SetActive(false);
    EXPECT_LT(box.RemainingSeconds(), 60);
}
