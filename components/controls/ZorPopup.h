#pragma once
// Popup lists: the lists of a lister shown as a stack of drop windows, the main list beside an anchor and each
// sub-list beside the item that opened it; opened and closed by hover, clicks and keys, closed when the focus
// leaves them. Deferred work (choosing, closing, stepping back, focusing) is posted to a hidden message object,
// so that it runs after the mouse or key handling in progress.
//
// The popup's host may free it, or the control that owns it, from any of the popup's events: the popup checks
// that it still lives after each of them. Lists it releases are hidden at once and freed later. The drop lists
// and their windows belong to the popup and go with it: a host reads and styles them through the popup
// (GetMainListBox, GetMainDropWin, the senders of the list's events) but never frees one itself; freeing the
// popup is the way to end them from any of their events.
#include "ControlEvents.h"
#include "Graphics.h"
#include "ImgList.h"
#include "WinGeometry.h"
#include "WinMessages.h"
#include "WinTypes.h"
#include "ZorControls_ListBox.h"
#include "ZorPopup_DropWin.h"
#include "zorListDrawLib.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;
class TTMPWC;
class TWindowTimers;
class TZorPopup;

// ---- The kill-focus watch ----

inline constexpr UINT WM_KILLFOCUS = 0x0008;

// A focus change as the watchers see it: hwnd loses the focus to wParam (nullptr when the focus leaves the
// application).
struct TCWPStruct {
    QWidget *hwnd = nullptr;
    UINT message = WM_KILLFOCUS;
    QWidget *wParam = nullptr;
};
using PCWPStruct = const TCWPStruct *;
using TWndHookProc = void (*)(QObject *iObject, PCWPStruct Msg);

struct THookForFocus {
    QPointer<QObject> AObject;
    TWndHookProc Proc = nullptr;
};

// Registers Proc to hear of every focus loss in the application, with AObject; a registered pair is not added
// twice. The newest registration hears first; an object freed meanwhile is skipped.
void AddHookForFocus(QObject *AObject, TWndHookProc Proc);
// Removes the first registration of AObject.
void RemoveHookForFocus(QObject *AObject);

// True while a popup moves the focus to its newest list.
extern bool IsPopupFocusing;

// ---- Popup lists ----

// The messages of the popup to its message object, and the one it posts to its main list's form.
inline constexpr UINT PopupMsg_ChooseAndClose = WM_USER + 1; // wParam: list + 1 (0 or less: none), lParam: item
inline constexpr UINT PopupMsg_CloseAfter = WM_USER + 2;     // wParam: stack position
inline constexpr UINT PopupMsg_FocusNewest = WM_USER + 3;
inline constexpr UINT PopupMsg_Choose = WM_USER + 4; // as ChooseAndClose, the lists stay open
inline constexpr UINT PopupMsg_FocusLost = WM_USER + 5;

// The colour the caption strip of a drop window is keyed out by; no list paints it.
inline constexpr TColor DropWinCaptionKeyColor = 0x00FE01FD;

using TOnListBeforeEnterItem = std::function<void(TZorPopup *iPopup, Integer iListInd, Integer iItemInd)>;
using TBeforeShowPopupForm = std::function<void(TZorPopup *iPopup, Integer iListInd)>;
using TOnKeyDown_MaybeAsAtMainMenu = std::function<void(TZorPopup *iPopup, bool iIsToLeft)>;
using TCheckCloseByKillFocus_Event = std::function<bool(TZorPopup *iPopup)>;
using TOnKeyDialogEvent = std::function<bool(QObject *Sender, TWMKey &Msg)>;

// What entering an item does.
enum TItemChoice { icNothing, icChoose, icOpenSubList, icCloseDeeper };
// E: the item's ItemEnabledState; Split: it opens its sub-list only over its right field; InRight: the mouse
// was there; HasSub: it has a sub-list; Open: that sub-list is open from it.
TItemChoice DecideItemChoice(Integer E, bool Split, bool InRight, bool HasSub, bool Open);

// Gives every item with an accelerator one of its own: a later item whose letter is taken (ignoring case) gets
// the first free character of its text above the space, or none. A character is whole: a letter with its
// combining marks, a pair of surrogates.
void AssignListAccelerators(TListDescription &LD);

// What the popup is doing: the choice it took last and how it came, its last close, the form and list it made
// last, a close asked or on its way, and the locks of its own closing. The popup changes it; its owner and hosts
// read it through State(), and an OnShowList handler cancels the showing through CancelShowing().
struct TZorPopupState {
    // The chosen item: its list's index and its own. From CloseLists until the choice's message runs, as
    // OnListClose sees it, the list's index plus one (0 or less: none); both -2 when the popup is freed.
    Integer ChoosedListIndex = 0;
    Integer ChoosedItemIndex = 0;
    TObject *ChoosedItemObject = nullptr;    // the object of the chosen string item
    bool IsItemChoosedAsContextMenu = false; // the last choice came from the right button or the context-menu key
    bool IsProcessed_PopupClose = false;     // a choice with close has been processed
    DWORD CloseTime = 0;                     // tick count of the last close
    QPointer<QWidget> CreatedWin;            // the form and list made last
    QPointer<QWidget> CreatedList;
    bool IsShowForm_AfterOnShowList = false; // the main list being shown is still wanted after OnShowList
    bool IsInListsClosing = false;           // a close has been asked
    QPointer<QWidget> FCurParentHandle;      // the owner window of the drop window being made
    bool FIsLockClose = false;               // the stack is being cleared: no focus loss closes it
    bool FIsClosePending = false;            // the close message is posted
    bool FAwaitingActivation = false;        // the newest list asked for the activation, none of the lists has it yet
};

class TZorPopup : public QObject, public TListsPopupLink {
public:
    TZorPopup(QWidget *iParent, TPListsDescription iPLister);
    ~TZorPopup() override;

    QWidget *Parent() const { return FParent; }

    // ---- Settings a host sets ----
    TPListsDescription PLister; // not owned: given at creation, cleared by the owner that cuts the popup off
    TColor ListBorderColor = clBlack;
    Integer ListItemHeight = 0; // above 0: one height for every item
    TFontStyles ListFontStyle;
    bool ListRing = false;
    bool ListAutoSize = true;
    Integer ListWidth = 0;
    Integer ListHeight = 0;
    Integer ListMinWidth = 0;
    Integer ListMaxWidth = 0;
    Integer ListMaxHeight = 0;
    Integer ListAddWidth = 0;
    const TCustomImageList *ListImageList = nullptr; // not owned
    TPoint OverCenterPoint; // not (0, 0): the main list is centred on it, and it becomes the list's top-left
    bool ListAlignLeft = true;
    bool IsCanVirtualList = true;
    bool IsCancelDrawBackgroundInDropWin = false;
    // Sent FreeMesNum when the lists close after a choice (then cleared) or the popup is freed.
    QPointer<QObject> HandleOnFree;
    UINT FreeMesNum = 0;
    WPARAM FreeMes_WParam = 0;
    LPARAM FreeMes_LParam = 0;
    QPointer<QWidget> Owner;
    Integer IdForUser = 0;
    uintptr_t UserData = 0;
    QPointer<QWidget> StartOwnerForm; // hosts the main list instead of a drop window
    TPoint StartOwnerPoint;
    bool IsDestroyOldFormsBeforeStartShowLists = true;
    bool IsShowHidden = false;
    bool IsBringWinToTop_OnMouseMove = false;
    bool IsLockAutoClose = false;
    bool IsShow_HourGlass_OnMaybe_LongOperations = false;
    bool IsActivateDropDown = true;
    QPointer<QWidget> HandleSetActive_BeforeClose;

    // ---- Events ----
    TDrawItemEvent OnDrawItem; // drawing, as OnDrawDropWin: may not free the popup
    TNotifyEvent OnListClick;
    TNotifyEvent OnListEnterItem;
    TOnListBeforeEnterItem OnListBeforeEnterItem;
    TEnabledItemEvent OnListEnabledItem;
    TKeyEvent OnListKeyDown;
    TOnKeyDialogEvent OnListKeyDialog;
    TKeyPressEvent OnListKeyPress;
    TKeyEvent OnListKeyUp;
    TMouseEvent OnListMouseDown;
    TMouseMoveEvent OnListMouseMove;
    TMouseEvent OnListMouseUp;
    // They may free the list they measure (the Control they get), the popup or its owner.
    TMeasureItemWidthEvent OnListMeasureWidth;
    TMeasureItemEvent OnListMeasureHeight;
    TOnListDeleteItem OnListDeleteItem;
    TOnListDefaultItem OnListDefaultItem;
    // The lists are asked to close: State().ChoosedListIndex holds the chosen list's index plus one (0 or less:
    // none), ChoosedItemIndex the item.
    TCloseList OnListClose;
    TNotifyEvent OnListSelectItem;
    TItemButtonOnClick OnListMouseOverButton;
    TOnShowList OnShowList;
    TBeforeShowPopupForm BeforeShowPopupForm;
    TOnKeyDown_MaybeAsAtMainMenu OnKeyDown_MaybeAsAtMainMenu;
    TNotifyEvent OnCloseOrFree;
    TKeyEvent OnKeyDown;
    TOnDrawDropWin OnDrawDropWin;
    TCheckCloseByKillFocus_Event CheckCloseByKillFocus; // may refuse a close for a focus loss

    // ---- Run-time state ----
    const TZorPopupState &State() const { return FState; }
    // An OnShowList handler calls it to cancel the showing: ShowPopup then answers False and leaves no list open.
    void CancelShowing() { FState.IsShowForm_AfterOnShowList = false; }

    // ---- Showing ----
    // The main list for the anchor (screen coordinates), below it or beside it; False when OnShowList
    // cancelled.
    bool ShowPopup(const TRect &iNearRect, bool iIsAsSubMenu_InOtherSide, bool iIsEnabled);
    // Shows list ListInd as the newest of the stack; a sub-list names the item PrevItemInd of list PrevListInd
    // that opens it. IsPrepareOnly places it without showing; IsReshow lays the newest list out again.
    bool ShowListForm(const TRect &NearRect, Integer ListInd, Integer PrevListInd, Integer PrevItemInd, bool IsBeside,
                      bool IsPrepareOnly, TRect &BoundRect, bool IsEnabled, bool IsReshow);
    // Shows the newest list's drop window in iBoundRect.
    void ShowPreparedPopup(const TRect &iBoundRect, bool iIsEnabled);
    // After a change in the list iSenderList: closes the lists after it and, when allowed, opens the sub-list of
    // item iItemIndex (its own, or list iDirectOtherListInd below the item).
    void CheckChangeListStack(QObject *iSenderList, Integer iItemIndex, bool iIsCanCreateNewSubList,
                              Integer iDirectOtherListInd);
    // The lists enter item iEnteredItemIndex of Sender: choose it, open or close sub-lists.
    void DoItemChosen(QObject *Sender, Integer iEnteredItemIndex, Word iKey, Integer iMouseX_FromRight);
    void ReduceListSize(TDropList *iList, TPListDescription pLD, bool iIsKeepWidth);
    void ShowAnimationForChoosedItem();

    // ---- Closing ----
    void CloseLists(Integer iChoosedListInd_PlusOne, Integer iChoosedListItemInd, bool iIsImmediate,
                    bool iIsKeepOpenMenu, bool iIsClosingByKillFocuse) override;
    void CloseLists_Immediate();
    void CutListStack(Integer n) override;
    void ClearListsDescriptions(bool iIsTruncArray);
    // Hands the open forms over to the caller, in stack order; the popup forgets them.
    void ClearListStackPointers_AndSaveTo(TWinArr &iWinControls_Arr);
    // The kill-focus watch of the popup.
    void WatchKillFocus(PCWPStruct Msg);

    // ---- Looking up ----
    bool CheckListFormsExists() const;
    bool IsOneOfListsFocused() const;
    TPListDescription GetListDescription(Integer iListInd);
    // iInd below -1: the current item of that open list.
    TPItemDescription GetListItemDescription(Integer iListInd, Integer iInd);
    Integer GetListStackInd_ByHandle(QWidget *iHandle, bool &iIsForm) const;
    void DrawListItem(Integer iListInd, Integer iItemInd);
    TDropList *GetMainListBox() const;
    QWidget *GetMainDropWin() const;
    QWidget *GetMainDropWinHandle() const;
    TTMPWC *MessageWindow() const { return FWin; }

    // ---- The lists' link ----
    void CheckChangeListStack(TDescribedListControl &ListBox, Integer ItemInd, bool IsOpen,
                              Integer OtherListInd) override;
    bool GetIsInListsClosing() const override { return FState.IsInListsClosing; }
    void ReduceListSize(TDescribedListControl &ListBox, TPListDescription pLD, bool KeepWidth) override;
    TListsDescription *PopupLister() override { return PLister; }
    QWidget *GetCurParentHandle() const override { return FState.FCurParentHandle; }
    bool GetIsShowHidden() const override { return IsShowHidden; }
    bool GetIsActivateDropDown() const override { return IsActivateDropDown; }
    bool GetIsLockAutoClose() const override { return IsLockAutoClose; }
    bool GetIsCancelDrawBackgroundInDropWin() const override { return IsCancelDrawBackgroundInDropWin; }
    bool GetIsBringWinToTop_OnMouseMove() const override { return IsBringWinToTop_OnMouseMove; }
    bool IsInFocusing() const override { return IsPopupFocusing; }
    TColor GetListBorderColor() const override { return ListBorderColor; }
    const TCustomImageList *GetListImageList() const override { return ListImageList; }
    void CloseNewestList() override;
    void CloseDeeperList() override;
    void PostFocusNewestList() override;
    void ReselectOpenerItems(Integer iToStackInd) override;
    void BringMainDropWinToTop() override;
    void DrawListItem(TDescribedListControl &ListBox, Integer iListInd, Integer iItemInd) override;
    void SetPopupTimer(UINT iID, UINT iElapse) override;
    void KillPopupTimer(UINT iID) override;
    void DoItemChosen(TDescribedListControl &ListBox, Integer iItemInd, Word iKey, Integer iMouseX_FromRight) override;
    void PopupKeyDown(Word &Key, TShiftState Shift) override;
    void ListMouseMove(TDescribedListControl &ListBox, TShiftState Shift, Integer X, Integer Y) override;
    bool HasKeyDownAsAtMainMenu() const override { return bool(OnKeyDown_MaybeAsAtMainMenu); }
    void KeyDownAsAtMainMenu(bool IsLeft) override;
    bool ListKeyDialog(TDescribedListControl &ListBox, TWMKey &Msg) override;

private:
    friend class TTMPWC;

    TListControls_arr *Stack() const { return PLister ? &PLister->FListStack : nullptr; }
    Integer StackSize() const;
    // The stack position of the entry whose list control is List; -1 none.
    Integer StackPosOfList(const QObject *List) const;
    // The window is an open list's control or form.
    bool IsStackWindow(const QWidget *W) const;
    void CreateListControls(Integer Pos, bool OwnForm);
    // Lays the list of stack position Pos out for its description; False when the list went away meanwhile.
    bool PrepareListControl(Integer Pos, TPListDescription LD, bool IsSetSizes, const TRect &NearRect,
                            const TRect &WorkArea, TSize &Size, Integer &CapHeight);
    TSize CalcListSize(TDropList &L, TPListDescription LD);
    void ReboundListForm(const TListControls &Entry, const TRect &Bound, Integer CapHeight);
    void ReleaseEntry(TListControls &Entry);
    // Hides the form or list at once and frees it later, cut off from the popup.
    void DisposeListWindow(QWidget *W);
    void FocusList(QWidget *List);
    void DetachWin();

    // The message object's work.
    void HandleChoose(UINT Msg, WPARAM WParam, LPARAM LParam);
    void HandleCloseAfter(Integer Pos);
    void HandleFocusNewest();
    void HandleTimer(int Id);

    QPointer<QWidget> FParent;
    TTMPWC *FWin = nullptr;
    TZorPopupState FState;
};

// The hidden object the popup posts its deferred work to; a child of the popup's parent.
class TTMPWC : public QObject {
public:
    TTMPWC(QObject *AParent, TZorPopup *APopup);
    ~TTMPWC() override;
    TWindowTimers &Timers() { return *FTimers; }

    QPointer<TZorPopup> FPopup;

protected:
    bool event(QEvent *e) override;

private:
    TWindowTimers *FTimers;
};
