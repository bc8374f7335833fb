#pragma once
// Pixel-level drawing: images with a drop shadow or a shadow below them, with a changed luminance, tinted, or
// mirrored downward into a fading reflection; text with a shadow, a cloud halo or an outline, placed as a block
// or rotated; small pixel glyphs; icons recoloured or greyed. Pixel work runs on 32-bit bitmaps through their
// scan lines, where a pixel value is $RRGGBB (blue in the low byte): platform colours are turned into pixel values
// with SwapRedBlue before they are compared with pixels or written.
//
// The images drawn here treat one colour as transparent, their key: the bitmap's bottom-left pixel, or its
// transparent colour where said.
#include "Graphics.h"
#include "zorUtilsLib_FontRec.h"
#include "ImgList.h"
#include "WinGeometry.h"
#include "WinIcons.h"
#include "WinTypes.h"
#include "zorUtilsLib_TextDevice.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

enum TVerTextOrient { voDownToUp, voUpToDown, voVertLetters };

// A font as name, size in points and style.

// ---- Bitmaps ----

// Pixels kept for an image made again at changing sizes. An image of tens of megabytes comes fresh from the
// system each time, and each of its pages faults on first touch, which costs more than painting it.
class TPixelStore {
public:
    // A W x H image of a 32-bit format, its pixels not initialised: on the kept pixels when no earlier image
    // still uses them and they are enough but not more than twice what it needs, else on new ones kept from
    // then on. An empty size, or one there is no memory for, gives an empty image.
    QImage Image(Integer W, Integer H, QImage::Format Format);
    void Release() { FPixels.reset(); }
    size_t Kept() const { return FPixels ? FPixels->Count : 0; } // pixels

private:
    struct TPixels {
        std::unique_ptr<uint32_t[]> Data;
        size_t Count = 0;
    };
    std::shared_ptr<TPixels> FPixels;
};

// What an area of a 32-bit image holds, kept small: a row of one colour as that colour, any other row whole.
// A cache of pictures painted over a background keeps one with each picture, so that a picture is used again
// only over the same pixels. Pixels outside the image count as Fill. The same area of the same image unchanged
// since matches without a look at its pixels.
class TAreaPrint {
public:
    // Where the pixels come from: Image's W x H area at X, Y, or Fill everywhere without an image.
    struct TSource {
        const QImage *Image = nullptr;
        Integer X = 0;
        Integer Y = 0;
        Integer W = 0;
        Integer H = 0;
        uint32_t Fill = 0; // the colour without an image, and outside it
    };

    // False for an image that is not 32-bit: such a source is not read.
    static bool CanRead(const TSource &Source);
    // The area lies wholly in the image, or there is no image: Fill counts nowhere, or everywhere.
    static bool IsCovered(const TSource &Source);
    void Take(const TSource &Source);
    bool Matches(const TSource &Source) const;
    // Where a source's pixels are: an image unchanged since (its cacheKey, which every change through QImage
    // renews) and the area of it; none without an image. Sources of one id have the same pixels.
    struct TAreaId {
        qint64 Image = 0;
        Integer X = 0;
        Integer Y = 0;
        Integer W = 0;
        Integer H = 0;
        uint32_t Fill = 0;
        friend bool operator==(const TAreaId &, const TAreaId &) = default;
    };
    static std::optional<TAreaId> IdOf(const TSource &Source);
    // Where the pixels were taken from.
    const std::optional<TAreaId> &Area() const { return FArea; }
    size_t Bytes() const { return FData.size() * sizeof(uint32_t); }

private:
    Integer FW = 0;
    Integer FH = 0;
    std::optional<TAreaId> FArea; // where the pixels were taken from
    // Per row: 1 and its colour, or W and its pixels.
    std::vector<uint32_t> FData;
};

// The bytes of the records a picture was painted from (shared appearance records, a host may fill one anew):
// a picture is used again only while its records hold the same bytes.
class TRecordsPrint {
public:
    struct TSpan {
        const void *Data = nullptr;
        size_t Size = 0;
        // Whether the records at Now hold what the bytes Kept, a copy of them, held; nullptr: byte for byte.
        bool (*Same)(const void *Now, const unsigned char *Kept, size_t Size) = nullptr;
    };
    // Count records at Records (none for nullptr). Records with padding compare by value: their padding
    // bytes mean nothing and may never have been written.
    template <class T>
    static TSpan SpanOf(const T *Records, size_t Count = 1)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        TSpan span{Records, Records ? Count * sizeof(T) : 0};
        if constexpr (!std::has_unique_object_representations_v<T>)
            span.Same = [](const void *Now, const unsigned char *Kept, size_t Size) {
                const T *now = static_cast<const T *>(Now);
                for (size_t i = 0; i < Size / sizeof(T); ++i) {
                    T kept;
                    std::memcpy(static_cast<void *>(&kept), Kept + i * sizeof(T), sizeof(T));
                    if (!(kept == now[i]))
                        return false;
                }
                return true;
            };
        return span;
    }
    explicit TRecordsPrint(const std::vector<TSpan> &Spans);
    bool Matches(const std::vector<TSpan> &Spans) const;

    // The print of these records: the newest one of the same bytes when there is one (most pictures come from
    // a few looks), else a new one.
    static std::shared_ptr<const TRecordsPrint> Of(const std::vector<TSpan> &Spans);

private:
    std::vector<TSpan> FSpans;
    std::vector<unsigned char> FBytes;
};

// Pictures painted over a background, each found again by everything else that decides its pixels (its Key,
// with a hash of it) and by the pixels under it (its Back). Whoever shows a face holds it; of the faces nobody
// holds, the cache keeps the newest up to KeptBytes. A face type has Key, Back, Image (its pixels) and Bytes().
template <class TFace>
class TFaceCache {
public:
    using TFacePtr = std::shared_ptr<const TFace>;
    using TKey = decltype(TFace::Key);

    explicit TFaceCache(size_t KeptBytes) : FKeptLimit(KeptBytes) {}

    // Whether Shown, or else a face of the cache, has this key over this background; Shown then holds it.
    bool LookUp(TFacePtr &Shown, const TKey &Key, size_t Hash, const TAreaPrint::TSource &Back)
    {
        if (Shown && Shown->Key == Key && Shown->Back.Matches(Back))
            return true;
        // A face found over this area of this image before is found again without a look at the pixels: equal
        // buttons in a row share one face, found over each place by its pixels once.
        const std::optional<TAreaPrint::TAreaId> area = TAreaPrint::IdOf(Back);
        if (area)
            if (const auto it = FAreas.find({Hash, *area}); it != FAreas.end())
                if (TFacePtr face = it->second.lock(); face && face->Key == Key) {
                    Shown = std::move(face);
                    return true;
                }
        for (auto [it, end] = FIndex.equal_range(Hash); it != end; ++it)
            if (TFacePtr face = it->second.lock(); face && face->Key == Key && face->Back.Matches(Back)) {
                if (area)
                    NoteArea(Hash, *area, face);
                Shown = std::move(face);
                return true;
            }
        return false;
    }

    void Add(size_t Hash, const TFacePtr &Face)
    {
        if (FIndex.size() >= 2 * FLive + 256)
            Sweep();
        FIndex.emplace(Hash, Face);
        if (const std::optional<TAreaPrint::TAreaId> &area = Face->Back.Area())
            NoteArea(Hash, *area, Face);
        FKept.push_back(Face);
        FKeptBytes += Face->Bytes();
        while (FKeptBytes > FKeptLimit && !FKept.empty()) {
            FKeptBytes -= FKept.front()->Bytes();
            FKept.pop_front();
        }
    }

    // The faces shown or kept.
    size_t Count()
    {
        Sweep();
        return FIndex.size();
    }

    // Forgets the kept faces; shown ones stay with whoever shows them.
    void Clear()
    {
        FKept.clear();
        FKeptBytes = 0;
        Sweep();
    }

private:
    struct TPlace {
        size_t Hash;
        TAreaPrint::TAreaId Area;
        friend bool operator==(const TPlace &, const TPlace &) = default;
    };
    struct TPlaceHash {
        size_t operator()(const TPlace &P) const
        {
            return qHashMulti(P.Hash, P.Area.Image, P.Area.X, P.Area.Y, P.Area.W, P.Area.H, P.Area.Fill);
        }
    };

    void NoteArea(size_t Hash, const TAreaPrint::TAreaId &Area, const TFacePtr &Face)
    {
        // Areas of images gone or changed are never asked for again: they go with their faces, or all at once
        // when they outnumber the faces by far.
        if (FAreas.size() >= 8 * FLive + 4096) {
            Sweep();
            if (FAreas.size() >= 8 * FLive + 4096)
                FAreas.clear();
        }
        FAreas[{Hash, Area}] = Face;
    }

    void Sweep()
    {
        std::erase_if(FIndex, [](const auto &Entry) { return Entry.second.expired(); });
        std::erase_if(FAreas, [](const auto &Entry) { return Entry.second.expired(); });
        FLive = FIndex.size();
    }

    const size_t FKeptLimit;
    std::unordered_multimap<size_t, std::weak_ptr<const TFace>> FIndex;
    std::unordered_map<TPlace, std::weak_ptr<const TFace>, TPlaceHash> FAreas;
    size_t FLive = 0;
    std::deque<TFacePtr> FKept;
    size_t FKeptBytes = 0;
};

// Whether no pixel of the widget lies in its window: its area, cut by each parent's, is empty. A paint asked for
// such a widget draws nothing, yet Qt weighs it against every sibling first.
bool IsOutsideItsWindow(const QWidget &W);

// A frame of alternating black and white pixels (a 2 x 2 checker brush from the canvas origin); the canvas keeps
// its brush.
void DrawDottedFrame(TCanvas &Canvas, const TRect &Rect);
// The outline of Rect in Color (its right and bottom edges inside) with each corner cut diagonally by Corner
// pixels (1 or 2), the pixels beside each cut blended into what the canvas shows there.
void DrawCutCornerFrame(TCanvas &Canvas, const TRect &Rect, TColor Color, Integer Corner);
// The bitmap upside down at X, Y, fading from about 47 % over the canvas at the top to nothing at the bottom; its
// key pixels are left out.
void DrawBitmapMirrorDown(const TBitmap &Bitmap, TCanvas &Canvas, Integer X, Integer Y);
// The bitmap at X, Y with every pixel but the key passed through ChangeColorLuminance.
void DrawLumBitmap(TCanvas &Canvas, Integer X, Integer Y, const TBitmap &Bitmap, float LumFactor);
// A plain Draw when both offsets are 0 (also with IsShadowBelow), else DrawWithShadow.
void DrawBitmapWithShadow(const TBitmap &Bitmap, TCanvas &Canvas, Integer X, Integer Y, Integer ShadowDX,
                          Integer ShadowDY, bool IsShadowBelow);
// ImageList_DrawEx of the list image in Width x Height with BkColor, FgColor and Style when there is no shadow and
// LumFactor is 1; else DrawWithShadow.
void DrawImageListWithShadow(const TCustomImageList &ImageList, Integer Index, TCanvas &Canvas, Integer X, Integer Y,
                             Integer Width, Integer Height, TColor BkColor, TColor FgColor, UINT Style,
                             Integer ShadowDX, Integer ShadowDY, bool IsShadowBelow, float LumFactor);
// The bitmap (or, when Bitmap is nullptr, image Index of ImageList) at X, Y over its shadow: with IsShadowBelow an
// elliptic shadow under its bottom rows, ShadowDY lower; otherwise a soft-edged drop shadow ShadowDX, ShadowDY
// away that darkens only what lies outside the image. Offsets below 0 count as 0. LumFactor other than 1 changes
// the image's luminance.
void DrawWithShadow(const TBitmap *Bitmap, const TCustomImageList *ImageList, Integer Index, TCanvas &Canvas, Integer X,
                    Integer Y, Integer ShadowDX, Integer ShadowDY, bool IsShadowBelow, float LumFactor);
// The bitmap at X, Y, tinted to TintColor's hue (and with IsTintSat its saturation) when IsTint, and with
// ImageWeight 0 or more mixed with the canvas by ImageWeight : BackWeight. A transparent bitmap leaves its
// transparent colour out.
void DrawBitmapTinted(TCanvas &Canvas, Integer X, Integer Y, const TBitmap &Bitmap, Integer ImageWeight,
                      Integer BackWeight, bool IsTint, TColor TintColor, bool IsTintSat);

// ---- Text ----

// DrawTextW that places a block of lines itself by DT_CENTER, DT_RIGHT, DT_VCENTER and DT_BOTTOM, each line
// aligned within the block. A text wider than Rect starts at its left (single-line text then also loses
// DT_CENTER); a taller one starts at its top. With DT_CALCRECT nothing is drawn and Rect receives the placed
// rectangle.
void DrawTextAligned(TCanvas &Canvas, const QString &Text, TRect &Rect, UINT Flags);
// teShadow: the text in Color2 over a copy in Color1 one pixel right and down (the font colour ends as Color2);
// teCloud: the text in the font colour with a halo of Color2 mixed into the background by CloudOpaque percent
// (100 or more: an eight-way outline for single-line text without prefixes); otherwise DrawTextAligned.
// DT_CALCRECT only measures.
void DrawTextWithEffect(TCanvas &Canvas, const QString &Text, const TRect &Rect, UINT Flags, TTextEffect Effect,
                        TColor Color2, TColor Color1, Integer CloudOpaque);
// The text with its cell's top-left at X, Y in TextColor, over copies in OutlineColor around it: Mode 1 four
// copies (left, up, right, down), 2 those and the four diagonals, 3 one at +1, +1, 4 the four and (-1, -1) and
// (+1, +1); others none. The canvas's background mode becomes transparent and its font colour TextColor.
void DrawTextOutline(TCanvas &Canvas, const QString &Text, Integer X, Integer Y, TColor TextColor, TColor OutlineColor,
                     Integer Mode);
// For each pixel of Target but the last row and column: TextColor where the mask byte is not 0; where it is 0
// but one of its eight neighbours is not, CloudColor mixed into the pixel by CloudOpaque percent (100 or more,
// or below 0: CloudColor itself). Mask is an 8-bit greyscale image.
void DrawCloudHalo(TBitmap &Target, const QImage &Mask, TColor TextColor, TColor CloudColor, Integer CloudOpaque);
// Text turned a quarter to the left (voDownToUp) or right (voUpToDown), or upright letters running down
// (voVertLetters), centred in Rect. Mode 0 draws, 1 measures, 2 both; Size receives the text's extent, with the
// sides exchanged for the turned orientations when Mode is not 0 (its size on the screen). An empty text draws
// nothing and, with Mode not 0, has size 0 x 0.
void DrawVertText(TCanvas &Canvas, const TRect &Rect, const QString &Text, TVerTextOrient Orient, Integer Mode,
                  TSize &Size);

// ---- Glyphs (pen and brush of the canvas set to the colours given) ----

// A check mark 8 x 8 from X, Y + 2, or a question mark.
void DrawCheckOrQuestionMark(TCanvas &Canvas, Integer X, Integer Y, TColor Color, bool IsCheck);
void DrawCheckMarkOutlined(TCanvas &Canvas, Integer X, Integer Y, TColor Color, TColor OutlineColor);
// A filled triangle pointing right: (X, Y - Size), (X + Size, Y), (X, Y + Size).
void DrawTriangleMark(TCanvas &Canvas, Integer X, Integer Y, Integer Size, TColor Color);
void DrawBallMark(TCanvas &Canvas, Integer X, Integer Y, TColor ShadeColor, TColor LightColor, TColor CenterColor);
void DrawEmptyBallMark(TCanvas &Canvas, Integer X, Integer Y, TColor Color);
void DrawRoundQuadMark(TCanvas &Canvas, Integer X, Integer Y, Integer Size, TColor FillColor, TColor FrameColor,
                       bool IsFilled);
void DrawRoundedRect(TCanvas &Canvas, const TRect &Rect, TColor FillColor, TColor FrameColor);
void DrawCrossMark(TCanvas &Canvas, Integer X, Integer Y, Integer Size, TColor Color);

// ---- Icons ----

// How RecolorIcon treats each pixel: a weight below 0 keeps the pixel's value, 0 takes the colour's, W above 0
// gives (W * colour value + 100 * pixel value) div (W + 100). LumFactor above 0 moves the luminance towards
// white (240 - (240 - L) / LumFactor), below 0 towards black (L / -LumFactor); 0 leaves it.
struct TRecolorParams {
    Integer HueWeight = -1;
    Integer LumWeight = -1;
    Integer SatWeight = -1;
    float LumFactor = 0;
};

// A new icon (the caller destroys it) with the pixels recoloured towards Color and, with AlphaFactor above 0,
// their alpha multiplied by it; 0 for an unknown handle.
HICON RecolorIcon(HICON Icon, const TRecolorParams &Params, TColor Color, float AlphaFactor);
// The icon grey and 30 % opaque.
HICON MakeDisabledIcon(HICON Icon);
void DrawIconDisabled(TCanvas &Canvas, Integer X, Integer Y, HICON Icon, Integer Width, Integer Height);
// The icon scaled smoothly into (X, Y, Width, Height).
void DrawIconGdiPlus(TCanvas &Canvas, Integer X, Integer Y, Integer Width, Integer Height, HICON Icon);
