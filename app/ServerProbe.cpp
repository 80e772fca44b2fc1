#include "ServerProbe.h"

#include "platform/data/ADOConnection.h"
#include "platform/data/ServerWait.h"
#include "platform/system/SecretSettings.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>

namespace ortelan {
namespace {

// True when a new session on the server of ConnectionString opens within Seconds. Runs off the
// user-interface thread: it touches nothing but its own connection, not even the hook of the waits for the
// server, which the form may be taking away while a look of a window already gone still runs.
bool Answers(const QString& ConnectionString, const QString& User, const QString& Password, int Seconds)
{
    const TWithoutServerWait own;
    try {
        TADOConnection conn;
        conn.SetConnectionString(ConnectionString);
        conn.SetConnectionTimeout(Seconds);
        conn.SetCommandTimeout(Seconds);
        conn.Open(User, Password);
        const bool open = conn.Connected();
        conn.Close();
        return open;
    } catch (...) {
        return false;
    }
}

} // namespace

TServerProbe::~TServerProbe()
{
    if (worker_.joinable())
        worker_.join();
}

bool TServerProbe::Start(const QString& ConnectionString, int Bound, std::function<void(bool)> Done)
{
    if (Running())
        return false;
    if (worker_.joinable())
        worker_.join();
    running_.store(true, std::memory_order_release);
    const TSecretSettings& s = SecretSettings();
    worker_ = std::thread([this, ConnectionString, user = s.DbUserName, password = s.DbPassword, Bound,
                           done = std::move(Done)] {
        const bool answered = Answers(ConnectionString, user, password, Bound);
        // Dropped with this object when it has gone meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, answered, done] {
                running_.store(false, std::memory_order_release);
                if (done)
                    done(answered);
            },
            Qt::QueuedConnection);
    });
    return true;
}

bool TServerProbe::Look(const QString& ConnectionString, int Bound)
{
    // The user waits for it: the windows show busy, as at every wait for the server.
    const struct Busy {
        bool shown = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        Busy()
        {
            if (shown)
                QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
        ~Busy()
        {
            if (shown)
                QGuiApplication::restoreOverrideCursor();
        }
    } busy;
    QEventLoop loop;
    // A look of the background first ends (its answer goes where it was meant to).
    while (Running())
        loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    bool answered = false;
    bool done = false;
    Start(ConnectionString, Bound, [&](bool Answered) {
        answered = Answered;
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answered;
}

} // namespace ortelan
