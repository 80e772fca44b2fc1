#pragma once
// A headless screen with scripted dialogs and the fixed-width text measurer, plus input helpers that
// call the screen's routing methods in the order the host delivers them.
#include "tests/toolkit/ScreenCheck.h"
#include "toolkit/RgnCtrls.h"

#include "platform/graphics/TextMeasurer.h"
#include "platform/system/Dialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ortelan::testing {

class ScreenFixture : public ::testing::Test {
protected:
    ScreenFixture() { SetSysErrLogPath(logDir.filePath(QStringLiteral("sys_err.log"))); }
    // Whatever a test leaves on the screen is fully drawn.
    void TearDown() override
    {
        if (screen && checkDrawn) {
            EXPECT_TRUE(FullyDrawn(*screen));
        }
    }
    ~ScreenFixture() override
    {
        screen.reset();
        ReleaseOrphans();
        SetSysErrLogPath({});
    }

    // A window of the given kind added to the screen at (L, T) and painted.
    TRgnWindow& AddWindow(int L, int T, int W, int H, int Kind = wkNormal, int Round = 0)
    {
        TRgnWindow& w = screen->Add<TRgnWindow>(W, H, Round, Round, Kind);
        w.SetLeft(L);
        w.SetTop(T);
        screen->UpdateObject(&w);
        return w;
    }
    TRgnButton& AddButton(TRgnContainer& Parent, int L, int T, int W = 60, int H = 24)
    {
        TRgnButton& b = Parent.Add<TRgnButton>(W, H, 4, 4);
        b.SetLeft(L);
        b.SetTop(T);
        return b;
    }

    // After each input the host delivers, the screen the user then sees is fully drawn.
    void Move(int X, int Y, TShiftState Shift = 0)
    {
        screen->MouseMove(Shift, X, Y);
        CheckDrawn();
    }
    void Press(int X, int Y, TShiftState Shift = ssLeft)
    {
        screen->MouseDown(mbLeft, Shift, X, Y);
        CheckDrawn();
    }
    void Release(int X, int Y)
    {
        screen->MouseUp(mbLeft, 0, X, Y);
        CheckDrawn();
    }
    // Press, click, release at one point, as the host delivers a left click (the click comes with the
    // release).
    void ClickAt(int X, int Y)
    {
        Move(X, Y);
        Press(X, Y);
        screen->Click();
        Release(X, Y);
    }
    // A click on a list's row near its left end, where its text is, halfway down.
    void ClickRow(const TRgnObject& Row) { ClickAt(Row.GetAbsLeft() + 30, Row.GetAbsTop() + Row.Height() / 2); }
    // A double click: the first click whole, then DblClick, the second press marked double, its release.
    void DoubleClickAt(int X, int Y)
    {
        ClickAt(X, Y);
        screen->DblClick();
        Press(X, Y, ssLeft | ssDouble);
        Release(X, Y);
    }
    void Key(TVirtualKey K, TShiftState Shift = 0, QChar Char = QChar())
    {
        TWMKey msg{K, Shift, 0};
        screen->KeyPreDown(msg);
        screen->KeyDown(K, Shift);
        if (!Char.isNull())
            screen->KeyPress(Char);
        CheckDrawn();
        TWMKey up{K, Shift, 0};
        screen->KeyPreUp(up);
        screen->KeyUp(K, Shift);
        CheckDrawn();
    }
    void CheckDrawn()
    {
        if (checkDrawn) {
            EXPECT_TRUE(StepDrawn(*screen, drawn));
        }
    }
    int Passes(int N)
    {
        int freed = 0;
        for (int i = 0; i < N; ++i)
            freed += screen->ProcessReleaseList();
        return freed;
    }

    // The check after every input and at the end; a test of what a half-drawn screen does turns it off.
    bool checkDrawn = true;
    DrawnCheckpoint drawn; // what the last step's check found drawn
    QTemporaryDir logDir;
    gfx::ScopedTextMeasurer measurer{std::make_unique<gfx::FixedWidthMeasurer>()};
    ScriptedDialogs dialogs;
    std::unique_ptr<TRgnScreen> screen = std::make_unique<TRgnScreen>(400, 300);
};

// Records the events of widgets as short strings ("A:enter", "B:click"...).
struct EventLog {
    std::vector<std::string> lines;
    void Watch(TRgnObject& Obj, const std::string& Name)
    {
        Obj.OnClick = [this, Name](TRgnObject*) { lines.push_back(Name + ":click"); };
        Obj.OnDblClick = [this, Name](TRgnObject*) { lines.push_back(Name + ":dblclick"); };
        Obj.OnMouseDown = [this, Name](TRgnObject*, TMouseButton, TShiftState, int, int) { lines.push_back(Name + ":down"); };
        Obj.OnMouseUp = [this, Name](TRgnObject*, TMouseButton, TShiftState, int, int) { lines.push_back(Name + ":up"); };
        Obj.OnMouseEnter = [this, Name](TRgnObject*) { lines.push_back(Name + ":enter"); };
        Obj.OnMouseLeave = [this, Name](TRgnObject*) { lines.push_back(Name + ":leave"); };
    }
    [[nodiscard]] int Count(const std::string& Line) const
    {
        int n = 0;
        for (const auto& l : lines)
            n += l == Line ? 1 : 0;
        return n;
    }
};

} // namespace ortelan::testing
