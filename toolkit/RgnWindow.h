#pragma once
// A container shown as a window: caption, close button, one of five kinds, a focused input widget, a
// close event and the shade of a modal window.
//
//  kind          close button  draggable  z-order                 look
//  0 normal      yes           yes        raised when pressed     title band; translucent while dragged;
//                                                                 veiled when not on top
//  1 fixed       no            no         never moved             caption over the body
//  2 popup       no            no         raised when pressed     body only; closed by a press outside
//  3 modal       kept          kept       raised above its shade  as kind 0; a screen-size shade below
//  4 tooltip     no            no         raised to the top       as kind 1; never hit, never active
//
// Close does not free the window: it is queued for the screen's release pass, so a handler that closes
// its own window may go on using it until it returns.
#include "toolkit/RgnContainer.h"

namespace ortelan {

class TRgnButton;

class TRgnWindow : public TRgnContainer {
public:
    TNotifyEvent OnClose;   // fired first by Close
    std::uint16_t RoundX = 0; // painted corner radii
    std::uint16_t RoundY = 0;
    int ModalResult = 0;    // set by a clicked button with a modal result; the toolkit does not read it

    [[nodiscard]] const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& S); // then Paint
    [[nodiscard]] TRgnButton* CloseButton() const { return FCloseButton.get(); }
    [[nodiscard]] bool Closeable() const { return FCloseable; }
    // False removes and frees the close button; True creates none.
    void SetCloseable(bool V);
    [[nodiscard]] TRgnWindowKind Kind() const { return FKind; }
    void SetKind(TRgnWindowKind K);
    // The input widget that has the keyboard focus in this window.
    [[nodiscard]] TRgnInputObject* Focused() const { return FFocused.get(); }
    [[nodiscard]] TRgnInputObject* GetFocused() const { return FFocused.get(); }
    // Sets the link only; SetFocus and the Tab moves do the entering and leaving.
    void SetFocusedObject(TRgnInputObject* Obj);
    // The shade below a modal window.
    [[nodiscard]] TRgnWindow* Shade() const { return FShade.get(); }
    // The window this one belongs to: on the screen it stays above its owner, however the owner is raised
    // (a press, AddWindow). None by default.
    [[nodiscard]] TRgnWindow* OwnerWindow() const { return FOwnerWindow.get(); }
    void SetOwnerWindow(TRgnWindow* Owner) { FOwnerWindow = Owner; }

    // Fires OnClose, closes the shade, takes the window out of the screen or its container and queues it
    // for release. Nothing is repainted.
    void Close();
    void CloseButtonClick() { Close(); }

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

protected:
    // CreateRounded: a rounded hit region with corner ellipses ARoundX x ARoundY; after Init the radii
    // are stored and, for a kind other than 0, SetKind runs.
    TRgnWindow(int AWidth, int AHeight, int ARoundX, int ARoundY, int AKind = wkNormal);
    // Create: a rectangular window of kind 0.
    TRgnWindow(int AWidth, int AHeight) : TRgnWindow(AWidth, AHeight, 0, 0, wkNormal) {}

    void Init() override;
    void AfterInit() override;
    void CreateCloseButton();

private:
    friend class TRgnScreen;
    // Makes the screen-size shade below this modal window, on Screen.
    void MakeShade(TRgnScreen& Screen);

    QString FCaption;
    WeakRef<TRgnButton> FCloseButton;
    WeakRef<TRgnInputObject> FFocused;
    bool FCloseable = false;
    TRgnWindowKind FKind = wkNormal;
    WeakRef<TRgnWindow> FShade;
    WeakRef<TRgnWindow> FOwnerWindow;
    // CreateRounded's arguments, applied after Init.
    int FInitRoundX = 0;
    int FInitRoundY = 0;
    int FInitKind = wkNormal;
};

} // namespace ortelan
