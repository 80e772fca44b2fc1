// The wait pointer through its real code path, offscreen: a call runs on the pointer's thread, a quick one
// changes nothing, a long one sets Qt's override cursor once it has run the moment and takes it away
// however it ends, and clicks and keys made at the windows meanwhile are dropped.
#include "platform/system/WaitPointer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace ortelan;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Inside a call: until the windows show busy (false when they never did within a while).
bool UntilShowing(const TWaitPointer& Pointer)
{
    const auto until = Clock::now() + 10s;
    while (!Pointer.Showing() && Clock::now() < until)
        std::this_thread::sleep_for(2ms);
    return Pointer.Showing();
}

// What the user's actions reach a window as.
class Window : public QWidget {
public:
    int presses = 0;
    int keys = 0;
    int moves = 0;

protected:
    bool event(QEvent* E) override
    {
        switch (E->type()) {
        case QEvent::MouseButtonPress: ++presses; return true;
        case QEvent::KeyPress: ++keys; return true;
        case QEvent::MouseMove: ++moves; return true;
        default: return QWidget::event(E);
        }
    }
};

// Input events timed on a clock of their own (as a display server's), Base ms at the test's start.
class InputClock {
public:
    explicit InputClock(quint64 Base) : base_(Base) {}
    [[nodiscard]] quint64 Now() const
    {
        return base_ + static_cast<quint64>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
    }
    QEvent* Press() const
    {
        auto* e = new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
        e->setTimestamp(Now());
        return e;
    }
    QEvent* Move() const
    {
        auto* e = new QMouseEvent(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), Qt::NoButton, Qt::NoButton,
                                  Qt::NoModifier);
        e->setTimestamp(Now());
        return e;
    }
    QEvent* Key() const
    {
        auto* e = new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        e->setTimestamp(Now());
        return e;
    }

private:
    quint64 base_;
    Clock::time_point start_ = Clock::now();
};

} // namespace

TEST(WaitPointer, AQuickCallRunsOnItsThreadAndChangesNothing)
{
    TWaitPointer pointer(5s);
    std::thread::id ranOn;
    bool busy = true;
    pointer.Run([&] {
        ranOn = std::this_thread::get_id();
        busy = pointer.Showing();
    });
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(busy);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Another thread than the application's runs its calls itself.
    std::thread([&] {
        pointer.Run([&] { ranOn = std::this_thread::get_id(); });
        EXPECT_EQ(ranOn, std::this_thread::get_id());
    }).join();
}

TEST(WaitPointer, ALongCallShowsTheWaitPointerUntilItEndsWhicheverWay)
{
    TWaitPointer pointer(20ms);
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the call throws" : "the call returns");
        Qt::CursorShape shape = Qt::ArrowCursor;
        const auto call = [&] {
            ASSERT_TRUE(UntilShowing(pointer));
            // This thread reads what the waiting one set before it said so.
            const QCursor* cursor = QGuiApplication::overrideCursor();
            shape = cursor ? cursor->shape() : Qt::ArrowCursor;
            if (fails)
                throw std::runtime_error("lost");
        };
        if (fails) {
            EXPECT_THROW(pointer.Run(call), std::runtime_error);
        } else {
            pointer.Run(call);
        }
        EXPECT_EQ(shape, Qt::WaitCursor);
        EXPECT_FALSE(pointer.Showing());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST(WaitPointer, ClicksAndKeysMadeWhileTheWindowsShowBusyAreDropped)
{
    // Made here, not on the call's thread, which they would not outlive.
    (void)QPointingDevice::primaryPointingDevice();
    (void)QInputDevice::primaryKeyboard();
    Window window;
    window.setMouseTracking(true);
    const InputClock input(1'000'000);
    TWaitPointer pointer(20ms);
    // The user's last action before the wait tells the pointer how the input's clock runs.
    const std::unique_ptr<QEvent> first(input.Press()); // sent, not posted: still ours
    QCoreApplication::sendEvent(&window, first.get());
    ASSERT_EQ(window.presses, 1);

    pointer.Run([&] {
        ASSERT_TRUE(UntilShowing(pointer));
        QCoreApplication::postEvent(&window, input.Press());
        QCoreApplication::postEvent(&window, input.Move());
        QCoreApplication::postEvent(&window, input.Key());
        std::this_thread::sleep_for(10ms);
    });
    // Made after the wait, delivered after what was made during it.
    std::this_thread::sleep_for(5ms);
    QCoreApplication::postEvent(&window, input.Press());
    QCoreApplication::postEvent(&window, input.Key());
    QCoreApplication::processEvents();
    EXPECT_EQ(window.presses, 2);
    EXPECT_EQ(window.keys, 1);
    EXPECT_EQ(window.moves, 1);

    // What is made during a call that ends within the moment is not dropped.
    TWaitPointer patient(5s);
    patient.Run([&] { QCoreApplication::postEvent(&window, input.Press()); });
    QCoreApplication::processEvents();
    EXPECT_EQ(window.presses, 3);
}
