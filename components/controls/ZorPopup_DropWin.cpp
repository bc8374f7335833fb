/*
 * Paints and runs the windows of a popup's drop lists. PaintDropWinFrame draws the border and an
 * optional caption tab onto a canvas, and TDropWin uses that same image both to paint itself and
 * to cut its window region. Drop windows and drop lists pass their keys, mouse and focus changes
 * to the popup link (FWPopup, FPopup). Each call that may free the popup or the window runs
 * through CallOut or CallOutInEvent, and a false answer ends the handler without touching the
 * object again. The lists also close when the application stays deactivated.
 */
#include "ZorPopup_DropWin.h"

#include "zorControlsLib.h"

#include "WinKeys.h"
#include "ZorSep.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_Colors.h"

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QPointer>

#include <algorithm>

namespace {
// F1 to F10 have consecutive virtual-key codes, so F10 is F1 plus 9; with Shift alone it acts as
// the context-menu key in PopupKeyDown.
constexpr Integer VK_F10 = VK_F1 + 9;
}

// ---- The frame ----

void ApplyCapFont(TFont &Font, const TListDescription &LD)
{
    // The caption tab's text uses the list description's own caption font, not the canvas font.
    Font.SetName(LD.CapFontName);
    Font.SetHeight(LD.CapFontHeight);
    Font.SetStyle(LD.CapFontStyle);
    Font.SetColor(LD.CapFontColor);
}

// The whole canvas starts in the border colour, so any pixel not painted over later stays as the
// frame.
void PaintDropWinFrame(TCanvas &Canvas, const TDropWinFrame &Frame)
{
    const Integer Width = Canvas.Image().width();
    const Integer Height = Canvas.Image().height();
    Canvas.Pen.Style = psSolid;
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = Frame.BorderColor;
    Canvas.FillRect({0, 0, Width, Height});

    // A caption is drawn only when the window has a list description and its caption text is not
    // empty.
    const bool HasCap = Frame.LD && !Frame.LD->Cap.isEmpty();
    // With no transparent colour the caption strip is cleared to white, and WindowRegion then cuts
    // nothing by colour.
    const TColor Clear = Frame.TransparentColor == clNone ? clWhite : Frame.TransparentColor;
    Integer h = 0;
    Integer w = 0;
    if (HasCap) {
        const TListDescription &LD = *Frame.LD;
        ApplyCapFont(Canvas.Font, LD);
        h = Canvas.TextHeight(QStringLiteral("0")) + 1;
        Canvas.Brush.Color = Clear;
        Canvas.FillRect({0, 0, Width, h});
        // w is where the caption text starts, right-aligned with 3 pixels of margin. For example,
        // Width 200, a text height of 15 and a caption-plus-space width of 60 give h = 16 and w =
        // 137. The tab's slanted left edge then runs from x = 119 at the bottom to x = 134 at the
        // top.
        w = Width - Canvas.TextWidth(LD.Cap + QLatin1Char(' ')) - 3;
        Canvas.Brush.Color = LD.CapBrushColor;
        Canvas.Pen.Color = LD.CapBrushColor;
        Canvas.Polygon({{w - h - 2, h - 1}, {w - 3, 0}, {Width - 1, 0}, {Width - 1, h - 1}});
        Canvas.Pen.Color = Frame.BorderColor;
        Canvas.Polyline({{0, h - 1}, {w - h - 2, h - 1}, {w - 3, 0}, {Width - 1, 0}, {Width - 1, h}});
    }
    if (Frame.IsPaintBorder) {
        // With a caption the outline is traced only down to the caption strip's height h; without
        // one it spans the whole window.
        const Integer b = HasCap ? h : Height;
        Canvas.Pen.Color = Frame.BorderColor;
        // The outline cuts each corner by 2 pixels, which matches the rounded region.
        Canvas.Polyline({{2, 0},
                         {Width - 3, 0},
                         {Width - 1, 2},
                         {Width - 1, b - 3},
                         {Width - 3, b - 1},
                         {2, b - 1},
                         {0, b - 3},
                         {0, 2},
                         {2, 0}});
    }
    if (HasCap) {
        const TListDescription &LD = *Frame.LD;
        Canvas.Brush.Color = LD.CapBrushColor;
        Canvas.TextOut(w, 1, LD.Cap);
        const TColor Average = AverageColors(LD.CapBrushColor, Frame.BorderColor);
        const TColor Mix = MixColors(LD.CapBrushColor, Frame.BorderColor, 2, 1);
        // Clears the tab's outer corners to the clear colour and sets single pixels on the slant's
        // ends. These use the average and a 2-to-1 mix of the caption and border colours, which
        // smooths the diagonal.
        for (const TPoint P : {TPoint{Width - 1, 0}, TPoint{0, h - 1}, TPoint{1, h - 1}, TPoint{0, h}})
            Canvas.SetPixel(P.X, P.Y, Clear);
        Canvas.SetPixel(Width - 2, 1, Frame.BorderColor);
        Canvas.SetPixel(1, h, Frame.BorderColor);
        Canvas.SetPixel(w - 3, 0, Average);
        Canvas.SetPixel(w - h - 2, h - 2, Average);
        Canvas.SetPixel(w - 3, 1, Mix);
        Canvas.SetPixel(w - h - 2, h - 1, Mix);
        Canvas.SetPixel(Width - 2, h, LD.CapBrushColor);
    }
}

// ---- The drop window ----

namespace {

// How long a deactivation of the application may last before it counts.
constexpr int DeactivationSettleMs = 250;

} // namespace

// The owner window is the popup's current parent handle when it has one, otherwise AOwner. The
// window is a frameless tool window kept on top.
TDropWin::TDropWin(QWidget *AOwner, TListsPopupLink *iWPopup, Integer iListInd)
    : QWidget(iWPopup && iWPopup->GetCurParentHandle() ? iWPopup->GetCurParentHandle() : AOwner,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ListInd(iListInd), FWPopup(iWPopup), FPressSteps(new TPressSteps(this, this))
{
    setFocusPolicy(Qt::StrongFocus);
    // A window manager may take the activation from every window for a moment when it moves it from one of
    // the popup's windows to another: the lists close only when no window of the application took it back.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState State) {
        // Each time the application leaves the active state, the check runs once after
        // DeactivationSettleMs. The timer is tied to this window, so it does not fire if the
        // window is freed first.
        if (State != Qt::ApplicationActive)
            QTimer::singleShot(DeactivationSettleMs, this, [this] {
                if (!QApplication::activeWindow())
                    AppDeactivated();
            });
    });
}

// The region is derived from the transparent colour, so it is rebuilt and the window repainted.
void TDropWin::SetTransparentColor(TColor Value)
{
    FTransparentColor = Value;
    ApplyRegion();
    update();
}

// Collects what PaintDropWinFrame needs. Without a popup the frame keeps its default border colour
// and has no caption.
TDropWinFrame TDropWin::Frame()
{
    TDropWinFrame F;
    F.TransparentColor = FTransparentColor;
    F.IsPaintBorder = IsPaintBorder;
    if (FWPopup) {
        F.BorderColor = FWPopup->GetListBorderColor();
        if (TListsDescription *L = FWPopup->PopupLister())
            F.LD = L->ListAt(ListInd);
    }
    return F;
}

// The base shape is a rectangle rounded with radius 4, one pixel larger than the window. With a
// transparent colour set, the frame is painted off-screen, and the shape is intersected with a
// mask built from that colour's pixels. An empty window gets only the rounded shape.
QRegion TDropWin::WindowRegion()
{
    QRegion R = RoundRectRegion(0, 0, width() + 1, height() + 1, 4, 4);
    if (FTransparentColor == clNone || width() <= 0 || height() <= 0)
        return R;
    QImage Image(width(), height(), QImage::Format_ARGB32);
    TCanvas Canvas(&Image);
    PaintDropWinFrame(Canvas, Frame());
    const QImage Mask = Image.createMaskFromColor(TCanvas::OpaquePixel(FTransparentColor), Qt::MaskInColor);
    return R.intersected(QRegion(QBitmap::fromImage(Mask)));
}

void TDropWin::ShowFormInBounds(Integer iLeft, Integer iTop, Integer iWidth, Integer iHeight)
{
    // The window is hidden before the region and geometry change, then shown again in its new
    // place.
    hide();
    ApplyRegion();
    // The bounds are the window's own, so it is placed with or without a popup.
    setGeometry(iLeft, iTop, iWidth, iHeight);
    const bool IsShowHidden = FWPopup && FWPopup->GetIsShowHidden();
    // Without a popup, or when the popup does not ask for activation, the window is shown without
    // taking the activation.
    setAttribute(Qt::WA_ShowWithoutActivating, !(FWPopup && FWPopup->GetIsActivateDropDown()));
    // With IsShowHidden the window is placed and sized but left hidden.
    if (!IsShowHidden) {
        show();
        raise();
    }
}

void TDropWin::AppDeactivated()
{
    // A locked auto-close or a down form being shown keeps the lists open across the deactivation.
    if (!FWPopup || FWPopup->GetIsLockAutoClose())
        return;
    const TListsDescription *L = FWPopup->PopupLister();
    if (L && L->IsInDownFormShowing)
        return;
    // Closes with no chosen list or item (-1, -1), not immediately, not keeping the menu open, and
    // not counted as a close by kill-focus.
    FWPopup->CloseLists(-1, -1, false, false, false);
}

void TDropWin::paintEvent(QPaintEvent *)
{
    // With the background cancelled, nothing at all is painted here, including the host's
    // OnDrawDropWin.
    if (FWPopup && FWPopup->GetIsCancelDrawBackgroundInDropWin())
        return;
    QImage Image(width(), height(), QImage::Format_ARGB32);
    TCanvas Canvas(&Image);
    PaintDropWinFrame(Canvas, Frame());
    // The host draws over the painted frame. The image reaches the screen only when CallOut
    // reports that the window survived the handler.
    if (CallOut(this, FOnDrawDropWin, this, Canvas))
        QPainter(this).drawImage(0, 0, Image);
}

void TDropWin::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    ApplyRegion();
}

void TDropWin::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    // A focus arriving from outside the popup's own focusing is sent on to the newest list through
    // a posted message.
    if (FWPopup && !FWPopup->IsInFocusing())
        FWPopup->PostFocusNewestList();
}

void TDropWin::keyPressEvent(QKeyEvent *e)
{
    auto Key = Word(QtKeyToVirtualKey(e->key(), e->modifiers()));
    // Keys with no virtual-key equivalent (code 0) are ignored.
    if (Key != 0)
        CallOutInEvent(e, this, [&] { KeyDown(Key, KeyShiftState(e->modifiers())); });
}

void TDropWin::mousePressEvent(QMouseEvent *e)
{
    // The press is accepted even when there is no handler, so it never reaches a parent widget.
    e->accept();
    TMouseButton Button;
    if (!OnMouseDown || !MouseButtonOf(*e, Button))
        return;
    const TShiftState Shift = MouseShiftState(*e);
    const QPoint P = e->position().toPoint();
    FPressSteps->Run(*e, [this, Button, Shift, P] { CallOut(this, OnMouseDown, this, Button, Shift, P.x(), P.y()); });
}

// Control's key presses then pass through eventFilter before the control sees them.
void TDropWin::SetKeyPreview(QWidget *Control) { Control->installEventFilter(this); }

bool TDropWin::eventFilter(QObject *Watched, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, e);
    auto *K = static_cast<QKeyEvent *>(e);
    auto Key = Word(QtKeyToVirtualKey(K->key(), K->modifiers()));
    if (Key == 0)
        return false;
    // The control watched is the window's: when the key freed the window, it is gone too.
    if (!CallOutInEvent(e, this, [&] { KeyDown(Key, KeyShiftState(K->modifiers())); }))
        return true;
    // The key is consumed when KeyDown zeroed it; otherwise the watched control handles it.
    return Key == 0;
}

void TDropWin::KeyDown(Word &Key, TShiftState Shift)
{
    // The popup tells its host of the key, which may free the popup and this window with it.
    if (FWPopup && CallOut(this, [&] { FWPopup->PopupKeyDown(Key, Shift); }) && FWPopup && Key == VK_ESCAPE)
        FWPopup->CloseNewestList();
}

// ---- The drop list ----

TDropList::TDropList(QWidget *AOwner) : TZorListBox(AOwner) { IsUseTempBitmap = true; }

QRegion TDropList::WindowRegion() const
{
    // With IsLockRoundCorners an empty region is used instead of the radius-2 rounded shape.
    return IsLockRoundCorners ? QRegion() : RoundRectRegion(0, 0, width() + 1, height() + 1, 2, 2);
}

void TDropList::CreateWnd()
{
    TZorListBox::CreateWnd();
    ApplyRegion();
}

void TDropList::resizeEvent(QResizeEvent *e)
{
    TZorListBox::resizeEvent(e);
    ApplyRegion();
}

void TDropList::WndProc(TMessage &Message)
{
    TZorListBox::WndProc(Message);
    // The hover follows the items the wheel scrolled under the cursor.
    if (Message.Msg == WM_MOUSEWHEEL)
        SimulateMouseMove(this, false);
}

bool TDropList::event(QEvent *e)
{
    // The keys a dialog would take for itself reach the popup's dialog-key handler first.
    if (e->type() == QEvent::KeyPress && FPopup) {
        auto *K = static_cast<QKeyEvent *>(e);
        switch (K->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: {
            TWMKey Msg{Word(QtKeyToVirtualKey(K->key(), K->modifiers())), LPARAM(KeyShiftState(K->modifiers()))};
            bool Taken = false;
            // The key is consumed when the popup took it or when the list was freed; otherwise the
            // list box handles it as usual.
            if (!CallOutInEvent(e, this, [&] { Taken = FPopup->ListKeyDialog(*this, Msg); }) || Taken) {
                K->accept();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return TZorListBox::event(e);
}

void TDropList::focusInEvent(QFocusEvent *e)
{
    TZorListBox::focusInEvent(e);
    if (FPopup && !FPopup->IsInFocusing())
        FPopup->PostFocusNewestList();
}

Integer TDropList::GetStackInd()
{
    // -1 when the list is not linked to a popup or has no lister.
    if (!FPopup || !PLister)
        return -1;
    bool IsForm = false;
    return FindListStackIndByHandle(PLister->FListStack, this, IsForm);
}

void TDropList::DrawListItem(Integer iListInd, Integer iItemInd)
{
    if (FPopup)
        FPopup->DrawListItem(*this, iListInd, iItemInd);
}

void TDropList::PaintItem(Integer Index, const TRect &Rect, TOwnerDrawState State)
{
    TRect R = Rect;
    const TCustomImageList *Images = FPopup ? FPopup->GetListImageList() : nullptr;
    // The image shown for an item has the item's own index. Items past the image count get no
    // image, and drawn images push the text right by the image width.
    if (Images && Index >= 0 && Index < Images->Count()) {
        ImageList_DrawEx(Images, Index, ListCanvas(), R.Left, R.Top, 0, 0, clNone, clNone, ILD_TRANSPARENT);
        R.Left += Images->Width();
    }
    TZorListBox::PaintItem(Index, R, State);
}

bool TDropList::OpenRightMouseList(Integer iItemInd)
{
    // False when there is no item, no description, or no right-mouse list. Otherwise the popup
    // opens that list below the item; callers hold a popup.
    const TItemDescription *ID = iItemInd >= 0 ? GetListItemDescription(iItemInd) : nullptr;
    if (!ID || ID->RightMouseListInd < 0)
        return false;
    FPopup->CheckChangeListStack(*this, iItemInd, true, ID->RightMouseListInd);
    return true;
}

void TDropList::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    bool IsRightListOpened = false;
    // The popup's stack changes reach its host, which may free the popup (this list lives on) or the list.
    const auto ChangeStack = [&] {
        Integer i = ItemAtPos({X, Y}, true);
        if (Button == mbRight) {
            IsRightListOpened = OpenRightMouseList(i);
        } else if (Button == mbLeft) {
            const TItemDescription *ID = i >= 0 ? GetListItemDescription(i) : nullptr;
            // A nonzero enabled state counts as not enterable, so pressing a disabled item acts
            // like pressing empty space: the lists after this one close.
            if (!ID || ItemEnabledState(*ID) != 0)
                i = -1;
            if (i < 0)
                FPopup->CheckChangeListStack(*this, -1, false, -1);
        }
    };
    if (FPopup && !CallOut(this, ChangeStack))
        return;
    TZorListBox::MouseDown(Button, Shift, X, Y);
    // Set after the list box, which forgets the skip on every press.
    if (IsRightListOpened)
        IsSkipLeftMouseUp = true;
}

void TDropList::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    // Mouse-move messages that do not change the position are dropped before the popup sees them.
    if (!CheckReallyWasMoving(X, Y))
        return;
    if (FPopup && !CallOut(this, [&] { FPopup->ListMouseMove(*this, Shift, X, Y); }))
        return;
    TZorListBox::MouseMove(Shift, X, Y);
}

void TDropList::AfterMouseMove(Integer iItemIndex, TPItemDescription pID, Integer X, Integer /*Y*/)
{
    if (!FPopup || !PLister)
        return;
    TListsDescription &L = *PLister;
    const TListItemStyle *Style = pID ? L.ItemStyle(*pID) : nullptr;
    const bool OverRight =
        Style && Style->OtherList_IsOpen_ByClickOrMove_OnRightField && X >= ClientWidth() - L.RightFieldWidth(*pID);
    // The hover is stored in the lister, so the timers restart only on a new item, a new list, or
    // crossing into or out of the right field. Moving within the same item and field leaves a
    // running timer alone.
    if (iItemIndex >= 0 && pID &&
        (iItemIndex != L.MouseMove_ItemIndex || ListInd != L.MouseMove_ListInd ||
         OverRight != L.MouseMove_IsRightField)) {
        L.MouseMove_ItemIndex = iItemIndex;
        L.MouseMove_ListInd = ListInd;
        L.MouseMove_IsRightField = OverRight;
        if (ItemEnabledState(*pID) == 0) {
            // Only one of the two timers runs at a time. An enabled item starts opening its
            // sub-list or closing deeper lists after DropTimer_Pause.
            FPopup->KillPopupTimer(DropTimer_OpenSubList);
            FPopup->KillPopupTimer(DropTimer_CloseDeeper);
            // An item without a style behaves as a plain menu item: its sub-list opens on hovering.
            const bool Opens = !Style || OverRight || !Style->OtherList_IsOpen_ByClickOrMove_OnRightField;
            FPopup->SetPopupTimer(Opens ? DropTimer_OpenSubList : DropTimer_CloseDeeper, DropTimer_Pause);
        }
    }
    // The opener items selected again tell the host, which may free the popup or this list.
    if (CallOut(this, [this] { FPopup->ReselectOpenerItems(GetStackInd() - 1); }) && FPopup &&
        FPopup->GetIsBringWinToTop_OnMouseMove())
        FPopup->BringMainDropWinToTop();
}

void TDropList::StepSideways(bool IsLeft, TShiftState Shift)
{
    const bool HasMenuBar = FPopup->HasKeyDownAsAtMainMenu();
    // When a main-menu handler exists, Alt, Ctrl or Shift with an arrow key always goes to the
    // main menu.
    if (HasMenuBar && (Shift & (ssAlt | ssCtrl | ssShift))) {
        FPopup->KeyDownAsAtMainMenu(IsLeft);
        return;
    }
    // Item buttons take the arrow first, moving the button focus across the current item.
    if (PLister && MoveItemButtonFocus(ItemIndex(), !IsLeft))
        return;
    const bool IsMain = GetStackInd() == 0;
    if (IsLeft) {
        if (IsMain && HasMenuBar)
            FPopup->KeyDownAsAtMainMenu(true);
        else
            FPopup->CloseDeeperList();
        return;
    }
    const Integer Item = ItemIndex();
    const bool HasSubList = PLister && PLister->GetOtherListInd_MaybeAddList(ListInd, Item) >= 0;
    // Right on a main list item without a sub-list steps to the next main menu; any other item
    // opens its sub-list.
    if (IsMain && HasMenuBar && !HasSubList)
        FPopup->KeyDownAsAtMainMenu(false);
    else
        FPopup->CheckChangeListStack(*this, Item, true, -1);
}

void TDropList::KeyDown(Word &Key, TShiftState Shift)
{
    // The popup's keys reach its host, which may free the popup (this list lives on, cut off from it) or the list.
    if (FPopup && !CallOut(this, [&] { PopupKeyDown(Key, Shift); }))
        return;
    TZorListBox::KeyDown(Key, Shift);
}

void TDropList::PopupKeyDown(Word &Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE) {
        TListDescription *LD = GetListDescription();
        // A quick-search filter sees Escape first and may use it up by zeroing Key. The lists then
        // stay open, and a freed list ends the handling.
        if (LD && LD->OnQuickSearchFilter && !CallOut(this, [&] { QuickSearchKey(LD, Shift, Key); }))
            return;
        if (Key != 0 && FPopup) {
            FPopup->CloseNewestList();
            Key = 0;
        }
    } else if (Key == VK_LEFT || Key == VK_RIGHT) {
        const bool IsLeft = Key == VK_LEFT;
        Key = 0;
        StepSideways(IsLeft, Shift);
    } else if (Key == VK_APPS || (Key == VK_F10 && (Shift & (ssShift | ssAlt | ssCtrl)) == ssShift)) {
        Key = 0;
        const Integer Item = ItemIndex();
        bool Opened = false;
        // An opened right-mouse list is the whole answer. A freed list or a lost popup ends the
        // handling too.
        if (!CallOut(this, [&] { Opened = OpenRightMouseList(Item); }) || Opened || !FPopup)
            return;
        const TListDescription *LD = GetListDescription();
        const TItemDescription *ID = Item >= 0 ? GetListItemDescription(Item) : nullptr;
        // Otherwise, in a list marked for context menus on all items, an enabled item is chosen as
        // if released with the right button.
        if (ID && LD && LD->IsContextMenuOnAllItems && ItemEnabledState(*ID) == 0) {
            FPopup->DoItemChosen(*this, Item, ItemButtonEntry_RightUp, 0);
        }
    }
}
