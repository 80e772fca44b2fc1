#pragma once
// The progress window of a long command: a fixed window holding one centred message label and a progress
// bar that stays hidden until the application shows, sizes and places it. The application paints it at
// once after creating it (the screen's UpdateObject) and closes it when the work ends.
#include "toolkit/RgnWindow.h"

namespace ortelan {

class TRgnLabel;
class TRgnProgressBar;

class TRgnInfoWnd : public TRgnWindow {
public:
    // The label's text := S, then the window repaints.
    void SetText(const QString& S);
    // The bar's SetPosition / SetMax, then the window repaints.
    void SetProgress(double X);
    void SetProgressMax(double X);
    [[nodiscard]] TRgnLabel* GetLabel() const { return FLabel.get(); }
    [[nodiscard]] TRgnProgressBar* ProgressBar() const { return FProgressBar.get(); }

protected:
    using TRgnWindow::TRgnWindow;
    // Kind 1 (fixed); colour $FFE0E0E0; the label (Width - 16) x (Height - 16) at (8, 8), font size 12
    // in black, centred both ways; the hidden bar (Width - 32) x 8 at (16, Height - 24).
    void Init() override;

private:
    WeakRef<TRgnLabel> FLabel;
    WeakRef<TRgnProgressBar> FProgressBar;
};

} // namespace ortelan
