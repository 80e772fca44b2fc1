#include "toolkit/RgnTextBlock.h"

#include "foundation/GDIP_Ext.h"
#include "platform/graphics/Rounding.h"
#include "platform/graphics/TextMeasurer.h"

#include <algorithm>

namespace ortelan {

// --- items ---------------------------------------------------------------------------------------------

TTextBlockItem::TTextBlockItem() : FBitmap(std::make_unique<gfx::Bitmap>(0, 0, gfx::PixelFormat::Bits32)) {}

TTextBlockItem::~TTextBlockItem() = default;

void TTextBlockItem::SetWidth(int Value)
{
    FWidth = Value;
    FBitmap->SetSize(std::max(0, FWidth), std::max(0, FHeight));
}

void TTextBlockItem::SetHeight(int Value)
{
    FHeight = Value;
    FBitmap->SetSize(std::max(0, FWidth), std::max(0, FHeight));
}

void TTextBlockItem::Render()
{
    FNeedsRender = false;
    if (FBitmap->Width() != std::max(0, FWidth) || FBitmap->Height() != std::max(0, FHeight))
        FBitmap->SetSize(std::max(0, FWidth), std::max(0, FHeight));
    FBitmap->Clear(0);
}

void TTextBlockPictureItem::SetPicture(const gfx::Bitmap& Bitmap)
{
    FPicture = Bitmap.Clone();
    SetWidth(FPicture->Width());
    SetHeight(FPicture->Height());
    Render();
}

void TTextBlockPictureItem::Render()
{
    TTextBlockItem::Render();
    if (FPicture && !FPicture->IsEmpty())
        AlphaDraw(Bitmap(), *FPicture, 0, 0, Rect(0, 0, Width() - 1, Height() - 1));
}

void TTextBlockTextItem::SetText(const QString& Value)
{
    FText = Value;
    gfx::DC& canvas = Bitmap().Canvas();
    StoreSize(RoundHalfEven(TextWidthGP(canvas, FText, RgnTextRenderingHint)) + 1,
              RoundHalfEven(TextHeightGP(canvas, FText, RgnTextRenderingHint)) + 1);
}

void TTextBlockTextItem::Render()
{
    TTextBlockItem::Render();
    if (Width() <= 0 || Height() <= 0)
        return;
    gfx::DC& canvas = Bitmap().Canvas();
    DrawTextDC(canvas, FText, Rect(0, 0, Width(), Height()), ColorToARGB(canvas.Font().Color, 255), 0, 0,
               gfx::StringTrimming::None, gfx::StringAlignment::Near, gfx::StringAlignment::Near,
               RgnTextRenderingHint);
}

// --- the block ---------------------------------------------------------------------------------------------

TRgnTextBlock::~TRgnTextBlock()
{
    ClearLayout();
    while (!FPictures.empty())
        FPictures.pop_back(); // last to first
}

void TRgnTextBlock::Init()
{
    TRgnObject::Init();
    FPictures.clear();
    FItems.clear();
    FTextItems.clear();
    FLineTable.clear();
}

void TRgnTextBlock::AddPicture(int Position, const gfx::Bitmap& Bitmap)
{
    auto item = std::make_unique<TTextBlockPictureItem>();
    item->Position = Position;
    item->SetPicture(Bitmap);
    // After every picture at the same or a lower position: equal positions keep the order they came in.
    const auto at = std::upper_bound(FPictures.begin(), FPictures.end(), Position,
                                     [](int P, const auto& Pic) { return P < Pic->Position; });
    FPictures.insert(at, std::move(item));
    FLaidOut = false;
}

void TRgnTextBlock::ClearPictures()
{
    // Items refers to the picture items: the layout goes with them.
    ClearLayout();
    FPictures.clear();
}

TTextBlockPictureItem* TRgnTextBlock::GetPicture(int Index) const
{
    if (Index < 0 || Index >= PictureCount())
        return nullptr;
    return FPictures[static_cast<std::size_t>(Index)].get();
}

void TRgnTextBlock::SetAutoHeight(bool Value)
{
    FAutoHeight = Value;
    if (Value)
        SetHeight(Height());
}

void TRgnTextBlock::ClearLayout()
{
    FLaidOut = false;
    FItems.clear();
    FTextItems.clear();
    FLineTable.clear();
}

void TRgnTextBlock::AppendText(const QString& Piece)
{
    auto item = std::make_unique<TTextBlockTextItem>();
    item->Bitmap().Canvas().SetFont(Font().Spec());
    item->SetText(Piece);
    FItems.push_back(item.get());
    FTextItems.push_back(std::move(item));
}

int TRgnTextBlock::Layout()
{
    // Owners lay a block out again after every resize; shaping the same text anew gives the same items.
    // A position written on an item directly may have put the pictures out of order.
    const auto byPosition = [](const auto& A, const auto& B) { return A->Position < B->Position; };
    if (!std::is_sorted(FPictures.begin(), FPictures.end(), byPosition))
        std::stable_sort(FPictures.begin(), FPictures.end(), byPosition);
    TLayoutKey key{Text, Width(), Font().Spec(), &gfx::CurrentTextMeasurer(), {}};
    key.Pictures.reserve(FPictures.size());
    for (const auto& picture : FPictures)
        key.Pictures.push_back({picture->Position, picture->Width(), picture->Height()});
    if (FLaidOut && key == FLaidOutFrom)
        return FLaidOutHeight;
    ClearLayout();
    gfx::DC canvas; // measures with the block's font
    canvas.SetFont(Font().Spec());
    const int W = Width();
    int x = 0;

    // Breaks Rest into pieces that fill the current line and then whole lines. After each piece the
    // used width is x + the piece's width, or 0 when every piece starts a line of its own (the text
    // after the last picture).
    const auto breakText = [&](const QString& Rest, bool RestartLines) {
        const int len = static_cast<int>(Rest.size());
        int from = 1;
        while (from <= len) {
            TCropTextInfo info;
            // A cut piece's extra 4 pixels can overfill a line: no room is left then, never a negative one.
            FitTextLine(canvas, Rest, from, len, std::max(0, W - x), true, info);
            if (info.Text.isEmpty()) {
                // No piece ending at a space fits into the rest of the line: start a new line.
                x = 0;
                FitTextLine(canvas, Rest, from, len, W, true, info);
                if (info.Text.isEmpty()) // a word wider than a whole line is cut where it overflows
                    info.Text = Rest.mid(from - 1, info.LastIndex - from + 1);
            }
            x = RestartLines ? 0 : x + info.Width;
            AppendText(info.Text);
            from = info.LastIndex + 1;
        }
    };

    const int textLength = static_cast<int>(Text.size());
    int pos = 1; // the first character not yet passed over
    for (const auto& picture : FPictures) {
        const int at = picture->Position;
        const QString rest = at > pos ? Text.mid(pos - 1, at - pos) : QString();
        breakText(rest, false);
        FItems.push_back(picture.get());
        x += picture->Width();
        if (x >= W)
            x = 0;
        // The character at the picture's position is passed over, once: a picture at a position already
        // passed (a repeated one, or one before the text) stands before the next character instead.
        pos += static_cast<int>(rest.size());
        if (at >= pos)
            ++pos;
    }
    if (pos <= textLength)
        breakText(Text.mid(pos - 1), true);

    BuildLines();
    int total = 0;
    for (const TTextBlockLine& line : FLineTable)
        total += static_cast<int>(line.Height);
    FLaidOutFrom = std::move(key);
    FLaidOut = true;
    FLaidOutHeight = total;
    return total;
}

void TRgnTextBlock::BuildLines()
{
    const int W = Width();
    const int count = static_cast<int>(FItems.size());
    FLineTable.assign(static_cast<std::size_t>(count), TTextBlockLine{});
    int index = 0;
    int line = 0;
    while (index < count) {
        TTextBlockLine& l = FLineTable[static_cast<std::size_t>(line)];
        l.FirstItem = index;
        l.Height = 0;
        l.ItemCount = 0;
        int w = 0;
        // The first item always joins, so that a block of no width still gives one item per line.
        while ((w <= W || l.ItemCount == 0) && index < count) {
            const TTextBlockItem* item = FItems[static_cast<std::size_t>(index)];
            w += item->Width();
            if (w > W && l.ItemCount > 0)
                break; // the item begins the next line
            l.Height = std::max(l.Height, static_cast<std::uint32_t>(std::max(0, item->Height())));
            ++l.ItemCount;
            ++index;
        }
        ++line;
    }
    FLineTable.resize(static_cast<std::size_t>(line));
}

void TRgnTextBlock::Paint()
{
    TRgnObject::Paint();
    if (FItems.empty() || !GetBitmap() || GetBitmap()->IsEmpty())
        return;
    TAlphaDrawer drawer(*GetBitmap());
    int y = 0;
    for (const TTextBlockLine& line : FLineTable) {
        int x = 0;
        for (int i = line.FirstItem; i < line.FirstItem + line.ItemCount; ++i) {
            TTextBlockItem* item = FItems[static_cast<std::size_t>(i)];
            if (item->NeedsRender())
                item->Render();
            const gfx::Bitmap& b = item->Bitmap();
            const int dy = (static_cast<int>(line.Height) - item->Height()) / 2;
            drawer.Draw(b, x, y + dy, Rect(0, 0, b.Width() - 1, b.Height() - 1));
            x += item->Width();
        }
        y += static_cast<int>(line.Height);
    }
}

} // namespace ortelan
