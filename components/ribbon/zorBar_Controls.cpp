// The controls of the tools on the ribbon: a button of its kind, a separator, one or two group boxes and
// the small buttons; their looks and events, the places of tools in the ribbon and on the screen.
#include "ZorBut.h"
#include "ZorControls_GroupBox.h"
#include "ZorPopup.h"
#include "zorBar.h"
#include "zorHintApp.h"
#include "zorRibbonState.h"
#include "zorToolsHost.h"

#include <QPointer>

namespace {

// The group boxes never animate their colours.
bool GroupBoxAnimateHot = false;

// The ribbon a tool's control is on (the control's parent, or its group box's), found from the control, so that
// its handlers hold nothing to copy or to watch. None once the ribbon is going: in its base class's destructor,
// which frees the controls, it is no ribbon any more.
TRibBack *RibbonOf(const QObject *Control)
{
    // The walk starts at the parent, so a control inside a group box passes the box and reaches
    // the ribbon above it; a null control or one with no ribbon ancestor gives null.
    for (const QObject *O = Control ? Control->parent() : nullptr; O; O = O->parent())
        if (const auto *Rib = dynamic_cast<const TRibBack *>(O))
            return const_cast<TRibBack *>(Rib);
    return nullptr;
}

TTool *ToolOf(const QObject *Sender)
{
    // The tool is looked up in the ribbon's current list on every call, so a handler that outlives
    // a rebuilt list reaches the new tool for the same control, or nothing.
    TRibBack *Rib = RibbonOf(Sender);
    return Rib && Rib->CurTools ? Rib->CurTools->FindToolByControl(Sender) : nullptr;
}

// The mouse events of a tool's control go to the tool that has that control now.
TMouseEvent MouseDownEvent()
{
    // The handler captures nothing: the tool is found from the sender at each event, and an event
    // for a control no tool owns is dropped.
    return [](QWidget *S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
        if (TTool *T = ToolOf(S))
            T->OnToolMouseDown(S, B, Sh, X, Y);
    };
}

TMouseEvent MouseUpEvent()
{
    return [](QWidget *S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
        if (TTool *T = ToolOf(S))
            T->OnToolMouseUp(S, B, Sh, X, Y);
    };
}

TMouseMoveEvent MouseMoveEvent()
{
    return [](QWidget *S, TShiftState Sh, Integer X, Integer Y) {
        if (TTool *T = ToolOf(S))
            T->OnToolMouseMove(S, Sh, X, Y);
    };
}

void ApplyTextDesc(TButtonTextDesc &Desc, bool iIsRightOfPic, bool iIsWrap)
{
    // Every caption gets the same 2-pixel gap to the picture and 2-pixel top and bottom margins;
    // callers enable wrapping only when the caption is not empty.
    Desc.IsTextInRightOfPic = iIsRightOfPic;
    Desc.SpaceBetween = 2;
    Desc.Margs.Top = 2;
    Desc.Margs.Bottom = 2;
    Desc.Wrap = iIsWrap;
}

} // namespace

// ---- Rules ----

Byte ToolButtonKind(const TToolData &D, bool iIsCheckBox, Integer iOneSubLineHeight)
{
    // A check box always has kind 5. Without a drop list the kind is 1 inside a group border and 0
    // otherwise. With one, a whole triangle gives 4; a triangle at the right or a height within
    // one sub-line gives 2, else 3. For example, with a 22-pixel sub-line, a drop-list tool 66
    // high gives 3 and one 22 high gives 2.
    if (iIsCheckBox)
        return 5;
    if (!D.IsWithDropList)
        return D.GroupBrdType != gbtNone ? 1 : 0;
    if (D.IsWholeTriangle)
        return 4;
    return D.IsTriangleAtRight || D.Height <= iOneSubLineHeight ? 2 : 3;
}

TRect ToolButtonMargins(TGroupBrdType iType, TRect iMargs, Integer iAddDY)
{
    // Group border types get a 1-pixel side margin on each edge where the border lies (end: right,
    // start: left, whole: both), with iAddDY at top and bottom. Other types keep the given
    // margins, but iAddDY replaces their top and bottom when it is non-zero. For example,
    // gbtStartGroup with iAddDY 3 gives left 1, top 3, right 0, bottom 3.
    switch (iType) {
    case gbtEndGroup:
        return Rect(0, iAddDY, 1, iAddDY);
    case gbtStartGroup:
        return Rect(1, iAddDY, 0, iAddDY);
    case gbtWholeGroup:
        return Rect(1, iAddDY, 1, iAddDY);
    default:
        if (iAddDY != 0)
            iMargs.Top = iMargs.Bottom = iAddDY;
        return iMargs;
    }
}

Integer SeparatorControlDX(TSepOrient iOrient, Integer iWidth, Integer iSepWidth)
{
    const Integer d = iWidth - iSepWidth;
    if (iOrient == soNone)
        return iWidth / 2 - iSepWidth / 2;
    // A line as wide as the tool, or wider, sits at its left edge.
    if (d <= 0)
        return 0;
    if (iOrient == soToLeft)
        return d >= 4 ? 2 : (d >= 2 ? 1 : 0);
    // Leaning right, it leaves up to 2 pixels on its right: d = 8 gives 6, so the line covers
    // pixels 6 to 7 of 10. d = 3 gives 2, and d of 1 or 2 gives 1.
    return d >= 4 ? d - 2 : (d == 3 ? 2 : 1);
}

TRect SmallButtonRect(Integer iControlW, Integer iControlH, Integer iCount, Integer iIndex)
{
    // The buttons are 14 wide and 16 high, placed side by side, and the last ends 3 pixels from
    // the right edge. In a 200x90 control with two buttons, index 0 is at x 169 and index 1 at x
    // 183, both at y 73. The box's right space of N*14+3 matches this row.
    return Bounds(iControlW - iCount * 14 - 3 + 14 * iIndex, iControlH - 17, 14, 16);
}

// ---- Building ----

TRibBack *TTool::RibBack() const
{
    const TTools *L = Tools();
    // A tool that is not in a list has no ribbon.
    return L ? L->FRibBack : nullptr;
}

QWidget *TRibBack::ControlParentOf(TTool *T) const
{
    // A tool outside any group sits on the ribbon itself. A group member goes into the group's
    // box, or into its second box when the group goes on into the next line and the member is not
    // on the group's own line.
    TTool *G = T->D.GrpTool;
    if (!G)
        return const_cast<TRibBack *>(this);
    QWidget *Box = G->D.Control2 && T->D.LineInd != G->D.LineInd ? G->D.Control2 : G->D.Control;
    // Until the group's box exists, the member falls back to the ribbon.
    return Box ? Box : const_cast<TRibBack *>(this);
}

Integer LimitImageSize(TToolsHost *Host, Integer OneSubLineHeight)
{
    // The quick-access panel limits images to one sub-line height; every other panel allows eight.
    return Host && Host->HostPanelType() == rptQuickAccess ? OneSubLineHeight : 8 * OneSubLineHeight;
}

Integer TRibBack::GetLimitImageSize() const { return LimitImageSize(ABars, FOneSubLineHeight); }

void TRibBack::BuildToolControls(TTool *iTool, bool iIsSelectedLook)
{
    // Hidden tools get no control.
    if (!iTool || iTool->D.VisibleType != tvtVisible)
        return;
    // Host calls made while building can free the ribbon; the QPointer shows that afterwards.
    const QPointer<TRibBack> Self(this);
    const QByteArray Id = iTool->D.UniqId;
    TTools *const L = CurTools ? CurTools : iTool->Tools();
    // A tool outside any group, or a group's end, means the boxes held so far have all their
    // members. They are shown now, not on the queued call.
    if (!iTool->D.GrpTool || iTool->D.ToolType == ttGroupEnd)
        ShowPendingGroupBoxes();
    // The list's token is taken before any host call, so its expiry afterwards shows that the list
    // which gave iTool has gone.
    const std::weak_ptr<char> Life = L ? L->LifeToken() : std::weak_ptr<char>();
    // Reset here so that the re-check below applies only when this build itself called the host.
    FCalledOut = false;
    switch (iTool->D.ToolType) {
    case ttButton:
        BuildButton(iTool, iIsSelectedLook, ControlParentOf(iTool));
        break;
    case ttVerSeparator:
        BuildSeparator(iTool, ControlParentOf(iTool));
        break;
    case ttGroup:
        BuildGroup(iTool, iIsSelectedLook);
        break;
    // A group's end builds no control and no small buttons.
    case ttGroupEnd:
        return;
    }
    // The host's adjustments may have rebuilt the list.
    if (!Self || !L || (FCalledOut && (Life.expired() || L->ToolByUniqIdStr(Id) != iTool)))
        return;
    BuildSmallButtons(iTool, iTool->D.Control, false);
    // Small buttons go on both controls of a group that spans two lines; BuildSmallButtons does
    // nothing for a null Control2.
    BuildSmallButtons(iTool, iTool->D.Control2, true);
}

void TRibBack::BuildButton(TTool *T, bool iIsSelectedLook, QWidget *Parent)
{
    TToolData &D = T->D;
    // The current icon is made from the tool's images first; only if that yields none is it loaded
    // directly.
    if (!D.IcoHandleCur) {
        T->MakeCurIconFromImages();
        if (!D.IcoHandleCur)
            T->LoadCurIcon(0, 0);
    }
    TToolsHost *const H = ABars ? ABars : T->Host();
    // A button is a check box only when it has a non-zero spec id and a host that reports that id
    // as a check box.
    const bool IsCheck = D.SpecID != 0 && H && H->IsCheckBox_BySpecId(D.SpecID);
    const Byte Kind = ToolButtonKind(D, IsCheck, FOneSubLineHeight);
    auto *Box = dynamic_cast<TCustomZorGroupBox *>(Parent);
    // Inside a group box the button draws behind itself from the box's kept surface, otherwise
    // from the ribbon's background bitmap.
    TBitmap **Pattern = Box ? Box->PBackBmp() : &FBackBmp;
    const QString Caption = T->GetCaptionForSubLines(0, LineSubLines(T));
    const TNotifyEvent Click = [](QObject *S) {
        if (TTool *Tool = ToolOf(S))
            Tool->OnToolButtonClick(S);
    };
    TZorBut *B = CreateZorButOfKind(false, Kind, Pattern, nullptr, D.Left, D.ToolTop, D.Width, D.Height, D.GroupBrdType,
                                    Caption, true, Click, Parent, D.IcoHandleCur, 0, nullptr, 0);
    // The button is placed exactly at the tool's Left and ToolTop, so it has no offset inside the
    // tool.
    D.ControlDX = D.ControlDY = 0;
    D.Control = B;
    // When the text belongs in the triangle, the caption moves to the triangle part and the main
    // part shows none.
    if (D.IsWithDropList && (D.IsTextInTriangle || D.IsWholeTriangle)) {
        B->SetCaptionTr(Caption);
        B->SetCaption(QString());
    }

    TZorButLook L = B->Look();
    // The caption goes below the picture only when the tool asks for that and is taller than one
    // sub-line. With a 22-pixel sub-line, a 66-high tool puts it below and a 22-high one puts it
    // to the right.
    const bool RightOfPic = !(D.CaptionPlaceAtBottom && D.Height > FOneSubLineHeight);
    ApplyTextDesc(L.TextMainPartDesc, RightOfPic, !Caption.isEmpty());
    ApplyTextDesc(L.TextTrPartDesc, RightOfPic, !Caption.isEmpty());
    const TAlignmentV VAlign = D.CaptionIsVCenter ? avCenter : avTop;
    // Kind 4 has text only in its triangle part, so the tool's vertical alignment goes there.
    // Other kinds align the main part and always centre the triangle text.
    if (Kind == 4) {
        L.TextTrPartDesc.VAlignment = VAlign;
    } else {
        L.TextMainPartDesc.VAlignment = VAlign;
        L.TextTrPartDesc.VAlignment = avCenter;
    }
    L.IsParentPattern_BackBmp = true;
    L.Margs = ToolButtonMargins(D.GroupBrdType, L.Margs, ButtonAddDY);

    TZorButContent C = B->Content();
    TFont F = B->Font();
    // A tool font with its own colour overrides the palette. Otherwise check boxes take the hot
    // text states for both parts, and buttons outside a group border the plain ones. Buttons in a
    // border keep the button's defaults.
    const bool OwnColor = T->AssignCaptionFont(F);
    C.FFont = F;
    if (OwnColor) {
        L.IsUseSelfFontColor = true;
    } else if (IsCheck && PPalette->PTextStates_WithHot) {
        L.PTextMainPartStates = L.PTextTrPartStates = PPalette->PTextStates_WithHot;
    } else if (D.GroupBrdType == gbtNone && PPalette->PTextStates) {
        L.PTextMainPartStates = PPalette->PTextStates;
    }
    if (IsCheck) {
        // A check box draws a 13-pixel mark that counts as an image, whatever icon the tool has.
        C.IconWidth = C.IconHeight = 13;
        C.IsConsiderThatImageExists = true;
    }
    // The triangle zone applies to drop-list and item-list buttons, but not to kind 4, which is
    // all triangle.
    if ((D.IsWithDropList || D.ListItems) && !D.IsWholeTriangle) {
        L.Surf.TriangleZone.ZoneSize = D.tmpTriangleZoneSize;
        L.FIsDrawTriangle = D.IsShowTriangle;
    }
    // An icon smaller than 8 pixels in either dimension is not drawn.
    if (std::min(D.DstIcoWidth, D.DstIcoHeight) < 8) {
        C.IconHandle = 0;
    } else if (!IsCheck) {
        C.IconWidth = D.DstIcoWidth;
        C.IconHeight = D.DstIcoHeight;
        // Smooth drawing is used only when the source size differs from the drawn one. The source
        // size comes from the hot data or, failing that, from the icon's colour bitmap; a 32x32
        // source drawn at 24x24 is smoothed.
        if (D.IsUseIconSmooth && C.IconHandle) {
            Integer SrcW = T->HotData_SrcIconWidth, SrcH = T->HotData_SrcIconHeight;
            if (SrcW <= 0 || SrcH <= 0) {
                ICONINFO Info;
                if (GetIconInfo(C.IconHandle, &Info)) {
                    SrcW = Info.hbmColor.width();
                    SrcH = Info.hbmColor.height();
                }
            }
            C.IsUseSmoothDrawIcon = SrcW != D.DstIcoWidth || SrcH != D.DstIcoHeight;
        }
    }
    B->SetLook(L);
    B->SetContent(C);
    // The selected look is applied last, once look and content are in place.
    B->SetMouseInControl_Directly(iIsSelectedLook);

    if (auto *BL = dynamic_cast<TZorButList *>(B)) {
        const QPointer<TZorBut> BP(B);
        // The popup handler keeps only a guarded pointer to the button. If the button is freed
        // first, ToolOf gets null and the list is not filled.
        BL->OnShowList = [BP](QObject *Popup) {
            if (TTool *Tool = ToolOf(BP.data()))
                Tool->OnToolShowList(Popup);
        };
    }
    // Only buttons with a positive spec id consult the host.
    if (D.SpecID > 0 && H) {
        // Tells BuildToolControls to re-check the list and the tool after this build.
        FCalledOut = true;
        // The host may free the ribbon or the button, or read the list anew.
        const QPointer<TZorBut> Guard(B);
        TTools *const List = T->Tools();
        const QByteArray Id = D.UniqId;
        const auto Call = [&](TStepRef Step) {
            // A step counts only if the host call succeeds, the id still gives this tool and the
            // button still exists. Otherwise the build stops without touching them.
            return List && List->CallHost(Step) && List->ToolByUniqIdStr(Id) == T && Guard;
        };
        bool IsDestroy = false;
        HICON Icon = 0;
        if (!Call([&] { Icon = H->GetButtonSpecIcon(T, IsDestroy); }))
            return;
        if (Icon) {
            // The host's icon is drawn at the size already set in the content, and the button gets
            // the host's destroy flag with it.
            B->SetIcon(Icon, B->Content().IconWidth, B->Content().IconHeight);
            B->SetIsDestroyIcon(IsDestroy);
        }
        // The down state is looked up for the spec id in the host's current top context.
        if (FindDownSpecId(D.SpecID, H->TopContextNum(this)) >= 0) {
            B->SetAllowDown(true);
            B->SetDown(true);
        }
        if (FindDisabledSpecId(D.SpecID) >= 0)
            B->SetEnabled(false);
        if (FindDisabledMainPartSpecId(D.SpecID) >= 0)
            B->SetEnabledPartMain(false);
        if (!Call([&] { H->SetButtonProps_OnDraw_OnGetText(B, T); }))
            return;
    }
    // The mouse handlers resolve the tool or ribbon from the sender at each event, like the click.
    B->OnMouseDown = MouseDownEvent();
    B->OnMouseUp = MouseUpEvent();
    B->OnMouseMove = MouseMoveEvent();
    B->OnMouseEnter = [](QObject *S) {
        if (TRibBack *Rib = RibbonOf(S))
            Rib->OnToolMouseEnter(S);
    };
    B->OnMouseLeave = [](QObject *S) {
        if (TRibBack *Rib = RibbonOf(S))
            Rib->OnToolMouseLeave(S);
    };
    B->show();
}

void TRibBack::BuildSeparator(TTool *T, QWidget *Parent)
{
    TToolData &D = T->D;
    auto *S = new TZorSep(Parent);
    const QString Caption = T->GetCaptionForSubLines(0, LineSubLines(T));
    S->SetCaption(Caption);
    bool OwnColor = false;
    // The tool's caption font is applied only when there is a caption to draw.
    if (!Caption.isEmpty()) {
        TFont F = S->Font();
        OwnColor = T->AssignCaptionFont(F);
        S->SetFont(F);
    }
    S->SetCapTextOrient(D.CaptionTextOrient);
    S->SetSepOrient(D.SepOrient);
    D.Control = S;
    S->SetOnMouseDown(MouseDownEvent());
    S->OnMouseUp = MouseUpEvent();
    S->OnMouseMove = MouseMoveEvent();

    // A separator without a caption is 2 pixels thick; with one, its thickness is measured from
    // the text in its orientation.
    Integer w = 2;
    if (!Caption.isEmpty()) {
        TCanvas &C = MeasureCanvas();
        C.Font = S->Font();
        w = GetSepThickness(Caption, C, D.CaptionTextOrient);
    }
    // A tool narrower than the line either grows, when auto-width, or shrinks the line to fit. A
    // measured 12 with Width 8 gives Width 12, or a 8-pixel line.
    if (D.Width < w) {
        if (D.IsAutoWidth)
            D.Width = w;
        else
            w = D.Width;
    }
    D.ControlDX = SeparatorControlDX(D.SepOrient, D.Width, w);
    // A line without a caption is inset SeparatorAddDY + 1 at both top and bottom; the height
    // below loses twice that and never goes below 0.
    D.ControlDY = Caption.isEmpty() ? SeparatorAddDY + 1 : 0;

    TRibbonPalette &P = *PPalette;
    // The colour pointers are set with recalculation locked; the mixed colours are computed once,
    // by CalcMixColors below.
    S->LockRecalcColors = true;
    S->FGlassRec1 = &P.Light;
    S->FGlassRec2 = Caption.isEmpty() ? &P.Shadow : &P.SepWithCap;
    S->PColor1Smooth = &P.SmoothLigh;
    S->PColor2Smooth = &P.SmoothShadow;
    // The palette's caption-font colour applies unless the tool's font has its own.
    if (!OwnColor)
        S->PFontColor = &P.SepWithCapFont;
    S->LockRecalcColors = false;
    S->setGeometry(D.Left + D.ControlDX, D.ToolTop + D.ControlDY, w, std::max(D.Height - 2 * D.ControlDY, 0));
    S->SetGlassHeight(T->GetToolGlassHeight(true));
    S->CalcMixColors();
    // The control is built even when SepShow is false, only hidden.
    S->setVisible(D.SepShow);
    S->update();
    // Set after the show, whose first size the glass height above already fits.
    S->OnResize = [](QObject *Sender) {
        if (TTool *Tool = ToolOf(Sender))
            static_cast<TZorSep *>(Tool->D.Control)->SetGlassHeight(Tool->GetToolGlassHeight(true));
    };
}

TZorGroupBox *TRibBack::MakeGroupBox(TTool *T, bool iIsSelectedLook, bool iIsSecond)
{
    TToolData &D = T->D;
    auto *G = new TZorGroupBox(this);
    G->SetMouseInControl_Directly(iIsSelectedLook);
    const QString Full = D.ToolCaptionW;
    // The short caption is used only when there is one and the full caption does not fit within
    // the width less 4. Width 80 and a 90-pixel full caption give the short one.
    QString Caption =
        D.ToolCaption_Short.isEmpty() || T->GetCaptionTextWidth(Full) < D.Width - 4 ? Full : D.ToolCaption_Short;
    TZorGroupBoxLook L = G->Look();
    L.FTransparent = true;
    L.PParentBmp = &FBackBmp;
    L.PIsAnimateHot = &GroupBoxAnimateHot;
    const bool OneSubLine = T->Tools() && T->Tools()->IsOneSubLineRibbon;
    // A one-sub-line ribbon draws its group boxes without top and bottom sides and without a
    // caption.
    L.IsDrawTopBottomSides = !OneSubLine;
    if (OneSubLine)
        Caption.clear();
    else if (Caption.isEmpty())
        Caption = QStringLiteral(" ");
    L.IsCapDown = true;
    L.IsCapCenterAlignment = true;
    L.FCapGradKind = gkVertical;
    L.FCapEffect = teNone;
    L.FSpaceBottom = 0;
    L.FSpaceLeft = 2;
    L.FSpaceRight = 2;
    TFont F = L.FCapFont;
    L.IsUseSelfFontColor = T->AssignCaptionFont(F);
    L.FCapFont = F;
    // A continued group, or a second box, has no left side, and a first box whose group goes on
    // has no right side, so the two parts join across lines.
    if (D.IsGrpContinue || iIsSecond)
        L.IsDrawLeftSide = false;
    if (D.Width2 > 0 && !iIsSecond)
        L.IsDrawRightSide = false;
    G->SetLook(L);
    G->SetCaption(Caption);
    // The children are repainted with the box, none being opaque to Qt. The box keeps its surface between paints,
    // which the buttons in it draw behind themselves.
    G->KeepBackBmp = true;
    G->OnMouseMove = MouseMoveEvent();
    G->SetOnMouseDown(MouseDownEvent());
    G->OnMouseUp = MouseUpEvent();
    return G;
}

void TRibBack::BuildGroup(TTool *T, bool iIsSelectedLook)
{
    TToolData &D = T->D;
    TZorGroupBox *G = MakeGroupBox(T, iIsSelectedLook, false);
    // The box is inset 1 pixel on each side of the tool, so a group 100 wide gets a box 98 wide at
    // Left + 1.
    D.ControlDX = 1;
    D.ControlDY = 0;
    G->setGeometry(D.Left + 1, D.ToolTop, std::max(D.Width - 2, 0), D.Height);
    D.Control = G;
    const QPointer<TRibBack> Self(this);
    const QByteArray Id = D.UniqId;
    TTools *const List = T->Tools();
    // The pairing handlers find the group by its id, as the list may be rebuilt meanwhile.
    const auto GroupOf = [Self, Id, List]() -> TTool * {
        // Gives null once the ribbon has gone or its current list is no longer the one that built
        // the group.
        return Self && Self->CurTools == List && List ? List->ToolByUniqIdStr(Id) : nullptr;
    };
    // Each box of a group that goes on in the next line tells the ribbon of its part: the first box its handlers
    // ending in 1, the second those ending in 2.
    const auto WirePart = [Self, GroupOf](TZorGroupBox *Box, void (TRibBack::*Step)(TTool *, Integer),
                                          void (TRibBack::*CheckMouse)(TTool *, bool &),
                                          void (TRibBack::*MouseEnter)(TTool *)) {
        Box->OnChangeAnimationTimer = [Self, GroupOf, Step](QObject *, Integer I) {
            if (TTool *Grp = GroupOf())
                (Self->*Step)(Grp, I);
        };
        Box->OnCheckMouseInControl = [Self, GroupOf, CheckMouse](QObject *, bool &In) {
            if (TTool *Grp = GroupOf())
                (Self->*CheckMouse)(Grp, In);
        };
        Box->OnMouseEnter = [Self, GroupOf, MouseEnter](QObject *) {
            if (TTool *Grp = GroupOf())
                (Self->*MouseEnter)(Grp);
        };
    };
    // Only a group that goes on into the next line reports its parts to the ribbon.
    if (D.Width2 > 0)
        WirePart(G, &TRibBack::OnGrpAnimationStep1, &TRibBack::OnGrpCheckMouse1, &TRibBack::OnGrpMouseEnter1);
    // The box stays hidden while its members are built into it.
    HoldGroupBox(G);
    if (OuterSetGroupProps) {
        FCalledOut = true;
        // If the host's group call fails or the group can no longer be found, no second box is
        // made.
        if (!CallOut(this, OuterSetGroupProps, T, G) || !GroupOf())
            return;
    }
    // The second box exists only when there is a next line. It sits at the left margin + 1 of that
    // line, with that line's height.
    if (D.Width2 > 0 && T->Tools() && D.LineInd + 1 < T->Tools()->LineHeights.size()) {
        TZorGroupBox *G2 = MakeGroupBox(T, iIsSelectedLook, true);
        G2->setGeometry(RibMargs.Left + 1, T->Tools()->GetLineTop(D.LineInd + 1), std::max(D.Width2 - 2, 0),
                        T->Tools()->GetLineHeight(D.LineInd + 1));
        WirePart(G2, &TRibBack::OnGrpAnimationStep2, &TRibBack::OnGrpCheckMouse2, &TRibBack::OnGrpMouseEnter2);
        D.Control2 = G2;
        HoldGroupBox(G2);
    }
}

Integer TRibBack::LineSubLines(const TTool *T)
{
    const TTools *L = T->Tools();
    // A tool without a list counts no sub-lines.
    if (!L)
        return 0;
    // Every line's at once: one scan of the tools per line would cost lines times tools.
    if (FLineSubLines.isEmpty())
        FLineSubLines = L->LineSubLineCounts();
    if (const auto It = FLineSubLines.constFind(T->D.LineInd); It != FLineSubLines.cend())
        return *It;
    // A line missing from the counts is asked for its range; if the call leaves Top 0 and Bot -1
    // as set, the count is 0. The result is cached.
    Integer Top = 0, Bot = -1;
    L->GetLineMinMaxSubLines(T->D.LineInd, Top, Bot);
    FLineSubLines.insert(T->D.LineInd, Bot - Top + 1);
    return Bot - Top + 1;
}

// A group box is shown once its members are in it: members put into a hidden box ask nothing of it. Whatever is
// still pending when the event loop comes back is shown then; one posted call does it for every box of a turn
// (each posted call costs a wake-up of the loop).
void TRibBack::HoldGroupBox(QWidget *iBox)
{
    // The flag is cleared inside the posted call, before the showing, so a box held afterwards
    // posts a new call.
    if (!FIsPendingBoxesPosted) {
        FIsPendingBoxesPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FIsPendingBoxesPosted = false;
                ShowPendingGroupBoxes();
            },
            Qt::QueuedConnection);
    }
    FPendingBoxes.append(iBox);
}

void TRibBack::ShowPendingGroupBoxes()
{
    // The pending list is emptied before any box is shown, so boxes held meanwhile are kept for
    // the next turn; boxes freed since they were held are skipped.
    for (const QPointer<QWidget> &Box : std::exchange(FPendingBoxes, {}))
        if (Box)
            Box->show();
}

void TRibBack::BuildSmallButtons(TTool *T, QWidget *Control, bool iIsSecond)
{
    if (!Control || T->D.SmallButtons.isEmpty())
        return;
    const Integer N = T->D.SmallButtons.size();
    auto *Box = dynamic_cast<TCustomZorGroupBox *>(Control);
    // A group box keeps room at its right for the row of small buttons, so its caption stays clear
    // of them.
    if (Box)
        Box->SetSpaceRight(N * 14 + 3);
    for (Integer J = 0; J < N; ++J) {
        TGrpSmallButton &SB = T->D.SmallButtons[J];
        const TRect R = SmallButtonRect(Control->width(), Control->height(), N, J);
        // Small buttons are plain kind-0 buttons with no caption; each uses its own entry's click
        // handler, icon and icon size.
        TZorBut *B = CreateZorButOfKind(false, 0, Box ? Box->PBackBmp() : &FBackBmp, nullptr, R.Left, R.Top, R.Width(),
                                        R.Height(), gbtNone, QString(), false, SB.OnClick, Control, SB.IconHandle,
                                        SB.IconSize, nullptr, 0);
        TZorButLook L = B->Look();
        L.TextMainPartDesc.Alignment = taCenter;
        L.TextMainPartDesc.VAlignment = avCenter;
        L.Margs.Top = L.Margs.Bottom = 1;
        // Only inside a group box do they draw from their parent's surface.
        L.IsParentPattern_BackBmp = Box != nullptr;
        B->SetLook(L);
        B->SetHint(SB.HintW);
        B->SetShowHint(!SB.HintW.isEmpty());
        B->show();
        (iIsSecond ? SB.SmallControl2 : SB.SmallControl) = B;
    }
}

// ---- The look under the mouse ----

void TTool::MouseInControlDirectly(bool iIsInControl, bool iIsChangeForSrcGrp)
{
    // A button only changes its own look.
    if (auto *B = dynamic_cast<TZorBut *>(D.Control)) {
        B->SetMouseInControl_Directly(iIsInControl);
        return;
    }
    if (auto *G = dynamic_cast<TCustomZorGroupBox *>(D.Control)) {
        G->SetMouseInControl_Directly(iIsInControl);
        if (auto *G2 = dynamic_cast<TCustomZorGroupBox *>(D.Control2))
            G2->SetMouseInControl_Directly(iIsInControl);
        // A group that continues another also asks the host to set the look of the group it
        // continues, unless the caller opted out.
        if (iIsChangeForSrcGrp && D.IsGrpContinue && Host())
            Host()->SetSrcGroupMouseInControl(this, iIsInControl);
        return;
    }
    auto *S = dynamic_cast<TZorSep *>(D.Control);
    TRibBack *Rib = RibBack();
    if (!S || !Rib)
        return;
    TRibbonPalette &P = *Rib->PPalette;
    const bool HasCaption = !S->Caption().isEmpty();
    if (iIsInControl) {
        // A captioned separator turns hot by swapping its second glass colour; a plain one by
        // taking the hot light and shadow colours.
        if (HasCaption) {
            S->FGlassRec2 = &P.SepWithCap_Hot;
        } else {
            S->SetColorLight(P.HotLight);
            S->SetColorShadow(P.HotShadow);
        }
    } else {
        // Leaving resets the light colour and, for a captioned separator, restores its glass
        // colour.
        S->SetColorLight(clNone);
        if (HasCaption)
            S->FGlassRec2 = &P.SepWithCap;
    }
    S->CalcMixColors();
    S->update();
}

// ---- Click and list ----

void TTool::OnToolButtonClick(QObject *)
{
    // In designer mode a click runs no command.
    if (RibbonOptions().RibbonDesignerMode)
        return;
    bool Close = false;
    ProcToolButtonClick(false, Close);
}

void TTool::ProcToolButtonClick(bool iIsImmediateRunCommand, bool &iIsCloseDropDown)
{
    iIsCloseDropDown = false;
    TToolsHost *H = Host();
    TTools *L = Tools();
    if (!H || !L)
        return;
    // Clearing selections in the hosts may free or replace this tool, so the tool must still be in
    // the list before its command runs.
    if (!L->CallHost([H, L] { H->ClearSelectionInAllHosts(L); }) || L->FindToolByPtr(this) != this)
        return;
    // The host's command may close the form that holds this ribbon, and the tool with it; its wish to close the
    // drop-down panel still counts while the list, and so the host, lives.
    const std::weak_ptr<char> Life = L->LifeToken();
    // The drop-down form is checked for closing only if the command ran to the end and asked for
    // it.
    if (CallOut(Life, TCallOutStep([&] { H->ExecuteButtonCommand(this, iIsImmediateRunCommand, iIsCloseDropDown); })) &&
        iIsCloseDropDown)
        CallOut(Life, TCallOutStep([H] { H->CheckCloseDropDownToolsForm(); }));
}

void TTool::OnToolShowList(QObject *Sender)
{
    TToolsHost *H = Host();
    TTools *L = Tools();
    if (!H || !L)
        return;
    // The host may free the ribbon, and with it the button and its popup (the sender), or read the list anew: every
    // step goes on only while the list, its ribbon and this tool still live, and the popup is looked up again.
    const QPointer<QObject> Popup(Sender);
    const QByteArray Id = D.UniqId;
    const auto Call = [&](TStepRef Step) { return L->CallHost(Step) && L->ToolByUniqIdStr(Id) == this; };
    // The add-tools window is freed first; with drop-downs set to activate, the ribbon takes focus
    // as well.
    if (!Call([H] { H->FreeAddToolsWin(); }) ||
        (ZorButOptions().IsActivateDropDowns && !Call([H] { H->SetFocusToRibBack(); })))
        return;
    // The other open lists of the ribbon close, the not-fitting-tools list among them.
    const auto *Shown = dynamic_cast<TZorPopup *>(Popup.data());
    // The button that owns the popup is passed to the closing call as the one whose list stays
    // open.
    QWidget *const Own = Shown ? Shown->Owner.data() : D.Control;
    if (!Call([L, Own] { L->CloseDroppedDownTools(Own, true); }))
        return;
    TNotifyEvent Fill;
    if (!Call([&] { Fill = H->GetShowListProc(this); }))
        return;
    // With no fill procedure from the host the list is not filled. Otherwise selections are
    // cleared first, and filling stops if the popup has gone.
    if (Fill && (!Call([H, L] { H->ClearSelectionInAllHosts(L); }) || !Popup || !Call([&] { Fill(Popup); })))
        return;
    // In designer mode the popup does not close by itself.
    if (auto *P = dynamic_cast<TZorPopup *>(Popup.data()))
        P->IsLockAutoClose = RibbonOptions().RibbonDesignerMode;
}

// ---- Places ----

Integer TTools::GetLineTop(Integer iLineInd) const
{
    Integer Y = RibFields().RibMargs.Top;
    for (Integer I = 0; I < iLineInd && I < LineHeights.size(); ++I)
        Y += LineHeights[I] + LineGap;
    return Y;
}

Integer TTools::GetLineHeight(Integer iLineInd) const
{
    // Out-of-range lines have height 0.
    return iLineInd >= 0 && iLineInd < LineHeights.size() ? LineHeights[iLineInd] : 0;
}

bool TTool::IsExistToolControl2() const
{
    const TTools *L = Tools();
    // A second control counts only while a line below the group's line exists.
    return D.Control2 && L && D.LineInd + 1 < L->LineHeights.size();
}

TPoint TTool::GetRibbonPoint_Virt(bool iIsForFirstControl) const
{
    const TTools *L = Tools();
    // Computed from layout data, not from the widgets. Without a list, the tool's own Left and
    // ToolTop are returned unchanged.
    if (!L)
        return Point(D.Left, D.ToolTop);
    if (!iIsForFirstControl && IsExistToolControl2())
        return Point(L->RibFields().RibMargs.Left, L->GetLineTop(D.LineInd + 1));
    // A member's Left and ToolTop are relative to its box. A group at Left 100, ToolTop 5 puts a
    // member at Left 10, ToolTop 2 at 111, 7.
    TPoint P = Point(D.Left, D.ToolTop);
    if (const TTool *G = D.GrpTool) {
        // On the group's next line, the box starts at the ribbon's left margin + 1, at that line's
        // top.
        if (G->D.Control2 && D.LineInd != G->D.LineInd) {
            P.X += L->RibFields().RibMargs.Left + 1;
            P.Y += L->GetLineTop(G->D.LineInd + 1);
        } else {
            P.X += G->D.Left + 1;
            P.Y += G->D.ToolTop;
        }
    }
    return P;
}

TRect TTool::GetRibbonRect_Virt(bool iIsForFirstControl) const
{
    const TPoint P = GetRibbonPoint_Virt(iIsForFirstControl);
    if (!iIsForFirstControl && IsExistToolControl2())
        return Bounds(P.X, P.Y, D.Width2, Tools()->GetLineHeight(D.LineInd + 1));
    return Bounds(P.X, P.Y, D.Width, D.Height);
}

namespace {

TPoint ToScreen(const TTool *T, TPoint P)
{
    const TTools *L = T->Tools();
    // Points are mapped through the widget the host gives for the ribbon; without one, they are
    // returned unchanged.
    QWidget *W = L && L->Host && L->FRibBack ? L->Host->RibWidget(L->FRibBack) : nullptr;
    if (!W)
        return P;
    const QPoint G = W->mapToGlobal(QPoint(P.X, P.Y));
    return Point(G.x(), G.y());
}

QWidget *RealControl(const TTool *T, bool iIsForFirstControl)
{
    return !iIsForFirstControl && T->D.Control2 ? T->D.Control2 : T->D.Control;
}

TPoint RibbonOrigin(const TTool *T, const QWidget *C)
{
    const TTools *L = T->Tools();
    QWidget *W = L && L->Host && L->FRibBack ? L->Host->RibWidget(L->FRibBack) : nullptr;
    // Without a ribbon widget, the control's position in its own parent is used.
    const QPoint P = W ? C->mapTo(W, QPoint(0, 0)) : C->pos();
    return Point(P.x(), P.y());
}

} // namespace

TPoint TTool::GetScreenPoint_Virt(bool iIsForFirstControl) const
{
    return ToScreen(this, GetRibbonPoint_Virt(iIsForFirstControl));
}

TRect TTool::GetScreenRect_Virt(bool iIsForFirstControl) const
{
    TRect R = GetRibbonRect_Virt(iIsForFirstControl);
    const TPoint P = ToScreen(this, Point(R.Left, R.Top));
    return Bounds(P.X, P.Y, R.Width(), R.Height());
}

TPoint TTool::GetScreenPoint_Real(bool iIsForFirstControl) const
{
    const QWidget *C = RealControl(this, iIsForFirstControl);
    // A tool with no control reports the origin.
    if (!C)
        return Point(0, 0);
    const QPoint G = C->mapToGlobal(QPoint(0, 0));
    return Point(G.x(), G.y());
}

TPoint TTool::GetRibbonPoint_Real(bool iIsForFirstControl) const
{
    const QWidget *C = RealControl(this, iIsForFirstControl);
    return C ? RibbonOrigin(this, C) : Point(0, 0);
}

TRect TTool::GetRibbonRect_Real(bool iIsForFirstControl) const
{
    const QWidget *C = RealControl(this, iIsForFirstControl);
    const TPoint P = GetRibbonPoint_Real(iIsForFirstControl);
    return C ? Bounds(P.X, P.Y, C->width(), C->height()) : Bounds(P.X, P.Y, 0, 0);
}

TPoint TTool::GetRibbonPoint_ByControl_Real(QObject *Sender, Integer dx, Integer dy) const
{
    // Only a sender equal to the second control selects it; any other sender, null included,
    // selects the first.
    const TPoint P = GetRibbonPoint_Real(!(Sender && Sender == D.Control2));
    return Point(P.X + dx, P.Y + dy);
}

TPoint TTool::GetToolPoint_ByRibbonPoint_Real(Integer dx, Integer dy, bool iIsForFirstControl) const
{
    const TPoint P = GetRibbonPoint_Real(iIsForFirstControl);
    // Turns a ribbon point into coordinates local to the chosen control.
    return Point(dx - P.X, dy - P.Y);
}

Integer TTool::GetToolGlassHeight(bool iIsForFirstControl) const
{
    const TTools *L = Tools();
    if (!L)
        return 0;
    const bool Second = !iIsForFirstControl && IsExistToolControl2();
    const Integer Line = Second ? D.LineInd + 1 : D.LineInd;
    const Integer LineH = L->GetLineHeight(Line);
    // The glass band is BackGlassHeight when that is 0 or more, else a fifth of the line height.
    const Integer Glass = L->RibFields().BackGlassHeight >= 0 ? L->RibFields().BackGlassHeight : LineH / 5;
    const Integer Top = GetRibbonPoint_Virt(!Second).Y + (Second ? 0 : D.ControlDY);
    // Returns how much of the band lies below the control's top. With line top 3, height 66 (band
    // 13) and a control at 3 + ControlDY 5, the result is 3 + 13 - 8 = 8; a control below the band
    // gets 0.
    return std::max(L->GetLineTop(Line) + Glass - Top, 0);
}

TTool *TTools::FindToolByRibbonPoint(const TPoint &P, bool &iIsFirstControl) const
{
    iIsFirstControl = true;
    const auto In = [&P](const TRect &R) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; };
    // The scan runs from the last tool back, so later tools take precedence over earlier ones
    // whose rectangles overlap them. Rectangles include their left and top edges, but not their
    // right and bottom ones.
    for (Integer I = Count() - 1; I >= 0; --I) {
        TTool *T = GetItem(I);
        if (T->D.ToolType == ttGroupEnd || T->D.VisibleType != tvtVisible)
            continue;
        if (In(T->GetRibbonRect_Virt(true)))
            return T;
        if (T->IsExistToolControl2() && In(T->GetRibbonRect_Virt(false))) {
            iIsFirstControl = false;
            return T;
        }
    }
    return nullptr;
}

TTool *TTools::FindToolByControl(const QObject *iControl) const
{
    if (!iControl)
        return nullptr;
    // Both controls of a tool match; small buttons do not.
    for (Integer I = 0; I < Count(); ++I) {
        TTool *T = GetItem(I);
        if (T->D.Control == iControl || T->D.Control2 == iControl)
            return T;
    }
    return nullptr;
}
