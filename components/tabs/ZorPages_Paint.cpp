// Painting of the page control through the painters a host installs: the drawing record is filled for a tab,
// the sheet background or a strip corner, then the painter is called; without one the control's own look.
#include "ZorPages.h"

#include "zorButLib.h"
#include "zorControlsLib.h"
#include "zorUtilsLib_Colors.h"

#include <algorithm>

namespace {

// The second glass colour of the tab's current state stands for its brush when a neighbour or a
// strip corner is painted.
TColor GlassBrushOf(const TTab *Tab) { return Tab->IsActive() ? Tab->FTabActGlass.Color2 : Tab->FTabPasGlass.Color2; }

TColor BorderOf(const TTab *Tab) { return Tab->IsActive() ? Tab->SepColorOutAct : Tab->SepColorOutPas; }

} // namespace

// ---- Separator colours ----

void TTab::SetSepColors(TTab *Self, TZorPages *iPages)
{
    // Self may be null, and then the control's colour is the brush; a clNone brush also falls back
    // to it. Each colour takes the tab's own value unless it is clDefault, then the control's.
    // Colour 1 defaults to the brush. Colour 2 defaults to the brush made lighter (+2.5) for
    // top/left tabs or darker (-2.5) for bottom/right ones. The results go into the shared record
    // D.
    if (!iPages)
        return;
    TColor brush = Self ? Self->GetTabBrushColor() : iPages->Color();
    if (brush == clNone)
        brush = iPages->Color();
    brush = ColorToRGB(brush);
    TDPData_Tab_Draw &D = iPages->D;

    D.common_calcSepColor0 = Self && Self->SepColor0 != clDefault ? Self->SepColor0 : iPages->SepColor0();
    TColor c1 = Self && Self->SepColor1 != clDefault ? Self->SepColor1 : iPages->SepColor1();
    D.common_calcSepColor1 = c1 == clDefault ? brush : c1;
    TColor c2 = Self && Self->SepColorOutAct != clDefault ? Self->SepColorOutAct : iPages->SepColor2();
    if (c2 == clDefault) {
        const TTabPosition pos = iPages->TabPosition();
        c2 = ChangeColorLuminance(brush, pos == pptpTop || pos == pptpLeft ? 2.5f : -2.5f);
    }
    D.common_calcSepColor2 = c2;
}

void TZorPages::RecalcSepColors() { TTab::SetSepColors(GetActiveTab(), this); }

// ---- Tabs ----

void TTab::FillTabDrawData(TCanvas &Canvas)
{
    // All tabs share the control's one record D, so it must be filled right before each tab is
    // painted. In the mode where the active tab stands above the others, the active and passive
    // tabs get their own margins and text top margin; otherwise both use TabMarg.
    TZorPages *pages = FPanelPages;
    TDPData_Tab_Draw &D = pages->D;
    const bool active = IsActive();

    D.thisTabInd = GetTabIndex();
    D.tabCount = pages->TabCount();
    D.firstVisibleTabInd = pages->GetFirstShownTabInd();
    D.isActiveTab = active;

    D.common_tabMarg = pages->TabMarg();
    if (!D.common_IsActTabAboveOtherTabs) {
        D.common_tabMarg_ForActTab = D.common_tabMarg;
    } else {
        D.common_tabMarg = active ? pages->ActTab_TabTopMarg : pages->PasTab_TabTopMarg;
        D.common_textTopMarg = active ? pages->ActTab_TextTopMarg : pages->PasTab_TextTopMarg;
        D.common_tabMarg_ForActTab = pages->ActTab_TabTopMarg;
    }

    D.canvas = &Canvas;
    D.caption = Caption();
    Canvas.Font = Font();
    Canvas.Font.SetColor(GetTabFontColor());
    D.Font = &Canvas.Font;
    D.colorFontPas = ColorFontPas;

    // The host's OnDraw runs first; the shine icon is drawn over it only if that call-out reports
    // the control still alive.
    if (OnDraw || PCurShine)
        D.onDraw = [this](TCanvas &On) {
            CurCanvas = &On;
            if (CallOut(this, OnDraw, On) && PCurShine)
                DrawIconEx(On.Image(), PCurShine->X, PCurShine->Y, PCurShine->AIcon, PCurShine->IcoWidth,
                           PCurShine->IcoHeight);
        };
    else
        D.onDraw = nullptr;

    D.tab = this;
    if (pages->OnDrawText)
        D.common_onDrawText = [pages](QObject *Tab, TCanvas &On, TRect TextR, uint32_t Flags, bool &IsDefault) {
            CallOut(pages, pages->OnDrawText, static_cast<TTab *>(Tab), On, TextR, Flags, IsDefault);
        };
    else
        D.common_onDrawText = nullptr;
    D.iconHandle = IconHandle;
    D.iconWidth = IconWidth;
    D.iconHeight = IconHeight;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    D.screenTopLeft = Point(origin.x(), origin.y());
    // Coordinates start at 0 because Paint draws into a bitmap of the tab's own size.
    D.tabLeft = 0;
    D.tabTop = 0;
    D.tabWidth = width();
    D.tabHeight = height();
    D.timerBlendPercent = State().FTimerBlendPercent;
    D.backColor = pages->TabsBackPanel() ? pages->TabsBackPanel()->Color() : pages->Color();
    D.tab_sepColor2 = SepColorOutAct;
    D.tab_sepColor1 = SepColor1;
    D.tab_sepColor0 = SepColor0;
    D.tab_sepColorPas = SepColorOutPas;
    D.tab_sepColorGlass = SepColorGlass;
    D.tab_sepColorGlassPas = SepColorGlassPas;
    D.leftSepColor = LeftSepColor;
    D.rightSepColor = RightSepColor;
    D.tab_flameColorAct = FlameColorAct;
    D.tab_flameColorPas = FlameColorPas;
    D.colorSepInAct = ColorSepInAct;
    D.colorSepInPas = ColorSepInPas;
    D.hotFontColor = HotFontColor;
    D.tabColorCateg = ColorCateg;

    // Folder style needs the neighbours' brushes and borders, so their edges can be matched. The
    // neighbours are the tabs at index ±1, visible or not. A missing one gives the strip's back
    // colour, and an unknown own index (-1) gives no right neighbour.
    if (D.common_isFolderTabsStyle) {
        D.tabActFlat = FTabActGlass.Color2;
        D.tabPasFlat = FTabPasGlass.Color2;
        D.tabActBorder = SepColorOutAct;
        D.tabPasBorder = SepColorOutPas;
        const TTab *left = pages->GetTabByInd(D.thisTabInd - 1);
        const TTab *right = D.thisTabInd >= 0 ? pages->GetTabByInd(D.thisTabInd + 1) : nullptr;
        D.tabBrushLeft = left ? GlassBrushOf(left) : D.backColor;
        D.tabOtherBorderLeft = left ? BorderOf(left) : D.backColor;
        D.tabOtherColorCategLeft = left ? left->ColorCateg : ccNone;
        D.tabBrushRight = right ? GlassBrushOf(right) : D.backColor;
        D.tabOtherBorderRight = right ? BorderOf(right) : D.backColor;
        D.tabOtherColorCategRight = right ? right->ColorCateg : ccNone;
    } else {
        D.tabActGlass = FTabActGlass;
        D.tabPasGlass = FTabPasGlass;
    }

    D.Alignment = Alignment;
    // The added space of this tab and of the next visible one goes into the separator drawing; no
    // next tab marks this one as the last visible.
    if (D.common_isCanDrawSepLine_BetweenTabs) {
        const Integer next = pages->GetNextVisibleTabInd(D.thisTabInd);
        D.addedSpaceOfThisTab = FTabState.FCurrentAddedSpace;
        D.addedSpaceOfNextTab = next >= 0 ? pages->GetTabByInd(next)->TabState().FCurrentAddedSpace : 0;
        D.isLastVisibleTab = next < 0;
    }
    D.isMouseInControl_Directly = FTabState.MouseInControl_Directly;
    D.isAsMenu = TabStyle == ppsMenu;
    D.isUseTabSelfActGlass = IsUseTabSelfActGlass;
    D.isUseTabSelfPasGlass = IsUseTabSelfPasGlass;
    D.showCloseButton = FShowCloseButton;
    D.mouseOnCloseButton = FTabState.FMouseOnCloseButton;
    D.closeButtonDown = FTabState.FCloseButtonDown;
    D.IsIconYCenter = IsIconYCenter;
    D.IsExistTabImage = IconHandle != 0;
}

// ---- The control's own look ----

namespace {

// The edge of a tab that faces its sheet, and the body below the strip margin.
TRect TabBody(const TDPData_Tab_Draw &D)
{
    // The margin is cut from the outer edge, away from the sheet. Example: an 80×24 top tab with
    // margin 3 gives a body from (0,3) to (80,24).
    TRect r = Rect(D.tabLeft, D.tabTop, D.tabLeft + D.tabWidth, D.tabTop + D.tabHeight);
    switch (D.common_tabPosition) {
    case pptpTop:
        r.Top += D.common_tabMarg;
        break;
    case pptpBottom:
        r.Bottom -= D.common_tabMarg;
        break;
    case pptpLeft:
        r.Left += D.common_tabMarg;
        break;
    case pptpRight:
        r.Right -= D.common_tabMarg;
        break;
    }
    return r;
}

// The frame of the active tab and its sheet: a shade of the brush.
TColor FrameShade(TColor Brush) { return ChangeColorLuminance(ColorToRGB(Brush), -2.0f); }

// A separator between passive tabs: the tab's, the control's, else a shade of the brush.
TColor PassiveSeparator(const TDPData_Tab_Draw &D, TColor Brush)
{
    // clNone is skipped like clDefault at both levels, so the shaded brush is the last fallback.
    if (D.tab_sepColorPas != clDefault && D.tab_sepColorPas != clNone)
        return D.tab_sepColorPas;
    if (D.common_sepColorPas != clDefault && D.common_sepColorPas != clNone)
        return D.common_sepColorPas;
    return ChangeColorLuminance(ColorToRGB(Brush), -1.5f);
}

void Line(TCanvas &C, TColor Color, Integer X1, Integer Y1, Integer X2, Integer Y2)
{
    C.Pen.Color = Color;
    C.MoveTo(X1, Y1);
    C.LineTo(X2, Y2);
}

// The end of a tab (right for tabs in a row, bottom for tabs in a column) as a short separator.
void EndSeparator(TCanvas &C, const TDPData_Tab_Draw &D, const TRect &Body, TColor Color, Integer At)
{
    // The line stops 2 pixels short of the body's edges at both ends.
    if (D.common_tabPosition == pptpTop || D.common_tabPosition == pptpBottom)
        Line(C, Color, At, Body.Top + 2, At, Body.Bottom - 2);
    else
        Line(C, Color, Body.Left + 2, At, Body.Right - 2, At);
}

UINT CaptionFormat(const TDPData_Tab_Draw &D)
{
    // Example: taRightJustify without wrapping gives DT_RIGHT | DT_VCENTER | DT_END_ELLIPSIS |
    // DT_SINGLELINE.
    const UINT align = D.Alignment == taLeftJustify ? 0 : D.Alignment == taRightJustify ? DT_RIGHT : DT_CENTER;
    return align | DT_VCENTER | DT_END_ELLIPSIS | (D.common_wrapTabs ? DT_WORDBREAK : DT_SINGLELINE);
}

} // namespace

void DefaultTabDraw(TDPData_Tab_Draw &D)
{
    if (!D.canvas)
        return;
    TCanvas &C = *D.canvas;
    const auto *tab = dynamic_cast<const TTab *>(D.tab);
    C.Brush.Style = bsSolid;
    C.Brush.Color = D.backColor;
    // The whole tab is filled with the strip colour first, so the cut-off margin shows the strip
    // behind it.
    C.FillRect(Rect(D.tabLeft, D.tabTop, D.tabLeft + D.tabWidth, D.tabTop + D.tabHeight));

    TRect body = TabBody(D);
    if (!D.isActiveTab) // passive tabs stand lower than the active one
        switch (D.common_tabPosition) {
        case pptpTop:
            // Passive bodies lose 2 more pixels on the outer edge, but never get a negative size.
            body.Top = std::min(body.Top + 2, body.Bottom);
            break;
        case pptpBottom:
            body.Bottom = std::max(body.Bottom - 2, body.Top);
            break;
        case pptpLeft:
            body.Left = std::min(body.Left + 2, body.Right);
            break;
        case pptpRight:
            body.Right = std::max(body.Right - 2, body.Left);
            break;
        }
    TColor brush = tab ? tab->GetTabBrushColor() : D.common_tabColor;
    if (brush == clNone || brush == clDefault)
        brush = D.backColor;
    // A tab counts as hot while the mouse is over it or its blend timer still runs.
    const bool hot = D.isMouseInControl_Directly || D.timerBlendPercent > 0;
    const bool ownGlass = D.isActiveTab ? D.isUseTabSelfActGlass : D.isUseTabSelfPasGlass;
    // Active tabs use glass if their own or the common active glass is on. Passive tabs follow the
    // same rule, but with the only-on-hot option they use glass only while hot.
    const bool glass = D.isActiveTab
                           ? ownGlass || D.common_isUseTabActGlass
                           : (ownGlass || D.common_isUseTabPasGlass) && (!D.common_isTabPasGlass_OnlyOnHot || hot);
    if (glass) {
        const TGlassRec &g = D.isActiveTab ? (ownGlass ? D.tabActGlass : D.common_TabActGlass)
                                           : (ownGlass ? D.tabPasGlass : D.common_tabPasGlass);
        DrawGlassRect(C, body, body.Height() / 2, g);
    } else {
        // A passive tab under the mouse brightens as its hot blend goes on.
        C.Brush.Color = D.isActiveTab || !hot ? brush
                                              : MixColors(ColorToRGB(brush), clWhite, 100 - D.timerBlendPercent / 2,
                                                          D.timerBlendPercent / 2);
        C.FillRect(body);
    }

    // The active tab is framed on every side but its sheet's, with the separator colour inside along its outer
    // edge; passive ones are parted by separators.
    const Integer l = body.Left, t = body.Top, r = body.Right - 1, b = body.Bottom - 1;
    if (D.isActiveTab) {
        const TColor frame = FrameShade(brush), inner = D.common_calcSepColor2;
        switch (D.common_tabPosition) {
        case pptpTop:
            Line(C, inner, l + 1, t + 1, r, t + 1);
            break;
        case pptpBottom:
            Line(C, inner, l + 1, b - 1, r, b - 1);
            break;
        case pptpLeft:
            Line(C, inner, l + 1, t + 1, l + 1, b);
            break;
        case pptpRight:
            Line(C, inner, r - 1, t + 1, r - 1, b);
            break;
        }
        if (D.common_tabPosition != pptpBottom)
            Line(C, frame, l, t, r + 1, t);
        if (D.common_tabPosition != pptpTop)
            Line(C, frame, l, b, r + 1, b);
        if (D.common_tabPosition != pptpRight)
            Line(C, frame, l, t, l, b + 1);
        if (D.common_tabPosition != pptpLeft)
            Line(C, frame, r, t, r, b + 1);
    } else {
        const bool row = D.common_tabPosition == pptpTop || D.common_tabPosition == pptpBottom;
        EndSeparator(C, D, body, PassiveSeparator(D, brush), row ? r : b);
    }

    // The icon sits to the left of the text rectangle. It is centred vertically in the body or
    // aligned with the text's top.
    const TRect textR = tab ? tab->GetTextRect() : body;
    if (D.IsExistTabImage)
        DrawIconEx(C.Image(), textR.Left - D.iconWidth,
                   D.IsIconYCenter ? body.Top + (body.Height() - D.iconHeight) / 2 : textR.Top, D.iconHandle,
                   D.iconWidth, D.iconHeight);
    const UINT format = CaptionFormat(D);
    bool isDefault = true;
    if (D.common_onDrawText)
        D.common_onDrawText(D.tab, C, textR, format, isDefault);
    if (isDefault) {
        // Without a control, DefaultTextDevice() draws the caption.
        const TTextDevice &device = tab && tab->FPanelPages ? *tab->FPanelPages->TextDevice : DefaultTextDevice();
        C.SetBkMode(TRANSPARENT);
        TRect at = textR;
        device.DrawTextAligned(C, D.caption, at, format);
    }

    if (D.showCloseButton && tab) {
        TRect x = tab->CloseButtonRect();
        // A pressed close button is drawn 1 pixel lower and to the right. Hovering adds a frame 2
        // pixels outside it, and the cross is drawn in the font colour.
        if (D.closeButtonDown)
            x = Rect(x.Left + 1, x.Top + 1, x.Right + 1, x.Bottom + 1);
        const TColor ink = D.Font ? D.Font->Color() : clWindowText;
        if (D.mouseOnCloseButton) {
            C.Brush.Color = ink;
            C.FrameRect(Rect(x.Left - 2, x.Top - 2, x.Right + 2, x.Bottom + 2));
        }
        Line(C, ink, x.Left, x.Top, x.Right, x.Bottom);
        Line(C, ink, x.Right - 1, x.Top, x.Left - 1, x.Bottom);
    }
    // The host's drawing and the shine come last, so they lie on top of the default look.
    if (D.onDraw)
        D.onDraw(C);
}

void DefaultSheetsDraw(TDPData_Tab_Draw &D)
{
    if (!D.canvas)
        return;
    TCanvas &C = *D.canvas;
    const TRect all = Rect(0, 0, D.sheetWidth, D.sheetHeight);
    C.Brush.Style = bsSolid;
    C.Brush.Color = D.actTab_BrushColor;
    C.FillRect(all);
    C.Brush.Color = FrameShade(D.actTab_BrushColor);
    C.FrameRect(all);
    // The sheet is filled with the active tab's brush and framed in its shade. The opening is
    // drawn only when the active tab is on the strip and no active glass is used.
    if (D.actTab_Width <= 0 || !D.byActTab_IsDrawSepOut)
        return;
    // Open under the active tab, so that tab and sheet are one surface.
    const Integer x = D.actTab_Left - D.sheetLeft, y = D.actTab_Top - D.sheetTop;
    switch (D.common_tabPosition) {
    case pptpTop:
        Line(C, D.actTab_BrushColor, x + 1, 0, x + D.actTab_Width - 1, 0);
        break;
    case pptpBottom:
        Line(C, D.actTab_BrushColor, x + 1, D.sheetHeight - 1, x + D.actTab_Width - 1, D.sheetHeight - 1);
        break;
    case pptpLeft:
        Line(C, D.actTab_BrushColor, 0, y + 1, 0, y + D.actTab_Height - 1);
        break;
    case pptpRight:
        Line(C, D.actTab_BrushColor, D.sheetWidth - 1, y + 1, D.sheetWidth - 1, y + D.actTab_Height - 1);
        break;
    }
}

void DefaultTabsCorner(TDPData_Tab_Draw &D, bool IsListButton, bool)
{
    if (!D.canvas)
        return;
    TCanvas &C = *D.canvas;
    const TRect all = Rect(D.tabLeft, D.tabTop, D.tabLeft + D.tabWidth, D.tabTop + D.tabHeight);
    // The list button takes its colour from the first shown tab, the strip's end corner from the
    // last one. Only the end corner gets a separator at its left edge.
    const TColor strip = IsListButton ? D.tabBrushRight : D.tabBrushLeft;
    C.Brush.Style = bsSolid;
    C.Brush.Color = D.backColor;
    C.FillRect(all);
    if (!IsListButton)
        EndSeparator(C, D, TabBody(D), PassiveSeparator(D, strip == clNone ? D.backColor : strip), D.tabLeft);
}

// ---- Tabs ----

namespace {

const TDPTabDrawProc &TabPainter(const TDPData_Tab_Draw &D)
{
    const TDrawPlugOptions &plugs = DrawPlugOptions();
    // The result may be empty, and then the built-in drawing is used.
    return D.common_isFolderTabsStyle ? plugs.DPTabDraw_Folder : plugs.DPTabDraw;
}

} // namespace

void TTab::DrawTabTo(TCanvas &Canvas)
{
    if (!FPanelPages)
        return;
    FillTabDrawData(Canvas);
    TDPData_Tab_Draw &D = FPanelPages->D;
    if (const TDPTabDrawProc &painter = TabPainter(D))
        painter(D);
    else
        DefaultTabDraw(D);
    // The canvas is cleared so that the shared record never points at a canvas that no longer
    // exists.
    D.canvas = nullptr;
}

void TTab::Paint()
{
    if (!FPanelPages) {
        TZorPanel::Paint();
        return;
    }
    // The tab is drawn into a bitmap of its own size, then copied in one step.
    TBitmap bmp(width(), height());
    DrawTabTo(bmp.Canvas());
    Canvas().Draw(0, 0, bmp);
}

// ---- Sheet background ----

void TSheetsB::Paint()
{
    TZorPages *pages = FPanelPages;
    if (!pages) {
        TZorPanel::Paint();
        return;
    }
    const TDrawPlugOptions &plugs = DrawPlugOptions();
    // The folder style has its own sheet painter; the record gets the sheet's place and the active
    // tab's place and brush.
    const TDPTabDrawProc &painter = pages->D.common_isFolderTabsStyle ? plugs.DPSheetsDraw_Folder : plugs.DPSheetsDraw;
    TDPData_Tab_Draw &D = pages->D;
    TCanvas &canvas = Canvas();
    D.canvas = &canvas;
    D.tabBrushColor = Color();
    D.sheetLeft = x();
    D.sheetTop = y();
    D.sheetWidth = width();
    D.sheetHeight = height();
    const TTab *active = pages->GetActiveTab();
    D.tabColorCateg = active ? active->ColorCateg : ccNone;
    // No opening is drawn when active glass is in use, either common or the tab's own.
    D.byActTab_IsDrawSepOut = !D.common_isUseTabActGlass && !(active && active->IsUseTabSelfActGlass);
    if (active && !active->isHidden()) {
        const QPoint at = active->mapTo(pages, QPoint(0, 0));
        D.actTab_Left = at.x();
        D.actTab_Top = at.y();
        D.actTab_Width = active->width();
        D.actTab_Height = active->height();
        D.actTab_BrushColor = active->GetTabBrushColor();
    } else {
        // With the active tab off the strip its rectangle is zero, so the default sheet drawing
        // draws no opening.
        D.actTab_Left = D.actTab_Top = D.actTab_Width = D.actTab_Height = 0;
        D.actTab_BrushColor = active ? active->GetTabBrushColor() : clWhite;
    }
    if (painter)
        painter(D);
    else
        DefaultSheetsDraw(D);
    D.canvas = nullptr;
    // The host draws after the painter, on top of it, using the canvas directly because D's canvas
    // is already cleared.
    if (OnDraw) {
        CurCanvas = &canvas;
        CallOut(this, OnDraw, canvas);
    }
}

// ---- Strip corners ----

void TZorPages::DrawTabsCorner(QWidget *Control, Integer X, bool IsListButton, TCanvas &Canvas)
{
    const TDrawPlugOptions &plugs = DrawPlugOptions();
    const TDPTabsCornerProc &painter = D.common_isFolderTabsStyle ? plugs.DPTabsCorner_Folder : plugs.DPTabsCorner;
    if (FTabs.empty() || !Control)
        return;
    const TTab *ref;
    Integer top, height;
    if (IsListButton) {
        const Integer first = GetFirstShownTabInd();
        // No list-button corner is drawn while the active tab is scrolled off before the first
        // shown tab.
        if (D.activeTabInd >= 0 && D.activeTabInd < first)
            return;
        ref = GetTabByInd(first);
        const Integer parentHeight = Control->parentWidget() ? Control->parentWidget()->height() : Control->height();
        // The corner reaches up to the parent's height. Example: a 20-high button in a 24-high
        // parent gives top -4 and height 24.
        top = Control->height() - parentHeight;
        height = parentHeight;
    } else {
        ref = GetTabByInd(GetLastShownTabInd());
        top = 0;
        height = Control->height();
    }
    if (!ref)
        return;
    D.canvas = &Canvas;
    D.tabLeft = X;
    D.tabTop = top;
    D.tabHeight = height;
    // The corner runs from X to the control's right edge.
    D.tabWidth = Control->width() - X;
    D.firstVisibleTabInd = GetFirstShownTabInd();
    D.tabCount = TabCount();
    if (IsListButton) {
        D.tabBrushRight = GlassBrushOf(ref);
        D.tabOtherColorCategRight = ref->ColorCateg;
    } else {
        D.tabBrushLeft = GlassBrushOf(ref);
        const TTab *last = FTabs.back().FTabPanel;
        D.tabOtherColorCategLeft = last ? last->ColorCateg : ccNone;
    }
    // The corners use the passive margin, with the active margin also given to the painter.
    D.common_tabMarg = PasTab_TabTopMarg;
    D.common_tabMarg_ForActTab = ActTab_TabTopMarg;
    if (painter)
        painter(D, IsListButton, true);
    else
        DefaultTabsCorner(D, IsListButton, true);
    D.canvas = nullptr;
}

void TZorPages::RepaintTabsCorners()
{
    if (!D.common_IsDrawTabsCorner_AtTabOutside)
        return;
    // Corners take their colour from an edge tab, and a tab's glass brush changes with its active
    // state. So repaints are done only when the active tab has index 0 or the last index.
    if (D.activeTabInd == 0 || D.activeTabInd == TabCount() - 1) {
        if (FTabsBackPanel)
            FTabsBackPanel->update();
        if (FTabListButton)
            FTabListButton->update();
    }
}
