/*
 * Turns Qt's mouse, wheel and key events into HostSink calls in the class library's order, and
 * paints the sink's back buffer. event() sends each input event to an On* handler, which accepts
 * it and stops there while no sink is set. m_leftClickPending ties a left press to its release for
 * HostClick. m_wheelRest holds wheel movement that is short of a notch until more arrives.
 */
#include "HostWidget.h"

#include "KeyMap.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>

namespace ortelan::host {
namespace {

bool ToButton(Qt::MouseButton B, TMouseButton& Out)
{
    switch (B) {
    case Qt::LeftButton: Out = mbLeft; return true;
    case Qt::RightButton: Out = mbRight; return true;
    case Qt::MiddleButton: Out = mbMiddle; return true;
    default: return false;
    }
}

constexpr int kWheelNotch = 120;

// Rounds down, not toward zero, so a drag just left of the control at x = -0.5 reports -1 rather
// than 0, which would lie inside.
int Floor(double V)
{
    return static_cast<int>(std::floor(V));
}

// Shift state of a key event. A modifier key counts as held while it goes down and as released while
// it comes up, whatever the platform's modifier flags say at that moment.
TShiftState KeyShiftState(const QKeyEvent* E, bool Down)
{
    // Releasing Ctrl with Shift held gives ssShift alone, even if the platform still reports
    // Control; pressing Alt adds ssAlt. Held mouse buttons are included too.
    TShiftState s = ShiftStateFrom(E->modifiers(), QGuiApplication::mouseButtons());
    TShiftState own = 0;
    switch (E->key()) {
    case Qt::Key_Shift: own = ssShift; break;
    case Qt::Key_Control: own = ssCtrl; break;
    case Qt::Key_Alt: own = ssAlt; break;
    default: break;
    }
    if (own != 0)
        s = Down ? (s | own) : (s & ~own);
    return s;
}

} // namespace

HostWidget::HostWidget(QWidget* Parent) : QWidget(Parent)
{
    // Mouse tracking sends moves with no button held. With key compression off, each auto-repeat
    // arrives as its own key press.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_KeyCompression, false);
}

void HostWidget::Present()
{
    repaint();
}

TPoint HostWidget::CursorPos()
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

TPoint HostWidget::ClientFromDesktop(TPoint P) const
{
    const QPoint c = mapFromGlobal(QPoint(P.X, P.Y));
    return {c.x(), c.y()};
}

bool HostWidget::focusNextPrevChild(bool)
{
    // Returning false keeps Qt from moving focus, so Tab and Shift+Tab arrive as key presses.
    return false; // Tab belongs to the widgets inside
}

bool HostWidget::event(QEvent* E)
{
    switch (E->type()) {
    case QEvent::MouseButtonPress:
        OnMousePress(static_cast<QMouseEvent*>(E), false);
        return true;
    case QEvent::MouseButtonDblClick:
        OnMousePress(static_cast<QMouseEvent*>(E), true);
        return true;
    case QEvent::MouseButtonRelease:
        OnMouseRelease(static_cast<QMouseEvent*>(E));
        return true;
    case QEvent::MouseMove:
        OnMouseMove(static_cast<QMouseEvent*>(E));
        return true;
    case QEvent::Wheel:
        OnWheel(static_cast<QWheelEvent*>(E));
        return true;
    case QEvent::ShortcutOverride:
        // Every key is ours (Ctrl+C in an edit included): no application shortcut takes it.
        E->accept();
        return true;
    case QEvent::KeyPress:
        OnKeyPress(static_cast<QKeyEvent*>(E));
        return true;
    case QEvent::KeyRelease:
        OnKeyRelease(static_cast<QKeyEvent*>(E));
        return true;
    default:
        return QWidget::event(E);
    }
}

void HostWidget::OnMousePress(QMouseEvent* E, bool Double)
{
    E->accept();
    TMouseButton button;
    if (m_sink == nullptr || !ToButton(E->button(), button))
        return;
    TShiftState shift = ShiftStateFrom(E->modifiers(), E->buttons());
    if (Double) {
        shift |= ssDouble;
        if (button == mbLeft)
            m_sink->HostDblClick();
    }
    // Only a left press touches the pending click, so a right press between a left press and its
    // release leaves it set.
    if (button == mbLeft)
        m_leftClickPending = !Double; // the second press of a double click brings no click
    m_sink->HostMouseDown(button, shift, Floor(E->position().x()), Floor(E->position().y()));
}

void HostWidget::OnMouseRelease(QMouseEvent* E)
{
    E->accept();
    TMouseButton button;
    if (m_sink == nullptr || !ToButton(E->button(), button))
        return;
    const int x = Floor(E->position().x());
    const int y = Floor(E->position().y());
    // HostClick needs a pending left press and a release inside rect(). A press dragged out and
    // released outside gives only HostMouseUp.
    if (button == mbLeft && m_leftClickPending) {
        m_leftClickPending = false;
        if (rect().contains(x, y))
            m_sink->HostClick();
    }
    // For a release, buttons() no longer holds the released button, so its ss flag is absent here.
    m_sink->HostMouseUp(button, ShiftStateFrom(E->modifiers(), E->buttons()), x, y);
}

void HostWidget::OnMouseMove(QMouseEvent* E)
{
    E->accept();
    if (m_sink != nullptr)
        m_sink->HostMouseMove(ShiftStateFrom(E->modifiers(), E->buttons()), Floor(E->position().x()),
                              Floor(E->position().y()));
}

void HostWidget::OnWheel(QWheelEvent* E)
{
    E->accept();
    if (m_sink == nullptr)
        return;
    // One step per notch (120): fine-grained wheels and touch pads add up their parts first.
    m_wheelRest += E->angleDelta().y();
    const TShiftState shift = ShiftStateFrom(E->modifiers(), E->buttons());
    const TPoint pos{Floor(E->globalPosition().x()), Floor(E->globalPosition().y())};
    while (m_wheelRest <= -kWheelNotch) {
        m_wheelRest += kWheelNotch;
        m_sink->HostMouseWheelDown(shift, pos);
    }
    while (m_wheelRest >= kWheelNotch) {
        m_wheelRest -= kWheelNotch;
        m_sink->HostMouseWheelUp(shift, pos);
    }
}

void HostWidget::OnKeyPress(QKeyEvent* E)
{
    E->accept();
    if (m_sink == nullptr)
        return;
    const TShiftState shift = KeyShiftState(E, true);
    const TVirtualKey vk = VirtualKeyFromQt(E->key(), E->modifiers(), E->nativeScanCode());
    // A key without a virtual code gets no pre-down or key-down, yet its text can still yield a
    // HostKeyPress.
    if (vk != 0) {
        TWMKey message{vk, shift, 0};
        m_sink->HostKeyPreDown(message);
        if (message.Result != 0)
            return;
        TVirtualKey key = vk;
        m_sink->HostKeyDown(key, shift);
    }
    if (const auto c = CharFromKey(vk, E->text(), shift)) {
        QChar ch = *c;
        m_sink->HostKeyPress(ch);
    }
}

void HostWidget::OnKeyRelease(QKeyEvent* E)
{
    E->accept();
    // Auto-repeat releases are dropped, so a held key gives repeated presses and a single key-up
    // when it is let go.
    if (m_sink == nullptr || E->isAutoRepeat())
        return;
    const TVirtualKey vk = VirtualKeyFromQt(E->key(), E->modifiers(), E->nativeScanCode());
    if (vk == 0)
        return;
    const TShiftState shift = KeyShiftState(E, false);
    TWMKey message{vk, shift, 0};
    // The pre-up Result is not checked, so HostKeyUp follows in every case.
    m_sink->HostKeyPreUp(message);
    TVirtualKey key = vk;
    m_sink->HostKeyUp(key, shift);
}

void HostWidget::paintEvent(QPaintEvent* E)
{
    QPainter p(this);
    const gfx::Bitmap* buffer = m_sink != nullptr ? m_sink->HostBackBuffer() : nullptr;
    QRegion rest(E->rect());
    if (buffer != nullptr && !buffer->IsEmpty()) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), buffer->Image());
        // Only the part of the update rect outside the buffer remains. A 100x50 buffer in a 120x50
        // update leaves the 20-pixel strip on the right to be filled white.
        rest -= QRegion(0, 0, buffer->Width(), buffer->Height());
    }
    // The control paints opaquely: what the buffer does not cover is filled.
    for (const QRect& r : rest)
        p.fillRect(r, Qt::white);
}

void HostWidget::resizeEvent(QResizeEvent* E)
{
    QWidget::resizeEvent(E);
    if (m_sink != nullptr)
        m_sink->HostResize(width(), height());
}

} // namespace ortelan::host
