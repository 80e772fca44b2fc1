#include "ServerWait.h"

#include <utility>

namespace ortelan {
namespace {

TServerWait& Hook()
{
    static TServerWait hook;
    return hook;
}

// Calls of the layer running on this thread: a call made inside another is part of its wait.
thread_local int t_depth = 0;

struct Depth {
    Depth() { ++t_depth; }
    ~Depth() { --t_depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
};

} // namespace

TServerWait SetServerWait(TServerWait Wait)
{
    return std::exchange(Hook(), std::move(Wait));
}

TWithoutServerWait::TWithoutServerWait()
{
    ++t_depth;
}

TWithoutServerWait::~TWithoutServerWait()
{
    --t_depth;
}

namespace detail {

void RunWaitingForServer(const std::function<void()>& Call)
{
    // Counted on the thread that runs the call, which may be the hook's own.
    const auto run = [&] {
        const Depth inside;
        Call();
    };
    if (t_depth > 0 || !Hook()) {
        run();
        return;
    }
    Hook()(run);
}

} // namespace detail
} // namespace ortelan
