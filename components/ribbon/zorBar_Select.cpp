// Selecting tools and resizing them with the mouse: the press state, the gestures, the snapping of a resize
// frame to sub-lines and the ribbon's height drag.
#include "zorBar.h"
#include "zorRibbonState.h"
#include "zorToolsHost.h"

#include "zorHintApp.h"

#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <cmath>

// Decodes mouse gestures, snaps a tool's resize frame to whole sub-lines, creates and frees a
// tool's resize frames, applies a finished resize or a double-click reset, and runs the ribbon's
// height drag. A frame's BeforeResize goes through SnapFrameResize, GetSubLineSnap and
// SnapToSubLines and records the snapped size in RibMouse(). AfterResize then calls
// ApplyFrameResize, which reads those recorded values and hands a change to ChangeToolOrSelected
// for this tool or every selected one. The height drag works the same way: StartHeightDrag records
// the start in RibMouse(), StepHeightDrag recomputes the count on each move, and EndHeightDrag
// writes the result into the owner tool's props. Any call out to the host may rebuild tool lists,
// so tools are held by id and type and looked up again behind life tokens.
TToolGestures DecodeToolGestures(TMouseButton iButton, TShiftState iShift, bool iIsAnySelected)
{
    TToolGestures G;
    // Left and right held together, or the middle button held, is one gesture, and it also
    // selects.
    G.IsBothOrMiddle = ((iShift & ssLeft) && (iShift & ssRight)) || (iShift & ssMiddle);
    // Ctrl always selects; Shift selects only while some tool is already selected.
    G.IsSelect = (iShift & ssCtrl) || ((iShift & ssShift) && iIsAnySelected) || G.IsBothOrMiddle;
    G.IsRightOnly = (iShift & ssRight) && !(iShift & ssLeft);
    // A double click counts only for the left button and only while the right one is not held.
    G.IsLeftDouble = (iShift & ssDouble) && iButton == mbLeft && (iShift & ssLeft) && !(iShift & ssRight);
    return G;
}

// The deltas given to a resize frame for each tool type; every other type gets none.
TRect RealSizeDeltas(TToolType iToolType)
{
    switch (iToolType) {
    case ttButton:
        return Rect(1, 3, 1, 2);
    case ttVerSeparator:
        return Rect(2, 1, 2, 1);
    case ttGroup:
        return Rect(0, 3, 0, 1);
    default:
        return Rect(0, 0, 0, 0);
    }
}

// Applies at most one correction and returns false whenever it corrects anything. Negatives are
// raised to zero first. A top at or past iMax goes back to 0. A top plus count above iMax sets
// count to 0. Example: top 2, count 3, max 4 gives 5 > 4, so count becomes 0 and the call returns
// false. The sum is taken in Int64 so a large count cannot overflow.
bool ValidateSubLines(Integer &iTop, Integer &iCount, Integer iMax)
{
    if (iTop < 0 || iCount < 0) {
        iTop = std::max(iTop, 0);
        iCount = std::max(iCount, 0);
        return false;
    }
    if (iTop >= iMax) {
        iTop = 0;
        return false;
    }
    if (Int64(iTop) + iCount > iMax) {
        iCount = 0;
        return false;
    }
    return true;
}

// Example: ToolTop 100, Height 60, 3 shown, so Step 20; SubLineTop 1, MaxSubLines 6. Top 70 gives
// (-30)/20 = -1 (truncated toward zero), so Top 0 and TopY 80. Bottom 205 gives (205-1-160)/20 =
// 2, so Count = 3+1-0+2 = 6 and BottomY = 160+40 = 200. Partial steps are dropped in both
// directions.
bool SnapToSubLines(const TSubLineSnap &iTool, TRect &R, TSnappedSize &iSize)
{
    // A shown count below 1 is taken as 1 so the division cannot be by zero. A height smaller than
    // the shown count still gives Step 0 and no snap.
    const Integer Shown = std::max(iTool.ShownSubLines, 1);
    const Integer Step = iTool.Height / Shown; // pixels a sub-line
    if (Step <= 0)
        return false;
    // The top moves by whole sub-lines, never above the first.
    Integer TopSteps = (R.Top - iTool.ToolTop) / Step;
    Integer Top = iTool.SubLineTop + TopSteps;
    // Clamped at the first sub-line. TopSteps is reset so TopY lands on that sub-line's row rather
    // than where the frame was dragged.
    if (Top < 0) {
        Top = 0;
        TopSteps = -iTool.SubLineTop;
    }
    const Integer TopY = iTool.ToolTop + Step * TopSteps;
    // So does the bottom (its last row).
    Integer BottomSteps = (R.Bottom - 1 - iTool.ToolTop - iTool.Height) / Step;
    // The shown sub-lines, plus those gained at the top (SubLineTop - Top), plus the steps the
    // bottom moved.
    Integer Count = Shown + iTool.SubLineTop - Top + BottomSteps;
    if (Count <= 0)
        return false;
    // A tool that reaches to the bottom (count 0) keeps count 0 as long as its bottom edge was not
    // moved by a whole step.
    if (iTool.SubLineCount <= 0 && BottomSteps == 0) {
        Count = 0; // it still reaches to the bottom
    } else if (Count > iTool.MaxSubLines - Top) {
        Count = iTool.MaxSubLines - Top;
        BottomSteps = Count - Shown - iTool.SubLineTop + Top;
    }
    const Integer BottomY = iTool.ToolTop + iTool.Height + Step * BottomSteps;
    if (!ValidateSubLines(Top, Count, iTool.MaxSubLines))
        return false;
    // With too small a width, only R's right edge is pushed out. Top and bottom stay unsnapped and
    // nothing is recorded.
    if (R.Width() < iTool.MinWidth) {
        R.Right = R.Left + iTool.MinWidth;
        return false;
    }
    R.Top = TopY;
    R.Bottom = BottomY;
    if (R.Width() <= 0 || R.Height() <= 0)
        return false;
    iSize.SubLineTop = Top;
    iSize.SubLineCount = Count;
    iSize.Width = R.Width();
    return true;
}

// Diagonal cursors count for both directions; any other shape counts for neither unless it is the
// matching straight cursor.
void ResizeCursorDirections(Qt::CursorShape iCursor, bool &iIsHor, bool &iIsVer)
{
    iIsHor = iCursor == Qt::SizeHorCursor || iCursor == Qt::SizeFDiagCursor || iCursor == Qt::SizeBDiagCursor;
    iIsVer = iCursor == Qt::SizeVerCursor || iCursor == Qt::SizeFDiagCursor || iCursor == Qt::SizeBDiagCursor;
}

// Rounds the drag to the nearest whole sub-line and keeps the total in 1..8. Example: distance 50
// and height 20 give 2.5, which rounds to 2 in the default rounding mode; with a start of 3 that
// gives 5. With no usable height, the start count is only clamped.
Integer DraggedSubLineCount(Integer iDistance, Integer iSubLineHeight, Integer iStartSubLines)
{
    if (iSubLineHeight <= 0)
        return std::clamp(iStartSubLines, 1, 8);
    const auto Steps = Int64(std::nearbyint(double(iDistance) / iSubLineHeight));
    return Integer(std::clamp<Int64>(Steps + iStartSubLines, 1, 8));
}

// ---- A tool's resize frames ----

namespace {

// A tool named by its list and id, looked up again at each event of its frames: a frame's event may come
// after the list was rebuilt.
struct TToolRef {
    // Checked before List is touched, so a destroyed list is never dereferenced.
    std::weak_ptr<char> Life;
    TTools *List = nullptr;
    QByteArray Id;
    // Kept so that an id that now names a tool of another type is not taken.
    TToolType Type = ttButton;

    explicit TToolRef(const TTool *T)
        : Life(T->Tools()->LifeToken()), List(T->Tools()), Id(T->D.UniqId), Type(T->D.ToolType)
    {
    }
    // Returns null when the list is gone or the id no longer names a tool of the recorded type.
    TTool *Get() const
    {
        if (Life.expired())
            return nullptr;
        TTool *T = List->ToolByUniqIdStr(Id);
        return T && T->D.ToolType == Type ? T : nullptr;
    }
};

void FreeToolHint()
{
    if (RibbonShared().ToolHintWindow)
        RibbonShared().ToolHintWindow->FreeHint();
}

// What the frame's grips do, as its tooltip; not while a side is dragged.
void SetFrameHint(const TTool *T, TZorResizer *F)
{
    TToolsHost *H = T->Host();
    // Skipped with no host, and while a side is being dragged.
    if (!H || F->WhatSideChanging() != wsNoSize)
        return;
    bool IsHor = false, IsVer = false;
    ResizeCursorDirections(F->cursor().shape(), IsHor, IsVer);
    // Offers a width grip only for a tool without auto width. Offers a sub-line grip only for a
    // tool that is not a group and has a positive SubLineCount.
    F->setToolTip(
        H->GetToolResizerHint(IsHor && !T->D.IsAutoWidth, IsVer && T->D.ToolType != ttGroup && T->D.SubLineCount > 0));
}

// The size the frame gives, beside the tool's place: above it after a press in the lower part of the frame.
void ShowSizeHint(const TTool *T, TZorResizer *F, bool iIsAutoWidth, Integer iWidth, Integer iTop, Integer iCount)
{
    TToolsHost *H = T->Host();
    TRibBack *Rib = T->RibBack();
    if (!H || !Rib)
        return;
    const QString WidthText = H->GetToolWidthHint(iIsAutoWidth, iWidth);
    const QString HeightText = H->GetToolHeightHint(iTop, iCount);
    // The two texts are joined by a carriage return only when both are non-empty; otherwise
    // whichever exists is used alone.
    const QString Text =
        !WidthText.isEmpty() && !HeightText.isEmpty() ? WidthText + QChar('\r') + HeightText : WidthText + HeightText;
    // An identical caption that is not being freed is left as it is, so repeated moves do not
    // re-show the hint.
    if (RibbonShared().ToolHintWindow && !RibbonShared().ToolHintWindow->IsFreeing() &&
        RibbonShared().ToolHintWindow->Caption() == Text)
        return;
    const TRect R = T->GetScreenRect_Virt(F->AnchorControl != T->D.Control2 || !T->D.Control2);
    const TColor Color = Rib->PPalette->HintBack;
    // A low press puts the hint 3 pixels above the tool's top; otherwise it goes 3 pixels below
    // its bottom.
    if (RibMouse().ResizePressLow)
        ShowFreqHint(Text, Point(R.Left, R.Top - 3), 0, 0, 10, F, Color, 500, RibbonShared().ToolHintWindow, 0, -1,
                     R.Left, R.Bottom + 3, 0, 0, false);
    else
        ShowFreqHint(Text, Point(R.Left, R.Bottom + 3), 0, 0, 10, F, Color, 500, RibbonShared().ToolHintWindow, 0, 0,
                     NoScreenPoint, NoScreenPoint, 0, 0, false);
    Rib->ClearHintForTool(); // the shared hint window shows the size now: leaving a tool leaves it
}

void ShowRecordedSizeHint(const TTool *T, TZorResizer *F)
{
    // Shown as auto width only while the recorded width still equals the tool's current width.
    const bool IsAuto = T->D.IsAutoWidth && RibMouse().NewToolWidth == T->D.Width;
    ShowSizeHint(T, F, IsAuto, RibMouse().NewToolWidth, RibMouse().NewSubLineTop, RibMouse().NewSubLineCount);
}

} // namespace

// Each slot is cleared before its frame is hidden, so code running meanwhile sees no frame.
// Deletion is deferred until the frame's own handler returns.
void TTool::FreeResizers()
{
    for (QPointer<TZorResizer> *Slot : {&Resizer, &Resizer2})
        if (TZorResizer *F = Slot->data()) {
            *Slot = nullptr;
            F->hide();
            F->deleteLater(); // it may be running a handler of its own
        }
}

// Makes up to two frames, one per control. A control that is absent or already has a frame is
// skipped, so a second call adds nothing.
void TTool::CreateResizer(const TRibbonPalette *iPPalette)
{
    TRibBack *Rib = RibBack();
    if (!Rib || !Tools())
        return;
    // With no palette given, the default ribbon palette supplies the frame's glass.
    const TRibbonPalette &Pal = iPPalette ? *iPPalette : RibbonOptions().DefaultRibbonPalette;
    QWidget *const Parent = Rib->parentWidget() ? Rib->parentWidget() : Rib;
    const TRect Deltas = RealSizeDeltas(D.ToolType);
    const TToolRef Ref(this);
    for (const bool IsFirst : {true, false}) {
        QWidget *Ctl = IsFirst ? D.Control : D.Control2;
        QPointer<TZorResizer> &Slot = IsFirst ? Resizer : Resizer2;
        if (!Ctl || Slot)
            continue;
        // The first frame's margins stretch it over the tool's whole D.Width by D.Height around
        // the control. The second frame gets the same offsets on all four sides.
        const TRect Margs = IsFirst ? Rect(D.ControlDX, D.ControlDY, D.Width - D.ControlDX - Ctl->width(),
                                           D.Height - D.ControlDY - Ctl->height())
                                    : Rect(D.ControlDX, D.ControlDY, D.ControlDX, D.ControlDY);
        auto *F = new TZorResizer(Ctl, Ctl, &Margs, &Deltas, rtShowStretchPic, Parent,
                                  const_cast<TGlassRec *>(&Pal.Resizer_BrdGlass),
                                  const_cast<TGlassRec *>(&Pal.Resizer_BackGlass));
        Slot = F;
        // Group frames resize in neither direction; their regions must be rebuilt after that
        // change.
        if (D.ToolType == ttGroup) {
            F->IsResizeHor = F->IsResizeVer = false;
            F->RecreateRegions();
        }
        // Only the first frame snaps and applies a resize; the second one just frees the hint when
        // a resize ends.
        if (IsFirst) {
            // The handlers capture Ref, not this, because an event may arrive after the tool was
            // freed or rebuilt.
            F->BeforeResize = [Ref](QObject *, TRect &R, const TRect &, bool &iIsDoResize) {
                TTool *T = Ref.Get();
                if (!T)
                    return;
                T->SnapFrameResize(R, iIsDoResize);
                // The hint is shown on the tool's current first frame, with the values that were
                // just recorded.
                if (iIsDoResize && T->Resizer)
                    ShowRecordedSizeHint(T, T->Resizer);
            };
            F->AfterResize = [Ref](QObject *, TRect &, TResizedType Type, TWhatSide, const TRect &) {
                FreeToolHint();
                if (TTool *T = Ref.Get())
                    T->ApplyFrameResize(Type);
            };
        } else {
            F->AfterResize = [](QObject *, TRect &, TResizedType, TWhatSide, const TRect &) { FreeToolHint(); };
        }
        F->OnMouseDown = [Ref](QWidget *Sender, TMouseButton, TShiftState, Integer, Integer Y) {
            TTool *T = Ref.Get();
            if (!T || T->D.ToolType == ttGroup)
                return;
            // Example: with a tool height of 60, a press with Y above 26 counts as low.
            RibMouse().ResizePressLow = Y > T->D.Height / 2 - 4; // by the tool's height: the frame is taller
            ShowSizeHint(T, static_cast<TZorResizer *>(Sender), T->D.IsAutoWidth, T->D.Width, T->D.SubLineTop,
                         T->D.SubLineCount);
        };
        F->OnMouseUp = [](QWidget *, TMouseButton, TShiftState, Integer, Integer) { FreeToolHint(); };
        F->OnMouseMove = [Ref](QWidget *Sender, TShiftState, Integer, Integer) {
            if (const TTool *T = Ref.Get())
                SetFrameHint(T, static_cast<TZorResizer *>(Sender));
        };
        F->OnDblClick = [Ref](QObject *Sender) {
            bool IsHor = false, IsVer = false;
            // The resize directions come from the cursor shape at the double click.
            ResizeCursorDirections(static_cast<TZorResizer *>(Sender)->cursor().shape(), IsHor, IsVer);
            if (TTool *T = Ref.Get())
                T->ResetSizeByDoubleClick(IsHor, IsVer);
        };
        // The tooltip is set at once, before any mouse move.
        SetFrameHint(this, F);
    }
}

// Selects by creating frames and unselects by freeing them. Returns early for a group end, a tool
// without a control, or a tool already in the asked state.
void TTool::CreateResizer_MouseInControlDirectly(bool iIsLockProcSel, bool iIsSelect)
{
    if (D.ToolType == ttGroupEnd || !D.Control || IsSelect() == iIsSelect)
        return;
    const auto Change = [iIsSelect](TTool *T) {
        if (iIsSelect) {
            if (TRibBack *Rib = T->RibBack())
                T->CreateResizer(Rib->PPalette);
        } else {
            T->FreeResizers();
        }
        T->MouseInControlDirectly(iIsSelect, false);
    };
    Change(this);
    TToolsHost *H = Host();
    // A continuing group's twins in the chain's other lists are matched by id, must be groups, and
    // follow the same state.
    if (D.ToolType == ttGroup && D.IsGrpContinue && H)
        for (TTools *Other : H->ActiveToolsOfChain(GetBar())) {
            if (!Other || Other == Tools())
                continue;
            TTool *Same = Other->ToolByUniqIdStr(D.UniqId);
            if (Same && Same->D.ToolType == ttGroup && Same->D.Control && Same->IsSelect() != iIsSelect)
                Change(Same);
        }
    // The host hears of the change only when the caller does not lock selection processing.
    if (!iIsLockProcSel && H)
        CallHost([H, Bar = GetBar()] { H->ToolsSelectionChanged(Bar, false); });
}

Integer TTool::GetMaxSubLines() const
{
    const TTools *L = Tools();
    // With no list, the limit comes from a default-constructed layout.
    const Integer Max = L ? L->RibFields().Self_RibSubLineMaxCount : TRibLayout().Self_RibSubLineMaxCount;
    // A group's members leave its caption a sub-line.
    return D.GrpTool && !(L && L->IsOneSubLineRibbon) ? Max - 1 : Max;
}

TSubLineSnap TTool::GetSubLineSnap() const
{
    TSubLineSnap S;
    // In the coordinates of the control's parent, as the frame gives the new place.
    S.ToolTop = D.Control ? D.Control->y() - D.ControlDY : D.ToolTop;
    S.Height = D.Height;
    S.SubLineTop = D.SubLineTop;
    S.SubLineCount = D.SubLineCount;
    S.MaxSubLines = GetMaxSubLines();
    S.MinWidth = MinToolWidth(D.ToolType);
    Integer Shown = D.SubLineCount;
    if (Shown <= 0) {
        // Down to the bottom: as far as the lowest sub-line in use on its line (or in its group there).
        Integer Top = 0, Bot = 0;
        if (const TTools *L = Tools()) {
            if (D.GrpTool)
                L->GetGroupMaxMinSublines(D.GrpTool->Index() + 1, -1, D.LineInd, 0, Top, Bot, 0);
            else
                L->GetLineMinMaxSubLines(D.LineInd, Top, Bot);
        }
        Shown = Bot - D.SubLineTop + 1;
    }
    S.ShownSubLines = std::max(Shown, 1);
    return S;
}

void TTool::SnapFrameResize(TRect &iR, bool &iIsDoResize)
{
    // Only buttons and vertical separators snap; for other types iIsDoResize is left as the frame
    // set it.
    if (D.ToolType != ttButton && D.ToolType != ttVerSeparator)
        return;
    TSnappedSize Size;
    iIsDoResize = SnapToSubLines(GetSubLineSnap(), iR, Size);
    if (!iIsDoResize)
        return;
    // Recorded for ApplyFrameResize, which reads them once the resize ends.
    RibMouse().NewSubLineTop = int8_t(Size.SubLineTop);
    RibMouse().NewSubLineCount = int8_t(Size.SubLineCount);
    RibMouse().NewToolWidth = Size.Width;
}

// Returns false when it stops before any tool is changed: no list or host, lock failed, question
// declined, or bar not saved. Returns true once the targets were walked, even if the walk stopped
// early. Answer stays 1 when nothing needs asking, meaning this tool alone.
bool TTool::ChangeToolOrSelected(const std::function<bool(TTool *)> &iChange, bool iIsResize)
{
    TTools *const L = Tools();
    TToolsHost *const H = Host();
    if (!L || !H)
        return false;
    const std::weak_ptr<char> Life = L->LifeToken();
    const QPointer<QWidget> Rib = H->RibWidget(L->FRibBack);
    const QByteArray OwnId = D.UniqId;
    const TToolType OwnType = D.ToolType;
    // Every call out may rebuild the list: the tools are named by id and looked up again after each.
    const auto Find = [&](const QByteArray &Id, TToolType Type) -> TTool * {
        if (Life.expired())
            return nullptr;
        TTool *T = L->ToolByUniqIdStr(Id);
        return T && T->D.ToolType == Type ? T : nullptr;
    };

    // The lock ends while the host lives (a host that went gave its lock back as it went), also after the list went.
    const std::weak_ptr<char> HostLife = H->HostLifeToken();
    // The close lock is taken first. The scope guard gives it back on every later return, but only
    // if the host still lives.
    if (!CallOut(HostLife, TCallOutStep([H] { H->StartDialog_ForDropDown_LockClose(false); })))
        return false;
    const auto EndLock = qScopeGuard([H, &HostLife] {
        if (!HostLife.expired())
            CallOut(HostLife, TCallOutStep([Host = H] { Host->EndDialog_ForDropDown_LockClose(false, true); }));
    });
    if (Life.expired())
        return false;

    Integer Answer = 1;
    bool IsAsked = true;
    // The question is asked only when more than one tool is selected. This tool must still exist
    // afterwards.
    if (const Integer N = L->GetSelectedToolsCount();
        N > 1 && (!CallOut(Life, TCallOutStep([&] { IsAsked = H->AskForResizeAllSelected(Answer, N); })) || !IsAsked ||
                  !Find(OwnId, OwnType)))
        return false;
    TTool *Self = Find(OwnId, OwnType);
    QString FileName;
    bool IsNamed = false;
    // The bar is checked for duplicates and saved here. FileName is filled for ReSaveTool below.
    if (!Self || !CallOut(Life, TCallOutStep([&, Bar = Self->GetBar()] {
                              IsNamed = H->CheckForDuplicateBarAndSave(Bar, FileName);
                          })) ||
        !IsNamed || !Find(OwnId, OwnType))
        return false;

    QList<std::pair<QByteArray, TToolType>> Targets;
    if (Answer == 1) {
        Targets.append({OwnId, OwnType});
    } else {
        // Every selected visible tool is collected by id and type before any change, because each
        // change calls out.
        for (Integer I = 0; I < L->Count(); ++I)
            if (const TTool *T = L->GetItem(I); T->IsSelect() && T->D.VisibleType == tvtVisible)
                Targets.append({T->D.UniqId, T->D.ToolType});
    }
    for (const auto &[Id, Type] : Targets) {
        TTool *T = Find(Id, Type);
        // A vanished tool is skipped; a vanished list ends the walk.
        if (!T) {
            if (Life.expired())
                break;
            continue;
        }
        // A change that reports nothing changed skips the duplicate check and the save.
        if (!iChange(T))
            continue;
        bool IsKept = true;
        // The duplicate check runs in designer mode, or for a reset in any mode.
        if ((RibbonOptions().RibbonDesignerMode || !iIsResize) &&
            !CallOut(Life, TCallOutStep([&] { IsKept = T->CheckDuplicate_ChangeTool_ToParent_ForDesigner(); })))
            break;
        // The host may free the tool as the parent bar is marked.
        if (!IsKept)
            continue;
        if (!RibbonOptions().RibbonDesignerMode) {
            bool IsSaved = false;
            // A failed save stops a resize but not a reset.
            if (!CallOut(Life, TCallOutStep([&] { IsSaved = T->ReSaveTool(FileName); })) || (!IsSaved && iIsResize))
                break;
        } else if (iIsResize && !CallOut(Life, TCallOutStep([H] { H->AfterChangeToolsProps(); }))) {
            break;
        }
    }
    // The reshow is posted even after an early stop.
    PostMessage(Rib, WM_RibReshowTools, 1, 1);
    return true;
}

// Reads the values recorded by SnapFrameResize. If ChangeToolOrSelected returns true, the method
// stops there. An invalid or unchanged size, or a failed change, only posts a selection refresh.
void TTool::ApplyFrameResize(TResizedType iResizedType)
{
    Integer Top = RibMouse().NewSubLineTop, Count = RibMouse().NewSubLineCount;
    const Integer Width = RibMouse().NewToolWidth;
    // Requires rtResized, sub-lines that ValidateSubLines accepts without correction, and at least
    // the minimum width.
    const bool IsValid = iResizedType == rtResized && ValidateSubLines(Top, Count, GetMaxSubLines()) &&
                         Width >= MinToolWidth(D.ToolType);
    const bool IsWidthChange = Width != D.Width;
    const bool IsSubLinesChange = Top != D.SubLineTop || Count != D.SubLineCount;
    TToolsHost *const H = Host();
    const QPointer<QWidget> Rib = H && Tools() ? H->RibWidget(Tools()->FRibBack) : nullptr;
    if (IsValid && (IsWidthChange || IsSubLinesChange)) {
        const auto Change = [&](TTool *T) {
            if (IsWidthChange) {
                // Each target is held to its own type's minimum width and loses auto width.
                T->D.Width = std::max(Width, MinToolWidth(T->D.ToolType));
                T->D.IsAutoWidth = false;
            }
            if (IsSubLinesChange) {
                // The _Start copies are set along with the values.
                T->D.SubLineTop = T->D.SubLineTop_Start = Top;
                T->D.SubLineCount = T->D.SubLineCount_Start = Count;
            }
            return true;
        };
        if (ChangeToolOrSelected(Change, true))
            return;
    }
    PostMessage(Rib, WM_RibRefreshSelection);
}

// Width goes back to auto, and sub-lines to a count of 0 (to the bottom). A tool already in that
// state reports no change and is skipped.
void TTool::ResetSizeByDoubleClick(bool iIsWidth, bool iIsSubLines)
{
    if (!iIsWidth && !iIsSubLines)
        return;
    TToolsHost *const H = Host();
    const QPointer<QWidget> Rib = H && Tools() ? H->RibWidget(Tools()->FRibBack) : nullptr;
    const auto Reset = [&](TTool *T) {
        bool IsChanged = false;
        if (iIsWidth && !T->D.IsAutoWidth) {
            T->D.IsAutoWidth = true;
            IsChanged = true;
        }
        if (iIsSubLines && (T->D.SubLineCount != 0 || T->D.SubLineCount_Start != 0)) {
            T->D.SubLineCount = T->D.SubLineCount_Start = 0;
            IsChanged = true;
        }
        return IsChanged;
    };
    if (!ChangeToolOrSelected(Reset, false))
        PostMessage(Rib, WM_RibRefreshSelection);
}

// ---- The ribbon's height drag ----

void TTools::StartHeightDrag(const TPoint &iRibPoint)
{
    if (!Host)
        return;
    // The bar must be registered for saving first; if that call fails, no drag starts.
    if (!CallHost([this] { Host->CheckAddBar_ToSave_UnderConstructor(Bar); }))
        return;
    const QWidget *W = Host->RibWidget(FRibBack);
    // Without a widget, the point is used unmapped.
    const QPoint Screen = W ? W->mapToGlobal(QPoint(iRibPoint.X, iRibPoint.Y)) : QPoint(iRibPoint.X, iRibPoint.Y);
    RibMouse().HeightDragStartY = Screen.y();
    RibMouse().HeightDragStartSubLines = GetAllSublineCount(0);
    // The hint goes at the press's screen x, on the ribbon's top edge (screen y minus the
    // ribbon-local y).
    RibMouse().HeightHintPoint = Point(Screen.x(), Screen.y() - iRibPoint.Y);
    RibMouse().HeightDragActive = true;
}

void TTools::StepHeightDrag(Integer iScreenY, bool iIsLeftDown)
{
    bool IsActive = false;
    // The host is asked only while the left button is down. A failed call deactivates the drag
    // without running EndHeightDrag.
    if (Host && iIsLeftDown && !CallHost([&] { IsActive = Host->IsBarActive(Bar); })) {
        RibMouse().HeightDragActive = false;
        return;
    }
    // A released button, a missing host, or an inactive bar ends the drag here, before Host is
    // used below.
    if (!IsActive) {
        EndHeightDrag();
        return;
    }
    Integer Distance = iScreenY - RibMouse().HeightDragStartY;
    // For a bottom-frozen panel the direction flips, so dragging upward adds sub-lines.
    if (Host->HostPanelType() == rptFreezeBottom)
        Distance = -Distance;
    const Integer N =
        DraggedSubLineCount(Distance, RibbonOptions().DefaultSubLineHeight, RibMouse().HeightDragStartSubLines);
    const TRibLayout &R = RibFields();
    // Nothing is done when both limits already equal N.
    if (N == R.Self_RibSubLineMinCount && N == R.Self_RibSubLineMaxCount)
        return;
    TToolsHost *const H = Host;
    TBar *const OwnBar = Bar;
    // Min and max are both set to N. The chain stops at the first step that fails.
    if (!CallHost([&] { H->SetBarSubLineCounts(OwnBar, N, N); }) ||
        !CallHost([&] { H->ApplyProp_To_RibBack(OwnBar); }) || !CallHost([&] { H->ProcChangeProp_OfBar(OwnBar); }) ||
        !ShowNewTools(true, false))
        return;
    if (QWidget *W = H->RibWidget(FRibBack))
        W->update();
    CallHost([H] { H->RedrawForm_During_ResizeRibbon(); });
}

void TTools::EndHeightDrag()
{
    // Deactivated first, so every return below leaves the drag ended.
    RibMouse().HeightDragActive = false;
    if (!Host)
        return;
    TToolsHost *const H = Host;
    TBar *const OwnBar = Bar;
    const TRibPanelType Kind = H->HostPanelType();
    TTool *Owner = nullptr;
    // Only dropped panels have an owner tool; for any other kind Owner stays null and nothing is
    // stored.
    if ((Kind == rptButtonDropped || Kind == rptNotHitDropped) &&
        !CallHost([&] { Owner = H->GetParentTool_OfBar(OwnBar); }))
        return;
    if (!Owner)
        return;
    // For a read-only bar only the props are processed; the owner is left unchanged.
    if (H->IsReadOnlyBar(OwnBar)) {
        CallHost([H, OwnBar] { H->ProcChangeProp_OfBar(OwnBar); });
        return;
    }
    // The owner tool is the parent list's: the host's steps may rebuild that list, so each step looks it up again.
    TTools *const OwnerList = Owner->Tools();
    const QByteArray OwnerId = Owner->D.UniqId;
    const std::weak_ptr<char> OwnerLife = OwnerList ? OwnerList->LifeToken() : std::weak_ptr<char>();
    // The owner counts as alive only while its list lives and its id still maps to the same
    // pointer.
    const auto OwnerLives = [&] { return !OwnerLife.expired() && OwnerList->ToolByUniqIdStr(OwnerId) == Owner; };
    const TRibLayout &R = RibFields();
    // The NotHit panel kind keeps its own props string.
    QString Props = Kind == rptNotHitDropped ? Owner->D.SubRibProps_NotHit : Owner->D.SubRibProps;
    if (!CallHost([&] {
            Props = H->ChangeSubRibHeight_InStrRibProp(H->BarOrderNameW(OwnBar), Props, R.Self_RibSubLineMinCount,
                                                       R.Self_RibSubLineMaxCount);
        }) ||
        !OwnerLives())
        return;
    (Kind == rptNotHitDropped ? Owner->D.SubRibProps_NotHit : Owner->D.SubRibProps) = Props;
    // The owner's host may close this panel on the way.
    const std::weak_ptr<char> Life = FLifeToken;
    // Guarded by the owner list's token, not this list's.
    if (!CallOut(OwnerLife, TCallOutStep([Owner] { Owner->CheckDuplicate_ChangeTool_ToParent_ForDesigner(); })) ||
        !OwnerLives())
        return;
    // Outside designer mode the owner is re-saved with an empty file name. In designer mode the
    // host is told only if this list still lives.
    if (!RibbonOptions().RibbonDesignerMode)
        Owner->ReSaveTool(QString());
    else if (!Life.expired())
        CallHost([H] { H->AfterChangeToolsProps(); });
}

void TTools::ResetRibbonHeight()
{
    if (!Host)
        return;
    // Each of the host's steps may free the list or the ribbon (its defaults among them): the rest is left then.
    TToolsHost *const H = Host;
    TBar *const OwnBar = Bar;
    if (!CallHost([&] { H->CheckAddBar_ToSave_UnderConstructor(OwnBar); }))
        return;
    TRibProp Prop;
    TTool *ParentTool = nullptr;
    bool HasDefault = false;
    // Defaults are asked for only when there is no parent tool. With a parent tool, Prop keeps its
    // default-constructed values.
    if (!CallHost([&] { ParentTool = H->GetParentTool_OfBar(OwnBar); }) ||
        (!ParentTool && !CallHost([&] { HasDefault = H->GetDefRibProp(OwnBar, Prop); })))
        return;
    // The file is read only for a read-only bar that has neither a parent tool nor defaults.
    if (!ParentTool && !HasDefault && H->IsReadOnlyBar(OwnBar) &&
        !CallHost([&] { H->LoadRibPropsFromFile(OwnBar, Prop); }))
        return;
    // The tools are reshown only after all three steps succeed.
    if (CallHost([&] { H->SetBarSubLineCounts(OwnBar, Prop.SubLine_MinCount, Prop.SubLine_MaxCount); }) &&
        CallHost([&] { H->ApplyProp_To_RibBack(OwnBar); }) && CallHost([&] { H->ProcChangeProp_OfBar(OwnBar); }))
        ShowNewTools(true, false);
}
