// The page control's layout: tab widths by width style, the strip's extent, the first tab to show and the
// placing of the tabs, the back panels and the sheets.
#include "ZorPages.h"

#include "zorControlsLib.h"
#include "zorScopedFlag.h"
#include "zorUtilsLib_Gradients.h"

#include <QScopeGuard>

#include <algorithm>

// ---- Width sharing ----

Integer ApplyTabWidthLimits(Integer Width, const TTabWidthLimits &Limits)
{
    // A limit of zero or less means no bound on that side, and Max is tested before Min. With Min
    // 40 and Max 120: 150 gives 120, 30 gives 40 and 80 stays 80.
    if (Limits.Max > 0 && Width > Limits.Max)
        return Limits.Max;
    if (Limits.Min > 0 && Width < Limits.Min)
        return Limits.Min;
    return Width;
}

// Every item starts at its Proportional width, and r = Room / sum decides the branch. When
// shrinking, items scaled below their Min are pinned at Min and the rest share what is left.
// Trace: Room 200, widths 100/100/100, third Min 80. r = 2/3 gives 66/66/66. The third is pinned
// at 80 and r becomes (200-80)/200 = 0.6, giving 60/60/80. A zero sum gives r = 1, so nothing
// changes. Limits is read by item index, so it needs an entry for each item.
TWidthItemsFit FitWidthItems(TWidthItemsRec &Rec, const std::vector<TTabWidthLimits> &Limits, Integer Room,
                             Integer MaxAddWidth)
{
    TWidthItemsFit fit;
    Integer n = Integer(Rec.Items.size());
    int64_t s = 0;
    for (TWidthItem &item : Rec.Items) {
        item.IsFix = false;
        item.Calculated = item.Proportional;
        s += item.Proportional;
    }
    double r = s == 0 ? 1.0 : double(Room) / double(s);
    // IsShrunk is set whenever the room is short. IsGrown below is set as soon as the grow branch
    // is entered, even if no width is then added.
    fit.IsShrunk = r < 1;

    if (r < 1) {
        int64_t t = 0;
        for (;;) {
            bool fixed = false;
            for (size_t i = 0; i < Rec.Items.size(); ++i) {
                TWidthItem &item = Rec.Items[i];
                if (item.IsFix)
                    continue;
                item.Calculated = Integer(r * item.Proportional);
                const Integer min = Limits[i].Min;
                if (item.Calculated < min) {
                    item.Calculated = min;
                    item.IsFix = true;
                    fixed = true;
                    t += min;
                    s -= item.Proportional;
                }
            }
            // The loop stops when no new item got pinned, when the pinned widths already take the
            // whole room, or when no unpinned width is left to share out.
            if (!fixed || Room - t < 1 || s == 0)
                break;
            // The next pass scales only the unpinned items, by the room the pinned ones leave.
            r = double(Room - t) / double(s);
        }
    } else if (r > 1 && n > 0 && MaxAddWidth > 0) {
        fit.IsGrown = true;
        bool fixed;
        do {
            fixed = false;
            // Each unpinned item gets an equal share of the spare room, by integer division,
            // capped at MaxAddWidth. Trace: Room 300, widths 80/80, MaxAdd 100, first Max 90. d =
            // 70, so the first is capped at 90, pinned, and s becomes 170. The second pass gives d
            // = min(130, 100) = 100, so the second becomes 180.
            const Integer d = Integer(std::min<int64_t>((Room - s) / n, MaxAddWidth));
            if (d < 1)
                break;
            for (size_t i = 0; i < Rec.Items.size(); ++i) {
                TWidthItem &item = Rec.Items[i];
                if (item.IsFix)
                    continue;
                const Integer wanted = item.Proportional + d;
                item.Calculated = ApplyTabWidthLimits(wanted, Limits[i]);
                // Only a Max cap can leave the result below wanted; a Min that raises it leaves
                // the item free. A capped item leaves the share, and what it did take is counted
                // as used room.
                if (item.Calculated < wanted) {
                    item.IsFix = true;
                    fixed = true;
                    --n;
                    s += item.Calculated - item.Proportional;
                }
            }
        } while (fixed && n > 0);
    }
    return fit;
}

// ---- Measures ----

Integer TZorPages::MeasureCaption(TTab *Tab, const QString &Text)
{
    // The caption is measured on a 1×1 scratch bitmap in the tab's font. DT_CALCRECT makes
    // DrawTextAligned size r instead of drawing, and it measures on a single line unless wrapping
    // is on.
    TBitmap scratch(1, 1);
    TCanvas &canvas = scratch.Canvas();
    canvas.Font = Tab->Font();
    TRect r = Rect(0, 0, 0, 0);
    TextDevice->DrawTextAligned(canvas, Text, r, DT_CALCRECT | (D.common_wrapTabs ? 0 : DT_SINGLELINE));
    return r.Width();
}

TTabWidthLimits TZorPages::TabWidthLimits(const TTab *Tab) const
{
    // A zero per-tab constraint falls back to the control's FTabSizeMin/FTabSizeMax. If both are
    // zero, ApplyTabWidthLimits leaves that side unbounded.
    return {Tab->Constraints.MinWidth ? Tab->Constraints.MinWidth : FTabSizeMin,
            Tab->Constraints.MaxWidth ? Tab->Constraints.MaxWidth : FTabSizeMax};
}

Integer TZorPages::CalcTabNaturalWidth(TTab *Tab)
{
    // The natural width is caption plus text margins, plus the isolation margin for side tabs,
    // plus the icon. Example: 60 + 6 + 6 + 16 = 88. A Max of 80 cuts it to 80 and marks the text
    // as wider than the tab.
    Integer w = MeasureCaption(Tab, Tab->Caption()) + D.common_textLeftMarg + D.common_textRightMarg;
    if (!IsHorizontal())
        w += D.common_pasTabIsolationMarg;
    if (Tab->IconHandle)
        w += Tab->IconWidth;
    const Integer unlimited = w;
    w = ApplyTabWidthLimits(w, TabWidthLimits(Tab));
    // A width of at least 1 is kept even when the limits or margins give zero or less.
    if (w <= 0)
        w = 1;
    Tab->SetIsTextWidthMoreThanTabWidth(w < unlimited);
    return w;
}

void TZorPages::CalcWidthItems(TWidthItemsRec &Rec)
{
    // One item is built per visible tab, in FTabs order. tabs and limits run parallel to
    // Rec.Items, so index i refers to the same tab in all three.
    Rec.Items.clear();
    std::vector<TTabWidthLimits> limits;
    std::vector<TTab *> tabs;
    for (TTabCluster &c : FTabs)
        if (c.FTabPanel && c.FTabPanel->TabVisible()) {
            const Integer natural = CalcTabNaturalWidth(c.FTabPanel);
            Rec.Items.push_back({false, natural, natural});
            limits.push_back(TabWidthLimits(c.FTabPanel));
            tabs.push_back(c.FTabPanel);
            // Added space is reset first, so a tab that is not grown reports zero afterwards.
            c.FTabPanel->SetCurrentAddedSpace(0);
        }
    const TWidthItemsFit fit = FitWidthItems(Rec, limits, GetTabStripRoom(), MaxAddWidthForTab);
    FState.IsCurTabWidthMoreThanBackSize = fit.IsShrunk;
    if (fit.IsGrown)
        for (size_t i = 0; i < tabs.size(); ++i)
            tabs[i]->SetCurrentAddedSpace(std::max(Rec.Items[i].Calculated - Rec.Items[i].Proportional, 0));
}

std::vector<Integer> TZorPages::CalcTabWidths()
{
    // One width is returned per visible tab, in FTabs order; the size pass of SetTabSizesAndCoords
    // pairs them with tabs by that same order. The tab's own limits are applied last in every
    // style, so a tab's MinWidth can raise even the twsFix size.
    std::vector<Integer> widths;
    TWidthItemsRec items;
    Integer common = 0;
    if (FTabWidthStyle == twsAllVisibleAndByVal) {
        CalcWidthItems(items);
    } else if (FTabWidthStyle == twsAllVisible) {
        const Integer n = Integer(std::count_if(
            FTabs.begin(), FTabs.end(), [](const TTabCluster &c) { return c.FTabPanel && c.FTabPanel->TabVisible(); }));
        // All-visible tabs share the room equally, with the remainder dropped: room 300 and 4 tabs
        // give 75 each. No visible tabs give 0.
        common = n ? GetTabStripRoom() / n : 0;
    }
    for (TTabCluster &c : FTabs) {
        TTab *tab = c.FTabPanel;
        if (!tab || !tab->TabVisible())
            continue;
        Integer w = 0;
        switch (FTabWidthStyle) {
        case twsFix:
            w = FTabSizeMin;
            break;
        case twsByVal:
            w = CalcTabNaturalWidth(tab);
            break;
        case twsAllVisible:
            w = common;
            break;
        case twsAllVisibleAndByVal:
            // widths.size() counts the visible tabs handled so far. CalcWidthItems built its items
            // over the same tabs in the same order, so this is the matching item.
            w = items.Items[widths.size()].Calculated;
            break;
        }
        widths.push_back(ApplyTabWidthLimits(w, TabWidthLimits(tab)));
    }
    return widths;
}

Integer TZorPages::CalcTabsHeight(bool WithMarg)
{
    // A non-negative FTabHeight is returned as it is, with neither separator nor margin added.
    if (FTabHeight >= 0)
        return FTabHeight;
    // Without a tab at index 0, 22 stands for the text height. Otherwise the height of the string
    // "0" is measured in the first tab's font.
    Integer h = 22;
    if (TTab *first = GetTabByInd(0)) {
        TBitmap scratch(1, 1);
        scratch.Canvas().Font = first->Font();
        TRect r = Rect(0, 0, 0, 0);
        TextDevice->DrawTextAligned(scratch.Canvas(), QStringLiteral("0"), r, DT_CALCRECT | DT_SINGLELINE);
        h = r.Height();
    }
    h += D.common_tabsSepThickness;
    if (WithMarg)
        h += FTabMarg;
    return h;
}

Integer TZorPages::CalcSideTabsWidth()
{
    // The widest caption counts every tab that has a panel, hidden ones included, so side strips
    // keep one width. The result is bounded by FTabSizeMin when it is at least 0, by FTabSizeMax
    // when it is positive, and finally by the control's width.
    Integer w = 0;
    for (TTabCluster &c : FTabs)
        if (c.FTabPanel)
            w = std::max(w, MeasureCaption(c.FTabPanel, c.FTabPanel->Caption()));
    if (D.common_imagesWidth != 0)
        w += D.common_imagesWidth;
    w += FTabMarg + D.common_tabsSepThickness + D.common_pasTabIsolationMarg;
    if (FTabSizeMin >= 0)
        w = std::max(w, FTabSizeMin);
    if (FTabSizeMax > 0) // 0: no limit, as for the tabs' own widths
        w = std::min(w, FTabSizeMax);
    return std::min(w, width());
}

// The room is the strip's length along its run, less additionalMargOfTabs and a shown scroll
// panel. It is 0 without a strip and can go negative.
Integer TZorPages::GetTabStripRoom() const
{
    if (!FTabsBackPanel)
        return 0;
    const bool h = IsHorizontal();
    Integer room = (h ? FTabsBackPanel->width() : FTabsBackPanel->height()) - additionalMargOfTabs;
    if (FUpDownPanel && !FUpDownPanel->isHidden())
        room -= h ? FUpDownPanel->width() : FUpDownPanel->height();
    return room;
}

void TZorPages::GetStartTabLeftTop(Integer &iStartLeft, Integer &iStartTop) const
{
    iStartLeft = 0;
    iStartTop = 0;
    // Tabs are shifted only when the scroll panel is shown at the strip's start (not
    // FUpDownRight). A panel at the end only shortens the room.
    if (FUpDownPanel && !FUpDownPanel->isHidden() && !FUpDownRight) {
        if (IsHorizontal())
            iStartLeft = FUpDownPanel->width();
        else
            iStartTop = FUpDownPanel->height();
    }
}

Integer TZorPages::GetFirstShownTabInd() const
{
    // These go by the widget's actual visibility, not TabVisible, so after a layout they report
    // the tabs the layout put on the strip. Both return -1 when none is shown.
    for (Integer i = 0; i < TabCount(); ++i)
        if (const TTab *t = GetTabByInd(i); t && !t->isHidden())
            return i;
    return -1;
}

Integer TZorPages::GetLastShownTabInd() const
{
    for (Integer i = TabCount() - 1; i >= 0; --i)
        if (const TTab *t = GetTabByInd(i); t && !t->isHidden())
            return i;
    return -1;
}

Integer TZorPages::GetFirstTabVisibleInd() const { return GetNextVisibleTabInd(-1); }

// ---- Back panels ----

void TZorPages::AlignBackPanels()
{
    // The main back panel keeps its own thickness on the chosen edge, and the sheets take the
    // rest. QRect's bottom/right are inclusive, hence the ±1. Example: 400×300 control, top strip
    // 24 high: the strip is 0..23 and the sheets start at 24. With a bottom strip, the strip
    // starts at 276 and the sheets end at 275.
    const QRect all = rect();
    QRect sheets = all;
    if (FTabsMainBackPanel) {
        QRect r = all;
        switch (D.common_tabPosition) {
        case pptpTop:
            r.setHeight(FTabsMainBackPanel->height());
            sheets.setTop(r.bottom() + 1);
            break;
        case pptpBottom:
            r.setTop(all.bottom() + 1 - FTabsMainBackPanel->height());
            sheets.setBottom(r.top() - 1);
            break;
        case pptpLeft:
            r.setWidth(FTabsMainBackPanel->width());
            sheets.setLeft(r.right() + 1);
            break;
        case pptpRight:
            r.setLeft(all.right() + 1 - FTabsMainBackPanel->width());
            sheets.setRight(r.left() - 1);
            break;
        }
        FTabsMainBackPanel->setGeometry(r);
        // The strip fills the main back panel.
        if (FTabsBackPanel && FTabsBackPanel->parentWidget() == FTabsMainBackPanel)
            FTabsBackPanel->setGeometry(0, 0, r.width(), r.height());
    }
    // normalized() keeps the sheet rectangle's width and height from going negative when the strip
    // is thicker than the control.
    if (FSheetsBackPanel)
        FSheetsBackPanel->setGeometry(sheets.normalized());
}

void TZorPages::resizeEvent(QResizeEvent *Event)
{
    // The base class handles the resize first, then the back panels are fitted to the new rect().
    TWinControlCC::resizeEvent(Event);
    AlignBackPanels();
}

// False is returned only when the control was freed while panels were resized; the sheets must not
// be touched then. Horizontal strips resize their main panel only on request. Vertical strips take
// their width from the widest caption unless IsLeftRightTab_FixWidth, and each tab gets the
// side-tab height.
bool TZorPages::AlignAllInnerPanels(bool iIsMustChangeMainBackPanel)
{
    if (!FTabsMainBackPanel)
        return true;
    // A shown strip lays its tabs out as it takes its new size: the host may free the control there.
    const QPointer<TZorPages> self(this);
    if (IsHorizontal()) {
        if (iIsMustChangeMainBackPanel)
            FTabsMainBackPanel->resize(width(), CalcTabsHeight(true));
    } else {
        if (!IsLeftRightTab_FixWidth)
            FTabsMainBackPanel->resize(CalcSideTabsWidth(), height());
        const Integer h = CalcTabsHeight(false);
        for (TTabCluster &c : FTabs)
            if (c.FTabPanel)
                c.FTabPanel->resize(c.FTabPanel->width(), h);
    }
    if (!self)
        return false;
    AlignBackPanels();
    return self && SetTabSizesAndCoords(0);
}

void TZorPages::SetTabPosition(TTabPosition Value)
{
    if (Value == D.common_tabPosition)
        return;
    // The separator colours depend on the position (lighter for top/left, darker for
    // bottom/right), so they are recomputed. During loading no layout runs.
    D.common_tabPosition = Value;
    RecalcSepColors();
    if (!FState.FLoading && AlignAllInnerPanels(true))
        SetSheets_SizesAndPlaces();
}

void TZorPages::SetTabWidthStyle(TTabWidthStyle Value)
{
    FTabWidthStyle = Value;
    // The layout returns false when the control was freed, and then nothing more may run on it.
    if (SetTabSizesAndCoords(0))
        RefreshTabs(nullptr);
}

void TZorPages::SetTabSizeMin(Integer Value)
{
    FTabSizeMin = Value;
    RefreshTabs(nullptr);
}

void TZorPages::SetTabSizeMax(Integer Value)
{
    FTabSizeMax = Value;
    RefreshTabs(nullptr);
}

void TZorPages::SetTabMarg(Integer Value)
{
    // The margin only affects drawing, so a repaint is enough here and no relayout is done.
    if (Value != FTabMarg) {
        FTabMarg = Value;
        update();
    }
}

void TZorPages::SetWrapTabs(bool Value)
{
    if (Value != D.common_wrapTabs) {
        D.common_wrapTabs = Value;
        // Caption measuring depends on the wrap flag, so the tabs are sized again.
        SetTabSizesAndCoords(0);
    }
}

void TZorPages::SetBorderSheetWidth(Integer Value)
{
    D.borderSheetWidth = Value;
    SetSheets_SizesAndPlaces();
}

Integer TZorPages::GetTabsMinFullSize()
{
    // Example: 3 visible side tabs of height 20 with additionalMargOfTabs 4 give 64. A horizontal
    // strip sums the natural widths instead.
    Integer size = additionalMargOfTabs;
    const Integer sideHeight = IsHorizontal() ? 0 : CalcTabsHeight(false);
    for (TTabCluster &c : FTabs)
        if (c.FTabPanel && c.FTabPanel->TabVisible())
            size += IsHorizontal() ? CalcTabNaturalWidth(c.FTabPanel) : sideHeight;
    return size;
}

void TZorPages::RealignActiveSheet()
{
    TSheet *active = GetActiveSheet();
    // Only the active sheet is placed. It is then the only one shown and is raised above the
    // others; negative sizes are clamped to 0.
    if (!FSheetsBackPanel || !active)
        return;
    const TRect r = SheetRect();
    active->setGeometry(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0));
    for (TTabCluster &c : FTabs)
        if (c.FSheetPanel)
            c.FSheetPanel->setVisible(c.FSheetPanel == active);
    active->raise();
}

TRect TZorPages::SheetRect() const
{
    // The border b is kept on the three sides away from the tabs, and the separator thickness t on
    // the side facing them. Example: top tabs, b = 2, t = 1, panel 400×276 gives left 2, top 1,
    // width 396 and height 273. pptpRight falls through to the final return.
    const Integer b = D.borderSheetWidth, t = D.common_tabsSepThickness;
    const Integer w = FSheetsBackPanel->width(), h = FSheetsBackPanel->height();
    switch (D.common_tabPosition) {
    case pptpTop:
        return Bounds(b, t, w - 2 * b, h - b - t);
    case pptpBottom:
        return Bounds(b, b, w - 2 * b, h - b - t);
    case pptpLeft:
        return Bounds(t, b, w - b - t, h - 2 * b);
    case pptpRight:
        break;
    }
    return Bounds(b, b, w - b - t, h - 2 * b);
}

void TZorPages::SetSheets_SizesAndPlaces()
{
    // Every sheet gets the same rectangle; visibility is left as it is.
    if (!FSheetsBackPanel)
        return;
    const TRect r = SheetRect();
    for (TTabCluster &c : FTabs)
        if (c.FSheetPanel)
            c.FSheetPanel->setGeometry(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0));
}

// ---- Tab layout ----

bool TZorPages::SetTabSizesAndCoords(Integer iShiftTabs)
{
    // True here means "the control is still alive": a nested call or a missing strip is a harmless
    // no-op.
    if (FState.FInUpdatingOfTabs || !FTabsBackPanel)
        return true;
    FreeRenamingMemo();
    StopActiveTabAfterPause(nullptr);
    // Redraw is held off while tabs move. The scope guard turns it back on at every return, the
    // early ones included, and only if the strip still exists.
    DisableControlRedraw(FTabsBackPanel);
    // The strip's redraw comes back also when the host frees the control from a call-out of the layout.
    const auto redrawStrip = qScopeGuard([W = QPointer<QWidget>(FTabsBackPanel)] {
        if (W)
            EnableControlRedrawAndRepaint(W);
    });

    const auto isTabVisible = [](const TTabCluster &c) { return c.FTabPanel && c.FTabPanel->TabVisible(); };
    // With no visible tab there is nothing to place; only the scroll panel is updated.
    if (std::none_of(FTabs.begin(), FTabs.end(), isTabVisible))
        return CreateUpDownIfNeed(false);
    const TScopedFlag inAlign(FState.FInProcessTabsAlign, this);
    const bool h = IsHorizontal();
    const auto length = [h](const TTab *t) { return h ? t->width() : t->height(); };

    // Sizes.
    Integer total = 0;
    // Row tabs get their computed width and the full strip height; column tabs get the full strip
    // width and the side height. Positions are set later. k pairs the widths with the visible
    // tabs, and total sums their lengths.
    const auto sizePass = [&] {
        const std::vector<Integer> widths = CalcTabWidths();
        const Integer sideHeight = h ? 0 : CalcTabsHeight(false);
        size_t k = 0;
        total = 0;
        for (TTabCluster &c : FTabs) {
            if (!isTabVisible(c))
                continue;
            TTab *tab = c.FTabPanel;
            if (h)
                tab->setGeometry(tab->x(), 0, std::max(widths[k], 0), FTabsBackPanel->height());
            else
                tab->setGeometry(0, tab->y(), FTabsBackPanel->width(), sideHeight);
            total += length(tab);
            ++k;
        }
    };
    const Integer room0 = GetTabStripRoom();
    sizePass();
    if (room0 != 0) {
        // Showing or hiding the scroll panel changes the room. When it does, the sizes are
        // computed again, because the all-visible styles share the room. A false result is passed
        // up as it is.
        if (!CreateUpDownIfNeed(false))
            return false;
        if (GetTabStripRoom() != room0)
            sizePass();
    }

    // The first tab to show.
    const Integer room = GetTabStripRoom();
    Integer first;
    bool isFinal = false;
    // If everything fits, the first visible tab leads. A shift moves one visible tab from the
    // current first shown one, and backward shifts skip the back-fill below. Otherwise an active
    // tab wholly inside the room keeps the current start, else the strip starts at the active tab.
    if (room >= total) {
        first = GetFirstTabVisibleInd();
    } else if (iShiftTabs != 0) {
        const Integer shown = GetFirstShownTabInd();
        const Integer step = iShiftTabs < 0 ? GetPrevVisibleTabInd(shown) : GetNextVisibleTabInd(shown);
        first = step >= 0 ? step : shown;
        isFinal = iShiftTabs < 0;
    } else {
        const TTab *active = GetActiveTab();
        bool activeInside = false;
        if (active && !active->isHidden()) {
            const Integer start = h ? active->x() : active->y();
            activeInside = start > 0 && start + length(active) < room;
        }
        first = activeInside ? GetFirstShownTabInd() : D.activeTabInd;
    }
    // The active index may lie past the array (its last cluster went): never read beyond it.
    first = std::clamp(first, 0, TabCount() - 1);
    if (!isFinal) {
        // Room left after the tabs from first on is refilled with earlier tabs while each fits
        // whole. Trace: room 300, five 100-wide tabs, first = 4: rest is 200, then tab 3 leaves
        // 100 and tab 2 leaves 0, while tab 1 does not fit. So first becomes 2.
        Integer rest = room;
        for (Integer i = first; i < TabCount(); ++i)
            if (isTabVisible(FTabs[size_t(i)]))
                rest -= length(FTabs[size_t(i)].FTabPanel);
        if (rest > 0)
            for (Integer i = first - 1; i >= 0; --i) {
                if (!isTabVisible(FTabs[size_t(i)]))
                    continue;
                const Integer len = length(FTabs[size_t(i)].FTabPanel);
                if (rest - len < 0)
                    break;
                rest -= len;
                first = i;
            }
    }

    // Tabs before the first go off the strip.
    for (Integer i = first - 1, off = -1; i >= 0; --i, --off)
        if (TTab *tab = FTabs[size_t(i)].FTabPanel) {
            tab->setVisible(false);
            tab->move(off, off);
        }

    Integer runLeft, runTop;
    GetStartTabLeftTop(runLeft, runTop);
    // The room starts after a scroll panel at the strip's start.
    const Integer runEnd = (h ? runLeft : runTop) + room;
    Integer overflow = TabCount();
    for (Integer i = first; i < TabCount(); ++i) {
        TTab *tab = FTabs[size_t(i)].FTabPanel;
        if (!tab)
            continue;
        // Tabs hidden by their setting are hidden and parked just inside the start.
        if (!tab->TabVisible()) {
            tab->setVisible(false);
            tab->move(runLeft + 1, runTop + 1);
            continue;
        }
        Integer &run = h ? runLeft : runTop;
        if (run >= runEnd) {
            overflow = i;
            break;
        }
        if (h)
            tab->move(run, 0);
        else
            tab->move(0, run);
        tab->setVisible(true);
        run += length(tab);
    }
    // Tabs from the overflow index on are hidden at diagonal offsets, so no two of them share a
    // point.
    for (Integer i = overflow; i < TabCount(); ++i)
        if (TTab *tab = FTabs[size_t(i)].FTabPanel) {
            tab->setVisible(false);
            tab->move(i + runLeft, i + runTop);
        }

    // The flag is cleared by hand so that the final scroll-panel pass and the host's call-out see
    // the layout as done. A false result means the control is gone.
    FState.FInProcessTabsAlign = false;
    if (!CreateUpDownIfNeed(true) || !CallOut(this, OnAfterSetTabSizes, this))
        return false;
    if (FUpDownPanel)
        FUpDownPanel->raise();
    // The sheet background opens under the active tab, whose place may just have changed, so it is
    // repainted.
    if (FSheetsBackPanel)
        FSheetsBackPanel->update();
    return true;
}
