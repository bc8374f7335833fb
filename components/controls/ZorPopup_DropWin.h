#pragma once
// The windows a popup shows its lists in: each open list is a TDropList inside a TDropWin, a borderless
// topmost window with rounded corners and an optional caption tab. Both reach their popup only through its
// TListsPopupLink, and do nothing popup-related without one.
#include "Graphics.h"
#include "ZorControls_ListBox.h"
#include "zorListDrawLib.h"

#include <QRegion>
#include <QWidget>

#include <functional>

class TDropWin;
using TOnDrawDropWin = std::function<void(TDropWin *Sender, TCanvas &iCanvas)>;

// The popup's timers a hovered item sets, each after this pause.
inline constexpr UINT DropTimer_OpenSubList = 1;
inline constexpr UINT DropTimer_CloseDeeper = 2;
inline constexpr UINT DropTimer_Pause = 300;

// What the window's frame shows.
struct TDropWinFrame {
    TColor BorderColor = clGray;
    TColor TransparentColor = clNone;     // clNone: white under the caption strip
    const TListDescription *LD = nullptr; // the caption comes from here
    bool IsPaintBorder = false;
};

// The caption font of a list: its name when set, height, style and colour.
void ApplyCapFont(TFont &Font, const TListDescription &LD);

// Paints the frame of a drop window of the canvas's size: the border colour everywhere, the caption strip with
// its tab, and the cut-corner border.
void PaintDropWinFrame(TCanvas &Canvas, const TDropWinFrame &Frame);

class TDropWin : public QWidget {
public:
    TDropWin(QWidget *AOwner, TListsPopupLink *iWPopup, Integer iListInd);

    // Hides the window, then places it in the bounds and shows it unless the popup shows its lists hidden.
    void ShowFormInBounds(Integer iLeft, Integer iTop, Integer iWidth, Integer iHeight);
    // The popup hands its forms over: the window forgets it.
    void ReleasePopup() { FWPopup = nullptr; }
    TListsPopupLink *Popup() const { return FWPopup; }

    TColor TransparentColor() const { return FTransparentColor; }
    // A colour other than clNone makes the window's pixels of that colour see-through.
    void SetTransparentColor(TColor Value);

    // The frame as the window paints it now.
    TDropWinFrame Frame();
    // The window's region: the rounded rectangle, less the see-through pixels.
    QRegion WindowRegion();
    // The application lost the activation: the popup closes its lists unless it keeps them.
    void AppDeactivated();
    // The window sees the keys of Control (a list control a host supplied) before it does.
    void SetKeyPreview(QWidget *Control);

    // Draws over the frame inside Qt's paint, which goes on with the window afterwards: a drawing handler may not
    // free the window (or its popup), but with deleteLater.
    TOnDrawDropWin FOnDrawDropWin;
    TMouseEvent OnMouseDown;
    Integer ListInd;
    bool IsPaintBorder = false;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *Watched, QEvent *e) override;
    virtual void KeyDown(Word &Key, TShiftState Shift);

private:
    void ApplyRegion() { setMask(WindowRegion()); }

    TListsPopupLink *FWPopup;
    TColor FTransparentColor = clNone;
    TPressSteps *FPressSteps;
};

class TDropList : public TZorListBox {
public:
    explicit TDropList(QWidget *AOwner = nullptr);

    // The position of this list in the popup's stack; -1 without a popup.
    Integer GetStackInd();
    void DrawListItem(Integer iListInd, Integer iItemInd) override;
    void PaintItem(Integer Index, const TRect &Rect, TOwnerDrawState State) override;
    void AfterMouseMove(Integer iItemIndex, TPItemDescription pID, Integer X, Integer Y) override;
    // The window's region: a rounded rectangle, or none with IsLockRoundCorners.
    QRegion WindowRegion() const;

    TListsPopupLink *FPopup = nullptr; // not owned
    TRect FNearRect;
    TRect FWorkAreaRect;
    bool IsItemHeightSettedByUser = false;
    bool IsLockRoundCorners = false;

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void WndProc(TMessage &Message) override;
    void CreateWnd() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void KeyDown(Word &Key, TShiftState Shift) override;
    bool IsQuickSearchList() const override { return true; }

private:
    void ApplyRegion() { setMask(WindowRegion()); }
    // The keys the popup takes: Escape, Left and Right, the context-menu keys.
    void PopupKeyDown(Word &Key, TShiftState Shift);
    // Left or Right in the popup: the item buttons, the menu bar's event, or the list stack.
    void StepSideways(bool IsLeft, TShiftState Shift);
    // The list the item opens on the right button or the context-menu key; False when it has none.
    bool OpenRightMouseList(Integer iItemInd);
};
