// The strip's scroll panel with its back, forward and list buttons: when the tabs need it, how it stands and
// paints, the held scrolling and the tab list.
#include "ZorPages.h"

#include "zorButStyles.h"
#include "zorControlsLib.h"
#include "zorUni_Lib_TextMeasure.h"
#include "zorUtilsLib_Colors.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// One polyline in two colours: the second part has no start point of its own.
struct TArrowStroke {
    std::vector<TPoint> First;  // in the first colour
    std::vector<TPoint> Second; // continued from the first stroke's end in the second colour
};

// Points around the centre (w,h): back is up on side strips and left otherwise; forward is down or
// right. For example, at centre (10,8) the left arrow's first stroke runs (11,11), (8,8), (11,5).
TArrowStroke ArrowPoints(Integer w, Integer h, bool IsForward, bool IsSideStrip)
{
    if (!IsForward && IsSideStrip) // up
        return {{{w - 3, h + 1}, {w, h - 2}, {w + 3, h + 1}}, {{w + 2, h + 1}, {w, h - 1}, {w - 3, h + 2}}};
    if (!IsForward) // left
        return {{{w + 1, h + 3}, {w - 2, h}, {w + 1, h - 3}}, {{w + 1, h - 2}, {w - 1, h}, {w + 2, h + 3}}};
    if (IsSideStrip) // down
        return {{{w + 3, h - 1}, {w, h + 2}, {w - 3, h - 1}, {w - 2, h - 1}}, {{w, h + 1}, {w + 3, h - 2}}};
    // right
    return {{{w - 1, h - 3}, {w + 2, h}, {w - 1, h + 3}, {w - 1, h + 2}}, {{w + 1, h}, {w - 2, h - 3}}};
}

void FillTriangle(TCanvas &Canvas, TColor Color, const std::vector<TPoint> &Points)
{
    Canvas.Pen.Color = Color;
    Canvas.Brush.Color = Color;
    Canvas.Brush.Style = bsSolid;
    Canvas.Polygon(Points);
}

// Skips a null button or an unchanged colour, so SetLook runs only when something changes.
void SetButColor(TZorBut *But, TColor Color)
{
    if (!But || But->Look().Color == Color)
        return;
    TZorButLook look = But->Look();
    look.Color = Color;
    But->SetLook(look);
}

// Caption line breaks as the list's text wants them: a lone CR becomes CR LF.
QString ListItemText(const QString &Caption)
{
    // "A\rB" becomes "A\r\nB", "A\r\nB" is kept as it is, and a trailing "\r" gets "\n" added.
    QString text;
    text.reserve(Caption.size());
    for (qsizetype i = 0; i < Caption.size(); ++i) {
        text += Caption[i];
        if (Caption[i] == u'\r' && (i + 1 >= Caption.size() || Caption[i + 1] != u'\n'))
            text += u'\n';
    }
    return text;
}

} // namespace

// ---- Painters ----

void DrawScrollArrow(TCanvas &Canvas, Integer W, Integer H, bool IsForward, bool IsSideStrip, bool IsEnabled,
                     TColor SignColor, TColor ButColor)
{
    // The arrow is centred on the button: W/2 and H/2.
    const TArrowStroke stroke = ArrowPoints(W / 2, H / 2, IsForward, IsSideStrip);
    TColor first = SignColor, second = SignColor;
    // A disabled arrow ignores SignColor and is drawn in the button colour lightened and darkened
    // by 40. Forward arrows are light first and dark second; back arrows are the other way round.
    // The mask keeps only the RGB bytes.
    if (!IsEnabled) {
        const TColor rgb = ColorToRGB(ButColor) & 0xFFFFFF;
        const TColor light = OffsetColor(rgb, 40), dark = OffsetColor(rgb, -40);
        first = IsForward ? light : dark;
        second = IsForward ? dark : light;
    }
    Canvas.Pen.Color = first;
    // Only the first stroke starts with MoveTo; the second goes on with LineTo from where the
    // first ended.
    Canvas.MoveTo(stroke.First[0].X, stroke.First[0].Y);
    for (size_t i = 1; i < stroke.First.size(); ++i)
        Canvas.LineTo(stroke.First[i].X, stroke.First[i].Y);
    Canvas.Pen.Color = second;
    for (const TPoint &p : stroke.Second)
        Canvas.LineTo(p.X, p.Y);
}

void DrawListGlyph(TCanvas &Canvas, Integer W, Integer H, bool IsPressed)
{
    const Integer p = IsPressed ? 1 : 0;
    // Pressed shifts the glyph 1 px right and down. For example, W=H=20 unpressed gives cx=10,
    // cy=9, d=10.
    const Integer cx = W / 2 + p, cy = H / 2 - 1 + p, d = cy + 1;
    // Read before anything is drawn: the shadow takes its shades from the button's surface.
    const TColor back = Canvas.Pixels(2, 2);
    // A white diamond of radius 5 around (cx,d); the shaded edge below it is drawn only when the
    // button is not pressed.
    FillTriangle(Canvas, clWhite, {{cx - 5, d}, {cx, d - 5}, {cx + 5, d}, {cx, d + 5}});
    if (!IsPressed) {
        const auto line = [&Canvas](TColor Color, const std::vector<TPoint> &Points) {
            Canvas.Pen.Color = Color;
            Canvas.MoveTo(Points[0].X, Points[0].Y);
            for (size_t i = 1; i < Points.size(); ++i)
                Canvas.LineTo(Points[i].X, Points[i].Y);
        };
        const TColor shade1 = ChangeColorLumSat(back, -1.5f, 1.1f);
        const TColor shade2 = ChangeColorLumSat(back, -2.0f, 1.2f);
        const TColor shade3 = ChangeColorLumSat(back, -3.0f, 1.3f);
        line(shade1, {{cx - 4, d + 3}, {cx + 1, d + 8}, {cx + 6, d + 3}, {cx + 4, d + 1}});
        line(shade2, {{cx - 3, d + 3}, {cx + 1, d + 7}, {cx + 5, d + 3}, {cx + 3, d + 1}});
        line(shade3, {{cx + 1, d + 6}, {cx + 5, d + 2}});
        line(shade3, {{cx + 3, d + 3}, {cx, d + 6}});
    }
    FillTriangle(Canvas, 0x09FF09, {{cx - 2, cy}, {cx - 1, d - 2}, {cx - 1, cy}});
    FillTriangle(Canvas, 0x00C100, {{cx, d - 3}, {cx + 2, cy}, {cx, cy}});
    FillTriangle(Canvas, 0x00C100, {{cx - 3, d}, {cx - 1, d}, {cx - 1, d + 2}});
    FillTriangle(Canvas, 0x007100, {{cx, d}, {cx + 3, d}, {cx, d + 3}});
}

namespace {

bool IsSideStripOf(const TZorPages *Pages)
{
    return Pages && (Pages->TabPosition() == pptpLeft || Pages->TabPosition() == pptpRight);
}

void DrawArrowOf(TZorBut &But, TZorPages *Pages, bool IsForward)
{
    if (!But.CanvasCur || !Pages)
        return;
    DrawScrollArrow(*But.CanvasCur, But.width(), But.height(), IsForward, IsSideStripOf(Pages), But.Enabled(),
                    Pages->UpDownColorSign(), But.Look().Color);
}

} // namespace

void TUpBut::DrawUpArrow() { DrawArrowOf(*this, FPanelPages, false); }

void TDownBut::DrawDownArrow() { DrawArrowOf(*this, FPanelPages, true); }

void TListAllButton::DrawListButtonGlyph()
{
    if (CanvasCur)
        DrawListGlyph(*CanvasCur, width(), height(), IsButNowDown(false));
}

void TListAllButton::DrawListButtonWithCorner()
{
    DrawListButtonGlyph();
    if (CanvasCur && FPanelPages && FPanelPages->D.common_IsDrawTabsCorner_AtTabOutside)
        FPanelPages->DrawTabsCorner(this, 0, true, *CanvasCur);
}

// ---- The panel ----

void TZorPages::FreeUpDownPanel()
{
    // The scroll timers are killed even when there is no panel. The pointers are cleared before
    // deleteLater, so nothing reaches a panel that is waiting to be freed.
    FTimers->KillTimer(PagesScrollBackTimer);
    FTimers->KillTimer(PagesScrollForwardTimer);
    if (!FUpDownPanel)
        return;
    TZorPanelCC *panel = FUpDownPanel;
    FUpDownPanel = nullptr;
    FUpButton = nullptr;
    FDownButton = nullptr;
    FTabListButton = nullptr;
    panel->hide();
    panel->deleteLater();
}

void TZorPages::CreateUpDownPanel()
{
    auto *panel = new TZorPanelCC(FTabsBackPanel);
    panel->SetParentColor(true);
    FUpDownPanel = panel;
    FUpButton = new TUpBut(panel, this);
    FDownButton = new TDownBut(panel, this);
    FTabListButton = new TListAllButton(panel, this);
    // The glass bands follow the buttons' heights: they are placed before they are styled.
    PlaceUpDownPanel();
    // Each of the three buttons gets the same default style, with the panel as its parent.
    for (TZorBut *button : {static_cast<TZorBut *>(FUpButton), static_cast<TZorBut *>(FDownButton),
                            static_cast<TZorBut *>(FTabListButton)})
        ApplyZorButStyle(*button, 0, nullptr, nullptr, gbtNone, QString(), false, nullptr, panel, 0, 0, nullptr, 0);

    // The whole list button opens the list, without a triangle.
    TZorButLook look = FTabListButton->Look();
    look.Surf.TriangleZone = ZoneWhole;
    look.Surf.PTriangleZoneColors = look.Surf.PColorsDescs;
    look.PTriangleBrdFormDescs = look.PBrdFormDescs;
    look.FIsDrawTriangle = false;
    FTabListButton->SetLook(look);

    TUpBut *up = FUpButton;
    TDownBut *down = FDownButton;
    TListAllButton *list = FTabListButton;
    up->OnDraw = [up](QObject *) { up->DrawUpArrow(); };
    down->OnDraw = [down](QObject *) { down->DrawDownArrow(); };
    // With an icon set, the list button draws no glyph, only the corner when corners are drawn
    // outside.
    if (const TPagesOptions &options = PagesOptions(); options.TabListButtonIcon) {
        list->SetIcon(options.TabListButtonIcon, options.TabListButtonIconWidth, options.TabListButtonIconHeight);
        if (D.common_IsDrawTabsCorner_AtTabOutside)
            list->OnDraw = [this, list](QObject *) {
                if (list->CanvasCur)
                    DrawTabsCorner(list, 0, true, *list->CanvasCur);
            };
    } else if (D.common_IsDrawTabsCorner_AtTabOutside) {
        list->OnDraw = [list](QObject *) { list->DrawListButtonWithCorner(); };
    } else {
        list->OnDraw = [list](QObject *) { list->DrawListButtonGlyph(); };
    }
    list->OnShowList = [this](QObject *Sender) { OnDropDownTabList(Sender); };
    list->OnListEnterItem = [this](QObject *Sender) { OnTabListEnterItem(Sender); };
}

// Side strips: the panel is as wide as the strip and UpDownPanelSideHeight high, at the bottom
// when FUpDownRight is set, and is split into thirds. For example, w=62 gives 20, 20 and 22.
// Horizontal strips: the panel is UpDownPanelWidth wide and as high as the strip. Up and down
// share the top half and the list takes the rest; h=25 gives 12 and 13. The panel and buttons are
// used without checks, so they must already exist.
void TZorPages::PlaceUpDownPanel()
{
    TZorPanelCC *panel = FUpDownPanel;
    const Integer stripW = FTabsBackPanel->width(), stripH = FTabsBackPanel->height();
    if (!IsHorizontal()) {
        const Integer w = stripW, h = UpDownPanelSideHeight;
        panel->setGeometry(0, FUpDownRight ? stripH - h : 0, w, h);
        const Integer third = w / 3;
        FUpButton->setGeometry(0, 0, third, h);
        FDownButton->setGeometry(third, 0, third, h);
        FTabListButton->setGeometry(2 * third, 0, w - 2 * third, h);
    } else {
        const Integer w = UpDownPanelWidth, h = stripH;
        panel->setGeometry(FUpDownRight ? stripW - w : 0, 0, w, h);
        const Integer half = h / 2, halfW = w / 2;
        FUpButton->setGeometry(0, 0, halfW, half);
        FDownButton->setGeometry(halfW, 0, w - halfW, half);
        FTabListButton->setGeometry(0, half, w, h - half);
    }
}

// Returns false only when the host's OnSetPageButProps fails. While loading, nothing changes. With
// one tab or fewer, only FUpDownAlways asks for the panel. Otherwise the panel is needed when the
// visible tabs' extents add up past the strip's; for example, 120+90 = 210 against 200.
// iIsDecUpDownSize first takes the existing panel's extent off the room.
bool TZorPages::CreateUpDownIfNeed(bool iIsDecUpDownSize)
{
    if (FState.FLoading)
        return true;
    const bool h = IsHorizontal();
    bool needed = FUpDownAlways;
    if (!needed && TabCount() > 1 && FTabsBackPanel) {
        Integer sum = 0;
        for (const TTabCluster &c : FTabs)
            if (c.FTabPanel && c.FTabPanel->TabVisible())
                sum += h ? c.FTabPanel->width() : c.FTabPanel->height();
        Integer room = h ? FTabsBackPanel->width() : FTabsBackPanel->height();
        if (iIsDecUpDownSize && FUpDownPanel)
            room -= h ? FUpDownPanel->width() : FUpDownPanel->height();
        needed = sum > room;
    }
    if (!needed || !FTabsMainBackPanel || !FTabsBackPanel) {
        FreeUpDownPanel();
        return true;
    }
    if (!FUpDownPanel)
        CreateUpDownPanel();
    else
        PlaceUpDownPanel();

    // The handlers are set again on each call. A press posts a message, so scrolling runs after
    // the press handling; any release kills both timers.
    for (const bool forward : {false, true}) {
        TZorBut *button = forward ? static_cast<TZorBut *>(FDownButton) : static_cast<TZorBut *>(FUpButton);
        button->OnMouseDown = [this, forward](QWidget *, TMouseButton Button, TShiftState, Integer, Integer) {
            if (Button == mbLeft)
                PostMessage(this, PagesMsg_ScrollButtonPressed, forward ? 1 : 0);
        };
        button->OnMouseUp = [this](QWidget *, TMouseButton, TShiftState, Integer, Integer) {
            FTimers->KillTimer(PagesScrollBackTimer);
            FTimers->KillTimer(PagesScrollForwardTimer);
        };
    }
    FUpDownPanel->show();
    FUpDownPanel->raise();

    // The scroll buttons take the panel's colour; the list button takes FUpDownColor.
    SetButColor(FUpButton, FUpDownPanel->Color());
    SetButColor(FDownButton, FUpDownPanel->Color());
    SetButColor(FTabListButton, FUpDownColor);

    // Each scroll button is enabled only while tabs lie past that end.
    FUpButton->SetEnabled(!CheckFirstIsFirst());
    FDownButton->SetEnabled(!CheckLastIsLast());
    CheckUpDownButtonsSizes();

    // The host may free a button, or the whole control, as it styles them.
    const std::pair<TButPagesType, QPointer<TZorBut>> buttons[] = {
        {bpUp, FUpButton}, {bpDown, FDownButton}, {bpList, FTabListButton}};
    for (const auto &[type, button] : buttons)
        if (button && !CallOut(this, OnSetPageButProps, this, type, button.data()))
            return false;
    return true;
}

// With neither scroll button enabled, both are hidden and the list button fills the panel.
// Otherwise it sits below the up button on horizontal strips and takes the panel's full height on
// side strips.
void TZorPages::CheckUpDownButtonsSizes()
{
    if (!FUpDownPanel || !FUpButton || !FDownButton || !FTabListButton)
        return;
    const bool any = FUpButton->Enabled() || FDownButton->Enabled();
    FUpButton->setVisible(any);
    FDownButton->setVisible(any);
    const Integer panelH = FUpDownPanel->height();
    if (any && IsHorizontal()) {
        const Integer top = FUpButton->y() + FUpButton->height();
        FTabListButton->setGeometry(FTabListButton->x(), top, FTabListButton->width(), panelH - top);
    } else if (any) {
        FTabListButton->setGeometry(FTabListButton->x(), 0, FTabListButton->width(), panelH);
    } else {
        // Alone, the list button fills the panel.
        FTabListButton->setGeometry(0, 0, FUpDownPanel->width(), panelH);
    }
}

// Tabs with TabVisible false are skipped. A tab that is hidden but TabVisible lies scrolled out
// before the shown ones, so the result is false. Otherwise the first shown tab decides, by
// starting at or past the start position. No tabs gives true.
bool TZorPages::CheckFirstIsFirst() const
{
    Integer startLeft, startTop;
    GetStartTabLeftTop(startLeft, startTop);
    for (const TTabCluster &c : FTabs) {
        const TTab *tab = c.FTabPanel;
        if (!tab)
            continue;
        if (!tab->isHidden())
            return IsHorizontal() ? tab->x() >= startLeft : tab->y() >= startTop;
        if (tab->TabVisible())
            return false;
    }
    return true;
}

bool TZorPages::CheckLastIsLast() const
{
    for (auto it = FTabs.rbegin(); it != FTabs.rend(); ++it) {
        const TTab *tab = it->FTabPanel;
        if (!tab)
            continue;
        if (!tab->isHidden()) {
            const bool h = IsHorizontal();
            // The limit is GetTabStripRoom when the panel is on the right, and the strip's whole
            // extent otherwise.
            const Integer limit = FUpDownRight     ? GetTabStripRoom()
                                  : FTabsBackPanel ? (h ? FTabsBackPanel->width() : FTabsBackPanel->height())
                                                   : 0;
            return (h ? tab->x() + tab->width() : tab->y() + tab->height()) <= limit;
        }
        if (tab->TabVisible())
            return false;
    }
    return true;
}

// ---- Scrolling by the buttons ----

void TZorPages::ScrollButtonPressed(bool IsForward)
{
    // One step is scrolled now. The repeat timer starts with the first pause only if the step
    // moved the tabs and the button is still held.
    FTimers->KillTimer(PagesScrollBackTimer);
    FTimers->KillTimer(PagesScrollForwardTimer);
    const TZorBut *button = IsForward ? static_cast<TZorBut *>(FDownButton) : static_cast<TZorBut *>(FUpButton);
    if (!button)
        return;
    // The press only posted this: a quick click may have been released already and then must not repeat.
    const bool held = button->State().FIsMouseDown;
    if (SetTabSizesAndCoords(IsForward ? 1 : -1) && held)
        FTimers->SetTimer(IsForward ? PagesScrollForwardTimer : PagesScrollBackTimer, ScrollHoldFirstPause);
}

void TZorPages::ScrollHoldTick(bool IsForward)
{
    // Each call steps once and re-arms with the shorter pause, as long as the step moved and the
    // button is shown and enabled.
    if (!SetTabSizesAndCoords(IsForward ? 1 : -1))
        return;
    const TZorBut *button = IsForward ? static_cast<TZorBut *>(FDownButton) : static_cast<TZorBut *>(FUpButton);
    if (button && !button->isHidden() && button->Enabled())
        FTimers->SetTimer(IsForward ? PagesScrollForwardTimer : PagesScrollBackTimer, ScrollHoldRepeatPause);
}

bool TZorPages::event(QEvent *Event)
{
    if (const TMessageEvent *m = AsMessage(Event); m && m->Msg() == PagesMsg_ScrollButtonPressed) {
        // WParam 1 is forward, as the down button posts it.
        ScrollButtonPressed(m->WParam == 1);
        return true;
    }
    return TWinControlCC::event(Event);
}

// ---- The tab list ----

void TZorPages::OnDropDownTabList(QObject *)
{
    // With the start at 0, a list index maps straight to the visible tab order until the host adds
    // items before the tabs.
    FState.TabsInListStartInd = 0;
    if (!FTabListButton)
        return;
    TListAllButton *button = FTabListButton;
    if (button->Lister.Lists.empty())
        button->Lister.Lists.emplace_back();
    TListDescription &list = button->Lister.Lists.front();
    list.IsVariableHeight = true;
    constexpr TColor navy = 0x800000;
    list.FocusedBackColors = {navy, navy, navy, navy};
    list.FocusedMargColors = {navy, navy, navy, navy};
    list.FocusedFrameColor = navy;
    list.FocusedMargSepColor = navy;
    TDropList *dropList = button->GetMainListBox();
    for (const TTabCluster &c : FTabs) {
        if (!c.FTabPanel || !c.FTabPanel->TabVisible())
            continue;
        TItemDescription item = DefItemDescription;
        item.LeftT = ListItemText(c.FTabPanel->Caption());
        // Measured text height plus 4, capped to fit int16; 17 when there is no list box.
        item.ListItemHeight = int16_t(
            std::min(dropList ? CalcTextRectHeight(dropList->Canvas(), item.LeftT) + 4 : 17, Integer(INT16_MAX)));
        list.ItemDescs.push_back(std::move(item));
    }
    CallOut(this, OnShowTabList, this);
}

void TZorPages::OnTabListEnterItem(QObject *Sender)
{
    const auto *popup = dynamic_cast<const TZorPopup *>(Sender);
    if (!popup)
        return;
    // Items the host put before the tabs, and anything past them, name no tab.
    const Integer k = popup->State().ChoosedItemIndex - FState.TabsInListStartInd;
    TPTabCluster c = k >= 0 ? GetTabClusterByVisibleInd(k) : nullptr;
    if (!c)
        return;
    // The tabs are laid out again only when the activation succeeds.
    if (SetActivePageIndex(Integer(c - FTabs.data())))
        SetTabSizesAndCoords(0);
}
