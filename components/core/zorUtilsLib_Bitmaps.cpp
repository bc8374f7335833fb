/*
 * Pixel-level drawing effects over the library's canvas and bitmaps, plus fingerprints that tell
 * whether an image area or a set of memory spans has changed. Most bitmap effects follow one path:
 * copy the canvas area under the target into a 32-bit bitmap, bring the source to 32 bits, rewrite
 * pixels row by row while skipping a key colour, then draw the result back in one call.
 * TPixelStore lends QImages over a pixel buffer that it reuses while no image holds it. Text
 * effects, small glyphs and icon recolouring complete the set.
 */
#include "zorUtilsLib_Bitmaps.h"

#include "zorUni_Lib_Images.h"
#include "zorUtilsLib_Colors.h"

#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Opaque is the alpha byte of a 32-bit pixel; ColourBits masks alpha off, so key tests and colour
// maths see RGB only.
constexpr uint32_t Opaque = 0xFF000000u;
constexpr uint32_t ColourBits = 0x00FFFFFFu;

// Reads rows as 32-bit pixels, which is valid only for pf32bit bitmaps; each bitmap passed to Row
// here is created as pf32bit or converted to it first.
uint32_t *Row(TBitmap &bitmap, Integer y) { return reinterpret_cast<uint32_t *>(bitmap.ScanLine(y)); }
const uint32_t *Row(const TBitmap &bitmap, Integer y) { return reinterpret_cast<const uint32_t *>(bitmap.ScanLine(y)); }

// Brings a TColor into the channel order of the scan lines (red and blue swapped), so it can be
// compared with pixels masked by ColourBits.
uint32_t PixelOf(TColor color) { return SwapRedBlue(ColorToRGB(color)); }

// A 32-bit bitmap holding the canvas area of w x h at x, y (white where the area leaves the canvas).
std::unique_ptr<TBitmap> CanvasArea(const TCanvas &canvas, Integer x, Integer y, Integer w, Integer h)
{
    auto area = std::make_unique<TBitmap>(w, h, pf32bit);
    // CopyRect takes the destination first: the canvas area at x, y goes to the bitmap's origin.
    area->Canvas().CopyRect({0, 0, w, h}, canvas, {x, y, x + w, y + h});
    return area;
}

// A 32-bit copy of a bitmap.
std::unique_ptr<TBitmap> Copy32(const TBitmap &bitmap)
{
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(bitmap);
    copy->SetPixelFormat(pf32bit);
    return copy;
}

// The bottom-left pixel's colour is the transparent key of the mirror and luminance drawing; the
// bitmap must not be empty, which both callers check.
uint32_t BottomLeftKey(const TBitmap &bitmap) { return Row(bitmap, bitmap.Height() - 1)[0] & ColourBits; }

} // namespace

// ---- Bitmaps ----

QImage TPixelStore::Image(Integer W, Integer H, QImage::Format Format)
{
    // An empty size gives a null image and leaves the buffer in the store untouched.
    if (W <= 0 || H <= 0)
        return QImage();
    const size_t Need = size_t(W) * size_t(H);
    // Reallocates when nothing is held, when an earlier image still holds the buffer (use_count
    // above 1), when it is too small, or when it is more than twice the need. With Count 1000: a
    // need of 400 reallocates (500 > 400), while a need of 600 reuses the buffer. Resetting first
    // drops the store's share of the old buffer.
    if (!FPixels || FPixels.use_count() > 1 || FPixels->Count < Need || FPixels->Count / 2 > Need) {
        FPixels.reset();
        auto Pixels = std::make_shared<TPixels>();
        // With nothrow, a failed allocation gives a null image instead of an exception, and the
        // store is left holding nothing.
        Pixels->Data.reset(new (std::nothrow) uint32_t[Need]);
        if (!Pixels->Data)
            return QImage();
        Pixels->Count = Need;
        FPixels = std::move(Pixels);
    }
    // Every image made here holds the pixels, so none outlives them and none is painted over while in use.
    auto *Holder = new std::shared_ptr<TPixels>(FPixels);
    const auto Release = [](void *H) { delete static_cast<std::shared_ptr<TPixels> *>(H); };
    // The stride is W * 4 bytes, so Format must be one with four bytes per pixel.
    QImage Img(reinterpret_cast<uchar *>(FPixels->Data.get()), W, H, qsizetype(W) * 4, Format, Release, Holder);
    if (Img.isNull())
        delete Holder; // an image Qt refuses never calls its release
    return Img;
}

namespace {

// Row R of a source as W contiguous pixels: in the image where the row lies wholly inside it, else in Buffer.
const uint32_t *SourceRow(const TAreaPrint::TSource &S, Integer R, std::vector<uint32_t> &Buffer)
{
    // Fast path: when the whole row lies inside the image, a pointer into it is returned without
    // copying. Otherwise Buffer starts as Fill and the covered pixels are copied in; a null image
    // gives a row of Fill only.
    const Integer y = S.Y + R;
    const QImage *img = S.Image;
    if (img && y >= 0 && y < img->height() && S.X >= 0 && S.X + S.W <= img->width())
        return reinterpret_cast<const uint32_t *>(img->constScanLine(y)) + S.X;
    Buffer.assign(size_t(S.W), S.Fill);
    if (img && y >= 0 && y < img->height()) {
        const uint32_t *line = reinterpret_cast<const uint32_t *>(img->constScanLine(y));
        // The copy starts at -S.X when the area begins left of the image: with S.X = -2, cells 0
        // and 1 keep Fill.
        for (Integer x = std::max(0, -S.X); x < S.W && S.X + x < img->width(); ++x)
            Buffer[size_t(x)] = line[S.X + x];
    }
    return Buffer.data();
}

// Every pixel of the row is Value: the first one is, and each equals the next (memcmp runs many at a time).
bool AllOf(const uint32_t *Row, Integer W, uint32_t Value)
{
    // W must be at least 1. Comparing the row with itself shifted by one pixel checks every pixel
    // against its neighbour; with W = 1 no bytes are compared.
    return Row[0] == Value && std::memcmp(Row, Row + 1, size_t(W - 1) * sizeof(uint32_t)) == 0;
}

} // namespace

bool TAreaPrint::CanRead(const TSource &Source)
{
    // A source without an image reads as Fill only, so it can always be read.
    if (!Source.Image)
        return true;
    const QImage::Format f = Source.Image->format();
    return f == QImage::Format_ARGB32 || f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

bool TAreaPrint::IsCovered(const TSource &S)
{
    // A null image counts as covered.
    return !S.Image || (S.X >= 0 && S.Y >= 0 && S.X + S.W <= S.Image->width() && S.Y + S.H <= S.Image->height());
}

void TAreaPrint::Take(const TSource &Source)
{
    // Negative sizes count as 0, and then no rows are stored.
    FW = std::max(Source.W, 0);
    FH = std::max(Source.H, 0);
    // Keeps the image's cacheKey and area, so that Matches can skip the pixel comparison when the
    // same unaltered image and area come back; QImage changes its cacheKey when its pixels change.
    FArea = IdOf(Source);
    FData.clear();
    std::vector<uint32_t> buffer;
    for (Integer r = 0; r < FH && FW > 0; ++r) {
        const uint32_t *row = SourceRow(Source, r, buffer);
        // Each row is stored either as the count 1 followed by its one colour, or as FW followed
        // by all FW pixels; Matches reads the count to tell the two forms apart.
        if (AllOf(row, FW, row[0])) {
            FData.push_back(1);
            FData.push_back(row[0]);
        } else {
            FData.push_back(uint32_t(FW));
            FData.insert(FData.end(), row, row + FW);
        }
    }
    FData.shrink_to_fit();
}

std::optional<TAreaPrint::TAreaId> TAreaPrint::IdOf(const TSource &Source)
{
    if (!Source.Image)
        return std::nullopt;
    return TAreaId{Source.Image->cacheKey(), Source.X, Source.Y, Source.W, Source.H, Source.Fill};
}

bool TAreaPrint::Matches(const TSource &Source) const
{
    // Sizes are compared first, so that the stored row layout matches the source's.
    if (Source.W != FW || Source.H != FH)
        return false;
    if (FArea && FArea == IdOf(Source))
        return true;
    std::vector<uint32_t> buffer;
    size_t at = 0;
    for (Integer r = 0; r < FH && FW > 0; ++r) {
        const uint32_t *row = SourceRow(Source, r, buffer);
        const uint32_t count = FData[at++];
        // A count of 1 means a single-colour row, so the source row must be all that one colour;
        // otherwise all FW pixels are compared byte for byte.
        if (count == 1 ? !AllOf(row, FW, FData[at]) : std::memcmp(row, FData.data() + at, size_t(FW) * 4) != 0)
            return false;
        at += count;
    }
    return true;
}

// Concatenates the bytes of each span that has data; spans with null Data add nothing and are
// skipped again in Matches.
TRecordsPrint::TRecordsPrint(const std::vector<TSpan> &Spans) : FSpans(Spans)
{
    for (const TSpan &s : Spans)
        if (s.Data)
            FBytes.insert(FBytes.end(), static_cast<const unsigned char *>(s.Data),
                          static_cast<const unsigned char *>(s.Data) + s.Size);
}

bool TRecordsPrint::Matches(const std::vector<TSpan> &Spans) const
{
    if (Spans.size() != FSpans.size())
        return false;
    size_t at = 0;
    for (size_t i = 0; i < Spans.size(); ++i) {
        const TSpan &s = Spans[i];
        // Addresses, sizes and comparators must all be equal, not just the bytes: the same
        // contents at a new address never match. A span's Same function replaces memcmp when it is
        // set.
        if (s.Data != FSpans[i].Data || s.Size != FSpans[i].Size || s.Same != FSpans[i].Same)
            return false;
        if (!s.Data)
            continue;
        const unsigned char *kept = FBytes.data() + at;
        if (s.Same ? !s.Same(s.Data, kept, s.Size) : std::memcmp(s.Data, kept, s.Size) != 0)
            return false;
        // Moves to the next span's bytes in the concatenated copy.
        at += Spans[i].Size;
    }
    return true;
}

std::shared_ptr<const TRecordsPrint> TRecordsPrint::Of(const std::vector<TSpan> &Spans)
{
    // A cache of prints for each process, most recently used first, shared by every caller of Of.
    static std::vector<std::shared_ptr<const TRecordsPrint>> newest;
    for (auto it = newest.begin(); it != newest.end(); ++it)
        if ((*it)->Matches(Spans)) {
            // Moves the hit to the front and keeps the order of the rest.
            std::rotate(newest.begin(), it, it + 1);
            return newest.front();
        }
    // The cache is full at 64 entries, so the least recently used one is dropped.
    if (newest.size() >= 64)
        newest.pop_back();
    newest.insert(newest.begin(), std::make_shared<const TRecordsPrint>(Spans));
    return newest.front();
}

bool IsOutsideItsWindow(const QWidget &W)
{
    // Clips the widget's rectangle through each parent's rectangle in parent coordinates. The
    // result is true as soon as nothing is left; it is false once the chain reaches a window or
    // runs out of parents.
    QRect r = W.rect();
    for (const QWidget *w = &W; !w->isWindow(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        if (!parent)
            return false;
        r = r.translated(w->pos()) & parent->rect();
        if (r.isEmpty())
            return true;
    }
    return false;
}

void DrawDottedFrame(TCanvas &Canvas, const TRect &Rect)
{
    // A 2 x 2 checker of black and white, used as a brush bitmap, makes FrameRect draw alternating
    // dots. The previous brush bitmap is restored because the checker is a local that dies at
    // return.
    TBitmap checker(2, 2, pf32bit);
    Row(checker, 0)[0] = Row(checker, 1)[1] = Opaque;
    Row(checker, 0)[1] = Row(checker, 1)[0] = Opaque | ColourBits;
    const TBitmap *previous = Canvas.Brush.Bitmap;
    Canvas.Brush.Bitmap = &checker;
    Canvas.FrameRect(Rect);
    Canvas.Brush.Bitmap = previous;
}

void DrawCutCornerFrame(TCanvas &Canvas, const TRect &Rect, TColor Color, Integer Corner)
{
    // The corner cut is 1 or 2 pixels; any Corner below 2 gives 1.
    const Integer c = Corner >= 2 ? 2 : 1;
    // r and b are the last pixels inside Rect, so the frame lies on its inner edge; a rectangle
    // with no pixels draws nothing.
    const Integer l = Rect.Left, t = Rect.Top, r = Rect.Right - 1, b = Rect.Bottom - 1;
    if (r < l || b < t)
        return;
    Canvas.Pen.Color = Color;
    Canvas.Pen.Style = psSolid;
    Canvas.Polyline(
        {{l + c, t}, {r - c, t}, {r, t + c}, {r, b - c}, {r - c, b}, {l + c, b}, {l, b - c}, {l, t + c}, {l + c, t}});
    Canvas.SetPixel(l + c, t, Color); // the polyline leaves out its last point, which is its first
    // Each corner point and its two neighbours along the edges.
    const struct {
        TPoint corner, alongX, alongY;
    } corners[] = {
        {{l, t}, {l + 1, t}, {l, t + 1}},
        {{r, t}, {r - 1, t}, {r, t + 1}},
        {{r, b}, {r - 1, b}, {r, b - 1}},
        {{l, b}, {l + 1, b}, {l, b - 1}},
    };
    const TColor rgb = ColorToRGB(Color);
    // Softens each corner. With a 1-pixel cut, both edge neighbours get the frame colour mixed 2
    // to 1 with the colour at the untouched corner pixel. With a 2-pixel cut, each neighbour is
    // averaged with what already lies there. Pixels the canvas cannot read (CLR_INVALID) are left
    // alone.
    for (const auto &k : corners)
        for (const TPoint &p : {k.alongX, k.alongY}) {
            if (c == 1) {
                const TColor under = Canvas.Pixels(k.corner.X, k.corner.Y);
                if (under != CLR_INVALID)
                    Canvas.SetPixel(p.X, p.Y, MixColors(rgb, under, 2, 1));
            } else {
                const TColor under = Canvas.Pixels(p.X, p.Y);
                if (under != CLR_INVALID)
                    Canvas.SetPixel(p.X, p.Y, AverageColors(rgb, under));
            }
        }
}

void DrawBitmapMirrorDown(const TBitmap &Bitmap, TCanvas &Canvas, Integer X, Integer Y)
{
    if (Bitmap.Empty())
        return;
    const std::unique_ptr<TBitmap> source = Copy32(Bitmap);
    // u is the last row's index; output row r takes source row u - r, which mirrors the image.
    const Integer w = source->Width(), h = source->Height(), u = h - 1;
    const std::unique_ptr<TBitmap> copy = CanvasArea(Canvas, X, Y, w, h);
    const uint32_t key = BottomLeftKey(*source);
    for (Integer r = 0; r <= u; ++r) {
        // 0.9 * (1 - (1 - T^4)^2) with T = (U - R) / U; a one-row bitmap is all top row (T = 1).
        float weight = 0.9f;
        if (u > 0) {
            const float fu = float(u);
            // With u = 4, row 0 gets weight 0.9, row 2 about 0.11 and row 4 gets 0, so the
            // reflection fades quickly toward the bottom.
            float c = -float(r - u) * float(r - u) / fu;
            c = fu - c * c / fu;
            weight = 0.9f - 0.9f * c * c / (fu * fu);
        }
        const uint32_t *from = Row(*source, u - r);
        uint32_t *to = Row(*copy, r);
        for (Integer x = 0; x < w; ++x) {
            const uint32_t s = from[x] & ColourBits;
            // Pixels of the key colour leave the canvas showing through.
            if (s != key)
                to[x] = Opaque | MixColorsByWeight(s, to[x] & ColourBits, weight);
        }
    }
    Canvas.Draw(X, Y, *copy);
}

void DrawLumBitmap(TCanvas &Canvas, Integer X, Integer Y, const TBitmap &Bitmap, float LumFactor)
{
    if (Bitmap.Empty())
        return;
    const std::unique_ptr<TBitmap> source = Copy32(Bitmap);
    const Integer w = source->Width(), h = source->Height();
    const std::unique_ptr<TBitmap> area = CanvasArea(Canvas, X, Y, w, h);
    const uint32_t key = BottomLeftKey(*source);
    for (Integer y = 0; y < h; ++y) {
        const uint32_t *from = Row(*source, y);
        uint32_t *to = Row(*area, y);
        for (Integer x = 0; x < w; ++x) {
            const uint32_t s = from[x] & ColourBits;
            if (s != key)
                to[x] = Opaque | ChangeColorLuminance(s, LumFactor);
        }
    }
    Canvas.Draw(X, Y, *area);
}

void DrawBitmapWithShadow(const TBitmap &Bitmap, TCanvas &Canvas, Integer X, Integer Y, Integer ShadowDX,
                          Integer ShadowDY, bool IsShadowBelow)
{
    // Without an offset, the bitmap is drawn with its own transparency and no shadow work.
    if (ShadowDX == 0 && ShadowDY == 0)
        Canvas.Draw(X, Y, Bitmap);
    else
        DrawWithShadow(&Bitmap, nullptr, 0, Canvas, X, Y, ShadowDX, ShadowDY, IsShadowBelow, 1);
}

void DrawImageListWithShadow(const TCustomImageList &ImageList, Integer Index, TCanvas &Canvas, Integer X, Integer Y,
                             Integer Width, Integer Height, TColor BkColor, TColor FgColor, UINT Style,
                             Integer ShadowDX, Integer ShadowDY, bool IsShadowBelow, float LumFactor)
{
    // The plain list drawing is used only when there is neither a shadow nor a luminance change;
    // otherwise both go through DrawWithShadow.
    if (ShadowDX == 0 && ShadowDY == 0 && LumFactor == 1)
        ImageList_DrawEx(&ImageList, Index, Canvas, X, Y, Width, Height, BkColor, FgColor, Style);
    else
        DrawWithShadow(nullptr, &ImageList, Index, Canvas, X, Y, ShadowDX, ShadowDY, IsShadowBelow, LumFactor);
}

namespace {

// The colour a drop shadow's image is composed on; its pixels are left out.
constexpr TColor ShadowKey = 0x123456;

// The image of DrawWithShadow: a bitmap, drawn with its own transparency, or an image of a list.
struct TShadowImage {
    // When Bitmap is set, DrawWithShadow passes no list, so Bitmap takes precedence in each
    // member.
    const TBitmap *Bitmap;
    const TCustomImageList *List;
    Integer Index;

    Integer Width() const { return Bitmap ? Bitmap->Width() : List ? List->Width() : 0; }
    Integer Height() const { return Bitmap ? Bitmap->Height() : List ? List->Height() : 0; }
    void DrawOn(TCanvas &canvas) const
    {
        if (Bitmap)
            canvas.Draw(0, 0, *Bitmap);
        else
            ImageList_DrawEx(List, Index, canvas, 0, 0, 0, 0, clNone, clNone, ILD_TRANSPARENT);
    }
    // The image in 32 bits on the key colour.
    std::unique_ptr<TBitmap> OnKey() const
    {
        auto image = std::make_unique<TBitmap>(Width(), Height(), pf32bit);
        image->Canvas().Brush.Color = ShadowKey;
        // The key fill comes first, so pixels the image leaves uncovered read back as ShadowKey.
        image->Canvas().FillRect({0, 0, Width(), Height()});
        DrawOn(image->Canvas());
        return image;
    }
};

// Darkens one row of the shadow below an image between the columns from and to (inclusive): softly over the
// first and last three pixels, by Darkness in between.
void DarkenShadowRow(uint32_t *row, Integer from, Integer to, Integer darkness)
{
    const Integer n = to - from + 1;
    // The ramps use integer division toward zero: darkness -30 gives -7, -15 and -24.
    const Integer rampIn[3] = {darkness / 4, darkness / 2, darkness * 4 / 5};
    const Integer rampOut[3] = {darkness * 4 / 5, darkness / 2, darkness / 4};
    // tail is where the ramp-out begins. With n = 10, pixels 0-2 ramp in, 3-6 take the full
    // darkness and 7-9 ramp out; for n up to 6, tail is 3 and the ramps overlap the ends.
    const Integer tail = std::max(3, n - 3);
    for (Integer k = 0; k < n; ++k) {
        const Integer delta = k < 3 ? rampIn[k] : k < tail ? darkness : k < tail + 3 ? rampOut[k - tail] : 0;
        uint32_t &p = row[from + k];
        p = Opaque | OffsetColor(p & ColourBits, delta);
    }
}

// The elliptic shadow in the bottom rows of the target, under an image w pixels wide: darkest and widest in the
// middle row of its band. Rows that fall outside a short target are left out.
void DarkenShadowBelow(TBitmap &target, Integer w)
{
    const Integer h2 = target.Height();
    // The band is w / 5 rows tall, made odd and at least 3: w = 40 gives 8, then 7, so m = 7 and
    // the band is the target's last 7 rows, with its middle at h2 - 4.
    Integer e = w / 5;
    if (e % 2 == 0)
        --e;
    const Integer m = std::max(e, 3);
    const Integer first = h2 - m, last = h2 - 1, middle = (first + last) >> 1;
    // The inset grows by this much per row away from the middle: w = 40 gives (41 * 3 / 6) / 7 =
    // 2.
    const Integer widthStep = ((w + 1) * 3 / 6) / m;
    Integer darkness = -30, inset = 0;
    // Rows are darkened in pairs moving out from the middle, and the middle row only once.
    // Darkness eases by 20 / m per step and the inset grows (1, then by widthStep), so the outer
    // rows are shorter and lighter, giving the elliptic outline. For m = 7, i runs 0 to 3 and
    // covers all 7 rows.
    for (Integer i = 0; i <= (m >> 1); ++i) {
        for (Integer row : {middle - i, middle + i}) {
            // Rows outside the target are skipped, and so are rows whose inset has crossed the
            // middle.
            if (row >= 0 && row < h2 && inset <= w - inset - 1)
                DarkenShadowRow(Row(target, row), inset, w - inset - 1, darkness);
            if (i == 0)
                break;
        }
        darkness += 20 / m;
        inset = i == 0 ? 1 : inset + widthStep;
    }
}

} // namespace

void DrawWithShadow(const TBitmap *Bitmap, const TCustomImageList *ImageList, Integer Index, TCanvas &Canvas, Integer X,
                    Integer Y, Integer ShadowDX, Integer ShadowDY, bool IsShadowBelow, float LumFactor)
{
    const TShadowImage image{Bitmap, Bitmap ? nullptr : ImageList, Index};
    const Integer w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0)
        return;
    // A shadow below gets no horizontal room. Otherwise, negative offsets count as 0, so a side
    // shadow falls only right and down, and the area taken from the canvas grows by dx and dy.
    const Integer dx = IsShadowBelow ? 0 : std::max(ShadowDX, 0);
    const Integer dy = std::max(ShadowDY, 0);
    const std::unique_ptr<TBitmap> target = CanvasArea(Canvas, X, Y, w + dx, h + dy);

    if (IsShadowBelow) {
        // The shadow is darkened into the canvas copy first, so the image is then drawn over it.
        DarkenShadowBelow(*target, w);
        if (LumFactor != 1) {
            // DrawLumBitmap skips pixels of the bottom-left colour; for a list image, OnKey puts
            // the image on ShadowKey so that uncovered pixels carry that key.
            const std::unique_ptr<TBitmap> copy = Bitmap ? Copy32(*Bitmap) : image.OnKey();
            DrawLumBitmap(target->Canvas(), 0, 0, *copy, LumFactor);
        } else {
            image.DrawOn(target->Canvas());
        }
        Canvas.Draw(X, Y, *target);
        return;
    }

    const std::unique_ptr<TBitmap> source = image.OnKey();
    const uint32_t key = PixelOf(ShadowKey);
    // A position counts as out when it lies beyond the image or shows the key colour.
    auto isOut = [&](Integer x, Integer y) {
        return x < 0 || y < 0 || x >= w || y >= h || (Row(*source, y)[x] & ColourBits) == key;
    };
    for (Integer y = 0; y < h; ++y) {
        const uint32_t *from = Row(*source, y);
        for (Integer x = 0; x < w; ++x) {
            const uint32_t s = from[x] & ColourBits;
            if (s == key)
                continue;
            Row(*target, y)[x] = Opaque | (LumFactor != 1 ? ChangeColorLuminance(s, LumFactor) : s);
            // A shadow pixel is placed only where the offset position is outside the image's own
            // pixels, so the shadow never darkens the image.
            if ((dx == 0 && dy == 0) || !isOut(x + dx, y + dy))
                continue;
            // Source pixels on the image's outline cast the lightest shadow (-20), those two
            // pixels in cast -40, and deeper ones -60, so the shadow is softest along its outline.
            const bool edge = isOut(x - 1, y) || isOut(x + 1, y) || isOut(x, y - 1) || isOut(x, y + 1);
            const bool nearEdge = isOut(x - 2, y) || isOut(x + 2, y) || isOut(x, y - 2) || isOut(x, y + 2);
            uint32_t &shadow = Row(*target, y + dy)[x + dx];
            shadow = Opaque | OffsetColor(shadow & ColourBits, edge ? -20 : nearEdge ? -40 : -60);
        }
    }
    Canvas.Draw(X, Y, *target);
}

void DrawBitmapTinted(TCanvas &Canvas, Integer X, Integer Y, const TBitmap &Bitmap, Integer ImageWeight,
                      Integer BackWeight, bool IsTint, TColor TintColor, bool IsTintSat)
{
    if (Bitmap.Empty())
        return;
    const Integer w = Bitmap.Width(), h = Bitmap.Height();
    const TColor transparentColor = Bitmap.TransparentColor();
    TBitmap image(w, h, pf32bit);
    image.Canvas().Brush.Color = transparentColor;
    image.Canvas().FillRect({0, 0, w, h});
    image.Canvas().Draw(0, 0, Bitmap);
    const uint32_t key = PixelOf(transparentColor);
    const bool transparent = Bitmap.Transparent();
    std::unique_ptr<TBitmap> back;
    // The canvas area is needed when transparent pixels show through or when the image is mixed
    // with the background. Otherwise every pixel is written, so a fresh bitmap is enough.
    if (transparent || ImageWeight >= 0)
        back = CanvasArea(Canvas, X, Y, w, h);
    else
        back = std::make_unique<TBitmap>(w, h, pf32bit);
    Integer hue = 0, lum = 0, sat = 0;
    ColorToHLS(PixelOf(TintColor), hue, lum, sat);
    // Without IsTintSat, the tint uses saturation 0.
    if (!IsTintSat)
        sat = 0;
    for (Integer y = 0; y < h; ++y) {
        const uint32_t *from = Row(image, y);
        uint32_t *to = Row(*back, y);
        for (Integer x = 0; x < w; ++x) {
            const uint32_t p = from[x] & ColourBits;
            if (transparent && p == key)
                continue;
            // ::TintColor names the colour function, not the TintColor parameter that hides it.
            uint32_t v = IsTint ? ::TintColor(p, hue, lum, sat, 100) : p;
            // A negative ImageWeight writes the image or tinted colour as it is; otherwise it is
            // mixed with the background by ImageWeight to BackWeight.
            if (ImageWeight >= 0)
                v = MixColors(v, to[x] & ColourBits, ImageWeight, BackWeight);
            to[x] = Opaque | v;
        }
    }
    Canvas.Draw(X, Y, *back);
}

// ---- Text ----

namespace {

// Moves a measured text rectangle into Rect by the alignment flags; a text too wide starts at Rect's left (and,
// single-line, drops DT_CENTER from DrawFlags), a text too high at its top.
void PlaceTextBlock(TRect &Text, const TRect &Rect, UINT Flags, UINT &DrawFlags)
{
    // When a text is taller than Rect, a multi-line text has its bottom cut at Rect's bottom and a
    // single-line one keeps its height; both stay at the top. When it fits, with rh = 20 and th =
    // 13, centring shifts it by 3 and bottom alignment by 7.
    const bool singleLine = Flags & DT_SINGLELINE;
    if (Flags & (DT_VCENTER | DT_BOTTOM)) {
        const Integer th = Text.Height(), rh = Rect.Height();
        if (th > rh) {
            if (!singleLine)
                Text.Bottom = Rect.Bottom;
        } else {
            const Integer shift = Flags & DT_VCENTER ? Integer(UINT(rh - th) >> 1) : rh - th;
            Text.Top += shift;
            Text.Bottom += shift;
        }
    }
    const Integer tw = Text.Width(), rw = Rect.Width();
    if (tw > rw) {
        // Text's left edge is left where it already is (Rect's left in both callers); only its
        // right edge is clipped to Rect.
        Text.Right = Rect.Right;
        if (singleLine)
            DrawFlags &= ~DT_CENTER;
    } else if (Flags & (DT_CENTER | DT_RIGHT)) {
        const Integer shift = Flags & DT_CENTER ? Integer(UINT(rw - tw) >> 1) : rw - tw;
        Text.Left += shift;
        Text.Right += shift;
    }
}

} // namespace

void DrawTextAligned(TCanvas &Canvas, const QString &Text, TRect &Rect, UINT Flags)
{
    // Without alignment flags, DrawText handles the call unchanged.
    if (!(Flags & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM))) {
        DrawTextW(Canvas, Text, Rect, Flags);
        return;
    }
    UINT drawFlags = Flags & ~DT_CALCRECT;
    // A single-line text is placed vertically here, so DrawText is kept from moving it again.
    if (Flags & DT_SINGLELINE)
        drawFlags &= ~(DT_VCENTER | DT_BOTTOM);
    TRect placed = Rect;
    DrawTextW(Canvas, Text, placed, drawFlags | DT_CALCRECT);
    PlaceTextBlock(placed, Rect, Flags, drawFlags);
    // With DT_CALCRECT, the caller receives the placed rectangle and nothing is drawn.
    if (Flags & DT_CALCRECT)
        Rect = placed;
    else
        DrawTextW(Canvas, Text, placed, drawFlags);
}

void DrawTextOutline(TCanvas &Canvas, const QString &Text, Integer X, Integer Y, TColor TextColor, TColor OutlineColor,
                     Integer Mode)
{
    // Offsets for each Mode: 1 the four sides, 2 all eight neighbours, 3 a single copy down and
    // right, 4 six directions. Any other Mode draws only the text itself.
    static const std::vector<TPoint> offsets[] = {
        {},
        {{-1, 0}, {0, -1}, {1, 0}, {0, 1}},
        {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}},
        {{1, 1}},
        {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, 1}},
    };
    // A transparent background keeps each offset copy from erasing the ones drawn before it.
    Canvas.SetBkMode(TRANSPARENT);
    Canvas.Font.SetColor(OutlineColor);
    if (Mode >= 1 && Mode <= 4)
        for (const TPoint &d : offsets[Mode])
            Canvas.TextOut(X + d.X, Y + d.Y, Text);
    Canvas.Font.SetColor(TextColor);
    Canvas.TextOut(X, Y, Text);
}

void DrawCloudHalo(TBitmap &Target, const QImage &Mask, TColor TextColor, TColor CloudColor, Integer CloudOpaque)
{
    if (Target.Empty() || Mask.isNull())
        return;
    Target.SetPixelFormat(pf32bit);
    // The mask is read as one byte per pixel; any nonzero value counts as text.
    const QImage mask = Mask.depth() == 8 ? Mask : Mask.convertToFormat(QImage::Format_Grayscale8);
    const uint32_t text = PixelOf(TextColor), cloud = PixelOf(CloudColor);
    // CloudOpaque of 100 or more, or below 0, paints the plain cloud colour. Otherwise cloud and
    // background are mixed by CloudOpaque to 100 - CloudOpaque: 30 gives 30 parts cloud to 70
    // parts background.
    const bool solidCloud = CloudOpaque >= 100 || CloudOpaque < 0;
    const Integer mw = mask.width(), mh = mask.height();
    const Integer rows = std::min(Target.Height(), mh) - 1, cols = std::min(Target.Width(), mw) - 1;
    auto at = [&](Integer x, Integer y) { return mask.constScanLine(y)[x]; };
    for (Integer y = 0; y < rows; ++y) {
        uint32_t *row = Row(Target, y);
        for (Integer x = 0; x < cols; ++x) {
            if (at(x, y) != 0) {
                row[x] = Opaque | text;
                continue;
            }
            bool nearText = false;
            // Looks at the 3 x 3 neighbourhood, clipped to the mask, and stops at the first text
            // pixel.
            for (Integer ny = std::max(y - 1, 0); ny <= std::min(y + 1, mh - 1) && !nearText; ++ny)
                for (Integer nx = std::max(x - 1, 0); nx <= std::min(x + 1, mw - 1); ++nx)
                    if (at(nx, ny) != 0) {
                        nearText = true;
                        break;
                    }
            if (nearText)
                row[x] = Opaque |
                         (solidCloud ? cloud : MixColors(cloud, row[x] & ColourBits, CloudOpaque, 100 - CloudOpaque));
        }
    }
}

void DrawTextWithEffect(TCanvas &Canvas, const QString &Text, const TRect &Rect, UINT Flags, TTextEffect Effect,
                        TColor Color2, TColor Color1, Integer CloudOpaque)
{
    TRect r = Rect;
    // A measuring call only measures, with no effect applied.
    if (Flags & DT_CALCRECT) {
        DrawTextAligned(Canvas, Text, r, Flags);
        return;
    }
    if (Effect == teShadow) {
        Canvas.Font.SetColor(Color1);
        // The shadow copy is drawn first, one pixel right and down in Color1, using the canvas's
        // current background mode. The text then goes over it in Color2 with a transparent
        // background, and the old mode is restored.
        TRect shadow = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
        DrawTextAligned(Canvas, Text, shadow, Flags);
        const Integer oldMode = SetBkMode(Canvas, TRANSPARENT);
        Canvas.Font.SetColor(Color2);
        DrawTextAligned(Canvas, Text, r, Flags);
        SetBkMode(Canvas, oldMode);
        return;
    }
    if (Effect != teCloud) {
        DrawTextAligned(Canvas, Text, r, Flags);
        return;
    }
    // An opaque cloud on a single line without prefixes is drawn as an eight-way outline in Color2
    // around the text, placed the same way DrawTextAligned would place it.
    if (CloudOpaque > 99 && (Flags & DT_SINGLELINE) && (Flags & DT_NOPREFIX)) {
        const TSize extent = Canvas.TextExtent(Text);
        TRect placed = Bounds(r.Left, r.Top, extent.cx, extent.cy);
        UINT unused = Flags;
        PlaceTextBlock(placed, r, Flags, unused);
        DrawTextOutline(Canvas, Text, placed.Left, placed.Top, Canvas.Font.Color(), Color2, 2);
        return;
    }
    const Integer w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0)
        return;
    // The text in white on black marks where the text lies; the halo grows around it.
    TBitmap textMask(w, h, pf32bit);
    TCanvas &maskCanvas = textMask.Canvas();
    maskCanvas.Brush.Color = clBlack;
    maskCanvas.FillRect({0, 0, w, h});
    maskCanvas.Font = Canvas.Font;
    maskCanvas.Font.SetColor(clWhite);
    maskCanvas.SetBkMode(TRANSPARENT);
    // The mask text starts one pixel in from the side it is aligned to, which leaves room for the
    // halo there.
    TRect maskRect = Flags & DT_RIGHT ? TRect{0, 0, w - 1, h - 1} : TRect{1, 0, w, h};
    DrawTextW(maskCanvas, Text, maskRect, Flags);
    QImage mask(w, h, QImage::Format_Grayscale8);
    for (Integer y = 0; y < h; ++y) {
        const uint32_t *from = Row(textMask, y);
        uchar *to = mask.scanLine(y);
        for (Integer x = 0; x < w; ++x)
            to[x] = uchar(std::max({from[x] & 0xFF, (from[x] >> 8) & 0xFF, (from[x] >> 16) & 0xFF}));
    }
    // The halo is composed on a copy of the canvas area and drawn back in one call.
    const std::unique_ptr<TBitmap> target = CanvasArea(Canvas, r.Left, r.Top, w, h);
    DrawCloudHalo(*target, mask, Canvas.Font.Color(), Color2, CloudOpaque);
    Canvas.Draw(r.Left, r.Top, *target);
}

void DrawVertText(TCanvas &Canvas, const TRect &Rect, const QString &Text, TVerTextOrient Orient, Integer Mode,
                  TSize &Size)
{
    // An empty text zeroes Size unless Mode is 0.
    if (Text.isEmpty()) {
        if (Mode != 0)
            Size = {0, 0};
        return;
    }
    if (Mode != 1)
        Canvas.SetBkMode(TRANSPARENT);
    const TTextMetric &metrics = Canvas.Font.Metrics();
    Size = Canvas.TextExtent(Text);
    const Integer l = Rect.Left, t = Rect.Top, r = Rect.Right, b = Rect.Bottom;
    Integer x = 0, y = 0;
    qreal angle = 0;
    switch (Orient) {
    case voDownToUp:
        // The text is centred in Rect, runs upward from y and is clamped to Rect's left and
        // bottom. With Rect 0,0,20,100 and a 60 x 14 extent: x = 3, y = 80.
        x = std::max(l, (l + r - Size.cy) / 2);
        y = std::min(b, (t + b + Size.cx) / 2);
        angle = -90;
        break;
    case voUpToDown:
        x = std::min(r, (l + r + Size.cy) / 2);
        y = std::max(t, (t + b - Size.cx) / 2);
        angle = 90;
        break;
    case voVertLetters:
        x = (l + r) / 2;
        y = std::max(0, (t + b) / 2 - Size.cy / 2) + metrics.tmInternalLeading / 2;
        break;
    }
    // For rotated text, the reported width and height swap, except in Mode 0.
    if (Orient != voVertLetters && Mode != 0)
        std::swap(Size.cx, Size.cy);
    // Mode 1 only measures and paints nothing.
    if (Mode == 1)
        return;
    QPainter painter(&Canvas.Image());
    painter.setFont(Canvas.Font.QtFont());
    painter.setPen(ColorToQColor(Canvas.Font.Color()));
    if (Orient == voVertLetters) {
        // Upright letters, each one its advance further down, on their baseline at y.
        Integer advance = 0;
        // Letters are stacked downward, each by its own text width.
        for (const QChar ch : Text) {
            painter.drawText(QPoint(x, y + advance), QString(ch));
            advance += Canvas.TextWidth(QString(ch));
        }
        return;
    }
    painter.translate(x, y);
    painter.rotate(angle);
    // The origin is the text's top, so the baseline sits at the ascent in the rotated frame.
    painter.drawText(QPoint(0, metrics.tmAscent), Text);
}

// ---- Glyphs ----

namespace {

void UsePen(TCanvas &canvas, TColor color)
{
    canvas.Pen.Color = color;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
}

void UseBrush(TCanvas &canvas, TColor color)
{
    canvas.Brush.Color = color;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Bitmap = nullptr;
}

void DrawCheckLines(TCanvas &canvas, Integer x, Integer y)
{
    // Three strokes, each one pixel higher than the last, make a check mark three pixels thick.
    for (Integer d = 0; d < 3; ++d)
        canvas.Polyline({{x, y + 7 - d}, {x + 2, y + 9 - d}, {x + 7, y + 4 - d}});
}

} // namespace

void DrawCheckOrQuestionMark(TCanvas &Canvas, Integer X, Integer Y, TColor Color, bool IsCheck)
{
    UsePen(Canvas, Color);
    if (IsCheck) {
        DrawCheckLines(Canvas, X, Y);
        return;
    }
    UseBrush(Canvas, Color);
    // The question mark is built from short polylines and 2 x 2 squares; the last square is the
    // dot, below a one-row gap.
    Canvas.Polyline({{X + 4, Y + 3}, {X + 5, Y + 3}, {X + 5, Y + 2}, {X + 8, Y + 2}});
    Canvas.FillRect({X + 7, Y + 3, X + 9, Y + 5});
    Canvas.Polyline({{X + 6, Y + 5}, {X + 8, Y + 5}});
    Canvas.FillRect({X + 5, Y + 6, X + 7, Y + 8});
    Canvas.FillRect({X + 5, Y + 9, X + 7, Y + 11});
}

void DrawCheckMarkOutlined(TCanvas &Canvas, Integer X, Integer Y, TColor Color, TColor OutlineColor)
{
    UsePen(Canvas, Color);
    DrawCheckLines(Canvas, X, Y);
    UsePen(Canvas, OutlineColor);
    Canvas.Polyline({{X, Y + 8}, {X + 2, Y + 10}});
    Canvas.Polyline({{X + 3, Y + 9}, {X + 7, Y + 5}});
    Canvas.Polyline({{X, Y + 4}, {X + 2, Y + 6}, {X + 6, Y + 2}});
    Canvas.Polyline({{X + 7, Y + 3}, {X + 7, Y + 6}});
}

void DrawTriangleMark(TCanvas &Canvas, Integer X, Integer Y, Integer Size, TColor Color)
{
    UsePen(Canvas, Color);
    UseBrush(Canvas, Color);
    Canvas.Polygon({{X, Y - Size}, {X + Size, Y}, {X, Y + Size}});
}

void DrawBallMark(TCanvas &Canvas, Integer X, Integer Y, TColor ShadeColor, TColor LightColor, TColor CenterColor)
{
    UsePen(Canvas, ShadeColor);
    Canvas.Polyline({{X + 1, Y + 2}, {X + 3, Y}, {X + 3, Y + 1}, {X + 1, Y + 3}});
    UsePen(Canvas, LightColor);
    Canvas.Polyline({{X, Y}, {X, Y + 1}, {X + 1, Y + 1}, {X + 2, Y}, {X + 2, Y - 1}, {X, Y - 1}});
    Canvas.SetPixel(X + 1, Y, CenterColor);
}

void DrawEmptyBallMark(TCanvas &Canvas, Integer X, Integer Y, TColor Color)
{
    for (const TPoint &p : {TPoint{X + 1, Y - 1}, TPoint{X + 2, Y - 1}, TPoint{X + 3, Y}, TPoint{X + 3, Y + 1},
                            TPoint{X + 1, Y + 2}, TPoint{X + 2, Y + 2}, TPoint{X, Y}, TPoint{X, Y + 1}})
        Canvas.SetPixel(p.X, p.Y, Color);
}

void DrawRoundQuadMark(TCanvas &Canvas, Integer X, Integer Y, Integer Size, TColor FillColor, TColor FrameColor,
                       bool IsFilled)
{
    UsePen(Canvas, FrameColor);
    UseBrush(Canvas, FillColor);
    if (!IsFilled)
        Canvas.Brush.Style = bsClear;
    // Corners are rounded with a 3 x 3 ellipse; an unfilled mark draws the frame only, with a
    // clear brush.
    Canvas.RoundRect(X, Y, X + Size, Y + Size, 3, 3);
}

void DrawRoundedRect(TCanvas &Canvas, const TRect &Rect, TColor FillColor, TColor FrameColor)
{
    UsePen(Canvas, FrameColor);
    UseBrush(Canvas, FillColor);
    Canvas.RoundRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, 3, 3);
}

void DrawCrossMark(TCanvas &Canvas, Integer X, Integer Y, Integer Size, TColor Color)
{
    UsePen(Canvas, Color);
    Canvas.Polyline({{X, Y}, {X + Size, Y + Size}});
    // Polyline leaves out each end point, so both strokes cover columns X to X + Size - 1.
    Canvas.Polyline({{X + Size - 1, Y}, {X - 1, Y + Size}});
}

// ---- Icons ----

namespace {

// A negative weight keeps the pixel's value and 0 takes the colour's. Otherwise the two are
// blended: weight 50, colour 120 and pixel 60 give (6000 + 6000) / 150 = 80.
Integer Weighted(Integer weight, Integer colourValue, Integer pixelValue)
{
    if (weight < 0)
        return pixelValue;
    if (weight == 0)
        return colourValue;
    return Integer((Int64(weight) * colourValue + 100 * Int64(pixelValue)) / (Int64(weight) + 100));
}

Integer RoundToInteger(double v)
{
    // Infinity gives HLSMAX, while NaN and negative infinity give 0. Finite values are clamped to
    // ±1e9 so the conversion to Integer stays in range.
    if (!std::isfinite(v))
        return v > 0 ? HLSMAX : 0;
    return Integer(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

} // namespace

HICON RecolorIcon(HICON Icon, const TRecolorParams &Params, TColor Color, float AlphaFactor)
{
    QByteArray mem;
    DWORD size = 0, bitsOffset = 0, colourSize = 0;
    Integer w = 0, h = 0;
    if (!IconToDib(Icon, mem, size, bitsOffset, colourSize, w, h))
        return 0;
    // Colour is changed only when some weight is non-negative or LumFactor is set; otherwise only
    // alpha can change.
    const bool recolour =
        Params.HueWeight >= 0 || Params.LumWeight >= 0 || Params.SatWeight >= 0 || Params.LumFactor != 0;
    Integer hue = 0, lum = 0, sat = 0;
    if (recolour)
        ColorToHLS(ColorToRGB(Color), hue, lum, sat);
    Byte *bits = reinterpret_cast<Byte *>(mem.data()) + bitsOffset;
    // Walks the colour section as little-endian 32-bit pixels with alpha in the top byte; a
    // trailing part shorter than 4 bytes is left out.
    for (DWORD at = 0; at + 4 <= colourSize; at += 4) {
        const uint32_t pixel = qFromLittleEndian<uint32_t>(bits + at);
        Integer alpha = Integer(pixel >> 24);
        // Fully transparent pixels stay untouched.
        if (alpha == 0)
            continue;
        // An AlphaFactor of 0 or less keeps alpha; 0.3 turns 200 into 60, and the result is capped
        // at 255.
        if (AlphaFactor > 0)
            alpha = std::min(255, RoundToInteger(double(AlphaFactor) * alpha));
        uint32_t colour = pixel & ColourBits;
        if (recolour) {
            Integer h2 = 0, l2 = 0, s2 = 0;
            PixelToHLS(colour, h2, l2, s2);
            h2 = Weighted(Params.HueWeight, hue, h2);
            l2 = Weighted(Params.LumWeight, lum, l2);
            // A positive LumFactor divides the distance to HLSMAX, so 2 halves it and lightens the
            // pixel. A negative one divides the luminance itself, so -2 halves it and darkens the
            // pixel.
            if (Params.LumFactor > 0)
                l2 = HLSMAX - RoundToInteger((HLSMAX - l2) / double(Params.LumFactor));
            else if (Params.LumFactor < 0)
                l2 = RoundToInteger(l2 / -double(Params.LumFactor));
            s2 = Weighted(Params.SatWeight, sat, s2);
            colour = HLSToPixel(h2, std::clamp(l2, 0, HLSMAX), s2) & ColourBits;
        }
        qToLittleEndian(colour | (uint32_t(alpha) << 24), bits + at);
    }
    return IconFromDib(mem, w, h);
}

// Uses RecolorIcon with these parameters, black as the colour and alpha scaled by 0.3. The
// returned icon belongs to the caller, who destroys it, as DrawIconDisabled does.
HICON MakeDisabledIcon(HICON Icon) { return RecolorIcon(Icon, TRecolorParams{-1, -1, 0, 0}, clBlack, 0.3f); }

void DrawIconDisabled(TCanvas &Canvas, Integer X, Integer Y, HICON Icon, Integer Width, Integer Height)
{
    const HICON disabled = MakeDisabledIcon(Icon);
    if (!disabled)
        return;
    DrawIconEx(Canvas.Image(), X, Y, disabled, Width, Height);
    // The temporary icon is destroyed right after drawing.
    DestroyIcon(disabled);
}

void DrawIconGdiPlus(TCanvas &Canvas, Integer X, Integer Y, Integer Width, Integer Height, HICON Icon)
{
    const QImage image = IconImage(Icon);
    if (image.isNull() || Width <= 0 || Height <= 0)
        return;
    QPainter painter(&Canvas.Image());
    // Smooth scaling applies when Width and Height differ from the icon image's own size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(X, Y, Width, Height), image);
}
