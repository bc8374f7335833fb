#pragma once
#include "Classes_Strings.h"
#include "ControlEvents.h"
#include "Graphics.h"
#include "ListBoxWindow.h"
#include "Panels.h"
#include "WinMessages.h"
#include "WinTimers.h"
#include "WinTypes.h"
#include "ZorControls_Edit.h"
#include "zorControlsLib.h"
#include "zorListDrawLib.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };

using TLBGetDataEvent = std::function<void(QWidget *Control, Integer Index, QString &Data)>;
using TLBGetDataObjectEvent = std::function<void(QWidget *Control, Integer Index, TObject *&DataObject)>;
using TLBFindDataEvent = std::function<Integer(QWidget *Control, const QString &FindString)>;
using TBeforeDrawListItemEvent =
    std::function<void(QWidget *Control, TCanvas &ACanvas, Integer Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(QWidget *Control, Integer Index, Integer &Height)>;
// Fills a part of the client area that no item covers.
using TOnEraseBackground = std::function<void(TCanvas &iDC, const TRect &iR)>;
using TEnabledItemEvent = std::function<void(QWidget *Control, Integer Index, bool &iEnabled)>;
using TEnterItemEvent =
    std::function<void(QObject *Sender, Integer iEnteredItemIndex, Word iKey, Integer iMouseX_FromRight)>;

using TScrollByTimerEvent = std::function<void(QObject *Sender, TMessage &Message)>;
using TPointerDownEvent = std::function<void(QObject *Sender, TMessage &Message, bool &Handled)>;
using TMouseWheelUpDownEvent =
    std::function<void(QObject *Sender, TShiftState Shift, const TPoint &MousePos, bool &Handled)>;

// The mouse's distance from an item's right edge for an entry from the keyboard.
inline constexpr Integer EnterFromKeyboard = -2147483647;
// The window's own drag-scroll timer, which the list box drops.
inline constexpr WPARAM DragScrollTimerId = 0xFFFE;
// Messages of the control to itself.
inline constexpr UINT CN_COMMAND = 0xBD11; // MAKEWPARAM(0, notification code)
inline constexpr UINT CN_CHAR = 0xBD02;    // character: Result 1 when consumed
inline constexpr UINT CM_CHANGED = 0xB037; // item index
inline constexpr UINT CM_MOUSEENTER = 0xB013;
inline constexpr UINT CM_MOUSELEAVE = 0xB014;

bool IsVirtualStyle(TListBoxStyle Style);

class TZorCustomListBox;

class TZorListBoxStrings : public TStringList {
public:
    explicit TZorListBoxStrings(TZorCustomListBox *AListBox) : ListBox(AListBox) {}

    Integer Add(const QString &S) override;
    Integer AddObject(const QString &S, TObject *AObject) override;
    void Clear() override;
    void Delete(Integer Index) override;
    void Exchange(Integer Index1, Integer Index2) override;
    Integer IndexOf(const QString &S) const override;
    void Insert(Integer Index, const QString &S) override;
    void InsertObject(Integer Index, const QString &S, TObject *AObject) override;
    void Move(Integer CurIndex, Integer NewIndex) override;

protected:
    QString Get(Integer Index) const override;
    Integer GetCount() const override;
    TObject *GetObject(Integer Index) const override;
    void Put(Integer Index, const QString &S) override;
    void PutObject(Integer Index, TObject *AObject) override;
    void SetUpdateState(bool Updating) override;

private:
    bool IsVirtual() const;

    TZorCustomListBox *const ListBox;
};

// The list box: a list box window laid out and owner drawn, driven by a list description when PLister is set.
// The control paints onto a surface of its client size, which its Canvas draws on.
class TZorCustomListBox : public QWidget, public TDescribedListControl {
public:
    explicit TZorCustomListBox(QWidget *AOwner = nullptr);
    ~TZorCustomListBox() override;

    // ---- Window and layout properties ----
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool ExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool Value);
    bool MultiSelect() const { return FMultiSelect; }
    virtual void SetMultiSelect(bool Value);
    bool IntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool Value);
    Integer TabWidth() const { return FTabWidth; }
    void SetTabWidth(Integer Value);
    Integer Columns() const { return FColumns; }
    void SetColumns(Integer Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    Integer ItemHeight();
    void SetItemHeight(Integer Value);
    Integer TopIndex();
    void SetTopIndex(Integer Value);
    Integer ScrollWidth();
    void SetScrollWidth(Integer Value);
    bool DrawFocus = true;
    bool ColWidthBySize = true;
    bool ListAutoSize = true;
    bool AutoComplete = true;
    bool Ring = false;

    void SetColor(TColor Value);
    TFont &FontRef() { return FFont; }
    void SetFont(const TFont &Value);
    TCanvas &Canvas() { return *FCanvas; }
    Integer ClientHeight() const;

    // ---- Item geometry ----
    void CalcAndSetColumnWidth();
    void SetColumnWidth(Integer iWidth);
    Integer ItemAtPos(const TPoint &Pos, bool Existing) override;
    TRect ItemRect(Integer Index) override;
    TPoint ClientPoint_To_ItemPoint(const TPoint &p, Integer iItemInd);
    Integer GetHeightInItems();
    Integer GetItemIndInOtherColumn(Integer iStep);
    Integer GetLastVisibleItem();
    Integer GetLastFullVisibleItem_About();
    bool IsNowExistsScrollBoxes() const;

    // ---- List description ----
    TPItemDescription GetItemDescription_ForListDesc(TPListDescription pLD, Integer iInd);
    TPItemButtonDesc GetItemButtonDesc(TPItemDescription pID, Integer iButtonInd);

    // ---- Measuring ----
    Integer GetItemWidth(TCanvas &iCanvas, Integer iInd);
    Integer GetWrapItemHeight(Integer iIndex, Integer iDefHeight);
    Integer GetNeedListHeight(TPListDescription pLD, Integer iFromInd);
    TSize GetListSize(Integer iListWidth, Integer iListHeight, Integer iListMinWidth, Integer iListMaxWidth,
                      Integer iListMaxHeight, Integer iListAddWidth, const TRect &iNearRect);

    // ---- Painting ----
    virtual void PaintItem(Integer Index, const TRect &Rect, TOwnerDrawState State);
    virtual void MeasureItemHeight(Integer Index, Integer &Height);
    void DrawItemByInd(Integer iInd) override;
    void DrawItemByIndTo(Integer iInd, TCanvas &iDestCanvas, const TRect &iR);
    void DrawListItem(Integer iListInd, Integer iItemInd) override;
    // The items one below the other from the top index into Dest, each as high as its measure asks.
    void PaintItemsTo(TCanvas &Dest);
    // Fills the parts of the client area on Dest that no item covers.
    void EraseBackground(TCanvas &Dest);
    // Erases and paints the whole client area onto the control's surface.
    void PaintClient();
    const QImage &Surface() const { return FSurface; }

    // Item pictures: the id of the animation started, 0 when none is.
    DWORD PulseImage(Integer iIndex, Integer iPulseCount, bool iIsLastGrowSmall);
    DWORD WaveImage(Integer iIndex, DWORD iStartPause, TColor iTransColor);

    // ---- The list control ----
    QWidget *ListWidget() override { return this; }
    TCanvas &ListCanvas() override { return *FDrawCanvas; }
    TColor Color() const override { return FColor; }
    const TFont &Font() const override { return FFont; }
    Integer ClientWidth() const override;
    QString Hint() const override { return FHint; }
    void SetHint(const QString &Value) override;
    bool ShowHint() const override { return FShowHint; }
    void SetShowHint(bool Value) override;

    // Hooks of the input handling.
    virtual void AfterMouseMove(Integer /*iItemIndex*/, TPItemDescription /*pID*/, Integer /*X*/, Integer /*Y*/) {}

    // ---- Selection ----
    Integer SelCount();
    // EListError for an index outside the items.
    bool Selected(Integer Index);
    void SetSelected(Integer Index, bool Value);
    void Clear();
    void ClearSelection();
    void SelectAll();
    void DeleteSelected();
    // The texts pass through the ANSI code page on their way.
    void CopySelection(TStrings *Destination);

    // ---- Items the host or the description lets be selected or entered ----
    // Alive is False when the host's answer freed the list box.
    bool GetItemEnabled_ForPos(Integer iInd, bool &Alive);
    bool GetItemEnabled_ForEnter(Integer iInd, bool &Alive);
    // iKey: 1 a left-button release, 2 a right-button release, else the key or character.
    void DoEnterItem(Integer iInd, Word iKey, Integer iMouseX_FromRight);
    void DoItemSelected();
    // The keyboard mark of item buttons follows the selection; the host hears of it.
    void MarkSelectedItemButton();
    bool MoveItemButtonFocus(Integer Index, bool toRight);
    void DoHotDeleteItem(Integer iItemInd);

    // ---- Navigation over the items that can be selected ----
    bool SelectIfEnabled(Integer i);
    bool SelectEnabledFrom(Integer start, Integer step, bool forward);
    bool SelectInOtherColumn(bool toNext);
    void SelectEnabledForward(Integer newIndex, Integer oldIndex);
    void SelectEnabledBackward(Integer oldIndex, Integer newIndex);
    bool CheckAccelChar(Word iCharCode);

    // ---- Quick search of a described list ----
    bool QuickSearchKey(TPListDescription pLD, TShiftState Shift, Word &Key);
    bool ApplyQuickSearch(TPListDescription pLD, const QString &Char);
    void StopQuickSearch(TPListDescription pLD, Word iByKey);
    void SaveQuickSearchItems(TPListDescription pLD);
    void RestoreQuickSearchItems(TPListDescription pLD);
    void SetItemsCount(Integer Value);

    // ---- Mouse places and scrolling ----
    void SaveMousePlace_ForSkipFirstMouseMove();
    bool CheckReallyWasMoving(Integer X, Integer Y);
    bool ScrollPageByWheel(bool Down);
    // The scroll timers 1 to 4 (and any others a host keeps) of the window, driven by id.
    TWindowTimers &Timers();
    virtual void DragCanceled();

    TScrollByTimerEvent OnScrollByTimer;
    TPointerDownEvent OnPointerDown;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

    // The drawing handlers may not free the list box.
    TDrawItemEvent OnDrawItem;
    TBeforeDrawListItemEvent BeforeDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TMeasureItemWidthEvent OnMeasureWidth;
    TMeasureItemEvent OnMeasureHeight;
    TOnEraseBackground OnEraseBackground;
    TItemButtonOnClick OnListMouseOverButton;
    TEnterItemEvent OnEnterItem;
    TNotifyEvent OnSelectItem;
    TEnabledItemEvent OnEnabledItem;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize; // after a resize, not inside it: it waits its turn (WaitStep)
    TNotifyEvent OnScroll;
    TOnListDeleteItem OnDeleteItem;

    bool IsSetDeaultColors_WhenDoDraw = true;
    Integer DroppedNearY = 0;
    bool IsInDragging = false;
    bool IsSkipLeftMouseUp = false;
    bool IsWantAccelChar = false;
    Integer ItemIndexBeforeMouseDown = 0;
    bool IsRedrawFullBackground = false;
    QString QuickSearchText;
    TItemDescriptions FSavedQuickSearchItemDescs;

    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    QString Name() const { return objectName(); }

    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TStrings *ItemsW() const { return FItems.get(); }
    void SetItemsW(const TStrings *Value);
    virtual Integer Count() const;
    void SetCount(Integer Value);
    virtual Integer ItemIndex();
    virtual void SetItemIndex(Integer Value);

    virtual LPARAM ReadItemData_Inner(Integer Index);
    virtual void WriteItemData_Inner(Integer Index, LPARAM AData);
    virtual LPARAM ReadItemData(Integer Index);
    virtual void WriteItemData(Integer Index, LPARAM AData);
    virtual void ResetAllItems();
    virtual void DeleteItemString(Integer Index);

    void GetVirtualText(Integer Index, QString &S);
    TObject *GetVirtualObject(Integer Index);
    Integer FindVirtualText(const QString &S);

    void Refresh();

    TLBGetDataEvent OnData;
    TLBGetDataObjectEvent OnDataObject;
    TLBFindDataEvent OnDataFind;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    // The Qt input becomes the window messages of the window procedure.
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

    virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
    // A key set to 0 is consumed.
    virtual void KeyDown(Word &Key, TShiftState Shift);
    // A character set to #0 is consumed.
    virtual void KeyPress(QChar &Key);
    virtual bool DoMouseWheelDown(TShiftState Shift, const TPoint &MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, const TPoint &MousePos);
    // Only a list that filters its description by typed text (the drop list) takes quick-search keys.
    virtual bool IsQuickSearchList() const { return false; }
    // The tick count the typed-character search times itself by.
    virtual DWORD KeyTick() const;

    virtual void WndProc(TMessage &Message);
    void DefaultHandler(TMessage &Message);
    // Sends the message to the window's own procedure, past the class's handlers.
    LRESULT CallDefault(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    virtual DWORD CreateParams() const;
    virtual void CreateWnd();
    virtual void DestroyWnd();
    void RecreateWnd();
    bool IsVirtual() const { return IsVirtualStyle(FStyle); }

    Integer FCount = 0;
    std::unique_ptr<TZorListBoxStrings> FItems;
    TListBoxStyle FStyle = lbStandard;
    bool FSorted = false;
    Integer FOldCount = -1;
    std::unique_ptr<TStringList> FSaveItems;
    Integer FSaveItemIndex = -1;
    Integer FSaveTopIndex = 0;
    bool FMoving = false;
    Integer FWhatScrollTimerNowDo = 0;
    TPoint FOldMovePoint; // screen coordinates
    Integer FOldMoveTopIndex = -2;
    Integer FOldMoveItemCount = 0;
    TPressSteps *FPressSteps = nullptr;
    QString FTypeAheadText; // typed without a pause: the start of the item to select
    QString FKeyText;       // the text of the key event being handled
    DWORD FLastTime = 0;
    bool FIsInKeyDown = false;

private:
    friend class TZorListBoxStrings;
    friend void DeleteDescribedItem(TZorCustomListBox &ListBox, Integer Index);

    void HandleNeeded();
    // OnEnabledItem for an item of the list; False when it freed the list box.
    bool AskItemEnabled(Integer iInd, bool &Enabled);
    // The keys that move over the items the host or the description lets be selected; a key used is set to 0.
    void MoveOverEnabledItems(Word &Key, TShiftState Shift);
    // The described list follows the mouse over Item: focus, the current item, the press on item buttons.
    void FollowMouseInDescription(Integer Item, const TItemDescription *ID);
    // The window goes, its call-backs cut first.
    void ReleaseWindow();
    void AnswerVirtualText(TMessage &Message);
    // The class's handlers of the window messages; False for a message they leave to the window.
    bool DispatchInput(TMessage &Message);
    void WMLButtonDown(TMessage &Message);
    void WMButtonUp(TMessage &Message, TMouseButton Button);
    void WMMouseWheel(TMessage &Message);
    void WMTimer(TMessage &Message);
    void WMKeyDown(TMessage &Message);
    void WMChar(TMessage &Message);
    void CNCommand(TMessage &Message);
    // The mouse message of a Qt mouse event: MK_ keys and the point in client coordinates.
    TMessage MouseMessage(UINT Msg, const QMouseEvent &e) const;
    LRESULT PerformMouse(UINT Msg, const QMouseEvent &e);
    TPoint ClientPointOf(const QPointF &WidgetPos) const;
    // Redraw off around the window's handling of the message when smooth scrolling would animate it.
    void DefaultWithoutAnimation(TMessage &Message, bool Animates);

    Integer BorderWidth() const;
    // Hands the client size to the window; a window of whole rows may change the control's height.
    void ApplyClientSize();
    // The owner drawing of one item onto Dest (the item's record and the state of the current item).
    void DrawItemRecord(Integer Index, const TRect &Rect, TCanvas &Dest, bool IsFocusRect);
    TOwnerDrawState ItemState(Integer Index);
    // The height the measure record answers: FItemHeight, or the variable style's own measure.
    Integer MeasuredHeight(Integer Index);
    void ResizeSurface();

    std::shared_ptr<TListBoxWindow> FWindow; // shared with a call into it, which may outlive the control
    TWindowTimers *FTimers = nullptr;        // a child, made on first use
    TBorderStyle FBorderStyle = bsSingle;
    bool FExtendedSelect = true;
    bool FMultiSelect = false;
    bool FIntegralHeight = false;
    Integer FTabWidth = 0;
    Integer FColumns = 0;
    Integer FItemHeight = 16;
    TScrollStyle FScrollBars = ssBoth;
    TColor FColor = clWindow;
    TFont FFont;
    QString FHint;
    bool FShowHint = false;
    bool FIsApplyingSize = false;
    QImage FSurface;
    std::unique_ptr<TCanvas> FCanvas;
    TCanvas *FDrawCanvas = nullptr; // the canvas the owner drawing goes to
};

// The list box as the library hands it out.
class TZorListBox : public TZorCustomListBox {
public:
    using TZorCustomListBox::TZorCustomListBox;
};

// Deletes item Index of a described list from the control and its description (the list box's hot delete):
// keeps the current and top items in place, and a list that sizes itself shrinks with its parent.
void DeleteDescribedItem(TZorCustomListBox &ListBox, Integer Index);

// Above the system's large-icon size: replaces Icon with the image file's icon at Size when that one is wider
// or taller (Icon is destroyed then); Icon is kept otherwise.
void LoadLargerFileIcon(const QString &FileName, Integer Size, HICON &Icon);
