// Where a drop goes on a laid-out list: the laid-out places of the tools, the place beside a tool, the place in the
// free space of a line or a group box, and the marker that shows it.
#include "zorBar_Drop.h"
#include "zorRibbonState.h"

#include <algorithm>
#include <climits>

namespace {

Integer SubLineHeightOf(const TTools &L) { return std::max(L.OneSubLineHeight, 1); }

bool IsMultiSubLine(const TTools &L) { return !L.IsOneSubLineRibbon; }

// The member rows of a group box on a line: the first member sub-line, how many there are and the gap between them.
struct TGroupRows {
    Integer Top = 0;
    Integer Qn = 1;
    Integer Dy = 0;
    TRect Box;
};

TGroupRows GroupRows(const TTools &L, const TTool *G, bool iIsFirst)
{
    TGroupRows R;
    const Integer Line = G->D.LineInd + (iIsFirst ? 0 : 1);
    const Integer H = L.GetLineHeight(Line);
    R.Qn = H / SubLineHeightOf(L) - (IsMultiSubLine(L) ? 1 : 0);
    L.CalcInGroupDYs(G->Index() + 1, Line, H, R.Qn, R.Top, R.Dy);
    R.Qn = std::max(R.Qn, 1);
    R.Box = G->GetRibbonRect_Virt(iIsFirst);
    return R;
}

// The group a tool lies in (a group end's too), nil outside groups.
const TTool *GroupOf(const TTool *T) { return T->D.ToolType == ttGroup ? nullptr : T->D.GrpTool; }

// The marker of the sub-lines (iTop, iCount; 0: down to the bottom) on a line, or in a group box.
void SetMarkerOfSubLines(const TTools &L, Integer iLineInd, const TTool *iGroup, bool iIsFirst, Integer iTop,
                         Integer iCount, TInsertPlace &Place)
{
    const Integer Osh = SubLineHeightOf(L);
    if (iGroup) {
        const TGroupRows R = GroupRows(L, iGroup, iIsFirst);
        Integer Y = R.Box.Top + (iTop - R.Top) * (Osh + R.Dy) + R.Dy + 2;
        if (R.Dy > 0 && iTop >= R.Top + R.Qn - 1)
            Y -= R.Dy;
        const Integer Bottom = R.Box.Bottom - (IsMultiSubLine(L) ? RibbonShared().GroupCapHeight : 0);
        Place.Y = Y;
        Place.H = iCount > 0 ? iCount * (Osh + R.Dy) - R.Dy : Bottom - Y;
    } else {
        Integer LineTop = 0, LineBot = 0;
        L.GetLineMinMaxSubLines(iLineInd, LineTop, LineBot);
        const Integer Y0 = L.GetLineTop(iLineInd);
        Place.Y = Y0 + (iTop - LineTop) * Osh;
        Place.H = iCount > 0 ? iCount * Osh : Y0 + L.GetLineHeight(iLineInd) - Place.Y;
    }
    Place.H = std::max(Place.H, Osh);
}

// The sub-lines a tool takes on its line; a group takes them all.
void ToolSubLines(const TTool *T, Integer &iTop, Integer &iLast)
{
    if (T->D.ToolType == ttGroup) {
        iTop = INT_MIN;
        iLast = INT_MAX;
        return;
    }
    iTop = T->D.SubLineTop;
    iLast = T->D.SubLineCount > 0 ? iTop + T->D.SubLineCount - 1 : INT_MAX;
}

// A tool of the searched range and its box on the searched line.
struct TRangeTool {
    Integer Index;
    const TTool *Tool;
    TRect Box;
};

// The visible tools (no group ends) of a group's members on the line, or of the whole list outside groups, each
// with its box on that line (a group continued from the line above by its second box).
QList<TRangeTool> RangeToolsOnLine(const TTools &L, const TTool *iGroup, Integer iLineInd)
{
    QList<TRangeTool> Res;
    const Integer From = iGroup ? iGroup->Index() + 1 : 0;
    const Integer To = iGroup ? L.DiapasonEnd(iGroup->Index()) : L.Count() - 1;
    for (Integer I = From; I <= To && I < L.Count(); ++I) {
        const TTool *T = L.GetItem(I);
        const TToolData &D = T->D;
        if (D.VisibleType != tvtVisible || D.ToolType == ttGroupEnd)
            continue;
        if (iGroup && D.ToolType == ttGroup)
            break;
        if (!iGroup && GroupOf(T))
            continue; // members lie inside their box
        if (D.LineInd == iLineInd)
            Res.append({I, T, T->GetRibbonRect_Virt(true)});
        else if (!iGroup && D.ToolType == ttGroup && T->IsExistToolControl2() && D.LineInd + 1 == iLineInd)
            Res.append({I, T, T->GetRibbonRect_Virt(false)});
    }
    return Res;
}

// The run of free sub-lines at x around sub: below the tools above it, down to the first tool below it (count 0
// when none is below). iFirst is the range's first sub-line.
void FreeGap(const QList<TRangeTool> &Tools, Integer x, Integer iSub, Integer iFirst, Integer &iTop, Integer &iCount)
{
    iTop = iFirst;
    Integer Below = INT_MAX;
    for (const TRangeTool &R : Tools) {
        if (x < R.Box.Left || x >= R.Box.Right)
            continue;
        Integer Top = 0, Last = 0;
        ToolSubLines(R.Tool, Top, Last);
        if (Last < iSub)
            iTop = std::max(iTop, Last + 1);
        else if (Top > iSub)
            Below = std::min(Below, Top);
    }
    iCount = Below == INT_MAX ? 0 : Below - iTop;
}

// The index behind a tool, behind its whole range for a group.
Integer IndexAfter(const TTools &L, const TTool *T) { return L.DiapasonEnd(T->Index()) + 1; }

} // namespace

void SetX_Y_H_Ind_SubTop_SubHeight_ForInsertPos(const TTools &L, TTool *iTool, bool iIsAfter, bool iIsFindGroupEnd,
                                                bool iIsFirstLine, Integer iSubLineCount_Directly, TInsertPlace &Place)
{
    const TTool *Geo = iTool->D.ToolType == ttGroupEnd && iTool->D.GrpTool ? iTool->D.GrpTool : iTool;
    const TRect R = Geo->GetRibbonRect_Virt(iIsFirstLine);
    Place.Y = R.Top;
    Place.H = R.Height();
    Place.X = iIsAfter ? R.Right : R.Left;
    Place.SubLineTop = iTool->D.SubLineTop;
    Place.SubLineHeight = iTool->D.SubLineCount;
    if (iSubLineCount_Directly >= 0) {
        Place.SubLineHeight = iSubLineCount_Directly;
        const TTool *G = GroupOf(iTool);
        const bool InFirstBox = !G || G->D.LineInd == iTool->D.LineInd;
        SetMarkerOfSubLines(L, iTool->D.LineInd + (iIsFirstLine ? 0 : 1), G, InFirstBox, Place.SubLineTop,
                            iSubLineCount_Directly, Place);
    }
    const Integer Ind = iTool->Index();
    if (!iIsAfter) {
        Place.Index = Ind;
    } else if (iIsFindGroupEnd) {
        Place.Index = L.DiapasonEnd(Ind) + 1;
    } else {
        Place.Index = Ind + 1;
        if (iTool->D.ToolType == ttGroup) {
            // As the group's first member.
            Place.X = R.Left + iTool->D.ControlDX + 3;
            Place.Y += 2;
            Place.H -= 2 + (IsMultiSubLine(L) ? RibbonShared().GroupCapHeight : 0);
            Place.SubLineTop = Place.SubLineHeight = 0;
        }
    }
}

bool FindInsertInArea(const TTools &L, TTool *iGroup, bool iIsFirst, TPoint P, TInsertPlace &Place)
{
    const TRect Margs = L.GetRibMargs();
    const Integer Osh = SubLineHeightOf(L);
    if (L.LineHeights.isEmpty() || L.Count() == 0) {
        if (iGroup)
            return false;
        Place.Index = 0;
        Place.X = Margs.Left;
        Place.Y = Margs.Top;
        Place.H = L.LineHeights.isEmpty() ? Osh : L.LineHeights.first();
        Place.SubLineTop = Place.SubLineHeight = 0;
        return true;
    }

    // 1. The line and the sub-line under the point.
    Integer Line = 0, Sub = 0, First = 0;
    TGroupRows Rows;
    if (iGroup) {
        Line = iGroup->D.LineInd + (iIsFirst ? 0 : 1);
        if (Line < 0 || Line >= L.LineHeights.size())
            return false;
        Rows = GroupRows(L, iGroup, iIsFirst);
        const Integer Dy = P.Y - Rows.Box.Top - Rows.Dy - 2;
        Sub = Dy < 0 ? Rows.Top : Dy / Osh + Rows.Top;
        const Integer Last = Rows.Top + Rows.Qn - 1;
        if (Sub > Last && Sub >= 7)
            return false;
        Sub = std::min(Sub, Last);
        First = Rows.Top;
    } else {
        Line = Integer(L.LineHeights.size()) - 1;
        for (Integer I = 0; I < L.LineHeights.size(); ++I)
            if (P.Y < L.GetLineTop(I) + L.LineHeights[I] + LineGap) {
                Line = I;
                break;
            }
        Integer Bot = 0;
        L.GetLineMinMaxSubLines(Line, First, Bot);
        Sub = std::clamp((P.Y - L.GetLineTop(Line)) / Osh + First, First, Bot);
    }
    const QList<TRangeTool> Tools = RangeToolsOnLine(L, iGroup, Line);
    const TTool *BoxGroup = iGroup;

    // 2. The nearest tool before the point on its sub-line.
    const TRangeTool *Found = nullptr;
    for (const TRangeTool &R : Tools) {
        Integer Top = 0, Last = 0;
        ToolSubLines(R.Tool, Top, Last);
        if (R.Box.Right <= P.X && Top <= Sub && Sub <= Last && (!Found || R.Box.Right >= Found->Box.Right))
            Found = &R;
    }

    if (Found) {
        // 4. Behind it, and behind the tools above the free gap at the point.
        Integer GapTop = 0, GapCount = 0;
        FreeGap(Tools, P.X, Sub, First, GapTop, GapCount);
        Place.Index = IndexAfter(L, Found->Tool);
        for (const TRangeTool &R : Tools) {
            Integer Top = 0, Last = 0;
            ToolSubLines(R.Tool, Top, Last);
            if (R.Box.Left <= P.X && P.X < R.Box.Right && Last < GapTop)
                Place.Index = std::max(Place.Index, IndexAfter(L, R.Tool));
        }
        Place.X = Found->Box.Right;
        Place.SubLineTop = GapTop;
        Place.SubLineHeight = GapCount;
        SetMarkerOfSubLines(L, Line, BoxGroup, iIsFirst, GapTop, GapCount, Place);
        return true;
    }

    // 3. Nothing before the point on its sub-line.
    if (!Tools.isEmpty()) {
        Integer GapTop = 0, GapCount = 0;
        const Integer X = iGroup ? Rows.Box.Left + 3 : Margs.Left;
        FreeGap(Tools, X, Sub, First, GapTop, GapCount);
        Place.Index = Tools.first().Index;
        for (const TRangeTool &R : Tools) {
            Integer Top = 0, Last = 0;
            ToolSubLines(R.Tool, Top, Last);
            if (R.Box.Left <= P.X && Last < Sub && R.Index >= Place.Index)
                Place.Index = IndexAfter(L, R.Tool);
        }
        Place.X = X;
        Place.SubLineTop = GapTop;
        Place.SubLineHeight = GapCount;
        SetMarkerOfSubLines(L, Line, BoxGroup, iIsFirst, GapTop, GapCount, Place);
        return true;
    }
    if (iGroup) {
        // An empty group box: its first member.
        Place.Index = iGroup->Index() + 1;
        Place.X = Rows.Box.Left + 3;
        Place.Y = Rows.Box.Top + 2;
        Place.H = Rows.Box.Height() - 2 - (IsMultiSubLine(L) ? RibbonShared().GroupCapHeight : 2);
        Place.SubLineTop = Place.SubLineHeight = 0;
        return true;
    }
    // An empty line: behind the last tool of the ribbon.
    const TTool *Last = nullptr;
    TRect LastBox;
    for (Integer I = 0; I < L.Count(); ++I) {
        const TTool *T = L.GetItem(I);
        if (T->D.VisibleType != tvtVisible || T->D.ToolType == ttGroupEnd || GroupOf(T))
            continue;
        const TRect Box = T->GetRibbonRect_Virt(true);
        if (!Last || T->D.LineInd > Last->D.LineInd ||
            (T->D.LineInd == Last->D.LineInd &&
             (Box.Right > LastBox.Right || (Box.Right == LastBox.Right && T->D.SubLineTop > Last->D.SubLineTop)))) {
            Last = T;
            LastBox = Box;
        }
    }
    Place.Index = Last ? IndexAfter(L, Last) : L.Count();
    Place.X = Margs.Left;
    Place.SubLineTop = First;
    Place.SubLineHeight = 0;
    SetMarkerOfSubLines(L, Line, nullptr, true, First, 0, Place);
    return true;
}

bool CheckIsDragIntoGroup(const TTools &L, Integer iIndex)
{
    if (iIndex <= 0 || iIndex > L.Count())
        return false;
    const TTool *T = L.GetItem(iIndex - 1);
    return T->D.ToolType == ttGroup || (T->D.GrpTool && T->D.ToolType != ttGroupEnd);
}

bool CalcInsertPlace(const TTools &L, TPoint P, bool iIsAlwaysShowInsert, TWhatNowDrag iWhat, TTool *&iTool,
                     TInsertPlace &Place)
{
    Place = TInsertPlace();
    P.X = std::max(P.X, L.GetRibMargs().Left);
    bool First = true;
    iTool = L.FindToolByRibbonPoint(P, First);
    TTool *T = iTool;
    if (!T) {
        FindInsertInArea(L, nullptr, true, P, Place);
    } else {
        const TRect R = T->GetRibbonRect_Virt(First);
        const bool IsGroup = T->D.ToolType == ttGroup;
        const auto Middle = [&] {
            SetX_Y_H_Ind_SubTop_SubHeight_ForInsertPos(L, T, P.X > R.Left + R.Width() / 2, false, First, -1, Place);
        };
        if (iWhat != wndFiles && !IsGroup) {
            Middle();
        } else if (P.X < R.Left + 2) {
            SetX_Y_H_Ind_SubTop_SubHeight_ForInsertPos(L, T, false, false, true, -1, Place);
        } else if (P.X < R.Right - 2) {
            if (IsGroup) {
                if (!FindInsertInArea(L, T, First, P, Place)) {
                    // The member nearest to the point decides.
                    const Integer Line = T->D.LineInd + (First ? 0 : 1);
                    TTool *Near = nullptr;
                    TRect NearBox;
                    Int64 Best = 0;
                    for (const TRangeTool &M : RangeToolsOnLine(L, T, Line)) {
                        const Int64 Dx = std::max({Int64(M.Box.Left) - P.X, Int64(P.X) - M.Box.Right + 1, Int64(0)});
                        const Int64 Dy = std::max({Int64(M.Box.Top) - P.Y, Int64(P.Y) - M.Box.Bottom + 1, Int64(0)});
                        const Int64 Dist = Dx * Dx + Dy * Dy;
                        if (!Near || Dist < Best) {
                            Near = const_cast<TTool *>(M.Tool);
                            NearBox = M.Box;
                            Best = Dist;
                        }
                    }
                    if (Near)
                        SetX_Y_H_Ind_SubTop_SubHeight_ForInsertPos(L, Near, P.X > NearBox.Left + NearBox.Width() / 2,
                                                                   false, true, -1, Place);
                }
            } else if (iIsAlwaysShowInsert || !IsDropOnToolType(T->D.ToolType)) {
                Middle();
            }
        } else {
            SetX_Y_H_Ind_SubTop_SubHeight_ForInsertPos(L, T, true, true, First, -1, Place);
        }
    }
    if (iWhat == wndTools_WithGroup && CheckIsDragIntoGroup(L, Place.Index))
        Place.Index = -1;
    return Place.Index >= 0;
}
