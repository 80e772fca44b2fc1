#pragma once
// A quick look whether the database server answers, made on a thread of its own with a short-lived
// connection of its own: a server that has stopped answering holds that thread for the look's bound, never
// the screen. What the program does once the server answers (opening its connection again, settling a
// result) runs on the user-interface thread as usual.
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace ortelan {

class TServerProbe final : public QObject {
public:
    TServerProbe() = default;
    // Waits for a look that still runs (at most its bound); its answer is dropped.
    ~TServerProbe() override;
    TServerProbe(const TServerProbe&) = delete;
    TServerProbe& operator=(const TServerProbe&) = delete;

    // Starts a look at the server of ConnectionString, with the database user of the program's settings,
    // bounded by Seconds (the connect and every answer); Done gets the answer later, on this object's
    // thread. False, and nothing starts, while a look runs.
    bool Start(const QString& ConnectionString, int Seconds, std::function<void(bool Answered)> Done);
    [[nodiscard]] bool Running() const { return running_.load(std::memory_order_acquire); }
    // Looks and waits for the answer: the screen is painted meanwhile and shows the wait pointer, what the
    // user clicks or types is held back until the answer. A look that runs already is waited for, and then one of its own made.
    bool Look(const QString& ConnectionString, int Seconds);

    // The bound of a look, in seconds. 2; tests may change it.
    static inline int Seconds = 2;

private:
    std::thread worker_;
    std::atomic<bool> running_{false};
};

} // namespace ortelan
