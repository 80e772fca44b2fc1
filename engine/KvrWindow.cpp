/*
 * Builds the dialog frame. Init adds the content area and the OK and Cancel buttons, and wires
 * each button's click to OkClick or CancelClick. These run the application's handler and then
 * close the window, unless the handler has already closed it.
 */
#include "engine/KvrWindow.h"

#include "toolkit/RgnScreen.h"

#include "foundation/GDIP_Ext.h"

namespace ortelan {
namespace {

// A 96 x 32 button with corner radii 6 and 14 in Font, or (nullptr) in its own font at 12 points, white.
TRgnButton& AddDialogButton(TRgnWindow& Window, int Left, int Top, const QString& Caption, const gfx::FontSpec* Font,
                            ARGB Color, int ModalResult)
{
    ObjectPtr<TRgnButton> button = Make<TRgnButton>(96, 32, 6, 14);
    button->SetLeft(Left);
    button->SetTop(Top);
    button->SetCaption(Caption);
    gfx::FontSpec font = Font ? *Font : button->Font().Spec();
    if (!Font) {
        font.Size = 12;
        font.Color = 0xFFFFFF; // white
    }
    button->SetFont(font);
    button->SetColor(Color);
    button->ModalResult = ModalResult;
    // The reference is taken before the owning pointer is moved into the window, which then owns
    // the button.
    TRgnButton& ref = *button;
    ref.Paint();
    Window.AddObject(ObjectPtr<TRgnObject>(std::move(button)));
    return ref;
}

} // namespace

void TKVRWindow::Init()
{
    TRgnWindow::Init();
    gfx::FontSpec font = Font().Spec();
    font.Size = 12;
    Font().Reset(font);
    SetKind(wkNormal);

    // The content ends at 40 + H - 96 = H - 56, so the buttons placed 8 pixels below it stand at H
    // - 48.
    ObjectPtr<TRgnScrollBox> content = Make<TRgnScrollBox>(Width() - 8, Height() - 96);
    content->SetLeft(4);
    content->SetTop(40);
    content->SetColor(0xFFE0E0E0);
    FContent = content.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(content)));

    TRgnButton& ok = AddDialogButton(*this, Width() - 216, FContent->GetBottom() + 8, QStringLiteral("ОК"), nullptr,
                                     0xFF008000, 1);
    ok.OnClick = [this](TRgnObject* Sender) { OkClick(Sender); };
    FOkButton = &ok;

    // Cancel copies OK's 12-point white font and stands 8 pixels to the right of OK.
    TRgnButton& cancel = AddDialogButton(*this, ok.GetRight() + 8, ok.Top(), QStringLiteral("Отмена"), &ok.Font().Spec(),
                                         BlendARGB(0xFF800000, 0xFF404040, 50), 2);
    cancel.OnClick = [this](TRgnObject* Sender) { CancelClick(Sender); };
    FCancelButton = &cancel;
}

void TKVRWindow::OkClick(TRgnObject*)
{
    // The handler may close the window itself; it stays alive until the release pass either way.
    WeakRef<TKVRWindow> self(this);
    // The handler is copied first so that it can reassign or clear OnOk while it runs; self then
    // tells whether the window still exists.
    if (TNotifyEvent handler = OnOk)
        handler(this);
    if (self && !Closed())
        Close();
}

void TKVRWindow::CancelClick(TRgnObject*)
{
    WeakRef<TKVRWindow> self(this);
    if (TNotifyEvent handler = OnCancel)
        handler(this);
    if (self && !Closed())
        Close();
}

bool TKVRWindow::Closed() const
{
    const TRgnScreen* screen = ParentScreen();
    return screen && screen->IsQueued(this);
}

} // namespace ortelan
