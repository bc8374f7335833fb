// The list box's painting: background, owner drawing of the items, repaints of one item, item pictures.
#include "ZorControls_ListBox.h"

#include "WinIcons.h"
#include "zorDragForm.h"
#include "zorUtilsLib_Bitmaps.h"

#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

namespace {

// Posted to itself: repaint after this many more rounds through the queue.
constexpr UINT WM_DelayedRepaint = WM_USER + 1;

} // namespace

// Keeps the surface at client size, never below 1 x 1, so a collapsed control still has a valid
// image. An unchanged size returns without reallocating, and a new image starts filled with
// FColor.
void TZorCustomListBox::ResizeSurface()
{
    const Integer W = std::max(ClientWidth(), 1);
    const Integer H = std::max(ClientHeight(), 1);
    if (FSurface.width() == W && FSurface.height() == H)
        return;
    // The canvas keeps pointing at FSurface, which takes the new pixels in place.
    FSurface = QImage(W, H, QImage::Format_ARGB32);
    FSurface.fill(ColorToQColor(FColor));
}

// A negative index yields the empty state. In multi-select mode the selection comes from LB_GETSEL
// for each item; otherwise only the current item counts as selected. Focus is reported only for
// the current item, and only while the widget has focus.
TOwnerDrawState TZorCustomListBox::ItemState(Integer Index)
{
    TOwnerDrawState State;
    if (Index < 0)
        return State;
    const bool Current = Index == ItemIndex();
    if (FMultiSelect ? Perform(LB_GETSEL, WPARAM(Index)) > 0 : Current)
        State.Include(odSelected);
    if (Current && hasFocus())
        State.Include(odFocused);
    return State;
}

// Every item gets the fixed FItemHeight, except in lbOwnerDrawVariable, where OnMeasureItem is
// asked and starts from FItemHeight.
Integer TZorCustomListBox::MeasuredHeight(Integer Index)
{
    Integer Height = FItemHeight;
    if (FStyle == lbOwnerDrawVariable)
        MeasureItemHeight(Index, Height);
    return Height;
}

void TZorCustomListBox::MeasureItemHeight(Integer Index, Integer &Height)
{
    CallOut(this, OnMeasureItem, this, Index, Height);
}

void TZorCustomListBox::DrawItemRecord(Integer Index, const TRect &Rect, TCanvas &Dest, bool IsFocusRect)
{
    // FDrawCanvas points at Dest during this call and is restored at the end, so a draw into a
    // foreign canvas (DrawItemByIndTo) does not leave it redirected.
    TCanvas *const Before = FDrawCanvas;
    FDrawCanvas = &Dest;
    // Font and brush are reset for every item, so one item's highlight colours do not leak into
    // the next.
    Dest.Font = FFont;
    Dest.Brush.Style = bsSolid;
    Dest.Brush.Color = FColor;
    const TOwnerDrawState State = ItemState(Index);
    if (IsSetDeaultColors_WhenDoDraw && Index >= 0 && State.Contains(odSelected)) {
        Dest.Brush.Color = clHighlight;
        Dest.Font.SetColor(clHighlightText);
    }
    // A negative index only fills the rectangle with the brush set above.
    if (Index < 0)
        Dest.FillRect(Rect);
    else
        PaintItem(Index, Rect, State);
    // DrawItemByInd passes false here, so repainting a single item never draws its focus frame.
    if (IsFocusRect && DrawFocus && State.Contains(odFocused))
        DrawDottedFrame(Dest, Rect);
    FDrawCanvas = Before;
}

void TZorCustomListBox::PaintItem(Integer Index, const TRect &Rect, TOwnerDrawState State)
{
    // Order of precedence: an OnDrawItem handler replaces all default drawing; otherwise
    // BeforeDrawItem can cancel it by returning false; then come described items, then plain text.
    if (OnDrawItem) {
        CallOut(this, OnDrawItem, this, Index, Rect, State);
        return;
    }
    TCanvas &C = ListCanvas();
    if (!CallOut(this, BeforeDrawItem, this, C, Index, Rect, State))
        return;
    if (GetListDescription() && FStyle != lbStandard && FStyle != lbVirtual) {
        DrawDescribedItem(*this, Index, Rect, State);
        return;
    }
    C.FillRect(Rect);
    // An index at or past Count keeps only the filled background.
    if (Index >= Count())
        return;
    QString Text;
    if (IsVirtual())
        GetVirtualText(Index, Text);
    else
        Text = FItems->Strings(Index);
    TRect R = Rect;
    const bool RightToLeft = layoutDirection() == Qt::RightToLeft;
    // A 2-pixel inset on the side where reading starts.
    if (RightToLeft)
        R.Right -= 2;
    else
        R.Left += 2;
    // A clear brush draws the text without its own background box over the fill above; the solid
    // brush is restored afterwards.
    C.Brush.Style = bsClear;
    DrawTextW(C, Text, R, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (RightToLeft ? DT_RIGHT : 0));
    C.Brush.Style = bsSolid;
}

// Stacks items from TopIndex downward by their measured heights instead of using ItemRect, and
// stops once Y reaches the widget height. Example: height 16, TopIndex 3, widget height 50 draws
// items 3 to 6 at Y 0, 16, 32 and 48, then stops at 64.
void TZorCustomListBox::PaintItemsTo(TCanvas &Dest)
{
    HandleNeeded();
    const Integer Count = FItems->Count();
    Integer Y = 0;
    for (Integer I = std::max(TopIndex(), 0); I < Count && Y < height(); ++I) {
        const Integer H = MeasuredHeight(I);
        DrawItemRecord(I, {0, Y, width(), Y + H}, Dest, true);
        Y += H;
    }
}

// Fills only the client area that no item covers: the strip right of the rows and the part below
// the last visible item. It uses OnEraseBackground when set, otherwise FColor.
void TZorCustomListBox::EraseBackground(TCanvas &Dest)
{
    HandleNeeded();
    const TRect C{0, 0, ClientWidth(), ClientHeight()};
    const auto Fill = [&](const TRect &Part) {
        if (Part.Width() <= 0 || Part.Height() <= 0)
            return;
        if (OnEraseBackground) {
            CallOut(this, OnEraseBackground, Dest, Part);
            return;
        }
        Dest.Brush.Style = bsSolid;
        Dest.Brush.Color = FColor;
        Dest.FillRect(Part);
    };
    const Integer Last = GetLastVisibleItem();
    // Without items nothing covers the client area.
    const TRect L = Last >= 0 && Count() > 0 ? ItemRect(Last) : TRect{0, 0, C.Right, 0};
    if (L.Right < C.Right)
        Fill({L.Right, C.Top, C.Right, L.Bottom});
    const Integer H = ItemHeight();
    // Rows counts whole rows that fit; a zero item height gives 0 and avoids a division by zero.
    const Integer Rows = H > 0 ? C.Height() / H : 0;
    // When more items follow beyond the visible rows, the partial row under B and any gap between
    // the last item and B are filled separately. Example: client height 50 and H 16 give Rows 3
    // and B 48, so 48 to 50 is filled.
    if (TopIndex() + Rows + 1 < Count()) {
        const Integer B = C.Top + Rows * H;
        if (L.Bottom < C.Bottom)
            Fill({C.Left, B, C.Right, C.Bottom});
        if (L.Bottom < B)
            Fill({L.Left, L.Bottom, C.Right, B});
    } else if (L.Bottom < C.Bottom) {
        Fill({C.Left, L.Bottom, C.Right, C.Bottom});
    }
}

void TZorCustomListBox::PaintClient()
{
    HandleNeeded();
    // Resizing first makes FCanvas draw into a surface of the current client size.
    ResizeSurface();
    EraseBackground(*FCanvas);
    const TRect Client{0, 0, ClientWidth(), ClientHeight()};
    const Integer Count = FItems->Count();
    for (Integer I = std::max(TopIndex(), 0); I < Count; ++I) {
        const TRect R = ItemRect(I);
        // Stops at the first item whose rectangle starts below the client bottom or past its right
        // edge.
        if (R.Top >= Client.Bottom || R.Left >= Client.Right)
            break;
        DrawItemRecord(I, R, *FCanvas, true);
    }
}

void TZorCustomListBox::paintEvent(QPaintEvent *)
{
    // The whole surface is rebuilt on every paint. With a border, the sunken edge covers the whole
    // widget first, and the surface is drawn over it offset by the border width, so only the
    // margin shows the edge.
    PaintClient();
    QPainter Painter(this);
    const Integer B = BorderWidth();
    if (B > 0) {
        TBitmap Edge(width(), height());
        TRect R{0, 0, width(), height()};
        DrawSunkenEdge(Edge.Canvas(), R);
        Painter.drawImage(0, 0, Edge.Image());
    }
    Painter.drawImage(B, B, FSurface);
}

void TZorCustomListBox::DrawItemByInd(Integer iInd)
{
    HandleNeeded();
    ResizeSurface();
    const TRect R = ItemRect(iInd);
    DrawItemRecord(iInd, R, *FCanvas, false);
    // Only the item's rectangle, shifted by the border, is scheduled for repainting.
    update(R.toQRect().translated(BorderWidth(), BorderWidth()));
}

void TZorCustomListBox::DrawItemByIndTo(Integer iInd, TCanvas &iDestCanvas, const TRect &iR)
{
    DrawItemRecord(iInd, iR, iDestCanvas, true);
}

void TZorCustomListBox::DrawListItem(Integer iListInd, Integer iItemInd)
{
    // Reacts only to the list whose number matches this box's ListInd and to a non-negative item
    // index.
    if (iItemInd >= 0 && iListInd == ListInd)
        DrawItemByInd(iItemInd);
}

bool TZorCustomListBox::event(QEvent *e)
{
    // WParam holds the remaining rounds: each round reposts with one less, and 0 calls update().
    // Example: WParam 2 posts 1, then 0, then repaints. All other events go to DeliverEvent with
    // QWidget::event as the fallback.
    if (TMessageEvent *M = AsMessage(e); M && M->Msg() == WM_DelayedRepaint) {
        if (M->WParam == 0)
            update();
        else
            PostMessage(this, WM_DelayedRepaint, M->WParam - 1);
        return true;
    }
    return DeliverEvent(this, e, [this](QEvent *E) { return QWidget::event(E); });
}

// ---- Item pictures ----

namespace {

// The same test PaintItem uses to choose described-item drawing.
bool IsDescribedOwnerDraw(TZorCustomListBox &Box, TListBoxStyle Style)
{
    return Box.GetListDescription() && Style != lbStandard && Style != lbVirtual;
}

} // namespace

// Returns 0 without an item description, for a negative index or for an empty picture; otherwise
// it returns what StartPulseAnimation returns. The picture is the back colour with the icon drawn
// over it, placed at the item's image position in screen coordinates, border included.
DWORD TZorCustomListBox::PulseImage(Integer iIndex, Integer iPulseCount, bool iIsLastGrowSmall)
{
    const TItemDescription *ID = IsDescribedOwnerDraw(*this, FStyle) ? GetListItemDescription(iIndex) : nullptr;
    if (!ID || iIndex < 0)
        return 0;
    Integer X = 0;
    Integer Y = 0;
    // GetItemImagePos writes Y before X, in this argument order.
    GetItemImagePos(ID, ItemRect(iIndex), Y, X);
    const Integer W = ItemImageWidth(*ID);
    const Integer H = ID->ImageHeight;
    if (W <= 0 || H <= 0)
        return 0;
    TBitmap Picture(W, H);
    Picture.Canvas().Brush.Color = ID->BackColor;
    Picture.Canvas().FillRect({0, 0, W, H});
    if (ID->IconHandle)
        DrawIconEx(Picture.Canvas().Image(), 0, 0, ID->IconHandle, W, H);
    const QPoint Screen = mapToGlobal(QPoint(X + BorderWidth(), Y + BorderWidth()));
    return StartPulseAnimation(Picture, Bounds(Screen.x(), Screen.y(), W, H), iPulseCount, true, ID->BackColor, H / 4,
                               150, 600, iIsLastGrowSmall ? H / 8 : 0, 0, nullptr, 0, H / 4);
}

DWORD TZorCustomListBox::WaveImage(Integer iIndex, DWORD iStartPause, TColor iTransColor)
{
    const TItemDescription *ID = IsDescribedOwnerDraw(*this, FStyle) ? GetListItemDescription(iIndex) : nullptr;
    if (!ID || iIndex < 0)
        return 0;
    Integer X = 0;
    Integer Y = 0;
    GetItemImagePos(ID, ItemRect(iIndex), Y, X);
    const Integer W = ItemImageWidth(*ID);
    const Integer H = ID->ImageHeight;
    // D is the larger image side, and the wave's second size is one and a half times it; example:
    // 20 x 32 gives 32 and 48.
    const Integer D = std::max(W, H);
    const QPoint Centre = mapToGlobal(QPoint(X + W / 2 + BorderWidth(), Y + H / 2 + BorderWidth()));
    return StartWaveAnimation({Centre.x(), Centre.y()}, D, D * 3 / 2, 1000, 9, 255, iStartPause, iTransColor, clWhite);
}
