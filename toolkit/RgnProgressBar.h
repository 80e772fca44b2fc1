#pragma once
// A rounded track with a filled part proportional to Position / Max.
#include "toolkit/RgnObject.h"

namespace ortelan {

class TRgnProgressBar : public TRgnObject {
public:
    ARGB BarColor = 0;    // fill and outline of the filled part; $FF404040 after Init
    int Radius = 0;       // corner radius of the track and the filled part
    ARGB BorderColor = 0; // outline of the track (filled with Color); $FF404040 after Init
    // The caller repaints after changing the fields above.

    [[nodiscard]] double Position() const { return FPosition; }
    // Position := X kept within 0 .. Max, then Paint.
    void SetPosition(double X);
    [[nodiscard]] double Max() const { return FMax; }
    // Max := X, Position kept within 0 .. Max again, then Paint.
    void SetMax(double X);

    // Width of the filled part: Round((Width - 2) / Max x Position); -1 when there is none (Max 0).
    [[nodiscard]] int FilledWidth() const;

    void Paint() override;

protected:
    using TRgnObject::TRgnObject;
    void Init() override;

private:
    void ClampPosition();

    double FPosition = 0;
    double FMax = 0;
};

} // namespace ortelan
