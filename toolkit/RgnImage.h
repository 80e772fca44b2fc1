#pragma once
// A picture loaded from a file and drawn stretched, fitted or filling the widget, with an optional frame.
#include "toolkit/RgnObject.h"

#include <cstdint>
#include <memory>

namespace ortelan {

enum TRgnImageDrawMode : std::uint8_t {
    idmStretch = 0, // over the whole widget, aspect ratio ignored
    idmFit = 1,     // as large as fits, centred; a smaller picture keeps its size
    idmFill = 2,    // as small as covers the widget, centred, the overflow cut; a smaller one keeps its size
};

class TRgnImage : public TRgnObject {
public:
    // Frame in Color around the picture; False after Init. The caller repaints after a change.
    bool Frame = false;

    // The picture, or nullptr. A file that could not be loaded leaves an empty picture that draws nothing.
    [[nodiscard]] const gfx::Bitmap* Picture() const { return FPicture.get(); }
    // Frees the old picture, loads the file (no message when it cannot be read), then Paint.
    void LoadFromFile(const QString& FileName);
    [[nodiscard]] std::uint8_t DrawMode() const { return FDrawMode; }
    // Stores the mode (idmStretch, idmFit, idmFill; any other draws no picture), then Paint.
    void SetDrawMode(std::uint8_t Value);

    // Where the picture lands in the widget for the current mode and size; false when none is drawn.
    [[nodiscard]] bool PictureRect(TRect& R) const;

    void Paint() override;

protected:
    using TRgnObject::TRgnObject;
    void Init() override;

private:
    std::unique_ptr<gfx::Bitmap> FPicture;
    std::uint8_t FDrawMode = idmStretch;
};

} // namespace ortelan
