#include "WaitPointer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QInputEvent>
#include <QThread>

namespace ortelan {
namespace {

std::uint32_t NowMs()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A user's action that a window would answer: dropped when made at windows that showed busy.
bool IsAction(QEvent::Type T)
{
    switch (T) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

TWaitPointer::TWaitPointer(std::chrono::milliseconds Moment) : moment_(Moment)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TWaitPointer::~TWaitPointer()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable())
        worker_.join();
}

void TWaitPointer::Run(const std::function<void()>& Call)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (qobject_cast<const QGuiApplication*>(app) == nullptr || QThread::currentThread() != app->thread()) {
        Call();
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        if (!worker_.joinable())
            worker_ = std::thread([this] { Serve(); });
        call_ = &Call;
        done_ = false;
        error_ = nullptr;
    }
    wake_.notify_one();
    if (!AwaitCall(true)) {
        bool shown = false;
        try {
            // Qt's display connection sends the change at once: the windows show busy while this thread
            // waits below, with no turn of the event loop.
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            shown = true;
            showing_.store(true, std::memory_order_release);
        } catch (...) {
            // Without the pointer the wait is only not shown; the call must be waited for all the same.
        }
        AwaitCall(false);
        showing_.store(false, std::memory_order_release);
        if (shown)
            QGuiApplication::restoreOverrideCursor();
        if (clockOffset_)
            dropThrough_ = *clockOffset_ + NowMs();
    }
    std::exception_ptr error;
    {
        const std::lock_guard lock(mutex_);
        error = std::exchange(error_, nullptr);
    }
    if (error)
        std::rethrow_exception(error);
}

bool TWaitPointer::AwaitCall(bool WithinMoment)
{
    std::unique_lock lock(mutex_);
    if (WithinMoment)
        return finished_.wait_for(lock, moment_, [this] { return done_; });
    finished_.wait(lock, [this] { return done_; });
    return true;
}

void TWaitPointer::Serve()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return call_ != nullptr || stop_; });
        if (call_ == nullptr)
            return;
        const std::function<void()>* call = call_;
        lock.unlock();
        std::exception_ptr error;
        try {
            (*call)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        call_ = nullptr;
        error_ = error;
        done_ = true;
        finished_.notify_one();
    }
}

bool TWaitPointer::eventFilter(QObject* Watched, QEvent* E)
{
    const QEvent::Type type = E->type();
    if (!IsAction(type) && type != QEvent::MouseMove)
        return QObject::eventFilter(Watched, E);
    const auto stamp = static_cast<std::uint32_t>(static_cast<const QInputEvent*>(E)->timestamp());
    // An event the program made itself carries no time.
    if (stamp == 0)
        return QObject::eventFilter(Watched, E);
    if (dropThrough_ && IsAction(type)) {
        if (static_cast<std::int32_t>(stamp - *dropThrough_) <= 0)
            return true;
        dropThrough_.reset();
    }
    // Made later than the wait: the events queued during it are behind.
    if (!dropThrough_)
        clockOffset_ = stamp - NowMs();
    return QObject::eventFilter(Watched, E);
}

} // namespace ortelan
