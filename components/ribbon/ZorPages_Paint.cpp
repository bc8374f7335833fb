// Painting of the page control through the painters a host installs: the drawing record is filled for a tab,
// the sheet background or a strip corner, then the painter is called. Without an installed painter a panel
// paints itself as a plain panel.
#include "ZorPages.h"

#include "zorUtilsLib_Colors.h"

namespace {

// The second colour of the tab's active or passive glass, chosen by whether the tab is active;
// folder style uses it as a neighbour tab's brush, and the strip corners use it as their fill.
TColor GlassBrushOf(const TTab *Tab)
{
    return Tab->IsActive() ? Tab->FTabActGlass.Color2 : Tab->FTabPasGlass.Color2;
}

TColor BorderOf(const TTab *Tab) { return Tab->IsActive() ? Tab->SepColorOutAct : Tab->SepColorOutPas; }

} // namespace

// ---- Separator colours ----

void TTab::SetSepColors(TTab *Self, TZorPages *iPages)
{
    // Self may be null when there is no active tab; the page control's own colour is then the
    // brush.
    if (!iPages)
        return;
    TColor brush = Self ? Self->GetTabBrushColor() : iPages->Color();
    if (brush == clNone)
        brush = iPages->Color();
    // The brush falls back to the page control's colour when the tab gives clNone, and is made a
    // plain RGB value before the luminance change below works on it.
    brush = ColorToRGB(brush);
    TDPData_Tab_Draw &D = iPages->D;

    // Each separator colour is the tab's own unless that is clDefault, then the page control's;
    // colour 1 falls back once more to the brush when both are clDefault.
    D.common_calcSepColor0 = Self && Self->SepColor0 != clDefault ? Self->SepColor0 : iPages->SepColor0();
    TColor c1 = Self && Self->SepColor1 != clDefault ? Self->SepColor1 : iPages->SepColor1();
    D.common_calcSepColor1 = c1 == clDefault ? brush : c1;
    TColor c2 = Self && Self->SepColorOutAct != clDefault ? Self->SepColorOutAct : iPages->SepColor2();
    // With no colour 2 set anywhere, it is derived from the brush: lightened by 2.5 for tabs at
    // the top or left, darkened by -2.5 for bottom or right tabs.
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
    // The drawing record D belongs to the page control and is shared by every tab and by the sheet
    // and corner painters, so each paint fills it again. Fields set only in one branch below keep
    // whatever an earlier fill left there.
    TZorPages *pages = FPanelPages;
    TDPData_Tab_Draw &D = pages->D;
    const bool active = IsActive();

    D.thisTabInd = GetTabIndex();
    D.tabCount = pages->TabCount();
    D.firstVisibleTabInd = pages->GetFirstShownTabInd();
    D.isActiveTab = active;

    D.common_tabMarg = pages->TabMarg();
    // Without the active tab raised above the others, both margins are the same. With it, active
    // and passive tabs get their own tab and text top margins, and ForActTab always holds the
    // active one.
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
    // Passive tabs draw their caption in ColorFontPas. D.Font points into the canvas, so it is
    // valid only while that canvas lives.
    if (!active)
        Canvas.Font.SetColor(ColorFontPas);
    D.Font = &Canvas.Font;
    D.colorFontPas = ColorFontPas;

    // The hook is set only when there is an OnDraw handler or a shine icon. It records the canvas
    // in CurCanvas, runs the handler, then draws the shine icon on top of it.
    if (OnDraw || PCurShine)
        D.onDraw = [this](TCanvas &On) {
            CurCanvas = &On;
            if (OnDraw)
                OnDraw(On);
            if (PCurShine)
                DrawIconEx(On.Image(), PCurShine->X, PCurShine->Y, PCurShine->AIcon, PCurShine->IcoWidth,
                           PCurShine->IcoHeight);
        };
    else
        D.onDraw = nullptr;

    D.tab = this;
    if (pages->OnDrawText)
        D.common_onDrawText = [pages](QObject *Tab, TCanvas &On, TRect TextR, uint32_t Flags, bool &IsDefault) {
            // The handler is checked again when called, because it may have been removed after the
            // record was filled.
            if (pages->OnDrawText)
                pages->OnDrawText(static_cast<TTab *>(Tab), On, TextR, Flags, IsDefault);
        };
    else
        D.common_onDrawText = nullptr;
    D.iconHandle = IconHandle;
    D.iconWidth = IconWidth;
    D.iconHeight = IconHeight;
    // The tab's rectangle is local (0, 0, width, height); only its top-left corner is also given
    // in screen coordinates.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    D.screenTopLeft = Point(origin.x(), origin.y());
    D.tabLeft = 0;
    D.tabTop = 0;
    D.tabWidth = width();
    D.tabHeight = height();
    D.timerBlendPercent = State().FTimerBlendPercent;
    D.backColor = pages->TabsBackPanel ? pages->TabsBackPanel->Color() : pages->Color();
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

    // In folder style a tab needs both neighbours' brushes, borders and categories. Where no
    // neighbour tab is found, the back colour and ccNone stand in. The right neighbour is looked
    // up only for a tab whose index is not negative.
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
    // A line between tabs needs this tab's added space and that of the next visible tab. A
    // negative next index marks the last visible tab, whose next space is 0.
    if (D.common_isCanDrawSepLine_BetweenTabs) {
        const Integer next = pages->GetNextVisibleTabInd(D.thisTabInd);
        D.addedSpaceOfThisTab = FCurrentAddedSpace;
        D.addedSpaceOfNextTab = next >= 0 ? pages->GetTabByInd(next)->FCurrentAddedSpace : 0;
        D.isLastVisibleTab = next < 0;
    }
    D.isMouseInControl_Directly = MouseInControl_Directly;
    D.isAsMenu = TabStyle == ppsMenu;
    D.isUseTabSelfActGlass = IsUseTabSelfActGlass;
    D.isUseTabSelfPasGlass = IsUseTabSelfPasGlass;
    D.showCloseButton = FShowCloseButton;
    D.mouseOnCloseButton = FMouseOnCloseButton;
    D.closeButtonDown = FCloseButtonDown;
    D.IsIconYCenter = IsIconYCenter;
    D.IsExistTabImage = IconHandle != 0;
}

namespace {

const TDPTabDrawProc &TabPainter(const TDPData_Tab_Draw &D)
{
    // Either painter may be empty; callers test the result before calling it.
    return D.common_isFolderTabsStyle ? DPTabDraw_Folder : DPTabDraw;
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
    // The canvas pointer is cleared so that D never keeps the address of a canvas after the call,
    // such as that of Paint's temporary bitmap.
    D.canvas = nullptr;
}

void TTab::Paint()
{
    // Without a page control or an installed painter, the tab paints as a plain panel.
    if (!FPanelPages || !TabPainter(FPanelPages->D)) {
        TZorPanel::Paint();
        return;
    }
    // The tab is drawn on a bitmap of its own size, then copied onto the tab at (0, 0) in a single
    // step.
    TBitmap bmp(width(), height());
    DrawTabTo(bmp.Canvas());
    Canvas().Draw(0, 0, bmp);
}

// ---- Sheet background ----

void TSheetsB::Paint()
{
    TZorPages *pages = FPanelPages;
    const TDPTabDrawProc *painter = nullptr;
    if (pages)
        painter = pages->D.common_isFolderTabsStyle ? &DPSheetsDraw_Folder : &DPSheetsDraw;
    // The painter pointer stays null without a page control, so an empty painter and a missing
    // control both lead to the plain panel paint.
    if (!painter || !*painter) {
        TZorPanel::Paint();
        return;
    }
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
    // The outer separator is drawn only when neither the page control nor the active tab uses the
    // active glass.
    D.byActTab_IsDrawSepOut = !D.common_isUseTabActGlass && !(active && active->IsUseTabSelfActGlass);
    if (active && !active->isHidden()) {
        const QPoint at = active->mapTo(pages, QPoint(0, 0));
        D.actTab_Left = at.x();
        D.actTab_Top = at.y();
        D.actTab_Width = active->width();
        D.actTab_Height = active->height();
        D.actTab_BrushColor = active->GetTabBrushColor();
    } else {
        // A hidden or missing active tab gives an empty rectangle. A hidden active tab still
        // supplies its brush; with no active tab the brush is white.
        D.actTab_Left = D.actTab_Top = D.actTab_Width = D.actTab_Height = 0;
        D.actTab_BrushColor = active ? active->GetTabBrushColor() : clWhite;
    }
    (*painter)(D);
    D.canvas = nullptr;
    // OnDraw runs after the painter, so the host draws over the painter's output.
    if (OnDraw) {
        CurCanvas = &canvas;
        OnDraw(canvas);
    }
}

// ---- Strip corners ----

void TZorPages::DrawTabsCorner(QWidget *Control, Integer X, bool IsListButton, TCanvas &Canvas)
{
    const TDPTabsCornerProc &painter = D.common_isFolderTabsStyle ? DPTabsCorner_Folder : DPTabsCorner;
    if (!painter || FTabs.empty() || !Control)
        return;
    const TTab *ref;
    Integer top, height;
    // The list button's corner sits before the first shown tab and is skipped while the active tab
    // is scrolled off to the left. It reaches up over the parent: with a control 20 high in a
    // parent 26 high, top is -6 and height 26.
    if (IsListButton) {
        const Integer first = GetFirstShownTabInd();
        if (D.activeTabInd >= 0 && D.activeTabInd < first)
            return;
        ref = GetTabByInd(first);
        const Integer parentHeight = Control->parentWidget() ? Control->parentWidget()->height() : Control->height();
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
    // Corners are painted with the passive tab margin, and the active tab margin is passed
    // alongside.
    D.common_tabMarg = PasTab_TabTopMarg;
    D.common_tabMarg_ForActTab = ActTab_TabTopMarg;
    painter(D, IsListButton, true);
    D.canvas = nullptr;
}

void TZorPages::RepaintTabsCorners()
{
    if (!D.common_IsDrawTabsCorner_AtTabOutside)
        return;
    // Only when the active tab is the first or the last one are the back panel and the list button
    // repainted.
    if (D.activeTabInd == 0 || D.activeTabInd == TabCount() - 1) {
        if (TabsBackPanel)
            TabsBackPanel->update();
        if (FTabListButton)
            FTabListButton->update();
    }
}
