// The panels of the page control: how they join and leave it, the tab's state and close button, and the mouse
// handling that activates a tab.
#include "ZorPages.h"

#include "zorControlsLib.h"
#include "zorFileDrop.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Maps a mouse button to its bit in a TShiftState; any other button gives 0, so OR-ing or clearing
// that bit in DownedButtons changes nothing.
TShiftState ButtonBit(TMouseButton Button)
{
    switch (Button) {
    case mbLeft:
        return ssLeft;
    case mbRight:
        return ssRight;
    case mbMiddle:
        return ssMiddle;
    }
    return 0;
}

// True only when the option pointer is set and points to false; with no pointer set, resizes are
// never held.
bool IsResizeHeld()
{
    const bool *enabled = PagesOptions().PIsPagesResizeEnabled;
    return enabled && !*enabled;
}

// Builds the panel on AOwner and, when pages are given, includes it in them; with null pages the
// panel comes back unattached.
template <class TPanel>
TPanel *CreateIncluded(QWidget *AOwner, TZorPages *iPanelPages)
{
    auto *panel = new TPanel(AOwner);
    if (iPanelPages)
        iPanelPages->IncludePagesPanel(panel);
    return panel;
}

} // namespace

// Tab wins when both are given. The updating flag is raised for the exclusion and then restored to
// its earlier value, not to false, so a call nested in an outer update leaves the outer one
// running; a single SetTabSizesAndCoords(0) then lays the tabs out.
void TZorPages::ExcludeWithOneLayout(TTab *Tab, TSheet *Sheet)
{
    const bool wasUpdating = FState.FInUpdatingOfTabs;
    FState.FInUpdatingOfTabs = true;
    if (Tab)
        ExcludeTab(Tab);
    else
        ExcludeSheet(Sheet);
    FState.FInUpdatingOfTabs = wasUpdating;
    SetTabSizesAndCoords(0);
}

// ---- TTab ----

TTab::TTab(QWidget *AOwner) : TZorPanel(AOwner)
{
    // The tab takes its parent's colour. Hot tracking feeds OnTabHot, which keeps the close
    // button's highlight. The tab starts hidden and is shown by the layout.
    SetColor(clNone);
    SetParentColor(true);
    SetHotAuto(true);
    OnHot = [this](QObject *, THotType HotType, bool &) { OnTabHot(HotType); };
    setVisible(false);
}

// The pages let go of this tab before it is excluded: the paused activation is stopped, the timer
// thread is disconnected only if it belongs to this tab, and a drag wait is ended only if this tab
// is the dragged one.
TTab::~TTab()
{
    if (IconHandle)
        DestroyIcon(IconHandle);
    if (FPanelPages) {
        FPanelPages->StopActiveTabAfterPause(this);
        if (FPanelPages->State().FTimerThreadObj == this)
            FPanelPages->DisconnectTabTimerThread();
        if (FPanelPages->State().FDraggingTab == this)
            FPanelPages->EndTabDragWait();
        FPanelPages->ExcludeWithOneLayout(this, nullptr);
    }
}

TTab *TTab::CreateAndInclude(QWidget *AOwner, TZorPages *iPanelPages)
{
    return CreateIncluded<TTab>(AOwner, iPanelPages);
}

// Hiding takes the widget down at once, but showing never calls setVisible(true) here. The tabs
// are refreshed only when the layout reports a change and the pages are not loading.
void TTab::SetTabVisible(bool Value)
{
    if (Value == FTabVisible)
        return;
    FTabVisible = Value;
    if (!Value)
        setVisible(false);
    if (FPanelPages && FPanelPages->SetTabSizesAndCoords(0) && !FPanelPages->IsLoading())
        FPanelPages->RefreshTabs(nullptr);
}

void TTab::SetShowCloseButton(bool Value)
{
    if (Value != FShowCloseButton) {
        FShowCloseButton = Value;
        repaint();
    }
}

// -1 when the tab belongs to no pages.
Integer TTab::GetTabIndex() const { return FPanelPages ? FPanelPages->GetTabIndByTab(const_cast<TTab *>(this)) : -1; }

bool TTab::IsActive() const { return FPanelPages && GetTabIndex() == FPanelPages->ActivePageIndex(); }

// Active tab: its own ColorSepInAct, or the pages' TabColor when that is clNone. Passive tab: the
// first set value among ColorSepInPas, the pages' TabColorPas and the parent panel's colour. If
// none is set, ColorSepInAct is returned, and it may be clNone.
TColor TTab::GetTabBrushColor() const
{
    const TZorPages *pages = FPanelPages;
    if (IsActive())
        return ColorSepInAct != clNone || !pages ? ColorSepInAct : pages->TabColor();
    if (ColorSepInPas != clNone)
        return ColorSepInPas;
    if (pages && pages->TabColorPas() != clNone)
        return pages->TabColorPas();
    if (const auto *parentPanel = dynamic_cast<const TZorPanel *>(parentWidget()))
        return parentPanel->Color();
    return ColorSepInAct;
}

// A 7x7 box 5 px in from the right edge, marg+3 below the top, or for bottom tabs 10+marg above
// the bottom. For example, width 80, height 24, marg 2 gives Rect(68,5,75,12) on top tabs and
// Rect(68,12,75,19) on bottom tabs.
TRect TTab::CloseButtonRect() const
{
    const bool atBottom = FPanelPages && FPanelPages->TabPosition() == pptpBottom;
    const Integer marg = FPanelPages ? FPanelPages->TabMarg() : 0;
    const Integer a = atBottom ? height() - marg - 10 : marg + 3;
    return Rect(width() - 12, a, width() - 5, a + 7);
}

// Starts from the whole client rect and trims the margin on the strip's side. Only top and bottom
// tabs get the extra text top margin. Then room is taken for the icon on the left and for the
// close button on the right.
TRect TTab::GetTextRect() const
{
    TRect r = Rect(0, 0, width(), height());
    const TZorPages *pages = FPanelPages;
    if (!pages)
        return r;
    const TDPData_Tab_Draw &D = pages->D;
    const bool raised = D.common_IsActTabAboveOtherTabs, active = IsActive();
    // When the active tab stands above the others, each state has its own top margin; otherwise
    // TabMarg is used. The separator's thickness is added either way.
    const Integer marg = (raised ? (active ? pages->ActTab_TabTopMarg : pages->PasTab_TabTopMarg) : pages->TabMarg()) +
                         D.common_tabsSepThickness;
    const Integer textTop = raised ? (active ? pages->ActTab_TextTopMarg : pages->PasTab_TextTopMarg) : 0;
    switch (pages->TabPosition()) {
    case pptpTop:
        r.Top += marg + textTop;
        break;
    case pptpBottom:
        r.Bottom -= marg;
        r.Top += textTop;
        break;
    case pptpLeft:
        r.Left += marg;
        break;
    case pptpRight:
        r.Right -= marg;
        break;
    }
    r.Left += D.common_textLeftMarg + (IconHandle ? IconWidth : 0);
    // With the close button at Left 68 on an 80 px tab, 80-68+2 = 14 px is reserved beyond the
    // text right margin.
    r.Right -= D.common_textRightMarg + (FShowCloseButton ? width() - CloseButtonRect().Left + 2 : 0);
    return r;
}

// The first colour that is neither clNone nor clDefault wins. The hot colour comes first. Then,
// for the active tab, the pages' TabColorFont; for a passive tab, ColorFontPas and then the pages'
// TabColorFontPas. After that comes the pages' TabColorFont and finally the tab's own font.
TColor TTab::GetTabFontColor() const
{
    const TZorPages *pages = FPanelPages;
    TColor colors[3] = {clNone, clNone, clNone};
    if (FTabState.MouseInControl_Directly)
        colors[0] = HotFontColor;
    if (IsActive()) {
        colors[1] = pages ? pages->TabColorFont() : clNone;
    } else {
        colors[1] = ColorFontPas;
        colors[2] = pages ? pages->TabColorFontPas() : clNone;
    }
    for (const TColor c : colors)
        if (c != clNone && c != clDefault)
            return c;
    if (pages && pages->TabColorFont() != clNone && pages->TabColorFont() != clDefault)
        return pages->TabColorFont();
    return Font().Color();
}

bool TTab::IsOnCloseButton(Integer X, Integer Y) const
{
    if (!FShowCloseButton)
        return false;
    const TRect r = CloseButtonRect();
    // The hit zone is the box grown by 2 px: for Rect(68,5,75,12), X 66..76 and Y 3..13.
    return X >= r.Left - 2 && X < r.Right + 2 && Y >= r.Top - 2 && Y < r.Bottom + 2;
}

void TTab::SetMouseOnCloseButton(bool Value)
{
    if (Value != FTabState.FMouseOnCloseButton) {
        FTabState.FMouseOnCloseButton = Value;
        repaint();
    }
}

// Leaving drops the pressed state and the highlight. Other hot events carry no position, so the
// cursor is read and mapped to the tab.
void TTab::OnTabHot(THotType HotType)
{
    if (HotType == htLeave) {
        FTabState.FCloseButtonDown = false;
        SetMouseOnCloseButton(false);
    } else {
        const QPoint p = mapFromGlobal(QCursor::pos());
        SetMouseOnCloseButton(IsOnCloseButton(p.x(), p.y()));
    }
}

// False means the event is consumed. The before-activation handler stops it by failing or by
// clearing proceed. Double-clicks skip the close button, drag preparation and activation; they
// only record the button and call the after-activation handler.
bool TTab::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    bool proceed = true;
    if (!CallOut(this, OnMouseDown_BeforeActive, this, Button, Shift, X, Y, proceed) || !proceed)
        return false;
    if (!(Shift & ssDouble)) {
        // A close-button press records the left button so MouseUp sees it, and returns before
        // dragging or activation.
        if (Button == mbLeft && IsOnCloseButton(X, Y)) {
            FTabState.DownedButtons |= ssLeft;
            FTabState.FCloseButtonDown = true;
            update();
            return false;
        }
        TZorPages *pages = FPanelPages;
        if (pages && (Button == mbLeft || Button == mbRight)) {
            const QPoint screen = mapToGlobal(QPoint(X, Y));
            pages->PrepareTabDrag(this, Point(screen.x(), screen.y()));
        }
        // The activation may free the control, and this tab with it.
        const QPointer<TTab> self(this);
        // Activation happens on the press only when the pages do not wait for the release; a
        // failing PanelClick consumes the event.
        if (pages && Button == mbLeft && FCanActive && !pages->IsTabOnClick_AfterMouseUp && !pages->PanelClick(this))
            return false;
        if (!self)
            return false;
    }
    FTabState.DownedButtons |= ButtonBit(Button);
    return CallOut(this, OnMouseDown_AfterActive, this, Button, Shift, X, Y);
}

// Close and deferred activation need a left press recorded on this tab. Handled is true after a
// close-button press, so such a release never activates, even when it ends off the button.
bool TTab::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    const bool leftWasDown = FTabState.DownedButtons & ssLeft;
    bool handled = false;
    if (Button == mbLeft && leftWasDown) {
        handled = FTabState.FCloseButtonDown;
        const bool closeClick = FTabState.FCloseButtonDown && IsOnCloseButton(X, Y);
        FTabState.FCloseButtonDown = false;
        update();
        // OnClickCloseButton fires only when the release lands on the button; if it fails, the
        // event is consumed.
        if (closeClick && FPanelPages && !CallOut(this, FPanelPages->OnClickCloseButton, this))
            return false;
    }
    // Deferred activation happens only for a single left release inside the client rect that the
    // close button did not take.
    if (FPanelPages && FPanelPages->IsTabOnClick_AfterMouseUp && !handled && FCanActive && Button == mbLeft &&
        !(Shift & ssDouble) && X >= 0 && Y >= 0 && X < ClientRect().Right && Y < ClientRect().Bottom && leftWasDown) {
        // The activation may free the control, and this tab with it.
        const QPointer<TTab> self(this);
        if (!FPanelPages->PanelClick(this) || !self)
            return false;
    }
    // The button's bit is cleared, and a left or right release ends any drag wait.
    FTabState.DownedButtons &= TShiftState(~ButtonBit(Button));
    if (FPanelPages && (Button == mbLeft || Button == mbRight))
        FPanelPages->EndTabDragWait();
    return true;
}

// While a drag is awaited, each move checks in screen coordinates whether it has started. After
// that, the close button's highlight follows the cursor, and the tab repaints while the button is
// held down off it.
bool TTab::MouseMove(TShiftState, Integer X, Integer Y)
{
    if (FPanelPages && FPanelPages->State().FIsWaitDrag) {
        // The drag runs the host's handlers, which may free the tab.
        const QPointer<TTab> self(this);
        const QPoint screen = mapToGlobal(QPoint(X, Y));
        FPanelPages->CheckTabDragStart(Point(screen.x(), screen.y()));
        if (!self)
            return false;
    }
    const bool on = IsOnCloseButton(X, Y);
    if (on != FTabState.FMouseOnCloseButton) {
        FTabState.FMouseOnCloseButton = on;
        update();
    } else if (!on && FTabState.FCloseButtonDown) {
        update();
    }
    return true;
}

// Buttons that MouseButtonOf does not know go to the panel unchanged; for the others, a false
// MouseDown accepts the event and skips the panel's handler.
void TTab::mousePressEvent(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    const TShiftState shift = MouseShiftState(*Event);
    TMouseButton button;
    if (!MouseButtonOf(*Event, button)) {
        TZorPanel::mousePressEvent(Event);
    } else if (button == mbRight) {
        // Qt sends the tab its context-menu event after the press: the steps wait for it (what the panel does
        // with a right press is only taking it).
        Event->accept();
        // Shift and position are captured because the step runs after this event is gone.
        WaitStep(this, [this, shift, pos] { MouseDown(mbRight, shift, pos.x(), pos.y()); });
    } else if (MouseDown(button, shift, pos.x(), pos.y())) {
        TZorPanel::mousePressEvent(Event);
    } else {
        Event->accept();
    }
}

void TTab::mouseDoubleClickEvent(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    TMouseButton button;
    if (!MouseButtonOf(*Event, button) || MouseDown(button, MouseShiftState(*Event), pos.x(), pos.y()))
        TZorPanel::mouseDoubleClickEvent(Event);
    else
        Event->accept();
}

// The panel's handler runs first; MouseUp runs only if the tab survived it, and a false result
// accepts the event.
void TTab::mouseReleaseEvent(QMouseEvent *Event)
{
    // The panel's own release handlers may free the tab.
    const QPointer<TTab> self(this);
    TZorPanel::mouseReleaseEvent(Event);
    const QPoint pos = Event->position().toPoint();
    TMouseButton button;
    if (!self || (MouseButtonOf(*Event, button) && !MouseUp(button, MouseShiftState(*Event), pos.x(), pos.y())))
        Event->accept();
}

void TTab::mouseMoveEvent(QMouseEvent *Event)
{
    const QPointer<TTab> self(this);
    TZorPanel::mouseMoveEvent(Event);
    const QPoint pos = Event->position().toPoint();
    if (!self || !MouseMove(MouseShiftState(*Event), pos.x(), pos.y()))
        Event->accept();
}

// ---- TSheet ----

TSheet::~TSheet()
{
    // Excluding the sheet also relays out the tabs.
    if (FPanelPages)
        FPanelPages->ExcludeWithOneLayout(nullptr, this);
}

TSheet *TSheet::CreateAndInclude(QWidget *AOwner, TZorPages *iPanelPages)
{
    return CreateIncluded<TSheet>(AOwner, iPanelPages);
}

// ---- Back panels ----

TTabsExt::~TTabsExt()
{
    if (FPanelPages)
        FPanelPages->ForgetBackPanel(this);
}

TTabsExt *TTabsExt::CreateAndInclude(QWidget *AOwner, TZorPages *iPanelPages)
{
    return CreateIncluded<TTabsExt>(AOwner, iPanelPages);
}

TTabs::~TTabs()
{
    // The drop target is released before the strip leaves the pages.
    if (FDropTarget)
        FDropTarget->UnLockAndDestroy();
    if (FPanelPages)
        FPanelPages->ForgetBackPanel(this);
}

TTabs *TTabs::CreateAndInclude(QWidget *AOwner, TZorPages *iPanelPages)
{
    auto *strip = CreateIncluded<TTabs>(AOwner, iPanelPages);
    // The strip covers the owner's whole client area; with no owner it starts at zero size.
    strip->setGeometry(0, 0, AOwner ? AOwner->width() : 0, AOwner ? AOwner->height() : 0);
    return strip;
}

// While resizes are held even the panel's own handler is skipped; otherwise the tabs are laid out
// again unless the pages are loading.
void TTabs::resizeEvent(QResizeEvent *Event)
{
    if (IsResizeHeld())
        return;
    TZorPanel::resizeEvent(Event);
    if (FPanelPages && !FPanelPages->IsLoading())
        FPanelPages->SetTabSizesAndCoords(0);
}

TSheetsB::~TSheetsB()
{
    if (FPanelPages)
        FPanelPages->ForgetBackPanel(this);
}

TSheetsB *TSheetsB::CreateAndInclude(QWidget *AOwner, TZorPages *iPanelPages)
{
    return CreateIncluded<TSheetsB>(AOwner, iPanelPages);
}

void TSheetsB::resizeEvent(QResizeEvent *Event)
{
    if (IsResizeHeld())
        return;
    TZorPanel::resizeEvent(Event);
    // The sheet panel's resize places the sheets rather than the tabs.
    if (FPanelPages && !FPanelPages->IsLoading())
        FPanelPages->SetSheets_SizesAndPlaces();
}
