#pragma once
// Killing the test's own LibreOffice from outside, as a user or the system would, and seeing what the
// program keeps of it afterwards.
#include "platform/office/UnoOffice.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ortelan::office_test {

// The children of this process that ended and were not reaped: each stays <defunct> under it.
inline QStringList ZombieChildren()
{
    QStringList zombies;
    const QString self = QString::number(getpid());
    for (const QString& pid : QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        // after the name: state, then the parent's pid
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest[0] == "Z" && rest[1] == self.toLatin1())
            zombies << pid;
    }
    return zombies;
}

// Kills each office that starts, up to Count of them, the moment its pid is known (while it is still
// starting: connecting takes far longer than this thread takes to see the pid).
class KillStartingOffices {
public:
    explicit KillStartingOffices(int Count)
    {
        // The office running now is not one that starts: read before the thread, which may begin late.
        m_thread = std::thread([this, Count, last = LibreOfficePid()]() mutable {
            while (!m_stop && m_kills < Count) {
                const long long pid = LibreOfficePid();
                if (pid > 0 && pid != last) {
                    last = pid;
                    if (kill(static_cast<pid_t>(pid), SIGKILL) == 0)
                        ++m_kills;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    ~KillStartingOffices()
    {
        m_stop = true;
        m_thread.join();
    }
    int Kills() const { return m_kills; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_kills{0};
    std::thread m_thread;
};

} // namespace ortelan::office_test
