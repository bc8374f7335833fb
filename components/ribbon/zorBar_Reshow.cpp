// The re-show of a ribbon's tools: the layout, the ribbon's new size and controls, the button for the
// tools that did not fit and its posted messages; and the tool selection kept with it.
#include "zorBar.h"
#include "zorRibbonState.h"
#include "zorToolsHost.h"

#include "WinInput.h"
#include "ZorBut.h"
#include "ZorPopup.h"
#include "zorButStyles.h"
#include "zorDragForm.h"
#include "zorResizer.h"
#include "zorScopedFlag.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_Gradients.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

#include <vector>

namespace {

// Controls deleted later, all in one: gone from the event loop like each one's own deleteLater, in the order
// given, but with one posted event for them all (each posted event costs a wake-up of the loop). A control
// deleted meanwhile is left; with the widget it is made for (its parent) it goes, and deletes what still lives.
class TFreeLater : public QObject {
public:
    using QObject::QObject;
    ~TFreeLater() override
    {
        for (const QPointer<QWidget> &C : Controls)
            delete C.data();
    }
    std::vector<QPointer<QWidget>> Controls;
};

} // namespace

void FreeChildControlsOf(QWidget *W)
{
    if (!W)
        return;
    // Every control shown on W next asks it for a layout; Qt merges such a request with one already
    // posted by a scan of the posted events from their start. Posted before the deletions that follow,
    // W's request is found at once instead of behind all of them.
    QCoreApplication::postEvent(W, new QEvent(QEvent::LayoutRequest));
    const QList<QWidget *> Children = W->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    if (Children.isEmpty())
        return;
    auto *Later = new TFreeLater(W);
    Later->Controls.reserve(size_t(Children.size()));
    for (auto It = Children.rbegin(); It != Children.rend(); ++It) {
        (*It)->hide();
        Later->Controls.emplace_back(*It);
    }
    Later->deleteLater();
}

// ---- Re-show ----

bool TTools::CallHost(TStepRef Step)
{
    const std::weak_ptr<char> Life = FLifeToken;
    QWidget *const Window = Host && FRibBack ? Host->RibWidget(FRibBack) : nullptr;
    return (Window ? CallOut(Window, Step) : CallOut(Life, Step)) && !Life.expired();
}

bool TTool::CallHost(TStepRef Step)
{
    TTools *const L = Tools();
    if (!L)
        return CallOut(std::weak_ptr<char>(), Step);
    const quint64 Freed = L->FreedToolCount();
    const QByteArray Id = D.UniqId;
    // When the list lost tools on the way, this one must still be in it as itself (not a new tool at its address).
    return CallOut(L->LifeToken(), Step) && (L->FreedToolCount() == Freed || L->HoldsTool(this, Id));
}

bool TTools::ShowNewTools(bool iIsKeepSelection, bool iIsReload)
{
    if (FState.IsIn_ShowNewTools || !FRibBack)
        return true;
    // Every call-out may free this list (a reload rereads the bar into new lists) or its ribbon: after each one
    // nothing of it is touched unless it still lives.
    TToolsHost *const H = Host;
    TBar *const OwnBar = Bar;
    bool IsActive = false;
    if (OwnBar && H && !CallHost([&] { IsActive = H->IsBarActive(OwnBar); }))
        return false;
    TStringArray Selection;
    {
        const TScopedFlag InShow(FState.IsIn_ShowNewTools, FLifeToken);
        if (IsActive) {
            if (iIsReload && iIsKeepSelection && !CallHost([&] { H->SaveSelectedTo(this, Selection); }))
                return false;
            if (!CallHost([&] { H->KillRenameMemo_AndDelMouseInControl(FRibBack); }))
                return false;
        }
        if (iIsReload && OwnBar && H && !CallHost([&] { H->ReloadRibbon(OwnBar, nullptr); }))
            return false;
        if (IsActive && !ReshowOnRibbon(iIsKeepSelection))
            return false;
    }
    if (!IsActive)
        return true;
    if (iIsReload && iIsKeepSelection && !CallHost([&] { H->RestoreSaveSelected(this, true, Selection); }))
        return false;
    if (iIsKeepSelection && !CallHost([&] { H->ToolsSelectionChanged(nullptr, false); }))
        return false;
    const TRibLayout *R = Rib();
    return !R || CallHost([this, After = R->AfterReshowTools] {
        if (After)
            After(this);
    });
}

bool TTools::ReshowOnRibbon(bool iIsKeepSelection)
{
    TToolsHost *const H = Host;
    TRibBack *const RibBack = FRibBack;
    const QPointer<QWidget> RibW = H->RibWidget(RibBack);
    const bool HadWindow = RibW;
    if (!CallHost([&] { H->ToolOverDragging(RibBack, nullptr); }))
        return false;
    FreeInserter();
    if (!Rib())
        return true;

    Integer Width = 0;
    if (const TOnGetRibbonWidth GetWidth = Rib()->OnGetMaxWidth) {
        if (!CallHost([&] { Width = GetWidth(RibBack); }))
            return false;
        if (!Rib())
            return true;
    } else if (!CallHost([&] { Width = H->RibDefaultWidth(RibBack); })) {
        return false;
    }
    Rib()->Width = Width;
    if (RibW)
        RibW->resize(Width, RibW->height());

    if (!CallHost([&] { H->FreeChildControls(RibBack); }))
        return false;
    NotHitBut = nullptr;
    for (Integer I = 0; I < Count(); ++I)
        GetItem(I)->D.Control = GetItem(I)->D.Control2 = nullptr;
    TFont Font = H->RibFont(RibBack);
    AssignFontRec(Font, RibbonOptions().ToolFontRec);
    if (!CallHost([&] { H->SetRibFont(RibBack, Font); }))
        return false;

    bool IsExistNotHit = false;
    Integer BottomBorder = 0;
    if (!SetToolsPlaces(IsExistNotHit) || !CallHost([&] { BottomBorder = H->GetBrdBottomHeight(Bar); }))
        return false;
    const Integer Height = Rib()->RibMargs.Top + GetAllLinesHeight() + BottomBorder;
    const auto BuildAndSize = [&] { return CreateToolControls(iIsKeepSelection) && ApplyRibbonSize(true, Height); };
    bool Lives = true;
    if (Height != Rib()->Height) {
        // The controls are rebuilt at a new height out of sight; the window is drawn again also when the list
        // went on the way.
        const auto Redraw = [&] {
            EnableControlRedraw(RibW);
            if (Lives && (RibW || !HadWindow))
                Lives = CallHost([&] { H->RenewRibShape(RibBack); });
            EnableControlRedrawAndRepaint(RibW);
        };
        DisableControlRedraw(RibW);
        try {
            Lives = BuildAndSize();
        } catch (...) {
            Redraw();
            throw;
        }
        Redraw();
    } else {
        Lives = BuildAndSize();
    }
    if (!Lives || (IsExistNotHit && !CreateNotHitBut()))
        return false;
    EnableControlRedrawAndRepaint(RibW);
    return true;
}

bool TTools::CreateToolControls(bool iIsKeepSelection)
{
    if (!Host)
        return true;
    for (Integer I = 0; I < Count(); ++I) {
        TTool *T = GetItem(I);
        const bool IsSelected = T->IsSelect();
        const bool IsVisible = T->D.VisibleType == tvtVisible;
        // The host may free tools of this list as it builds a tool's controls: a tool that went is left.
        bool IsHeld = true;
        if (IsVisible && !CallHost([&] {
                IsHeld = T->CallHost([&] { Host->BuildToolControls(T, iIsKeepSelection && IsSelected); });
            }))
            return false;
        if (!IsHeld || !IsSelected)
            continue;
        // The frames lay over the controls that went.
        T->FreeResizers();
        if (iIsKeepSelection && IsVisible &&
            !CallHost([&] { Host->CreateResizer_MouseInControlDirectly(T, false, true); }))
            return false;
    }
    return true;
}

bool TTools::ApplyRibbonSize(bool iIsActive, Integer iHeight)
{
    const TRibPanelType Kind = Host ? Host->HostPanelType() : rptStandard;
    // A dropped panel and a quick-access row are as wide as their tools.
    const bool IsSizedByTools =
        Kind == rptQuickAccess || Kind == rptButtonDropped || Kind == rptNotHitDropped || Kind == rptMenuDropped;
    const Integer Wd = IsSizedByTools ? CalcToolsWidth() : 0;
    if (!iIsActive)
        return true;
    if (TRibLayout *R = Rib())
        R->Height = iHeight;
    if (!Host)
        return true;
    if (QWidget *W = Host->RibWidget(FRibBack))
        W->resize(W->width(), iHeight);
    return CallHost([&] { Host->SetRibBackSize(Wd, iHeight); });
}

// ---- The button for the tools that did not fit ----

bool TTools::DoNotHitMessage(TTools *iCurTools, UINT iMsg, WPARAM iToolsId)
{
    if (iMsg != WM_NotHitDropDirectly && iMsg != WM_NotHitRefreshAndDrop)
        return false;
    // The ribbon may show another list by now, or the list that posted may be gone.
    if (!iCurTools || iCurTools->Id != iToolsId)
        return true;
    const std::weak_ptr<char> Life = iCurTools->FLifeToken;
    if (iMsg == WM_NotHitRefreshAndDrop) {
        if (!iCurTools->ShowNewTools(true, !RibbonOptions().RibbonDesignerMode) || Life.expired())
            return true;
        if (const QPointer<TZorBut> But = iCurTools->NotHitBut)
            But->DropList(true);
        return true;
    }
    const QPointer<TZorBut> But = iCurTools->NotHitBut;
    if (!But)
        return true;
    iCurTools->FState.IsDropNotHitDirectlyNow = true;
    const auto Done = [&] {
        if (!Life.expired())
            iCurTools->FState.IsDropNotHitDirectlyNow = false;
    };
    try {
        But->DropList(true);
    } catch (...) {
        Done();
        throw;
    }
    Done();
    return true;
}

bool TTools::CreateNotHitBut()
{
    const TRibLayout &R = RibFields();
    // At the right end of the last line, a little inside it.
    Integer Top = 5;
    Integer Height = R.Height - 10;
    if (!LineHeights.isEmpty()) {
        Top = R.RibMargs.Top + 5;
        for (Integer L = 0; L + 1 < LineHeights.size(); ++L)
            Top += LineHeights[L] + LineGap;
        Height = LineHeights.last() - 10;
    }
    const TRect Place{R.Width - NotHitButWidth - R.Self_NotHitButDX, Top, R.Width - R.Self_NotHitButDX, Top + Height};
    TZorBut *Made = nullptr;
    if (Host && !CallHost([&] { Made = Host->CreateNotHitBut(FRibBack, this); }))
        return false;
    NotHitBut = Made;
    if (!NotHitBut && Host) {
        QWidget *Ribbon = Host->RibWidget(FRibBack);
        TRibLayout *Fields = Rib();
        if (!Ribbon)
            return true;
        NotHitBut = CreateZorButOfKind(false, NotHitButKind, Fields ? &Fields->FBackBmp : nullptr, nullptr, Place.Left,
                                       Place.Top, Place.Width(), Place.Height(), gbtNone, QString(), false, nullptr,
                                       Ribbon, RibbonOptions().NotHitIcon, 1, nullptr, 0);
    }
    if (!NotHitBut)
        return true;
    TZorBut &B = *NotHitBut;
    B.setGeometry(Place.toQRect());
    // It shows the ribbon's background and the host's icon, which stays the host's.
    TZorButLook Look = B.Look();
    if (TRibLayout *Ribbon = Rib())
        Look.PParentPattern = &Ribbon->FBackBmp;
    Look.IsParentPattern_BackBmp = true;
    Look.TextTrPartDesc.Margs.Left += 2;
    B.SetLook(Look);
    B.SetIcon(RibbonOptions().NotHitIcon, RibbonOptions().NotHitIconWidth, RibbonOptions().NotHitIconHeight);
    B.SetIsDestroyIcon(false);
    B.SetIsDrawTriangle(false);
    // The button may outlive this list (it goes from the event loop): its handler checks first.
    if (auto *List = dynamic_cast<TZorButList *>(&B))
        List->OnShowList = [this, Life = std::weak_ptr<char>(FLifeToken)](QObject *Sender) {
            if (!Life.expired())
                OnNotHitButShowList(dynamic_cast<TZorPopup *>(Sender));
        };
    return true;
}

void TTools::OnNotHitButShowList(TZorPopup *Sender)
{
    if (!Sender)
        return;
    const QPointer<TZorPopup> Popup(Sender);
    const std::weak_ptr<char> Life = FLifeToken;
    // Each step may free the list or the popup.
    const auto Call = [&](const TCallOutStep &Step) { return CallOut(Life, Step) && Popup; };
    const QPointer<QWidget> Ribbon = Host ? Host->RibWidget(FRibBack) : nullptr;
    if (!FState.IsDropNotHitDirectlyNow) {
        // Opened by the user: the ribbon lays the tools out again and opens the list itself.
        TToolsHost *const H = Host;
        if (H && (!Call([H] { H->FreeForms_BeforeShowList(); }) || !Call([H] { H->SetFocusToRibBack(); })))
            return;
        if (!Call([&] { CloseDroppedDownTools(Popup->Owner, true); }) ||
            !Call([this] { CheckSkipRibbonToolsSelection(false); }))
            return;
        Popup->CancelShowing();
        if (Ribbon)
            PostMessage(Ribbon, WM_NotHitDropDirectly, WPARAM(Id));
        return;
    }
    if (Popup->PLister && !Popup->PLister->Lists.empty()) {
        if (FState.IsNeedRefresh_NotHitBut) {
            FState.IsNeedRefresh_NotHitBut = false;
            if (Ribbon)
                PostMessage(Ribbon, WM_NotHitRefreshAndDrop, WPARAM(Id));
            Popup->CancelShowing();
        } else if (TToolsHost *const H = Host; H && !Call([&] { H->FillNotHitList(Popup, this); })) {
            return;
        }
    }
    Popup->IsLockAutoClose = RibbonOptions().RibbonDesignerMode;
}

// ---- Drop-down lists of the tools ----

namespace {

// The list button of a control, nullptr for any other control.
TZorButList *ListButtonOf(QWidget *Control) { return dynamic_cast<TZorButList *>(Control); }

} // namespace

bool TTool::IsCanDropPanel() const { return D.ToolType == ttButton && D.ListItems && ListButtonOf(D.Control); }

bool TTool::IsMouseOverDropDown() const
{
    const TZorButList *B = D.ToolType == ttButton ? ListButtonOf(D.Control) : nullptr;
    TPoint Cursor;
    if (!B || !GetCursorPos(Cursor))
        return false;
    return B->GetIsMouse_OverTrianglePartOfButton(TPoint::fromQPoint(B->mapFromGlobal(Cursor.toQPoint())));
}

bool TTools::IsExistChildDrop() const
{
    if (NotHitBut && NotHitBut->DownListExist())
        return true;
    for (Integer I = 0; I < Count(); ++I) {
        const TTool *T = GetItem(I);
        if (T->IsCanDropPanel() && T->D.Control && ListButtonOf(T->D.Control)->DownListExist())
            return true;
    }
    return false;
}

bool TTools::CloseDroppedDownTools(const QWidget *iExcludeControl, bool iIsControlsExists)
{
    const std::weak_ptr<char> Life = FLifeToken;
    bool IsClosed = false;
    // Closing runs the lists' close handlers, which may free the button or this list.
    const auto Close = [&](TZorButList *B, bool iIsOnlyOpen) {
        TZorPopup *Popup = B->Popup();
        if (!Popup || (iIsOnlyOpen && !B->DownListExist()))
            return;
        Popup->IsLockAutoClose = false;
        if (!B->DownListExist())
            return;
        IsClosed = true;
        Popup->CloseLists_Immediate();
    };
    if (TZorButList *B = ListButtonOf(NotHitBut); B && B != iExcludeControl) {
        Close(B, false);
        if (Life.expired())
            return IsClosed;
    }
    if (!iIsControlsExists)
        return IsClosed;
    for (Integer I = 0; I < Count(); ++I) {
        const TTool *T = GetItem(I);
        TZorButList *B = T->IsCanDropPanel() ? ListButtonOf(T->D.Control) : nullptr;
        if (!B || B == iExcludeControl)
            continue;
        Close(B, true);
        if (Life.expired())
            return IsClosed;
    }
    return IsClosed;
}

// ---- Selection ----

bool TTool::SkipSelect(bool iIsLockProcSel)
{
    TToolsHost *const H = Host();
    return !H || CallHost([this, H, iIsLockProcSel] {
        H->CreateResizer_MouseInControlDirectly(this, iIsLockProcSel, false);
    });
}

bool TTool::IsDroppedDown() const
{
    const auto *But = dynamic_cast<const TZorBut *>(D.Control);
    return But && But->DownListExist();
}

Integer TTools::GetSelectedToolsCount() const
{
    Integer N = 0;
    for (Integer I = 0; I < Count(); ++I)
        N += GetItem(I)->IsSelect() ? 1 : 0;
    return N;
}

bool TTools::IsExistsSelectedTools() const
{
    for (Integer I = 0; I < Count(); ++I)
        if (GetItem(I)->IsSelect())
            return true;
    return false;
}

bool TTools::CheckSkipRibbonToolsSelection(bool iIsLockProcSel)
{
    const bool IsLockTaken = iIsLockProcSel && !RibSelect().SelProcLock;
    if (IsLockTaken)
        RibSelect().SelProcLock = true;
    const auto Release = qScopeGuard([IsLockTaken] {
        if (IsLockTaken)
            RibSelect().SelProcLock = false;
    });
    const std::weak_ptr<char> Life = FLifeToken;
    bool IsAny = false;
    for (Integer I = 0; I < Count(); ++I) {
        TTool *T = GetItem(I);
        if (!T->IsSelect())
            continue;
        IsAny = true;
        if (!T->SkipSelect(true) && Life.expired())
            return true;
    }
    if (!IsAny)
        return false;
    if (!Host)
        return true;
    if (!IsLockTaken && !CallOut(Life, TCallOutStep([H = Host] { H->ToolsSelectionChanged(nullptr, false); })))
        return true;
    if (FRibBack)
        EnableControlRedrawAndRepaint(Host->RibWidget(FRibBack));
    return true;
}

void TTools::RefreshSelection()
{
    for (Integer I = 0; I < Count(); ++I) {
        const TTool *T = GetItem(I);
        if (T->Resizer)
            T->Resizer->SetSizeOverControl(nullptr);
        if (T->Resizer2)
            T->Resizer2->SetSizeOverControl(nullptr);
    }
}

void TTools::FreeIcons()
{
    for (Integer I = 0; I < Count(); ++I)
        GetItem(I)->DestroyCurIcon();
}

void TTools::ClearRibBackPointers_Recursive()
{
    FRibBack = nullptr;
    for (Integer I = 0; I < Count(); ++I) {
        TToolData &D = GetItem(I)->D;
        // The controls go with the ribbon.
        D.Control = D.Control2 = nullptr;
        for (TGrpSmallButton &B : D.SmallButtons)
            B.SmallControl = B.SmallControl2 = nullptr;
        if (D.ListItems)
            D.ListItems->ClearRibBackPointers_Recursive();
    }
}

bool TTools::IsReadOnly() const { return Host && Host->IsReadOnlyBar(Bar); }
