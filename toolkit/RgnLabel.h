#pragma once
// Text in an optional rounded box, aligned and trimmed as a string format does it. A new label is plain
// text (no fill, no outline) until the application colours it.
#include "toolkit/RgnInput.h"

namespace ortelan {

class TRgnLabel : public TRgnAutoHeightObject {
public:
    // Horizontal string alignment: 0 near, 1 centre, 2 far; 0 after Init.
    [[nodiscard]] int Alignment() const { return FAlignment; }
    void SetAlignment(int Value);
    // Vertical string alignment, same values; 1 (centre) after Init.
    [[nodiscard]] int LineAlignment() const { return FLineAlignment; }
    void SetLineAlignment(int Value);
    // String trimming: 0 none, 1 character, 2 word, 3 ellipsis character, 4 ellipsis word, 5 ellipsis path.
    [[nodiscard]] int Trimming() const { return FTrimming; }
    void SetTrimming(int Value);
    [[nodiscard]] ARGB BorderColor() const { return FBorderColor; }
    void SetBorderColor(ARGB Value);
    [[nodiscard]] int RoundX() const { return FRoundX; }
    void SetRoundX(int Value);
    [[nodiscard]] int RoundY() const { return FRoundY; }
    void SetRoundY(int Value);
    [[nodiscard]] float BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(float Value);
    // Every setter above stores the value, then repaints.

    // The box in Color with its outline, then the text in (0, 2, Width, Height); a centred text is laid
    // out with an indent of 4.
    void Paint() override;

protected:
    using TRgnAutoHeightObject::TRgnAutoHeightObject;
    void Init() override;

private:
    int FAlignment = 0;
    int FLineAlignment = 0;
    int FTrimming = 0;
    ARGB FBorderColor = 0;
    int FRoundX = 0;
    int FRoundY = 0;
    float FBorderWidth = 0;
};

} // namespace ortelan
