#pragma once
// List items and the row widgets that show them: the plain (ID, Text) pair that lists and combo boxes
// hold, a row that paints itself normal or highlighted (while the mouse is over it or while it is
// selected), and the one-line text row of a list.
#include "toolkit/RgnObject.h"

#include <QString>

#include <cstdint>

namespace ortelan {

// The (ID, Text) pair of lists and combo boxes. A list that is handed one owns it from then on.
class TRgnListItem {
public:
    TRgnListItem() = default;
    TRgnListItem(std::int32_t AID, QString AText) : ID(AID), Text(std::move(AText)) {}

    std::int32_t ID = 0; // a database id in every use; a combo box's value is its selected item's ID
    QString Text;        // what the list and the combo box show
};

class TRgnCommonItem : public TRgnObject {
public:
    ARGB HighlightColor = 0;     // fill of the highlighted look; $32FF8000 after Init
    gfx::FontSpec HighlightFont; // font of the highlighted look; the widget's font at creation

    [[nodiscard]] bool Selected() const { return FSelected; }
    // When it differs: stored, and the display shows the new look.
    void SetSelected(bool Value);

    // Clears the bitmap, then PaintHighlighted under the mouse or while selected, else PaintNormal.
    void Paint() override;
    void MouseEnter() override;
    void MouseLeave() override;

protected:
    using TRgnObject::TRgnObject;
    void Init() override;
    // The two looks; empty here.
    virtual void PaintNormal() {}
    virtual void PaintHighlighted() {}
    // Shows a change of look: through the screen when on one, else on the own bitmap only.
    void ShowLook();

private:
    bool FSelected = false;
};

class TRgnListGraphicItem : public TRgnCommonItem {
public:
    int Index = 0; // index of the list item that this row shows

    [[nodiscard]] const QString& Text() const { return FText; }
    // Stores S and repaints the row.
    void SetText(const QString& S);
    // The height of one line of the row's font ("Wq" measured), rounded.
    [[nodiscard]] int CalcHeight() const;

    // The height follows the font (stored directly, without a resize).
    void FontChanged() override;
    // The row's own wheel events fire with the row as Sender; the wheel never goes on to the parent.
    bool MouseWheelDown(TShiftState Shift, QPoint MousePos) override;
    bool MouseWheelUp(TShiftState Shift, QPoint MousePos) override;

protected:
    using TRgnCommonItem::TRgnCommonItem;
    void PaintNormal() override;
    void PaintHighlighted() override;

private:
    void PaintText(const gfx::FontSpec& Font);

    QString FText;
};

// The height of one line of Font: the text "Wq" measured as the toolkit measures, rounded.
[[nodiscard]] int ListItemHeight(const gfx::FontSpec& Font);

} // namespace ortelan
