#pragma once
// The push button: a rounded face with an optional radial gradient, border, glyph and centred caption,
// a hover overlay, a focus ring, a pressed look, keyboard activation (Enter; Space held and released)
// and a modal result that a click hands to its window.
//
//  state     entered by                         look
//  hovered   MouseEnter .. MouseLeave           white overlay (HoverColor at alpha 64)
//  down      mouse press / Space key-down       face shrunk by one pixel, until the release
//  focused   a press (tab stop), Tab, SetFocus  orange ring
#include "toolkit/RgnInput.h"

#include <memory>

namespace ortelan {

class TRgnButton : public TRgnInputObject {
public:
    bool Down = false;           // the face is drawn pressed
    std::uint16_t RoundX = 0;    // corner radii
    std::uint16_t RoundY = 0;
    bool Gradient = false;       // radial shading of the face; true after Init
    ARGB HoverColor = 0;         // colour of the hover overlay
    int ModalResult = 0;         // when not 0, a click copies it into the window's ModalResult

    [[nodiscard]] const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    [[nodiscard]] ARGB BorderColor() const { return FBorderColor; }
    void SetBorderColor(ARGB Value);
    [[nodiscard]] int GlyphMargin() const { return FGlyphMargin; }
    void SetGlyphMargin(int Value);
    // A picture file as the glyph; an unreadable file gives a glyph that draws nothing. Then Paint.
    void LoadGlyph(const QString& FileName);
    // A copy of Bitmap (nullptr: none); no repaint.
    void SetGlyph(const gfx::Bitmap* Bitmap);
    [[nodiscard]] const gfx::Bitmap* Glyph() const { return FGlyph.get(); }
    [[nodiscard]] const gfx::Bitmap* Face() const { return FFace.get(); }

    // Renders the face (body, gradient, border, glyph, caption, hover, focus ring) into Face.
    virtual void RenderFace();
    void Paint() override;
    void Click() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void KeyDown(TVirtualKey& Key, TShiftState Shift) override;
    void KeyUp(TVirtualKey& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;

protected:
    // Create: a rectangular button.
    TRgnButton(int AWidth, int AHeight) : TRgnInputObject(AWidth, AHeight) {}
    // CreateRounded: a rounded hit region; the radii are set before Init runs.
    TRgnButton(int AWidth, int AHeight, int ARoundX, int ARoundY);
    void Init() override;

private:
    QString FCaption;
    ARGB FBorderColor = 0;
    std::unique_ptr<gfx::Bitmap> FFace;
    std::unique_ptr<gfx::Bitmap> FGlyph;
    int FGlyphMargin = 0;
};

} // namespace ortelan
