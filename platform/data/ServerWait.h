#pragma once
// Every call of the layer that may wait for the server (a statement with its rows, a connect, the start,
// commit or rollback of a transaction, a disconnect) runs through one replaceable hook, so that the
// program can show that it waits. Without a hook the calls simply run.
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace ortelan {

// Runs Call and returns when it has returned; Call's exception passes on. The hook may run Call on
// another thread while the calling one waits: a call touches nothing but the layer's own objects and
// never the lost-connection handler. The hook is asked about the outermost call only: what such a call
// runs in turn (the statements of an open) belongs to the same wait.
using TServerWait = std::function<void(const std::function<void()>& Call)>;
// Installs the hook (an empty one lets the calls run as they stand) and gives back the one it replaces.
// Only the user-interface thread installs and asks it: a thread that nobody waits for runs its calls under
// a TWithoutServerWait.
TServerWait SetServerWait(TServerWait Wait);

// While it lives, the calls made on this thread run as they stand, never asking the hook: for a thread of its
// own that nobody waits for (a look at the server with a connection of its own), which would otherwise read
// the hook while the user-interface thread replaces it.
class TWithoutServerWait {
public:
    TWithoutServerWait();
    ~TWithoutServerWait();
    TWithoutServerWait(const TWithoutServerWait&) = delete;
    TWithoutServerWait& operator=(const TWithoutServerWait&) = delete;
};

namespace detail {
void RunWaitingForServer(const std::function<void()>& Call);
} // namespace detail

// Runs Call through the hook and gives back its result.
template <class F>
decltype(auto) WaitingForServer(F&& Call)
{
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        detail::RunWaitingForServer([&] { Call(); });
    } else {
        std::optional<R> result;
        detail::RunWaitingForServer([&] { result.emplace(Call()); });
        // A value, not a reference into this frame's optional.
        R value = std::move(*result);
        return value;
    }
}

} // namespace ortelan
