#pragma once
// Our own modal forms (the skinned message dialog, the message window) run through one replaceable
// runner, so that tests drive a shown form with Qt events and never block in a modal loop.
//
// ModalRun::Run shows the form application-modal and waits until a result is set (SetResult with a value
// other than 0, which is what the class library's ModalResult does) or the form is closed. With a runner
// installed, the runner is called with the shown form instead of the event loop; whatever result the
// form has when it returns is the answer.
#include <functional>

class QEventLoop;
class QWidget;

namespace ortelan {

using ModalFormRunner = std::function<void(QWidget& Form)>;

// Installs Runner (an empty one puts the event loop back) and returns the one it replaces.
ModalFormRunner SetModalFormRunner(ModalFormRunner Runner);

// Installs a runner for the life of the scope, for tests.
class ScopedModalFormRunner {
public:
    explicit ScopedModalFormRunner(ModalFormRunner Runner);
    ~ScopedModalFormRunner();
    ScopedModalFormRunner(const ScopedModalFormRunner&) = delete;
    ScopedModalFormRunner& operator=(const ScopedModalFormRunner&) = delete;

private:
    ModalFormRunner m_previous;
};

// The modal state of one form.
class ModalRun {
public:
    // Shows Form, waits as described above, hides it and returns the result.
    int Run(QWidget& Form);
    // Sets the result; a value other than 0 ends a running wait.
    void SetResult(int Result);
    [[nodiscard]] int Result() const { return m_result; }
    [[nodiscard]] bool Running() const { return m_running; }
    // The form was closed while modal: the result becomes Cancel (2) unless one is set, and the wait ends.
    void Closed();

private:
    int m_result = 0;
    bool m_running = false;
    QEventLoop* m_loop = nullptr;
};

} // namespace ortelan
