#pragma once
// Work that holds the user-interface thread waiting (a call to the database server) shows every window of
// the program busy once it has lasted a moment: the wait pointer over all of them, set at once, not at the
// next turn of the event loop. The call itself runs on a thread of its own while the user-interface thread
// waits for it, so that this thread alone touches Qt, and a quick call changes nothing on the screen.
// What the user clicks, turns or types at the windows while they show busy is dropped when it arrives
// after the wait: it was aimed at windows that could not answer, and acted on later it would do what
// nobody meant on whatever the screen then shows (mouse moves still pass, so the hover follows the mouse).
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace ortelan {

class TWaitPointer final : public QObject {
public:
    // Moment: how long a call runs before the windows show busy.
    explicit TWaitPointer(std::chrono::milliseconds Moment);
    ~TWaitPointer() override;
    TWaitPointer(const TWaitPointer&) = delete;
    TWaitPointer& operator=(const TWaitPointer&) = delete;

    // Runs Call on the pointer's own thread while the calling thread waits; once Call has run the moment,
    // the wait pointer (QGuiApplication's override cursor) shows over every window until Call returns,
    // whichever way it ends; its exception passes on. Only the application's own thread hands a call
    // over: on any other thread Call runs there and then. Call must not touch the user interface.
    void Run(const std::function<void()>& Call);
    // True while the windows show busy (for a check made inside a call).
    [[nodiscard]] bool Showing() const { return showing_.load(std::memory_order_acquire); }

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void Serve();
    // Waits for the call handed over; true when it ended within the moment.
    bool AwaitCall(bool WithinMoment);

    const std::chrono::milliseconds moment_;
    std::atomic<bool> showing_{false};

    std::mutex mutex_;
    std::condition_variable wake_;     // a call was handed over, or the thread is to end
    std::condition_variable finished_; // the call handed over has returned
    const std::function<void()>* call_ = nullptr;
    bool done_ = false;
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread worker_;

    // Input events carry the time they were made in milliseconds of their own clock (the display
    // server's); the difference to this program's clock, as the latest timed event showed it, dates the
    // end of a wait on that clock. Input made up to that end is dropped (modulo 2^32: the display
    // server's clock wraps).
    std::optional<std::uint32_t> clockOffset_;
    std::optional<std::uint32_t> dropThrough_;
};

} // namespace ortelan
