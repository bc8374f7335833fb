/*
 * A small frameless tool window of buttons and separators laid out in rows, shown near a rectangle
 * and faded or slid into place. AddButton, AddSeparator and AddSpace advance FCurX along the row
 * at FCalcHeight, AddNextLine closes the row, and GetFutureWinSize turns that layout plus FMarg
 * into the window size. ShowWin places the window with CalcToolsWinPos and starts one-shot timers:
 * the move timer steps the slide, the blend timer does the fade-in over StartBlendInterval and the
 * fading by the pointer's distance, and the focus timer closes the window once focus leaves.
 * Closing goes through CloseByCallback; button clicks and key releases post WM_TOOLSWIN_COMMAND so
 * that it runs from the event loop. The free functions above the class compute the distance, the
 * alphas and the slide frames without touching the window.
 */
#include "zorToolsForm.h"

#include "WinMessages.h"
#include "WinTime.h"
#include "WinTimers.h"
#include "WinWindows.h"
#include "ZorBut.h"
#include "ZorPopup.h"
#include "ZorSep.h"
#include "zorControlsLib.h"
#include "zorHintApp.h"
#include "zorUni_LibControls.h"
#include "zorUni_Lib_Window.h"
#include "zorUtilsLib_Colors.h"

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>

// ---- The fading and the slide ----

Integer ToolsWinPointerDistance(const TRect &R, const TPoint &P)
{
    // Each term is how far P lies beyond one edge; Right and Bottom are exclusive, hence + 1.
    // Example: R (0, 0, 100, 50), P (130, 20) gives 130 - 100 + 1 = 31; a point inside gives 0.
    const Int64 h = std::max(
        {Int64(R.Left) - P.X, Int64(R.Top) - P.Y, Int64(P.X) - R.Right + 1, Int64(P.Y) - R.Bottom + 1, Int64(0)});
    // Int64 arithmetic, clamped, keeps far-off points from overflowing Integer.
    return Integer(std::min<Int64>(h, INT32_MAX));
}

Integer ToolsWinDistanceAlpha(Integer H, Integer HideDistance, Byte MinAlpha)
{
    // A non-positive hide distance turns the distance fading off.
    if (HideDistance <= 0)
        return 255;
    // gone reduces to H / HideDistance. Example: HideDistance 100, H 40 gives gone 0.4 and b 255 -
    // 102 = 153; H at or beyond HideDistance gives 0 or less, clamped up to MinAlpha.
    const double gone = 1 - (double(HideDistance) - H) / HideDistance;
    const double b = 255 - std::nearbyint(gone * 255);
    return Integer(std::clamp<double>(b, MinAlpha, 255));
}

Integer ToolsWinFadeInAlpha(Integer B, DWORD FullShowTime, DWORD Now, DWORD Interval, bool &Ended)
{
    // Unsigned: once Now passes FullShowTime, left wraps to a huge value above Interval, so the
    // fade counts as ended, as it does at tick-counter wrap.
    const DWORD left = FullShowTime - Now;
    Ended = Now == FullShowTime || left > Interval;
    if (Ended)
        return B;
    // Example: Interval 200, FullShowTime 1000, Now 900 gives left 100 and B * 100 / 200, half of
    // B. With Interval 0 only the ended branch can run, so there is no division by zero.
    return Integer(Int64(B) * (Interval - left) / Interval);
}

Integer ToolsWinEasedTime(Integer T, Integer MoveTime, Integer Density)
{
    // No slide time: answers MoveTime itself, 0 or negative.
    if (MoveTime <= 0)
        return MoveTime;
    const Integer t = std::clamp(T, 0, MoveTime);
    // Density 0 and 50 both leave t unchanged (linear); 100 jumps straight to the end.
    const Integer d = std::clamp(Density, 0, 100);
    Int64 s = t;
    if (d == 100) {
        s = MoveTime;
    } else if (d > 50) {
        Int64 rest;
        // Above 50 the skew is applied to the remaining time and subtracted from MoveTime; the
        // factor 50 / (100 - d) grows as d nears 100 (d 75 gives 2). A failed SkewedIndex lands at
        // the end.
        s = SkewedIndex(MoveTime, Int64(MoveTime) - t, 50.0f / float(100 - d), rest) ? MoveTime - rest : MoveTime;
    } else if (d > 0 && d < 50) {
        // Below 50 the skew is applied to the elapsed time with factor 50 / d (d 25 gives 2); a
        // failed SkewedIndex lands at the start.
        if (!SkewedIndex(MoveTime, t, 50.0f / float(d), s))
            s = 0;
    }
    return Integer(std::clamp<Int64>(s, 0, MoveTime));
}

TToolsWinSlideFrame ToolsWinSlideFrame(Integer S, Integer MoveTime, Byte AlphaStart, Byte MinAlpha, const TPoint &Start,
                                       const TPoint &End)
{
    // No slide: the frame is the end position, fully opaque.
    if (MoveTime <= 0)
        return {End, std::max<Integer>(255, MinAlpha)};
    const Int64 s = S;
    TToolsWinSlideFrame F;
    // Alpha rises linearly from AlphaStart at s 0 to 255 at s MoveTime. Example: AlphaStart 55, s
    // half of MoveTime gives 155, never below MinAlpha.
    F.Alpha = std::max<Integer>(Integer((255 - AlphaStart) * s / MoveTime + AlphaStart), MinAlpha);
    // Int64 keeps s times the distance from overflowing.
    F.Pos.X = Integer(Start.X + s * (Int64(End.X) - Start.X) / MoveTime);
    F.Pos.Y = Integer(Start.Y + s * (Int64(End.Y) - Start.Y) / MoveTime);
    return F;
}

TPoint CalcToolsWinPos(const TSize &Size, const TRect &NearRect, const TRect &MenuRect, bool IsCheckMenuRect,
                       Integer RecommendX, Integer RecommendY, const TMonitorAreas &Monitors)
{
    // The popup placement comes first; each recommended coordinate then overrides its axis unless
    // it is ToolsWinNoPos.
    TPoint P = CalcPopupPos(Size, NearRect, true, true, false, false, 0, 0, Monitors);
    if (RecommendX != ToolsWinNoPos)
        P.X = RecommendX;
    if (RecommendY != ToolsWinNoPos)
        P.Y = RecommendY;
    const TRect area = Monitors.WorkAreaOfRect(NearRect);
    TRect covered;
    // Covering the menu rectangle puts the window just above the menu when that stays in the work
    // area, else just below it.
    if (IsCheckMenuRect && GetRectIntersection(covered, Bounds(P.X, P.Y, Size.cx, Size.cy), MenuRect))
        P.Y = MenuRect.Top - Size.cy >= area.Top ? MenuRect.Top - Size.cy : MenuRect.Bottom;
    // Larger than the area: its left or top edge stays visible.
    P.X = std::max(std::min(P.X, area.Right - Size.cx), area.Left);
    P.Y = std::max(std::min(P.Y, area.Bottom - Size.cy), area.Top);
    return P;
}

// ---- The buttons' look ----

// Flat surfaces in shades of the highlight over the window's background, framed in the outline colour while hot
// or down; a transparent tool has neither surface nor frame while idle.
struct TfmToolsWin::TButtonLooks {
    TButtonColorsRec Colors;
    TBordersFormRec Forms{};
    TBordersFormRec TransForms{};
    TButtonTrianglePos TriPos{};
    TButtonTextDesc Text{false, taCenter, avCenter, TRect{}, 4, true};

    void Update(TColor Back, TColor Border)
    {
        const TColor back = ColorToRGB(Back), border = ColorToRGB(Border), high = ColorToRGB(clHighlight);
        // Every surface state gets a flat colour mixed from the background and the highlight in
        // eighths: hot 1, down 2, hot down 3, under click 4, any other state 0 (plain background).
        for (int s = 0; s < DrawSurfaceStateCount; ++s) {
            Integer highWeight = 0;
            switch (TDrawSurfaceState(s)) {
            case dssHot:
            case dssHotPas:
                highWeight = 1;
                break;
            case dssDown:
                highWeight = 2;
                break;
            case dssHotDown:
            case dssHotDownPas:
                highWeight = 3;
                break;
            case dssUnderClick:
                highWeight = 4;
                break;
            default:
                break;
            }
            const TColor c = MixColors(back, high, 8 - highWeight, highWeight);
            // All six surface colours are the same, so the surface is flat.
            Colors.SurfaceColors[s] = TGlassRec3{c, c, c, c, c, c};
            TDoubleBorderColorsRec &b = Colors.BrdColors[s];
            b.BOut.TopColor = b.BOut.BottomColor = border;
            b.BOut.LeftColors = b.BOut.RightColors = TGlassRec{border, border, border, border};
            TBorderFormRec framed;
            framed.OuterExistsL = framed.OuterExistsT = framed.OuterExistsR = framed.OuterExistsB = true;
            Forms[s] = framed;
            // For a transparent tool the idle states keep TransForms' zero-initialised entry with
            // only a transparent surface, so no outer edges are drawn; every other state is
            // framed.
            const bool idle = s == dssSimple || s == dssDisabled;
            if (idle)
                TransForms[s].IsTtansparentSurface = true;
            else
                TransForms[s] = framed;
        }
    }

    void ApplyTo(TZorBut &But, TColor *ParentColor, bool IsTransTool)
    {
        TBordersFormRec *forms = IsTransTool ? &TransForms : &Forms;
        // The same colours and form set go into both colour and form slots the call takes, and the
        // one text description into both text slots.
        But.SetZorButAllDescs(nullptr, ParentColor, &Colors, forms, TTriangleZone{0, false, true}, &TriPos, &Colors,
                              forms, nullptr, Text, Text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

// ---- The window ----

namespace {

// True for the window itself or any of its descendants; a null window contains nothing.
bool IsInside(const QWidget *Window, const QWidget *w) { return Window && (Window == w || Window->isAncestorOf(w)); }

// The rounded outline's corner.
constexpr Integer OutlineCorner = 5;
// Room beside a caption within its button.
constexpr Integer CaptionPadding = 10;

void DrawOutline(TCanvas &Canvas, Integer W, Integer H) { Canvas.RoundRect(0, 0, W, H, OutlineCorner, OutlineCorner); }

// The outline and what it encloses, as the window system makes a rounded region of (0, 0, W + 1, H + 1): the
// corners beyond the outline are cut.
QRegion OutlineRegion(Integer W, Integer H)
{
    // An empty size gives an empty region, which setMask takes as no mask.
    if (W <= 0 || H <= 0)
        return QRegion();
    // Drawn with the same DrawOutline as Paint, on an image of exactly W by H, so the mask follows
    // the painted rounded shape.
    QImage image(W, H, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    TCanvas canvas(&image);
    canvas.Brush.Color = canvas.Pen.Color = clBlack;
    DrawOutline(canvas, W, H);
    return QRegion(QBitmap::fromImage(image.createMaskFromColor(qRgba(0, 0, 0, 0), Qt::MaskInColor)));
}

} // namespace

TfmToolsWin::TfmToolsWin(QPointer<TfmToolsWin> *iPVarPtr, QWidget *AOwner, QWidget *iParentHandle,
                         const TColor *ipBackColor, TColor iBorderColor, TColor iSepColorLight, TColor iSepColorShadow,
                         Integer iDefWidth, Integer iDefHeight, Integer iSepWidth, Integer iHideDistance,
                         bool iIsDropShadow, TProcCloseAddForm iDoFreeProc,
                         TSubscribeToAppMesProc iSubscribeToAppMesProc, bool iIsCheckLooseFocus, Integer iMarg)
    : QWidget(iParentHandle ? iParentHandle : AOwner, Qt::Tool | Qt::FramelessWindowHint), IsDropShadow(iIsDropShadow),
      PBackColor(ipBackColor ? ipBackColor : &FDefaultBackColor), FBorderColor(iBorderColor),
      FSepColorLight(iSepColorLight), FSepColorShadow(iSepColorShadow), FDefWidth(std::max(iDefWidth, 0)),
      FDefHeight(std::max(iDefHeight, 0)), FSepWidth(std::max(iSepWidth, 0)), FDoFreeProc(std::move(iDoFreeProc)),
      FIsCheckLooseFocus(iIsCheckLooseFocus), FMarg(std::max(iMarg, 0)), FHideDistance(iHideDistance),
      FLooks(std::make_unique<TButtonLooks>()), FTimers(new TWindowTimers(this, [this](int Id) { OnTimer(Id); }))
{
    // Showing does not take activation; showEvent treats the first show as activation instead.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose); // Close frees the window, as the owner's callback does
    // A parent frees the window already; a separate owner gets the same by deleting it when the
    // owner is destroyed.
    if (AOwner && AOwner != parentWidget())
        QObject::connect(AOwner, &QObject::destroyed, this, [this] { delete this; });
    if (iPVarPtr)
        *iPVarPtr = this;
    if (IsDropShadow)
        AddDropShadow(this);
    SetHintsWithoutForeground(this);

    // The host's subscription may deliver messages after the window is gone, so the callback holds
    // a guarded pointer; without a host the window filters the whole application's events.
    if (iSubscribeToAppMesProc) {
        QPointer<TfmToolsWin> self(this);
        iSubscribeToAppMesProc(
            [self](QObject *, QObject *Receiver, QEvent *Msg, bool &Handled) {
                if (self)
                    self->AppMessage(Receiver, Msg, Handled);
            },
            this, FFreeAppMesProc);
    } else if (qApp) {
        qApp->installEventFilter(this);
        FIsAppEventFilter = true;
    }
    if (qApp)
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState) {
            // Any activation change of the application closes a window that watches its focus.
            if (!IsSkipLooseFocus)
                CheckLooseFocus(nullptr, 0);
        });
    // Nothing is added yet, so this is 2 * FMarg in each direction.
    const TSize size = GetFutureWinSize();
    resize(size.cx, size.cy);
}

TfmToolsWin::~TfmToolsWin()
{
    FTimers->KillTimer(ToolsWinTimer_Blend);
    FTimers->KillTimer(ToolsWinTimer_Focus);
    if (FIsAppEventFilter) {
        if (qApp)
            qApp->removeEventFilter(this);
    } else if (FFreeAppMesProc) {
        FFreeAppMesProc(this);
    }
}

// ---- Filling ----

void TfmToolsWin::PlaceChild(QWidget *Child, Integer Width)
{
    // Children sit at the margin plus the current x on the current row, each as tall as a row.
    Child->setGeometry(FMarg + FCurX, FMarg + FCalcHeight, Width, FDefHeight);
    FCurX += Width;
    Child->show();
}

TZorBut *TfmToolsWin::AddButton(TCustomImageList *iImgList, Integer iImgInd, HICON iHIcon, Integer iIconSize,
                                TNotifyEvent iProc, Integer iComNum, const QString &iHint, Integer iWidth,
                                bool iIsEnabled, bool iIsDown, TPCapDesc pCapDesc, bool iIsCloseOnClick,
                                bool iIsTransTool)
{
    auto *but = new TZorBut(this);
    // Rebuilt for each button so every button gets the owner's current background.
    FLooks->Update(*PBackColor, FBorderColor); // the owner's colour may have changed since the last button
    // The buttons only read the colour: their background follows the owner's.
    FLooks->ApplyTo(*but, const_cast<TColor *>(PBackColor), iIsTransTool);
    if (iImgList) {
        but->SetImageList(iImgList);
        but->SetImageIndex(iImgInd);
    } else if (iHIcon) {
        // An icon handle without a size is shown at 16 by 16.
        const Integer size = iIconSize > 0 ? iIconSize : 16;
        but->SetIcon(iHIcon, size, size);
    }
    // An explicit width wins; otherwise the default, which a caption may widen. Example: text 40,
    // picture 16, gap g gives 40 + 16 + g + 10, used only if above FDefWidth.
    Integer width = iWidth > 0 ? iWidth : FDefWidth;
    if (pCapDesc) {
        TFont font;
        font.SetName(pCapDesc->FontName);
        font.SetSize(pCapDesc->FontSize);
        font.SetStyle(pCapDesc->FontStyle);
        but->SetFont(font);
        but->SetCaption(pCapDesc->CaptionW);
        if (iWidth <= 0) {
            // A one-pixel image only gives a canvas to measure the caption's width in the button's
            // font.
            QImage scratch(1, 1, QImage::Format_ARGB32);
            TCanvas canvas(&scratch);
            canvas.Font = font;
            Integer picW, picH;
            but->GetPicSize(true, picW, picH);
            const Integer gap = picW > 0 ? FLooks->Text.SpaceBetween : 0;
            width = std::max(width, canvas.TextWidth(pCapDesc->CaptionW) + picW + gap + CaptionPadding);
        }
    }
    if (!iHint.isEmpty()) {
        but->SetHint(iHint);
        but->SetShowHint(true);
    }
    but->SetEnabled(iIsEnabled);
    but->SetDown(iIsDown);
    FButtons.push_back({but, iComNum, iIsCloseOnClick});
    QPointer<TfmToolsWin> self(this);
    but->OnClick = [self, iProc, iIsCloseOnClick](QObject *Sender) {
        // Copies: a host that frees the window in its handler frees this handler with the button.
        const QPointer<TfmToolsWin> win = self;
        // The standard handling runs when the button has no handler of its own or is set to close
        // on click.
        const bool standard = !iProc || iIsCloseOnClick;
        // The standard handling runs only when CallOut answers true and the window still lives
        // after the handler.
        if (CallOut(win, TNotifyEvent(iProc), Sender) && win && standard)
            win->OnStandardButtonClick(Sender);
    };
    PlaceChild(but, width);
    return but;
}

TZorSep *TfmToolsWin::AddSeparator()
{
    auto *sep = new TZorSep(this);
    sep->SetColorLight(FSepColorLight);
    sep->SetColorShadow(FSepColorShadow);
    // A separator takes FSepWidth of the row at the row's full height.
    PlaceChild(sep, FSepWidth);
    return sep;
}

// A negative width adds nothing.
void TfmToolsWin::AddSpace(Integer wd) { FCurX += std::max(wd, 0); }

void TfmToolsWin::AddNextLine()
{
    // Width keeps the widest row; height grows by one row even when the row is empty.
    FCalcWidth = std::max(FCalcWidth, FCurX);
    FCurX = 0;
    FCalcHeight += FDefHeight;
}

TZorBut *TfmToolsWin::GetButton_ByComNum(Integer iComNum) const
{
    for (const TButtonEntry &e : FButtons)
        if (e.But && e.ComNum == iComNum)
            return e.But;
    return nullptr;
}

TSize TfmToolsWin::GetFutureWinSize() const
{
    // A started row counts toward the height. Example: FMarg 2, FDefHeight 22, two finished rows
    // 100 wide, then a 30-wide button gives 104 by 44 + 22 + 4 = 70.
    return {std::max(FCalcWidth, FCurX) + 2 * FMarg, FCalcHeight + (FCurX > 0 ? FDefHeight : 0) + 2 * FMarg};
}

void TfmToolsWin::OnStandardButtonClick(QObject *Sender)
{
    for (const TButtonEntry &e : FButtons)
        if (e.But && e.But == Sender) {
            // LParam 0 asks for closing and 1 for the host callback alone; event() reads it after
            // this handler has returned.
            PostMessage(this, WM_TOOLSWIN_COMMAND, WPARAM(e.ComNum), e.IsCloseOnClick ? 0 : 1);
            return;
        }
}

// ---- Showing ----

void TfmToolsWin::ShowWin(const TRect &iNearRect, const TRect &iMenuRect, bool iIsCheckMenuRect, Integer iRecommendX,
                          Integer iRecommendY)
{
    // The size is taken from the layout again, as buttons may have been added since construction.
    const TSize size = GetFutureWinSize();
    resize(size.cx, size.cy);
    const TPoint pos = CalcToolsWinPos(size, iNearRect, iMenuRect, iIsCheckMenuRect, iRecommendX, iRecommendY);
    FMoveNeedX = pos.X;
    FMoveNeedY = pos.Y;
    Integer alpha = 255;
    FTimeAlreadyMoved = 0;
    // The slide starts offset by StartDX and StartDY from the final position, at AlphaStart.
    if (MoveTime > 0) {
        FMoveStartX = pos.X + StartDX;
        FMoveStartY = pos.Y + StartDY;
        move(FMoveStartX, FMoveStartY);
        alpha = AlphaStart;
        FTimers->SetTimer(ToolsWinTimer_Move, ToolsWinTimerPause);
    } else {
        move(pos.X, pos.Y);
    }
    // A fade-in starts transparent and reaches full alpha at FFullShowTime, where 0 is the
    // no-fade-in marker.
    if (StartBlendInterval > 0) {
        FFullShowTime = GetTickCount() + StartBlendInterval;
        if (FFullShowTime == 0) // 0 means no fade-in: one tick longer instead
            FFullShowTime = 1;
        alpha = 0;
    }
    // MinAlpha floors the start alpha of both the slide and the fade-in.
    SetAlpha(std::max<Integer>(alpha, MinAlpha));
    StartBlendTimer();
    show();
    raise();
}

void TfmToolsWin::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // Shown without taking the activation: its first show is its activation.
    if (!FActivated) {
        FActivated = true;
        if (IsCheckDistance_AfterFormActivate)
            StartCheckDistance();
    }
}

void TfmToolsWin::StartCheckDistance()
{
    if (FHideDistance <= 0)
        return;
    FIsCheckDistance = true;
    // A position no pointer can report makes the first tick recompute the alpha.
    FOldCursorPos = {ToolsWinNoPos, ToolsWinNoPos};
    StartBlendTimer();
}

void TfmToolsWin::StopCheckDistance()
{
    FIsCheckDistance = false;
    // The blend timer stops only when nothing else needs it, no fade-in and no passive blend, and
    // the window is made opaque.
    if (FFullShowTime == 0 && Blend_Passive == 0) {
        FTimers->KillTimer(ToolsWinTimer_Blend);
        SetAlpha(255);
    }
}

void TfmToolsWin::StartBlendTimer()
{
    // Not restarted while running; runs only for passive blend, a distance check or a fade-in.
    if (!FTimers->IsActive(ToolsWinTimer_Blend) && (Blend_Passive != 0 || FIsCheckDistance || FFullShowTime != 0))
        FTimers->SetTimer(ToolsWinTimer_Blend, ToolsWinTimerPause);
}

void TfmToolsWin::SetAlpha(Integer Alpha)
{
    FAlpha = std::clamp(Alpha, 0, 255);
    setWindowOpacity(FAlpha / 255.0);
}

bool TfmToolsWin::IsPointerInside() const
{
    TPoint p;
    GetMousePos(p);
    // Inside only when the pointer lies in the window's rectangle and no widget outside the window
    // holds the capture.
    if (!IsPointInRect(p, GetWindowRect(this)))
        return false;
    const QWidget *grabber = QWidget::mouseGrabber();
    return !grabber || IsInside(this, grabber);
}

bool TfmToolsWin::DoBlendByDistanceOrTime()
{
    // Passive blend overrides fade-in and distance: opaque under the pointer, else Blend_Passive
    // floored by MinAlpha.
    if (Blend_Passive != 0) {
        if (IsPointerInside())
            SetAlpha(255);
        else
            SetAlpha(std::max(Blend_Passive, MinAlpha));
        return true;
    }
    if (!FIsCheckDistance && FFullShowTime == 0)
        return true;
    TPoint p;
    GetMousePos(p);
    // An unmoved pointer with no fade-in running leaves the alpha as it is.
    if (FIsCheckDistance && p == FOldCursorPos && FFullShowTime == 0)
        return true;
    FOldCursorPos = p;
    const Integer h = ToolsWinPointerDistance(GetWindowRect(this), p);
    const Integer b = FIsCheckDistance ? ToolsWinDistanceAlpha(h, FHideDistance, MinAlpha) : 255;
    Integer c = b;
    if (FFullShowTime != 0) {
        bool ended = false;
        // During the fade-in the distance alpha is scaled by the elapsed share of
        // StartBlendInterval.
        c = ToolsWinFadeInAlpha(b, FFullShowTime, GetTickCount(), StartBlendInterval, ended);
        if (ended)
            FFullShowTime = 0;
    }
    if (c < 255) {
        // b is clamped to at least MinAlpha, so this closes the window only when MinAlpha is 0 and
        // the pointer is at or beyond the hide distance; false tells the timer not to touch the
        // window again.
        if (b < 1) {
            CloseByCallback(0);
            return false;
        }
        SetAlpha(std::max<Integer>(c, MinAlpha));
    } else {
        SetAlpha(255);
    }
    return true;
}

void TfmToolsWin::MoveStep()
{
    // MoveTime is unsigned and clamped to the Integer range before the Integer helpers.
    const Integer T = Integer(std::min<DWORD>(MoveTime, INT32_MAX));
    // Each tick advances by one timer pause, capped at the full time so the last frame lands
    // exactly at the end.
    FTimeAlreadyMoved = DWORD(std::min<Int64>(Int64(FTimeAlreadyMoved) + ToolsWinTimerPause, T));
    const Integer s = ToolsWinEasedTime(Integer(FTimeAlreadyMoved), T, MoveDensity);
    const TToolsWinSlideFrame f =
        ToolsWinSlideFrame(s, T, AlphaStart, MinAlpha, {FMoveStartX, FMoveStartY}, {FMoveNeedX, FMoveNeedY});
    SetAlpha(f.Alpha);
    move(f.Pos.X, f.Pos.Y);
    // Re-armed until the full time is reached, so the final frame stops the slide.
    if (Integer(FTimeAlreadyMoved) < T)
        FTimers->SetTimer(ToolsWinTimer_Move, ToolsWinTimerPause);
}

void TfmToolsWin::OnTimer(int Id)
{
    // Each timer fires once and is re-armed by its case, so a case that returns early stops it.
    FTimers->KillTimer(Id);
    switch (Id) {
    case ToolsWinTimer_Blend:
        if (!DoBlendByDistanceOrTime())
            return; // the window is gone or going
        StartBlendTimer();
        break;
    case ToolsWinTimer_Focus: {
        QWidget *focused = QApplication::focusWidget();
        // No reaction while the focus is still where it was when the check started; after a change
        // a lost focus closes the window.
        if (focused != FStartFocusHandle && CheckLooseFocus(focused, 0))
            return;
        FTimers->SetTimer(ToolsWinTimer_Focus, ToolsWinTimerPause);
        break;
    }
    case ToolsWinTimer_Move:
        MoveStep();
        break;
    default:
        break;
    }
}

// ---- Closing ----

void TfmToolsWin::CloseByCallback(Integer iComNum)
{
    // The callback frees the window, and its own copy with it: it runs as a copy.
    if (FDoFreeProc)
        CallOut(this, FDoFreeProc, this, iComNum, true);
    else
        close();
}

bool TfmToolsWin::IsFocusLost(const QWidget *w) const
{
    // No focused widget at all counts as lost focus.
    if (!w)
        return true;
    // Focus inside the window or either exclude widget keeps it open.
    return !IsInside(this, w) && !IsInside(ExcludeHandle_ForCheckLooseFocus, w) &&
           !IsInside(ExcludeHandle_ForCheckLooseFocus2, w);
}

bool TfmToolsWin::CheckLooseFocus(const QWidget *w, Integer iComNum)
{
    // True only when the window was closed, so the caller must not touch it afterwards.
    if (!FIsCheckLooseFocus || !IsFocusLost(w))
        return false;
    CloseByCallback(iComNum);
    return true;
}

void TfmToolsWin::StartCheckChangeFocus()
{
    // The focus at the start is recorded so that the timer reacts only to a change.
    FStartFocusHandle = QApplication::focusWidget();
    FIsCheckLooseFocus = true;
    FTimers->SetTimer(ToolsWinTimer_Focus, ToolsWinTimerPause);
}

void TfmToolsWin::OuterSay_LoseFocusAndClose() { CheckLooseFocus(QApplication::focusWidget(), 0); }

void TfmToolsWin::AppMessage(QObject *Receiver, QEvent *Msg, bool &Handled)
{
    Q_UNUSED(Handled);
    // A key reaches the application once at its window, then passes its widgets as the same key.
    if (Msg->type() != QEvent::KeyRelease || !Receiver || !Receiver->isWindowType() || Receiver == windowHandle())
        return;
    // Held keys repeat releases; only a real release counts.
    if (static_cast<QKeyEvent *>(Msg)->isAutoRepeat())
        return;
    // The flag skips exactly one release, then resets.
    if (IsSkipKeyUp_Once) {
        IsSkipKeyUp_Once = false;
        return;
    }
    // Closed from the event loop: the owner may free the window, and this runs inside another object's event.
    PostMessage(this, WM_TOOLSWIN_COMMAND, 0, 0);
}

void TfmToolsWin::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    Q_UNUSED(Shift);
    Q_UNUSED(Y);
    if (X == -2)
        close();
}

// ---- Events ----

bool TfmToolsWin::event(QEvent *Event)
{
    if (TMessageEvent *m = AsMessage(Event); m && m->Msg() == WM_TOOLSWIN_COMMAND) {
        const Integer comNum = Integer(m->WParam);
        if (m->LParam == 1) {
            // The host's callback with false; the window is not closed by this path.
            CallOut(this, FDoFreeProc, this, comNum, false);
        } else {
            CloseByCallback(comNum);
        }
        return true; // the window may be gone
    }
    return QWidget::event(Event);
}

bool TfmToolsWin::eventFilter(QObject *Watched, QEvent *Event)
{
    // AppMessage leaves handled false, so every filtered event still reaches its receiver.
    if (FIsAppEventFilter) {
        bool handled = false;
        AppMessage(Watched, Event, handled);
        if (handled)
            return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TfmToolsWin::mouseMoveEvent(QMouseEvent *Event)
{
    QWidget::mouseMoveEvent(Event);
    // Positions are truncated to whole pixels before MouseMove.
    MouseMove(MouseShiftState(*Event), Integer(Event->position().x()), Integer(Event->position().y()));
}

void TfmToolsWin::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // The mask is rebuilt at every size so the rounded corners stay cut.
    setMask(OutlineRegion(width(), height()));
}

void TfmToolsWin::Paint(TCanvas &Canvas) const
{
    Canvas.Brush.Color = *PBackColor;
    Canvas.Brush.Style = bsSolid;
    // The background is filled first; the clear brush then makes DrawOutline draw only the border.
    Canvas.FillRect(Rect(0, 0, width(), height()));
    Canvas.Brush.Style = bsClear;
    Canvas.Pen.Color = FBorderColor;
    DrawOutline(Canvas, width(), height());
}

void TfmToolsWin::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    QImage image(width(), height(), QImage::Format_ARGB32);
    {
        // The canvas is scoped so it finishes before the image is copied to the window.
        TCanvas canvas(&image);
        Paint(canvas);
    }
    QPainter(this).drawImage(0, 0, image);
}
