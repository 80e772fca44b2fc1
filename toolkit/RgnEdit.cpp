/*
 * A text edit drawn into its own bitmap that keeps its text as a list of lines (FLines). It has a
 * caret with a 0-based column and a 1-based line, a 0-based top line for scrolling up and down,
 * and a pixel offset (FScrollX) for scrolling sideways. The key, character and mouse handlers
 * change the lines and caret, then call ScrollToCaret so that both scroll values follow the caret.
 * Paint redraws background, frame, text, selection and the caret overlay that PaintCaret builds. A
 * selection is two (column, line) points turned into offsets in the lines joined with
 * two-character breaks. Init must run first: it wires the caret's events back to this edit, and
 * the destructor unhooks them.
 */
#include "toolkit/RgnEdit.h"

// RgnScreen.h needs the window class complete (its weak popup link).
#include "toolkit/RgnWindow.h"
#include "toolkit/RgnScreen.h"

#include "platform/system/Cp1251.h"
#include "foundation/GDIP_Ext.h"
#include "foundation/TextLines.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Rounding.h"
#include "platform/host/HostWidget.h"
#include "platform/system/Clipboard.h"

#include <algorithm>
#include <cmath>

namespace ortelan {
namespace {

constexpr ARGB TextColor = 0xFF000000;        // text is always opaque black, whatever the font colour
constexpr ARGB PlaceholderColor = 0x48000000; // "[пусто]": black at alpha 72
constexpr ARGB FrameColor = 0xA0000000;       // inner frame
constexpr ARGB FocusRingColor = 0xC0FF8000;   // orange at alpha 192
constexpr TColor DefaultSelectionColor = 0x0080FF; // class-library colour: orange
constexpr std::uint8_t DefaultSelectionAlpha = 96;

// The settings every picture of the edit is drawn with.
void SetUpGraphics(gfx::Graphics& G, gfx::TextRenderingHint Hint)
{
    // Paint and PaintCaret both call this, so the text and the caret overlay share one page unit
    // and one text hint.
    G.SetPageUnit(DefaultPageUnit);
    G.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
    G.SetTextRenderingHint(Hint);
    G.SetInterpolationMode(gfx::InterpolationMode::HighQualityBicubic);
}

// Everything up to the first line break.
QString FirstLine(const QString& Text)
{
    // Stops at whichever of CR or LF comes first: for "ab\r\ncd" it returns "ab", and a text with
    // no break comes back whole.
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == u'\r' || Text[i] == u'\n')
            return Text.left(i);
    }
    return Text;
}

// The letter of the paste key in both layouts: V and the Russian М on the same key.
bool IsPasteLetter(QChar C)
{
    return C == u'V' || C == u'v' || C == u'\u041C' || C == u'\u043C';
}

} // namespace

// --- edit: set-up and text ---------------------------------------------------------------------------

TRgnEdit::~TRgnEdit()
{
    // The caret's events point at this edit: silence them before the members go.
    FCaret.OnShow = nullptr;
    FCaret.OnHide = nullptr;
    FCaret.OnMove = nullptr;
    // Edit is cleared too, so the caret keeps no pointer to this edit.
    FCaret.Edit = nullptr;
}

// Sets every field before first use and hooks the caret's show, hide and move events to CaretShow,
// CaretHide and CaretMove through lambdas that capture this.
void TRgnEdit::Init()
{
    TRgnInputObject::Init();
    // The lambda reads MarginY when it is called, so it reports the margins as they are then: 8
    // pixels with the MarginY of 4 set below.
    OnGetExtraHeight = [this](TRgnObject*, int& Extra) { Extra = 2 * MarginY; };
    SetTabStop(true);
    FTextOnEntry.clear();
    FAnchorSet = false;
    FCtrlDown = false;
    FVisibleLines = 1.0f;
    FLines.clear();
    FPasswordChar = QChar();
    WheelStep = 1;
    ScrollReserve = 32;
    FLineHeight = 0;
    MarginX = 4;
    MarginY = 4;
    FCaret.Edit = this;
    FCaret.Col = 0;
    // Lines count from 1 here while FTopLine counts from 0, so the first line in view is FTopLine
    // + 1.
    FCaret.Line = 1;
    FCaret.OnShow = [this](int Col, int Line) { CaretShow(Col, Line); };
    FCaret.OnHide = [this](int Col, int Line) { CaretHide(Col, Line); };
    FCaret.OnMove = [this](int Col, int Line) { CaretMove(Col, Line); };
    FTopLine = 0;
    FScrollX = 0;
    ClearSelection();
    FSelectionColor = DefaultSelectionColor;
    FSelectionAlpha = DefaultSelectionAlpha;
    FSelectionBrush = gfx::Brush::Solid(ColorToARGB(FSelectionColor, FSelectionAlpha)); // $60FF8000
    SetColor(0xFFFFFFFF); // then Paint
}

QString TRgnEdit::GetText() const
{
    // Only the first line is returned; LinesText gives all lines joined.
    return FLines.isEmpty() ? QString() : FLines.first();
}

void TRgnEdit::SetText(const QString& Value)
{
    FLines = TextToLines(Value);
    FCaret.SetLine(1);
    // The column stays, but never past the end of the line: Backspace must delete at once.
    KeepColInLine();
    if (FTopLine >= FCaret.Line)
        FTopLine = FCaret.Line - 1;
    // Refreshed before ScrollToCaret, which compares the caret's distance from the top line with
    // this count.
    FVisibleLines = CalcVisibleLines();
    // The sideways offset of the old text must not hide the new one: it follows the caret into view.
    const int oldScrollX = FScrollX;
    ScrollToCaret();
    // The overlay holds the caret's x with the old offset already applied, so it is rebuilt when
    // the offset changed.
    if (FScrollX != oldScrollX && FCaret.Shown)
        PaintCaret();
    Paint();
}

QString TRgnEdit::LinesText() const
{
    return LinesToText(FLines);
}

void TRgnEdit::ReplaceLines(const QString& Text)
{
    FLines = TextToLines(Text);
}

// Each character is replaced one for one and breaks are kept, so masked text lays out in the same
// lines and columns: with '*' the text "ab\r\nc" shows as "**\r\n*".
QString TRgnEdit::Displayed(const QString& Text) const
{
    if (FPasswordChar.isNull())
        return Text;
    QString shown = Text;
    for (QChar& c : shown) {
        if (c != u'\r' && c != u'\n')
            c = FPasswordChar;
    }
    return shown;
}

gfx::DC& TRgnEdit::MeasureCanvas()
{
    // The font is set again on every call, so measurements follow a change of font.
    gfx::DC& dc = FMeasureBitmap.Canvas();
    dc.SetFont(Font().Spec());
    return dc;
}

gfx::TextRenderingHint TRgnEdit::Hint() const
{
    return static_cast<gfx::TextRenderingHint>(TextRenderingHint);
}

QString TRgnEdit::CaretLine() const
{
    // Empty when the caret is on no line, so callers can take its size without checking the index.
    return CaretOnLine() ? FLines[FCaret.Line - 1] : QString();
}

int TRgnEdit::PageLines() const
{
    // A field lower than one line still pages one line at a time, and the wheel cannot scroll its only
    // line out of view.
    return std::max(1, static_cast<int>(FVisibleLines));
}

int TRgnEdit::Offset(QPoint P) const
{
    return TextPosToOffset(P, LinesText());
}

// Offset of the start of line N + 1 in the joined text: each line counts its length plus 2 for its
// break. For lines "ab" and "c", LineOffset(1) is 4. N is capped at the line count.
int TRgnEdit::LineOffset(int N) const
{
    int offset = 0;
    for (int i = 0; i < std::min(N, LineCount()); ++i)
        offset += static_cast<int>(FLines[i].size()) + 2;
    return offset;
}

void TRgnEdit::KeepColInLine()
{
    const int length = static_cast<int>(CaretLine().size());
    if (FCaret.Col > length)
        FCaret.SetCol(length);
}

void TRgnEdit::InsertAtCaret(const QString& Text)
{
    if (!CaretOnLine())
        return;
    QString& line = FLines[FCaret.Line - 1];
    // The column is clamped to the line's length, so a column past the end appends the text.
    line.insert(std::clamp<qsizetype>(FCaret.Col, 0, line.size()), Text);
}

void TRgnEdit::UpdateOnScreen()
{
    // Does nothing when the edit is on no screen.
    if (TRgnScreen* screen = GetScreen())
        screen->UpdateObject(this);
}

// --- selection ---------------------------------------------------------------------------------------

bool TRgnEdit::HasSelection() const
{
    // A line below 1 means the selection was cleared, because ClearSelection puts both ends at (0,
    // 0); equal offsets mean an empty range.
    return FSelEnd.y() >= 1 && Offset(FSelStart) != Offset(FSelEnd);
}

bool TRgnEdit::ClearSelection()
{
    // Reports whether the two ends differed before resetting them.
    const bool had = FSelStart != FSelEnd;
    FSelStart = QPoint(0, 0);
    FSelEnd = QPoint(0, 0);
    FAnchorSet = false;
    return had;
}

QString TRgnEdit::GetSelText() const
{
    const QString text = LinesText();
    // The ends may come in either order, since Shift+Left leaves FSelEnd before FSelStart. min and
    // abs give the same range both ways: ends at offsets 7 and 3 give the four characters from
    // offset 3.
    const int o1 = TextPosToOffset(FSelStart, text);
    const int o2 = TextPosToOffset(FSelEnd, text);
    if (o1 == o2)
        return QString();
    return text.mid(std::min(o1, o2), std::abs(o1 - o2));
}

bool TRgnEdit::DeleteSelection()
{
    QString text = LinesText();
    const int o1 = TextPosToOffset(FSelStart, text);
    const int o2 = TextPosToOffset(FSelEnd, text);
    if (o1 == o2)
        return false;
    // The removal works on the joined text and the lines are rebuilt from it, so a selection that
    // crosses breaks merges the lines around it.
    text.remove(std::min(o1, o2), std::abs(o1 - o2));
    ReplaceLines(text);
    QPoint first = o1 < o2 ? FSelStart : FSelEnd;
    // An anchor that was never set stands at (0, 0), which is the text's start on line 1.
    if (first.y() < 1)
        first = QPoint(0, 1);
    // The caret goes to the earlier end of the removed range.
    FCaret.Col = first.x();
    FCaret.Line = first.y();
    ClearSelection();
    if (FCaret.Line < FTopLine)
        FTopLine = std::max(0, FCaret.Line - 1);
    return true;
}

// --- measuring and scrolling -------------------------------------------------------------------------

float TRgnEdit::CalcVisibleLines()
{
    gfx::DC& dc = MeasureCanvas();
    const int avail = Height() - 2 * MarginY;
    // The lines are joined without a break after the last one: our layout counts a final break as one
    // more (empty) line, and k lines must measure k lines high.
    QStringList sample;
    int previous = 0;
    float measured = 0;
    for (;;) {
        sample.append(QStringLiteral("Aq"));
        measured = TextHeightGP(dc, sample.join(QStringLiteral("\r\n")), Hint());
        // Rounded so the test against avail is made in whole pixels.
        const int height = RoundHalfEven(measured);
        if (height > avail)
            break;
        // A text that measures no higher with one more line would keep this loop going for ever.
        if (height <= previous)
            break;
        previous = height;
    }
    const auto k = static_cast<int>(sample.size());
    // The average height per line, taken over the sample that includes the line which no longer
    // fit.
    FLineHeight = measured / static_cast<float>(k);
    // A line height of zero or less falls back to one visible line.
    if (FLineHeight <= 0)
        return 1.0f;
    sample.removeLast();
    const int n = k - 1;
    const float d = TextHeightGP(dc, sample.join(QStringLiteral("\r\n")), Hint());
    return (static_cast<float>(avail) - d) / FLineHeight + static_cast<float>(n);
}

void TRgnEdit::ScrollToCaret()
{
    const int pageLines = PageLines();
    const int count = LineCount();
    if (static_cast<float>(FCaret.Line - FTopLine) > FVisibleLines)
        FTopLine = std::max(0, std::min(count - pageLines, FCaret.Line - pageLines));
    if (FCaret.Line - 1 < FTopLine)
        FTopLine = std::max(0, FCaret.Line - 1);
    if (count == 0) {
        FScrollX = 0;
        return;
    }
    gfx::DC& dc = MeasureCanvas();
    const QString line = CaretLine();
    const float w1 = TextWidthGP(dc, Displayed(line.left(FCaret.Col)), Hint());
    const float w2 = TextWidthGP(dc, Displayed(line), Hint());
    // ScrollReserve is kept free beside the caret. Example: width 200, MarginX 4, ScrollReserve 32
    // gives avail 160. A caret at w1 = 180 with FScrollX 0 gives FScrollX 20; endLimit is w2 - 200
    // + 8.
    const int avail = Width() - 2 * MarginX - ScrollReserve;
    if (w1 - static_cast<float>(FScrollX) > static_cast<float>(avail) && w1 <= w2) {
        // The caret has passed the right edge; the end of the text is not pulled past the right margin.
        FScrollX = RoundHalfEven(w1 - static_cast<float>(avail));
        const int endLimit = RoundHalfEven(w2) - Width() + 2 * MarginX;
        if (FScrollX > endLimit)
            FScrollX = std::max(0, endLimit);
    } else if (RoundHalfEven(w1) < FScrollX + MarginX + ScrollReserve) {
        // Near or past the left edge.
        FScrollX = std::max(0, RoundHalfEven(w1) - MarginX - ScrollReserve);
    }
}

// The line comes from Y in steps of the line height, and the column from how many displayed
// characters fit in the width up to X once the sideways scroll is added. With MarginY 4,
// FLineHeight 12, FTopLine 0 and Y 30, the line is 1 + floor(26 / 12) = 3.
void TRgnEdit::CaretFromPoint(int X, int Y)
{
    if (FLines.isEmpty()) {
        // With no lines only the column is reset; the caret's line is left as it is.
        FCaret.Col = 0;
        return;
    }
    // The line under the point, among the lines in view.
    int line = FTopLine + 1;
    if (FLineHeight > 0)
        line += static_cast<int>(std::floor(static_cast<float>(Y - MarginY) / FLineHeight));
    // LineCount is at least 1 here, because FLines was found not empty above.
    FCaret.Line = std::clamp(line, 1, LineCount());
    FCaret.Col = CharsToWidth(MeasureCanvas(), Displayed(CaretLine()), Point(X + FScrollX - MarginX, 0), Hint());
    ScrollToCaret();
}

// --- painting ----------------------------------------------------------------------------------------

void TRgnEdit::Paint()
{
    // Redraws the whole picture into the object's bitmap in layers: background, frame or focus
    // ring, placeholder, text, translucent selection, and last the caret overlay.
    TRgnInputObject::Paint();
    TScanLinedBMP* bitmap = GetBitmap();
    if (!bitmap)
        return;
    gfx::Graphics g(*bitmap);
    SetUpGraphics(g, Hint());
    gfx::DC& dc = MeasureCanvas();

    // Measured again from one line of "Wq", which replaces the average from CalcVisibleLines;
    // CaretFromPoint and PaintCaret use the latest value.
    FLineHeight = TextHeightGP(dc, QStringLiteral("Wq"), Hint());
    // The lines from TopLine on; for a one-line edit, its text.
    FVisibleText = FLines.mid(FTopLine).join(QStringLiteral("\r\n"));

    const int w = Width();
    const int h = Height();
    // Filled with the object's colour, which Init sets to white.
    DrawRoundRect(g, 0, 0, w - 1, h - 1, 4, 4, 0, 0, Color(), false);
    const TRect textRect = Rect(MarginX, MarginY, w - MarginX, h - MarginY);
    if (Focused()) {
        DrawRoundRect(g, 1, 1, w - 3, h - 3, 3, 3, 1.6f, FrameColor, 0, false);
        DrawRoundRect(g, 0, 0, w - 1, h - 1, 4, 4, 1.2f, FocusRingColor, 0, false);
    } else {
        DrawRoundRect(g, 1, 1, w - 3, h - 3, 4, 4, 1.6f, FrameColor, 0, false);
        // The placeholder shows only when the edit has no focus and nothing is in view.
        if (FVisibleText.isEmpty())
            DrawTextGraphics(g, dc, QStringLiteral("[пусто]"), textRect, PlaceholderColor, 0,
                             gfx::StringFormatFlags::NoWrap, gfx::StringTrimming::None, gfx::StringAlignment::Near,
                             gfx::StringAlignment::Near);
    }
    const QString shown = Displayed(FVisibleText);
    // One draw call covers every visible line, and FScrollX moves all of them left by the same
    // amount.
    DrawTextGraphics(g, dc, shown, textRect, TextColor, FScrollX, gfx::StringFormatFlags::NoWrap,
                     gfx::StringTrimming::None, gfx::StringAlignment::Near, gfx::StringAlignment::Near);

    if (FSelEnd.y() >= 1) {
        const QString text = LinesText();
        const int o1 = TextPosToOffset(FSelStart, text);
        const int o2 = TextPosToOffset(FSelEnd, text);
        // Selection offsets count from the start of the whole text, so the offset of the first
        // line in view is taken off. Example: lines "ab", "cd", "ef" with FTopLine 1 give base 4
        // and FVisibleText "cd\r\nef". Offsets 5 to 9 give first 1 and length min(6, 5) - 1 = 4,
        // which covers "d\r\ne".
        const int base = LineOffset(FTopLine);
        const int first = std::max(0, std::min(o1, o2) - base);
        const int length = std::min(static_cast<int>(FVisibleText.size()), std::max(o1, o2) - base) - first;
        if (length > 0) {
            // The layout of the drawn text: the text rectangle's left and top, moved left by ScrollX.
            const int left = MarginX - FScrollX;
            // The layout rectangle is the one the text is drawn in, moved left by the offset and
            // widened by it, so the measured regions fall on the drawn characters.
            const int layoutWidth = RoundHalfEven(FLineHeight) + w + FScrollX;
            const int layoutHeight = h - MarginY;
            std::vector<gfx::Region> regions;
            MeasureCharRanges(dc, Rect(left, MarginY, left + layoutWidth, MarginY + layoutHeight), shown,
                              gfx::CharacterRange{first, length}, gfx::StringFormatFlags::NoWrap, Hint(), regions);
            // Translucent, over the text.
            for (const gfx::Region& region : regions)
                FillRegionClipped(g, region, FSelectionBrush, textRect);
        }
    }
    if (FCaret.Shown)
        DrawImageFaded(g, FCaretOverlay.get(), 0, 0, w, h, 0);
}

int TRgnEdit::CaretPixelX()
{
    // With no lines the caret sits just inside the left margin.
    if (FLines.isEmpty())
        return MarginX + 1;
    const float w = TextWidthGP(MeasureCanvas(), Displayed(CaretLine().left(FCaret.Col)), Hint());
    // The width of the displayed text before the caret, plus the margin, minus 2, is never less
    // than MarginX + 1, and then the offset is taken off. A width of 40.4 with FScrollX 0 gives
    // 42.
    return std::max(MarginX + 1, RoundHalfEven(w) + MarginX - 2) - FScrollX;
}

void TRgnEdit::PaintCaret()
{
    // A new overlay at the current size is made and cleared to transparent on every call, so a
    // hidden caret leaves an empty overlay.
    FCaretOverlay = std::make_unique<gfx::Bitmap>(Width(), Height(), gfx::PixelFormat::Bits32);
    FCaretOverlay->Clear(0);
    if (!FCaret.Shown)
        return;
    gfx::Graphics g(*FCaretOverlay);
    SetUpGraphics(g, Hint());
    const int x = CaretPixelX();
    // A caret line above the view draws nothing.
    if (FCaret.Line <= FTopLine)
        return;
    const int top = std::max(MarginY, RoundHalfEven(static_cast<float>(FCaret.Line - FTopLine - 1) * FLineHeight) + MarginY);
    const int bottom = std::max(top, std::min(Height() - MarginY, top + RoundHalfEven(FLineHeight)));
    DrawLineEx(g, x, top, x, bottom, TextColor, FLineHeight / 24 + 1, gfx::LineCap::NoAnchor, gfx::LineCap::NoAnchor,
               gfx::DashStyle::Solid, gfx::DashCap::Flat);
}

void TRgnEdit::CaretShow(int, int)
{
    // The position arguments go unused; the caret's own fields are read.
    PaintCaret();
    UpdateOnScreen();
}

void TRgnEdit::CaretHide(int, int)
{
    // Ignored while the caret is inactive; DoExit rebuilds the overlay itself after switching the
    // caret off.
    if (!FCaret.GetActive())
        return;
    PaintCaret();
    UpdateOnScreen();
}

void TRgnEdit::CaretMove(int, int)
{
    // Rebuilds the overlay without updating the screen.
    if (FCaret.GetActive())
        PaintCaret();
}

void TRgnEdit::Resize()
{
    TRgnInputObject::Resize();
    // The number of visible lines depends on the height, so it is measured again.
    FVisibleLines = CalcVisibleLines();
}

// --- focus -------------------------------------------------------------------------------------------

void TRgnEdit::DoEnter()
{
    // Ctrl may have been let go while another widget had the focus: that release never reached us.
    FCtrlDown = false;
    // The focus flags are reset and the caret is switched on before the overlay and bitmap are
    // redrawn.
    FCaret.SetActive(true);
    // A snapshot of the text on entry, which Escape in KeyPress puts back.
    FTextOnEntry = LinesText();
    ClearSelection();
    PaintCaret();
    Paint();
    TRgnInputObject::DoEnter();
}

void TRgnEdit::DoExit()
{
    FCtrlDown = false;
    FCaret.SetActive(false);
    ClearSelection();
    // PaintCaret after the caret is switched off leaves an empty overlay, so Paint draws no caret.
    PaintCaret();
    Paint();
    TRgnInputObject::DoExit();
}

// --- keys --------------------------------------------------------------------------------------------

void TRgnEdit::CNKeyDown(TWMKey& Message)
{
    // Left and Right are not passed to the inherited handler here; only the overlay is rebuilt.
    if (Message.CharCode == VK_LEFT || Message.CharCode == VK_RIGHT) {
        PaintCaret();
        return;
    }
    TRgnInputObject::CNKeyDown(Message);
}

void TRgnEdit::CNKeyUp(TWMKey& Message)
{
    TRgnInputObject::CNKeyUp(Message);
    // The overlay is rebuilt after the inherited handler has run.
    PaintCaret();
}

void TRgnEdit::PasteClipboard()
{
    IClipboard& clipboard = Clipboard();
    if (!clipboard.HasText())
        return;
    // Pasting replaces the selection.
    DeleteSelection();
    // An empty edit gets one empty line so the insert has a line to go into.
    if (FLines.isEmpty())
        FLines.append(QString());
    // Text entering the program is kept to code page 1251, one character for one.
    const QString piece = LimitToCp1251(FirstLine(clipboard.Text()));
    InsertAtCaret(piece);
    // The caret moves past the pasted piece, counted after the limiting.
    FCaret.SetCol(FCaret.Col + static_cast<int>(piece.size()));
}

void TRgnEdit::KeyDown(TVirtualKey& Key, TShiftState Shift)
{
    // The caret is off while the key is handled and comes back on at the end, after ScrollToCaret
    // has settled both offsets.
    FCaret.SetActive(false);
    const bool withShift = HasShift(Shift, ssShift);
    const bool withCtrl = HasShift(Shift, ssCtrl);
    const bool masked = !FPasswordChar.isNull();
    const int pageLines = PageLines();
    const int count = LineCount();
    bool closeInherited = true;
    switch (Key) {
    case VK_SHIFT:
        // Auto-repeat keeps the anchor.
        if (!FAnchorSet) {
            FAnchorSet = true;
            FSelStart = FSelEnd = CaretPos();
        }
        break;
    case VK_CONTROL:
        FCtrlDown = true;
        break;
    case VK_PRIOR:
        FCaret.SetLine(std::max(1, FCaret.Line - pageLines));
        FTopLine = std::max(0, FTopLine - pageLines);
        KeepColInLine();
        break;
    case VK_NEXT:
        // An empty edit keeps its caret on line 1.
        FCaret.SetLine(std::max(1, std::min(count, FCaret.Line + pageLines)));
        // The top line stops at count - pageLines, so the last page stays full.
        FTopLine = std::min(std::max(0, count - pageLines), FTopLine + pageLines);
        KeepColInLine();
        break;
    case VK_END:
        if (CaretOnLine())
            FCaret.SetCol(static_cast<int>(CaretLine().size()));
        break;
    case VK_HOME:
        FCaret.SetCol(0);
        break;
    case VK_LEFT:
        if (FCaret.Col > 0) {
            FCaret.SetCol(FCaret.Col - 1);
        } else if (FCaret.Line > 1) {
            FCaret.SetLine(FCaret.Line - 1);
            FCaret.SetCol(static_cast<int>(CaretLine().size()));
        }
        break;
    case VK_UP:
        if (FCaret.Line > 1) {
            FCaret.SetLine(FCaret.Line - 1);
            KeepColInLine();
        }
        break;
    case VK_RIGHT:
        if (count == 0) {
            closeInherited = false; // no step of the inherited key-down for Right in an empty edit
        } else if (FCaret.Col < static_cast<int>(CaretLine().size())) {
            FCaret.SetCol(FCaret.Col + 1);
        } else if (FCaret.Line < count) {
            FCaret.SetLine(FCaret.Line + 1);
            FCaret.SetCol(0);
        }
        break;
    case VK_DOWN:
        if (FCaret.Line < count) {
            FCaret.SetLine(FCaret.Line + 1);
            KeepColInLine();
        }
        break;
    case VK_DELETE:
        // With no selection, deletes the character after the caret; at the end of a line, the next
        // line is joined onto it.
        if (!DeleteSelection() && CaretOnLine()) {
            const int index = FCaret.Line - 1;
            QString& line = FLines[index];
            if (FCaret.Col >= line.size()) {
                if (FCaret.Line < count) {
                    line += FLines[index + 1];
                    FLines.removeAt(index + 1);
                }
            } else {
                line.remove(FCaret.Col, 1);
            }
        }
        Paint();
        break;
    // Copy and cut do nothing in a masked edit, so hidden text never reaches the clipboard.
    case 'C':
        if (withCtrl && !masked)
            Clipboard().SetText(GetSelText());
        break;
    case 'V':
        if (withCtrl)
            PasteClipboard();
        break;
    case 'X':
        if (withCtrl && !masked) {
            Clipboard().SetText(GetSelText());
            DeleteSelection();
        }
        break;
    default:
        break;
    }
    // The keys from Prior to Down (page keys, End, Home, arrows) stretch the selection from its
    // anchor while Shift is held and clear it otherwise.
    if (Key >= VK_PRIOR && Key <= VK_DOWN) {
        if (withShift)
            FSelEnd = CaretPos();
        else
            ClearSelection();
    }
    ScrollToCaret();
    FCaret.SetActive(true);
    if (closeInherited)
        TRgnInputObject::KeyDown(Key, Shift);
}

void TRgnEdit::KeyUp(TVirtualKey& Key, TShiftState Shift)
{
    // Letting go of Shift frees the anchor, so the next Shift press starts a new selection.
    if (Key == VK_SHIFT)
        FAnchorSet = false;
    else if (Key == VK_CONTROL)
        FCtrlDown = false;
    TRgnInputObject::KeyUp(Key, Shift);
}

void TRgnEdit::KeyPress(QChar& Key)
{
    TRgnInputObject::KeyPress(Key); // Tab moves the focus
    const char16_t c = Key.unicode();
    if (c == u'\t') {
        // The focus has moved on: no scrolling, and the caret stays off.
        ClearSelection();
        return;
    }
    // Only characters at or above code 32 that code page 1251 has are typed; others fall through
    // to the tests below.
    if (c >= 32 && IsCp1251Char(Key)) {
        DeleteSelection();
        if (FLines.isEmpty())
            FLines.append(QString());
        // While Ctrl is held the character itself is never inserted.
        if (FCtrlDown) {
            // Only the paste key acts while Ctrl is held.
            if (IsPasteLetter(Key))
                PasteClipboard();
        } else {
            InsertAtCaret(QString(Key));
            FCaret.SetCol(FCaret.Col + 1);
        }
        ClearSelection();
        Paint();
    } else if (c == u'\b') {
        if (!DeleteSelection() && CaretOnLine()) {
            const int index = FCaret.Line - 1;
            QString& line = FLines[index];
            if (FCaret.Col > 0 && !line.isEmpty()) {
                // The index is clamped, so a column past the end removes the line's last
                // character.
                line.remove(std::min<qsizetype>(FCaret.Col, line.size()) - 1, 1);
                FCaret.SetCol(FCaret.Col - 1);
            } else if (FCaret.Line > 1) {
                FCaret.SetCol(static_cast<int>(FLines[index - 1].size()));
                FLines[index - 1] += FLines[index];
                FLines.removeAt(index);
                FCaret.SetLine(FCaret.Line - 1);
                // Keeps the view on the caret's new line.
                if (FCaret.Line <= FTopLine)
                    --FTopLine;
            }
        }
        Paint();
    } else if (c == u'\r') {
        if (OnReturn) {
            // The handler may close the window or move the focus; touch nothing if the edit is gone.
            WeakRef<TRgnEdit> self(this);
            OnReturn(this);
            if (!self)
                return;
        }
    } else if (c == 27) {
        FCaret.SetCol(0);
        FCaret.SetLine(1);
        FTopLine = 0;
        ReplaceLines(FTextOnEntry);
        ClearSelection();
        Paint();
    }
    // Reached by every branch except Tab and a Return whose handler freed the edit.
    ScrollToCaret();
    FCaret.SetActive(true);
}

// --- mouse -------------------------------------------------------------------------------------------

void TRgnEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    WeakRef<TRgnEdit> self(this);
    TRgnInputObject::MouseDown(Button, Shift, X, Y); // OnMouseDown may free the edit
    if (!self || Button != mbLeft)
        return;
    // A left click starts a new selection anchored where it lands; MouseMove with the left button
    // down moves the end.
    ClearSelection();
    FCaret.SetActive(false);
    CaretFromPoint(X, Y);
    SetFocus();
    // Set after SetFocus, because DoEnter clears the selection when the focus arrives.
    FSelStart = FSelEnd = CaretPos();
    // The caret is switched on only if the focus change has not already done so.
    if (!FCaret.GetActive())
        FCaret.SetActive(true);
}

void TRgnEdit::MouseMove(TShiftState Shift, int X, int Y)
{
    WeakRef<TRgnEdit> self(this);
    TRgnInputObject::MouseMove(Shift, X, Y);
    if (!self || !HasShift(Shift, ssLeft))
        return;
    FCaret.SetActive(false);
    CaretFromPoint(X, Y);
    // The screen is updated only when the end actually moved.
    if (CaretPos() != FSelEnd) {
        FSelEnd = CaretPos();
        UpdateOnScreen();
    }
    FCaret.SetActive(true);
}

void TRgnEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TRgnInputObject::MouseUp(Button, Shift, X, Y);
}

void TRgnEdit::MouseEnter()
{
    TRgnInputObject::MouseEnter();
    // An I-beam cursor shows while the pointer is over the edit and is removed in MouseLeave.
    if (TRgnScreen* screen = GetScreen(); screen && screen->Host())
        screen->Host()->setCursor(Qt::IBeamCursor);
}

void TRgnEdit::MouseLeave()
{
    TRgnInputObject::MouseLeave();
    if (TRgnScreen* screen = GetScreen(); screen && screen->Host())
        screen->Host()->unsetCursor();
}

bool TRgnEdit::MouseWheelDown(TShiftState, QPoint)
{
    FCaret.SetActive(false);
    // The top line stops at count - pageLines. With 10 lines, pageLines 3 and WheelStep 1 it stops
    // at 7; an edit with fewer lines than a page stays at 0.
    const int top = std::min(FTopLine + WheelStep, std::max(0, LineCount() - PageLines()));
    if (top != FTopLine) {
        FTopLine = top;
        Paint();
    }
    FCaret.SetActive(true);
    // The wheel counts as handled in both directions, even when nothing scrolled.
    return true;
}

bool TRgnEdit::MouseWheelUp(TShiftState, QPoint)
{
    FCaret.SetActive(false);
    // Scrolling up stops at the first line.
    const int top = std::max(0, FTopLine - WheelStep);
    if (top != FTopLine) {
        FTopLine = top;
        Paint();
    }
    FCaret.SetActive(true);
    return true;
}

} // namespace ortelan
