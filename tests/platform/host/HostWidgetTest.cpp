// The host turns synthetic Qt events into the class library's order; a recording sink checks it.
#include "platform/host/HostWidget.h"
#include "platform/host/KeyMap.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ortelan;
using namespace ortelan::host;

namespace {

// Joins the letters of the flags set in S in one fixed order (S, A, C, L, R, M, D), so that
// ssShift with ssRight always reads "SR" whatever order the bits were set in; with no flag set it
// returns "-", which keeps every logged field non-empty.
std::string Shift(TShiftState S)
{
    std::string out;
    const std::pair<TShiftState, const char*> names[] = {{ssShift, "S"}, {ssAlt, "A"}, {ssCtrl, "C"}, {ssLeft, "L"},
                                                         {ssRight, "R"}, {ssMiddle, "M"}, {ssDouble, "D"}};
    for (const auto& [flag, name] : names)
        if (S & flag)
            out += name;
    return out.empty() ? "-" : out;
}

const char* ButtonName(TMouseButton B)
{
    // Any button other than mbLeft and mbRight is reported as "middle".
    return B == mbLeft ? "left" : B == mbRight ? "right" : "middle";
}

// Turns each host callback into one line in events, so a test can compare the whole order of calls
// with a single EXPECT_EQ; consumeKey and buffer let a test steer the key pre-down and the painted
// image.
class RecordingSink : public HostSink {
public:
    void HostMouseDown(TMouseButton B, TShiftState S, int X, int Y) override
    {
        Log("down " + std::string(ButtonName(B)) + " " + Shift(S) + " " + std::to_string(X) + "," + std::to_string(Y));
    }
    // Click and double-click are logged without a position, so their place in the sequence is all
    // these tests check for them.
    void HostClick() override { Log("click"); }
    void HostDblClick() override { Log("dblclick"); }
    void HostMouseMove(TShiftState S, int X, int Y) override
    {
        Log("move " + Shift(S) + " " + std::to_string(X) + "," + std::to_string(Y));
    }
    void HostMouseUp(TMouseButton B, TShiftState S, int X, int Y) override
    {
        Log("up " + std::string(ButtonName(B)) + " " + Shift(S) + " " + std::to_string(X) + "," + std::to_string(Y));
    }
    // Returning true tells the host that the wheel step was handled.
    bool HostMouseWheelDown(TShiftState S, TPoint P) override
    {
        Log("wheeldown " + Shift(S) + " " + std::to_string(P.X) + "," + std::to_string(P.Y));
        return true;
    }
    bool HostMouseWheelUp(TShiftState S, TPoint P) override
    {
        Log("wheelup " + Shift(S) + " " + std::to_string(P.X) + "," + std::to_string(P.Y));
        return true;
    }
    // When the code matches consumeKey, Result is set to 1;
    // AConsumedPreDownStopsKeyDownAndCharacter shows this suppresses the key-down and character
    // but not the release.
    void HostKeyPreDown(TWMKey& M) override
    {
        Log("predown " + std::to_string(M.CharCode));
        if (M.CharCode == consumeKey)
            M.Result = 1;
    }
    // Key-down and key-up log the virtual key with the shift state, while a character logs its
    // Unicode value, so 'A' shows up as 65 on the key lines and 97 on the char line.
    void HostKeyDown(TVirtualKey& K, TShiftState S) override { Log("keydown " + std::to_string(K) + " " + Shift(S)); }
    void HostKeyPress(QChar& K) override { Log("char " + std::to_string(K.unicode())); }
    void HostKeyPreUp(TWMKey& M) override { Log("preup " + std::to_string(M.CharCode)); }
    void HostKeyUp(TVirtualKey& K, TShiftState S) override { Log("keyup " + std::to_string(K) + " " + Shift(S)); }
    void HostResize(int W, int H) override { Log("resize " + std::to_string(W) + "x" + std::to_string(H)); }
    // Hands the host whatever bitmap the test stored in buffer, or null before it sets one.
    const gfx::Bitmap* HostBackBuffer() const override { return buffer.get(); }

    void Log(std::string S) { events.push_back(std::move(S)); }
    std::vector<std::string> events;
    std::unique_ptr<gfx::Bitmap> buffer;
    // The virtual key whose pre-down the sink marks as consumed.
    TVirtualKey consumeKey = 0;
};

class HostWidgetTest : public ::testing::Test {
protected:
    // The 100x80 size matters: the release at 150,5 in NoClickOutsideTheControlOrForOtherButtons
    // lies outside it. The clear drops anything logged while the sink was attached, so each test
    // sees only its own events.
    void SetUp() override
    {
        host.resize(100, 80);
        host.SetSink(&sink);
        sink.events.clear();
    }
    // The sink is declared after the host and is destroyed first, so it is detached here so the
    // host never holds a pointer to a destroyed sink.
    void TearDown() override { host.SetSink(nullptr); }

    void Mouse(QEvent::Type T, Qt::MouseButton B, Qt::MouseButtons Held, QPoint P,
               Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        // The global position is the local one moved by (1000, 500), so a logged coordinate shows
        // whether the host passed local or desktop coordinates; mouse callbacks log local ones,
        // wheel callbacks the desktop ones.
        QMouseEvent e(T, QPointF(P), QPointF(P + QPoint(1000, 500)), B, Held, M);
        QCoreApplication::sendEvent(&host, &e);
    }
    void Key(QEvent::Type T, int K, Qt::KeyboardModifiers M = Qt::NoModifier, const QString& Text = QString(),
             bool AutoRepeat = false)
    {
        QKeyEvent e(T, K, M, Text, AutoRepeat);
        QCoreApplication::sendEvent(&host, &e);
    }
    void Tap(int K, Qt::KeyboardModifiers M = Qt::NoModifier, const QString& Text = QString())
    {
        // A tap sends a press and then a release with the same key, modifiers and text, and no
        // auto-repeat.
        Key(QEvent::KeyPress, K, M, Text);
        Key(QEvent::KeyRelease, K, M, Text);
    }
    using Events = std::vector<std::string>;

    HostWidget host;
    RecordingSink sink;
};

} // namespace

// The click falls between the press and the release, and the release logs "-" because no button is
// held any more once it is up.
TEST_F(HostWidgetTest, ClickComesAfterThePressAndBeforeTheRelease)
{
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 12});
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {11, 12});
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {11, 12});
    EXPECT_EQ(sink.events, (Events{"down left L 10,12", "move L 11,12", "click", "up left - 11,12"}));
}

// Qt sends a double-click event in place of the second press; the host answers with "dblclick"
// followed by a down flagged D, and the second release gives no further click. The later single
// press clicking again shows the double-click state does not linger.
TEST_F(HostWidgetTest, DoubleClickGivesOneClickAndOneDoubleClick)
{
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {5, 5});
    Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {5, 5});
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {5, 5});
    EXPECT_EQ(sink.events, (Events{"down left L 5,5", "click", "up left - 5,5", "dblclick", "down left LD 5,5",
                                   "up left - 5,5"}));
    // A later single press and release clicks again.
    sink.events.clear();
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {5, 5});
    EXPECT_EQ(sink.events, (Events{"down left L 5,5", "click", "up left - 5,5"}));
}

// No click appears for a release outside the 100x80 control, for the right button or for the
// middle button. Shift held with the right button logs "SR" on the press and "S" on the release,
// when the button is no longer held.
TEST_F(HostWidgetTest, NoClickOutsideTheControlOrForOtherButtons)
{
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {150, 5});
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5}, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {5, 5}, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, {5, 5});
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {5, 5});
    Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {7, 8});
    Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, {7, 8});
    EXPECT_EQ(sink.events, (Events{"down left L 5,5", "up left - 150,5", "down right SR 5,5", "up right S 5,5",
                                   "down right RD 5,5", "up right - 5,5", "down middle M 7,8", "up middle - 7,8"}));
}

// A negative angle delta is a step down and a positive one a step up, with one step per 120. Three
// deltas of -40 add up to a single step down, and +240 gives two steps up. Every step logs the
// desktop position 1010,510, not the local 10,10, and Ctrl shows up as "C".
TEST_F(HostWidgetTest, WheelStepsCarryTheDesktopPosition)
{
    QWheelEvent down(QPointF(10, 10), QPointF(1010, 510), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&host, &down);
    QWheelEvent up(QPointF(10, 10), QPointF(1010, 510), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&host, &up);
    // A fine-grained wheel: 40 + 40 + 40 make one notch; 240 at once make two.
    for (int i = 0; i < 3; ++i) {
        QWheelEvent part(QPointF(10, 10), QPointF(1010, 510), QPoint(), QPoint(0, -40), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&host, &part);
    }
    QWheelEvent two(QPointF(10, 10), QPointF(1010, 510), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&host, &two);
    EXPECT_EQ(sink.events, (Events{"wheeldown C 1010,510", "wheelup - 1010,510", "wheeldown - 1010,510",
                                   "wheelup - 1010,510", "wheelup - 1010,510"}));
}

// The order is pre-down, key-down, character, pre-up, key-up: key A gives virtual key 65, and its
// text "a" gives character 97.
TEST_F(HostWidgetTest, KeyDownThenCharacterThenKeyUp)
{
    Tap(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(sink.events, (Events{"predown 65", "keydown 65 -", "char 97", "preup 65", "keyup 65 -"}));
}

// Return and keypad Enter both become 13. Backtab with Shift becomes Tab (9) and still builds
// character 9 although its text is empty. Delete, Ctrl and Alt keys, and F5 reach the sink as keys
// only. Keypad 5 gets virtual key 101, yet its character is '5' (53). Shift+! is the '1' key (49),
// with character 33.
TEST_F(HostWidgetTest, ControlKeysBuildTheirOwnCharacters)
{
    struct Case { int key; Qt::KeyboardModifiers mods; QString text; Events expected; };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), {"predown 13", "keydown 13 -", "char 13", "preup 13", "keyup 13 -"}},
        {Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), {"predown 13", "keydown 13 -", "char 13", "preup 13", "keyup 13 -"}},
        {Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), {"predown 9", "keydown 9 -", "char 9", "preup 9", "keyup 9 -"}},
        {Qt::Key_Backtab, Qt::ShiftModifier, QString(), {"predown 9", "keydown 9 S", "char 9", "preup 9", "keyup 9 S"}},
        {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), {"predown 27", "keydown 27 -", "char 27", "preup 27", "keyup 27 -"}},
        {Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), {"predown 8", "keydown 8 -", "char 8", "preup 8", "keyup 8 -"}},
        // Delete makes no character (never 127); Ctrl and Alt suppress characters.
        {Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"), {"predown 46", "keydown 46 -", "preup 46", "keyup 46 -"}},
        {Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"), {"predown 67", "keydown 67 C", "preup 67", "keyup 67 C"}},
        {Qt::Key_X, Qt::AltModifier, QStringLiteral("x"), {"predown 88", "keydown 88 A", "preup 88", "keyup 88 A"}},
        {Qt::Key_F5, Qt::NoModifier, QString(), {"predown 116", "keydown 116 -", "preup 116", "keyup 116 -"}},
        {Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"), {"predown 101", "keydown 101 -", "char 53", "preup 101", "keyup 101 -"}},
        {Qt::Key_Exclam, Qt::ShiftModifier, QStringLiteral("!"), {"predown 49", "keydown 49 S", "char 33", "preup 49", "keyup 49 S"}},
    };
    for (const auto& c : cases) {
        // Clearing before each tap leaves only that case's events to compare.
        sink.events.clear();
        Tap(c.key, c.mods, c.text);
        EXPECT_EQ(sink.events, c.expected) << c.key;
    }
}

// With Ctrl, Cyrillic С, М and Ч come out as 'C' (67), 'V' (86) and 'X' (88) and give no
// character. Й typed without Ctrl maps to 'Q' (81) but still delivers й itself (1081).
TEST_F(HostWidgetTest, CyrillicLayoutKeysMapToTheLatinKeyAtTheSamePlace)
{
    // С sits on C, М on V, Ч on X, Й on Q: Ctrl+C/V/X work in the Russian layout.
    Tap(0x0421, Qt::ControlModifier, QString());
    Tap(0x041C, Qt::ControlModifier, QString());
    Tap(0x0427, Qt::ControlModifier, QString());
    EXPECT_EQ(sink.events, (Events{"predown 67", "keydown 67 C", "preup 67", "keyup 67 C", "predown 86", "keydown 86 C",
                                   "preup 86", "keyup 86 C", "predown 88", "keydown 88 C", "preup 88", "keyup 88 C"}));
    // Typed without Ctrl, the Cyrillic character itself arrives.
    sink.events.clear();
    Tap(0x0419, Qt::NoModifier, QStringLiteral("й"));
    EXPECT_EQ(sink.events, (Events{"predown 81", "keydown 81 -", "char 1081", "preup 81", "keyup 81 -"}));
    // The table behind it, for the letters and symbol keys of the layout.
    struct Case { int key; TVirtualKey vk; };
    // Upper-case Ё (0x0401) and lower-case ё (0x0451) both give VK_OEM_3, so the mapping does not
    // depend on letter case.
    const Case cases[] = {{0x0424, 'A'}, {0x042F, 'Z'}, {0x0425, VK_OEM_4}, {0x0416, VK_OEM_1}, {0x042D, VK_OEM_7},
                          {0x0411, VK_OEM_COMMA}, {0x042E, VK_OEM_PERIOD}, {0x0401, VK_OEM_3}, {0x0451, VK_OEM_3}};
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFromQt(c.key, Qt::NoModifier), c.vk) << std::hex << c.key;
    // X11 key codes name the physical place whatever the layout.
    EXPECT_EQ(VirtualKeyFromX11KeyCode(54), 'C');
    EXPECT_EQ(VirtualKeyFromX11KeyCode(38), 'A');
    // The digit row maps to the digit's own character code: key code 10 gives '1'.
    EXPECT_EQ(VirtualKeyFromX11KeyCode(10), '1');
    EXPECT_EQ(VirtualKeyFromX11KeyCode(61), VK_OEM_2);
    EXPECT_EQ(VirtualKeyFromX11KeyCode(9), 0); // Escape is not in the main block
}

// For é and 中 the sink receives nothing at all, neither pre-down nor key-down, so the whole
// keystroke is dropped, not just its character; only the z tap is logged.
TEST_F(HostWidgetTest, CharactersOutsideCodePage1251AreDropped)
{
    Tap(Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
    Tap(0, Qt::NoModifier, QStringLiteral("中"));
    Tap(Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    EXPECT_EQ(sink.events, (Events{"predown 90", "keydown 90 -", "char 122", "preup 90", "keyup 90 -"}));
}

// Qt reports no ShiftModifier on the press of Shift itself and does report it on its release; the
// host reverses both, logging "S" on the way down and "-" on the way up.
TEST_F(HostWidgetTest, ShiftCountsAsHeldWhileItGoesDownAndNotWhileItComesUp)
{
    Key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    Key(QEvent::KeyPress, Qt::Key_Tab, Qt::ShiftModifier, QStringLiteral("\t"));
    Key(QEvent::KeyRelease, Qt::Key_Tab, Qt::ShiftModifier, QStringLiteral("\t"));
    Key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(sink.events, (Events{"predown 16", "keydown 16 S", "predown 9", "keydown 9 S", "char 9", "preup 9",
                                   "keyup 9 S", "preup 16", "keyup 16 -"}));
}

// The auto-repeat release is dropped, while the auto-repeat press is delivered in full as a second
// pre-down, key-down and character; only the final real release gives pre-up and key-up.
TEST_F(HostWidgetTest, AutoRepeatReleasesAreDropped)
{
    Key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    Key(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), true);
    Key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), true);
    Key(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(sink.events, (Events{"predown 66", "keydown 66 -", "char 98", "predown 66", "keydown 66 -", "char 98",
                                   "preup 66", "keyup 66 -"}));
}

// A consumed pre-down for VK_LEFT (37) suppresses the key-down and any character, but pre-up and
// key-up still arrive.
TEST_F(HostWidgetTest, AConsumedPreDownStopsKeyDownAndCharacter)
{
    sink.consumeKey = VK_LEFT;
    Tap(Qt::Key_Left);
    EXPECT_EQ(sink.events, (Events{"predown 37", "preup 37", "keyup 37 -"}));
}

// Mouse tracking lets moves reach the host with no button held. Accepting ShortcutOverride makes
// Ctrl+C arrive as a key, not as a shortcut. sendEvent returning true for Tab shows the host
// handled it itself, with no focus change; no release is sent, so there is no pre-up.
TEST_F(HostWidgetTest, TabAndShortcutsStayWithTheHost)
{
    EXPECT_EQ(host.focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(host.hasMouseTracking());
    EXPECT_TRUE(host.testAttribute(Qt::WA_OpaquePaintEvent));
    QKeyEvent over(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    over.ignore();
    QCoreApplication::sendEvent(&host, &over);
    EXPECT_TRUE(over.isAccepted());
    // Tab arrives as a key even through the widget's own event handling.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_TRUE(QCoreApplication::sendEvent(&host, &tab));
    EXPECT_EQ(sink.events, (Events{"predown 9", "keydown 9 -", "char 9"}));
}

TEST_F(HostWidgetTest, ResizeAndPaintTheBackBuffer)
{
    // Resizing the widget and delivering the resize event logs the new size.
    host.resize(30, 20);
    QResizeEvent e(QSize(30, 20), QSize(100, 80));
    QCoreApplication::sendEvent(&host, &e);
    EXPECT_EQ(sink.events.back(), "resize 30x20");

    // The 20x20 buffer is painted from the widget's origin; at (25,5) the 30-pixel-wide widget
    // lies beyond it and shows the fill. The 0xFFFFFF mask ignores alpha when comparing.
    sink.buffer = std::make_unique<gfx::Bitmap>(20, 20, gfx::PixelFormat::Bits24);
    sink.buffer->Clear(0xFF102030);
    const QImage shown = host.grab().toImage();
    EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFFu, 0x102030u);
    EXPECT_EQ(shown.pixel(25, 5) & 0xFFFFFFu, 0xFFFFFFu); // beyond the buffer: filled
}

TEST_F(HostWidgetTest, NoSinkNoCrash)
{
    // With no sink, input is dropped and the widget can still be grabbed; the sink detached here
    // logs nothing.
    host.SetSink(nullptr);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
    Tap(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_FALSE(host.grab().isNull());
    EXPECT_TRUE(sink.events.empty());
}
