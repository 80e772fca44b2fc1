#pragma once
// A text with inline pictures, broken into lines to the block's width: the text of a question and of
// each answer of a test.
//
// The owner writes Text, adds each picture with the 1-based character position at which it stands, calls
// Layout and sets the block's height from its result. The character at a picture's position is not
// drawn: the picture takes its place (an inline picture of a Word cell occupies one character).
//
// Layout makes a list of items, each with its own 32-bit bitmap: text pieces (owned by the block) and the
// picture items (owned by Pictures), then packs them greedily into lines. Pictures are kept sorted by
// position whatever order they arrive in, and every character of the text is passed over at most once,
// so a repeated position or one before the text never swallows a real character.
#include "toolkit/RgnObject.h"

#include "platform/graphics/Bitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ortelan {

class TTextBlockItem {
public:
    TTextBlockItem();
    virtual ~TTextBlockItem();
    TTextBlockItem(const TTextBlockItem&) = delete;
    TTextBlockItem& operator=(const TTextBlockItem&) = delete;

    // For a picture item: the 1-based index of the character of the block's text at which it stands.
    int Position = 0;

    [[nodiscard]] int Width() const { return FWidth; }
    [[nodiscard]] int Height() const { return FHeight; }
    // Store the value and resize the bitmap to it.
    void SetWidth(int Value);
    void SetHeight(int Value);
    // The item's rendered picture, Width x Height, 32 bits per pixel.
    [[nodiscard]] gfx::Bitmap& Bitmap() { return *FBitmap; }
    [[nodiscard]] const gfx::Bitmap& Bitmap() const { return *FBitmap; }

    // Clears the bitmap to transparent; subclasses draw their content over it.
    virtual void Render();
    // True when the item's size or content changed since its last Render.
    [[nodiscard]] bool NeedsRender() const { return FNeedsRender; }

protected:
    // Stores the size for the next Render without touching the bitmap.
    void StoreSize(int W, int H)
    {
        FWidth = W;
        FHeight = H;
        FNeedsRender = true;
    }

private:
    bool FNeedsRender = false;
    int FWidth = 0;
    std::unique_ptr<gfx::Bitmap> FBitmap;
    int FHeight = 0;
};

class TTextBlockPictureItem : public TTextBlockItem {
public:
    // A copy of the bitmap that was added.
    [[nodiscard]] const gfx::Bitmap* Picture() const { return FPicture.get(); }
    // Takes a copy of Bitmap; the item's size becomes the picture's; then Render.
    void SetPicture(const gfx::Bitmap& Bitmap);
    void Render() override;

private:
    std::unique_ptr<gfx::Bitmap> FPicture;
};

class TTextBlockTextItem : public TTextBlockItem {
public:
    // The piece of text, trailing spaces included.
    [[nodiscard]] const QString& Text() const { return FText; }
    // Measures the piece with the font of the item's canvas (one pixel more each way, so that the blit
    // that leaves out an item's last row and column still shows the whole text). The piece is rendered
    // when the block paints it first (a block laid out only for its height draws nothing).
    void SetText(const QString& Value);
    void Render() override;

private:
    QString FText;
};

struct TTextBlockLine {
    std::uint32_t Height = 0; // of the tallest item of the line
    int FirstItem = 0;        // index in Items of the line's first item
    int ItemCount = 0;
};

class TRgnTextBlock : public TRgnObject {
public:
    ~TRgnTextBlock() override;

    // The text; the owner writes it directly, then calls Layout.
    QString Text;

    // A new picture item holding a copy of Bitmap at Position; the caller keeps its bitmap. The pictures
    // stay in ascending position (equal positions in the order added).
    void AddPicture(int Position, const gfx::Bitmap& Bitmap);
    // Frees every picture item and empties the layout with them; Layout runs again before the next use.
    void ClearPictures();
    // The picture item at Index of the pictures in position order, nullptr out of range.
    [[nodiscard]] TTextBlockPictureItem* GetPicture(int Index) const;
    [[nodiscard]] int PictureCount() const { return static_cast<int>(FPictures.size()); }

    // Rebuilds Items and LineTable for the current text, pictures, font and width; returns the sum of
    // the line heights. When none of them changed since the last Layout, the layout is kept as it is.
    int Layout();

    // The laid-out items in reading order and the lines they form.
    [[nodiscard]] const std::vector<TTextBlockItem*>& Items() const { return FItems; }
    [[nodiscard]] const std::vector<TTextBlockLine>& LineTable() const { return FLineTable; }

    [[nodiscard]] bool AutoHeight() const { return FAutoHeight; }
    // Stores the flag; true sets the current height again (resize and repaint).
    void SetAutoHeight(bool Value);

    // Draws the items line by line, left-aligned without gaps, each centred vertically in its line.
    void Paint() override;

protected:
    using TRgnObject::TRgnObject;
    void Init() override;

private:
    // Frees the text items and empties Items and LineTable.
    void ClearLayout();
    // A text item for Piece in the block's font, appended to Items.
    void AppendText(const QString& Piece);
    void BuildLines();

    std::vector<std::unique_ptr<TTextBlockPictureItem>> FPictures;
    std::vector<TTextBlockItem*> FItems;                      // text items owned below, pictures by FPictures
    std::vector<std::unique_ptr<TTextBlockTextItem>> FTextItems;
    std::vector<TTextBlockLine> FLineTable;
    bool FAutoHeight = false;
    // What the current layout was made from; FLaidOut is false when there is none.
    struct TLayoutKey {
        QString Text;
        int Width = 0;
        gfx::FontSpec Font;
        const void* Measurer = nullptr;
        // Position, width and height of each picture: an item given another picture or moved to another
        // character through its own members lays the block out again.
        std::vector<std::array<int, 3>> Pictures;
        friend bool operator==(const TLayoutKey&, const TLayoutKey&) = default;
    };
    TLayoutKey FLaidOutFrom;
    bool FLaidOut = false;
    int FLaidOutHeight = 0;
};

} // namespace ortelan
