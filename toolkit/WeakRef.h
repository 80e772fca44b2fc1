#pragma once
// Non-owning links to widgets that clear themselves when the widget goes.
//
// Every widget carries a life token; a WeakRef keeps a weak handle on it next to the raw pointer and
// answers nullptr once the widget has begun to be destroyed. Use it for every link to a widget that the
// holder does not own (focused, captured, hovered, popup, close button, shade, tooltip...).
#include <memory>

namespace ortelan {

class WeakToken {
public:
    WeakToken() : alive_(std::make_shared<char>(0)) {}
    WeakToken(const WeakToken&) = delete;
    WeakToken& operator=(const WeakToken&) = delete;
    // Every WeakRef taken so far answers nullptr from now on.
    void Kill() noexcept { alive_.reset(); }
    [[nodiscard]] std::weak_ptr<char> Watch() const noexcept { return alive_; }

private:
    std::shared_ptr<char> alive_;
};

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* object) { Reset(object); }
    template <class U>
    WeakRef(const WeakRef<U>& other) : watch_(other.watch_), object_(other.object_) {}

    WeakRef& operator=(T* object) { Reset(object); return *this; }
    WeakRef& operator=(std::nullptr_t) { Reset(nullptr); return *this; }

    void Reset(T* object)
    {
        object_ = object;
        if (object)
            watch_ = object->LifeToken().Watch();
        else
            watch_.reset();
    }
    // The widget, or nullptr when it was never set or has been destroyed.
    [[nodiscard]] T* get() const noexcept { return watch_.expired() ? nullptr : object_; }
    T* operator->() const noexcept { return get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    bool operator==(const T* other) const noexcept { return get() == other; }

private:
    template <class U> friend class WeakRef;
    std::weak_ptr<char> watch_;
    T* object_ = nullptr;
};

} // namespace ortelan
