#pragma once
// Owner-drawn lists described completely in records: one description (the "lister") drives a list box and a
// stack of popup lists with submenus alike. A lister holds lists, a list holds items; an item may name another
// list as its sub-list, carry marks, an icon, a left and a right text (optionally colour-text mark-up) and a row
// of small item buttons, each of which can open a list of its own.
//
// Everything here is a plain value owned by whoever fills it. Indexes between the records (sub-lists, styles,
// button sets) are checked wherever they are followed: an index that names nothing counts as "none". Icon
// handles are ids in the table of live icons and are freed only by DestroyListerIcons.
#include "Classes.h"
#include "ControlEvents.h"
#include "Graphics.h"
#include "ImgList.h"
#include "WinGeometry.h"
#include "WinIcons.h"
#include "WinMessages.h"
#include "WinTypes.h"
#include "zorDrawPlug.h"
#include "zorUtilsLib_FontRec.h"
#include "zorUtilsLib_TextDevice.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

class TZorPopup;
class TDescribedListControl;
class TListsPopupLink;

// A set of the values of a small enumeration, stored in the bits of Storage.
template <typename E, typename Storage>
class TEnumSet {
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> values)
    {
        for (E v : values)
            Include(v);
    }
    constexpr bool Contains(E v) const { return FBits & Mask(v); }
    constexpr TEnumSet &Include(E v)
    {
        FBits |= Mask(v);
        return *this;
    }
    constexpr TEnumSet &Exclude(E v)
    {
        FBits &= Storage(~Mask(v));
        return *this;
    }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr Storage Bits() const { return FBits; }
    friend constexpr bool operator==(TEnumSet, TEnumSet) = default;

private:
    static constexpr Storage Mask(E v) { return Storage(Storage(1) << unsigned(v)); }
    Storage FBits = 0;
};

// ---- Enumerations and sets ----

enum TMarkType {
    mtTriangle,
    mtCheck,
    mtBall,
    mtEmptyBall,
    mtRoundQuad,
    mtRoundQuadEmpty,
    mtSmallCross,
    mtDownButtonForCheck,
    mtDownButtonForBut,
    mtCheckAbove
};
using TMarkTypes = TEnumSet<TMarkType, uint16_t>;

enum TDrawFocusType { dftDefault, dftOnlyIfFocusOrChildDropWin, dftDirectlyShow };

// The item flags by bit number.
enum TItemFlag {
    ifGroup,               // the height uses the list's group height settings
    ifMiddleLine,          // a horizontal line through the item's vertical middle
    ifDottedLines,         // the middle line and the underline are dotted
    ifLeftAccel,           // "&" in the left text marks an accelerator
    ifRightAccel,          // the same for the right text
    ifHotDelete,           // the Delete key may delete the item
    ifLeftLine,            // a vertical line at the item's left edge
    ifLeftWrap,            // the left text is word-wrapped
    ifRightWrap,           // the right text is word-wrapped
    ifMargJoint,           // a joint of separator pixels at the margin's top right corner
    ifTopSeparator,        // a separator line along the top edge
    ifUnderline,           // an underline along the bottom edge
    ifImageEnabled,        // the icon is drawn normally, else greyed
    ifSubListByRightField, // choosing acts on the item; its sub-list opens only over its right field
    ifColorText,           // both texts are colour-text mark-up
    ifKeepOpen,            // choosing the item does not close the popup
    ifDisabled,            // the item is disabled
    ifDisabledButButtons,  // disabled, but its item buttons stay usable
    ifRightAfterLeft,      // the right text follows the left text on its line
    ifRightBelow           // the right text stands below the left text
};
using TItemFlags = TEnumSet<TItemFlag, uint32_t>;

// The state of an owner-drawn item.
enum TOwnerDrawStateItem {
    odSelected,
    odGrayed,
    odDisabled,
    odChecked,
    odFocused,
    odDefault,
    odHotLight,
    odInactive,
    odNoAccel,
    odNoFocusRect,
    odReserved1,
    odReserved2,
    odComboBoxEdit
};
using TOwnerDrawState = TEnumSet<TOwnerDrawStateItem, uint16_t>;

using TFontName = QString;

// Sub-list markers of FOtherListInd.
inline constexpr int16_t OtherList_None = -1;
inline constexpr int16_t OtherList_IfExists = 32766; // made on demand when OnCheckExists_OtherList agrees
inline constexpr int16_t OtherList_OnDemand = 32767; // made on demand
// A list index must stay below the markers to be stored in an item.
inline constexpr Integer MaxListsCount = OtherList_IfExists;

struct TItemDescription;
struct TListDescription;
struct TListsDescription;
using TPItemDescription = TItemDescription *;
using TPListDescription = TListDescription *;
using TPListsDescription = TListsDescription *;
using TItemDescriptions = std::vector<TItemDescription>;

// ---- Events (controls are widgets, owners and senders objects) ----

using TDrawItemEvent = std::function<void(QWidget *Control, Integer Index, TRect Rect, TOwnerDrawState State)>;
using TItemButtonOnClick =
    std::function<void(QWidget *iListControl, Integer iListInd, Integer iItemInd, Integer iButtonInd)>;
using TOnListDeleteItem =
    std::function<void(QWidget *iListControl, Integer iListInd, Integer iItemInd, bool &iIsCanDelete)>;
using TOnQuickSearchFilter =
    std::function<bool(QObject *Sender, TPListDescription pLD, const TItemDescriptions &iOriginalItems,
                       const QString &iQuickSearchText, const QString &iChar)>;
using TMeasureItemWidthEvent = std::function<void(QWidget *Control, Integer Index, Integer &iWidth)>;
using TOnListDefaultItem = std::function<void(QObject *Sender, Integer &DefaultItemIndex)>;
using TCloseList = std::function<void(QObject *Sender)>;
using TOnShowList = std::function<void(QObject *Sender)>;
using TOnCreateSelfForm = std::function<void(QObject *Sender, Integer iListInd, QObject *iOwner, QWidget *&iControl)>;
using TOnGetItemTextWidth = std::function<bool(TCanvas &iCanvas, Integer iIndex, TPItemDescription pID,
                                               Integer &iLeftWidth, Integer &iRightWidth)>;
using TOnDrawItemText =
    std::function<void(QWidget *iListControl, TCanvas &iCanvas, Integer Index, TRect ARect, TOwnerDrawState State,
                       TPItemDescription pID, TColor iBackColor, bool &iIsDoDefaultDrawText)>;
using TOnCheckExists_OtherList = std::function<bool(TListsDescription &iLister, Integer iListInd, Integer iItemInd)>;
using TOnShowDynamicList =
    std::function<void(TListsDescription &iLister, Integer iListInd, Integer iPrevListInd, Integer iPrevList_ItemInd)>;

// ---- Records ----

// One item. A value-initialised item is the template item (DefItemDescription).
struct TItemDescription {
    int16_t FOtherListInd = OtherList_None; // sub-list in Lists, or a marker above
    TItemFlags Flags{ifLeftWrap, ifRightWrap, ifImageEnabled};
    Integer StyleInd = 0; // into the lister's Styles; outside it: no style
    QString LeftT;
    QString RightT;
    QString Hint;
    int16_t ListItemHeight = 0; // 0: computed
    TColor BackColor = clWhite;
    TColor UnderlineColor = clDefault; // clDefault: SepColor
    TColor MargColor = clSilver;
    TGlassRec MargFocusColors{clNone, clNone, clNone, clNone}; // clNone first: the list's FocusedMargColors
    TColor SepColor = clGray;
    TColor CheckColor = clBlack;
    TColor CheckColorFocus = clDefault;
    TColor BallColor = clBlack;
    TColor BallColorLight = clBlack;
    TColor BallColorDark = clBlack;
    int16_t MargWidth = 22;
    int16_t InMargLeftStart = 3;
    int16_t MarkWidth = 11;
    int16_t TextMargLeft = 4;
    int16_t SpaceBetweenLeftRightTexts = 8;
    int16_t TextMargRight = 4;
    int16_t OtherMargRight = 0; // the right field with the sub-list arrow
    TColor FontLeftColor = clBlack;
    TColor FontRightColor = clBlack;
    TFontStyles FontLeftStyle;
    TFontStyles FontRightStyle;
    Byte FontLeftSize = 0; // 0: the list font's size
    Byte FontRightSize = 0;
    int16_t UnderlineFromX = 22;
    TMarkTypes MarkTypes;
    int16_t PicDX = 0;
    int16_t PicDY = 0;
    int16_t PicMargTop = -1; // -1: centred (plus PicDY)
    int16_t ImageHeight = 16;
    int16_t ImageWidth = -1; // -1: ImageHeight
    HICON IconHandle = 0;
    TNotifyEvent OnEnterItem_BeforeClose;
    TNotifyEvent OnEnter_Item;
    TDrawItemEvent AfterDrawItem;
    int16_t RightMouseListInd = -1;
    int16_t ButtonsListInd = -1; // into the lister's Buttons
    intptr_t Tag = 0;
};

// The template item the fillers copy.
extern const TItemDescription DefItemDescription;

// 1 with ifDisabled, else 2 with ifDisabledButButtons, else 0.
Integer ItemEnabledState(const TItemDescription &ID);
// 1 with ifRightAfterLeft, else 2 with ifRightBelow, else 0 (right-aligned on the same line).
Integer RightTextPlace(const TItemDescription &ID);
// The image width: ImageWidth, or ImageHeight when ImageWidth is negative.
Integer ItemImageWidth(const TItemDescription &ID);

struct TListDescription {
    TOnCreateSelfForm OnCreateSelfForm;
    TOnListDeleteItem OnListDeleteItem;
    TNotifyEvent OnListEnterItem;
    Integer DefaultItem = 0;
    Integer DefaultButtonInd = 0;
    bool IsWantAccelChar = false;
    TOnQuickSearchFilter OnQuickSearchFilter;
    Integer QuickSearchFromInd = 0;
    bool IsChangeHeightOnQSearch = false;
    bool IsVariableHeight = false;
    Integer AddGrpHeight = 0;
    Integer AddItemHeight = 0;
    Integer MinGrpHeight = 0;
    Integer MinItemHeight = 0;
    Integer MaxGrpHeight = 0;
    Integer MaxItemHeight = 0;
    bool IsChangeActiveItem_OnMouseMove = false;
    TGlassRec FocusedBackColors;
    TGlassRec FocusedMargColors;
    TColor FocusedFrameColor = 0;
    TColor FocusedMargSepColor = 0;
    // Measures an item's texts while the list is sized; it frees nothing (not a control, not the lists).
    TOnGetItemTextWidth OnGetTextWidth;
    // Drawing: they may not free the list control.
    TDrawItemEvent OnDrawItem;
    TOnDrawItemText OnDrawText;
    TOnListDefaultItem OnDefaultItem;
    QString Cap;
    TFontName CapFontName;
    Integer CapFontHeight = 0;
    TFontStyles CapFontStyle;
    TColor CapFontColor = 0;
    TColor CapBrushColor = 0;
    bool IsMustDestroyIcons = false;
    bool IsContextMenuOnAllItems = false;
    TItemDescriptions ItemDescs;
    Integer Tag = 0;
    // Size settings; a negative value is not set.
    Integer ListWidth = 0;
    Integer ListHeight = 0;
    Integer ListMinWidth = 0;
    Integer ListMaxWidth = 0;
    Integer ListMaxHeight = 0;
};
// A deque, so that a list appended on demand leaves every held TPListDescription valid.
using TListDescriptions = std::deque<TListDescription>;

struct TListItemStyle {
    bool OtherList_IsOpen_ByClickOrMove_OnRightField = false;
    Integer RightField_Width = 0; // above 0: a right field of its own colour
    TColor RightField_BackColor = 0;
    TColor RightField_SepColor1 = 0;
    TColor RightField_SepColor2 = 0;
    TColor RightField_Focus_SepColor1 = 0;
    TColor RightField_Focus_SepColor2 = 0;
};

struct TButCaptionDesc {
    QString ButCaption;
    Integer BetweenImgAndCap_Space = 0;
    TColor CapColor = 0;
    TFontName FontName;
    Integer FontSize = 0;
};

// Skipped sides of TItemButProp::SkipSides.
inline constexpr Integer SkipSide_Left = 1;
inline constexpr Integer SkipSide_Top = 2;
inline constexpr Integer SkipSide_Right = 4;
inline constexpr Integer SkipSide_Bottom = 8;

struct TItemButProp {
    TRect Margs;             // inner margins of the picture area
    TColor ButBackColor = 0; // clDefault: the list's focused glass; clNone: none
    TColor FrameColor = 0;   // clDefault: ButBackColor; clNone: none
    TColor FrameColor2 = 0;
    Integer SkipSides = 0;
    std::shared_ptr<const TCustomImageList> ImageList;
    Integer ImageIndex = 0;
    HICON IconHandle = 0;
    Integer IconSize = 0;
    TButCaptionDesc CapDesc;
};

struct TItemButtonDesc {
    Integer Left = 0; // negative: from the item's right edge
    Integer Top = 0;  // negative: from the item's bottom edge
    Integer Width = 0;
    Integer Height = 0; // 0 or less: the item's height plus this value
    Integer PicX = 0;   // ButPicX_Centered: centred with the caption
    bool ButEnabled = false;
    bool ButCanFocus = false;
    bool ImageEnabled = false;
    Integer ButOtherListInd = -1;
    TItemButtonOnClick OnClickBut_First;
    TNotifyEvent OnClickBut_Simple;
    TItemButtonOnClick OnClickBut;
    bool IsDownOnClick = false;
    Integer Round = 0;
    QString ButHint;
    TItemButProp PasItem_ButProp;
    TItemButProp ActItem_ButProp;
    TItemButProp Hot_ButProp;
};
using TPItemButtonDesc = TItemButtonDesc *;
using TItemButtonDescs = std::vector<TItemButtonDesc>;
using TItemButtonList = std::vector<TItemButtonDescs>;

// PicX that centres the picture together with the caption.
inline constexpr Integer ButPicX_Centered = std::numeric_limits<Integer>::max();

// One open list of a popup. The windows belong to the popup; these only watch them.
struct TListControls {
    Integer ListInd = -1;
    Integer PrevList_ItemInd = -1; // the item of the previous list that opened it
    QPointer<QWidget> TheForm;
    QPointer<QWidget> TheFormHandle;
    QPointer<QWidget> List;
};
using TListControls_arr = std::vector<TListControls>;
using TWinArr = std::vector<QPointer<QWidget>>;

// A lister's own life, which code that calls out to handlers watches to see whether the lister outlived them;
// a copied lister has a life of its own.
class TListerLife {
public:
    TListerLife() = default;
    TListerLife(const TListerLife &) {}
    TListerLife &operator=(const TListerLife &) { return *this; }
    std::weak_ptr<const void> Watch() const { return FToken; }

private:
    std::shared_ptr<const int> FToken = std::make_shared<const int>(0);
};

struct TListsDescription {
    TListerLife Life;
    bool IsDestroyIconsInList_WhenDestroyPopup = false;
    bool IsRemoveActiveItemOnDisabled = false;
    TDrawFocusType DrawFocusType = dftDefault;
    bool IsFocusWithoutPause = false;
    TFontRec DefListsFont{QString(), 0, {}}; // an empty name: the control's font
    TListDescriptions Lists;
    TItemButtonList Buttons;
    std::vector<TListItemStyle> Styles;
    TZorPopup *Popup = nullptr;           // the popup that shows the lists (not owned)
    TListsPopupLink *PopupLink = nullptr; // that popup's list-stack operations (not owned)
    TListControls_arr FListStack;         // the main list first
    Integer DrawnItemButton_ListInd = -1;
    Integer DrawnItemButton_ItemInd = -1;
    Integer DrawnItemButton_ButtonInd = -1;
    bool DrawnItemButton_MouseOnButton = false;
    bool ItemButton_MouseDown = false;
    bool OldItemButton_MouseDown = false;
    Integer HintShowFor_ListInd = -1;
    Integer HintShowFor_ItemInd = -1;
    Integer HintShowFor_ButtonInd = -1;
    bool IsInDownFormShowing = false;
    // Asked while the lists are drawn too, so like a drawing handler it frees nothing (not a control, not the lists).
    TOnCheckExists_OtherList OnCheckExists_OtherList;
    TOnShowDynamicList OnShowDynamicList;
    Integer MouseMove_ListInd = -1;
    Integer MouseMove_ItemIndex = -1;
    bool MouseMove_IsRightField = false;

    // The sub-list of item iItemInd of list iListInd; -1 for none, for an item or a sub-list that does not
    // exist. An on-demand item gets a new empty list appended to Lists on its first resolution and keeps it.
    int16_t GetOtherListInd_MaybeAddList(Integer iListInd, Integer iItemInd);

    // Checked lookups: nullptr for an index outside its array.
    TListDescription *ListAt(Integer iListInd);
    const TListDescription *ListAt(Integer iListInd) const;
    TItemDescription *ItemAt(Integer iListInd, Integer iItemInd);
    const TItemDescription *ItemAt(Integer iListInd, Integer iItemInd) const;
    // The item's style and button set; nullptr when its index names none.
    const TListItemStyle *ItemStyle(const TItemDescription &ID) const;
    const TItemButtonDescs *ItemButtons(const TItemDescription &ID) const;
    TItemButtonDescs *ItemButtons(const TItemDescription &ID);
    // The larger of the item's OtherMargRight and its style's RightField_Width (0 without a style).
    Integer RightFieldWidth(const TItemDescription &ID) const;
};

// ---- Operations ----

// State 0: True, with an enabled button; state 1: False. State 2: False without a button set; True without a
// lister or with a set index beyond Buttons; else True when a button can take the focus, HasEnabledButton when
// one reacts to the mouse.
bool IsItemDescEnabled(const TItemDescription &ID, const TListsDescription *Lister, bool &HasEnabledButton);
bool IsItemDescEnabled(const TItemDescription &ID, const TListsDescription *Lister);

// No item button is shown hot or selected.
void ResetDrawnItemButton(TListsDescription &Lister);
// That, no button is down and no hint is shown for one.
void ResetItemButtonState(TListsDescription &Lister);

// The image's top-left inside ItemRect; False without an item description.
bool GetItemImagePos(const TItemDescription *pID, const TRect &ItemRect, Integer &Y, Integer &X);

// Each of the list's size settings that is set replaces the matching value.
void ApplyListSizeLimits(const TListDescription &LD, Integer &Width, Integer &Height, Integer &MaxHeight,
                         Integer &MaxWidth, Integer &MinWidth);

// The position of the first stack entry showing list ListInd; -1 none.
Integer FindListStackInd(const TListControls_arr &Stack, Integer ListInd);
// The first entry whose list control is Wnd (IsForm False), whose form is Wnd (IsForm True), or whose form holds
// Wnd among its descendants (IsForm False); -1 none (also for no window).
Integer FindListStackIndByHandle(const TListControls_arr &Stack, HWND Wnd, bool &IsForm);

// The button's rectangle on the item rectangle R. Pressed (with IsDownOnClick) it moves one pixel right and
// down, and a button of a height of its own (Height above 0) is one pixel shorter.
TRect GetItemButtonRect(const TItemButtonDesc &Button, const TRect &R, bool IsPressed = false);
// The first button whose rectangle holds P: its index when it reacts to the mouse, else -1; -1 when none does.
Integer ItemButtonAtPoint(const TRect &R, const TItemButtonDescs &Buttons, const TPoint &P);

// Destroys the icons of the items of every list with IsMustDestroyIcons (every list with IsAll), and with IsAll
// the icons of every item button; the handles become 0.
void DestroyListerIcons(TListsDescription &Lister, bool IsAll);

// ---- Measuring a described item (the list box's item width and variable height) ----

// The item's width: its margins and right field, its texts (through the list's OnGetTextWidth when that
// answers, else measured in the canvas font as the item's flags say) and the room its right-anchored buttons
// take. The canvas font is left as it was.
Integer GetDescribedItemWidth(TCanvas &Canvas, const TListsDescription &Lister, const TListDescription &LD,
                              Integer Index, TItemDescription &ID, const TTextDevice &Device = DefaultTextDevice());
// The item's height in a list of variable height: its fixed height (at most 255), else its texts' height kept
// to the list's bounds for its kind; DefHeight when the list's items share one height. The canvas font is
// left as it was.
Integer GetDescribedItemHeight(TCanvas &Canvas, const TListDescription &LD, const TItemDescription &ID,
                               Integer DefHeight, const TTextDevice &Device = DefaultTextDevice());

// ---- The list control that shows a described list ----

// A key message: the virtual key and, in KeyData, the TShiftState held.
struct TWMKey {
    Word CharCode = 0;
    LPARAM KeyData = 0;
};

// What the popup that shows a lister's lists does for the list engine.
class TListsPopupLink {
public:
    virtual ~TListsPopupLink() = default;
    // Opens list OtherListInd as the sub-list of item ItemInd of the control's list (IsOpen), or with IsOpen
    // False closes the lists after the control's list.
    virtual void CheckChangeListStack(TDescribedListControl &ListBox, Integer ItemInd, bool IsOpen,
                                      Integer OtherListInd) = 0;
    // True while the popup closes its lists.
    virtual bool GetIsInListsClosing() const = 0;
    // Fits the list's window to its items after a quick search changed them (KeepWidth: only the height);
    // a popup that does not size its lists to their items leaves it.
    virtual void ReduceListSize(TDescribedListControl & /*ListBox*/, TPListDescription /*pLD*/, bool /*KeepWidth*/) {}

    // ---- What the drop windows and drop lists ask of their popup ----
    virtual TListsDescription *PopupLister() { return nullptr; }
    // The window the drop windows are owned by.
    virtual QWidget *GetCurParentHandle() const { return nullptr; }
    virtual bool GetIsShowHidden() const { return false; }
    virtual bool GetIsActivateDropDown() const { return false; }
    virtual bool GetIsLockAutoClose() const { return false; }
    virtual bool GetIsCancelDrawBackgroundInDropWin() const { return false; }
    virtual bool GetIsBringWinToTop_OnMouseMove() const { return false; }
    // True while the popup itself moves the focus between its lists.
    virtual bool IsInFocusing() const { return false; }
    virtual TColor GetListBorderColor() const { return clGray; }
    virtual const TCustomImageList *GetListImageList() const { return nullptr; }
    // Asks the lists to close, with the chosen list's index plus one and the item (-1, -1 for none).
    virtual void CloseLists(Integer /*iChoosedListInd_PlusOne*/, Integer /*iChoosedListItemInd*/, bool /*iIsImmediate*/,
                            bool /*iIsKeepOpenMenu*/, bool /*iIsClosingByKillFocuse*/)
    {
    }
    // Closes the newest list, or all of them when only the main list is open.
    virtual void CloseNewestList() {}
    // Closes the newest list when more than the main list is open.
    virtual void CloseDeeperList() {}
    // Closes the lists after stack position iStackInd.
    virtual void CutListStack(Integer /*iStackInd*/) {}
    // Posts the request that the newest list take the focus.
    virtual void PostFocusNewestList() {}
    // Reselects the items that opened the lists up to stack position iToStackInd.
    virtual void ReselectOpenerItems(Integer /*iToStackInd*/) {}
    virtual void BringMainDropWinToTop() {}
    // Repaints item iItemInd of list iListInd wherever the popup shows it.
    virtual void DrawListItem(TDescribedListControl & /*ListBox*/, Integer /*iListInd*/, Integer /*iItemInd*/) {}
    // The popup's timers on its message window: 1 opens the hovered item's sub-list, 2 closes the deeper lists.
    virtual void SetPopupTimer(UINT /*iID*/, UINT /*iElapse*/) {}
    virtual void KillPopupTimer(UINT /*iID*/) {}
    virtual void DoItemChosen(TDescribedListControl & /*ListBox*/, Integer /*iItemInd*/, Word /*iKey*/,
                              Integer /*iMouseX_FromRight*/)
    {
    }
    // The popup's events, each doing nothing when it is not assigned.
    virtual void PopupKeyDown(Word & /*Key*/, TShiftState /*Shift*/) {}
    virtual void ListMouseMove(TDescribedListControl & /*ListBox*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/)
    {
    }
    virtual bool HasKeyDownAsAtMainMenu() const { return false; }
    virtual void KeyDownAsAtMainMenu(bool /*IsLeft*/) {}
    // A dialog key (Tab, Enter, Escape) reached the list before its own key handling: True when the popup's
    // handler used it.
    virtual bool ListKeyDialog(TDescribedListControl & /*ListBox*/, TWMKey & /*Msg*/) { return false; }
};

// The list box as the painter and the item-button tracking see it.
class TDescribedListControl {
public:
    virtual ~TDescribedListControl() = default;

    TPListsDescription PLister = nullptr; // not owned; nullptr: a plain list
    Integer ListInd = -1;                 // this control's list in PLister's Lists
    bool IsUseTempBitmap = false;         // an item is painted into a bitmap first and then copied
    TCanvas *CurCanvas = nullptr;         // the canvas an item is being painted on

    virtual QWidget *ListWidget() = 0;
    // The canvas of the control's surface.
    virtual TCanvas &ListCanvas() = 0;
    virtual TColor Color() const = 0;
    virtual const TFont &Font() const = 0;
    virtual Integer ClientWidth() const = 0;
    virtual Integer ItemIndex() = 0;
    virtual TRect ItemRect(Integer Index) = 0;
    virtual Integer ItemAtPos(const TPoint &Pos, bool Existing) = 0;
    virtual void DrawItemByInd(Integer Index) = 0;
    // Repaints item ItemInd of list ListInd wherever it is shown.
    virtual void DrawListItem(Integer iListInd, Integer iItemInd) = 0;
    virtual QString Hint() const = 0;
    virtual void SetHint(const QString &Value) = 0;
    virtual bool ShowHint() const = 0;
    virtual void SetShowHint(bool Value) = 0;

    // The control's list description; nullptr without a lister or with ListInd outside its lists.
    TPListDescription GetListDescription() const;
    // Item iInd of the control's list (below -1: the current item); nullptr when there is none.
    TPItemDescription GetListItemDescription(Integer iInd);
};

// ---- Drawing a described item and tracking its buttons ----

// Paints item Index of the control's list in Rect.
void DrawDescribedItem(TDescribedListControl &ListBox, Integer Index, TRect Rect, TOwnerDrawState State);

// Whether a selected item is painted focused under DrawFocusType; for an item with ifSubListByRightField that
// is, SubListShown says whether it is highlighted whole (its sub-list is open, or it has none to open).
bool IsItemFocusDrawn(TOwnerDrawState State, TDrawFocusType DrawFocusType, TDescribedListControl &ListBox,
                      bool &SubListShown, const TItemDescription &ID, Integer Index);

// Updates the hot item button of item Index: from the cursor at the control (FromMouse), else the selected one;
// IsClick clicks the button the left mouse button went down on. OnHover hears of every change of button.
void TrackItemButtons(TDescribedListControl &ListBox, Integer Index, bool IsClick, const TItemButtonOnClick &OnHover,
                      bool FromMouse);
// TrackItemButtons from the mouse; Index -2: the item under the cursor. Nothing without a list.
void UpdateItemButtonsByMouse(TDescribedListControl &ListBox, bool IsClick, Integer Index,
                              const TItemButtonOnClick &OnHover = {});

// Entry kinds of ItemButtonUpOrKey.
inline constexpr int16_t ItemButtonEntry_LeftUp = 1;
inline constexpr int16_t ItemButtonEntry_RightUp = 2; // only asks

// A left button release (or a key) on an item button: True when there is one to act on; then it is clicked,
// unless only asked.
bool ItemButtonUpOrKey(TDescribedListControl &ListBox, int16_t Kind, const TItemButtonOnClick &OnHover = {});
// Clicks the drawn item button: opens or closes sub-lists through the popup, then the button's events.
void ClickItemButton(TDescribedListControl &ListBox);

// Keyboard stepping over the buttons that are enabled and can take the focus. -2: none.
Integer FindFocusableButton(const TItemButtonDescs &Buttons, Integer X, bool Forward, const TRect &R);
// From the selected button Index: the next (or previous) such button, -1 to leave the buttons for the item itself,
// -2 to step to the next (or previous) item.
Integer StepItemButton(const TItemButtonDescs &Buttons, Integer Index, Integer X, const TItemDescription *ID,
                       const TRect &R, bool Forward);
