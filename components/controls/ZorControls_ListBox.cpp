/*
 * Implements a list box that keeps its rows in a TListBoxWindow and talks to it only through
 * messages sent with Perform, which routes them through WndProc. Text requests of a virtual list
 * are answered from OnData; other messages go to input dispatch or else to the window. The window
 * is created on first need by HandleNeeded and rebuilt by RecreateWnd when the style or sorting
 * changes. DestroyWnd saves the strings (or the virtual count), the top index and the item index,
 * and CreateWnd restores them after setting row height, tab stops and column width.
 */
#include "ZorControls_ListBox.h"

#include "SysUtils.h"
#include "SysUtils_Format.h"

#include <algorithm>

bool IsVirtualStyle(TListBoxStyle Style) { return Style == lbVirtual || Style == lbVirtualOwnerDraw; }

TZorCustomListBox::TZorCustomListBox(QWidget *AOwner)
    : QWidget(AOwner), FItems(std::make_unique<TZorListBoxStrings>(this))
{
    // FCanvas, and through it FDrawCanvas and CurCanvas, start on a 1 x 1 surface, so a canvas
    // exists before any paint.
    FSurface = QImage(1, 1, QImage::Format_ARGB32);
    FCanvas = std::make_unique<TCanvas>(&FSurface);
    FDrawCanvas = FCanvas.get();
    CurCanvas = FCanvas.get();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    resize(121, 97);
    FPressSteps = new TPressSteps(this, this);
}

// ReleaseWindow clears the window's callbacks, so a window still held by DefaultHandler's copy
// cannot call back into the destroyed control.
TZorCustomListBox::~TZorCustomListBox() { ReleaseWindow(); }

LRESULT TZorCustomListBox::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Result starts at 0 and is returned after WndProc, so a message nobody answers yields 0.
    TMessage Message{Msg, WParam, LParam, 0};
    WndProc(Message);
    return Message.Result;
}

void TZorCustomListBox::WndProc(TMessage &Message)
{
    // Only virtual lists answer text queries themselves, because their window is created with
    // LBS_NODATA and holds no strings.
    if (IsVirtual() && (Message.Msg == LB_GETTEXT || Message.Msg == LB_GETTEXTLEN))
        AnswerVirtualText(Message);
    else if (!DispatchInput(Message))
        DefaultHandler(Message);
}

void TZorCustomListBox::AnswerVirtualText(TMessage &Message)
{
    const auto Index = Integer(Message.WParam);
    auto *Dest = reinterpret_cast<QString *>(Message.LParam);
    // With Count 5, index 5 gives LB_ERR; LB_GETTEXT also fails without a destination, while
    // LB_GETTEXTLEN needs none.
    if (!OnData || Index < 0 || Index >= Count() || (Message.Msg == LB_GETTEXT && !Dest)) {
        Message.Result = LB_ERR;
        return;
    }
    QString S;
    GetVirtualText(Index, S);
    if (Message.Msg == LB_GETTEXT)
        *Dest = S;
    // Both messages return the length in QString code units.
    Message.Result = S.size();
}

void TZorCustomListBox::DefaultHandler(TMessage &Message)
{
    // WM_SETREDRAW is handled by the widget alone and does not create the window.
    if (Message.Msg == WM_SETREDRAW) {
        setUpdatesEnabled(Message.WParam != 0);
        return;
    }
    // Every other message creates the window first if it does not exist yet.
    HandleNeeded();
    // The window's notifications reach the host, who may free the control inside the call: the window lives
    // on until the call returns, cut off from the control.
    const std::shared_ptr<TListBoxWindow> Window = FWindow;
    Message.Result = Window->DefWindowProc(Message.Msg, Message.WParam, Message.LParam);
}

void TZorCustomListBox::ReleaseWindow()
{
    if (!FWindow)
        return;
    FWindow->OnNotify = nullptr;
    FWindow->OnMeasureItem = nullptr;
    FWindow.reset();
}

void TZorCustomListBox::HandleNeeded()
{
    if (!FWindow)
        CreateWnd();
}

DWORD TZorCustomListBox::CreateParams() const
{
    // Indexed by FScrollBars, which must lie in 0..3: none, horizontal, vertical, both.
    static constexpr DWORD ScrollBits[] = {0, WS_HSCROLL, WS_VSCROLL, WS_HSCROLL | WS_VSCROLL};
    DWORD Style = ScrollBits[FScrollBars] | (IsVirtual() ? LBS_NODATA : LBS_HASSTRINGS) | LBS_NOTIFY;
    // Every style that is neither standard nor variable, the virtual ones included, gets fixed
    // owner draw.
    if (FStyle == lbOwnerDrawVariable)
        Style |= LBS_OWNERDRAWVARIABLE;
    else if (FStyle != lbStandard)
        Style |= LBS_OWNERDRAWFIXED;
    if (FSorted)
        Style |= LBS_SORT;
    if (FMultiSelect)
        Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    if (!FIntegralHeight)
        Style |= LBS_NOINTEGRALHEIGHT;
    if (FColumns != 0)
        Style |= LBS_MULTICOLUMN;
    // The single border is drawn as a sunken client edge, so it takes no border bit.
    if (FTabWidth != 0)
        Style |= LBS_USETABSTOPS;
    return Style;
}

void TZorCustomListBox::CreateWnd()
{
    FWindow = std::make_shared<TListBoxWindow>(CreateParams());
    // The window's notifications come back as the control's own command message.
    FWindow->OnNotify = [this](Word Code) { Perform(CN_COMMAND, MAKEWPARAM(0, Code)); };
    // A new window starts empty; restoring below fills it again.
    FCount = 0;
    // The row height: the system's for the font in the standard style, else the measure record's answer.
    if (FStyle == lbStandard)
        FWindow->DefWindowProc(LB_SETITEMHEIGHT, 0, std::clamp(FFont.Metrics().tmHeight, 1, MaxListBoxItemHeight));
    else
        FWindow->DefWindowProc(LB_SETITEMHEIGHT, 0, std::clamp(FItemHeight, 1, MaxListBoxItemHeight));
    if (FStyle == lbOwnerDrawVariable)
        FWindow->OnMeasureItem = [this](Integer Index) { return MeasuredHeight(Index); };
    ApplyClientSize();
    if (FTabWidth != 0) {
        const Integer Stop = FTabWidth;
        FWindow->DefWindowProc(LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&Stop));
    }
    CalcAndSetColumnWidth();
    // A first creation has nothing saved, so top and item index are not touched.
    if (FOldCount == -1 && !FSaveItems)
        return;
    // A saved count is restored only if the style is still virtual; otherwise it is dropped when
    // FOldCount is reset.
    if (IsVirtual() && FOldCount != -1)
        SetCount(FOldCount);
    if (FSaveItems) {
        FItems->Assign(FSaveItems.get());
        FSaveItems.reset();
    }
    SetTopIndex(FSaveTopIndex);
    SetItemIndex(FSaveItemIndex);
    FOldCount = -1;
}

void TZorCustomListBox::DestroyWnd()
{
    // What the window holds decides what is kept: a style change has already stored the new style.
    const Integer WindowCount = FItems->Count();
    if (WindowCount > 0) {
        // A no-data window keeps only its count; any other window has its strings copied into
        // FSaveItems.
        if (FWindow->IsNoData())
            FOldCount = WindowCount;
        else {
            FSaveItems = std::make_unique<TStringList>();
            FSaveItems->Assign(FItems.get());
        }
    }
    // Top and item index are saved even for an empty list.
    FSaveTopIndex = TopIndex();
    FSaveItemIndex = ItemIndex();
    ReleaseWindow();
}

void TZorCustomListBox::RecreateWnd()
{
    // Without a window nothing is rebuilt; the next HandleNeeded creates one with the current
    // settings.
    if (!FWindow)
        return;
    DestroyWnd();
    CreateWnd();
}

void TZorCustomListBox::SetStyle(TListBoxStyle Value)
{
    if (Value == FStyle)
        return;
    // A no-data window can neither hold nor sort strings, so both are dropped before the switch.
    if (IsVirtualStyle(Value)) {
        FItems->Clear();
        FSorted = false;
    }
    FStyle = Value;
    RecreateWnd();
}

void TZorCustomListBox::SetSorted(bool Value)
{
    // Virtual lists cannot be sorted.
    if (IsVirtual() || Value == FSorted)
        return;
    FSorted = Value;
    RecreateWnd();
}

void TZorCustomListBox::SetItemsW(const TStrings *Value)
{
    // Assigning strings leaves a virtual style for its non-virtual counterpart, so the window can
    // hold them.
    if (FStyle == lbVirtual)
        SetStyle(lbStandard);
    else if (FStyle == lbVirtualOwnerDraw)
        SetStyle(lbOwnerDrawFixed);
    FItems->Assign(Value);
}

Integer TZorCustomListBox::Count() const { return IsVirtual() ? FCount : FItems->Count(); }

void TZorCustomListBox::SetCount(Integer Value)
{
    if (!IsVirtual())
        throw Exception(Format(QStringLiteral("Listbox (%s) style must be virtual in order to set Count"), Name()));
    // Sent through Perform, which creates the window if needed; FCount changes only when the
    // window accepts the count.
    const LRESULT Result = Perform(LB_SETCOUNT, WPARAM(Value));
    if (Result == LB_ERR || Result == LB_ERRSPACE)
        throw Exception(Format(QStringLiteral("Error setting %s.Count"), Name()));
    FCount = Value;
}

// With multi-select the caret row, otherwise the single selection.
Integer TZorCustomListBox::ItemIndex() { return Integer(Perform(FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL)); }

void TZorCustomListBox::SetItemIndex(Integer Value)
{
    // No message is sent when the index is already Value.
    if (ItemIndex() != Value)
        Perform(FMultiSelect ? LB_SETCARETINDEX : LB_SETCURSEL, WPARAM(Value));
}

LPARAM TZorCustomListBox::ReadItemData_Inner(Integer Index) { return ReadItemData(Index); }

void TZorCustomListBox::WriteItemData_Inner(Integer Index, LPARAM AData) { WriteItemData(Index, AData); }

LPARAM TZorCustomListBox::ReadItemData(Integer Index) { return Perform(LB_GETITEMDATA, WPARAM(Index)); }

void TZorCustomListBox::WriteItemData(Integer Index, LPARAM AData) { Perform(LB_SETITEMDATA, WPARAM(Index), AData); }

void TZorCustomListBox::ResetAllItems()
{
    // A virtual list is not reset here; its rows come from its count.
    if (!IsVirtual())
        Perform(LB_RESETCONTENT);
}

void TZorCustomListBox::DeleteItemString(Integer Index)
{
    // LB_DELETESTRING answers with the number of rows left.
    const LRESULT Left = Perform(LB_DELETESTRING, WPARAM(Index));
    // A virtual list's count follows its window, so a recreated window gets the right count.
    if (IsVirtual() && Left != LB_ERR)
        FCount = Integer(Left);
}

void TZorCustomListBox::GetVirtualText(Integer Index, QString &S) { CallOut(this, OnData, this, Index, S); }

TObject *TZorCustomListBox::GetVirtualObject(Integer Index)
{
    TObject *Result = nullptr;
    CallOut(this, OnDataObject, this, Index, Result);
    return Result;
}

Integer TZorCustomListBox::FindVirtualText(const QString &S)
{
    Integer Found = -1;
    // Without OnDataFind the search finds nothing, -1.
    CallOut(this, [&] { Found = OnDataFind ? OnDataFind(this, S) : -1; });
    return Found;
}

// repaint paints at once instead of scheduling a paint.
void TZorCustomListBox::Refresh() { repaint(); }
