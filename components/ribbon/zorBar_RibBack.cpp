// The ribbon itself: its background, its window, the empty-ribbon texts, the rubber band and the
// mouse over its empty area, the tool hints, the paired group boxes and its messages.
#include "ZorControls_GroupBox.h"
#include "ZorControls_Memo.h"
#include "WinInput.h"
#include "WinKeys.h"
#include "WinOle.h"
#include "zorBar.h"
#include "zorRibbonState.h"
#include "zorToolsHost.h"
#include "zorButLib.h"
#include "zorHintApp.h"
#include "zorSelector.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Gradients.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cstring>

// ---- Unit state ----

const Word ToolFormat1 = RegisterClipboardFormatW(QStringLiteral("Zorvane Tool Format 1"));
const Word ToolFormat2 = RegisterClipboardFormatW(QStringLiteral("Zorvane Tool Format 2"));

// Up to 96 dpi the height is 22. Above that it is dpi × 11 / 96 + 11, which also gives 22 at 96.
// Example: 144 dpi gives 1584 / 96 = 16, so 27; 192 dpi gives 33.
Integer DefaultSubLineHeightForDpi(Integer iPixelsPerInch)
{
    return iPixelsPerInch <= 96 ? 22 : iPixelsPerInch * 11 / 96 + 11;
}

Integer ScreenSubLineHeight()
{
    const QScreen *S = QGuiApplication::primaryScreen();
    // With no primary screen, 96 dpi is assumed, giving 22.
    return DefaultSubLineHeightForDpi(S ? Integer(S->logicalDotsPerInch()) : 96);
}

namespace {

// Runs when the QCoreApplication is made, so ribbons built afterwards find the default sub-line
// height set.
void RibbonUnitStart() { RibbonOptions().DefaultSubLineHeight = ScreenSubLineHeight(); }
Q_COREAPP_STARTUP_FUNCTION(RibbonUnitStart)

template <class L, class P>
Integer IndexWhere(const L &List, P Pred)
{
    // The first index whose element meets the predicate, or -1 when none does.
    for (Integer I = 0; I < List.size(); ++I)
        if (Pred(List[I]))
            return I;
    return -1;
}

// Fills one pixel row across the width and leaves the brush solid in that colour.
void HLine(TCanvas &C, Integer y, Integer W, TColor Color)
{
    C.Brush.Color = Color;
    C.Brush.Style = bsSolid;
    C.FillRect(Rect(0, y, W, y + 1));
}

// The tool whose first or second control is Sender, in the ribbon's list.
TTool *ToolOf(const TRibBack *Rib, QObject *Sender)
{
    return Rib->CurTools ? Rib->CurTools->FindToolByControl(Sender) : nullptr;
}

} // namespace

Integer FindDownSpecId(Integer iSpecId, Integer iContextNum)
{
    return IndexWhere(RibbonOptions().DownSpecIds,
                      [&](const TSpecIdent &E) { return E.SpecId == iSpecId && E.ContextNum == iContextNum; });
}

Integer FindDisabledSpecId(Integer iSpecId)
{
    return IndexWhere(RibbonOptions().DisabledSpecIds, [&](Integer E) { return E == iSpecId; });
}

Integer FindDisabledMainPartSpecId(Integer iSpecId)
{
    return IndexWhere(RibbonOptions().DisabledMainPartSpecIds, [&](Integer E) { return E == iSpecId; });
}

// ---- The background ----

QImage BuildBackBitmap(const TRibBackParams &P, const TRibbonPalette &Pal, TPixelStore *Store)
{
    // Negative sizes become 0. Store, when given, supplies the image, so its pixels can be reused.
    const Integer W = std::max(P.W, 0), H = std::max(P.H, 0);
    QImage Img = Store ? Store->Image(W, H, QImage::Format_ARGB32) : QImage(W, H, QImage::Format_ARGB32);
    if (Img.isNull())
        return Img;
    TCanvas C(&Img);
    const Integer BodyBottom = H - P.Bottom;
    const TColor TopColor = P.Dropped ? Pal.BrdTop_ForDropDown : Pal.BrdTop_;
    const TColor Bot4Color = P.Dropped ? Pal.BrdBot4_Brd_ForDropDown : Pal.BrdBot4_Brd_;
    const auto Upper = [&](Integer LineH) { return P.BackGlassHeight < 0 ? LineH / 5 : P.BackGlassHeight; };

    // The top margin, and what no band covers, in Back.Color1.
    C.Brush.Color = Pal.Back.Color1;
    C.Brush.Style = bsSolid;
    C.FillRect(Rect(0, 0, W, P.RibMargs.Top));
    if (P.HasTools) {
        Integer y = P.RibMargs.Top;
        // Lines of one height have the same glass: it is drawn for the first and copied row by row for the rest,
        // with the canvas left as the drawing leaves it.
        Integer BandTop = -1, BandHeight = -1;
        TBrush BandBrush;
        TPen BandPen;
        for (const Integer LH : P.LineHeights) {
            // A line as high as the last one drawn copies that band's LH + 1 rows, 4 bytes a
            // pixel, skipping rows outside the image. Restoring the brush and pen lets the gap
            // below it be filled as after a drawing.
            if (LH == BandHeight) {
                for (Integer R = 0; R <= LH && y + R < H; ++R)
                    if (y + R >= 0 && BandTop + R >= 0)
                        std::memcpy(Img.scanLine(y + R), Img.constScanLine(BandTop + R), size_t(W) * 4);
                C.Brush = BandBrush;
                C.Pen = BandPen;
            } else {
                DrawGlassRect(C, Rect(0, y, W, y + LH + 1), Upper(LH), Pal.Back);
                BandTop = y;
                BandHeight = LH;
                BandBrush = C.Brush;
                BandPen = C.Pen;
            }
            // The rows between this line's glass and the next line, in the brush the glass drawing
            // left.
            C.FillRect(Rect(0, y + LH + 1, W, y + LH + LineGap));
            y += LH + LineGap;
        }
        // Below the last line down to the bottom of the image.
        C.FillRect(Rect(0, y, W, H));
        if (P.LineHeights.size() > 1 && LineGap > 0) {
            y = P.LineHeights[0] + P.RibMargs.Top + 1;
            for (Integer I = 1; I < P.LineHeights.size(); ++I) {
                HLine(C, y, W, Pal.LineSep1);
                HLine(C, y + 1, W, Pal.LineSep2);
                HLine(C, y + 2, W, Pal.Back.Color1);
                y += P.LineHeights[I] + LineGap;
            }
        }
    } else {
        // Without tools, a single glass covers the whole body above the bottom border.
        DrawGlassRect(C, Rect(0, 0, W, BodyBottom), Upper(BodyBottom), Pal.Back);
        C.FillRect(Rect(0, BodyBottom, W, H));
    }

    Integer Row = H - 1;
    // A border over 3 rows gets three bottom rows of its own; then Bot4 and Bot5 sit at H - 4 and
    // H - 5 instead of H - 1 and H - 2.
    if (P.Bottom > 3) {
        HLine(C, H - 1, W, Pal.BrdBot1);
        HLine(C, H - 2, W, Pal.BrdBot2);
        HLine(C, H - 3, W, Pal.BrdBot3);
        Row = H - 4;
    }
    HLine(C, Row, W, Bot4Color);
    HLine(C, Row - 1, W, Pal.BrdBot5);

    if (P.TopLine)
        HLine(C, 0, W, TopColor);
    if (P.LeftLine) {
        DrawGradientVLine(C, 0, 0, BodyBottom + 2, TopColor, Bot4Color);
        // A right border icon takes the right edge, so no right line is drawn there.
        if (!P.HasRightBorderIcon)
            DrawGradientVLine(C, W - 1, 0, BodyBottom + 2, TopColor, Bot4Color);
    }
    // Corner pixels just under the body, at both sides, round off the bottom border.
    const Integer y0 = BodyBottom + 1;
    if (P.LeftLine) {
        C.SetPixel(0, y0, Pal.BrdBot3);
        C.SetPixel(0, y0 - 1, Pal.BrdBot3);
        C.SetPixel(1, y0, Pal.BrdBot3);
        C.SetPixel(1, y0 - 1, Bot4Color);
    }
    C.SetPixel(W - 1, y0, Pal.BrdBot3);
    C.SetPixel(W - 1, y0 - 1, Pal.BrdBot3);
    C.SetPixel(W - 2, y0, Pal.BrdBot3);
    C.SetPixel(W - 2, y0 - 1, Bot4Color);
    if (P.TopLine && !P.HasRightBorderIcon) {
        C.SetPixel(1, 1, TopColor);
        C.SetPixel(W - 2, 1, TopColor);
    }
    return Img;
}

// Tries two lines first: sizes 8 to 48, the second text at half size above 15 and otherwise 8,
// keeping the largest size where both heights fit and the wider text plus 4 fits. OneLineDY
// INT_MAX marks that layout. Only when size 8 fails does it try one line, with text 2 to the right
// of text 1, 12 px apart. The baseline offset is derived from the ascent difference. Example: size
// 20 pairs with 10, and 14 pairs with 8.
TEmptyTextFit FitEmptyTextSizes(const QString &T1, const QString &T2, Integer AvailW, Integer AvailH,
                                const TMeasureEmptyText &Measure, const TMeasureAscent &Ascent)
{
    TEmptyTextFit R;
    const auto S2 = [](Integer S) { return S > 15 ? S / 2 : 8; };
    for (Integer S = 8; S <= 48; ++S) {
        const TSize A = Measure(T1, S, true), B = Measure(T2, S2(S), false);
        // The loop stops at the first size that fails; later sizes are not tried.
        if (A.cy + B.cy > AvailH || std::max(A.cx, B.cx) + 4 > AvailW)
            break;
        R = {S, S2(S), INT_MAX};
    }
    if (R.Size1 > 0)
        return R;
    for (Integer S = 8; S <= 48; ++S) {
        const TSize A = Measure(T1, S, true), B = Measure(T2, S2(S), false);
        if (A.cy > AvailH || A.cx + B.cx + 12 >= AvailW)
            break;
        R = {S, S2(S), Ascent(S, true) - Ascent(S2(S), false)};
    }
    return R;
}

// ---- Construction ----

TRibBack::TRibBack(QWidget *AOwner, bool iIsDestroyToolsAndBars_OnFree, bool iIsInAdditionalDroppedWin,
                   bool *iPIsShowOverlayArrowForLnk, TColor *iPHintBackColor, Integer iRibOneSublineHeight)
    : QWidget(AOwner), FIsDestroyToolsAndBars_OnFree(iIsDestroyToolsAndBars_OnFree),
      FIsInAdditionalDroppedWin(iIsInAdditionalDroppedWin), PIsShowOverlayArrowForLnk(iPIsShowOverlayArrowForLnk),
      PPalette(&RibbonOptions().DefaultRibbonPalette), PHintBackColor(iPHintBackColor)
{
    // A height of 0 or less falls back to the default made at startup.
    FOneSubLineHeight = iRibOneSublineHeight > 0 ? iRibOneSublineHeight : RibbonOptions().DefaultSubLineHeight;
    // Counted here and uncounted in the destructor.
    if (FIsInAdditionalDroppedWin)
        ++RibbonShared().DroppedRibbonCount;
    // The paint covers every pixel it is asked for, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    FPressSteps = new TPressSteps(this, this);
    Width = width();
    Height = height();
    FitEmptyTexts();
    CreateDropTarget();
}

TRibBack::~TRibBack()
{
    if (FIsInAdditionalDroppedWin)
        --RibbonShared().DroppedRibbonCount;
    CancelDropDownDelay();
    if (FSheetDropTarget)
        FSheetDropTarget->UnLockAndDestroy();
    // The memo's state is shared by all ribbons; only a memo on this ribbon is removed here.
    if (RibRename().RenameMemo && isAncestorOf(RibRename().RenameMemo))
        KillRenameMemo_AndDelMouseInControl();
    // The tools' controls die with this widget, so the list's pointers to them are cleared.
    if (CurTools)
        CurTools->ClearRibBackPointers_Recursive();
    // Either this ribbon owns the host and deletes it, or it tells the host it is gone.
    if (FIsDestroyToolsAndBars_OnFree)
        delete ABars;
    else if (ABars)
        ABars->RibBackDestroyed(this);
    FreeBackBmp();
}

TCanvas &TRibBack::MeasureCanvas()
{
    // The font is reset on every call, so a font left by an earlier measurement does not carry
    // over.
    FMeasureCanvas.Font = TFont();
    AssignFontRec(FMeasureCanvas.Font, RibbonOptions().ToolFontRec);
    return FMeasureCanvas;
}

void TRibBack::FreeChildControls()
{
    FLineSubLines.clear(); // the lines are laid out anew
    FreeChildControlsOf(this);
}

void TRibBack::CalcGroupCapHeight()
{
    // Computed once for all ribbons: 3 + the height of "0" in the tool font + 4; example: 13 gives
    // 20.
    if (RibbonShared().GroupCapHeight > 0)
        return;
    QImage Img(4, 4, QImage::Format_ARGB32);
    TCanvas C(&Img);
    AssignFontRec(C.Font, RibbonOptions().ToolFontRec);
    RibbonShared().GroupCapHeight = 3 + C.TextHeight(QStringLiteral("0")) + 4;
}

void TRibBack::GetBorderParams(Integer &iBottom, bool &iTopLine, bool &iLeftLine, TColor &iTopColor, TColor &iBot4Color,
                               bool &iDropped) const
{
    const bool HasBar = CurTools && CurTools->Bar && ABars;
    const TRibPanelType Kind = ABars ? ABars->HostPanelType() : rptStandard;
    // With a bar, the host decides the bottom border; otherwise the bottom margin does.
    iBottom = HasBar ? ABars->GetBrdBottomHeight(CurTools->Bar) : RibMargs.Bottom;
    // A top line shows on dropped panels and quick-access rows, or with full separate borders. A
    // left line shows everywhere except quick access, unless the borders are full.
    iTopLine = HasBar && (IsInFullSeparateBorders || Kind == rptQuickAccess || Kind == rptButtonDropped ||
                          Kind == rptNotHitDropped || Kind == rptMenuDropped);
    iLeftLine = HasBar && (IsInFullSeparateBorders || Kind != rptQuickAccess);
    iDropped = ABars && (ABars->IsHostDropDownStyle() || Kind == rptButtonDropped || Kind == rptNotHitDropped ||
                         Kind == rptMenuDropped);
    iTopColor = iDropped ? PPalette->BrdTop_ForDropDown : PPalette->BrdTop_;
    iBot4Color = iDropped ? PPalette->BrdBot4_Brd_ForDropDown : PPalette->BrdBot4_Brd_;
}

// Collects every input of the background, so two equal results draw the same image.
TRibBackParams TRibBack::BackParams() const
{
    TRibBackParams P;
    TColor TopColor, Bot4Color;
    GetBorderParams(P.Bottom, P.TopLine, P.LeftLine, TopColor, Bot4Color, P.Dropped);
    P.W = width();
    P.H = height();
    P.RibMargs = RibMargs;
    P.HasTools = CurTools != nullptr;
    if (CurTools)
        P.LineHeights = CurTools->LineHeights;
    P.BackGlassHeight = BackGlassHeight;
    P.HasRightBorderIcon = PRightBorderIcon != nullptr;
    return P;
}

namespace {

// The most a background before the newest keeps.
constexpr qsizetype KeptBackBytes = qsizetype(64) << 20;

} // namespace

void TRibBack::BuildBackBitmap()
{
    FreeBackBmp();
    const TRibBackParams P = BackParams();
    // The palette's cache key changes when the application palette changes, which makes kept
    // images stale.
    const qint64 DesktopColours = QGuiApplication::palette().cacheKey();
    const auto Fits = [&](const TKeptBack &K) {
        return !K.Image.isNull() && K.Params == P && K.Palette == *PPalette && K.DesktopColours == DesktopColours;
    };
    TKeptBack &Newest = FKeptBacks[0], &Older = FKeptBacks[1];
    // Two images are kept, so switching between two sizes redraws neither. A stale older image
    // gives up its pixels' contents but keeps the store for the next build.
    if (!Fits(Newest)) {
        // The newest becomes the older one; a new one goes on the pixels of the one before.
        if (!Fits(Older))
            Older.Image = QImage();
        std::swap(Newest, Older);
        // After the swap the newest is either the older one, which fits, or empty and built here.
        if (Newest.Image.isNull()) {
            Newest.Image = ::BuildBackBitmap(P, *PPalette, &Newest.Pixels);
            Newest.Params = P;
            Newest.Palette = *PPalette;
            Newest.DesktopColours = DesktopColours;
        }
        // 64 MiB holds about 4096 × 4096 ARGB pixels; a larger older image is dropped with its
        // store.
        if (Older.Image.sizeInBytes() > KeptBackBytes) {
            Older.Image = QImage();
            Older.Pixels.Release();
        }
    }
    FBackBmp = new TBitmap;
    FBackBmp->Assign(Newest.Image);
}

void TRibBack::RebuildBack() { BuildBackBitmap(); }

// ---- Window ----

void TRibBack::ApplyRoundRegion()
{
    // The mask reaches one pixel past the width and height, with corners of RoundBorders; at 0
    // nothing is set.
    if (RoundBorders > 0)
        setMask(RoundRectRegion(0, 0, width() + 1, height() + 1, RoundBorders, RoundBorders));
}

void TRibBack::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    Width = width();
    Height = height();
    ApplyRoundRegion();
    FitEmptyTexts();
    // A re-show under way sizes the ribbon itself.
    if (!RibbonOptions().IsRibbonReady || !CurTools || CurTools->State().IsIn_ShowNewTools || FIsReshowForSizePosted)
        return;
    // The tools are shown again right after Qt's delivery of the resize, not inside it: Qt goes on with the widget
    // after the event (QWidget::event updates its transform, the resize's sender its geometry), and the host may
    // free the ribbon from the re-show's operations. The resizes before it make one re-show, at the size then.
    FIsReshowForSizePosted = true;
    QMetaObject::invokeMethod(
        this, [this] { ReshowForNewSize(); }, Qt::QueuedConnection);
}

void TRibBack::ReshowForNewSize()
{
    // Cleared first, so a resize during this reshow posts a new one.
    FIsReshowForSizePosted = false;
    if (!CurTools || !CurTools->Bar || !ABars)
        return;
    // An open list of the tools would lose its button.
    if ((ABars->IsHostDropDownStyle() && !IsControlShowing(this)) || CurTools->IsExistChildDrop())
        return;
    // The selection is kept and the bar is not reloaded.
    CurTools->ShowNewTools(true, false);
}

void TRibBack::OnResizeSheet(QObject *)
{
    // The next paint rebuilds the background at the new size.
    FreeBackBmp();
    update();
}

void TRibBack::SetTextDragOnEmptyRibbon(const QString &iText1, const QString &iText2)
{
    FState.FEmptyTxt1 = iText1;
    FState.FEmptyTxt2 = iText2;
    FitEmptyTexts();
    update();
}

void TRibBack::FitEmptyTexts()
{
    // With both texts empty the last sizes stay, and nothing is measured.
    if (FState.FEmptyTxt1.isEmpty() && FState.FEmptyTxt2.isEmpty())
        return;
    Integer Bottom;
    bool TopLine, LeftLine, Dropped;
    TColor C1, C2;
    GetBorderParams(Bottom, TopLine, LeftLine, C1, C2, Dropped);
    const auto FontOf = [](Integer S, bool Bold) {
        TFont F;
        F.SetName(RibbonOptions().ToolFontRec.Name);
        F.SetSize(S);
        F.SetStyle(Bold ? TFontStyles{fsBold} : TFontStyles{});
        return F;
    };
    // The space is the ribbon inside its left and right margins, and between its top margin and
    // bottom border.
    const TEmptyTextFit Fit = FitEmptyTextSizes(
        FState.FEmptyTxt1, FState.FEmptyTxt2, width() - RibMargs.Left - RibMargs.Right,
        height() - RibMargs.Top - Bottom,
        [&](const QString &T, Integer S, bool Bold) {
            FMeasureCanvas.Font = FontOf(S, Bold);
            return FMeasureCanvas.TextExtent(T);
        },
        [&](Integer S, bool Bold) {
            const TTextMetric &M = FontOf(S, Bold).Metrics();
            // The ascent is taken as height minus descent, so one-line baselines can be aligned.
            return M.tmHeight - M.tmDescent;
        });
    FState.FEmptyTxtSize1 = Fit.Size1;
    FState.FEmptyTxtSize2 = Fit.Size2;
    FState.FEmptyTxtOneLineDY = Fit.OneLineDY;
}

// ---- Painting ----

std::vector<QRect> HiddenByChildren(const QWidget &W, const QRect &Area)
{
    // Only children known to paint all of their rectangle are counted. That means visible, not
    // windows, updating, unmasked, without effects, not translucent, and either a full-painting
    // button or a group box.
    std::vector<QRect> Hidden;
    for (const QObject *O : W.children()) {
        if (!O->isWidgetType())
            continue;
        const auto *C = static_cast<const QWidget *>(O);
        if (!C->geometry().intersects(Area) || !C->isVisible() || C->isWindow() || !C->updatesEnabled() ||
            !C->mask().isEmpty() || C->graphicsEffect() || C->testAttribute(Qt::WA_TranslucentBackground))
            continue;
        const auto *B = dynamic_cast<const TZorBut *>(C);
        if ((B && B->PaintsWholeArea()) || dynamic_cast<const TCustomZorGroupBox *>(C))
            Hidden.push_back(C->geometry());
    }
    return Hidden;
}

// Splits Area into rectangles no cover touches by sweeping horizontal bands. Example: Area 10×10
// with a cover at 2..5 in x and y gives a top 10×2, a left 2×4, a right 4×4 and a bottom 10×4.
std::vector<QRect> UncoveredParts(const QRect &Area, std::vector<QRect> Covers)
{
    std::vector<QRect> Parts;
    if (Area.isEmpty())
        return Parts;
    std::erase_if(Covers, [&](QRect &R) {
        // Covers are cut to the area; those outside it are dropped.
        R &= Area;
        return R.isEmpty();
    });
    // Bands between the covers' top and bottom edges: within a band each cover spans it whole or not at all.
    std::vector<Integer> Edges{Area.top(), Area.bottom() + 1};
    for (const QRect &R : Covers) {
        Edges.push_back(R.top());
        Edges.push_back(R.bottom() + 1);
    }
    std::sort(Edges.begin(), Edges.end());
    Edges.erase(std::unique(Edges.begin(), Edges.end()), Edges.end());
    std::sort(Covers.begin(), Covers.end(), [](const QRect &A, const QRect &B) { return A.top() < B.top(); });
    std::vector<QRect> Active, Open, Continued;
    size_t Next = 0;
    for (size_t E = 0; E + 1 < Edges.size(); ++E) {
        const Integer Top = Edges[E], Bottom = Edges[E + 1];
        // Covers ending above this band leave it; covers starting at or above its top join it.
        std::erase_if(Active, [&](const QRect &R) { return R.bottom() < Top; });
        while (Next < Covers.size() && Covers[Next].top() <= Top)
            Active.push_back(Covers[Next++]);
        std::sort(Active.begin(), Active.end(), [](const QRect &A, const QRect &B) { return A.left() < B.left(); });
        // A gap with the sides of one of the band before makes that part taller.
        Continued.clear();
        const auto Gap = [&](Integer L, Integer R) {
            if (R <= L)
                return;
            const auto It = std::find_if(Open.begin(), Open.end(),
                                         [&](const QRect &P) { return P.left() == L && P.right() == R - 1; });
            if (It == Open.end()) {
                Continued.emplace_back(L, Top, R - L, Bottom - Top);
                return;
            }
            QRect Taller = *It;
            Taller.setBottom(Bottom - 1);
            Continued.push_back(Taller);
            Open.erase(It);
        };
        Integer X = Area.left();
        for (const QRect &R : Active) {
            Gap(X, R.left());
            // Overlapping covers only move X forward.
            X = std::max(X, R.right() + 1);
        }
        Gap(X, Area.right() + 1);
        // Parts of the band before that no gap continued are finished.
        Parts.insert(Parts.end(), Open.begin(), Open.end());
        std::swap(Open, Continued);
    }
    Parts.insert(Parts.end(), Open.begin(), Open.end());
    return Parts;
}

void TRibBack::paintEvent(QPaintEvent *Event)
{
    QPainter P(this);
    // Only the region asked for.
    P.setClipRegion(Event->region());
    Paint(P, Event->rect());
}

void TRibBack::Paint(QPainter &P, const QRect &Clip)
{
    const Integer W = width(), H = height();
    // A background of another size, or none, is built now.
    if (!FBackBmp || FBackBmp->Width() != W || FBackBmp->Height() != H) {
        BuildBackBitmap();
        // A ribbon without a bar keeps no background after this paint.
        FIsFreeBackAfterPaint = !(CurTools && CurTools->Bar);
    }
    const QImage &Back = FBackBmp->Image();
    // Only where no child hides it: the buttons and group boxes on the ribbon cover most of it.
    const QImage Opaque = OpaqueView(Back);
    // Child rectangles are gathered once for the clip's bounding box, then each clip rectangle is
    // drawn apart.
    const QRect Area = P.hasClipping() ? P.clipBoundingRect().toAlignedRect() : Clip;
    const std::vector<QRect> Hidden = HiddenByChildren(*this, Area);
    const auto DrawBack = [&](const QRect &R) {
        for (const QRect &Part : UncoveredParts(R, Hidden))
            P.drawImage(Part, Opaque, Part);
    };
    if (P.hasClipping())
        for (const QRect &R : P.clipRegion())
            DrawBack(R);
    else
        DrawBack(Clip);

    // The designer's grid of sub-lines; a sub-line height of 0 or less draws none.
    if (RibbonOptions().RibbonDesignerMode && CurTools && FOneSubLineHeight > 0) {
        QPen Dotted;
        Dotted.setStyle(Qt::DotLine);
        Integer Top = RibMargs.Top;
        for (const Integer LH : CurTools->LineHeights) {
            for (Integer y = Top + FOneSubLineHeight; y < Top + LH; y += FOneSubLineHeight) {
                // The image pixel is turned from RGB into TColor's order, blue in the high byte.
                // Rows below the image take Back.Color3 instead.
                const TColor Under =
                    y < H ? TColor(qRgb(qBlue(Back.pixel(1, y)), qGreen(Back.pixel(1, y)), qRed(Back.pixel(1, y))) &
                                   0xFFFFFF)
                          : PPalette->Back.Color3;
                Dotted.setColor(ColorToQColor(ChangeColorLumSat(Under, -1.1f, -1.3f)));
                P.setPen(Dotted);
                P.drawLine(0, y, Clip.right(), y);
            }
            Top += LH + LineGap;
        }
        P.setPen(Qt::SolidLine);
    }
    if (PRightBorderIcon && *PRightBorderIcon)
        DrawIconEx(P, W - RightBorderIcon_Width, 0, *PRightBorderIcon, RightBorderIcon_Width, RightBorderIcon_Height);

    // The texts show only on an empty list, and only after a fit found a size of at least 1.
    if (CurTools && CurTools->Count() == 0 && (!FState.FEmptyTxt1.isEmpty() || !FState.FEmptyTxt2.isEmpty()) &&
        FState.FEmptyTxtSize1 >= 1) {
        P.setPen(ColorToQColor(ChangeColorLumSat(PPalette->Back.Color3 & 0xFFFFFF, -1.2f, -2.0f)));
        TFont F1, F2;
        for (TFont *F : {&F1, &F2})
            F->SetName(RibbonOptions().ToolFontRec.Name);
        F1.SetSize(FState.FEmptyTxtSize1);
        F1.SetStyle(TFontStyles{fsBold});
        F2.SetSize(FState.FEmptyTxtSize2);
        const Integer X = RibMargs.Left + 2;
        P.setFont(F1.QtFont());
        // The first text's top sits at the ribbon's top, its baseline one ascent down.
        P.drawText(X, F1.Metrics().tmAscent, FState.FEmptyTxt1);
        P.setFont(F2.QtFont());
        // Two-line layout puts text 2 under text 1; otherwise text 2 follows 8 px after text 1,
        // shifted by the fitted baseline offset.
        if (FState.FEmptyTxtOneLineDY == INT_MAX)
            P.drawText(X, F1.Metrics().tmHeight + F2.Metrics().tmAscent, FState.FEmptyTxt2);
        else
            P.drawText(X + F1.QtMetrics().horizontalAdvance(FState.FEmptyTxt1) + 8,
                       FState.FEmptyTxtOneLineDY + F2.Metrics().tmAscent, FState.FEmptyTxt2);
    }
    if (FIsFreeBackAfterPaint) {
        // The kept images go too, so nothing of the background stays after the paint.
        FIsFreeBackAfterPaint = false;
        FreeBackBmp();
        for (TKeptBack &K : FKeptBacks) {
            K.Image = QImage();
            K.Pixels.Release();
        }
    }
}

// ---- The mouse over the ribbon ----

bool TRibBack::IsInResizeZone(Integer iY) const
{
    if (!ABars)
        return false;
    // A panel frozen at the bottom is sized from its top 4 rows; others from their bottom 4.
    return ABars->HostPanelType() == rptFreezeBottom ? iY < 4 : iY >= height() - 4;
}

void TRibBack::StartRubberBand(Integer iStartX, Integer iStartY, bool iIsClearSelection, bool iIsForFirstControl,
                               TTool *iTool)
{
    RibSelect().SelectStartTool = iTool;
    // A press while a band is open ends it instead of starting another.
    if (RibSelect().RibSelector) {
        FreeRibSelector();
        return;
    }
    if (!CurTools || !CurTools->Bar || !ABars)
        return;
    RibSelect().SelectCleared = false;
    // Shift held at the start keeps the present selection; the band then only adds tools.
    RibSelect().SelectShiftAtStart = GetKeyState(VK_SHIFT) < 0;
    // The host may free the ribbon, or show another list on it.
    TToolsHost *const H = ABars;
    // A step counts as done only if the ribbon lives and still shows a list with a bar.
    const auto Call = [this](const TCallOutStep &Step) { return CallOut(this, Step) && CurTools && CurTools->Bar; };
    if (iIsClearSelection && !RibSelect().SelectShiftAtStart &&
        !Call([H, L = CurTools] { H->ClearSelectionInAllHosts(L); }))
        return;
    if (!Call([H, Bar = CurTools->Bar] { H->ToolsSelectionChanged(Bar, false); }) || !ABars)
        return;
    new TZorSelector(this, iStartX, iStartY, &RibSelect().RibSelector, nullptr, ABars->GetExcludeHandleForSelector());
    // The host calls may have changed the list, so the tool is found again by pointer.
    iTool = CurTools->FindToolByPtr(iTool);
    if (iTool && iTool->D.ToolType == ttGroup) {
        const TRect R = iTool->GetRibbonRect_Virt(iIsForFirstControl);
        // A band started in a group stays inside that group's rectangle and above half its caption
        // height.
        RibSelect().RibSelector->Margs = Rect(R.Left + 3, R.Top + 2, width() - R.Right + 3,
                                              height() - R.Bottom + (RibbonShared().GroupCapHeight + 2) / 2 + 1);
    } else {
        RibSelect().RibSelector->Margs = Rect(0, 0, 0, ABars->GetBrdBottomHeight(CurTools->Bar));
    }
    RibSelect().RibSelector->show();
}

void TRibBack::CheckRubberBand(TShiftState, Integer X, Integer Y)
{
    unsetCursor();
    RibSelect().RibSelector->MoveSizerTo(X, Y);
    if (!RibSelect().RibSelector || !CurTools || !ABars)
        return;
    const TRect Band = RibSelect().RibSelector->GetSelectRect_ClipedByMargs();
    // Over 5 px in either direction counts as a real band.
    const bool Big = Band.Width() > 5 || Band.Height() > 5;
    // The selection is cleared once per band, at the first real move.
    if (Big && !RibSelect().SelectShiftAtStart && !RibSelect().SelectCleared) {
        RibSelect().SelectCleared = true;
        if (!CallOut(this, TCallOutStep([H = ABars, L = CurTools] { H->ClearSelectionInAllHosts(L); })) || !CurTools ||
            !ABars)
            return;
    }
    if (!Big && !RibSelect().SelectCleared)
        return;
    TTools *const L = CurTools;
    TToolsHost *const Host = ABars;
    TTool *const Start = RibSelect().SelectStartTool ? L->FindToolByPtr(RibSelect().SelectStartTool) : nullptr;
    const QRect BandQ(Band.Left, Band.Top, Band.Width(), Band.Height());
    bool Changed = false;
    const QPointer<TRibBack> Self(this);
    // The host hears of a change however the scan ends, while the ribbon (and so its host) lives.
    const auto Tell = [&] {
        if (Changed && Self && ABars == Host)
            CallOut(this, TCallOutStep([Host] { Host->ToolsSelectionChanged(nullptr, false); }));
    };
    try {
        for (Integer I = 0; I < L->Count(); ++I) {
            TTool *T = L->GetItem(I);
            if (T->D.VisibleType != tvtVisible || T->D.ToolType == ttGroupEnd)
                continue;
            // Only tools directly inside the start group are scanned, or only top-level tools when
            // there is none.
            if (Start ? T->D.GrpTool != Start : T->D.GrpTool != nullptr)
                continue;
            const auto Meets = [&](bool First) {
                const TRect R = T->GetRibbonRect_Virt(First);
                return R.Width() > 0 && R.Height() > 0 && QRect(R.Left, R.Top, R.Width(), R.Height()).intersects(BandQ);
            };
            const bool Hit = Meets(true) || (T->IsExistToolControl2() && Meets(false));
            const bool Select = Hit && !T->IsSelect();
            // Hit tools not yet selected get selected. In a real band without Shift, selected
            // tools outside it are deselected; every other tool is left.
            if (!Select && !(!Hit && Big && !RibSelect().SelectShiftAtStart && T->IsSelect()))
                continue;
            Changed = true;
            // The host may free the ribbon or the list, or show another list.
            if (!L->CallHost([Host, T, Select] { Host->CreateResizer_MouseInControlDirectly(T, true, Select); }) ||
                CurTools != L)
                break;
        }
    } catch (...) {
        Tell();
        throw;
    }
    Tell();
}

void TRibBack::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    if (RibSelect().RibSelector) {
        CheckRubberBand(Shift, X, Y);
        return;
    }
    // A drag begins once the mouse is 6 px from the press in x or y.
    if (!RibMouse().PressedToolUniqId.isEmpty() && CurTools &&
        std::max(std::abs(X - RibMouse().PressPoint.X), std::abs(Y - RibMouse().PressPoint.Y)) >= 6) {
        RibMouse().PressedToolUniqId.clear();
        PostMessage(this, WM_RibStartToolDrag);
        unsetCursor();
        return;
    }
    // The height drag runs while the left button holds the resize cursor; without the button the cursor
    // only shows the zone, and leaving the zone takes it away.
    const bool IsHeldOnTheEdge =
        (Shift & ssLeft) && cursor().shape() == Qt::SplitVCursor && testAttribute(Qt::WA_SetCursor);
    if (RibMouse().HeightDragActive || IsHeldOnTheEdge) {
        ContinueHeightDrag(Shift, Y);
        return;
    }
    const TRibPanelType Kind = ABars ? ABars->HostPanelType() : rptStandard;
    // Quick-access rows and fixed standard panels cannot be resized from the ribbon.
    if (IsInResizeZone(Y) && Kind != rptQuickAccess && Kind != rptStandardFix)
        setCursor(Qt::SplitVCursor);
    else
        unsetCursor();
}

void TRibBack::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint P = Event->position().toPoint();
    MouseMove(MouseShiftState(*Event), P.x(), P.y());
}

// A press or release that a tool's control let through to its parent: the control's own events took it.
bool TRibBack::IsPassedOnByChild(const QPoint &P) const { return QWidget::mouseGrabber() != this && childAt(P); }

// A press or release whose handling freed the ribbon is taken as handled, so that Qt passes it to no parent.
void TRibBack::mousePressEvent(QMouseEvent *Event)
{
    TMouseButton B;
    const QPoint P = Event->position().toPoint();
    if (!MouseButtonOf(*Event, B) || IsPassedOnByChild(P))
        return;
    const TShiftState Shift = MouseShiftState(*Event);
    // A right press reaches the host right after Qt's delivery of the press.
    if (!FPressSteps->Run(*Event, [this, B, Shift, P] {
            if (CallOut(this, OnMouseDown, this, B, Shift, P.x(), P.y()))
                MouseDown(B, Shift, P.x(), P.y());
        }))
        Event->accept();
}

void TRibBack::mouseReleaseEvent(QMouseEvent *Event)
{
    TMouseButton B;
    const QPoint P = Event->position().toPoint();
    if (MouseButtonOf(*Event, B) && !IsPassedOnByChild(P) && !MouseUp(B, MouseShiftState(*Event), P.x(), P.y()))
        Event->accept();
}

// ---- Tool hints ----

void TRibBack::ToolMouseEnterLeave(QObject *Sender, bool iIsEnter)
{
    TTool *T = ToolOf(this, Sender);
    auto *W = qobject_cast<QWidget *>(Sender);
    if (!iIsEnter) {
        // Only the hint shown for this tool is removed.
        if (T && T == FState.HintForTool && RibbonShared().ToolHintWindow)
            RibbonShared().ToolHintWindow->FreeHint();
        return;
    }
    if (!T || !W)
        return;
    // A hint window left hidden and not being freed is freed before a new hint.
    if (RibbonShared().ToolHintWindow && !RibbonShared().ToolHintWindow->isVisible() &&
        !RibbonShared().ToolHintWindow->IsFreeing())
        RibbonShared().ToolHintWindow->FreeHint();
    // The hint is placed 12 px below the control.
    const QPoint P = W->mapToGlobal(QPoint(0, W->height() + 12));
    if (T->D.IsShowToolHint) {
        QWidget *Form = window();
        if (Form && Form->isActiveWindow()) {
            // Set only for the call to ShowFreqHint and cleared after it.
            HintApp().FreqHintParentWnd_ForCheckLose = this;
            ShowFreqHint(T->GetHintW(false), Point(P.x(), P.y()), 700, 3000, 0, this,
                         PHintBackColor ? *PHintBackColor : PPalette->HintBack, 0, RibbonShared().ToolHintWindow, 0, 0,
                         P.x(), P.y() - W->height() - 14, 0, -1, false);
            HintApp().FreqHintParentWnd_ForCheckLose = nullptr;
        }
        FState.HintForTool = T;
    } else {
        if (RibbonShared().ToolHintWindow)
            RibbonShared().ToolHintWindow->FreeHint();
        FState.HintForTool = nullptr;
    }
    // The tool's group box is told the mouse entered: the second box when the group has one and
    // the tool lies on a later line.
    if (TTool *G = T->D.GrpTool) {
        const bool Second = G->D.Control2 && T->D.LineInd > G->D.LineInd;
        if (QWidget *Box = Second ? G->D.Control2 : G->D.Control)
            QCoreApplication::postEvent(Box, new QEnterEvent(QPointF(), QPointF(), QPointF()));
    }
}

void TRibBack::OnToolMouseEnter(QObject *Sender) { ToolMouseEnterLeave(Sender, true); }

void TRibBack::OnToolMouseLeave(QObject *Sender)
{
    // Without a list there are no tools to find.
    if (CurTools)
        ToolMouseEnterLeave(Sender, false);
}

// ---- Paired group boxes ----

namespace {

TCustomZorGroupBox *Box(TTool *T, bool iIsSecond)
{
    return dynamic_cast<TCustomZorGroupBox *>(iIsSecond ? T->D.Control2 : T->D.Control);
}

// The other box follows this box's animation step.
void FollowStep(TCustomZorGroupBox *Other, Integer iInd)
{
    if (Other)
        Other->SetCurOffice2007Ind(iInd);
}

} // namespace

// Each box's handlers act on the other box of the same group: box 1 forwards to box 2, and box 2
// to box 1.
void TRibBack::OnGrpAnimationStep1(TTool *iTool, Integer iInd) { FollowStep(Box(iTool, true), iInd); }

void TRibBack::OnGrpAnimationStep2(TTool *iTool, Integer iInd) { FollowStep(Box(iTool, false), iInd); }

void TRibBack::OnGrpCheckMouse1(TTool *iTool, bool &iIsInControl)
{
    // The other box is checked only when this one does not hold the mouse.
    if (!iIsInControl)
        if (TCustomZorGroupBox *Other = Box(iTool, true))
            iIsInControl = Other->CheckMouseInGroupBox_OnlyInThis();
}

void TRibBack::OnGrpCheckMouse2(TTool *iTool, bool &iIsInControl)
{
    if (!iIsInControl)
        if (TCustomZorGroupBox *Other = Box(iTool, false))
            iIsInControl = Other->CheckMouseInGroupBox_OnlyInThis();
}

void TRibBack::OnGrpMouseEnter1(TTool *iTool)
{
    if (TCustomZorGroupBox *Other = Box(iTool, true))
        Other->KillAllTimers();
}

void TRibBack::OnGrpMouseEnter2(TTool *iTool)
{
    if (TCustomZorGroupBox *Other = Box(iTool, false))
        Other->KillAllTimers();
}

// ---- Messages ----

bool TRibBack::event(QEvent *Event)
{
    TMessageEvent *M = AsMessage(Event);
    if (!M)
        return QWidget::event(Event);
    switch (M->Msg()) {
    case WM_RibStartToolDrag:
        StartToolDrag();
        return true;
    case WM_RibEndRename:
        DoEndRename(M->WParam, M->LParam);
        return true;
    case WM_RibStartRename:
        StartRenamePending();
        return true;
    case WM_RibRenameLostFocus:
        // Focus loss ends the rename without storing, with lParam 1.
        PostMessage(this, WM_RibEndRename, 0, 1);
        return true;
    // WParam chooses whether the selection is kept; a positive LParam also tells the host the
    // tools' properties changed, if a list was shown.
    case WM_RibReshowTools:
        if (TTools *const L = CurTools) {
            TTools *R = nullptr;
            if (CallOut(this, TCallOutStep([&] {
                            R = L->ReshowTools_AndMarkChanges(M->WParam != 0, !RibbonOptions().RibbonDesignerMode,
                                                              L->IsNotHitTools(), false);
                        })) &&
                R && M->LParam > 0 && ABars)
                CallOut(this, TCallOutStep([H = ABars] { H->AfterChangeToolsProps(); }));
        }
        return true;
    case WM_RibPendingToolPress:
        ProcPendingToolMouseDown();
        return true;
    case WM_RibRefreshSelection:
        if (CurTools)
            CurTools->RefreshSelection();
        return true;
    case WM_RibActivateParent:
        if (QWidget *Form = window()) {
            Form->raise();
            Form->activateWindow();
        }
        return true;
    case WM_RibAfterCloseAddForm:
        if (TToolsHost *const H = ABars; H && CallOut(this, TCallOutStep([H] { H->FreeAddToolsWin(); })))
            CallOut(this, TCallOutStep([H, Command = M->WParam] { H->DoCommand_AfterMessageCloseAddForm(Command); }));
        return true;
    case WM_RibPopupClosed:
        if (TToolsHost *const H = ABars)
            CallOut(this, TCallOutStep([this, H, Msg = M->Msg(), W = M->WParam, Lp = M->LParam] {
                        H->ProcPopupClosedMessage(this, Msg, W, Lp);
                    }));
        return true;
    case WM_RibSetTriangle: {
        TTools *L = ABars ? ABars->FindBarToolsByUniqId(BarUniqid_ForProc) : nullptr;
        TTool *T = L ? L->ToolByUniqIdStr(ToolUniqid_ForProc) : nullptr;
        // WParam 1 puts the triangle at the right and 2 elsewhere; other values change nothing.
        if (!T || (M->WParam != 1 && M->WParam != 2))
            return true;
        T->D.IsWholeTriangle = false;
        T->D.IsTriangleAtRight = M->WParam == 1;
        T->SaveChangedTool_AndReshow();
        return true;
    }
    default:
        // Drag and drop messages are tried first, then the button for the tools that did not fit.
        if (DoDragDropMessage(M->Msg(), M->WParam, M->LParam))
            return true;
        if (CurTools && TTools::DoNotHitMessage(CurTools, M->Msg(), M->WParam))
            return true;
        return QWidget::event(Event);
    }
}
