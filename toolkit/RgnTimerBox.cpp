#include "toolkit/RgnTimerBox.h"

// The window first: the screen's header needs it complete.
#include "toolkit/RgnWindow.h"
#include "toolkit/RgnScreen.h"

#include "toolkit/RgnPaintSetup.h"

#include <QTimer>

#include <algorithm>

namespace ortelan {
namespace {

// The class library's timer ticks once a second until told otherwise.
constexpr int DefaultTimerInterval = 1000;

QString TwoDigits(int N)
{
    QString s = QString::number(N);
    if (s.size() == 1)
        s.prepend(QLatin1Char('0'));
    return s;
}

} // namespace

TRgnTimerBox::TRgnTimerBox(int AWidth, int AHeight) : TRgnObject(AWidth, AHeight) {}

TRgnTimerBox::~TRgnTimerBox()
{
    if (FTimer)
        FTimer->stop();
}

void TRgnTimerBox::Init()
{
    TRgnObject::Init();
    gfx::FontSpec font = Font().Spec();
    font.Size = 14;
    font.Color = 0xFFFFFF; // white
    Font().Reset(font);
    FColor = 0xFF404040;
    FTimer = std::make_unique<QTimer>();
    FTimer->setInterval(DefaultTimerInterval);
    // Exceptions must not reach Qt's event loop: the screen's dispatch shows them in the error box.
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] {
        if (TRgnScreen* screen = GetScreen()) {
            screen->Dispatch([this] { Tick(); });
            return;
        }
        try {
            Tick();
        } catch (...) {
            // A box on no screen has nowhere to report to.
        }
    });
}

void TRgnTimerBox::SetMinutes(int M)
{
    FMinutes = M;
    FRemaining = std::max(M, 0) * 60;
}

void TRgnTimerBox::SetInterval(int Ms)
{
    FInterval = Ms;
    FTimer->setInterval(std::max(Ms, 0));
}

void TRgnTimerBox::SetActive(bool Value)
{
    if (Value) {
        // A running timer is left alone: starting it again would put the next tick off by a whole interval.
        if (!FTimer->isActive())
            FTimer->start();
        return;
    }
    FTimer->stop();
    // A copy: the handler may clear or replace OnTimeOut, or free this box.
    if (TNotifyEvent handler = OnTimeOut)
        handler(this);
}

bool TRgnTimerBox::Active() const
{
    return FTimer->isActive();
}

QString TRgnTimerBox::DisplayText() const
{
    return TwoDigits(FRemaining / 60) + QLatin1Char(':') + TwoDigits(FRemaining % 60);
}

void TRgnTimerBox::Tick()
{
    FRemaining = std::max(FRemaining - 1, 0);
    if (FRemaining <= 0) {
        FTimer->stop();
        if (TNotifyEvent handler = OnTimeOut) {
            // The handler may free this box (it finishes the test).
            WeakRef<TRgnTimerBox> self(this);
            handler(this);
            if (!self)
                return;
        }
    }
    if (TRgnScreen* screen = GetScreen())
        screen->UpdateObject(this);
}

void TRgnTimerBox::Paint()
{
    TRgnObject::Paint();
    gfx::DC scratch; // carries the box's font
    scratch.SetFont(Font().Spec());
    gfx::Graphics g(*GetBitmap());
    SetUpWidgetGraphics(g);
    DrawRoundRect(g, 0, 0, Width() - 1, Height() - 1, 0, 0, 1.4f, BlendARGB(Color(), 0xFF000000, 40), Color(), false);
    DrawTextGraphics(g, scratch, DisplayText(), Rect(0, 0, Width() - 1, Height() - 1), ColorToARGB(Font().Color(), 255),
                     0, 0, gfx::StringTrimming::None, gfx::StringAlignment::Center, gfx::StringAlignment::Center);
}

} // namespace ortelan
