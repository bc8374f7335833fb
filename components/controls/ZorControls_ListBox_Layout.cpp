// The list box's window properties, item geometry, list description access and measuring.
#include "ZorControls_ListBox.h"

#include "WinIcons.h"
#include "zorUni_LibControls.h"
#include "zorUni_Lib_Images.h"
#include "zorUni_Lib_TextMeasure.h"

#include <QApplication>
#include <QLayout>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// The vertical scroll bar's width, which a list that sizes itself leaves room for.
Integer VerticalScrollBarWidth()
{
    // Read from the application style on the first call and kept for the rest of the run.
    static const Integer Width = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return Width;
}

// Edges are half-open, so rectangles that only touch do not overlap: A.Right 10 and B.Left 10 give
// false.
bool Overlaps(const TRect &A, const TRect &B)
{
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

} // namespace

// ---- Window properties ----

void TZorCustomListBox::SetBorderStyle(TBorderStyle Value)
{
    // Each setter returns early on an unchanged value, so the window is not recreated for nothing.
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    RecreateWnd();
    // A single border takes 2 * SingleBorderWidth from each client dimension, so the client size
    // is applied again after the style change.
    ApplyClientSize();
}

void TZorCustomListBox::SetExtendedSelect(bool Value)
{
    if (Value == FExtendedSelect)
        return;
    FExtendedSelect = Value;
    RecreateWnd();
}

void TZorCustomListBox::SetMultiSelect(bool Value)
{
    if (Value == FMultiSelect)
        return;
    FMultiSelect = Value;
    RecreateWnd();
}

void TZorCustomListBox::SetIntegralHeight(bool Value)
{
    if (Value == FIntegralHeight)
        return;
    FIntegralHeight = Value;
    RecreateWnd();
    // The parent lays its controls out again, so that the box gets back the room a whole-row height left.
    updateGeometry();
    if (QWidget *P = parentWidget(); P && P->layout())
        P->layout()->invalidate();
}

void TZorCustomListBox::SetTabWidth(Integer Value)
{
    Value = std::max(Value, 0);
    if (Value == FTabWidth)
        return;
    FTabWidth = Value;
    RecreateWnd();
}

void TZorCustomListBox::SetScrollBars(TScrollStyle Value)
{
    if (Value == FScrollBars)
        return;
    FScrollBars = Value;
    RecreateWnd();
}

void TZorCustomListBox::SetColumns(Integer Value)
{
    if (Value == FColumns)
        return;
    // The window is recreated only when the value crosses zero: 0 to 2 recreates it, while 2 to 3
    // only recomputes the column width.
    const bool StyleChanges = (Value == 0) != (FColumns == 0);
    FColumns = Value;
    if (StyleChanges)
        RecreateWnd();
    else if (FWindow)
        CalcAndSetColumnWidth();
}

void TZorCustomListBox::CalcAndSetColumnWidth()
{
    // The width is rounded in the current rounding mode, which is to nearest-even by default, and
    // kept at least 1: ClientWidth 301 with 2 columns gives 150.5, then 150.
    if (FColumns > 0 && width() > 0)
        SetColumnWidth(std::max(Integer(std::nearbyint(double(ClientWidth()) / FColumns)), 1));
}

void TZorCustomListBox::SetColumnWidth(Integer iWidth)
{
    if (iWidth > 0)
        Perform(LB_SETCOLUMNWIDTH, WPARAM(iWidth));
}

Integer TZorCustomListBox::ItemHeight()
{
    // In the standard style the height comes from the window's first row. In the other styles, or
    // with no window, the stored value is returned.
    if (FStyle == lbStandard && FWindow)
        return ItemRect(0).Height();
    return FItemHeight;
}

void TZorCustomListBox::SetItemHeight(Integer Value)
{
    // Values below 1 are ignored.
    if (Value == FItemHeight || Value < 1)
        return;
    FItemHeight = Value;
    // Only the virtual owner-draw style tries to change the height in place. It recreates the
    // window only when there is no window or the message fails. The other styles always recreate
    // it.
    if (FStyle == lbVirtualOwnerDraw && FWindow && Perform(LB_SETITEMHEIGHT, 0, Value) != LB_ERR)
        return;
    RecreateWnd();
}

Integer TZorCustomListBox::TopIndex() { return Integer(Perform(LB_GETTOPINDEX)); }

void TZorCustomListBox::SetTopIndex(Integer Value)
{
    if (TopIndex() != Value)
        Perform(LB_SETTOPINDEX, WPARAM(Value));
}

Integer TZorCustomListBox::ScrollWidth() { return Integer(Perform(LB_GETHORIZONTALEXTENT)); }

void TZorCustomListBox::SetScrollWidth(Integer Value)
{
    if (ScrollWidth() != Value)
        Perform(LB_SETHORIZONTALEXTENT, WPARAM(Value));
}

void TZorCustomListBox::SetColor(TColor Value)
{
    FColor = Value;
    update();
}

void TZorCustomListBox::SetFont(const TFont &Value)
{
    FFont = Value;
    // The standard style's rows follow the font.
    if (FStyle == lbStandard)
        RecreateWnd();
    update();
}

void TZorCustomListBox::SetHint(const QString &Value)
{
    FHint = Value;
    // Both hint setters apply the same rule, so the tooltip is right whichever of the two is set
    // last.
    setToolTip(FShowHint ? FHint : QString());
}

void TZorCustomListBox::SetShowHint(bool Value)
{
    FShowHint = Value;
    setToolTip(FShowHint ? FHint : QString());
}

Integer TZorCustomListBox::BorderWidth() const { return FBorderStyle == bsSingle ? SingleBorderWidth : 0; }

// Clamped at zero, so a widget narrower than both borders reports 0 rather than a negative width.
Integer TZorCustomListBox::ClientWidth() const { return std::max(width() - 2 * BorderWidth(), 0); }

Integer TZorCustomListBox::ClientHeight() const { return std::max(height() - 2 * BorderWidth(), 0); }

bool TZorCustomListBox::IsNowExistsScrollBoxes() const
{
    // Because ClientWidth and ClientHeight only subtract the border, this is true when a border
    // takes room from a dimension that is larger than zero.
    return ClientWidth() != width() || ClientHeight() != height();
}

void TZorCustomListBox::ApplyClientSize()
{
    // The resize below raises resizeEvent, which calls back here. The flag makes that inner call
    // return at once.
    if (!FWindow || FIsApplyingSize)
        return;
    FIsApplyingSize = true;
    // When the window wants a different client height, the widget is resized to that height plus
    // both borders, and then the window gets the final client size.
    const Integer Wanted = FWindow->IntegralClientHeight(ClientHeight());
    if (Wanted != ClientHeight())
        resize(width(), Wanted + 2 * BorderWidth());
    FWindow->SetClientSize(ClientWidth(), ClientHeight());
    FIsApplyingSize = false;
    // The surface is resized only after the flag is cleared, so it sees the settled size.
    ResizeSurface();
}

void TZorCustomListBox::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The user's resize handler runs before the client size is adjusted to whole rows.
    WaitCallOut(this, OnResize, this);
    ApplyClientSize();
    // The column width follows the size only when ColWidthBySize is set.
    if (ColWidthBySize && FWindow)
        CalcAndSetColumnWidth();
    if (IsRedrawFullBackground)
        repaint();
}

// ---- Item geometry ----

TRect TZorCustomListBox::ItemRect(Integer Index)
{
    TRect R;
    const Integer Count = FItems->Count();
    // Index 0 is always queried, even on an empty list, so the one-past-the-end branch never asks
    // for index -1.
    if (Index == 0 || (Index >= 0 && Index < Count)) {
        Perform(LB_GETITEMRECT, WPARAM(Index), reinterpret_cast<LPARAM>(&R));
    } else if (Index == Count) {
        Perform(LB_GETITEMRECT, WPARAM(Index - 1), reinterpret_cast<LPARAM>(&R));
        const Integer H = R.Height();
        R.Top += H;
        R.Bottom += H;
    }
    return R;
}

Integer TZorCustomListBox::ItemAtPos(const TPoint &Pos, bool Existing)
{
    // A point outside the client area gives -1 whether or not Existing is set.
    if (Pos.X < 0 || Pos.Y < 0 || Pos.X >= ClientWidth() || Pos.Y >= ClientHeight())
        return -1;
    const Integer Count = FItems->Count();
    // The search starts at the top index, because rows above it are scrolled out of view.
    Integer I = std::max(TopIndex(), 0);
    for (; I < Count; ++I) {
        const TRect R = ItemRect(I);
        if (Pos.X >= R.Left && Pos.X < R.Right && Pos.Y >= R.Top && Pos.Y < R.Bottom)
            return I;
        // Rows below the client area or columns right of it cannot hold a point inside it.
        if (R.Top >= ClientHeight() || R.Left >= ClientWidth()) {
            I = Count;
            break;
        }
    }
    // With Existing false, a miss returns Count, the one-past-the-end index that ItemRect also
    // accepts.
    return Existing ? -1 : I;
}

TPoint TZorCustomListBox::ClientPoint_To_ItemPoint(const TPoint &p, Integer iItemInd)
{
    const TRect R = ItemRect(iItemInd);
    return {p.X - R.Left, p.Y - R.Top};
}

Integer TZorCustomListBox::GetHeightInItems()
{
    const Integer H = ItemHeight();
    // Only whole rows are counted: a client height of 100 with rows of 16 gives 6. A zero height
    // gives 0 instead of dividing by zero.
    return H > 0 ? ClientHeight() / H : 0;
}

Integer TZorCustomListBox::GetItemIndInOtherColumn(Integer iStep)
{
    const Integer Current = ItemIndex();
    if (Current < 0)
        return -1;
    // The product is worked out in Int64 so a large step cannot overflow. The result is clamped to
    // the list: current 3, step 1 and 6 rows give 9, which becomes 7 with 8 items. An empty list
    // gives 0.
    const Int64 Index = Int64(Current) + Int64(iStep) * GetHeightInItems();
    return Integer(std::clamp<Int64>(Index, 0, std::max(Count() - 1, 0)));
}

Integer TZorCustomListBox::GetLastVisibleItem()
{
    const Integer Top = TopIndex();
    if (Top < 0)
        return -1;
    const Integer Last = Count() - 1;
    const TRect Client{0, 0, ClientWidth(), ClientHeight()};
    const TRect TopRect = ItemRect(Top);
    Integer Estimate = Top;
    const Integer W = TopRect.Width();
    const Integer H = TopRect.Height();
    if (W != 0 && H != 0) {
        // The first guess is the number of rows that fit, at least 1. In one column a partly shown
        // row counts too: a client height of 100 with rows of 16 gives 6, and since 96 < 100 it
        // gives 7. With columns, the rows are multiplied by the columns across, plus one for a
        // partly shown column.
        Integer N = std::max(Client.Height() / H, 1);
        if (FColumns == 0) {
            if (H * N < Client.Height())
                ++N;
        } else {
            const Integer Across = Client.Width() / W;
            N *= Across + (W * Across < Client.Width() ? 1 : 0);
        }
        Estimate = std::min(Top + N - 1, Last);
    }
    // The guess is only negative when the list is empty, so Last is -1.
    if (Estimate < 0)
        return Top;
    // The guess is then corrected against the real rectangles. If it is visible, the loop walks
    // forward to the last visible row; if not, it walks back toward Top.
    if (Overlaps(ItemRect(Estimate), Client)) {
        for (Integer I = Estimate + 1; I <= Last; ++I)
            if (!Overlaps(ItemRect(I), Client))
                return I - 1;
        return Last;
    }
    for (Integer I = Estimate - 1; I > Top; --I)
        if (Overlaps(ItemRect(I), Client))
            return I;
    return Top;
}

Integer TZorCustomListBox::GetLastFullVisibleItem_About()
{
    const Integer Last = GetLastVisibleItem();
    const TRect R = ItemRect(Last);
    // A row is compared with the widget size, not the client size. A row cut by the bottom or
    // right edge makes the result one less.
    return R.Bottom > height() || R.Right > width() ? Last - 1 : Last;
}

// ---- List description ----

TPItemDescription TZorCustomListBox::GetItemDescription_ForListDesc(TPListDescription pLD, Integer iInd)
{
    if (!pLD)
        return nullptr;
    // Any value below -1 stands for the current item. -1 itself stays and gives null.
    if (iInd < -1)
        iInd = ItemIndex();
    return iInd >= 0 && size_t(iInd) < pLD->ItemDescs.size() ? &pLD->ItemDescs[size_t(iInd)] : nullptr;
}

TPItemButtonDesc TZorCustomListBox::GetItemButtonDesc(TPItemDescription pID, Integer iButtonInd)
{
    // Null when either pointer is missing, when the lister has no buttons for the item, or when
    // the index is out of range.
    if (!pID || !PLister)
        return nullptr;
    TItemButtonDescs *Buttons = PLister->ItemButtons(*pID);
    if (!Buttons || iButtonInd < 0 || size_t(iButtonInd) >= Buttons->size())
        return nullptr;
    return &(*Buttons)[size_t(iButtonInd)];
}

// ---- Measuring ----

Integer TZorCustomListBox::GetItemWidth(TCanvas &iCanvas, Integer iInd)
{
    // A width handler overrides all measuring. Its Width starts at 0.
    if (OnMeasureWidth) {
        Integer Width = 0;
        CallOut(this, OnMeasureWidth, this, iInd, Width);
        return Width;
    }
    TItemDescription *ID = GetListItemDescription(iInd);
    // Without a description, the plain string is measured. An index out of range measures as 0.
    if (!ID)
        return iInd >= 0 && iInd < Count() ? MeasureTextWidth(iCanvas, FItems->Strings(iInd)) : 0;
    return GetDescribedItemWidth(iCanvas, *PLister, *GetListDescription(), iInd, *ID);
}

Integer TZorCustomListBox::GetWrapItemHeight(Integer iIndex, Integer iDefHeight)
{
    TListDescription *LD = GetListDescription();
    // The height handler is consulted only when a list description exists. Otherwise the default
    // height is returned.
    if (!LD)
        return iDefHeight;
    if (OnMeasureHeight) {
        Integer Height = iDefHeight;
        CallOut(this, OnMeasureHeight, this, iIndex, Height);
        return Height;
    }
    const TItemDescription *ID = GetItemDescription_ForListDesc(LD, iIndex);
    if (!ID)
        return iDefHeight;
    // Measured in the font the items are painted in.
    Canvas().Font = FFont;
    // The lister's default list font overrides the control font only when that default font has a
    // name.
    if (!PLister->DefListsFont.Name.isEmpty())
        AssignFontRec(Canvas().Font, PLister->DefListsFont);
    return GetDescribedItemHeight(Canvas(), *LD, *ID, iDefHeight);
}

Integer TZorCustomListBox::GetNeedListHeight(TPListDescription pLD, Integer iFromInd)
{
    const Integer Count = this->Count();
    if (iFromInd >= Count)
        return 0;
    iFromInd = std::max(iFromInd, 0);
    // With fixed heights the sum is a product: 10 items from index 4 with rows of 16 give 96. A
    // negative start counts from 0.
    if (!OnMeasureHeight && !(pLD && pLD->IsVariableHeight))
        return (Count - iFromInd) * ItemHeight();
    Integer Sum = 0;
    const Integer Def = ItemHeight();
    // The measuring handler may free this list, or the popup and its owner, cutting it off its lister.
    const QPointer<TZorCustomListBox> Self(this);
    // The loop stops early if the control is destroyed or its description is replaced, so the sum
    // then covers only the rows measured so far.
    for (Integer I = iFromInd; I < Count && Self && GetListDescription() == pLD; ++I)
        Sum += GetWrapItemHeight(I, Def);
    return Sum;
}

TSize TZorCustomListBox::GetListSize(Integer iListWidth, Integer iListHeight, Integer iListMinWidth,
                                     Integer iListMaxWidth, Integer iListMaxHeight, Integer iListAddWidth,
                                     const TRect &iNearRect)
{
    Integer Width = iListWidth;
    Integer Height = iListHeight;
    TListDescription *LD = GetListDescription();
    // The measuring handlers may free this list, or the popup and its owner, cutting it off its lister: nothing of
    // it is read after that.
    const QPointer<TZorCustomListBox> Self(this);
    if (ListAutoSize && LD) {
        ApplyListSizeLimits(*LD, Width, Height, iListMaxHeight, iListMaxWidth, iListMinWidth);
        TCanvas &C = Canvas();
        C.Font = FFont;
        if (!PLister->DefListsFont.Name.isEmpty())
            AssignFontRec(C.Font, PLister->DefListsFont);
        // A width of zero or less means auto: the widest item plus 6.
        if (Width <= 0) {
            Integer Widest = 0;
            for (Integer I = 0; Self && I < Count() && GetListDescription() == LD; ++I)
                Widest = std::max(Widest, GetItemWidth(C, I));
            Width = Widest + 6;
        }
        if (!Self)
            return {Width, Height};
        // In auto-size, room for the extra width and for a vertical scroll bar is always added.
        Width += iListAddWidth + VerticalScrollBarWidth();
        if (Height <= 0 && GetListDescription() == LD)
            Height = GetNeedListHeight(LD, 0) + 2;
        if (!Self || GetListDescription() != LD)
            return {Width, Height};
        // A caption adds one line in the caption font. The width must then hold the widest margin,
        // a square of the text height, the caption text, and 8 more.
        if (!LD->Cap.isEmpty()) {
            C.Font.SetName(LD->CapFontName);
            C.Font.SetHeight(LD->CapFontHeight);
            C.Font.SetStyle(LD->CapFontStyle);
            const Integer TextHeight = C.TextHeight(QStringLiteral("0"));
            Height += TextHeight;
            Integer Marg = 0;
            for (const TItemDescription &ID : LD->ItemDescs)
                Marg = std::max<Integer>(Marg, ID.MargWidth);
            Width = std::max(Width, Marg + TextHeight + C.TextWidth(LD->Cap) + 8);
        }
    }
    // The minimum is applied before the maximum, so a positive maximum wins when the two conflict.
    Width = std::max(Width, iListMinWidth);
    if (iListMaxWidth > 0)
        Width = std::min(Width, iListMaxWidth);
    if (iListMaxHeight > 0) {
        Height = std::min(Height, iListMaxHeight);
    } else if (iListMaxHeight == -2) {
        TRect Work;
        GetWorkAreaOfRect(iNearRect, Work);
        Height = std::min(Height, std::max(Work.Bottom - iNearRect.Bottom, iNearRect.Top - Work.Top));
    }
    return {Width, Height};
}

// ---- Icons ----

void LoadLargerFileIcon(const QString &FileName, Integer Size, HICON &Icon)
{
    // Only sizes above the system icon size are loaded here.
    if (Size <= SystemIconSize)
        return;
    std::unique_ptr<TIcon> Loaded;
    if (!LoadIconFromImageFile(FileName, Loaded, true, Size) || !Loaded || Loaded->Empty())
        return;
    Integer W = 0, H = 0, OldW = 0, OldH = 0;
    GetIconSize(Loaded->Handle(), W, H);
    if (Icon)
        GetIconSize(Icon, OldW, OldH);
    // The current icon is kept unless the loaded one is larger in at least one dimension. With no
    // current icon the old size is 0 x 0, so any non-empty load replaces it.
    if (W <= OldW && H <= OldH)
        return;
    // The handle is copied because Loaded owns its own handle and frees it on return. The old icon
    // is destroyed only after the copy succeeds.
    if (const HICON Copy = CopyIcon(Loaded->Handle())) {
        if (Icon)
            DestroyIcon(Icon);
        Icon = Copy;
    }
}
