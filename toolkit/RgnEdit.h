#pragma once
// The text-entry widget and its caret.
//
// TRgnEdit holds its text as lines and shows, in a rounded white field, the lines from TopLine on,
// scrolled sideways by ScrollX. While it has the focus a caret blinks (TCaret, 300 ms); the user selects
// with Shift and the cursor keys or by dragging the mouse, copies, cuts and pastes through the clipboard
// (Ctrl+C/X/V; the host reports the Russian layout's keys with the Latin key codes, so the same keys
// work there), masks the text with a password character, gets back the text it had on entry with Esc,
// and raises OnReturn with Enter. Typed characters are those of code page 1251 that the host delivers.
//
// Positions: a caret position is (column, line), the column counting the characters left of the caret
// (0 = line start) and the line counting from 1. Character offsets are those of the lines joined with
// CR LF after every line (TextPosToOffset), so a line break counts two characters.
//
// Key handling in short:
//   key-down  caret off; movement (Page Up/Down, End, Home, arrows), Delete, Ctrl+C/X/V; Shift sets the
//             selection anchor, movement with Shift moves the selection's end, without clears it;
//             then the caret is scrolled into view and comes on at once
//   key-press a 1251 character replaces the selection; Backspace, Tab (focus moves), Enter (OnReturn),
//             Esc (text on entry back); then scrolled into view, caret on (not after Tab)
//   key-up    Shift drops the anchor, Ctrl the Ctrl flag
#include "toolkit/EditCaret.h"
#include "toolkit/RgnInput.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Drawing.h"

#include <QPoint>
#include <QStringList>

#include <memory>

namespace ortelan {

// Character #149 of code page 1251, the mask of password edits.
inline constexpr char16_t PasswordBullet = u'\u2022';

class TRgnEdit : public TRgnInputObject {
public:
    ~TRgnEdit() override;

    int MarginX = 4;                // horizontal inner margin
    int MarginY = 4;                // vertical inner margin
    std::uint16_t WheelStep = 1;    // lines per wheel notch
    std::uint16_t ScrollReserve = 32; // pixels kept in view beside the caret when scrolling sideways
    TNotifyEvent OnReturn;          // Enter was pressed

    // --- the text ---
    // The first line, or "" when the edit holds no line.
    [[nodiscard]] QString GetText() const;
    // Replaces the text (split at CR LF, CR or LF); the caret goes to line 1 and stays inside it, and
    // the view scrolls to the caret.
    // Hides TRgnAutoHeightObject::SetText: an edit keeps its text in Lines, not in Text().
    void SetText(const QString& Value);
    // One entry per line; none when the edit is empty.
    [[nodiscard]] const QStringList& Lines() const { return FLines; }
    // The lines joined, each followed by CR LF: the text that offsets count in.
    [[nodiscard]] QString LinesText() const;
    // The whole text when the edit last got the focus; what Esc restores.
    [[nodiscard]] const QString& TextOnEntry() const { return FTextOnEntry; }
    // The text drawn by the last Paint: the lines from TopLine on, joined with CR LF.
    [[nodiscard]] const QString& VisibleText() const { return FVisibleText; }

    // --- look ---
    [[nodiscard]] QChar PasswordChar() const { return FPasswordChar; }
    // When not #0, every character is shown as this one; copy and cut then do nothing.
    void SetPasswordChar(QChar Value) { FPasswordChar = Value; }
    // The displayed form of a text: itself, or the password character once per character (line breaks
    // are kept, so offsets still match).
    [[nodiscard]] QString Displayed(const QString& Text) const;
    [[nodiscard]] TColor SelectionColor() const { return FSelectionColor; }
    [[nodiscard]] std::uint8_t SelectionAlpha() const { return FSelectionAlpha; }
    [[nodiscard]] const gfx::Brush& SelectionBrush() const { return FSelectionBrush; }

    // --- caret, scrolling and selection ---
    [[nodiscard]] TCaret& Caret() { return FCaret; }
    [[nodiscard]] const TCaret& Caret() const { return FCaret; }
    [[nodiscard]] QPoint CaretPos() const { return QPoint(FCaret.Col, FCaret.Line); }
    [[nodiscard]] int TopLine() const { return FTopLine; }
    [[nodiscard]] int ScrollX() const { return FScrollX; }
    [[nodiscard]] float LineHeight() const { return FLineHeight; }
    // How many lines fit between the vertical margins, fractional.
    [[nodiscard]] float VisibleLines() const { return FVisibleLines; }
    [[nodiscard]] QPoint SelStart() const { return FSelStart; }
    [[nodiscard]] QPoint SelEnd() const { return FSelEnd; }
    [[nodiscard]] bool AnchorSet() const { return FAnchorSet; }
    [[nodiscard]] bool CtrlDown() const { return FCtrlDown; }
    // A selection exists: SelEnd is on a line and the two points give different offsets.
    [[nodiscard]] bool HasSelection() const;
    // The selected characters (line breaks as CR LF); "" without a selection.
    [[nodiscard]] QString GetSelText() const;
    // Character offset of the start of line N + 1: the sum of length + 2 over the first N lines.
    [[nodiscard]] int LineOffset(int N) const;
    // The caret's x in the edit (left of ScrollX taken off) as PaintCaret draws it.
    [[nodiscard]] int CaretPixelX();
    // The picture of the caret, Width x Height, drawn over the edit while the caret is shown.
    [[nodiscard]] const gfx::Bitmap* CaretOverlay() const { return FCaretOverlay.get(); }

    // Renders the caret overlay for the caret's position and phase.
    virtual void PaintCaret();
    void Paint() override;
    void Resize() override;

    void DoEnter() override;
    void DoExit() override;
    void CNKeyDown(TWMKey& Message) override;
    void CNKeyUp(TWMKey& Message) override;
    void KeyDown(TVirtualKey& Key, TShiftState Shift) override;
    void KeyUp(TVirtualKey& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    // The wheel scrolls the lines and goes no further: neither the wheel events nor the parent see it.
    bool MouseWheelDown(TShiftState Shift, QPoint MousePos) override;
    bool MouseWheelUp(TShiftState Shift, QPoint MousePos) override;

protected:
    TRgnEdit(int AWidth, int AHeight) : TRgnInputObject(AWidth, AHeight) {}
    void Init() override;

    // Adjusts TopLine and ScrollX so that the caret is in view; repaints nothing.
    void ScrollToCaret();
    // Removes the selected characters; the caret goes to the earlier end. True when anything went.
    bool DeleteSelection();
    // Both points to (0, 0), anchor dropped; true when there was a selection.
    bool ClearSelection();
    // Fractional count of lines that fit; also sets LineHeight.
    float CalcVisibleLines();
    // Places the caret under the point (edit coordinates) and scrolls to it.
    void CaretFromPoint(int X, int Y);

private:
    void CaretShow(int Col, int Line);
    void CaretHide(int Col, int Line);
    void CaretMove(int Col, int Line);
    // The measuring canvas with the edit's font selected.
    gfx::DC& MeasureCanvas();
    [[nodiscard]] gfx::TextRenderingHint Hint() const;
    [[nodiscard]] int LineCount() const { return static_cast<int>(FLines.size()); }
    // The caret's line, "" when the caret stands on no line.
    [[nodiscard]] QString CaretLine() const;
    [[nodiscard]] bool CaretOnLine() const { return FCaret.Line >= 1 && FCaret.Line <= LineCount(); }
    // Whole lines a page moves; at least one.
    [[nodiscard]] int PageLines() const;
    [[nodiscard]] int Offset(QPoint P) const;
    // Puts Text into the caret's line at the caret (clamped to the line).
    void InsertAtCaret(const QString& Text);
    // The clipboard text's first line at the caret (after the selection has gone).
    void PasteClipboard();
    // Column cut to the caret line's length.
    void KeepColInLine();
    void ReplaceLines(const QString& Text);
    void UpdateOnScreen();

    QStringList FLines;
    QString FVisibleText;
    QString FTextOnEntry;
    TCaret FCaret;
    float FLineHeight = 0;
    float FVisibleLines = 1.0f;
    // Its canvas, given the edit's font before each use, is the device context of all measuring and
    // text drawing (a canvas without a surface: it measures only).
    gfx::Bitmap FMeasureBitmap;
    int FTopLine = 0;
    int FScrollX = 0;
    QChar FPasswordChar;
    QPoint FSelStart;
    QPoint FSelEnd;
    gfx::Brush FSelectionBrush = gfx::Brush::Solid(0);
    bool FAnchorSet = false;
    bool FCtrlDown = false;
    TColor FSelectionColor = 0;
    std::uint8_t FSelectionAlpha = 0;
    std::unique_ptr<gfx::Bitmap> FCaretOverlay;
};

} // namespace ortelan
