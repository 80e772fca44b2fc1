// The look at the server on a thread of its own.
#include "app/ServerProbe.h"

#include "platform/data/ServerWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <thread>

using namespace ortelan;

namespace {

// A server address where nothing listens: the look's connect fails at once.
const QString kNobody = QStringLiteral(
    "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=MariaDB Unicode;"
    "SERVER={127.0.0.1};DATABASE=nothing;PORT=1;COLUMN_SIZE_S32=1\"");

// The look's thread is one nobody waits for: its connection never asks the hook of the waits for the server,
// which the main form takes away at the quit while the look of a window closed before may still be opening
// its connection. Its answer comes all the same, on the thread that started it.
TEST(ServerProbe, ALookNeverAsksTheHookOfTheWaits)
{
    std::atomic<int> asked{0};
    TServerWait previous = SetServerWait([&](const std::function<void()>& Call) {
        ++asked;
        Call();
    });
    bool done = false;
    bool answered = true;
    {
        TServerProbe probe;
        ASSERT_TRUE(probe.Start(kNobody, 1, [&](bool Answered) {
            answered = Answered;
            done = true;
        }));
        for (int i = 0; i < 250 && !done; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The hook changes while a look may still run, as at the quit.
        SetServerWait({});
    }
    SetServerWait(std::move(previous));
    EXPECT_TRUE(done);
    EXPECT_FALSE(answered);
    EXPECT_EQ(asked.load(), 0);
}

} // namespace
