#pragma once
// The one native control of the user interface: turns Qt's events into the class library's order and
// hands them to a HostSink (see HostSink.h for the order). It keeps Tab for itself, tracks the mouse,
// takes the keyboard focus on click and tab, and paints the sink's back buffer opaquely.
#include "HostSink.h"

#include <QWidget>

namespace ortelan::host {

class HostWidget : public QWidget {
    Q_OBJECT
public:
    explicit HostWidget(QWidget* Parent = nullptr);

    // Borrowed: the sink must outlive the host or be cleared with SetSink(nullptr) first.
    void SetSink(HostSink* Sink) { m_sink = Sink; }
    [[nodiscard]] HostSink* Sink() const { return m_sink; }

    // Shows the back buffer now, without waiting for the paint cycle.
    void Present();

    // Cursor position on the desktop, and a desktop point in client coordinates.
    [[nodiscard]] static TPoint CursorPos();
    [[nodiscard]] TPoint ClientFromDesktop(TPoint P) const;

protected:
    bool event(QEvent* E) override;
    bool focusNextPrevChild(bool Next) override;
    void paintEvent(QPaintEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;

private:
    void OnMousePress(QMouseEvent* E, bool Double);
    void OnMouseRelease(QMouseEvent* E);
    void OnMouseMove(QMouseEvent* E);
    void OnWheel(QWheelEvent* E);
    void OnKeyPress(QKeyEvent* E);
    void OnKeyRelease(QKeyEvent* E);

    HostSink* m_sink = nullptr;
    // A left press whose release may click (not the second press of a double click).
    bool m_leftClickPending = false;
    // Wheel movement not yet making a whole notch.
    int m_wheelRest = 0;
};

} // namespace ortelan::host
