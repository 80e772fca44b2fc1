#pragma once
// "Is every window fully drawn?": what the screen presents, once the work it has put off until the next
// turn of the event loop has run, must equal a full repaint of every window. A window whose painting
// was put off and never done, or whose container blended a child before the child was drawn, shows as
// pixels that differ.
//
// A full repaint after every step of a test is what made the suites slow. The check after a step
// repaints only the windows that changed since the previous check (a widget in them painted or moved, or
// the window new on the screen) and compares the whole screen; a window in which nothing was painted
// still shows what the previous check found right, unless a handler changed a widget and painted
// nothing at all in its window: such a window is found at the next step that paints in it, and by the
// full check that the fixtures run when the test ends. ORTELAN_DRAWN_CHECK=full makes every step check
// repaint everything, =off leaves only the check at the end (to measure what the checks cost).
#include "toolkit/RgnContainer.h"
#include "toolkit/RgnScreen.h"

#include "platform/host/HostWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ortelan::testing {

// Runs what the event loop would run before the user sees the screen: the composition the screen has
// queued on its host (headless, the same call directly).
inline void RunPendingPainting(TRgnScreen& Screen)
{
    if (host::HostWidget* host = Screen.Host())
        QCoreApplication::sendPostedEvents(host, QEvent::MetaCall);
    else
        Screen.ShowPendingChanges();
}

// Paints every visible widget of the tree, the deepest first, so that each container blends children
// that were all painted just now.
inline void RepaintTree(TRgnObject& Obj)
{
    if (!Obj.Visible())
        return;
    if (const auto* c = dynamic_cast<const TRgnContainer*>(&Obj)) {
        // A child's paint may add or take out children (layouts): walk a copy of the list.
        std::vector<TRgnObject*> children;
        children.reserve(c->GetObjects().size());
        for (const auto& child : c->GetObjects())
            children.push_back(child.get());
        for (TRgnObject* child : children)
            RepaintTree(*child);
    }
    Obj.Paint();
}

// What the check after each step does (ORTELAN_DRAWN_CHECK, read once).
enum class StepCheck { Changed, Full, Off };
inline StepCheck StepCheckMode()
{
    static const StepCheck mode = [] {
        const char* v = std::getenv("ORTELAN_DRAWN_CHECK");
        if (v && std::strcmp(v, "full") == 0)
            return StepCheck::Full;
        if (v && std::strcmp(v, "off") == 0)
            return StepCheck::Off;
        return StepCheck::Changed;
    }();
    return mode;
}

// What the last check of a screen found fully drawn: every window as of Stamp, the screen as of Changes.
struct DrawnCheckpoint {
    bool Valid = false;
    const TRgnScreen* Screen = nullptr;
    std::uint64_t Stamp = 0;
    std::uint64_t Changes = 0;
};

// What a user would see differs from a full repaint: where, and which windows lie there. With Since,
// only the windows changed after that checkpoint are repainted (and none when nothing on the screen
// changed), and Since moves on to now.
inline ::testing::AssertionResult FullyDrawn(TRgnScreen& Screen, DrawnCheckpoint* Since = nullptr)
{
    RunPendingPainting(Screen);
    const auto checked = [&Screen, Since] {
        if (Since)
            *Since = {true, &Screen, TRgnObject::LatestChangeStamp(), Screen.ChangeCount()};
    };
    if (Screen.BackBuffer().IsEmpty())
        return ::testing::AssertionSuccess(); // nothing composed yet: nothing shown
    const bool all = !Since || !Since->Valid || Since->Screen != &Screen;
    if (!all && Screen.ChangeCount() == Since->Changes)
        return ::testing::AssertionSuccess(); // nothing was painted, moved, added or taken out
    const QImage shown = Screen.BackBuffer().Image().copy();
    std::vector<TRgnObject*> windows;
    for (const auto& w : Screen.GetWindows())
        windows.push_back(w.get());
    for (TRgnObject* w : windows)
        if (all || w->ChangeStamp() > Since->Stamp || w->ChildrenChanged())
            RepaintTree(*w);
    Screen.Render(false);
    Screen.Present();
    checked();
    const QImage& full = Screen.BackBuffer().Image();
    if (shown.size() == full.size() && shown == full)
        return ::testing::AssertionSuccess();
    if (shown.size() != full.size())
        return ::testing::AssertionFailure() << "the presented buffer has another size";
    int count = 0;
    QRect box;
    for (int y = 0; y < full.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(full.constScanLine(y));
        for (int x = 0; x < full.width(); ++x) {
            if ((a[x] & 0xFFFFFFu) != (b[x] & 0xFFFFFFu)) {
                ++count;
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    if (count == 0)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << count << " pixels in (" << box.left() << ", " << box.top() << ") - (" << box.right() << ", "
            << box.bottom() << ") differ from a full repaint; windows there:";
    for (TRgnObject* w : windows) {
        if (w->Visible() && QRect(w->Left(), w->Top(), w->Width(), w->Height()).intersects(box))
            failure << " " << w->ClassName().toStdString() << "(" << w->Name().toStdString() << ")";
    }
    // ORTELAN_SHOT_DIR=folder keeps both pictures of a failure for a look.
    if (const char* dir = std::getenv("ORTELAN_SHOT_DIR"); dir && *dir) {
        static int shot = 0;
        ++shot;
        const QString base = QString::fromLocal8Bit(dir) + QStringLiteral("/undrawn-%1").arg(shot);
        shown.save(base + QStringLiteral("-shown.png"));
        full.save(base + QStringLiteral("-full.png"));
        failure << " (" << base.toStdString() << "-*.png)";
    }
    return failure;
}

// The check after a step of a test, as ORTELAN_DRAWN_CHECK says; Since is the fixture's checkpoint.
inline ::testing::AssertionResult StepDrawn(TRgnScreen& Screen, DrawnCheckpoint& Since)
{
    switch (StepCheckMode()) {
    case StepCheck::Off:
        return ::testing::AssertionSuccess();
    case StepCheck::Full:
        return FullyDrawn(Screen);
    case StepCheck::Changed:
        break;
    }
    return FullyDrawn(Screen, &Since);
}

} // namespace ortelan::testing
