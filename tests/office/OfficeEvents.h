#pragma once
// Qt input for the office tests: mouse presses, releases, moves, enter and keys sent to a widget the way
// the window system delivers them, and a modal runner that hands the shown dialog to the test.
#include "platform/system/ModalForms.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace ortelan::test {

inline void SendMouse(QWidget* W, QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held)
{
    QMouseEvent e(Type, QPointF(At), W->mapToGlobal(QPointF(At)), Button, Held, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

inline void Press(QWidget* W, QPoint At) { SendMouse(W, QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton); }
inline void Release(QWidget* W, QPoint At) { SendMouse(W, QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton); }
inline void MoveHeld(QWidget* W, QPoint At) { SendMouse(W, QEvent::MouseMove, At, Qt::NoButton, Qt::LeftButton); }

// A left click in the middle of W (or at At).
inline void Click(QWidget* W) { Press(W, W->rect().center()); Release(W, W->rect().center()); }

inline void Enter(QWidget* W)
{
    QEnterEvent e(QPointF(1, 1), W->mapToGlobal(QPointF(1, 1)), W->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(W, &e);
}

inline void Leave(QWidget* W)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(W, &e);
}

inline void Key(QWidget* W, int QtKey, const QString& Text)
{
    QKeyEvent down(QEvent::KeyPress, QtKey, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &down);
    QKeyEvent up(QEvent::KeyRelease, QtKey, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &up);
}

// For the life of the scope, every modal form is handed to Drive as soon as it is shown, instead of
// running an event loop; the form's result when Drive returns is the answer.
template <typename Form>
class DriveModal {
public:
    explicit DriveModal(std::function<void(Form&)> Drive)
        : m_scope([this](QWidget& W) {
              ++shown;
              if (auto* f = dynamic_cast<Form*>(&W))
                  m_drive(*f);
          }),
          m_drive(std::move(Drive))
    {
    }
    int shown = 0;

private:
    ScopedModalFormRunner m_scope;
    std::function<void(Form&)> m_drive;
};

} // namespace ortelan::test
