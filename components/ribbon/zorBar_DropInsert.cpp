// What a drop inserts: the tools of a dropped tool block, and a button for each dropped file or folder.
#include "zorBar_Drop.h"
#include "zorBars.h"
#include "zorRibbonState.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <climits>

TToolTextShape ToolTextShape(const QByteArray &iText)
{
    static const QByteArray HeadKey = QByteArrayLiteral("tool=");
    TToolTextShape Shape;
    Int64 Min = LLONG_MAX, Max = -1;
    qsizetype Pos = 0;
    while (Pos < iText.size()) {
        qsizetype End = iText.indexOf('\n', Pos);
        if (End < 0)
            End = iText.size();
        const QByteArray Line = iText.mid(Pos, End - Pos).trimmed();
        Pos = End + 1;
        if (Line.size() <= HeadKey.size() || Line.left(HeadKey.size()).toLower() != HeadKey)
            continue;
        const qsizetype Comma = Line.indexOf(',');
        bool Ok = false;
        const Int64 Level = Line.mid(HeadKey.size(), Comma < 0 ? -1 : Comma - HeadKey.size()).trimmed().toLongLong(&Ok);
        if (!Ok || Level < 0)
            continue;
        Min = std::min(Min, Level);
        Max = std::max(Max, Level);
    }
    Shape.Depth = Max < 0 ? 0 : Integer(std::min<Int64>(Max - Min, INT_MAX));
    return Shape;
}

TToolDropResult InsertDroppedTools(TTools &L, const QByteArray &iBlock, const TInsertPlace &Place, Integer iEffect,
                                   TStringArray *iSaveAddedTools)
{
    TToolDropResult Res;
    Res.Tools = &L;
    Res.Effect = iEffect;
    const auto ClearSourceName = qScopeGuard([] { ToolDrag().DragSourceBarOrderName.clear(); });
    TToolBlock Block;
    if (!DecodeToolBlock(iBlock, Block) || Place.Index < 0) {
        Res.Effect = DROPEFFECT_NONE;
        return Res;
    }
    TToolsHost *H = L.Host;
    TTools *SrcTools = H ? H->FirstParentBarTools(L.Bar) : nullptr;
    TBar *Src = SrcTools ? SrcTools->Bar : L.Bar;
    const bool IsSame = H && Src && !ToolDrag().DragSourceBarOrderName.isEmpty() &&
                        H->BarOrderNameW(Src) == ToolDrag().DragSourceBarOrderName;
    Res.IsForeign = Block.ThreadId != MainThreadID() || (Src && !IsSame);
    const TBar *SourceBar =
        BarsHosts().DragSourceBarUniqId >= 0 ? FindBarByUniqId(BarsHosts().DragSourceBarUniqId) : nullptr;
    Res.IsIntoSourcePanel = Src && !IsSame && dynamic_cast<TBars *>(H) && Src->Bars() &&
                            Src->Bars() == LiveHost(BarsHosts().DragSourceBars) && Src->RibAppearType != ratFixTab &&
                            SourceBar && SourceBar->IsActive();
    if (!L.CheckCanInsertDroppedW(Block.ToolsText, Block.FileNameW, Place.Index)) {
        if (H)
            CallOut(L.LifeToken(), TCallOutStep([H] { H->Mes_CanNotInsert_DroppedTools_To_ItSelf(); }));
        Res.Effect &= ~DROPEFFECT_MOVE;
        return Res;
    }
    // The reader would flatten deeper lists into the deepest a bar may have: such a text is not taken at all, so
    // that a move leaves its source whole (so is one that would pass the tools the bar may hold).
    if (ToolTextShape(Block.ToolsText).Depth > MaxToolLevel) {
        Res.Effect &= ~DROPEFFECT_MOVE;
        return Res;
    }
    TTools *Shown = &L;
    // A move within the bar deletes its source tools from it after the drop.
    const bool IsMoveWithinBar = IsSame && Block.ThreadId == MainThreadID() && (iEffect & DROPEFFECT_MOVE);
    Res.IsInserted = L.InsertToolsFromText(Block.ToolsText, ttfRyn, false, Place.Index, Place.SubLineTop,
                                           Place.SubLineHeight, false, Shown, iSaveAddedTools, IsMoveWithinBar);
    if (!Res.IsInserted)
        Res.Effect &= ~DROPEFFECT_MOVE;
    Res.Tools = Shown ? Shown : &L;
    if (Res.IsInserted && BarsHosts().MainBars) {
        // A designer drag within this process keeps its source list and bar as they are.
        const bool IsOwnDesign = RibbonOptions().RibbonDesignerMode && Block.ThreadId == MainThreadID();
        BarsHosts().MainBars->FreeAllReadedTools_ExcludeW(Res.Tools,
                                                          IsOwnDesign ? ToolDrag().DragSourceTools.get() : nullptr,
                                                          IsOwnDesign ? ToolDrag().DragSourceBarOrderName : QString());
    }
    return Res;
}

bool AddDroppedFiles(TTools &L, const QList<TDroppedItem> &iItems, const TInsertPlace &Place, bool iIsAutoCaptions,
                     const QString &iDirectlyFileName, const TMessageFunc &iMessageFunc,
                     const std::function<bool()> &iIsTargetAlive, TStringArray *iSaveAddedTools)
{
    if (!L.BarHasRoomFor(iItems.size()))
        return false;
    // The host may free the list from any step: the rest is left then.
    TAddToolsProgress Progressing(L);
    const Int64 Count = iItems.size();
    Integer Index = Place.Index;
    for (Int64 I = 0; I < Count && Progressing.Lives(); ++I) {
        // The host hears of every item, a skipped one too.
        const auto Progress = [&] { return Progressing.Percent(Integer((I + 1) * 1000000 / Count)); };
        const TDroppedItem &Item = iItems[qsizetype(I)];
        const QFileInfo Info(Item.Path);
        bool IsFile = true;
        if (!Item.Pidl.isEmpty()) {
            IsFile = !Info.isDir();
        } else if (Info.isFile()) {
            IsFile = true;
        } else if (Info.isDir()) {
            IsFile = false;
        } else {
            const TUserAnswer Answer =
                iMessageFunc ? iMessageFunc(mnFileOrDirNotExist, Item.Path, 0, 0, 0, 0) : uaBreak;
            if (Answer == uaBreak || !Progressing.Lives())
                return false;
            if (Answer == uaSkip) {
                if (!Progress())
                    return false;
                continue;
            }
        }
        if (iIsTargetAlive && !iIsTargetAlive())
            return false;
        TTool *T = L.AddTool_Button_AndSaveW(Index, Place.SubLineTop, Place.SubLineHeight, IsFile, Item.Path,
                                             Item.DisplayName, Item.Pidl, iIsAutoCaptions, iDirectlyFileName);
        if (!T || (iIsTargetAlive && !iIsTargetAlive()))
            return false;
        if (Index >= 0)
            ++Index;
        if (iSaveAddedTools)
            iSaveAddedTools->append(T->D.UniqId);
        if (!Progress())
            return false;
    }
    return Progressing.Lives();
}
