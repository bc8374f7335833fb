// Tools dragged off a ribbon and things dropped on one: the drag start with its image, the drop target with its
// feedback, the drop itself and the refresh after it, and drop-down lists opened while something hovers over them.
#include "zorBar_Drop.h"
#include "zorBars.h"
#include "zorRibbonState.h"

#include "WinMonitors.h"
#include "WinTimers.h"
#include "ZorBut.h"
#include "ZorPopup.h"
#include "zorDragForm.h"
#include "zorTablet.h"
#include "zorUni_LibControls_TimerThread.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

// Fills the whole drag image before the tool shots are drawn on it, and is handed to
// BeginDragImage as the image's key color.
constexpr TColor DragImageKeyColor = 0x123456;
// The capture box spans this much above and below the top edge of the pressed tool, so it starts
// 104 pixels high.
constexpr Integer DragImageHalfHeight = 52;
// The cursor has left the drag source once it is more than this far from the press point on either
// axis. For example, a move of 15 across and 21 down gives max(15, 21) = 21 > 20.
constexpr Integer DragLeftSourceDistance = 20;
// Delay handed to StartDropDownDelay before the list of a hovered drop part is opened.
constexpr DWORD DropDownOpenDelay = 250;
// Delay handed to StartDropDownDelay before open lists are checked for closing, once the cursor is
// off every drop part.
constexpr DWORD DropDownCloseDelay = 750;
// Interval of the RibNotHitTimerId timer that CalcInsertPos starts while the NotHitBut list is
// open and the cursor is off that button.
constexpr int NotHitWatchInterval = 500;

// Takes the larger Left and Top and the smaller Right and Bottom. Rects that do not overlap give
// Right <= Left or Bottom <= Top, which IsEmptyRect reports. For example, {0,0,10,10} and
// {20,0,30,10} give {20,0,10,10}.
TRect Intersect(const TRect &A, const TRect &B)
{
    return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
}

bool IsEmptyRect(const TRect &R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

// The tools a drag of the selection takes: the selected ones and the members of selected groups, in list order.
QList<Integer> DraggedIndexes(const TTools &L)
{
    QList<Integer> Res;
    for (Integer I = 0; I < L.Count(); ++I) {
        if (!L.GetItem(I)->IsSelect())
            continue;
        const Integer End = L.GetItem(I)->D.ToolType == ttGroup ? L.DiapasonEnd(I) : I;
        for (Integer J = I; J <= End; ++J)
            Res << J;
        I = End;
    }
    return Res;
}

// Null for a null tool, and for a control that is not a TZorBut.
TZorBut *ButtonOf(const TTool *T) { return T ? dynamic_cast<TZorBut *>(T->D.Control) : nullptr; }

// The tool can open a list of tools, and the screen point lies over the drop part of its button.
bool IsOverDropPart(const TTool *T, TPoint Screen)
{
    // Only tools that IsCanDropPanel are tested. The point is mapped into the button's own
    // coordinates, and it must lie inside the button as well as over its triangle part.
    TZorBut *B = T && T->IsCanDropPanel() ? ButtonOf(T) : nullptr;
    if (!B)
        return false;
    const QPoint Local = B->mapFromGlobal(Screen.toQPoint());
    return B->rect().contains(Local) && B->GetIsMouse_OverTrianglePartOfButton(TPoint::fromQPoint(Local));
}

} // namespace

// Gives the part of the ribbon the drag image shows. The box is as wide as a third of the work
// area and is centred on the pressed tool's left edge. It is then cut down to the bounding box of
// the non-empty selected rects. With no such rect the result is a default TRect.
TRect DragImageCapture(const TRect &iPressed, Integer iWorkAreaWidth, const QList<TRect> &iSelected)
{
    // Half the box width, by integer division. For example, a work area 1920 wide gives 1920 / 3 /
    // 2 = 320, so the box runs from Left - 320 to Left + 320.
    const Integer A = iWorkAreaWidth / 3 / 2;
    TRect C{iPressed.Left - A, iPressed.Top - DragImageHalfHeight, iPressed.Left + A,
            iPressed.Top + DragImageHalfHeight};
    // A box past the left edge is moved to start at 0 and keeps its width of 2 * A.
    if (C.Left < 0) {
        C.Left = 0;
        C.Right = 2 * A;
    }
    // A box past the top is moved down and keeps its height. For example, a Top of 30 gives
    // -22..82, which becomes 0..104.
    if (C.Top < 0) {
        C.Bottom -= C.Top;
        C.Top = 0;
    }
    TRect Box;
    bool Any = false;
    for (const TRect &R : iSelected) {
        if (IsEmptyRect(R))
            continue;
        // The first non-empty rect starts the bounding box, and every later one widens it.
        Box = Any ? TRect{std::min(Box.Left, R.Left), std::min(Box.Top, R.Top), std::max(Box.Right, R.Right),
                          std::max(Box.Bottom, R.Bottom)}
                  : R;
        Any = true;
    }
    return Any ? Intersect(C, Box) : TRect{};
}

// ---- The drop target ----

void TRibBack::CreateDropTarget()
{
    // A target made earlier is released before the new one replaces it. The timers object is made
    // only once and then kept.
    if (FSheetDropTarget)
        FSheetDropTarget->UnLockAndDestroy();
    if (!FTimers)
        FTimers = new TWindowTimers(this, [this](int Id) { OnRibTimer(Id); });
    // The four callbacks route the target's drop, enter, over and leave events to the handlers
    // below.
    auto *Target = new TFileDropTarget(
        this,
        [this](Word F, std::unique_ptr<TDragDropInfo> &Info, const QByteArray &Medium, TPoint P, bool Left,
               Integer &Effect) { OnRibbonSheetDropped(F, Info, Medium, P, Left, Effect); },
        [this](const QMimeData *Data, Integer Keys, TPoint P, Integer &Effect, bool Left) {
            OnRibDragEnter(Data, Keys, P, Effect, Left);
        },
        [this](Integer Keys, TPoint P, Integer &Effect, bool Left) { OnRibDragOver(Keys, P, Effect, Left); },
        [this] { OnRibDragLeave(); }, 0, CF_HDROP, true, true);
    // Files first, then tools, then shell items.
    Target->FFormats.insert(1, TFormatInfo{ToolFormat1, false, false});
    Target->FFormats.insert(2, TFormatInfo{ToolFormat2, false, false});
    // Kept so that a later call can release this target, and so that OnRibDragEnter can read the
    // format it found.
    FSheetDropTarget = Target;
}

// Every drag handler below answers DROPEFFECT_NONE when there is no list, or when the list is
// read-only.
bool TRibBack::CanTakeDrop() const { return CurTools && !CurTools->IsReadOnly(); }

void TRibBack::OnRibDragEnter(const QMimeData *, Integer KeyState, TPoint P, Integer &Effect, bool IsLeftButton)
{
    // Stored because the drop does not get the key state. OnRibbonSheetDropped reads the Ctrl bit
    // from here for a left-button drop of tools.
    FLastDragKeys = KeyState;
    if (!CanTakeDrop()) {
        Effect = DROPEFFECT_NONE;
        return;
    }
    // What the drop will take: the format the target found first (files before tools).
    const Word Format = FSheetDropTarget ? FSheetDropTarget->CurrentFormat : Word(0);
    // Records the bars host being dragged over in DragBarsHost. OnRibTimer walks up from it, and
    // OnRibDragLeave clears it.
    if (auto *Bars = dynamic_cast<TBars *>(ABars))
        MakeBarsItem(BarsHosts().DragBarsHost, Bars);
    // ToolFormat2 maps to tools with a group, ToolFormat1 to tools without one, and anything else
    // to files. The result is kept in FState, where the over and drop handlers read it again.
    FState.WhatNowDrag = Format == ToolFormat2   ? wndTools_WithGroup
                         : Format == ToolFormat1 ? wndTools_NoGroup
                                                 : wndFiles;
    // The enter call passes true as the first argument, and the over calls pass false.
    Effect = RibDragEffect(true, true, FState.WhatNowDrag, IsLeftButton, KeyState & MK_CONTROL);
    // The inserter starts as high as the ribbon. Mode 0 of UpdateDragFeedback also starts the drag
    // image.
    CreateInserter(this, this, height());
    UpdateDragFeedback(P, 0);
}

void TRibBack::OnRibDragOver(Integer KeyState, TPoint P, Integer &Effect, bool IsLeftButton)
{
    FLastDragKeys = KeyState;
    if (!CanTakeDrop()) {
        Effect = DROPEFFECT_NONE;
        return;
    }
    // Uses the kind of drag settled on enter; the format is not checked again here.
    Effect = RibDragEffect(false, true, FState.WhatNowDrag, IsLeftButton, KeyState & MK_CONTROL);
    // Mode 2 places the inserter and moves the drag image.
    UpdateDragFeedback(P, 2);
}

void TRibBack::OnRibDragLeave()
{
    // Clears the entry only when it still names this ribbon's host, so an entry set by another
    // ribbon stays as it is.
    if (ABars && BarsHosts().DragBarsHost.FBars == dynamic_cast<TBars *>(ABars))
        BarsHosts().DragBarsHost = TBarsItem();
    FreeInserter();
    // Mode 1 ignores the point: it hides the inserter and leaves the drag image.
    UpdateDragFeedback({-1, -1}, 1);
    ToolOverDragging(nullptr);
}

// iMode is 0 on enter, 1 on leave and 2 on over, as the three handlers above pass it. P is in
// screen coordinates.
void TRibBack::UpdateDragFeedback(TPoint P, Integer iMode)
{
    if (iMode == 1) {
        HideInserter();
        LeaveDragImage(nullptr);
        return;
    }
    // CalcInsertPos may drop a list down through a button, so the QPointer shows whether this
    // ribbon still exists afterwards.
    const QPointer<TRibBack> Self(this);
    Integer X = 0, Y = 0, H = 0;
    TTool *Tool = nullptr;
    const bool Found = CalcInsertPos(X, Y, H, P, false, FState.WhatNowDrag, true, Tool);
    if (!Self)
        return;
    if (Found) {
        // The inserter can be owned by another ribbon that the drag crossed earlier. It is moved
        // to this ribbon rather than made again.
        if (!DragForm().CurInserter)
            CreateInserter(this, this, H);
        else if (DragForm().CurInserter->parentWidget() != this)
            SetInserterParent(this);
        ShowInserter(X, Y, H);
    } else {
        HideInserter();
    }
    if (iMode == 0) {
        EnterDragImage(nullptr, P.X, P.Y);
        return;
    }
    // Worked out only until it first becomes true. StartToolDrag sets it to false at each drag
    // start. The press point is stored in the source ribbon's coordinates, so it is mapped to the
    // screen before it is compared with P.
    if (!ToolDrag().DragLeftSource && ToolDrag().DragSourceRibbon) {
        const QPoint Press = ToolDrag().DragSourceRibbon->mapToGlobal(RibMouse().PressPoint.toQPoint());
        ToolDrag().DragLeftSource =
            std::max(std::abs(P.X - Press.x()), std::abs(P.Y - Press.y())) > DragLeftSourceDistance;
    }
    // Before the cursor has left the source, MoveDragImage gets an all-zero rect. After that it
    // gets this ribbon's rect on the screen.
    if (ToolDrag().DragLeftSource) {
        const QPoint O = mapToGlobal(QPoint(0, 0));
        MoveDragImage(P.X, P.Y, O.x(), O.y(), width(), height());
    } else {
        MoveDragImage(P.X, P.Y, 0, 0, 0, 0);
    }
}

// Returns whether an insert place exists under screen point p. X, Y and H come back in ribbon
// coordinates. The place's index and sub-line are left in FState for the drop to read.
// iPopupForTool is set to the tool under the point, whether or not a place was found.
bool TRibBack::CalcInsertPos(Integer &iX, Integer &iY, Integer &iH, TPoint p, bool iIsAlwaysShowInsert,
                             TWhatNowDrag iWhatNowDrag, bool iIsCanDropList, TTool *&iPopupForTool)
{
    // Reset first, so that every early return leaves index -1, which the drop reads as no place.
    FState.FInsertDroppedObject_InIndex_OfTools = -1;
    iPopupForTool = nullptr;
    const QPointer<TRibBack> Self(this);
    // While the cursor is over the NotHitBut button, its list is opened, the watch stops and no
    // place is reported. Once the cursor is off the button with the list open, the watch timer
    // starts once. OnRibTimer then decides whether the list closes.
    if (iIsCanDropList && CurTools && CurTools->NotHitBut) {
        const QPointer<TZorBut> B = CurTools->NotHitBut.data();
        if (B->rect().contains(B->mapFromGlobal(p.toQPoint()))) {
            FTimers->KillTimer(RibNotHitTimerId);
            FNotHitListWatched = false;
            if (!B->DownListExist())
                B->DropList(true);
            return false;
        }
        if (B->DownListExist() && !FNotHitListWatched) {
            FNotHitListWatched = true;
            FTimers->SetTimer(RibNotHitTimerId, NotHitWatchInterval);
        }
    }
    // DropList may have freed this ribbon.
    if (!Self)
        return false;
    const QPoint C = mapFromGlobal(p.toQPoint());
    iX = 0;
    iY = 0;
    // With no place found, the caller gets the full ribbon height at 0, 0.
    iH = height();
    if (!CurTools)
        return false;
    TInsertPlace Place;
    TTool *Tool = nullptr;
    const bool Found =
        CalcInsertPlace(*CurTools, TPoint::fromQPoint(C), iIsAlwaysShowInsert, iWhatNowDrag, Tool, Place);
    // Stored whether or not a place was found, so the drop can copy them right after this call.
    FState.FInsertDroppedObject_InIndex_OfTools = Place.Index;
    FState.FInsertDroppedObject_InSubLineTop = Place.SubLineTop;
    FState.FInsertDroppedObject_InSubLineHeight = Place.SubLineHeight;
    if (Found) {
        iX = Place.X;
        iY = Place.Y;
        iH = Place.H;
    }
    iPopupForTool = Tool;
    // A file drag over a tool with no insert place highlights that tool, which DropOnTool then
    // uses. Tool drags never highlight a tool.
    ToolOverDragging(!Found && iWhatNowDrag == wndFiles ? Tool : nullptr);
    if (iIsCanDropList) {
        // The open is only scheduled. StartDropDownDelay ignores a repeat for the same tool, so
        // repeated over events do not push the delay back. Pointing anywhere else schedules the
        // close check instead.
        if (Tool && IsOverDropPart(Tool, p)) {
            if (!Tool->IsDroppedDown())
                StartDropDownDelay(DropDownOpenDelay, WM_RibDropDownWhileDrag, WPARAM(Tool->Index()));
        } else {
            CheckCloseDropDowns_ByTimer();
        }
    }
    return Found;
}

void TRibBack::ToolOverDragging(TTool *iTool)
{
    // The highlighted tool may have gone with a rebuilt list.
    if (FState.FToolOverDragging && (!CurTools || !CurTools->FindToolByPtr(FState.FToolOverDragging)))
        FState.FToolOverDragging = nullptr;
    // Repeated calls with the same tool change nothing.
    if (FState.FToolOverDragging == iTool)
        return;
    const QPointer<TRibBack> Self(this);
    // Cleared before the old tool is told, so a call made from inside sees no highlight. A
    // selected tool keeps its look.
    if (TTool *Old = FState.FToolOverDragging) {
        FState.FToolOverDragging = nullptr;
        if (!Old->IsSelect())
            Old->MouseInControlDirectly(false, true);
    }
    if (!Self)
        return;
    FState.FToolOverDragging = iTool;
    // Set before the call, so a call made from inside finds it already recorded.
    if (iTool)
        iTool->MouseInControlDirectly(true, true);
}

// ---- The drop ----

void TRibBack::OnRibbonSheetDropped(Word iFormatNum, std::unique_ptr<TDragDropInfo> &DropInfo, const QByteArray &Medium,
                                    TPoint DropPoint, bool IsDragByLeftButton, Integer &dwEffect)
{
    // Works out the landing place, inserts the dragged tools or files there, and posts
    // WM_RibAfterDrop so that AfterDropRefresh runs later. dwEffect tells the source what
    // happened. COPY is the start value, and the tool branch replaces it.
    const QPointer<TRibBack> Self(this);
    // Marks this ribbon as the drop target. The end guard and the stop check given to
    // AddDroppedFiles both compare against it.
    ToolDrag().DropTargetRibbon = this;
    // The list's growth from this count becomes DroppedCount.
    const Integer CountBefore = CurTools ? CurTools->Count() : 0;
    FState.FSaveAddedTools.clear();
    dwEffect = DROPEFFECT_COPY;
    // Runs on every return, including the early ones after host calls.
    const auto End = qScopeGuard([&] {
        FreeInserter();
        if (Self && ToolDrag().DropTargetRibbon == Self)
            ToolOverDragging(nullptr);
    });
    // Drops any pending open or close of a list, so none fires after the drop.
    CancelDropDownDelay();
    // The place where the drop lands.
    Integer X = 0, Y = 0, H = 0;
    TTool *Under = nullptr;
    // Passes false for lists, so working out the place opens or closes no list.
    CalcInsertPos(X, Y, H, DropPoint, false, FState.WhatNowDrag, false, Under);
    // A copy of what CalcInsertPos just left in FState.
    const TInsertPlace Place{FState.FInsertDroppedObject_InIndex_OfTools, FState.FInsertDroppedObject_InSubLineTop,
                             FState.FInsertDroppedObject_InSubLineHeight};
    Integer Noted = -1;
    Integer Flags = 0;
    bool IsIntoSourcePanel = false;
    // Taken before any host call. It names the source bar that a drop into the source panel shows
    // again.
    const Integer SourceBarId = BarsHosts().DragSourceBarUniqId;
    if (iFormatNum == ToolFormat1 || iFormatNum == ToolFormat2) {
        // StartToolDrag compares this counter before and after its drag loop. If it has not
        // changed, the tools went to another process.
        ++ToolDrag().ToolDropsTakenHere; // the source learns that the tools stayed in this process
        Integer Effect = DROPEFFECT_NONE;
        // A left-button drop takes its effect from the Ctrl key held last. A right-button drop
        // asks the host, through a menu, whether to copy or move. If that call out fails, the
        // method returns without inserting.
        if (!CanTakeDrop())
            Effect = DROPEFFECT_NONE;
        else if (IsDragByLeftButton)
            Effect = ToolDropEffect(true, FLastDragKeys & MK_CONTROL, DROPEFFECT_NONE);
        else if (TToolsHost *const H = ABars;
                 H && !CallOut(this, TCallOutStep([&] { Effect = H->ShowMenuCopyOrMoveTools(DropPoint); })))
            return;
        // An empty medium, no place or no list leaves nothing to insert.
        if (Medium.isEmpty() || Place.Index < 0 || !CurTools)
            Effect = DROPEFFECT_NONE;
        dwEffect = Effect;
        if (Effect != DROPEFFECT_NONE) {
            // The insertion watches only the list: the host may free this ribbon on the way.
            TStringArray Added;
            // Added collects the new tools' ids only in designer mode. AfterDropRefresh selects
            // them again when bit 0 of its wParam is set.
            const TToolDropResult R = InsertDroppedTools(*CurTools, Medium, Place, Effect,
                                                         RibbonOptions().RibbonDesignerMode ? &Added : nullptr);
            if (!Self)
                return;
            FState.FSaveAddedTools = Added;
            dwEffect = R.Effect;
            // The tool at this index is looked up after the insert. Its UniqId and Flags go into
            // the refresh message.
            Noted = Place.Index;
            Flags = 4;
            IsIntoSourcePanel = R.IsIntoSourcePanel;
        }
    } else if ((iFormatNum == CF_HDROP || iFormatNum == ShellIDListFormat) && CurTools) {
        // With no DropInfo there are no names. Then, if a place exists, the host is asked only
        // about duplicates.
        const QStringList Names = DropInfo ? QStringList(*DropInfo) : QStringList();
        QString File;
        // The host's questions may free the ribbon, or show another list on it.
        const auto Ask = [this](const std::function<bool()> &Question) {
            bool Answer = false;
            return CallOut(this, TCallOutStep([&] { Answer = Question(); })) && CurTools && ABars && Answer;
        };
        TToolsHost *const H = ABars;
        // With no insert place, the drop goes to the highlighted tool instead.
        if (Place.Index < 0) {
            DropOnTool(DropInfo, DropPoint, IsDragByLeftButton);
        } else if (H &&
                   (Names.size() <= 1 || Ask([&] { return H->Ask_IsCreateButForManyFiles(Integer(Names.size())); })) &&
                   Ask([&, Bar = CurTools->Bar] { return H->CheckForDuplicateBarAndSave(Bar, File); })) {
            QList<TDroppedItem> Items;
            for (const QString &N : Names)
                Items << TDroppedItem{N, {}, {}};
            const Qt::KeyboardModifiers Keys = QGuiApplication::keyboardModifiers();
            // Holding any of Shift, Ctrl or Alt sets AutoCaptions.
            const bool AutoCaptions = Keys & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            AddDroppedFiles(
                *CurTools, Items, Place, AutoCaptions, File, MessageFunc,
                [Self] { return Self && ToolDrag().DropTargetRibbon == Self; },
                RibbonOptions().RibbonDesignerMode ? &FState.FSaveAddedTools : nullptr);
            Noted = Place.Index;
            Flags = 4;
        }
    }
    if (!Self)
        return;
    // The refresh runs after one more pass through the queue; 3 shows the source bar again too.
    const LPARAM LParam = IsIntoSourcePanel ? 3 : 1;
    FState.FRefreshSourceBarUniqId = IsIntoSourcePanel ? SourceBarId : -1;
    // Bit 0 asks for the added tools to be selected again. When a tool is noted, Flags * 2 is
    // added above it. For example, designer mode with Flags 4 gives 1 + 8 = 9, and
    // AfterDropRefresh reads (9 >> 1) & 0x1F = 4 back out.
    WPARAM WParam = RibbonOptions().RibbonDesignerMode ? 1 : 0;
    if (CurTools && Noted >= 0 && Noted < CurTools->Count()) {
        ToolUniqid_ForProc = CurTools->GetItem(Noted)->D.UniqId;
        // The net growth of the list. It sets the chain's length.
        FState.DroppedCount = CurTools->Count() - CountBefore;
        WParam += WPARAM(Flags) * 2;
    }
    // Kept so that AfterToolDragDone, when the drop ends up shown on another ribbon, can post the
    // same refresh there.
    FState.FNeedRefreshAfterDrop_ForHandle = this;
    FState.FNeedRefreshAfterDrop_WParam = WParam;
    FState.FNeedRefreshAfterDrop_LParam = LParam;
    PostMessage(this, WM_RibAfterDrop, WParam, LParam);
}

void TRibBack::DropOnTool(std::unique_ptr<TDragDropInfo> &DropInfo, TPoint DropPoint, bool IsDragByLeftButton)
{
    // Does nothing without a highlighted tool or drop info.
    if (FState.FToolOverDragging && DropInfo)
        CallOut(this, DropOnMeProc, FState.FToolOverDragging, DropInfo.get(), DropPoint, IsDragByLeftButton);
}

void TRibBack::AfterDropRefresh(WPARAM wParam, LPARAM lParam)
{
    // Cleared on each pass, so AfterToolDragDone does not forward a refresh that has already
    // arrived.
    FState.FNeedRefreshAfterDrop_ForHandle = nullptr;
    // The first pass of an odd lParam only posts again with bit 0 cleared.
    if (lParam & 1) {
        PostMessage(this, WM_RibAfterDrop, wParam, lParam - 1);
        return;
    }
    const QPointer<TRibBack> Self(this);
    // The dropped tools are shown by a chain of light unless they fill the line's height.
    const TTool *Noted = CurTools ? CurTools->ToolByUniqIdStr(ToolUniqid_ForProc) : nullptr;
    const Integer DroppedInd = Noted ? Noted->Index() : -1;
    // A chain is shown only for a tool that does not fill the line's height, and only when there
    // can be more than one sub-line.
    const bool IsChain = DroppedInd >= 0 && !CurTools->IsTool_AllHeight(DroppedInd) && Self_RibSubLineMaxCount > 1;
    TTools *Shown = nullptr;
    TToolsRef ShownRef;
    if (CurTools) {
        // Copied and then cleared, so a call made from inside the reshow finds none.
        const TStringArray Added = FState.FSaveAddedTools;
        FState.FSaveAddedTools.clear();
        Shown = CurTools->ReshowTools_AndMarkChanges(false, !RibbonOptions().RibbonDesignerMode, false, true);
        if (!Self)
            return;
        // Taken before the selection: the host may free the list as it selects the added tools.
        ShownRef = TToolsRef(Shown);
        ToolDrag().AfterDropTools = ShownRef;
        // Bit 0 of wParam asks for the tools added in designer mode to be selected again.
        if ((wParam & 1) && Shown &&
            !CallOut(this, TCallOutStep([Shown, &Added] { Shown->RestoreSaveSelected(true, Added); })))
            return;
    }
    // A non-zero lParam (2, after the second pass of a 3) makes the source bar show its new tools
    // too.
    if (lParam != 0 && Self)
        if (TBar *Src = FState.FRefreshSourceBarUniqId >= 0 ? FindBarByUniqId(FState.FRefreshSourceBarUniqId) : nullptr)
            if (Src->Tools)
                Src->Tools->ShowNewTools(true, !RibbonOptions().RibbonDesignerMode);
    // Each host call is checked, and ABars is tested again between the calls because the first
    // call may change it.
    if (!Self || !ABars || !CallOut(this, TCallOutStep([H = ABars] { H->AfterChangeToolsProps(); })) || !ABars ||
        !CallOut(this, TCallOutStep([H = ABars] { H->ToolsSelectionChanged(nullptr, false); })))
        return;
    // Read again through the reference, since the host calls above may have freed the list.
    Shown = ShownRef.get();
    // The chain is drawn only on the list that is still current.
    if (!ABars || !IsChain || !Shown || Shown != CurTools)
        return;
    const TTool *Dropped = Shown->ToolByUniqIdStr(ToolUniqid_ForProc);
    if (!Dropped)
        return;
    const Integer First = Dropped->Index();
    // Last = First + max(DroppedCount, 1) - 1. For example, 3 tools dropped at 5 give 5..7, and a
    // count of 0 gives 5..5.
    CallOut(this, TCallOutStep([H = ABars, Shown, First, Last = First + std::max(FState.DroppedCount, 1) - 1, wParam] {
                H->ShowToolsChain(Shown, First, Last, 30, true, 2500, Byte((wParam >> 1) & 0x1F));
            }));
}

// ---- Selection by UniqId ----

void TTools::SaveSelectedTo(bool iIsIncludeInnerTools, TStringArray &iArr, bool iIsTryUseSrcGroup)
{
    // Lists the UniqIds of the selected tools, in list order. Either a group's own id is listed,
    // or, with iIsIncludeInnerTools set, the ids of all its members.
    iArr.clear();
    for (Integer I = 0; I < Count(); ++I) {
        TTool *T = GetItem(I);
        if (!T->IsSelect())
            continue;
        if (!iIsIncludeInnerTools || T->D.ToolType != ttGroup) {
            iArr << T->D.UniqId;
            continue;
        }
        // A group continued from a parent takes its members from the source group in that group's
        // own list. Without a source list it falls back to this list from I.
        const TTool *Src = iIsTryUseSrcGroup && T->D.IsGrpContinue ? T->GetFirstSrcTool() : T;
        const TTools *SrcList = Src && Src->Tools() ? Src->Tools() : this;
        const Integer From = Src && Src->Tools() ? Src->Index() : I;
        for (Integer J = From; J <= SrcList->DiapasonEnd(From); ++J)
            iArr << SrcList->GetItem(J)->D.UniqId;
        // Skips this list's members of the group whichever list the ids came from, so none is
        // listed twice.
        I = DiapasonEnd(I);
    }
}

void TTools::RestoreSaveSelected(bool iIsLockProcSel, const TStringArray &iIds)
{
    // Without a host nothing is selected.
    if (!Host)
        return;
    // Lets CallOut stop the loop once this list is destroyed. Ids not found and tools already
    // selected are skipped.
    const std::weak_ptr<char> Life = FLifeToken;
    for (const QByteArray &Id : iIds) {
        TTool *T = ToolByUniqIdStr(Id);
        if (T && !T->IsSelect() && !CallOut(Life, TCallOutStep([=, H = Host] {
                                                H->CreateResizer_MouseInControlDirectly(T, iIsLockProcSel, true);
                                            })))
            return;
    }
}

bool TTools::DeleteSavedFrom(TStringArray &iSaveSelectedTools, const QString &iDirectlyFileName)
{
    // The caller's array is emptied first, whatever the outcome.
    const TStringArray Ids = std::exchange(iSaveSelectedTools, {});
    // With no host, only an empty array counts as success.
    if (!Host)
        return Ids.isEmpty();
    const std::weak_ptr<char> Life = FLifeToken;
    // Goes from the last id to the first. Each id is deleted as a range from that id to itself.
    // The first failed call out or failed deletion returns false, and the ids after it are not
    // tried.
    for (qsizetype I = Ids.size() - 1; I >= 0; --I) {
        bool IsDeleted = false;
        if (!CallOut(Life, TCallOutStep([&, H = Host] {
                         IsDeleted =
                             H->DoDeleteToolsDiapason_FromFile(this, Ids[I], Ids[I], false, true, iDirectlyFileName);
                     })) ||
            !IsDeleted)
            return false;
    }
    return true;
}

// ---- The drag ----

QByteArray TRibBack::CollectSelectedToolsText(bool &iIsIncludeGroup)
{
    // Writes the selected tools as saved-tool text, one part per tool joined by CRLF.
    // iIsIncludeGroup reports whether any group went along.
    iIsIncludeGroup = false;
    QByteArray Text;
    if (!CurTools)
        return Text;
    TTools &L = *CurTools;
    const auto Append = [&Text](const QByteArray &Part) {
        if (!Text.isEmpty())
            Text += "\r\n";
        Text += Part;
    };
    for (Integer I = 0; I < L.Count(); ++I) {
        TTool *T = L.GetItem(I);
        if (!T->IsSelect())
            continue;
        // Only a selected continued group at index 0 is taken from its source. The rest of this
        // list's part of that group is skipped.
        if (I == 0 && T->D.ToolType == ttGroup && T->D.IsGrpContinue) {
            // A group that continues from a parent bar goes whole, as its source holds it.
            TTool *Src = T->GetFirstSrcTool();
            TTools *SrcList = Src ? Src->Tools() : nullptr;
            if (SrcList) {
                const Integer S = Src->Index();
                Append(SrcList->GetToolsString_ForSave(S, SrcList->DiapasonEnd(S), 0));
                iIsIncludeGroup = true;
                I = L.DiapasonEnd(I);
                continue;
            }
        }
        // A selected group writes all its members, including ones that are not selected.
        const Integer End = T->D.ToolType == ttGroup ? L.DiapasonEnd(I) : I;
        iIsIncludeGroup = iIsIncludeGroup || T->D.ToolType == ttGroup;
        for (Integer J = I; J <= End; ++J) {
            QByteArray One;
            GetToolString_ForSave(L.GetItem(J), 0, One);
            Append(One);
        }
        I = End;
    }
    return Text;
}

bool TRibBack::BuildDragImage(TPoint P)
{
    // Returns false when there is no list, no tool under P or no capture, and StartToolDrag then
    // gives up. With nothing dragged it returns true without starting an image.
    if (!CurTools)
        return false;
    bool First = true;
    // First reports which of the tool's two controls was pressed, and picks that control's rect.
    TTool *Pressed = CurTools->FindToolByRibbonPoint(P, First);
    if (!Pressed)
        return false;
    const TRect R = Pressed->GetRibbonRect_Real(First);
    QList<TRect> Selected;
    const QList<Integer> Dragged = DraggedIndexes(*CurTools);
    for (const Integer I : Dragged) {
        const TTool *T = CurTools->GetItem(I);
        Selected << T->GetRibbonRect_Real(true);
        // A tool with a second control adds that control's rect too.
        if (T->D.Control2)
            Selected << T->GetRibbonRect_Real(false);
    }
    const TRect Work = MonitorWorkareaRect(window()->screen());
    TRect Capture = DragImageCapture(R, Work.Width(), Selected);
    if (IsEmptyRect(Capture))
        return false;
    const Integer N = Integer(Dragged.size());
    if (N == 0)
        return true;
    TBitmap Probe(1, 1);
    AssignFontRec(Probe.Canvas().Font, RibbonOptions().ToolFontRec);
    const Integer TextW = ABars ? ABars->GetDragToolsCountTextWidth(&Probe.Canvas(), N) : 0;
    // One text row plus 4, added below the capture for the count.
    const Integer RowH = Probe.Canvas().TextHeight(QStringLiteral("0")) + 4;
    // Widens the image so the count text fits.
    if (Capture.Width() < TextW + 2)
        Capture.Right = Capture.Left + TextW + 2;
    TBitmap Image(Capture.Width(), Capture.Height() + RowH);
    TCanvas &C = Image.Canvas();
    C.Brush.Color = DragImageKeyColor;
    C.Brush.Style = bsSolid;
    C.FillRect(Rect(0, 0, Image.Width(), Image.Height()));
    for (const Integer I : Dragged) {
        const TTool *T = CurTools->GetItem(I);
        for (QWidget *W : {T->D.Control, T->D.Control2}) {
            if (!W)
                continue;
            const TRect WR = T->GetRibbonRect_Real(W == T->D.Control);
            // Controls entirely outside the capture are skipped. The others are drawn at their
            // offset from the capture's corner.
            if (IsEmptyRect(Intersect(WR, Capture)))
                continue;
            TBitmap Shot;
            Shot.Assign(W->grab().toImage());
            C.Draw(WR.Left - Capture.Left, WR.Top - Capture.Top, Shot);
        }
    }
    AssignFontRec(C.Font, RibbonOptions().ToolFontRec);
    if (ABars)
        ABars->DrawDragToolsCount(&C, N, Rect(0, Capture.Height(), Image.Width(), Image.Height()));
    // The hot spot is the press point measured from the capture's corner.
    BeginDragImage(Image, DragImageKeyColor, P.X - Capture.Left, P.Y - Capture.Top, nullptr);
    return true;
}

void TRibBack::StartToolDrag()
{
    if (!CurTools)
        return;
    const QPointer<TRibBack> Self(this);
    // Runs on every exit and clears the global drag state. It holds only the QPointer, so it does
    // not touch the ribbon once the ribbon is gone.
    const auto Cleanup = qScopeGuard([Self] {
        FreeInserter();
        EndDragImage();
        if (Self && ToolDrag().DragSourceRibbon == Self)
            ToolDrag().DragSourceRibbon = nullptr;
        ToolDrag().DragSourceBarOrderName.clear();
        ToolDrag().DragSourceTools = TToolsRef();
        BarsHosts().DragSourceBars = TBarsItem();
        BarsHosts().DragSourceBarUniqId = -1;
    });
    if (!BuildDragImage(RibMouse().PressPoint))
        return;
    bool IsIncludeGroup = false;
    QByteArray Text;
    // Writing the tools may read a drop-down list again through the host.
    if (!CallOut(this, TCallOutStep([&] { Text = CollectSelectedToolsText(IsIncludeGroup); })) || !CurTools ||
        Text.isEmpty())
        return;
    const QString File = ABars ? ABars->GetBarFileNameW() : QString();
    auto Data = std::make_unique<THDropTool>(File, Text, IsIncludeGroup);
    TStringArray Ids;
    // Taken before the drag, and used by AfterToolDragDone to delete the moved tools.
    CurTools->SaveSelectedTo(true, Ids, true);
    // The source is the first parent bar's list when there is one, and the current bar otherwise.
    TTools *SrcTools = ABars ? ABars->FirstParentBarTools(CurTools->Bar) : nullptr;
    TBar *SrcBar = SrcTools ? SrcTools->Bar : CurTools->Bar;
    ToolDrag().DragSourceBarOrderName = ABars && SrcBar ? ABars->BarOrderNameW(SrcBar) : QString();
    // The bars are known only to a bars host; another host's bar is the host's own business.
    const auto *Host = dynamic_cast<TBars *>(ABars);
    TBars *SrcHost = Host && SrcBar ? SrcBar->Bars() : nullptr;
    if (SrcHost)
        MakeBarsItem(BarsHosts().DragSourceBars, SrcHost);
    BarsHosts().DragSourceBarUniqId = SrcHost ? SrcBar->UniqId : -1;
    // UpdateDragFeedback sets it once the cursor moves far enough.
    ToolDrag().DragLeftSource = false;
    CancelDropDownDelay();
    ToolDrag().DragSourceRibbon = this;
    ToolDrag().DragSourceTools = TToolsRef(CurTools);
    FState.LastDirectlyFileName.clear();
    // AfterToolDragDone pairs this number with the host pointer to tell whether the host of the
    // drag start still lives.
    const uint32_t HostNum = Host ? Host->State().UniqueNumOfBars : 0;
    const Integer BarId = BarsHosts().DragSourceBarUniqId;
    const quint64 TakenBefore = ToolDrag().ToolDropsTakenHere;

    const TFileDropSource Source;
    Integer Effect = DROPEFFECT_NONE;
    // A copy: the host may free the ribbon, and its loop with it, during the drag.
    const auto Loop = ToolDragLoop ? ToolDragLoop : decltype(ToolDragLoop)(DoDragDropAndPurgeInput);
    const HRESULT Res = Loop(std::move(Data), this, Source, DROPEFFECT_COPY | DROPEFFECT_MOVE, Effect);
    // Stays true until the next drag start.
    ToolDrag().DragLeftSource = true;
    if (!Self)
        return;
    CancelDropDownDelay();
    // Runs only for a real drop. An unchanged counter means no drop in this process took the
    // tools.
    if (Res == DRAGDROP_S_DROP)
        AfterToolDragDone(HostNum, Effect, Ids, BarId, ToolDrag().ToolDropsTakenHere == TakenBefore);
}

void TRibBack::AfterToolDragDone(uint32_t iUniqueNum, Integer iEffect, const TStringArray &iIds, Integer iBarUniqId,
                                 bool iIsOutside)
{
    const QPointer<TRibBack> Self(this);
    // A bars host counts only while the one of the drag start lives; the source list is its bar's, found anew.
    auto *Bars = dynamic_cast<TBars *>(ABars);
    // Pairs the host pointer with its number from the drag start, for LiveHost to check.
    TBarsItem HostItem{Bars, iUniqueNum};
    TBar *SrcBar = iBarUniqId >= 0 ? FindBarByUniqId(iBarUniqId) : nullptr;
    // Uses the source bar's list. Without a bars host, CurTools is used. A bars host whose bar is
    // not found gives no list, and nothing is deleted.
    TTools *L = SrcBar ? SrcBar->Tools : Bars ? nullptr : CurTools;
    TToolsHost *H = Bars ? LiveHost(HostItem) : ABars;
    // A refresh the drop posted here goes to whichever ribbon shows the list in the end.
    const QPointer<QWidget> PendingTo = FState.FNeedRefreshAfterDrop_ForHandle;
    const WPARAM PendingW = FState.FNeedRefreshAfterDrop_WParam;
    const LPARAM PendingL = FState.FNeedRefreshAfterDrop_LParam;
    const QByteArray DroppedId = ToolUniqid_ForProc;
    const Integer Dropped = FState.DroppedCount;
    // The file a drop wrote last is kept by the topmost host's ribbon.
    TBars *Top = SrcBar && SrcBar->Bars() ? SrcBar->Bars()->GetFirstParentBars() : nullptr;
    const QPointer<TRibBack> FileRib = Top && Top->RibBack ? Top->RibBack.data() : this;
    // Only a move deletes tools from the source.
    if (L && L->Host && (iEffect & DROPEFFECT_MOVE)) {
        const std::weak_ptr<char> Life = L->LifeToken();
        TToolsHost *SH = L->Host;
        // The host's steps may free the source list: the deletion is left then, the rest goes on.
        if (!RibbonOptions().RibbonDesignerMode ||
            CallOut(Life, TCallOutStep([SH, L] { SH->CheckAddBar_ToSave_UnderConstructor(L->Bar); }))) {
            const QString Simple = SrcBar ? SrcBar->GetOrderString_SimpleW() : SH->BarOrderNameW(L->Bar);
            // Uses the file the drop last wrote only when it belongs to the same simple order
            // string.
            QString File = FileRib && FileRib->FState.LastDirectlyFileName_ForBarOrderSimple == Simple
                               ? FileRib->FState.LastDirectlyFileName
                               : QString();
            // The moved tools leave the file the drop wrote when it went into the same bar, else the bar's own.
            bool IsKnown = !File.isEmpty() || !H;
            // A known file or a missing host skips the question. Otherwise the host is asked, and
            // it may fill File.
            if ((IsKnown ||
                 CallOut(Life, TCallOutStep([&] { IsKnown = SH->CheckForDuplicateBarAndSave(L->Bar, File); }))) &&
                IsKnown) {
                TStringArray Moved = iIds;
                // Copied because DeleteSavedFrom empties the array it is given.
                L->DeleteSavedFrom(Moved, File);
            }
        }
    }
    if (!Self)
        return;
    // The last written file is forgotten on both ribbons.
    if (FileRib)
        FileRib->SetLastDirectlyFileName({}, {});
    SetLastDirectlyFileName({}, {});
    // Looked up again because the deletion may have freed the host.
    if (Bars)
        H = LiveHost(HostItem);
    // Tools that went into another process were written to the bar files there: every host reads its bars again.
    // Otherwise the list the drag started from shows anew.
    if (BarsHosts().MainBars && !RibbonOptions().RibbonDesignerMode)
        BarsHosts().MainBars->FreeAllReadedTools_ExcludeW(nullptr, nullptr, QString());
    TTools *Shown = nullptr;
    if (iIsOutside) {
        if (TToolsHost *Any = H ? H : ABars;
            Any &&
            !CallOut(this, TCallOutStep([Any] { Any->ReshowFirstParentBars(!RibbonOptions().RibbonDesignerMode); })))
            return;
    } else {
        // Tries the drag's source list first, then the main bars' active list, then the bar found
        // by id, and for a non-bars host CurTools.
        TTools *Re = ToolDrag().DragSourceTools.get();
        if (!Re && BarsHosts().MainBars)
            Re = BarsHosts().MainBars->GetActiveTools();
        if (!Re && iBarUniqId >= 0)
            if (TBar *B = FindBarByUniqId(iBarUniqId))
                Re = B->Tools;
        if (!Re && !Bars)
            Re = CurTools;
        if (Re)
            Shown = Re->ReshowTools_AndMarkChanges(false, !RibbonOptions().RibbonDesignerMode, false, true);
    }
    const TToolsRef ShownRef(Shown);
    if (!Self)
        return;
    if (Bars)
        H = LiveHost(HostItem);
    if (H) {
        const std::weak_ptr<char> HostLife = H->HostLifeToken();
        // Selection change is reported only while the host's life token holds.
        if (!CallOut(this, TCallOutStep([H] { H->AfterChangeToolsProps(); })) ||
            (!HostLife.expired() && !CallOut(this, TCallOutStep([H] { H->ToolsSelectionChanged(nullptr, false); }))))
            return;
    }
    Shown = ShownRef.get();
    // Forwarding needs a pending refresh target, and a shown list that has both a ribbon and a
    // host.
    if (!Self || !PendingTo || !Shown || !Shown->FRibBack || !Shown->Host)
        return;
    auto *To = dynamic_cast<TRibBack *>(Shown->Host->RibWidget(Shown->FRibBack));
    // If the ribbon showing the list is the one already posted to, nothing more is needed.
    if (!To || To == PendingTo)
        return;
    // Copies the drop's values, so the other ribbon's AfterDropRefresh finds the dropped tool and
    // its count.
    To->ToolUniqid_ForProc = DroppedId;
    To->FState.DroppedCount = Dropped;
    To->FState.FNeedRefreshAfterDrop_ForHandle = To;
    To->FState.FNeedRefreshAfterDrop_WParam = PendingW;
    To->FState.FNeedRefreshAfterDrop_LParam = PendingL;
    To->FState.FRefreshSourceBarUniqId = FState.FRefreshSourceBarUniqId;
    PostMessage(To, WM_RibAfterDrop, PendingW, PendingL);
}

// ---- Drop-downs while dragging ----

void TRibBack::StartDropDownDelay(DWORD iDelay, UINT iMesNum, WPARAM iWParam)
{
    // The lock is shared with the timer thread and DoDragDropMessage.
    const std::lock_guard Lock(TimerThreadLock());
    // The same request already pending keeps running, so repeated calls do not restart its delay.
    if (FDropDownTimer && FState.FDropDown_ForMesNum == iMesNum && FState.FDropDown_ForToolIndex == iWParam)
        return;
    CancelDropDownDelay();
    FState.FDropDown_ForMesNum = iMesNum;
    FState.FDropDown_ForToolIndex = iWParam;
    // Given the delay, this ribbon, the message number and the tool index. Its end callback clears
    // FDropDownTimer.
    FDropDownTimer = CreateZorThread<TTimerThread>(
        iDelay, nullptr, [this](TTimerThread *) { FDropDownTimer = nullptr; }, false, this, Integer(iMesNum), iWParam,
        DropDownClock);
}

void TRibBack::CancelDropDownDelay()
{
    const std::lock_guard Lock(TimerThreadLock());
    if (FDropDownTimer) {
        // Cleared fields make DoDragDropMessage ignore any message that still arrives from this
        // timer.
        FDropDownTimer->DisconnectTimer();
        FDropDownTimer = nullptr;
    }
    FState.FDropDown_ForMesNum = 0;
    FState.FDropDown_ForToolIndex = 0;
}

void TRibBack::CheckCloseDropDowns_ByTimer()
{
    if (!CurTools)
        return;
    // Schedules the close check only when some tool of the list is dropped down.
    for (Integer I = 0; I < CurTools->Count(); ++I)
        if (CurTools->GetItem(I)->IsDroppedDown()) {
            StartDropDownDelay(DropDownCloseDelay, WM_RibCloseDropDownsWhileDrag, 0);
            return;
        }
}

void TRibBack::DropDownWhileDragging(WPARAM iToolIndex)
{
    // An index beyond the list, which may have changed since the delay started, does nothing.
    if (!CurTools || iToolIndex >= WPARAM(CurTools->Count()))
        return;
    TTool *T = CurTools->GetItem(Integer(iToolIndex));
    TZorBut *B = ButtonOf(T);
    // Acts only while the cursor is still over that tool's drop part and the window is active.
    if (!B || !IsOverDropPart(T, TPoint::fromQPoint(QCursor::pos())) || !window()->isActiveWindow())
        return;
    const QPointer<TRibBack> Self(this);
    const QPointer<TZorBut> Button(B);
    TStringArray Selection;
    CurTools->SaveSelectedTo(true, Selection, false);
    // Puts the saved selection back on every exit, while the ribbon and its list still exist.
    const auto Restore = qScopeGuard([&] {
        if (Self && CurTools)
            CurTools->RestoreSaveSelected(true, Selection);
    });
    Button->DropList(true);
    if (Self)
        CheckCloseDropDowns_ByTimer();
}

void TRibBack::CloseDropDownsWhileDragging()
{
    if (!CurTools)
        return;
    // Another triangle of the chain under the cursor keeps the lists open.
    const TPoint Cursor = TPoint::fromQPoint(QCursor::pos());
    // With a host, every active list of the chain is checked; without one, only the current list.
    for (TTools *L : ABars ? ABars->ActiveToolsOfChain(CurTools->Bar) : QList<TTools *>{CurTools})
        for (Integer I = 0; L && I < L->Count(); ++I)
            if (IsOverDropPart(L->GetItem(I), Cursor))
                return;
    doCloseAllDropDowns();
}

void TRibBack::doCloseAllDropDowns()
{
    if (!CurTools)
        return;
    const QPointer<TRibBack> Self(this);
    TStringArray Selection;
    CurTools->SaveSelectedTo(true, Selection, false);
    // The host moves the focus to the ribbon first. If that call out fails, nothing is closed.
    if (TToolsHost *const H = ABars; H && !CallOut(this, TCallOutStep([H] { H->SetFocusToRibBack(); })))
        return;
    // Self and CurTools are checked on every step, since closing a list may free either.
    for (Integer I = 0; Self && CurTools && I < CurTools->Count(); ++I)
        if (auto *B = dynamic_cast<TZorButList *>(CurTools->GetItem(I)->D.Control); B && B->DownListExist())
            if (TZorPopup *P = B->Popup())
                P->CloseLists_Immediate();
    if (Self && CurTools)
        CurTools->RestoreSaveSelected(true, Selection);
}

void TRibBack::OnRibTimer(int iId)
{
    if (iId != RibNotHitTimerId)
        return;
    // Acts once per start. CalcInsertPos starts the timer again the next time the cursor leaves
    // the button.
    FTimers->KillTimer(RibNotHitTimerId);
    FNotHitListWatched = false;
    // A drag over a panel that dropped from this ribbon's host keeps the list that panel lies in open.
    const auto *Bars = dynamic_cast<TBars *>(ABars);
    const TBars *Over = LiveHost(BarsHosts().DragBarsHost);
    // Walks up ParentBars from the host under the drag, for at most BarsList.size() + 1 steps.
    // Reaching this ribbon's host keeps the list open.
    for (Integer Guard = 0; Bars && Over && Over != Bars && Guard <= BarsHosts().BarsList.size(); ++Guard) {
        Over = Over->ParentBars;
        if (Over == Bars)
            return;
    }
    if (CurTools && CurTools->NotHitBut && CurTools->NotHitBut->DownListExist())
        setFocus(); // the list closes with the focus
}

bool TRibBack::DoDragDropMessage(UINT iMsg, WPARAM wParam, LPARAM lParam)
{
    // Returns true for the three drag messages, even when one is ignored, and false for every
    // other message.
    switch (iMsg) {
    case WM_RibAfterDrop:
        AfterDropRefresh(wParam, lParam);
        return true;
    case WM_RibDropDownWhileDrag:
    case WM_RibCloseDropDownsWhileDrag: {
        {
            const std::lock_guard Lock(TimerThreadLock());
            // Only the delay that is pending acts, as it arrives: a message it does not stand for (from a delay
            // cancelled or replaced since, or from any other sender) does nothing.
            if (!FDropDownTimer || iMsg != FState.FDropDown_ForMesNum || wParam != FState.FDropDown_ForToolIndex)
                return true;
            // Only the message number is cleared, so a second copy of the same message is ignored.
            FState.FDropDown_ForMesNum = 0;
        }
        if (iMsg == WM_RibDropDownWhileDrag)
            DropDownWhileDragging(wParam);
        else
            CloseDropDownsWhileDragging();
        return true;
    }
    default:
        return false;
    }
}
