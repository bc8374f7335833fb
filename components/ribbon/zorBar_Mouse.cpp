// The mouse on the tools' controls and on the ribbon's empty area: presses and releases, selecting with Ctrl,
// Shift and the right button, the rubber band and the height drag they start.
#include "ZorBut.h"
#include "ZorControls_GroupBox.h"
#include "ZorControls_Memo.h"
#include "zorBar.h"
#include "zorRibbonState.h"
#include "zorToolsHost.h"
#include "zorHintApp.h"
#include "zorSelector.h"
#include "zorUtilsLib_Geometry.h"
#include "zorUni_LibControls.h"

#include <QApplication>

namespace {

// The press goes over the drop triangle of a drop-down button (in designer mode that press opens its list).
bool IsOverTriangle(const TTool *T, QWidget *Sender, TMouseButton Button, Integer X, Integer Y)
{
    // The cast gives null for any sender that is not a TZorBut, and the conjunction then returns
    // false before the triangle is tested.
    const auto *B = dynamic_cast<const TZorBut *>(Sender);
    // All five conditions must hold: outside designer mode, for a right or middle press, or for a
    // tool without a drop list, the press counts as being on the button body.
    return RibbonOptions().RibbonDesignerMode && Button == mbLeft && B && T->D.IsWithDropList &&
           B->GetIsMouse_OverTrianglePartOfButton(Point(X, Y));
}

// An open rename memo is cancelled, its focus watch removed first.
void CancelRenameMemo(TRibBack *Rib, bool iIsKeep)
{
    // Callers pass their double-click flag as iIsKeep, so a double press leaves an open memo in
    // place; with no memo there is nothing to cancel.
    if (!RibRename().RenameMemo || iIsKeep)
        return;
    UnwatchFocusLeave(RibRename().RenameMemo);
    // The watch is removed at once, while the end of the rename is only posted and runs later from
    // the ribbon's message queue.
    PostMessage(Rib, WM_RibEndRename, 0, 0);
}

// The caller's press over a group box goes to the member under the point; X, Y become the member's.
TTool *MemberUnderPoint(TTool *Group, QWidget *&Sender, bool &IsFirstLine, Integer &X, Integer &Y)
{
    // Only a group tool pressed on its own group-box control is redirected; any other tool or
    // sender comes back unchanged, with Sender and the coordinates untouched.
    if (Group->D.ToolType != ttGroup || !dynamic_cast<TCustomZorGroupBox *>(Sender))
        return Group;
    const TTools *L = Group->Tools();
    // The press is turned into ribbon coordinates so the group's list can hit-test it; IsFirst
    // reports which of the member's two controls the point falls on.
    const TPoint P = Group->GetRibbonPoint_ByControl_Real(Sender, X, Y);
    bool IsFirst = true;
    TTool *M = L ? L->FindToolByRibbonPoint(P, IsFirst) : nullptr;
    QWidget *Ctl = M ? (IsFirst ? M->D.Control : M->D.Control2) : nullptr;
    // The press stays with the group when no member is hit, when the hit is the group itself or a
    // tool of another group, or when the hit line has no control.
    if (!M || M == Group || M->D.GrpTool != Group || !Ctl)
        return Group;
    const TPoint Local = M->GetToolPoint_ByRibbonPoint_Real(P.X, P.Y, IsFirst);
    // The out-parameters are rewritten only after a member is accepted, so a rejected lookup
    // leaves the caller's sender and point as they were.
    Sender = Ctl;
    IsFirstLine = IsFirst;
    X = Local.X;
    Y = Local.Y;
    return M;
}

} // namespace

void FreeRibSelector()
{
    if (TZorSelector *S = RibSelect().RibSelector) {
        // The shared pointer is cleared before hide(), so nothing reached from hiding still finds
        // this selector through RibSelect().
        RibSelect().RibSelector = nullptr;
        // Its own mouse handler may be running.
        S->hide();
        S->deleteLater();
    }
}

// ---- The controls' events ----

TTool *TTool::ToolOfControlEvent(QWidget *&Sender, bool &IsFirstLine, Integer &X, Integer &Y)
{
    const TRibBack *Rib = RibBack();
    // Events are dropped when the ribbon is gone or shows a tool list other than this tool's, so a
    // control of another list cannot act on the current one.
    if (!Rib || !Sender || Rib->CurTools != Tools())
        return nullptr;
    // Only the second control marks the second line; any other sender, a group box included,
    // counts as the first.
    IsFirstLine = Sender != D.Control2;
    return MemberUnderPoint(this, Sender, IsFirstLine, X, Y);
}

// The press is only recorded here and a message posted to the ribbon; ProcPendingToolMouseDown
// later takes and clears the record and runs the tool's handling.
void TTool::OnToolMouseDown(QWidget *Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    bool IsFirstLine = true;
    TTool *T = ToolOfControlEvent(Sender, IsFirstLine, X, Y);
    if (!T)
        return;
    auto *But = dynamic_cast<TZorBut *>(Sender);
    if (But && IsFirstLine) {
        // IsBoth is true when the shift state of this press holds both the left and the right
        // button.
        const bool IsBoth = (Shift & ssLeft) && (Shift & ssRight);
        // The button skips its own press for a both-button press, for any button that is not a
        // list in designer mode, and outside designer mode for a selected tool whose drop-down is
        // closed.
        if (IsBoth || (RibbonOptions().RibbonDesignerMode && !dynamic_cast<TZorButList *>(But)) ||
            (!RibbonOptions().RibbonDesignerMode && T->IsSelect() && !T->IsDroppedDown()))
            But->SetIsSkipMouseDown(true);
    }
    // The tool's UniqId is kept beside its pointer so the later step can check the pointer still
    // names the same tool; an earlier unhandled record is overwritten.
    RibMouse().PendingToolMouseDown = {T, T->D.UniqId, Sender, Button, Shift, X, Y, IsFirstLine};
    // A release recorded for an earlier press must not be replayed with this one.
    RibMouse().PendingToolMouseUp = {};
    // Selection is sampled before any change the deferred handling makes; ToolMouseDown samples it
    // again when it runs.
    RibMouse().WasToolSelectedAtMouseDown = T->IsSelect();
    const TTools *L = T->Tools();
    const TToolGestures G = DecodeToolGestures(Button, Shift, L && L->IsExistsSelectedTools());
    // A plain button also skips when it was already selected, in designer mode, or when the
    // gesture selects, unless the press lands on its drop triangle.
    if (But && T->D.ToolType == ttButton &&
        (RibMouse().WasToolSelectedAtMouseDown || RibbonOptions().RibbonDesignerMode || G.IsSelect) &&
        !IsOverTriangle(T, Sender, Button, X, Y))
        But->SetIsSkipMouseDown(true);
    PostMessage(RibBack(), WM_RibPendingToolPress);
}

void TTool::OnToolMouseUp(QWidget *Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    bool IsFirstLine = true;
    TTool *T = ToolOfControlEvent(Sender, IsFirstLine, X, Y);
    if (!T)
        return;
    // The press has not reached the ribbon yet: the release follows it there.
    if (!RibMouse().PendingToolMouseDown.Tool_UniqId.isEmpty() && RibMouse().PendingToolMouseDown.Tool == T) {
        // Only the latest release is kept; ProcPendingToolMouseDown replays it right after the
        // press.
        RibMouse().PendingToolMouseUp = {T, T->D.UniqId, Sender, Button, Shift, X, Y, IsFirstLine};
        return;
    }
    // Otherwise the press has already been handled and the release goes to the tool directly;
    // ToolMouseUp ignores a release whose press it did not record.
    T->ToolMouseUp(Sender, Button, IsFirstLine, X, Y, Shift);
}

void TTool::OnToolMouseMove(QWidget *Sender, TShiftState Shift, Integer X, Integer Y)
{
    TRibBack *Rib = RibBack();
    if (!Rib || !Sender || Rib->CurTools != Tools())
        return;
    // Moves over a control reach the ribbon's own move handling in ribbon coordinates, the same
    // system it gets over the empty area.
    const TPoint P = GetRibbonPoint_ByControl_Real(Sender, X, Y);
    Rib->MouseMove(Shift, P.X, P.Y);
}

void TRibBack::ProcPendingToolMouseDown()
{
    // Both records are taken and reset together, so a second posted message or a re-entrant call
    // from a call-out finds nothing to replay.
    const TToolMouseDown Down = std::exchange(RibMouse().PendingToolMouseDown, TToolMouseDown());
    const TToolMouseDown Up = std::exchange(RibMouse().PendingToolMouseUp, TToolMouseDown());
    // The list may have been rebuilt since the press: only the same tool, found by its id, takes it.
    TTool *T = CurTools && !Down.Tool_UniqId.isEmpty() ? CurTools->ToolByUniqIdStr(Down.Tool_UniqId) : nullptr;
    // The pointer and the id must both agree, and the stored sender must be set, before the press
    // is replayed.
    if (!T || T != Down.Tool || !Down.Sender)
        return;
    // The press and the release call the host, which may free the ribbon.
    if (!CallOut(this, TCallOutStep([&] {
                     T->ToolMouseDown(Down.Sender, Down.Button, Down.IsFirstLine, Down.X, Down.Y, Down.Shift);
                 })) ||
        Up.Tool_UniqId.isEmpty() || !CurTools || !Up.Sender)
        return;
    // The release is matched the same way as the press, against the list as it stands after the
    // press ran.
    TTool *U = CurTools->ToolByUniqIdStr(Up.Tool_UniqId);
    if (U && U == Up.Tool && !CallOut(this, TCallOutStep([&] {
                                          U->ToolMouseUp(Up.Sender, Up.Button, Up.IsFirstLine, Up.X, Up.Y, Up.Shift);
                                      })))
        return;
    // The buttons are up already: what the press took ends here, as a release on the ribbon would end it.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    // The band's selector is destroyed through the host once the replayed release is done, as
    // MouseUp does on a real release.
    if (TToolsHost *H = ABars; H && !CallOut(this, TCallOutStep([H] { H->DestroyRibSelector(); })))
        return;
    // Clearing the pressed id comes last, after every call-out has left the ribbon alive.
    RibMouse().PressedToolUniqId.clear();
}

// ---- A tool's press and release ----

void TTool::ToolMouseDown(QWidget *Sender, TMouseButton Button, bool IsFirstLine, Integer X, Integer Y,
                          TShiftState Shift)
{
    TTools *const L = Tools();
    TToolsHost *const H = Host();
    TRibBack *const Rib = RibBack();
    // The press comes either from ProcPendingToolMouseDown or from the ribbon's MouseDown; it
    // needs the list, the host and the ribbon all present.
    if (!L || !H || !Rib)
        return;
    // QPointer becomes null if the sender widget is destroyed during a call-out; the SenderGuard
    // checks stop any use of a dead sender.
    const QPointer<QWidget> SenderGuard(Sender);
    // Id and type are copied now, since this may be freed by a call-out; Call compares a fresh
    // lookup with the copies rather than reading members.
    const QByteArray Id = D.UniqId;
    const TToolType Type = D.ToolType;
    // Every call-out may rebuild or free the list, or free the ribbon: the tool is looked up again after each.
    const auto Call = [&](TStepRef Step) {
        if (!L->CallHost(Step))
            return false;
        const TTool *T = L->ToolByUniqIdStr(Id);
        // The tool counts as alive only if the id still resolves to this very object with the same
        // type.
        return T == this && T->D.ToolType == Type;
    };

    // These shared fields let ToolMouseUp accept only the release that matches this press.
    RibMouse().MouseDownTool = this;
    RibMouse().IsMouseDownPending = true;
    RibMouse().WasToolSelectedAtMouseDown = IsSelect();
    // WasSelected keeps the state from before any selection change below; the later steps test it,
    // not IsSelect().
    const bool WasSelected = RibMouse().WasToolSelectedAtMouseDown;
    const TToolGestures G = DecodeToolGestures(Button, Shift, L->IsExistsSelectedTools());
    if (!Call([H] { H->KillAllRenames(); }))
        return;
    // A double left press keeps an open rename memo.
    CancelRenameMemo(Rib, G.IsLeftDouble);
    if (RibbonShared().ToolHintWindow)
        RibbonShared().ToolHintWindow->FreeHint();

    const auto Select = [this] { CreateResizer_MouseInControlDirectly(false, true); };
    const auto DoubleClickNotSelected = [this, H] {
        H->ProcDoubleClick_OnSeparatorOrGroup_NotSelected_NotCtrlShift_NotConstructor(this);
    };
    bool IsOverDropTriangle = false;
    // In designer mode a press on an unselected tool without a selecting gesture clears every
    // host's selection; then the tool is selected, or its selection change is reported if it is
    // selected already.
    if (RibbonOptions().RibbonDesignerMode) {
        if (!G.IsSelect && !IsSelect()) {
            // SelProcLock is held only across the clear and released before Lives is tested, so an
            // early return never leaves it set.
            RibSelect().SelProcLock = true;
            const bool Lives = Call([H, L] { H->ClearSelectionInAllHosts(L); });
            RibSelect().SelProcLock = false;
            if (!Lives)
                return;
        }
        if (!(IsSelect() ? Call([this, H] { H->ToolsSelectionChanged(GetBar(), false); }) : Call(Select)) ||
            !SenderGuard)
            return;
        // The triangle is tested only after the call-outs, and only while the sender still exists.
        IsOverDropTriangle = IsOverTriangle(this, Sender, Button, X, Y);
    } else {
        // Outside designer mode a plain single press on an unselected tool clears selection
        // everywhere; double presses and selecting gestures keep it.
        if (!IsSelect() && !G.IsLeftDouble && !G.IsSelect && !Call([H, L] { H->ClearSelectionInAllHosts(L); }))
            return;
        if (!G.IsLeftDouble) {
            // A selecting gesture other than a right-only press adds this tool to the selection.
            if (G.IsSelect && !G.IsRightOnly && !IsSelect() && !Call(Select))
                return;
            // A pressed id is kept only for a selected tool, so a leftover one is dropped.
            if (!IsSelect())
                RibMouse().PressedToolUniqId.clear();
        } else if (IsSelect() && !G.IsSelect) {
            if (!Call([this, H] { H->ProcDoubleClick_OnSelectedTool(this); }))
                return;
        } else if (D.ToolType == ttGroup && !IsSelect()) {
            auto *Box = dynamic_cast<TCustomZorGroupBox *>(Sender);
            TRect Cap;
            if (Box)
                Box->GetCapTextRect(Cap);
            // Cap is filled only when the sender is a group box, and is tested only then.
            if (Box && IsPointInRect(Point(X, Y), Cap))
                Rib->PostStartRename(this);
            else if (!Call(DoubleClickNotSelected))
                return;
        } else if (D.ToolType == ttVerSeparator && !G.IsSelect && !Call(DoubleClickNotSelected)) {
            return;
        }
    }
    if (!SenderGuard)
        return;

    // A left press, or a right-only press, on a tool already selected records the ribbon point and
    // control line; a tool selected only during this press records nothing, since WasSelected is
    // false.
    if ((G.IsRightOnly || Button == mbLeft) && WasSelected && !G.IsLeftDouble && IsSelect()) {
        const TPoint P = GetRibbonPoint_ByControl_Real(Sender, X, Y);
        RibMouse().PressPoint = P;
        RibMouse().PressedToolUniqId = Id;
        RibMouse().PressIsFirstControl = IsFirstLine;
    }
    // A both-button or middle press never leaves a pressed tool.
    if (G.IsBothOrMiddle)
        RibMouse().PressedToolUniqId.clear();

    if (auto *But = dynamic_cast<TZorBut *>(Sender); But && D.ToolType == ttButton) {
        // Same skip rule as in OnToolMouseDown, with the triangle result computed only in designer
        // mode.
        if ((WasSelected || RibbonOptions().RibbonDesignerMode || G.IsSelect) && !IsOverDropTriangle)
            But->SetIsSkipMouseDown(true);
        if (G.IsBothOrMiddle)
            But->SkipClick_ForMouseUp();
    }

    // Example: a left single press on an unselected group starts a band; once the group is
    // selected, the same press does not. Both-or-middle presses start one too.
    const bool IsBandPress =
        Button == mbLeft && !G.IsLeftDouble && (G.IsSelect || D.ToolType == ttGroup) && !WasSelected;
    if (!RibSelect().RibSelector && (IsBandPress || G.IsBothOrMiddle)) {
        // Limited to the pressed tool's group and to the box of it that the press lies in.
        TTool *Grp = D.ToolType == ttGroup ? this : D.GrpTool;
        bool IsFirstBox = true;
        if (Grp && Grp != this)
            IsFirstBox = D.LineInd == Grp->D.LineInd;
        else if (Grp)
            IsFirstBox = IsFirstLine;
        const TPoint P = GetRibbonPoint_ByControl_Real(Sender, X, Y);
        if (!Call([&] { Rib->StartRubberBand(P.X, P.Y, false, IsFirstBox, Grp); }))
            return;
        // The ribbon grabs the mouse so the band's moves and release come to it rather than to the
        // pressed control.
        Rib->grabMouse();
    }
    Call([&] { H->AfterMouseDownOnTool(this, Button, Shift); });
}

void TTool::ToolMouseUp(QWidget *Sender, TMouseButton Button, bool IsFirstLine, Integer X, Integer Y, TShiftState Shift)
{
    // A release counts only for the tool of the last press while that press is open, and it closes
    // the press at once, so a second release is ignored.
    if (RibMouse().MouseDownTool != this || !RibMouse().IsMouseDownPending)
        return;
    RibMouse().IsMouseDownPending = false;
    RibMouse().PressedToolUniqId.clear();
    TTools *const L = Tools();
    TToolsHost *const H = Host();
    TRibBack *const Rib = RibBack();
    if (!L || !H || !Rib)
        return;
    const TToolGestures G = DecodeToolGestures(Button, Shift, L->IsExistsSelectedTools());
    // A right release without the left button held asks the message function for the popup menu
    // with this tool, the screen point and the line flag.
    if (Button == mbRight && !(Shift & ssLeft)) {
        const QByteArray Id = D.UniqId;
        // When clearing the selection frees or replaces this tool, no menu is shown.
        if (!IsSelect() && (!L->CallHost([H, L] { H->ClearSelectionInAllHosts(L); }) || L->ToolByUniqIdStr(Id) != this))
            return;
        // Without a sender the point is taken as already being in screen coordinates.
        const QPoint Screen = Sender ? Sender->mapToGlobal(QPoint(X, Y)) : QPoint(X, Y);
        CallOut(Rib, Rib->MessageFunc, mnSHOW_POPUP_MENU, QString(), reinterpret_cast<intptr_t>(this), Screen.x(),
                Screen.y(), IsFirstLine ? 1 : 0);
        return;
    }
    // A release no longer holds the button it releases: a middle release counts as both-or-middle.
    const bool IsBothOrMiddle = G.IsBothOrMiddle || Button == mbMiddle;
    const bool IsLeftOrBoth = Button == mbLeft || IsBothOrMiddle;
    const bool IsWithKeys = (Shift & (ssCtrl | ssShift)) || IsBothOrMiddle;
    // Example: a Ctrl-left release on a tool that was selected at its press calls
    // CreateResizer_MouseInControlDirectly with false, false; a middle release in designer mode
    // does not.
    if (RibMouse().WasToolSelectedAtMouseDown && IsLeftOrBoth && IsWithKeys &&
        !(IsBothOrMiddle && RibbonOptions().RibbonDesignerMode))
        CreateResizer_MouseInControlDirectly(false, false);
}

// ---- The ribbon's press and release ----

// Each step of the ribbon's own press and release may call the host, which may free the ribbon.
bool TRibBack::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // A middle press takes the mouse at once, before any call-out.
    if (Button == mbMiddle)
        grabMouse();
    const auto Call = [this](const TCallOutStep &Step) { return CallOut(this, Step); };
    TToolsHost *const H = ABars;
    if (H && !Call([H] { H->KillAllRenames(); }))
        return false;
    CancelRenameMemo(this, (Shift & ssDouble) != 0);
    if (!CurTools)
        return true;
    bool IsFirst = true;
    if (TTool *T = CurTools->FindToolByRibbonPoint(Point(X, Y), IsFirst)) {
        // While a height drag runs, presses over tools are swallowed.
        if (RibMouse().HeightDragActive)
            return true;
        QWidget *Ctl = IsFirst ? T->D.Control : T->D.Control2;
        const TPoint Local = T->GetToolPoint_ByRibbonPoint_Real(X, Y, IsFirst);
        // The tool's control is the sender with control-local coordinates; when its line has no
        // control, the ribbon and the ribbon point are passed.
        return Call(
            [&] { T->ToolMouseDown(Ctl ? Ctl : this, Button, IsFirst, Ctl ? Local.X : X, Ctl ? Local.Y : Y, Shift); });
    }
    // A press on the empty area has no tool but is marked pending, so MouseUp will process its
    // release.
    RibMouse().MouseDownTool = nullptr;
    RibMouse().IsMouseDownPending = true;
    // WA_SetCursor is set only when a cursor was set on this widget itself, so an inherited split
    // shape does not count.
    const bool IsSplit = cursor().shape() == Qt::SplitVCursor && testAttribute(Qt::WA_SetCursor);
    TTools *const L = CurTools;
    // A right or double press never starts a band: a double press on the split resets the height,
    // otherwise the host gets the press unless a height drag runs.
    if (Button == mbRight || (Shift & ssDouble)) {
        if (IsSplit && (Shift & ssDouble))
            return Call([L] { L->ResetRibbonHeight(); });
        if (!RibMouse().HeightDragActive && H)
            return Call([&] { H->ProcMouseDownOrUp_OnRibbon(this, Button, Shift, X, Y, true); });
        return true;
    }
    if (IsSplit) {
        if (!Call([&] { L->StartHeightDrag(Point(X, Y)); }))
            return false;
        // StartHeightDrag may decline; only when the flag says the drag began is the hint shown
        // and the mouse grabbed.
        if (!RibMouse().HeightDragActive)
            return true;
        ShowHeightHint();
    } else if (!Call([&] { StartRubberBand(X, Y, true, true, nullptr); })) {
        return false;
    }
    // Taken explicitly: the rubber band lives only while the ribbon is the grabber that Qt reports.
    grabMouse();
    return true;
}

bool TRibBack::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // No capture outlives the buttons that held it.
    if (QWidget::mouseGrabber() == this && (Button == mbMiddle || !(Shift & (ssLeft | ssRight | ssMiddle))))
        releaseMouse();
    // A release whose press was never recorded does nothing beyond releasing the capture.
    if (!RibMouse().IsMouseDownPending)
        return true;
    const auto Call = [this](const TCallOutStep &Step) { return CallOut(this, Step); };
    TToolsHost *const H = ABars;
    if (Button == mbLeft && RibMouse().HeightDragActive) {
        const bool Lives = !CurTools || Call([L = CurTools] { L->EndHeightDrag(); });
        // The flag is kept outside the ribbon, so it is cleared before the liveness result is
        // acted on.
        RibMouse().HeightDragActive = false;
        if (!Lives)
            return false;
        if (RibbonShared().ToolHintWindow)
            RibbonShared().ToolHintWindow->FreeHint();
    }
    if (H && !Call([H] { H->KillAllRenames(); }))
        return false;
    CancelRenameMemo(this, (Shift & ssDouble) != 0);
    if (H && !Call([H] { H->DestroyRibSelector(); }))
        return false;
    RibMouse().PressedToolUniqId.clear();
    if (!CurTools)
        return true;
    bool IsFirst = true;
    if (TTool *T = CurTools->FindToolByRibbonPoint(Point(X, Y), IsFirst); T && !RibMouse().HeightDragActive) {
        // A release over a tool other than the pressed one is dropped and the press stays pending.
        if (T != RibMouse().MouseDownTool)
            return true;
        QWidget *Ctl = IsFirst ? T->D.Control : T->D.Control2;
        const TPoint Local = T->GetToolPoint_ByRibbonPoint_Real(X, Y, IsFirst);
        return Call(
            [&] { T->ToolMouseUp(Ctl ? Ctl : this, Button, IsFirst, Ctl ? Local.X : X, Ctl ? Local.Y : Y, Shift); });
    }
    // During a height drag, or on a right release with the left still held, nothing more happens
    // and the press stays pending.
    if (RibMouse().HeightDragActive || (Button == mbRight && (Shift & ssLeft)))
        return true;
    // The host sees the release only for a press that hit no tool.
    if (RibMouse().IsMouseDownPending && !RibMouse().MouseDownTool && H &&
        !Call([&] { H->ProcMouseDownOrUp_OnRibbon(this, Button, Shift, X, Y, false); }))
        return false;
    RibMouse().MouseDownTool = nullptr;
    RibMouse().IsMouseDownPending = false;
    return true;
}

// ---- The height drag ----

void TRibBack::ContinueHeightDrag(TShiftState Shift, Integer iY)
{
    if (!RibMouse().HeightDragActive)
        return; // the button went down elsewhere: the cursor only stays
    // Without a tool list the drag cannot go on and is ended.
    if (!CurTools) {
        RibMouse().HeightDragActive = false;
        return;
    }
    TTools *const L = CurTools;
    // The list steps with a screen Y, and is told whether the left button is still held.
    const Integer ScreenY = mapToGlobal(QPoint(0, iY)).y();
    if (!CallOut(this, TCallOutStep([&] { L->StepHeightDrag(ScreenY, (Shift & ssLeft) != 0); })))
        return;
    // StepHeightDrag may end the drag itself; the hint is then freed and the grab taken in
    // MouseDown released.
    if (RibMouse().HeightDragActive) {
        ShowHeightHint();
    } else {
        if (RibbonShared().ToolHintWindow)
            RibbonShared().ToolHintWindow->FreeHint();
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
    }
}

void TRibBack::ShowHeightHint()
{
    // The text comes from the host with the sub-line count bounds; without a host an empty text is
    // shown.
    const QString Text =
        ABars ? ABars->GetRibbonHeightHint(Self_RibSubLineMinCount, Self_RibSubLineMaxCount) : QString();
    ShowFreqHint(Text, RibMouse().HeightHintPoint, 0, 0, 0, this, PPalette->HintBack, 500,
                 RibbonShared().ToolHintWindow, 0, -1, NoScreenPoint, NoScreenPoint, 0, 0, false);
    FState.HintForTool = nullptr; // the shared hint window shows the height now: leaving a tool leaves it
}
