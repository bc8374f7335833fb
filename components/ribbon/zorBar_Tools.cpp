// Tools and tool lists: creation, copying, destruction, lookups, the host's services and the caption
// that a tool shows at a size.
#include "zorBar.h"
#include "zorRibbonState.h"
#include "zorToolsHost.h"

#include "ZorBut.h"
#include "zorScopedFlag.h"

#include <algorithm>

namespace {
// Counter shared by every tool list in the process; each TTools constructor pre-increments it, so
// the first list gets Id 1 and no two lists share an Id. Nothing shown resets it.
quint64 LastToolsId = 0;
}

// Types not listed here fall through to 0; for example, ttGroup needs at least 28 and ttGroupEnd
// at least 4.
Integer MinToolWidth(TToolType iToolType)
{
    switch (iToolType) {
    case ttButton:
        return 16;
    case ttVerSeparator:
        return 2;
    case ttGroup:
        return 28;
    case ttGroupEnd:
        return 4;
    }
    return 0;
}

namespace {

// The first tool with that id and type in the list or its drop-down lists, depth first.
TTool *FindSameTool(const TTools *iTools, const QByteArray &iUniqId, TToolType iType)
{
    // An empty id never matches, even though tools may carry an empty id. A null list ends this
    // branch of the search, so the recursive call below needs no check of its own.
    if (!iTools || iUniqId.isEmpty())
        return nullptr;
    for (Integer I = 0; I < iTools->Count(); ++I) {
        TTool *T = iTools->GetItem(I);
        if (T->D.UniqId == iUniqId && T->D.ToolType == iType)
            return T;
        if (TTool *Found = FindSameTool(T->D.ListItems, iUniqId, iType))
            return Found;
    }
    return nullptr;
}

// Unlike FindSameTool, this does not check iTools for null, so callers must pass a list.
// Continuation groups (IsGrpContinue) with the same id are skipped, so only the group that starts
// the run is returned.
TTool *FindOriginalGroup(const TTools *iTools, const QByteArray &iUniqId)
{
    for (Integer I = 0; I < iTools->Count(); ++I) {
        TTool *T = iTools->GetItem(I);
        if (T->D.UniqId == iUniqId && T->D.ToolType == ttGroup && !T->D.IsGrpContinue)
            return T;
        if (T->D.ListItems)
            if (TTool *Found = FindOriginalGroup(T->D.ListItems, iUniqId))
                return Found;
    }
    return nullptr;
}

// The settings of a new tool of the type.
void SetToolDefaults(TToolData &D, TToolType iToolType)
{
    // This resets captions, commands, icons and flags. It does not touch ListItems, UniqId,
    // VisibleType or the sub-line fields; AddTool sets those itself.
    D.ToolType = iToolType;
    D.CmdW.clear();
    D.ParamsW.clear();
    D.WorkPathW.clear();
    D.CDCmdW.clear();
    D.ToolHintW.clear();
    D.ToolCaptionW.clear();
    D.ToolCaption_Short.clear();
    D.ToolCaptionInMenuW.clear();
    D.CaptionFontName.clear();
    D.SubRibProps.clear();
    D.SubRibProps_NotHit.clear();
    D.IconFromFileW.clear();
    D.RunWinType = rwtNormal;
    D.IsShowToolHint = D.CaptionPlaceAtBottom = D.SepShow = D.IsSaveIcon = D.IsShowIcon = true;
    D.IsShowFirstItem = D.IsTriangleAtRight = D.IsTriangleZoneSizeAuto = D.IsShowTriangle = true;
    D.IsAsToolPanel_OnDrop = true;
    D.IsUseIconSmooth = D.CaptionIsVCenter = D.IsWithDropList = D.IsWholeTriangle = false;
    D.IsTextInTriangle = D.IsGrpContinue = false;
    D.ToolCaption_Hide_IfSublines_EqualOrLess = D.ToolCaption_HideByRib_IfSublines_EqualOrLess = 0;
    D.ToolCaption_Short_IfSublines_EqualOrLess = D.ToolCaption_ShortByRib_IfSublines_EqualOrLess = 1;
    D.CaptionStyle = {};
    // Only separators and groups get a bold caption in menus; every other type starts with no
    // style.
    D.CaptionStyleInMenu = (iToolType == ttVerSeparator || iToolType == ttGroup) ? TFontStyles{fsBold} : TFontStyles{};
    D.CaptionFontSize = D.IconInFileIndex = D.DstIcoWidth = D.DstIcoHeight = 0;
    D.MinGrpHeight_AtDropList = D.MinItemHeight_AtDropList = 0;
    D.CaptionColor = D.CaptionColorInMenu = -1;
    D.CaptionTextOrient = voDownToUp;
    D.SepOrient = soNone;
    D.TriangleZoneSize = 10;
}

} // namespace

// ---- TTool ----

TTool::TTool(TFCollection *Collection) : TFCollectionItem(Collection)
{
    // Only these two fields are set at construction. The rest of the defaults arrive when AddTool
    // calls SetToolDefaults.
    D.GroupBrdType = gbtNone;
    D.IsAutoWidth = true;
}

TTool::~TTool()
{
    // When the list is being cleared with IsKeepIconsInTools set and the button still shows this
    // very handle, the button takes over destroying it. Otherwise the handle is destroyed here,
    // and in both cases it is zeroed so nothing refers to it afterwards.
    if (D.IcoHandleCur) {
        TTools *L = Tools();
        auto *But = dynamic_cast<TZorBut *>(D.Control);
        if (L && L->IsKeepIconsInTools && D.ToolType == ttButton && But && But->IconHandle() == D.IcoHandleCur)
            But->SetIsDestroyIcon(true);
        else
            DestroyIcon(D.IcoHandleCur);
        D.IcoHandleCur = 0;
    }
    IcoMems.clear();
    FreeListItems();
    FreeResizers();
    // The ribbon mouse state keeps raw tool pointers, so any that name this tool are cleared and
    // cannot be used after it is freed.
    if (RibMouse().MouseDownTool == this)
        RibMouse().MouseDownTool = nullptr;
    if (RibMouse().PendingToolMouseDown.Tool == this)
        RibMouse().PendingToolMouseDown.Tool = nullptr;
    // Every freed tool is counted on its list. The host is told only when the list has both a host
    // and a FRibBack.
    if (TTools *L = Tools()) {
        ++L->FFreedTools;
        if (L->Host && L->FRibBack)
            L->Host->ToolFreed(L->FRibBack, this);
    }
}

void TTool::FreeListItems()
{
    delete D.ListItems;
    D.ListItems = nullptr;
}

void TTool::Assign(const TPersistent *Source)
{
    // A source that is not a TTool goes to the base class. Assigning a tool to itself is a no-op,
    // which the frees below depend on: they would otherwise destroy what is about to be copied.
    const auto *Src = dynamic_cast<const TTool *>(Source);
    if (!Src) {
        TFCollectionItem::Assign(Source);
        return;
    }
    if (Src == this)
        return;
    // What this tool owns goes first, so that nothing it held is lost under the copy.
    FreeListItems();
    DestroyCurIcon();
    D = Src->D;
    // The plain copy of D leaves this tool pointing at the source's list, so the pointer is
    // dropped before a list of its own is built below.
    D.ListItems = nullptr;
    // The icon handle is duplicated only when the option allows it; otherwise this tool starts
    // with no current icon.
    D.IcoHandleCur = (RibbonOptions().IsCopyIconOnAssign && Src->D.IcoHandleCur) ? CopyIcon(Src->D.IcoHandleCur) : 0;
    HotData_SrcIconWidth = Src->HotData_SrcIconWidth;
    HotData_SrcIconHeight = Src->HotData_SrcIconHeight;
    if (const TTools *SrcItems = Src->D.ListItems) {
        const TTools *L = Tools();
        // The new list takes FRibBack, Bar and Host from the list this tool lives in, if there is
        // one, and otherwise from the source list. Level and ParentToolUniqId always come from the
        // source list.
        D.ListItems = new TTools(SrcItems->ItemClass(), SrcItems->Level, L ? L->FRibBack : SrcItems->FRibBack,
                                 L ? L->Bar : SrcItems->Bar, SrcItems->ParentToolUniqId, L ? L->Host : SrcItems->Host);
        D.ListItems->Assign(SrcItems);
    }
    IcoMems.clear();
    for (const TIconInstance &I : Src->IcoMems) {
        TIconInstance Copy = I;
        // Building the array from a pointer and a size makes a deep copy, so the icon bytes are
        // not shared with the source tool.
        Copy.IcoMem.Mem = QByteArray(I.IcoMem.Mem.constData(), I.IcoMem.Mem.size());
        IcoMems.append(Copy);
    }
}

// Returns null when the tool is in no collection, which is why the accessors below check it first.
TTools *TTool::Tools() const { return static_cast<TTools *>(Collection()); }

TBar *TTool::GetBar() const { return Tools() ? Tools()->Bar : nullptr; }

TToolsHost *TTool::Host() const { return Tools() ? Tools()->Host : nullptr; }

bool TTool::IsReadOnly() const { return Tools() && Tools()->IsReadOnly(); }

Integer TTool::GetToolDiapasonEnd() const
{
    const TTools *L = Tools();
    // Returns -1 when the tool belongs to no list.
    return L ? L->DiapasonEnd(Index()) : -1;
}

Integer TTool::GetToolDiapasonEnd_DecIndex() const
{
    // This drops the closing ttGroupEnd from the range. For example, a group at 3 closed at 7
    // gives 6. A group ended by the next group, or by the end of the list, is returned unchanged.
    const Integer End = GetToolDiapasonEnd();
    const TTools *L = Tools();
    if (L && End >= 0 && L->GetItem(End)->D.ToolType == ttGroupEnd)
        return End - 1;
    return End;
}

TTool *TTool::GetFirstSrcTool()
{
    // Only a continuation group with a host needs a search. The host's active lists for this bar's
    // chain are searched in order, and this tool is returned when no original is found.
    if (!D.IsGrpContinue || !Host())
        return this;
    for (const TTools *L : Host()->ActiveToolsOfChain(GetBar()))
        if (L)
            if (TTool *Found = FindOriginalGroup(L, D.UniqId))
                return Found;
    return this;
}

QString TTool::GetHintW(bool iIsCmdPrefer) const
{
    TToolsHost *H = Host();
    const auto Replaced = [H](const QString &S) { return H ? H->ReplaceVariablesInStringW(S) : S; };
    // With no hint, the command is shown instead. Without a host, strings are returned with their
    // variables unreplaced.
    if (D.ToolHintW.isEmpty())
        return Replaced(D.CmdW);
    if (iIsCmdPrefer) {
        // With iIsCmdPrefer, the unquoted command wins if it is not empty; otherwise the hint is
        // used.
        const QString Cmd = UnquoteStr(Replaced(D.CmdW));
        if (!Cmd.isEmpty())
            return Cmd;
    }
    return Replaced(D.ToolHintW);
}

bool TTool::ReloadItems()
{
    IsNeedRereadItems = false;
    if (!D.ListItems)
        return true;
    // Old items are cleared before the host is checked, so a tool without a host returns false
    // with an empty list.
    D.ListItems->ClearTools_WithKeepIconsInControls();
    TToolsHost *H = Host();
    if (!H)
        return false;
    const QByteArray Saved = D.ListItems->ParentToolUniqId;
    // During the host read, the list carries this tool's id as its parent. The saved id is put
    // back afterwards, on both normal and exception paths, but only if the tool survived and still
    // has a list.
    D.ListItems->ParentToolUniqId = D.UniqId;
    bool Res = false;
    bool Lives = true;
    // The host reads the items, and may free this tool or its list as it does.
    const auto Restore = [&] {
        if (Lives && D.ListItems)
            D.ListItems->ParentToolUniqId = Saved;
    };
    try {
        // CallHost reports whether this tool still exists. The result is true only if it does and
        // the host reported success.
        Lives = CallHost([&] { Res = H->ReloadRibbon(GetBar(), this); });
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
    return Lives && Res;
}

void TTool::ReloadToolItemsFromParent()
{
    IsNeedRereadItems = false;
    TToolsHost *H = Host();
    TTools *Top = H ? H->FirstParentBarTools(GetBar()) : nullptr;
    // The source is the tool with the same id and type in the host's first parent bar. If it is
    // missing or is this tool itself, the current items are kept.
    TTool *Src = FindSameTool(Top, D.UniqId, D.ToolType);
    if (!Src || Src == this)
        return;
    FreeListItems();
    // If the source tool has no items, this tool is left with none.
    if (const TTools *SrcItems = Src->D.ListItems) {
        D.ListItems = Tools()->NewItemsList(SrcItems->ParentToolUniqId, SrcItems->Level);
        D.ListItems->Assign(SrcItems);
    }
}

bool TTool::CheckRereadItems()
{
    if (!IsNeedRereadItems)
        return true;
    // Outside designer mode, the value returned is whether the tool survived the host call, not
    // whether the reload succeeded.
    if (!RibbonOptions().RibbonDesignerMode)
        return CallHost([this] { ReloadItems(); });
    ReloadToolItemsFromParent();
    return true;
}

bool TTool::ReSaveTool(const QString &iDirectlyFileName)
{
    TToolsHost *H = Host();
    bool Saved = false;
    if (H)
        CallHost([&] { Saved = H->DoSaveToolToBarFile(this, nullptr, 0, iDirectlyFileName); });
    return Saved;
}

bool TTool::MarkParentBarToSave(TTools *iParent, TTools *&iInto)
{
    // The weak token is taken before the host call. If the host frees the list iInto points at,
    // iInto is set to null so the caller sees it is gone.
    const std::weak_ptr<char> IntoLife = iInto->LifeToken();
    TToolsHost *const H = Host();
    // False when CallHost reports that this tool did not survive; callers then stop at once.
    if (!CallHost([H, iParent] { H->CheckAddBar_ToSave_UnderConstructor(iParent->Bar); }))
        return false;
    if (IntoLife.expired())
        iInto = nullptr;
    return true;
}

bool TTool::CheckDuplicate_ChangeTool_ToParent_ForDesigner()
{
    TToolsHost *H = Host();
    TTools *Parent = H ? H->ParentBarTools(GetBar()) : nullptr;
    // Nothing to mirror when there is no parent list or when the parent belongs to this same bar.
    if (!Parent || (GetBar() && Parent->Bar == GetBar()))
        return true;
    TTools *Into = Parent;
    if (!MarkParentBarToSave(Parent, Into))
        return false;
    // Into may have been freed by the host, in which case no copy is updated.
    if (TTool *Copy = Into ? FindSameTool(Into, D.UniqId, D.ToolType) : nullptr; Copy && Copy != this)
        Copy->Assign(this);
    return true;
}

// Mirrors this tool, plus the iAddCount tools after it, into the parent bar's lists. The copies go
// after the parent's copy of the previous tool, or else before its copy of the next tool, or else
// into the drop list of the owning button named by ParentToolUniqId.
bool TTool::CheckDuplicate_InsertTool_ToParent_ForDesigner(Integer iAddCount)
{
    TToolsHost *H = Host();
    TTools *L = Tools();
    TTools *Parent = H ? H->ParentBarTools(GetBar()) : nullptr;
    if (!Parent || Parent == L)
        return true;
    const Integer Own = Index();
    TTools *Dest = nullptr;
    Integer InsInd = -1;
    if (Own > 0) {
        const TTool *Prev = L->GetItem(Own - 1);
        if (TTool *Copy = FindSameTool(Parent, Prev->D.UniqId, Prev->D.ToolType)) {
            Dest = Copy->Tools();
            InsInd = Copy->Index() + 1;
        }
    }
    if (!Dest && Own + 1 < L->Count()) {
        const TTool *Next = L->GetItem(Own + 1);
        if (TTool *Copy = FindSameTool(Parent, Next->D.UniqId, Next->D.ToolType)) {
            Dest = Copy->Tools();
            InsInd = Copy->Index();
        }
    }
    if (!Dest && !L->ParentToolUniqId.isEmpty()) {
        if (TTool *Owner = FindSameTool(Parent, L->ParentToolUniqId, ttButton)) {
            if (!Owner->D.ListItems) {
                // The owner's new drop list sits one level below the owner's own list, and the
                // owner is switched to a drop-list button.
                Owner->D.ListItems = Owner->Tools()->NewItemsList(Owner->D.UniqId, Owner->Tools()->Level + 1);
                Owner->D.IsWithDropList = true;
            }
            Dest = Owner->D.ListItems;
        }
    }
    if (!Dest)
        return true;
    if (!MarkParentBarToSave(Parent, Dest))
        return false;
    // MarkParentBarToSave may have nulled Dest because the host freed it.
    if (!Dest)
        return true;
    const Integer From = Index(); // the host may have moved it
    // The range is inclusive, so iAddCount+1 tools are copied, stopping at the list end. For
    // example, iAddCount 1 copies this tool and the next one.
    for (Integer I = From; I <= From + iAddCount && I < L->Count(); ++I) {
        const TTool *Src = L->GetItem(I);
        TTool *Copy = Dest->AddTool(Src->D.ToolType, Src->D.UniqId, InsInd, Src->D.SubLineTop, Src->D.SubLineCount);
        Copy->Assign(Src);
        // An InsInd of -1 means append; otherwise it steps forward so the copies keep their order.
        if (InsInd >= 0)
            ++InsInd;
    }
    return true;
}

Integer TTool::GetCaptionSubLineCount(bool &iLowerBound) const
{
    iLowerBound = false;
    const TTools *L = Tools();
    // Returns 0 without a ribbon back or a host; the caller treats 0 as no count.
    if (!L || !L->FRibBack || !L->Host)
        return 0;
    const Integer MinCount = L->Host->RibSubLineMinCount(L->FRibBack);
    Integer N;
    if (D.SubLineCount > 0) {
        // The tool's own span: where it starts does not shorten it.
        N = D.SubLineCount;
    } else {
        // For example, with a minimum of 3 sub-lines, a tool in a group on a multi-line ribbon,
        // and SubLineTop 1, this gives 3-1-1=1. The result is never below 1.
        N = MinCount;
        if (D.GrpTool && !L->IsOneSubLineRibbon)
            --N;
        N -= D.SubLineTop;
    }
    // When the ribbon's minimum and maximum sub-line counts differ, the count is only a lower
    // bound.
    iLowerBound = MinCount != L->Host->RibSubLineMaxCount(L->FRibBack);
    return std::max(N, 1);
}

QString TTool::GetCaptionForSubLines(Integer iToolSubLines, Integer iLineSubLines) const
{
    Integer A = iToolSubLines;
    Integer B = iLineSubLines;
    // The tool's own span is worked out only when a hide threshold or a short caption could use
    // it.
    if ((D.ToolCaption_Hide_IfSublines_EqualOrLess > 0 || !D.ToolCaption_Short.isEmpty()) && A <= 0) {
        bool LowerBound = false;
        const Integer Count = GetCaptionSubLineCount(LowerBound);
        if (Count > 0 && !LowerBound) {
            A = Count;
        } else {
            const Integer OneHeight = Tools() ? Tools()->OneSubLineHeight : 0;
            // For example, Height 60 with OneSubLineHeight 22 gives 2. With no sub-line height the
            // span is 1, raised to the lower bound when there is one.
            A = std::max(OneHeight > 0 ? D.Height / OneHeight : 0, 1);
            if (LowerBound)
                A = std::max(A, Count);
        }
    }
    if (B <= 0 &&
        (D.ToolCaption_HideByRib_IfSublines_EqualOrLess > 0 || D.ToolCaption_ShortByRib_IfSublines_EqualOrLess > 0) &&
        Tools() && Tools()->Host) {
        Integer Top = 0, Bot = -1;
        // If the call leaves Top 0 and Bot -1, B comes out as 0.
        Tools()->GetLineMinMaxSubLines(D.LineInd, Top, Bot);
        B = Bot - Top + 1;
    }
    const Integer Hide = D.ToolCaption_Hide_IfSublines_EqualOrLess;
    const Integer HideByRib = D.ToolCaption_HideByRib_IfSublines_EqualOrLess;
    // A hide threshold of 0 is off. For example, Hide 1 with a span of 1 returns an empty caption.
    if ((Hide > 0 && Hide >= A) || (HideByRib > 0 && HideByRib >= B))
        return {};
    const Integer ShortByRib = D.ToolCaption_ShortByRib_IfSublines_EqualOrLess;
    // The tool threshold defaults to 1 in SetToolDefaults and has no zero check, so a one-sub-line
    // tool with a short caption shows that short caption.
    if (!D.ToolCaption_Short.isEmpty() &&
        (D.ToolCaption_Short_IfSublines_EqualOrLess >= A || (ShortByRib > 0 && ShortByRib >= B)))
        return D.ToolCaption_Short;
    return D.ToolCaptionW;
}

// ---- TTools ----

TTools::TTools(TFCollectionItemClass ItemClass, Integer iLevel, TRibBack *iRibBack, TBar *iBar,
               const QByteArray &iParentToolUniqId, TToolsHost *iHost)
    : TFCollection(ItemClass), FRibBack(iRibBack), Bar(iBar), Level(iLevel), ParentToolUniqId(iParentToolUniqId),
      Host(iHost), Id(++LastToolsId)
{
    // OneSubLineHeight is asked for only when both the ribbon back and the host are known.
    if (FRibBack && Host) {
        OneSubLineHeight = Host->RibOneSubLineHeight(FRibBack);
        Host->CalcGroupCapHeight(FRibBack);
    }
}

TTools::~TTools()
{
    // The host hears of this list before any of its tools are freed.
    if (Host)
        Host->ToolsFreed(this);
    // The tools are freed while this list is still whole: their destructors read its settings.
    Clear();
}

void TTools::Assign(const TPersistent *Source)
{
    // The base class copies the items. Level and FData are taken only from another TTools; Bar,
    // Host, FRibBack and ParentToolUniqId stay as they are.
    TFCollection::Assign(Source);
    if (const auto *Src = dynamic_cast<const TTools *>(Source); Src && Src != this) {
        Level = Src->Level;
        FData = Src->FData;
    }
}

Integer TTools::DiapasonEnd(Integer iInd) const
{
    // Anything that is not a group spans only itself. For example, G B B E from 0 gives 3, G B G
    // gives 1, and an unclosed G B gives 1.
    if (iInd < 0 || iInd >= Count() || GetItem(iInd)->D.ToolType != ttGroup)
        return iInd;
    for (Integer I = iInd + 1; I < Count(); ++I) {
        const TToolType T = GetItem(I)->D.ToolType;
        if (T == ttGroupEnd)
            return I;
        if (T == ttGroup)
            return I - 1;
    }
    return Count() - 1;
}

TTool *TTools::GetItem(Integer i) const { return static_cast<TTool *>(TFCollection::GetItem(i)); }

TTools *TTools::NewItemsList(const QByteArray &iParentToolUniqId, Integer iLevel) const
{
    // The caller owns the new list. It shares this list's ribbon back, bar and host.
    return new TTools(ItemClass(), iLevel, FRibBack, Bar, iParentToolUniqId, Host);
}

Integer TTools::OpenGroupBefore(Integer iIndex) const
{
    // Walking backwards, a group met before any group end is still open; meeting an end first
    // means the index is outside any group.
    for (Integer I = iIndex - 1; I >= 0; --I) {
        const TToolType Type = GetItem(I)->D.ToolType;
        if (Type == ttGroup)
            return I;
        if (Type == ttGroupEnd)
            return -1;
    }
    return -1;
}

Integer TTools::GroupIndexForNewTool(Integer iIndex) const
{
    // Right behind the tool added last, whose place and group are still as they were: no walk.
    if (iIndex > 0 && iIndex - 1 == FAddedIndex && GetItem(iIndex - 1) == FAddedTool &&
        (FAddedOpenGroup < 0 || GetItem(FAddedOpenGroup)->D.ToolType == ttGroup))
        return FAddedOpenGroup;
    return OpenGroupBefore(iIndex);
}

TTool *TTools::AddTool(TToolType iToolType, const QByteArray &iUniqId, Integer iInsertInd, Integer iSubLineTop,
                       Integer iSubLineHeight)
{
    // Any index out of range, including -1, appends the tool.
    const bool Inserted = iInsertInd >= 0 && iInsertInd < Count();
    TTool *T = static_cast<TTool *>(Inserted ? Insert(iInsertInd) : Add());
    const Integer Index = Inserted ? iInsertInd : Count() - 1;
    // The item from Insert or Add may already hold a list or icon data from its construction;
    // these are freed before the defaults are applied.
    delete T->D.ListItems;
    T->D.ListItems = nullptr;
    T->IcoMems.clear();
    SetToolDefaults(T->D, iToolType);
    T->D.VisibleType = tvtVisible;
    T->D.UniqId = iUniqId;
    T->D.SubLineTop = T->D.SubLineTop_Start = iSubLineTop;
    T->D.SubLineCount = T->D.SubLineCount_Start = iSubLineHeight;
    const Integer GroupIndex = GroupIndexForNewTool(Index);
    // A group end copies its group's visibility. Other non-group tools take the group's value only
    // when it is greater, and groups stay tvtVisible.
    if (const TTool *Group = GroupIndex < 0 ? nullptr : GetItem(GroupIndex)) {
        if (iToolType == ttGroupEnd)
            T->D.VisibleType = Group->D.VisibleType;
        else if (iToolType != ttGroup && Group->D.VisibleType > T->D.VisibleType)
            T->D.VisibleType = Group->D.VisibleType;
    }
    FAddedTool = T;
    FAddedIndex = Index;
    // A new group becomes the open one and an end closes it; any other tool keeps the group that
    // was found.
    FAddedOpenGroup = iToolType == ttGroup ? Index : iToolType == ttGroupEnd ? -1 : GroupIndex;
    return T;
}

TTool *TTools::AddNewTool(TToolType iToolType, Integer iInsertInd, Integer iSubLineTop, Integer iSubLineHeight)
{
    QByteArray Id;
    NewGuidStrA(Id);
    return AddTool(iToolType, Id, iInsertInd, iSubLineTop, iSubLineHeight);
}

TTool *TTools::ToolByUniqIdStr(const QByteArray &iUniqId) const
{
    // An empty id never matches.
    if (iUniqId.isEmpty())
        return nullptr;
    for (Integer I = 0; I < Count(); ++I)
        if (GetItem(I)->D.UniqId == iUniqId)
            return GetItem(I);
    return nullptr;
}

TTool *TTools::ToolByUniqIdStr_Recursive(const QByteArray &iUniqId) const
{
    if (iUniqId.isEmpty())
        return nullptr;
    // Depth first: each tool is checked before the tools in its drop list.
    for (Integer I = 0; I < Count(); ++I) {
        TTool *T = GetItem(I);
        if (T->D.UniqId == iUniqId)
            return T;
        if (T->D.ListItems)
            if (TTool *Found = T->D.ListItems->ToolByUniqIdStr_Recursive(iUniqId))
                return Found;
    }
    return nullptr;
}

bool TTools::IsFindToolOrItem(const QByteArray &iUniqId) const { return ToolByUniqIdStr_Recursive(iUniqId) != nullptr; }

namespace {
// The tools of a list and of every drop-down list below it, but the first one of each id in Leaving, which it
// takes out of Leaving.
Int64 ToolsStaying(const TTools &L, QSet<QByteArray> &Leaving)
{
    Int64 Count = 0;
    for (Integer I = 0; I < L.Count(); ++I) {
        const TTool *T = L.GetItem(I);
        // QSet::remove returns true only the first time an id is removed, so later tools with the
        // same id are counted.
        if (Leaving.isEmpty() || !Leaving.remove(T->D.UniqId))
            ++Count;
        if (const TTools *Items = T->D.ListItems)
            Count += ToolsStaying(*Items, Leaving);
    }
    return Count;
}
} // namespace

// iLeaving is taken by value, so the caller's set is left unchanged. For example, 100 tools with 2
// leaving, plus an iCount of 3, gives 101, which is compared with MaxToolsInText.
bool TTools::BarHasRoomFor(Int64 iCount, QSet<QByteArray> iLeaving) const
{
    const TTools *First = Host ? Host->FirstParentBarTools(Bar) : nullptr;
    return ToolsStaying(First ? *First : *this, iLeaving) + iCount <= MaxToolsInText;
}

TTool *TTools::FindToolByPtr(const TTool *iTool) const
{
    // Only pointer identity in this list's own items is checked; nested drop lists are not
    // searched.
    return iTool && FItems.IndexOf(iTool) >= 0 ? const_cast<TTool *>(iTool) : nullptr;
}

bool TTools::HoldsTool(const TTool *iTool, const QByteArray &iUniqId) const
{
    // The id must still match as well, so a different tool found at the same pointer is not taken
    // for it.
    return FindToolByPtr(iTool) && iTool->D.UniqId == iUniqId;
}

void TTools::ClearTools_WithKeepIconsInControls()
{
    // The flag stays set only while Clear runs, so the destructors hand shown icons to their
    // buttons; the scoped flag restores it on exit.
    const TScopedFlag Keep(IsKeepIconsInTools);
    Clear();
}

bool TTools::CheckLoadItems()
{
    // With no host the result is true, but the list is not marked as loaded, so it is tried again
    // next time.
    if (FData.FIsLoaded || !Host)
        return true;
    // A host that reads its bars anew frees this list on the way.
    if (!CallOut(LifeToken(), TCallOutStep([this] { Host->ReadToolsFromFile(Bar); })))
        return false;
    FData.FIsLoaded = true;
    return true;
}

bool TTools::DoSaveToolToFile(TTool *iTool, Integer iNewCount, const QString &iDirectlyFileName)
{
    // In designer mode this reports success without saving.
    return RibbonOptions().RibbonDesignerMode || SaveNewTools(iTool, nullptr, iNewCount, iDirectlyFileName);
}

bool TTools::NewTool_Save_Show_MayDelete(TTool *iTool, TTool *iTool2, const QString &iDirectlyFileName)
{
    return RibbonOptions().RibbonDesignerMode || SaveNewTools(iTool, iTool2, iTool2 ? 2 : 1, iDirectlyFileName);
}

bool TTools::SaveNewTools(TTool *iTool, TTool *iTool2, Integer iNewCount, const QString &iDirectlyFileName)
{
    const std::weak_ptr<char> Life = FLifeToken;
    // The ids are taken before the host call so that afterwards each pointer can be matched to the
    // same tool.
    const QByteArray Ids[] = {iTool ? iTool->D.UniqId : QByteArray(), iTool2 ? iTool2->D.UniqId : QByteArray()};
    bool Saved = false;
    if (Host)
        CallOut(Life,
                TCallOutStep([&] { Saved = Host->DoSaveToolToBarFile(iTool, iTool2, iNewCount, iDirectlyFileName); }));
    // If the list itself was freed, nothing more is done here.
    if (Saved || Life.expired())
        return Saved;
    // A tool the host freed itself is not freed again.
    TTool *const New[] = {iTool, iTool2};
    for (size_t I = 0; I < 2; ++I)
        if (New[I] && HoldsTool(New[I], Ids[I]))
            delete New[I];
    return false;
}
