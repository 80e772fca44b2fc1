#pragma once
// The tool bar: a horizontal strip that lays out square buttons from left to right and draws border
// lines on chosen sides.
//
// Ownership. The buttons are children of the bar, which owns them; Buttons names them in layout order
// through weak links, so a button released some other way drops out of it.
#include "toolkit/RgnButtons.h"
#include "toolkit/RgnContainer.h"

#include <cstdint>
#include <vector>

namespace ortelan {

class TRgnToolBar : public TRgnContainer {
public:
    ~TRgnToolBar() override;

    // Sides that show a border line (bits), as Borders holds them.
    enum : std::uint8_t { bdLeft = 1, bdTop = 2, bdRight = 4, bdBottom = 8 };

    std::uint8_t Borders = bdTop | bdBottom;
    float BorderWidth = 1.4f; // pen width of the border lines
    int Indent = 0;           // gap before each button

    // Adopts a detached button: a child of the bar and the last of Buttons, no tab stop; lays the
    // buttons out when Arrange is set. Returns its index in Buttons, -1 for nil.
    int AddButton(ObjectPtr<TRgnButton> Button, bool Arrange);
    // The same for a button that another container holds; -1 when it is already a child of the bar,
    // nil, or held by no list.
    int AddButton(TRgnButton* Button, bool Arrange);
    // Make<TRgnButton>(args...) and AddButton(..., true) in one call.
    template <class... Args>
    TRgnButton& AddNewButton(Args&&... args)
    {
        ObjectPtr<TRgnButton> b = Make<TRgnButton>(std::forward<Args>(args)...);
        TRgnButton& ref = *b;
        AddButton(std::move(b), true);
        return ref;
    }
    // Takes button Index out of Buttons and the children, frees it at once, repaints and lays out the
    // rest. An index out of range does nothing and answers false.
    bool DeleteButton(int Index);
    // The button at Index, or nullptr when out of range.
    [[nodiscard]] TRgnButton* GetButton(int Index) const;
    [[nodiscard]] int ButtonCount() const { return static_cast<int>(Buttons().size()); }
    // The buttons that still exist, in layout order.
    [[nodiscard]] std::vector<TRgnButton*> Buttons() const;

    [[nodiscard]] int ButtonSize() const { return FButtonSize; }
    void SetButtonSize(int N);          // stores, lays out, repaints
    [[nodiscard]] ARGB BorderColor() const { return FBorderColor; }
    void SetBorderColor(ARGB Colour);   // stores, repaints

    // Buttons side by side from the left, each Indent after the previous one, centred vertically.
    void Arrange();

    void Paint() override;

protected:
    TRgnToolBar(int AWidth, int AHeight) : TRgnContainer(AWidth, AHeight) {}
    void Init() override;

private:
    int Appended(TRgnButton* Button, bool Arrange);

    std::vector<WeakRef<TRgnButton>> FButtons;
    ARGB FBorderColor = 0xFFFFFFFF;
    int FButtonSize = 32;
};

} // namespace ortelan
