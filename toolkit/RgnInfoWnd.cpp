/*
 * Builds the progress window's two children in Init and keeps only weak references to them. The
 * setters therefore forward to a child that still exists, skip one that is gone, and repaint the
 * whole window either way.
 */
#include "toolkit/RgnInfoWnd.h"

#include "toolkit/RgnLabel.h"
#include "toolkit/RgnProgressBar.h"

namespace ortelan {

void TRgnInfoWnd::Init()
{
    TRgnWindow::Init();
    SetKind(wkFixed);

    ObjectPtr<TRgnLabel> label = Make<TRgnLabel>(Width() - 16, Height() - 16);
    label->SetLeft(8);
    label->SetTop(8);
    gfx::FontSpec font = label->Font().Spec();
    font.Size = 12;
    font.Color = 0; // black
    label->Font().Reset(font);
    label->SetAlignment(1);
    label->SetLineAlignment(1);

    FColor = 0xFFE0E0E0;

    ObjectPtr<TRgnProgressBar> bar = Make<TRgnProgressBar>(Width() - 32, 8);
    bar->SetLeft(16);
    // The label ends at Height - 8, so the bar's top is Height - 24. For Height 100 the label
    // spans 8..92 and the bar starts at 76.
    bar->SetTop(label->GetBottom() - 16);
    bar->SetVisible(false);

    // The pointers are taken before the moves below, which leave label and bar empty.
    FLabel = label.get();
    FProgressBar = bar.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(label)));
    AddObject(ObjectPtr<TRgnObject>(std::move(bar)));
}

void TRgnInfoWnd::SetText(const QString& S)
{
    if (TRgnLabel* label = FLabel.get())
        label->SetText(S);
    Paint();
}

void TRgnInfoWnd::SetProgress(double X)
{
    if (TRgnProgressBar* bar = FProgressBar.get())
        bar->SetPosition(X);
    Paint();
}

void TRgnInfoWnd::SetProgressMax(double X)
{
    if (TRgnProgressBar* bar = FProgressBar.get())
        bar->SetMax(X);
    Paint();
}

} // namespace ortelan
