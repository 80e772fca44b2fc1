#pragma once
// The dialog window of the application: a window with a scrolling content area for the dialog's
// controls and an OK and a Cancel button. Each button hands the window itself to its handler (OnOk,
// OnCancel) while the window and its controls are intact, then closes the window. The application names
// the controls it puts into the content after the columns they edit and finds them again by name,
// ignoring case (FindObject), in its OnOk handler.
//
// Layout for a window W x H:
//   content  (4, 40), W - 8 x H - 96, colour $FFE0E0E0
//   OK       (W - 216, H - 48), 96 x 32, green, modal result 1
//   Cancel   (W - 112, H - 48), 96 x 32, dark red, modal result 2
#include "toolkit/RgnButtons.h"
#include "toolkit/RgnScrollBox.h"
#include "toolkit/RgnWindow.h"

namespace ortelan {

class TKVRWindow : public TRgnWindow {
public:
    TNotifyEvent OnOk;     // OK was pressed; Sender = the window, which closes afterwards
    TNotifyEvent OnCancel; // Cancel was pressed; Sender = the window, which closes afterwards

    [[nodiscard]] TRgnScrollBox* Content() const { return FContent.get(); }
    // The application may replace the OK button's OnClick; its handler then decides whether to close.
    [[nodiscard]] TRgnButton* OkButton() const { return FOkButton.get(); }
    [[nodiscard]] TRgnButton* CancelButton() const { return FCancelButton.get(); }

    // OnOk, then Close. An exception of OnOk leaves the window open.
    void OkClick(TRgnObject* Sender);
    // OnCancel, then Close.
    void CancelClick(TRgnObject* Sender);

protected:
    // CreateRounded(AWidth, AHeight, ARoundX, ARoundY, AKind).
    TKVRWindow(int AWidth, int AHeight, int ARoundX, int ARoundY, int AKind = wkNormal)
        : TRgnWindow(AWidth, AHeight, ARoundX, ARoundY, AKind) {}
    void Init() override;

private:
    // A handler closed the window already: it waits for the release pass and is not closed twice.
    [[nodiscard]] bool Closed() const;

    WeakRef<TRgnScrollBox> FContent; // children of the window
    WeakRef<TRgnButton> FOkButton;
    WeakRef<TRgnButton> FCancelButton;
};

} // namespace ortelan
