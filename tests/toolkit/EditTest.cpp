// The edit with caret, driven the way the host drives it: keys through the screen's pre-processing,
// key-down, key-press and key-up routing, the mouse through its press, click, move and release routing.
// Geometry comes from a fixed-width measurer: 8 pixels a character, 16 a line, 2 of padding on each
// side of a measured line, so a text of n > 0 characters measures 8n + 4 wide and the caret after it
// stands at Round(8n + 4) + MarginX - 2 = 8n + 6.
#include "toolkit/RgnEdit.h"
#include "toolkit/RgnWindow.h"
#include "toolkit/RgnScreen.h"

#include "platform/graphics/TextMeasurer.h"
#include "platform/host/HostWidget.h"
#include "platform/host/KeyMap.h"
#include "platform/system/Clipboard.h"
#include "platform/system/Dialogs.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ortelan;

namespace {

const QChar Bullet(PasswordBullet);

// The caret line's column in a row of the overlay: the most opaque pixel; -1 for a clear row.
int CaretColumn(const gfx::Bitmap& Overlay, int Y)
{
    int best = -1;
    int bestAlpha = 0;
    for (int x = 0; x < Overlay.Width(); ++x) {
        const int a = AlphaOf(Overlay.Pixel(x, Y));
        if (a > bestAlpha) {
            bestAlpha = a;
            best = x;
        }
    }
    return best;
}

// Pixels of the field's inside (right of the caret's place at the left margin) that are not white.
int InkInside(const gfx::Bitmap& B)
{
    int ink = 0;
    for (int y = 6; y < B.Height() - 6; ++y)
        for (int x = 8; x < B.Width() - 6; ++x)
            if ((B.Pixel(x, y) & 0x00FFFFFF) != 0x00FFFFFF)
                ++ink;
    return ink;
}

class EditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.SetLeft(10);
        window.SetTop(10);
        edit.SetLeft(20);
        edit.SetTop(50);
        other.SetLeft(20);
        other.SetTop(120);
    }

    void TearDown() override
    {
        // No handler may have thrown into the screen's error box.
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(u'|').toStdString();
    }

    TRgnEdit& AddEdit(int Width, int Height) { return window.Add<TRgnEdit>(Width, Height); }

    // --- the host's key sequence ---
    void KeyDown(TVirtualKey Vk, TShiftState Shift = 0)
    {
        TWMKey message{Vk, Shift, 0};
        screen.KeyPreDown(message);
        ASSERT_EQ(message.Result, 0) << "the edit consumes no key in pre-processing";
        TVirtualKey key = Vk;
        screen.KeyDown(key, Shift);
    }
    void KeyUp(TVirtualKey Vk, TShiftState Shift = 0)
    {
        TWMKey message{Vk, Shift, 0};
        screen.KeyPreUp(message);
        TVirtualKey key = Vk;
        screen.KeyUp(key, Shift);
    }
    void KeyPress(QChar C) { screen.KeyPress(C); }
    // A key pressed and let go, with the character the host makes of it (Enter, Esc, Backspace, Tab).
    void Tap(TVirtualKey Vk, TShiftState Shift = 0)
    {
        KeyDown(Vk, Shift);
        if (const auto c = host::CharFromKey(Vk, QString(), Shift))
            KeyPress(*c);
        KeyUp(Vk, Shift);
    }
    void Tap(TVirtualKey Vk, TShiftState Shift, int Times)
    {
        for (int i = 0; i < Times; ++i)
            Tap(Vk, Shift);
    }
    // Ctrl held around a letter key given as the Qt key of the layout in use (Latin or Cyrillic).
    void CtrlKey(int QtKey)
    {
        KeyDown(VK_CONTROL, ssCtrl);
        const TVirtualKey vk = host::VirtualKeyFromQt(QtKey, Qt::ControlModifier);
        KeyDown(vk, ssCtrl);
        EXPECT_FALSE(host::CharFromKey(vk, QString(QChar(QtKey)), ssCtrl)) << "no character with Ctrl";
        KeyUp(vk, ssCtrl);
        KeyUp(VK_CONTROL, 0);
    }
    // Shift held around a key.
    void ShiftKey(TVirtualKey Vk, int Times = 1)
    {
        KeyDown(VK_SHIFT, ssShift);
        for (int i = 0; i < Times; ++i) {
            KeyDown(Vk, ssShift);
            KeyUp(Vk, ssShift);
        }
        KeyUp(VK_SHIFT, 0);
    }
    // Each character as the host types it: the key's code (the Latin key for a Cyrillic letter), then
    // the character.
    void Type(const QString& Text)
    {
        for (const QChar c : Text) {
            const TVirtualKey vk = host::VirtualKeyFromQt(c.toUpper().unicode(), Qt::NoModifier);
            if (vk != 0)
                KeyDown(vk, 0);
            if (const auto ch = host::CharFromKey(vk, QString(c), 0))
                KeyPress(*ch);
            if (vk != 0)
                KeyUp(vk, 0);
        }
    }

    // --- the mouse, in the widget's coordinates ---
    void Press(TRgnObject& W, int X, int Y)
    {
        screen.MouseDown(mbLeft, ssLeft, W.GetAbsLeft() + X, W.GetAbsTop() + Y);
    }
    void Release(TRgnObject& W, int X, int Y)
    {
        screen.Click();
        screen.MouseUp(mbLeft, 0, W.GetAbsLeft() + X, W.GetAbsTop() + Y);
    }
    void ClickAt(TRgnObject& W, int X, int Y)
    {
        Press(W, X, Y);
        Release(W, X, Y);
    }
    // A click right of any text: the caret goes to the line's end.
    void Focus(TRgnEdit& E) { ClickAt(E, E.Width() - 6, 12); }

    int OverlayCaretColumn(const TRgnEdit& E, int Y)
    {
        return E.CaretOverlay() ? CaretColumn(*E.CaretOverlay(), Y) : -1;
    }

    gfx::ScopedTextMeasurer measurer{std::make_unique<gfx::FixedWidthMeasurer>(8, 16, 2)};
    MemoryClipboard clipboard;
    ScriptedDialogs dialogs;
    TRgnScreen screen{640, 480};
    TRgnWindow& window = screen.Add<TRgnWindow>(400, 300, 8, 8);
    TRgnEdit& edit = AddEdit(200, 24);
    TRgnEdit& other = AddEdit(200, 24);
};

// --- set-up, focus and caret -------------------------------------------------------------------------

TEST_F(EditTest, NewEditShowsPlaceholderUntilFocusedThenCaretAtFivePixels)
{
    EXPECT_EQ(edit.Color(), 0xFFFFFFFFu);
    EXPECT_TRUE(edit.TabStop());
    EXPECT_EQ(edit.SelectionBrush().Color(), 0x60FF8000u);
    EXPECT_EQ(edit.Caret().Timer().interval(), 300);
    EXPECT_FALSE(edit.Caret().GetActive());
    EXPECT_EQ(edit.CaretPos(), QPoint(0, 1));
    EXPECT_EQ(edit.CalcHeight(0), 16 + 2 * 4) << "one line plus both vertical margins";

    edit.Paint();
    EXPECT_GT(InkInside(*edit.GetBitmap()), 0) << "the placeholder is drawn";

    Focus(edit);
    EXPECT_TRUE(edit.Focused());
    EXPECT_TRUE(edit.Caret().GetActive());
    EXPECT_TRUE(edit.Caret().Shown);
    EXPECT_EQ(InkInside(*edit.GetBitmap()), 0) << "no placeholder while focused";
    EXPECT_EQ(OverlayCaretColumn(edit, 12), 5);
    EXPECT_EQ(AlphaOf(edit.CaretOverlay()->Pixel(5, 3)), 0) << "the caret runs between the vertical margins";
    EXPECT_EQ(AlphaOf(edit.GetBitmap()->Pixel(5, 12)), 255) << "the overlay is drawn into the edit";
}

TEST_F(EditTest, CaretBlinksOnlyWhileTheEditHasTheFocus)
{
    Focus(edit);
    ASSERT_TRUE(edit.Caret().Shown);
    edit.Caret().Blink();
    EXPECT_FALSE(edit.Caret().Shown);
    EXPECT_EQ(OverlayCaretColumn(edit, 12), -1) << "hidden phase: a clear overlay";
    edit.Caret().Blink();
    EXPECT_TRUE(edit.Caret().Shown);
    EXPECT_EQ(OverlayCaretColumn(edit, 12), 5);

    // The focus moves away without the edit being told (its window lost it): the next tick stops it.
    window.SetFocusedObject(&other);
    edit.Caret().Blink();
    EXPECT_FALSE(edit.Caret().GetActive());
    EXPECT_FALSE(edit.Caret().Shown);

    // A proper exit stops it at once; the new edit's caret runs.
    Focus(edit);
    Focus(other);
    EXPECT_FALSE(edit.Caret().GetActive());
    EXPECT_TRUE(other.Caret().GetActive());
}

TEST_F(EditTest, CaretPixelFollowsTheMeasuredText)
{
    Focus(edit);
    struct Step {
        const char* keys; // typed text, or "<" for Left, "H" for Home, "E" for End
        int x;
    };
    const Step steps[] = {
        {"a", 14}, {"bcd", 38}, {"<", 30}, {"<", 22}, {"H", 5}, {"E", 38}, {"xy", 54},
    };
    for (const Step& s : steps) {
        const QString keys = QString::fromLatin1(s.keys);
        if (keys == u"<")
            Tap(VK_LEFT);
        else if (keys == u"H")
            Tap(VK_HOME);
        else if (keys == u"E")
            Tap(VK_END);
        else
            Type(keys);
        EXPECT_EQ(edit.CaretPixelX(), s.x) << "after " << s.keys;
        EXPECT_EQ(OverlayCaretColumn(edit, 12), s.x) << "after " << s.keys;
    }
    EXPECT_EQ(edit.GetText(), QStringLiteral("abcdxy"));
}

// --- typing, selection, clipboard --------------------------------------------------------------------

TEST_F(EditTest, TypeSelectCopyAndReplace)
{
    Focus(edit);
    Type(QStringLiteral("abc"));
    Tap(VK_HOME);
    ShiftKey(VK_END);
    EXPECT_EQ(edit.GetSelText(), QStringLiteral("abc"));
    EXPECT_EQ(edit.CaretPos(), QPoint(3, 1));

    // The translucent orange lies over the selected cells (white under it above the glyphs).
    const ARGB above = edit.GetBitmap()->Pixel(10, 5);
    EXPECT_NEAR(RedOf(above), 255, 2);
    EXPECT_NEAR(GreenOf(above), 207, 2);
    EXPECT_NEAR(BlueOf(above), 159, 2);

    CtrlKey(Qt::Key_C);
    EXPECT_EQ(clipboard.Text(), QStringLiteral("abc"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("abc"));

    ShiftKey(VK_LEFT, 2);
    EXPECT_EQ(edit.GetSelText(), QStringLiteral("bc"));
    Type(QStringLiteral("x"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("ax"));
    EXPECT_EQ(edit.CaretPos(), QPoint(2, 1));
    EXPECT_EQ(edit.GetSelText(), QString());
    EXPECT_EQ((AlphaOf(edit.GetBitmap()->Pixel(10, 5)) << 24 | (edit.GetBitmap()->Pixel(10, 5) & 0xFFFFFF)),
              0xFFFFFFFFu)
        << "no selection left";

    // Cut and paste back at the end.
    Tap(VK_HOME);
    ShiftKey(VK_RIGHT);
    CtrlKey(Qt::Key_X);
    EXPECT_EQ(clipboard.Text(), QStringLiteral("a"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("x"));
    Tap(VK_END);
    CtrlKey(Qt::Key_V);
    EXPECT_EQ(edit.GetText(), QStringLiteral("xa"));
    EXPECT_EQ(edit.CaretPos(), QPoint(2, 1));
}

TEST_F(EditTest, MouseClickPlacesTheCaretAndDragSelects)
{
    edit.SetText(QStringLiteral("abcdef"));
    // x = 12 inside the text: the prefix widths are 0, 12, 20, 28...; the first to reach 12 is one
    // character, so a click inside a character puts the caret after it.
    Press(edit, 4 + 12, 12);
    EXPECT_TRUE(edit.Focused());
    EXPECT_EQ(edit.CaretPos(), QPoint(1, 1));
    screen.MouseMove(ssLeft, edit.GetAbsLeft() + 4 + 28, edit.GetAbsTop() + 12);
    Release(edit, 4 + 28, 12);
    EXPECT_EQ(edit.CaretPos(), QPoint(3, 1));
    EXPECT_EQ(edit.GetSelText(), QStringLiteral("bc"));
    CtrlKey(Qt::Key_C);
    EXPECT_EQ(clipboard.Text(), QStringLiteral("bc"));

    // A new press drops the selection.
    ClickAt(edit, 4 + 44, 12);
    EXPECT_EQ(edit.CaretPos(), QPoint(5, 1));
    EXPECT_EQ(edit.GetSelText(), QString());
}

TEST_F(EditTest, PasteTakesTheFirstLineInBothLayouts)
{
    Focus(edit);
    clipboard.SetText(QStringLiteral("one\r\ntwo\r\nthree"));
    CtrlKey(Qt::Key_V);
    EXPECT_EQ(edit.Lines(), QStringList{QStringLiteral("one")});
    EXPECT_EQ(edit.CaretPos(), QPoint(3, 1));

    // The Russian layout's М and С sit on the V and C keys; the host reports the Latin codes.
    clipboard.SetText(QStringLiteral("a\u4E2Db\nzz"));
    CtrlKey(0x041C); // М
    EXPECT_EQ(edit.GetText(), QStringLiteral("onea?b")) << "characters outside code page 1251 become '?'";
    Tap(VK_HOME);
    ShiftKey(VK_RIGHT, 3);
    CtrlKey(0x0421); // С
    EXPECT_EQ(clipboard.Text(), QStringLiteral("one"));

    // Without text on the clipboard nothing happens, the selection included.
    clipboard.Clear();
    CtrlKey(Qt::Key_V);
    EXPECT_EQ(edit.GetText(), QStringLiteral("onea?b"));
}

TEST_F(EditTest, WhileCtrlIsHeldOnlyThePasteLetterActs)
{
    Focus(edit);
    clipboard.SetText(QStringLiteral("P"));
    KeyDown(VK_CONTROL, ssCtrl);
    EXPECT_TRUE(edit.CtrlDown());
    for (const QChar c : QStringLiteral("aVvМмz"))
        KeyPress(c);
    KeyUp(VK_CONTROL, 0);
    EXPECT_FALSE(edit.CtrlDown());
    EXPECT_EQ(edit.GetText(), QStringLiteral("PPPP"));
    Type(QStringLiteral("z"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("PPPPz"));
}

TEST_F(EditTest, PasswordEditMasksAndKeepsItsSecret)
{
    // Bullets measure 12 pixels here, so the caret shows which string it was placed on.
    class BulletMeasurer final : public gfx::TextMeasurer {
    public:
        double Advance(const QFont&, const QString& Text) const override
        {
            double w = 0;
            for (const QChar c : Text)
                w += c == Bullet ? 12 : 8;
            return w;
        }
        double LineHeight(const QFont&) const override { return 16; }
        double Ascent(const QFont&) const override { return 12.8; }
        double Padding(const QFont&) const override { return 2; }
    };
    gfx::ScopedTextMeasurer bullets(std::make_unique<BulletMeasurer>());

    edit.SetPasswordChar(Bullet);
    Focus(edit);
    Type(QStringLiteral("ab"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("ab"));
    EXPECT_EQ(edit.Displayed(edit.GetText()), QString(2, Bullet));
    EXPECT_EQ(edit.VisibleText(), QStringLiteral("ab"));
    EXPECT_EQ(edit.CaretPixelX(), 2 * 12 + 4 + 4 - 2);
    EXPECT_EQ(OverlayCaretColumn(edit, 12), 30);

    // A click between the bullets: prefix widths 0, 16, 28: x = 16 is after the first.
    ClickAt(edit, 4 + 16, 12);
    EXPECT_EQ(edit.CaretPos(), QPoint(1, 1));

    clipboard.SetText(QStringLiteral("keep"));
    Tap(VK_HOME);
    ShiftKey(VK_END);
    EXPECT_EQ(edit.GetSelText(), QStringLiteral("ab"));
    CtrlKey(Qt::Key_C);
    CtrlKey(Qt::Key_X);
    EXPECT_EQ(clipboard.Text(), QStringLiteral("keep"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("ab"));
    // Pasting into a password edit works as anywhere.
    CtrlKey(Qt::Key_V);
    EXPECT_EQ(edit.GetText(), QStringLiteral("keep"));
}

// --- Enter, Esc, Tab, empty edit ---------------------------------------------------------------------

TEST_F(EditTest, EscRestoresTheTextOnEntryAndEnterOnlyRaisesOnReturn)
{
    int returns = 0;
    edit.OnReturn = [&](TRgnObject* Sender) {
        EXPECT_EQ(Sender, &edit);
        ++returns;
    };
    edit.SetText(QStringLiteral("start"));
    Focus(edit);
    EXPECT_EQ(edit.TextOnEntry(), QStringLiteral("start\r\n"));
    EXPECT_EQ(edit.CaretPos(), QPoint(5, 1));
    Type(QStringLiteral("XY"));
    Tap(VK_BACK);
    Tap(VK_RETURN);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(edit.GetText(), QStringLiteral("startX"));

    Tap(VK_ESCAPE);
    EXPECT_EQ(edit.GetText(), QStringLiteral("start"));
    EXPECT_EQ(edit.CaretPos(), QPoint(0, 1));
    EXPECT_EQ(edit.TopLine(), 0);
    EXPECT_TRUE(edit.Caret().GetActive());
    EXPECT_EQ(returns, 1);
}

TEST_F(EditTest, TabMovesTheFocusAndLeavesNoSelection)
{
    edit.SetText(QStringLiteral("abc"));
    Focus(edit);
    Tap(VK_HOME);
    ShiftKey(VK_END);
    ASSERT_TRUE(edit.HasSelection());
    Tap(VK_TAB);
    EXPECT_TRUE(other.Focused());
    EXPECT_FALSE(edit.HasSelection());
    EXPECT_FALSE(edit.Caret().GetActive());
    EXPECT_EQ(edit.GetText(), QStringLiteral("abc"));
    Type(QStringLiteral("q"));
    EXPECT_EQ(other.GetText(), QStringLiteral("q"));
}

// Shift held while the focus comes in (Shift+Tab): the anchor was never set in this edit, so it stands
// at the text's start; replacing that selection leaves the caret on line 1, not on a line 0.
TEST_F(EditTest, ShiftHeldIntoTheEditSelectsFromTheStart)
{
    edit.SetText(QStringLiteral("abc"));
    Focus(other);
    KeyDown(VK_SHIFT, ssShift);
    KeyDown(VK_TAB, ssShift);
    KeyPress(QChar(9));
    KeyUp(VK_TAB, ssShift);
    ASSERT_TRUE(edit.Focused());
    KeyDown(VK_END, ssShift);
    EXPECT_EQ(edit.GetSelText(), QStringLiteral("abc"));
    Type(QStringLiteral("x"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("x"));
    EXPECT_EQ(edit.CaretPos(), QPoint(1, 1));
    KeyUp(VK_SHIFT, 0);
}

TEST_F(EditTest, KeysThatNeedALineDoNothingInAnEmptyEdit)
{
    int upDown = 0;
    edit.OnDownKey = edit.OnUpKey = [&](TRgnObject*) { ++upDown; };
    Focus(edit);
    for (TVirtualKey key : {VK_DELETE, VK_END, VK_RIGHT, VK_LEFT, VK_BACK, VK_NEXT, VK_PRIOR}) {
        Tap(key);
        EXPECT_TRUE(edit.Lines().isEmpty()) << "key " << key;
        EXPECT_EQ(edit.CaretPos(), QPoint(0, 1)) << "key " << key;
    }
    EXPECT_EQ(upDown, 0);
    Tap(VK_DOWN);
    EXPECT_EQ(upDown, 1) << "Down still fires OnDownKey";
    Type(QStringLiteral("ok"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("ok"));
}

// --- scrolling ---------------------------------------------------------------------------------------

// Field 200 wide: 160 pixels of text room beside the 32-pixel reserve; 30 characters measure 244.
TEST_F(EditTest, LongTextScrollsSidewaysToKeepTheCaretInView)
{
    Focus(edit);
    Type(QString(30, u'w'));
    EXPECT_EQ(edit.ScrollX(), 244 - 200 + 8) << "the text's end sits at the right margin";
    EXPECT_EQ(edit.CaretPixelX(), 200 - 4 - 2);
    EXPECT_EQ(OverlayCaretColumn(edit, 12), 194);

    // Moving left: while more text follows, the caret stays at least the reserve inside the right edge;
    // nearer the left edge MarginX + ScrollReserve pixels of text stay left of it.
    Tap(VK_LEFT, 0, 20); // column 10: 84 pixels of text left of it
    EXPECT_EQ(edit.ScrollX(), 84 - 4 - 32);
    EXPECT_EQ(edit.CaretPixelX(), 84 + 2 - 48);
    Tap(VK_LEFT, 0, 6); // column 4: 36 pixels, scrolled back to 0
    EXPECT_EQ(edit.ScrollX(), 0);
    Tap(VK_END);
    EXPECT_EQ(edit.ScrollX(), 52);
    Tap(VK_HOME);
    EXPECT_EQ(edit.ScrollX(), 0);
    EXPECT_EQ(edit.CaretPixelX(), 5);
}

// Field 56 high: 48 pixels between the margins hold exactly three 16-pixel lines.
TEST_F(EditTest, MultiLineEditingAndScrolling)
{
    TRgnEdit& memo = AddEdit(200, 56);
    memo.SetLeft(220);
    memo.SetTop(50);
    int parentWheel = 0;
    window.OnMouseWheelDown = window.OnMouseWheelUp = [&](TRgnObject*, QPoint) { ++parentWheel; };
    memo.SetText(QStringLiteral("l1\r\nl2\nl3\rl4\r\nl5"));
    EXPECT_EQ(memo.Lines().size(), 5);
    EXPECT_FLOAT_EQ(memo.VisibleLines(), 3.0f);
    EXPECT_FLOAT_EQ(memo.LineHeight(), 16.0f);

    ClickAt(memo, 4 + 100, 4 + 16 + 5); // second row, right of the text
    EXPECT_EQ(memo.CaretPos(), QPoint(2, 2));
    Tap(VK_DOWN, 0, 2);
    EXPECT_EQ(memo.CaretPos(), QPoint(2, 4));
    EXPECT_EQ(memo.TopLine(), 1) << "line 4 scrolled into the last row";
    EXPECT_EQ(memo.VisibleText(), QStringLiteral("l2\r\nl3\r\nl4\r\nl5"));
    EXPECT_EQ(OverlayCaretColumn(memo, 4 + 32 + 8), 22) << "caret in the third row";
    EXPECT_EQ(OverlayCaretColumn(memo, 4 + 8), -1);

    Tap(VK_NEXT);
    EXPECT_EQ(memo.CaretPos(), QPoint(2, 5));
    EXPECT_EQ(memo.TopLine(), 2);
    Tap(VK_PRIOR);
    EXPECT_EQ(memo.CaretPos(), QPoint(2, 2));
    EXPECT_EQ(memo.TopLine(), 0);

    // The wheel scrolls the lines, never past the last page, and goes no further up the tree.
    const TPoint at{memo.GetAbsLeft() + 20, memo.GetAbsTop() + 20};
    for (int i = 0; i < 4; ++i)
        screen.MouseWheelDown(0, at);
    EXPECT_EQ(memo.TopLine(), 2);
    screen.MouseWheelUp(0, at);
    EXPECT_EQ(memo.TopLine(), 1);
    EXPECT_EQ(parentWheel, 0);

    // Backspace at a line start joins it to the line above; Delete at a line end pulls the next up.
    Tap(VK_DOWN); // (2, 3)
    Tap(VK_HOME);
    Tap(VK_BACK);
    EXPECT_EQ(memo.Lines(), (QStringList{"l1", "l2l3", "l4", "l5"}));
    EXPECT_EQ(memo.CaretPos(), QPoint(2, 2));
    Tap(VK_END);
    Tap(VK_DELETE);
    EXPECT_EQ(memo.Lines(), (QStringList{"l1", "l2l3l4", "l5"}));

    // A selection across a line break is cut with its CR LF.
    Tap(VK_UP);
    Tap(VK_HOME);
    Tap(VK_RIGHT);
    ShiftKey(VK_DOWN);
    EXPECT_EQ(memo.GetSelText(), QStringLiteral("1\r\nl"));
    CtrlKey(Qt::Key_X);
    EXPECT_EQ(clipboard.Text(), QStringLiteral("1\r\nl"));
    EXPECT_EQ(memo.Lines(), (QStringList{"l2l3l4", "l5"}));
    EXPECT_EQ(memo.CaretPos(), QPoint(1, 1));
    EXPECT_EQ(memo.GetText(), QStringLiteral("l2l3l4"));
}

// --- faults mended -----------------------------------------------------------------------------------

// Ctrl goes down in one edit and comes up while another has the focus: the first must not keep
// dropping every typed letter afterwards.
TEST_F(EditTest, CtrlReleasedElsewhereDoesNotSwallowLaterTyping)
{
    Focus(edit);
    KeyDown(VK_CONTROL, ssCtrl);
    ASSERT_TRUE(edit.CtrlDown());
    screen.MouseDown(mbLeft, ssLeft | ssCtrl, other.GetAbsLeft() + 20, other.GetAbsTop() + 12);
    screen.MouseUp(mbLeft, ssCtrl, other.GetAbsLeft() + 20, other.GetAbsTop() + 12);
    KeyUp(VK_CONTROL, 0); // reaches the other edit
    EXPECT_FALSE(edit.CtrlDown());
    Focus(edit);
    Type(QStringLiteral("abc"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("abc"));
}

// A shorter text keeps the caret inside its line: Backspace deletes at the first press.
TEST_F(EditTest, ShorterTextKeepsTheCaretInsideTheLine)
{
    Focus(edit);
    Type(QStringLiteral("abcdefgh"));
    ASSERT_EQ(edit.CaretPos(), QPoint(8, 1));
    edit.SetText(QStringLiteral("ab"));
    EXPECT_EQ(edit.CaretPos(), QPoint(2, 1));
    EXPECT_EQ(OverlayCaretColumn(edit, 12), 2 * 8 + 6) << "drawn at the line's end";
    Tap(VK_BACK);
    EXPECT_EQ(edit.GetText(), QStringLiteral("a"));
    Type(QStringLiteral("z"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("az"));
}

// A font that measures 0 high must not hang the visible-line count.
TEST_F(EditTest, ZeroHighTextEndsTheVisibleLineCount)
{
    gfx::ScopedTextMeasurer flat(std::make_unique<gfx::FixedWidthMeasurer>(8, 0, 0));
    ObjectPtr<TRgnEdit> e = Make<TRgnEdit>(100, 24);
    e->SetText(QStringLiteral("abc"));
    EXPECT_FLOAT_EQ(e->VisibleLines(), 1.0f);
    e->SetHeight(60); // Resize counts again
    EXPECT_FLOAT_EQ(e->VisibleLines(), 1.0f);
    EXPECT_EQ(e->GetText(), QStringLiteral("abc"));
}

// A field lower than one line (a large font in a small edit) keeps its line in view under the wheel and
// pages a line at a time.
TEST_F(EditTest, FieldLowerThanALineKeepsItsLineInView)
{
    gfx::ScopedTextMeasurer tall(std::make_unique<gfx::FixedWidthMeasurer>(8, 20, 2));
    edit.SetText(QStringLiteral("abc"));
    EXPECT_LT(edit.VisibleLines(), 1.0f);
    Focus(edit);
    const TPoint at{edit.GetAbsLeft() + 20, edit.GetAbsTop() + 12};
    screen.MouseWheelDown(0, at);
    EXPECT_EQ(edit.TopLine(), 0);
    EXPECT_EQ(edit.VisibleText(), QStringLiteral("abc"));
    EXPECT_EQ(OverlayCaretColumn(edit, 10), 3 * 8 + 6);

    edit.SetText(QStringLiteral("1\r\n2\r\n3"));
    Tap(VK_NEXT);
    EXPECT_EQ(edit.CaretPos(), QPoint(1, 2));
    EXPECT_EQ(edit.TopLine(), 1);
    EXPECT_EQ(edit.VisibleText(), QStringLiteral("2\r\n3"));
    EXPECT_EQ(OverlayCaretColumn(edit, 10), 1 * 8 + 6);
}

// Over an edit the host shows the text cursor, elsewhere its own again.
TEST(EditCursorTest, IBeamOverTheEdit)
{
    ScriptedDialogs dialogs;
    host::HostWidget host;
    TRgnScreen screen(300, 200, &host);
    TRgnWindow& window = screen.Add<TRgnWindow>(300, 200, 8, 8);
    TRgnEdit& edit = window.Add<TRgnEdit>(100, 24);
    edit.SetLeft(20);
    edit.SetTop(60);
    screen.MouseMove(0, 40, 70);
    EXPECT_EQ(host.cursor().shape(), Qt::IBeamCursor);
    screen.MouseMove(0, 200, 150);
    EXPECT_EQ(host.cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(dialogs.calls.empty());
}

} // namespace

// A short text set into an edit scrolled sideways is drawn inside the field, the caret at its end.
TEST_F(EditTest, NewTextBringsTheScrolledViewBackToTheCaret)
{
    Focus(edit);
    Type(QString(30, u'w'));
    ASSERT_EQ(edit.ScrollX(), 52);

    edit.SetText(QStringLiteral("ab"));
    EXPECT_EQ(edit.ScrollX(), 0);
    EXPECT_EQ(edit.CaretPixelX(), 2 * 8 + 6);
    EXPECT_EQ(OverlayCaretColumn(edit, 12), 2 * 8 + 6);
    EXPECT_GT(InkInside(*edit.GetBitmap()), 0) << "the text is drawn in the field";

    // A longer text keeps the caret's column and scrolls only as far as the caret needs: 244 pixels of
    // text left of it, the line's end (31 characters, 252) at the right margin.
    Type(QString(28, u'w'));
    edit.SetText(QString(31, u'x'));
    EXPECT_EQ(edit.CaretPos(), QPoint(30, 1));
    EXPECT_EQ(edit.ScrollX(), 252 - 200 + 8);

    edit.SetText(QString());
    EXPECT_EQ(edit.ScrollX(), 0);
}

namespace {

// Fixed-width measuring that counts the characters it was asked to measure.
class CountingMeasurer final : public gfx::TextMeasurer {
public:
    explicit CountingMeasurer(long long& Measured) : measured_(Measured) {}
    double Advance(const QFont&, const QString& Text) const override
    {
        measured_ += Text.size();
        return 8.0 * static_cast<double>(Text.size());
    }
    double LineHeight(const QFont&) const override { return 16; }
    double Ascent(const QFont&) const override { return 12; }
    double Padding(const QFont&) const override { return 2; }

private:
    long long& measured_;
};

} // namespace

// A click in a long line finds its character without measuring every prefix: with 5 000 characters
// that was 12.5 million characters measured, now a few dozen lines' worth.
TEST_F(EditTest, AClickInALongLineMeasuresFewPrefixes)
{
    long long measured = 0;
    gfx::ScopedTextMeasurer counting(std::make_unique<CountingMeasurer>(measured));
    const int n = 5000;
    edit.SetText(QString(n, u'w'));
    Focus(edit);

    struct Case { TVirtualKey From; int X; int Col; };
    // The caret goes after the character under the point: x = X + ScrollX - MarginX against the padded
    // prefix widths 8c + 4. At the line's end the view is scrolled by 8 * 5000 + 4 - 200 + 8 = 39812.
    const Case cases[] = {
        {VK_HOME, 4, 0}, {VK_HOME, 5, 1}, {VK_HOME, 16, 1}, {VK_HOME, 17, 2},
        {VK_END, 100, 4988}, {VK_END, 101, 4989}, {VK_END, 196, 5000},
    };
    for (const Case& c : cases) {
        Tap(c.From);
        measured = 0;
        ClickAt(edit, c.X, 12);
        EXPECT_EQ(edit.CaretPos(), QPoint(c.Col, 1)) << "x " << c.X;
        EXPECT_LT(measured, 60LL * n) << "x " << c.X;
    }
}
