#pragma once
// The check box: a rounded tick box with a caption to its right. A left click toggles it and fires
// OnChange; Enter or Space toggles the focused box without OnChange; SetChecked always fires it.
// It is no tab stop until the application makes it one.
#include "toolkit/RgnInput.h"

#include <cstdint>

namespace ortelan {

class TRgnCheckBox : public TRgnInputObject {
public:
    TNotifyEvent OnChange; // a mouse toggle or SetChecked

    [[nodiscard]] const QString& Caption() const { return FCaption; }
    // Stores S and repaints.
    void SetCaption(const QString& S);
    [[nodiscard]] bool Checked() const { return FChecked; }
    // Stores Value, repaints and fires OnChange, also when the value did not change.
    void SetChecked(bool Value);
    // Side of the square box; a lower widget grows to it (without a resize); repaints.
    [[nodiscard]] std::uint16_t BoxSize() const { return FBoxSize; }
    void SetBoxSize(std::uint16_t N);
    // Margin left of the box, between box and caption, and above and below the caption; no repaint.
    [[nodiscard]] int Spacing() const { return FSpacing; }
    void SetSpacing(int N) { FSpacing = N; }
    // The tick on a 48 x 48 picture, drawn once and shared by every check box.
    [[nodiscard]] const gfx::Bitmap* CheckImage() const;

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void Resize() override;
    void DoEnter() override;
    void DoExit() override;
    void KeyPress(QChar& Key) override;

protected:
    using TRgnInputObject::TRgnInputObject;
    void Init() override;

private:
    QString FCaption;
    bool FChecked = false;
    std::uint16_t FBoxSize = 0;
    int FSpacing = 0;
};

} // namespace ortelan
