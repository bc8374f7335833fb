// What the host gives by default: the real ribbon, its window and its tools' controls.
#include "zorToolsHost.h"

#include "zorBar.h"
#include "zorRibbonState.h"
#include "zorUni_LibControls.h"

// ---- The ribbon ----

void TToolsHost::CalcGroupCapHeight(TRibBack *) { TRibBack::CalcGroupCapHeight(); }

// Without a ribbon the call does nothing, not even clearing the selection's start tool; otherwise
// the ribbon forgets the tool and the start tool is reset when it is that tool, so neither keeps
// pointing at it.
void TToolsHost::ToolFreed(TRibBack *iRib, TTool *iTool)
{
    if (!iRib)
        return;
    iRib->ForgetTool(iTool);
    if (RibSelect().SelectStartTool == iTool)
        RibSelect().SelectStartTool = nullptr;
}

TCanvas *TToolsHost::RibCanvas(TRibBack *iRib) { return iRib ? &iRib->MeasureCanvas() : nullptr; }

// Without a ribbon this gives a default-constructed font, as RibCanvas gives nullptr.
TFont TToolsHost::RibFont(TRibBack *iRib) { return iRib ? iRib->RibFont : TFont(); }

// ---- Drops ----

Integer TToolsHost::GetDragToolsCountTextWidth(TCanvas *iCanvas, Integer iCnt)
{
    // The width of the count in digits, for example of "12" for 12; 0 without a canvas.
    return iCanvas ? iCanvas->TextWidth(QString::number(iCnt)) : 0;
}

void TToolsHost::DrawDragToolsCount(TCanvas *iCanvas, Integer iCnt, TRect iR)
{
    if (!iCanvas)
        return;
    // A clear brush draws the digits without filling the background behind them.
    iCanvas->Brush.Style = bsClear;
    // The text starts 1 pixel right of and 2 pixels below the rectangle's top-left corner.
    iCanvas->TextOut(iR.Left + 1, iR.Top + 2, QString::number(iCnt));
}

// ---- The layout ----

TRibLayout *TToolsHost::RibLayout(TRibBack *iRib) { return iRib; }

// The ribbon itself serves as both the layout and the widget.
QWidget *TToolsHost::RibWidget(TRibBack *iRib) { return iRib; }

TTools *TToolsHost::RibCurTools(TRibBack *iRib) { return iRib ? iRib->CurTools : nullptr; }

void TToolsHost::SetRibCurTools(TRibBack *iRib, TTools *iTools)
{
    if (iRib)
        iRib->CurTools = iTools;
}

// The width of the work area of the monitor holding the ribbon's form; 0 without a ribbon.
Integer TToolsHost::RibDefaultWidth(TRibBack *iRib)
{
    QWidget *W = RibWidget(iRib);
    if (!W)
        return 0;
    TRect Area;
    GetWorkAreaOfWindow(GetControlFormHandle(W), Area);
    return Area.Width();
}

void TToolsHost::SetRibFont(TRibBack *iRib, const TFont &iFont)
{
    if (iRib)
        iRib->RibFont = iFont;
}

void TToolsHost::FreeChildControls(TRibBack *iRib)
{
    QWidget *W = RibWidget(iRib);
    // A TRibBack frees its own child controls; any other widget goes through FreeChildControlsOf.
    if (auto *Rib = dynamic_cast<TRibBack *>(W))
        Rib->FreeChildControls();
    else
        FreeChildControlsOf(W);
}

void TToolsHost::KillRenameMemo_AndDelMouseInControl(TRibBack *iRib)
{
    if (iRib)
        iRib->KillRenameMemo_AndDelMouseInControl();
}

void TToolsHost::ToolOverDragging(TRibBack *iRib, TTool *iTool)
{
    if (auto *Rib = dynamic_cast<TRibBack *>(RibWidget(iRib)))
        Rib->ToolOverDragging(iTool);
}

void TToolsHost::RenewRibShape(TRibBack *iRib)
{
    // Renewing the shape here only frees the ribbon's back bitmap.
    if (iRib)
        iRib->FreeBackBmp();
}

void TToolsHost::BuildToolControls(TTool *iTool, bool iIsSelectedLook)
{
    // The tool's own ribbon builds its controls; nothing without a tool or a ribbon.
    if (TRibBack *Rib = iTool ? iTool->RibBack() : nullptr)
        Rib->BuildToolControls(iTool, iIsSelectedLook);
}

void TToolsHost::CreateResizer_MouseInControlDirectly(TTool *iTool, bool iIsLockProcSel, bool iIsSelect)
{
    if (iTool)
        iTool->CreateResizer_MouseInControlDirectly(iIsLockProcSel, iIsSelect);
}

// ---- The ribbon and its tool controls ----

void TToolsHost::ClearSelectionInAllHosts(TTools *iTools)
{
    if (iTools)
        iTools->CheckSkipRibbonToolsSelection(false);
    // iTools is cleared first and skipped here, so each active tools of the bar's chain is cleared
    // once.
    for (TTools *L : ActiveToolsOfChain(iTools ? iTools->Bar : nullptr))
        if (L && L != iTools)
            L->CheckSkipRibbonToolsSelection(false);
}

Integer TToolsHost::TopContextNum(TRibBack *iRib) { return iRib ? iRib->ContextNum : 0; }

// ---- The mouse on tools and on the ribbon ----

void TToolsHost::DestroyRibSelector() { FreeRibSelector(); }
