// The layout of a ribbon's tools: laid out on one endless line (small tools stacked into columns of
// sub-lines, groups boxed around their members), shrunk or widened to the host's width, wrapped onto
// the ribbon's lines with a second box where a group breaks, and given their tops and heights.
#include "zorBar.h"
#include "zorRibbonState.h"
#include "zorToolsHost.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <climits>

namespace {

// Room right of a group's content, and around its caption.
constexpr Integer GroupContentPad = 6;
constexpr Integer GroupCaptionPad = 10;
// Each of a group's small buttons adds this much to the width its caption asks for: a caption text
// of 50 with two small buttons needs 50 + 10 + 2 * 14 = 88.
constexpr Integer GroupSmallButtonWidth = 14;
// Inside a group box the first column starts here.
constexpr Integer GroupFirstColumnX = 3;
// The frame that a second group box adds around its members.
constexpr Integer SecondBoxFrame = 9;
// A line that a group member starts begins this much further left, for its box.
constexpr Integer MemberLineInset = 4;

// The line counts come from a bar's text: a ribbon of more lines would not fit any screen.
constexpr Integer MaxLaidOutLines = 1024;

// Clamps a line count from the bar's settings into 0..1024, so a negative count gives 0 and the
// wrap loop cannot run past 1024 lines.
Integer LineLimit(Integer iCount) { return std::clamp(iCount, 0, MaxLaidOutLines); }

// A range with no tool in it is the first sub-line; iQn above 0 caps it to that many sub-lines.
void FinishRange(Integer &iTop, Integer &iBot, Integer iQn)
{
    if (iBot < iTop) {
        iTop = iBot = 0;
        return;
    }
    if (iQn > 0 && iBot - iTop >= iQn)
        iBot = iTop + iQn - 1;
}

// The places of the tools while the one-line layout is wrapped onto lines. The x of an unplaced tool
// on the one line is read through here: a group that continues on the next line moves every tool
// after it, and since all of those are still unplaced, the move is kept as one offset that a tool
// takes when it is read, instead of being written into every tool at once. The suffix minima of the
// x at the start bound every later x from below, so a scan stops where nothing further can reach the
// line it is looking at.
class TWrapScan {
public:
    // A group is entered in the hash only when the loop reaches it, so a member whose group
    // pointer names a tool not seen earlier in the list gets -1 and is treated as outside any
    // group. Nothing has moved yet at construction, so the X1 calls that build the minima change
    // no tool.
    explicit TWrapScan(TTools &L) : FL(L), FN(L.Count())
    {
        QHash<const TTool *, Integer> Groups;
        FGroupOf.resize(FN);
        FApplied.fill(0, FN);
        for (Integer I = 0; I < FN; ++I) {
            const TTool *T = L.GetItem(I);
            if (T->D.ToolType == ttGroup)
                Groups.insert(T, I);
            FGroupOf[I] = T->D.GrpTool ? Groups.value(T->D.GrpTool, -1) : -1;
        }
        // One slot more than there are tools: FMinFrom[FN] stays INT_MAX and ends every suffix.
        FMinFrom.fill(INT_MAX, FN + 1);
        for (Integer I = FN - 1; I >= 0; --I)
            FMinFrom[I] = std::min(FMinFrom[I + 1], Eligible(I) ? X1(I) : INT_MAX);
    }

    // A visible tool other than a group end that no line holds yet.
    bool Eligible(Integer I) const
    {
        // Visibility and line are read on each call, so placing or temp-hiding a tool makes it
        // ineligible from then on.
        const TToolData &D = FL.GetItem(I)->D;
        return D.VisibleType == tvtVisible && D.ToolType != ttGroupEnd && D.LineInd < 0;
    }
    // FFirst only moves forward; this holds because a tool that has left the eligible set, by
    // being placed or temp-hidden, does not come back to it during one wrap.
    Integer First()
    {
        while (FFirst < FN && !Eligible(FFirst))
            ++FFirst;
        return FFirst;
    }
    // The one-line x of a tool (from LeftOnOneLine).
    Integer X1(Integer I)
    {
        // A member keeps its x relative to its group, so its one-line x is the group's plus its
        // own plus 1: a group at 200 and a member at 3 give 204. Only the group takes pending
        // moves, and its members follow it.
        const Integer G = FGroupOf[I];
        if (G < 0) {
            Sync(I);
            return FL.GetItem(I)->D.LeftOnOneLine;
        }
        Sync(G);
        return FL.GetItem(G)->D.LeftOnOneLine + FL.GetItem(I)->D.LeftOnOneLine + 1;
    }
    // No eligible tool from I on lies at or left of Bound.
    bool Beyond(Integer I, Integer Bound) const
    {
        return FMinFrom[I] == INT_MAX || Int64(FMinFrom[I]) - FMaxMoved > Bound;
    }
    // Every unplaced visible tool outside groups moves left by Gap.
    void MoveUnplaced(Integer Gap)
    {
        // Only the totals are kept; each tool takes its share the next time Sync is called for it.
        // FMaxMoved keeps the largest total reached, which the bound in Beyond needs.
        FMoved += Gap;
        FMaxMoved = std::max(FMaxMoved, FMoved);
    }
    // Takes the pending move: an unplaced visible tool outside groups.
    void Sync(Integer I)
    {
        TToolData &D = FL.GetItem(I)->D;
        // Members are skipped because their x follows their group's; placed and hidden tools keep
        // their positions; a tool already up to date has nothing to take.
        if (FGroupOf[I] >= 0 || D.VisibleType != tvtVisible || D.LineInd >= 0 || FApplied[I] == FMoved)
            return;
        // Example: with 30 moved in total and 10 already taken, the tool's Left and LeftOnOneLine
        // both drop by 20, and it records 30.
        const Integer Delta = Integer(FMoved - FApplied[I]);
        D.Left -= Delta;
        D.LeftOnOneLine -= Delta;
        FApplied[I] = FMoved;
    }
    // The smallest one-line x above Bound among the eligible tools.
    bool SmallestAbove(Integer Bound, Integer &X)
    {
        Integer Best = INT_MAX;
        // The scan ends once no later tool can lie below the best x found so far, since Beyond
        // takes the current Best as its bound.
        for (Integer I = First(); I < FN && !Beyond(I, Best); ++I)
            if (Eligible(I))
                if (const Integer V = X1(I); V > Bound && V < Best)
                    Best = V;
        // With no eligible tool right of Bound, X is left at INT_MAX and the result is false.
        X = Best;
        return Best != INT_MAX;
    }
    // An eligible member of the group at iGroupInd from index iFrom on.
    bool AnyMemberFrom(Integer iGroupInd, Integer iFrom) const
    {
        // Members follow their group in the list, so the scan stops at the first tool that belongs
        // to another group or to none.
        for (Integer I = iFrom; I < FN && FGroupOf[I] == iGroupInd; ++I)
            if (Eligible(I))
                return true;
        return false;
    }
    Integer GroupOf(Integer I) const { return FGroupOf[I]; }

private:
    TTools &FL;
    const Integer FN;
    // For each tool, the index of its group, or -1 outside a group.
    QList<Integer> FGroupOf;
    // For each tool, the move total it has already taken through Sync.
    QList<Int64> FApplied;
    // Suffix minima of the eligible one-line x, FN + 1 long with INT_MAX at the end.
    QList<Integer> FMinFrom;
    // The sum of all gaps passed to MoveUnplaced so far.
    Int64 FMoved = 0;
    Int64 FMaxMoved = 0;
    // Index of the first eligible tool, advanced by First.
    Integer FFirst = 0;
};

} // namespace

void TRibLayout::FreeBackBmp()
{
    delete FBackBmp;
    // Clearing the pointer makes a second call delete null, which does nothing.
    FBackBmp = nullptr;
}

// ---- The ribbon ----

TRibLayout *TTools::Rib() const { return FRibBack && Host ? Host->RibLayout(FRibBack) : nullptr; }

const TRibLayout &TTools::RibFields() const
{
    // One static layout with default fields, built on first use, stands in when the list has no
    // ribbon layout, so callers get a reference in both cases.
    static const TRibLayout Defaults;
    const TRibLayout *R = Rib();
    return R ? *R : Defaults;
}

TRect TTools::GetRibMargs() const { return RibFields().RibMargs; }

// A tool outside any list uses DefRibMargs.
TRect TTool::GetRibMargs() const { return Tools() ? Tools()->GetRibMargs() : DefRibMargs; }

// A member's stored value is relative to its group, so the group's one-line x plus 1 is added: a
// member at 10 in a group at 50 lies at 61.
Integer TTool::GetLeftOnOneLine() const { return D.LeftOnOneLine + (D.GrpTool ? D.GrpTool->D.LeftOnOneLine + 1 : 0); }

// ---- Sub-line ranges ----

bool TTools::ToolSubLineSpan(const TTool *T, Integer iLineInd, Integer iAdd, Integer iQn, bool iIsStart, Integer &iTop,
                             Integer &iLast) const
{
    const TToolData &D = T->D;
    // Tools on another line, hidden tools and group ends have no span, and the caller keeps its
    // range as it was.
    if (D.LineInd != iLineInd || D.VisibleType == tvtHide || D.ToolType == ttGroupEnd)
        return false;
    // iIsStart reads the sub-lines stored with the tool, which SetToolsPlaces copies back before
    // each layout; otherwise it reads the values that FitToolSubLines may have changed.
    iTop = iIsStart ? D.SubLineTop_Start : D.SubLineTop;
    const Integer Count = iIsStart ? D.SubLineCount_Start : D.SubLineCount;
    // A count of 0 or less means the tool reaches the bottom: with iQn given, it spans from its
    // top down to sub-line iQn - 1.
    Integer N = Count <= 0 && iQn > 0 ? iQn - iTop : Count;
    // N becomes the offset of the last sub-line from the top; a group of count 0 in a
    // multi-sub-line ribbon spans two rows.
    if (N > 0)
        --N;
    else if (D.ToolType == ttGroup && !IsOneSubLineRibbon)
        N = 1; // the members' row and the caption band
    // Members get iAdd more, for the caption band under them. Example: a member at top 1 with
    // count 2 and iAdd 1 gives N = 1 and a last sub-line of 1 + 1 + 1 = 3.
    iLast = iTop + N + (D.GrpTool ? iAdd : 0);
    return true;
}

void TTools::SubLineRange(Integer iFromInd, Integer iToInd, Integer iLineInd, Integer iAdd, Integer &iTop,
                          Integer &iBot, Integer iQn, bool iIsStart) const
{
    // The range starts empty, so FinishRange can tell when no tool was counted.
    iTop = INT_MAX;
    iBot = -1;
    const Integer Last = iToInd < 0 ? Count() - 1 : std::min(iToInd, Count() - 1);
    for (Integer I = std::max(iFromInd, 0); I <= Last; ++I) {
        const TTool *T = GetItem(I);
        // A negative iToInd runs towards the list's end but stops at the first group or group end,
        // so a call that starts just after a group takes only that group's members.
        if (iToInd < 0 && (T->D.ToolType == ttGroup || T->D.ToolType == ttGroupEnd))
            break;
        Integer Top, Bot;
        if (ToolSubLineSpan(T, iLineInd, iAdd, iQn, iIsStart, Top, Bot)) {
            iTop = std::min(iTop, Top);
            iBot = std::max(iBot, Bot);
        }
    }
}

void TTools::GetGroupMaxMinSublines(Integer iFromInd, Integer iToInd, Integer iLineInd, Integer iAdd,
                                    Integer &iSubLineTop, Integer &iSubLineBot, Integer iQnSubLines) const
{
    SubLineRange(iFromInd, iToInd, iLineInd, iAdd, iSubLineTop, iSubLineBot, iQnSubLines, false);
    // The range is capped to iQnSubLines sub-lines when that is above 0.
    FinishRange(iSubLineTop, iSubLineBot, iQnSubLines);
}

void TTools::GetGroupMaxMinSublines_Start(Integer iFromInd, Integer iToInd, Integer iLineInd, Integer iAdd,
                                          Integer &iSubLineTop, Integer &iSubLineBot, Integer iQnSubLines) const
{
    SubLineRange(iFromInd, iToInd, iLineInd, iAdd, iSubLineTop, iSubLineBot, iQnSubLines, true);
    // The stored ranges are taken without a cap.
    FinishRange(iSubLineTop, iSubLineBot, 0);
}

Integer TTools::FitLineSubLines(Integer &iTop, Integer iBot) const
{
    const Integer Min = RibFields().Self_RibSubLineMinCount;
    const Integer N = iBot - iTop + 1;
    if (N >= Min)
        return N;
    iTop = std::max(iTop - (Min - N), 0);
    return Min;
}

void TTools::LimitLineRange(Integer &iTop, Integer &iBot) const
{
    const Integer N = FitLineSubLines(iTop, iBot); // may move iTop up
    iBot = iTop + N - 1;
    const Integer Max = RibFields().Self_RibSubLineMaxCount;
    if (iBot - iTop + 1 > Max)
        iBot = iTop + Max - 1;
}

void TTools::GetLineMinMaxSubLines(Integer iLineInd, Integer &iTop, Integer &iBot) const
{
    const Integer Add = IsOneSubLineRibbon ? 0 : 1;
    // During the one-line pass, the whole-list range (line -1) comes from kept values instead of a
    // new scan: tools up to FittedTo count with their fitted sub-lines, the rest with the
    // sub-lines they had when StartPassRange ran. Before any tool is fitted, FittedTo is -1, so
    // the suffix from 0 covers the whole list.
    if (iLineInd == -1 && FPassRange.Active) {
        const Integer Rest = FPassRange.FittedTo + 1;
        iTop = std::min(FPassRange.FittedTop, FPassRange.RestTop[Rest]);
        iBot = std::max(FPassRange.FittedLast, FPassRange.RestLast[Rest]);
    } else {
        // Otherwise the tools of the given line are scanned, with the caption band added to
        // members in a multi-sub-line ribbon.
        SubLineRange(0, Count() - 1, iLineInd, Add, iTop, iBot, 0, false);
    }
    FinishRange(iTop, iBot, 0);
    LimitLineRange(iTop, iBot);
}

QHash<Integer, Integer> TTools::LineSubLineCounts() const
{
    const Integer Add = IsOneSubLineRibbon ? 0 : 1;
    QHash<Integer, std::pair<Integer, Integer>> Ranges;
    // One scan collects each line's range, keyed by its index; a line where no tool has a span
    // gets no entry.
    for (Integer I = 0; I < Count(); ++I) {
        const TTool *T = GetItem(I);
        if (Integer Top, Bot; T->D.LineInd >= 0 && ToolSubLineSpan(T, T->D.LineInd, Add, 0, false, Top, Bot)) {
            auto It = Ranges.find(T->D.LineInd);
            if (It == Ranges.end())
                It = Ranges.insert(T->D.LineInd, {Top, Bot});
            It->first = std::min(It->first, Top);
            It->second = std::max(It->second, Bot);
        }
    }
    QHash<Integer, Integer> Counts;
    for (auto It = Ranges.begin(); It != Ranges.end(); ++It) {
        auto &[Top, Bot] = It.value();
        // Each range is finished and limited the way GetLineMinMaxSubLines does it, then its count
        // is stored.
        FinishRange(Top, Bot, 0);
        LimitLineRange(Top, Bot);
        Counts.insert(It.key(), Bot - Top + 1);
    }
    return Counts;
}

void TTools::GetLineMinMaxSubLines_Start(Integer iLineInd, Integer &iTop, Integer &iBot) const
{
    GetGroupMaxMinSublines_Start(0, Count() - 1, iLineInd, IsOneSubLineRibbon ? 0 : 1, iTop, iBot, 0);
    LimitLineRange(iTop, iBot);
}

Integer TTools::GetAllSublineCount(Integer iFromI) const
{
    const Integer Min = RibFields().Self_RibSubLineMinCount;
    // An index above 0 counts the members of a group from that index on; 0 or below counts the
    // whole list.
    const bool InGroup = iFromI > 0;
    // Inside a group the minimum loses the caption band's row, but stays at least 1.
    Integer Res = InGroup ? std::max(Min - (IsOneSubLineRibbon ? 0 : 1), 1) : Min;
    for (Integer I = std::max(iFromI, 0); I < Count(); ++I) {
        const TToolData &D = GetItem(I)->D;
        // A group's count ends at its group end, or at a group that is not visible.
        if (InGroup && (D.ToolType == ttGroupEnd || (D.ToolType == ttGroup && D.VisibleType != tvtVisible)))
            break;
        if (D.VisibleType != tvtVisible || D.ToolType == ttGroupEnd)
            continue;
        // Counted from outside a group, each member takes the caption band under it as one more
        // row.
        const Integer CaptionBand = D.GrpTool && !IsOneSubLineRibbon && !InGroup ? 1 : 0;
        // The result is the largest bottom plus 1: a member at top 1 with count 2, counted over
        // the whole list, gives 1 + 1 + 1 + 1 = 4.
        Res = std::max(Res, D.SubLineTop + CaptionBand + (D.SubLineCount > 0 ? D.SubLineCount - 1 : 0) + 1);
    }
    return Res;
}

void TTools::StartPassRange()
{
    const Integer Add = IsOneSubLineRibbon ? 0 : 1;
    TPassRange &P = FPassRange;
    // Slot Count() holds the empty range, so a suffix that starts past the last tool adds nothing.
    P.RestTop.fill(INT_MAX, Count() + 1);
    P.RestLast.fill(-1, Count() + 1);
    for (Integer I = Count() - 1; I >= 0; --I) {
        Integer Top = INT_MAX, Last = -1;
        // Line -1 matches each tool not yet on a line; a tool without a span leaves the neutral
        // INT_MAX and -1.
        ToolSubLineSpan(GetItem(I), -1, Add, 0, false, Top, Last);
        P.RestTop[I] = std::min(P.RestTop[I + 1], Top);
        P.RestLast[I] = std::max(P.RestLast[I + 1], Last);
    }
    P.FittedTo = -1;
    P.FittedTop = INT_MAX;
    P.FittedLast = -1;
    // Active stays set until the scope guard in CalcPlacesForOneLineRibbon clears it.
    P.Active = true;
}

void TTools::NoteFitted(Integer iInd)
{
    TPassRange &P = FPassRange;
    Integer Top, Last;
    // Called right after FitToolSubLines, so the fitted values are what is recorded.
    if (ToolSubLineSpan(GetItem(iInd), -1, IsOneSubLineRibbon ? 0 : 1, 0, false, Top, Last)) {
        P.FittedTop = std::min(P.FittedTop, Top);
        P.FittedLast = std::max(P.FittedLast, Last);
    }
    // FittedTo moves on even for a tool without a span, so GetLineMinMaxSubLines reads the rest
    // from the next tool.
    P.FittedTo = iInd;
}

// ---- The one-line layout ----

void TTools::SetGroupPointers()
{
    // Each tool after a group, up to and including its group end, points to that group; a group
    // points to none, and tools before any group or after an end get null.
    TTool *Cur = nullptr;
    for (Integer I = 0; I < Count(); ++I) {
        TToolData &D = GetItem(I)->D;
        if (D.ToolType == ttGroup) {
            D.GrpTool = nullptr;
            Cur = GetItem(I);
            continue;
        }
        D.GrpTool = Cur;
        if (D.ToolType == ttGroupEnd) {
            // A group end takes its group's visibility, so hiding a group hides its end as well.
            if (Cur)
                D.VisibleType = Cur->D.VisibleType;
            Cur = nullptr;
        }
    }
}

void TTools::FitToolSubLines(TTool *T)
{
    TToolData &D = T->D;
    // Groups and group ends span the line's full height.
    if (D.ToolType == ttGroup || D.ToolType == ttGroupEnd) {
        D.SubLineTop = D.SubLineCount = 0;
        return;
    }
    TOneLinePass &P = Pass;
    const Integer Max = RibFields().Self_RibSubLineMaxCount;
    // A group's caption band takes the bottom sub-line from its members.
    const Integer G = D.GrpTool && !IsOneSubLineRibbon ? 1 : 0;
    // Negative stored values are treated as 0.
    D.SubLineTop = std::max(D.SubLineTop, 0);
    D.SubLineCount = std::max(D.SubLineCount, 0);
    // A tool whose top, with the band, lies at or below the maximum is restacked at StackCarry,
    // the next free sub-line of the current stack; a tool that keeps its top and fills to the
    // bottom ends the stack.
    const bool Moved = D.SubLineTop + G >= Max;
    if (Moved)
        D.SubLineTop = std::max(P.StackCarry, 0); // tools moved up stack under each other
    else if (D.SubLineCount <= 0)
        P.StackCarry = 0;
    // A tool that would reach past the maximum is made to fill to the bottom instead.
    if (D.SubLineTop + D.SubLineCount + G > Max)
        D.SubLineCount = 0;
    if (Moved) {
        // Example with a maximum of 3, inside a group: a moved tool of count 1 goes to top 0 and
        // leaves a carry of 1; the next goes to top 1, and since 1 + 2 + 1 > 3 the carry falls
        // back to 0.
        P.StackCarry = D.SubLineCount > 0 ? D.SubLineTop + D.SubLineCount : 0;
        if (G + P.StackCarry + 1 > Max)
            P.StackCarry = 0;
    }
}

void TTools::ResetSubLineColumns(Integer iStartX)
{
    // CurAddedSubLine goes back to 0, so the next tool is not taken to open a new column.
    Pass.SubLineColumns.clear();
    FState.CurAddedSubLine = 0;
    Pass.OneLineStartX = iStartX;
}

void TTools::CalcToolPlaceForOneLineRibbon(TTool *iToolThis)
{
    TToolData &D = iToolThis->D;
    TOneLinePass &P = Pass;
    // Cols[J] is the first free x on sub-line J.
    QList<Integer> &Cols = P.SubLineColumns;
    const Integer L = Integer(Cols.size());
    // A tool of count 0 reaches down over every row kept so far, and over at least its own top.
    const Integer Bottom = D.SubLineCount > 0 ? D.SubLineTop + D.SubLineCount - 1 : std::max(D.SubLineTop, L - 1);
    if (Bottom >= L)
        Cols.resize(Bottom + 1, P.OneLineStartX);
    Integer X = P.OneLineStartX;
    // The tool goes right of everything on the rows it covers.
    for (Integer J = std::max(D.SubLineTop, 0); J <= Bottom; ++J)
        X = std::max(X, Cols[J]);
    D.Left = X;
    const Integer Right = X + D.Width;
    // Rows above the tool are closed up to its right edge, so nothing placed later above it can
    // sit left of it.
    for (Integer J = 0; J < D.SubLineTop && J < Integer(Cols.size()); ++J)
        Cols[J] = std::max(Cols[J], Right);
    // Example from start x 10: A at top 0 with width 40 sets row 0 to 50; B at top 1 with width 30
    // goes under A at 10 and sets row 1 to 40; C at top 0 is higher than B, so it goes to 50, the
    // start becomes 50, and row 1 is moved to 50 as well.
    if (D.SubLineTop < FState.CurAddedSubLine) {
        // A new column above the previous tool: what comes below starts here.
        P.OneLineStartX = X;
        for (Integer J = Bottom + 1; J < Integer(Cols.size()); ++J)
            Cols[J] = X;
    }
    for (Integer J = std::max(D.SubLineTop, 0); J <= Bottom; ++J)
        Cols[J] = Right;
    // A tool of count 0 takes the whole height, so the next tool starts after it.
    if (D.SubLineCount <= 0)
        P.OneLineStartX = Right;
    if (D.ToolType == ttGroup)
        ResetSubLineColumns(GroupFirstColumnX); // the members are placed inside the box
    else
        FState.CurAddedSubLine = D.SubLineTop;
}

void TTools::CalcGroupWidth(TTool *iGroup, bool iIsWithCaption) { CalcGroupWidthAt(iGroup->Index(), iIsWithCaption); }

void TTools::CalcGroupWidthAt(Integer iGroupInd, bool iIsWithCaption)
{
    TTool *G = GetItem(iGroupInd);
    Integer W = 0;
    // The members' x are relative to the box, since the columns restarted at GroupFirstColumnX for
    // them; the scan stops at the next group or group end.
    for (Integer I = iGroupInd + 1; I < Count(); ++I) {
        const TToolData &D = GetItem(I)->D;
        if (D.ToolType == ttGroup || D.ToolType == ttGroupEnd)
            break;
        if (D.VisibleType == tvtVisible)
            W = std::max(W, D.Left + D.Width);
    }
    // Example: members reaching 120 give 126 before the caption is considered.
    W = std::max(W + GroupContentPad, MinToolWidth(ttGroup));
    if (iIsWithCaption && !IsOneSubLineRibbon) {
        const Integer C = G->GetCaptionTextWidth(G->D.ToolCaptionW) + GroupCaptionPad +
                          GroupSmallButtonWidth * Integer(G->D.SmallButtons.size());
        // The room a caption adds beyond the members is summed in CaptionSlack, which
        // ShrinkToolsToWidth wins back by recomputing the width without the caption: a caption
        // needing 174 against 126 adds 48.
        if (C > W) {
            Pass.CaptionSlack += C - W;
            W = C;
        }
    }
    G->D.Width = W;
    // Tools after the box start at its right edge.
    ResetSubLineColumns(G->D.Left + W);
}

bool TTools::CalcPlacesForOneLineRibbon(bool iIsOneLine_ShrinkPanel, bool iIsExpandToFullWidth)
{
    // The limit is asked for, and the result fitted, only when shrinking or widening is on.
    const bool IsFit = iIsOneLine_ShrinkPanel || iIsExpandToFullWidth;
    // Asked before the pass, which the host's freeing the list must not meet half done.
    Integer Limit = 0;
    // A false result from CallHost ends the layout with false before any tool is touched.
    if (IsFit && Host && !CallHost([&] { Limit = Host->GetToolsFitLimitWidth(); }))
        return false;
    const TRibLayout &R = RibFields();
    TOneLinePass &P = Pass;
    P = TOneLinePass();
    P.OneLineStartX = R.RibMargs.Left;
    FState.CurAddedSubLine = 0;
    IsOneSubLineRibbon = R.Self_RibSubLineMaxCount == 1;
    // Group pointers come first because FitToolSubLines and the placing read them; the pass range
    // needs the stored sub-lines before any of them is fitted.
    SetGroupPointers();
    StartPassRange();
    // The guard ends the pass range and drops the columns on every return, including after the
    // shrink and widen calls below.
    const auto EndPass = qScopeGuard([this] {
        FPassRange.Active = false;
        Pass.SubLineColumns.clear();
    });

    Integer MaxRight = 0;
    bool AnyAuto = false;
    Integer Top = -1, Bot = -1; // the line's sub-lines, taken on first need
    Integer LastGroupInd = -1;
    const auto IsOpenVisible = [&P] { return P.OpenGroup && P.OpenGroup->D.VisibleType == tvtVisible; };
    // Closing a group ends its stack of moved tools, sets its width with the caption and counts
    // its right edge.
    const auto CloseGroup = [&] {
        P.StackCarry = 0;
        CalcGroupWidthAt(P.OpenGroupInd, true);
        if (IsFit)
            MaxRight = std::max(MaxRight, P.OpenGroup->D.Left + P.OpenGroup->D.Width);
    };

    for (Integer I = 0; I < Count(); ++I) {
        TTool *T = GetItem(I);
        TToolData &D = T->D;
        // A group end takes the open group's visibility and closes the group if it is visible; an
        // end with no open group is skipped.
        if (D.ToolType == ttGroupEnd) {
            if (P.OpenGroup) {
                D.VisibleType = P.OpenGroup->D.VisibleType;
                if (IsOpenVisible())
                    CloseGroup();
                P.OpenGroup = nullptr;
                P.OpenGroupInd = -1;
            }
            continue;
        }
        if (D.ToolType == ttGroup) {
            // A group met while another is still open closes that one first.
            if (IsOpenVisible())
                CloseGroup();
            P.OpenGroup = T;
            P.OpenGroupInd = LastGroupInd = I;
        } else {
            // Other tools reopen the group they belong to, so OpenGroup follows the list; the
            // index is that of the last group seen.
            P.OpenGroup = D.GrpTool;
            P.OpenGroupInd = D.GrpTool ? LastGroupInd : -1;
        }
        // Every tool, hidden or not, is fitted and recorded, so FittedTo keeps pace with the loop
        // index.
        FitToolSubLines(T);
        NoteFitted(I);
        // A tool not set to tvtHide is made visible again, which undoes a temp-hide from an
        // earlier layout; only the tool named by HiddenTool_UniqId is temp-hidden, and it is not
        // placed.
        if (D.VisibleType != tvtHide) {
            D.Width = std::max(D.Width, MinToolWidth(D.ToolType));
            D.VisibleType = tvtVisible;
            if (!HiddenTool_UniqId.isEmpty() && HiddenTool_UniqId == D.UniqId) {
                D.VisibleType = tvtTempHide;
            } else {
                if (D.IsAutoWidth) {
                    // Auto-width groups do not count, as neither the scaling nor the widening
                    // below changes a group's width.
                    T->CalcToolWidth(Top, Bot);
                    if (D.ToolType != ttGroup)
                        AnyAuto = true;
                } else if (D.ToolType == ttButton) {
                    T->CalcButtonWidth(Top, Bot, false); // fits the icon into the stored width
                }
                // Width2 is cleared because PlaceOnOneLine and FinishFitToWidth use it as the
                // width to undo to.
                D.Width2 = 0;
                D.Width = std::max(D.Width, MinToolWidth(D.ToolType));
                CalcToolPlaceForOneLineRibbon(T);
            }
        }
        // A group's edge counted here is its width before closing; CloseGroup counts the final
        // one.
        if (D.VisibleType == tvtVisible && IsFit)
            MaxRight = std::max(MaxRight, D.Left + D.Width);
    }
    // A group with no end is closed after the last tool.
    if (IsOpenVisible())
        CloseGroup();

    if (!IsFit || !Host)
        return true;
    // Widening needs an auto-width tool that can grow; shrinking needs one that can be scaled, or
    // caption room to give back.
    if (MaxRight < Limit && iIsExpandToFullWidth && AnyAuto)
        ExpandToolsToWidth(MaxRight, Limit);
    else if (MaxRight > Limit && iIsOneLine_ShrinkPanel && (AnyAuto || P.CaptionSlack > 0))
        ShrinkToolsToWidth(MaxRight, Limit);
    return true;
}

// ---- Shrinking and widening ----

Integer TTools::PlaceOnOneLine(bool iIsScale, Integer iNowWidth, Integer iLimitWidth)
{
    TOneLinePass &P = Pass;
    // The columns start over from the left margin; sub-lines are not fitted again, and visibility
    // stays as the first pass left it.
    P.OpenGroup = nullptr;
    P.OpenGroupInd = -1;
    P.SubLineColumns.clear();
    P.OneLineStartX = RibFields().RibMargs.Left;
    FState.CurAddedSubLine = 0;
    Integer MaxRight = 0;
    const auto CloseGroup = [&] {
        // Only a visible open group gets a new width, computed without its caption.
        if (!P.OpenGroup || P.OpenGroup->D.VisibleType != tvtVisible)
            return;
        CalcGroupWidthAt(P.OpenGroupInd, false);
        MaxRight = std::max(MaxRight, P.OpenGroup->D.Left + P.OpenGroup->D.Width);
    };
    for (Integer I = 0; I < Count(); ++I) {
        TTool *T = GetItem(I);
        TToolData &D = T->D;
        if (D.ToolType == ttGroupEnd) {
            CloseGroup();
            P.OpenGroup = nullptr;
            continue;
        }
        if (D.ToolType == ttGroup) {
            CloseGroup();
            P.OpenGroup = T;
            P.OpenGroupInd = I;
        }
        if (D.VisibleType != tvtVisible)
            continue;
        D.LeftOnOneLine = D.Left; // the undo value should the pass gain nothing
        if (iIsScale && D.IsAutoWidth && D.ToolType != ttGroup) {
            D.Width2 = D.Width;
            // Example: a width of 100 with 1200 used and 900 allowed becomes 900 * 100 / 1200 =
            // 75, the product taken in 64 bits. Groups are left out, since CloseGroup sets their
            // width from their members.
            D.Width = Integer(Int64(iLimitWidth) * D.Width / iNowWidth);
        }
        D.Width = std::max(D.Width, MinToolWidth(D.ToolType));
        CalcToolPlaceForOneLineRibbon(T);
        MaxRight = std::max(MaxRight, D.Left + D.Width);
    }
    // A group with no end is closed after the last tool.
    CloseGroup();
    return MaxRight;
}

void TTools::FinishFitToWidth(bool iIsUndoLastPass)
{
    // Undo puts each visible tool back at the x and width it had before the last pass.
    if (iIsUndoLastPass)
        for (Integer I = 0; I < Count(); ++I) {
            TToolData &D = GetItem(I)->D;
            if (D.VisibleType != tvtVisible)
                continue;
            D.Left = D.LeftOnOneLine;
            if (D.Width2 > 0)
                D.Width = D.Width2;
        }
    Integer Top, Bot;
    // With the tools final, buttons fit their icons to the sub-line range of the whole one line;
    // Width2 is cleared on every tool, so no undo value reaches the wrapping.
    GetLineMinMaxSubLines(-1, Top, Bot);
    for (Integer I = 0; I < Count(); ++I) {
        TTool *T = GetItem(I);
        T->D.Width2 = 0;
        if (T->D.ToolType == ttButton)
            T->CalcButtonWidth(Top, Bot, true);
    }
    Pass.SubLineColumns.clear();
}

void TTools::ShrinkToolsToWidth(Integer iNowWidth, Integer iLimitWidth)
{
    TOneLinePass &P = Pass;
    if (P.CaptionSlack >= 0) {
        // Group captions give their room back first. A tool after a group moves left by what the
        // groups before it gave; the moves are summed up on the way instead of made group by group.
        Integer Moved = 0;
        Integer I = 0;
        bool IsDone = false;
        for (bool IsStageOver = false; I < Count() && !IsStageOver;) {
            TToolData &D = GetItem(I)->D;
            // Tools outside groups, the groups themselves included, take the sum of the gains so
            // far; members keep their relative x.
            if (!D.GrpTool)
                D.Left -= Moved;
            if (D.ToolType != ttGroup || D.VisibleType != tvtVisible) {
                ++I;
                continue;
            }
            const Integer Old = D.Width;
            // Example: a group of 174 recomputed to 126 gains 48, which shortens the used width
            // and moves every later tool outside groups 48 to the left.
            CalcGroupWidthAt(I, false);
            const Integer Gain = Old - D.Width;
            P.CaptionSlack -= Gain;
            iNowWidth -= Gain;
            Moved += Gain;
            I = DiapasonEnd(I) + 1;
            IsDone = iNowWidth <= iLimitWidth;
            // The stage ends once the tools fit or the summed caption slack is used up.
            IsStageOver = IsDone || P.CaptionSlack < 1;
        }
        // The tools after the point where the stage ended still take the full move.
        for (; I < Count(); ++I)
            if (TToolData &D = GetItem(I)->D; !D.GrpTool)
                D.Left -= Moved;
        if (IsDone)
            return;
    }
    // A used width of at least 1 is needed as the divisor of the scaling.
    if (iNowWidth <= iLimitWidth || iNowWidth < 1)
        return;
    Integer MaxRight;
    // Each pass scales by what is still too wide and repeats while a pass gains without fitting:
    // 1200 into 900 may give 950, and the next pass starts from 950; a pass that gains nothing
    // ends the loop.
    for (;;) {
        MaxRight = PlaceOnOneLine(true, iNowWidth, iLimitWidth);
        if (MaxRight <= iLimitWidth || MaxRight >= iNowWidth)
            break;
        iNowWidth = MaxRight;
    }
    // A final pass that gained nothing is undone.
    FinishFitToWidth(MaxRight >= iNowWidth);
}

void TTools::ExpandToolsToWidth(Integer iNowWidth, Integer iLimitWidth)
{
    if (iNowWidth < 1)
        return;
    Integer Now2 = 0;
    for (;;) {
        for (Integer I = 0; I < Count(); ++I) {
            TToolData &D = GetItem(I)->D;
            // Only visible auto-width buttons grow; each is scaled by the limit over the used
            // width, but kept at least at the button minimum: 60 of 600 into 900 gives 90.
            if (D.VisibleType != tvtVisible || !D.IsAutoWidth || D.ToolType != ttButton)
                continue;
            D.Width2 = D.Width;
            D.Width = std::max(Integer(Int64(iLimitWidth) * D.Width / iNowWidth), MinToolWidth(ttButton));
        }
        // The widths are already scaled, so the placing runs without scaling.
        Now2 = PlaceOnOneLine(false, iNowWidth, iLimitWidth);
        // The loop repeats while a pass widens but stays below the limit; a pass that does not
        // widen ends it and is undone.
        if (Now2 >= iLimitWidth || iNowWidth >= Now2)
            break;
        iNowWidth = Now2;
    }
    FinishFitToWidth(iNowWidth >= Now2);
}

// ---- Wrapping ----

Integer TTools::CalcAndSetLineInds_AndX_CreateSecondGroupBox(bool &iIsExistNotHit)
{
    const TRibLayout &R = RibFields();
    const Integer N = Count();
    // Avail is the room between the margins on each line.
    const Integer Avail = R.Width - R.RibMargs.Left - R.RibMargs.Right;
    const Integer LineMax = LineLimit(R.Self_RibLineMaxCount);
    for (Integer I = 0; I < N; ++I) {
        TToolData &D = GetItem(I)->D;
        if (D.ToolType == ttGroup)
            D.IsAllInclude = true;
        // The current x and width are saved as the one-line values that TWrapScan and
        // GetLeftOnOneLine read, so the scan must be built after this loop.
        D.LeftOnOneLine = D.Left;
        D.WidthOnOneLine = D.Width;
    }
    iIsExistNotHit = false;
    TWrapScan W(*this);
    if (W.First() >= N)
        return 1; // nothing to show (no tools, or all hidden by the user): one empty line, nothing left out
    // The first line ends at the right margin and needs no shift.
    Integer LineEnd = R.Width - R.RibMargs.Right;
    Integer Shift = 0;
    Integer LineStart = R.RibMargs.Left;
    Integer Lines = 1;
    Integer I = 0;
    QList<Integer> SecondBox; // the members that a group carried onto line I
    while (I + 1 <= LineMax) {
        Lines = I + 1;
        TTool *G = nullptr;
        Integer GInd = -1;
        // MemberFits and MemberOutside tell whether G has members before and past the end;
        // Continues marks G as split over two lines; EndTouched marks a tool right at the end or a
        // cut, and then the end is not widened.
        bool MemberFits = false, MemberOutside = false, Continues = false, EndTouched = false;
        Integer Cut = LineEnd;

        // What reaches the line end: a group that crosses it, and whether its members lie on both sides.
        for (Integer J = W.First(); J < N; ++J) {
            TTool *T = GetItem(J);
            const TToolData &D = T->D;
            // Once a crossing group is found, the scan ends with its members.
            if (G && J > GInd && D.ToolType == ttGroupEnd)
                break;
            if (!W.Eligible(J))
                continue;
            // When nothing later can reach the line end, members of G further on may still lie
            // past it, so they are looked for directly.
            if (W.Beyond(J, LineEnd)) {
                if (G && !MemberOutside)
                    MemberOutside = W.AnyMemberFrom(GInd, J);
                break;
            }
            const Integer X = W.X1(J);
            const bool OfG = G && D.GrpTool == G;
            // Tools at or past the end stay for later lines.
            if (X >= LineEnd) {
                EndTouched = EndTouched || X == LineEnd;
                MemberOutside = MemberOutside || OfG;
            } else if (X + D.Width <= LineEnd || (X <= LineStart && D.ToolType != ttGroup)) {
                MemberFits = MemberFits || OfG;
            } else if (D.ToolType == ttGroup) {
                // Example, if the group minimum were 40: a group at 790 on a line ending at 800
                // moves down whole, while one at 700 becomes G, the group that crosses the end.
                if (X + MinToolWidth(ttGroup) > LineEnd && X > LineStart) {
                    Cut = X; // too little of the group fits: it starts the next line
                    break;
                }
                G = T;
                GInd = J;
            } else if (D.GrpTool && W.GroupOf(J) >= 0 && W.X1(W.GroupOf(J)) <= LineStart &&
                       D.Left <= GroupFirstColumnX) {
                MemberFits = true; // the first column of a group that starts the line
            } else {
                // Any other tool that crosses the end moves down, and the line is cut at the
                // leftmost such x.
                Cut = std::min(Cut, X);
                MemberOutside = MemberOutside || OfG;
            }
        }
        // A cut counts as touching the end.
        EndTouched = EndTouched || Cut != LineEnd;
        if (G) {
            // Members on both sides split the group, and a second box carries the rest onto the
            // next line.
            if (MemberFits && MemberOutside) {
                Continues = true;
            } else if (!MemberOutside) {
                G->D.Width = LineEnd - W.X1(GInd); // the box is cut at the line end
                G = nullptr;
            }
        }
        // A group whose members all lie past the end moves down whole, unless it starts the line.
        if (G && !Continues && W.X1(GInd) <= LineStart) {
            G = nullptr; // a group at the start of a line cannot move down
            Cut = LineEnd;
        }
        // A split group on the last allowed line leaves members with no line for them.
        if (Continues && I + 2 > LineMax)
            iIsExistNotHit = true;
        Integer GrpShift = 0;
        if (G && !Continues) {
            // The group, and everything from it on, goes to the next line.
            LineEnd = W.X1(GInd); // the group moves to the next line
        } else {
            LineEnd = Cut;
            if (Continues) {
                // With no cut and no tool right at the end, the end is widened to the next x
                // beyond it; no tool lies in between, so the same tools are placed.
                if (Integer Next; !EndTouched && W.SmallestAbove(LineEnd, Next))
                    LineEnd = Next;
                // Example: a group at 500 and a line end of 800 give a shift of 296, so a member
                // at one-line x 800, stored as 299 in its group, moves to 3, the first column of
                // the second box.
                GrpShift = LineEnd - W.X1(GInd) - MemberLineInset;
            }
        }
        if (!Continues)
            G = nullptr;

        bool IsAnyPlaced = false;
        // Placed tools outside groups are shifted by the line's start; members keep their x
        // relative to their group.
        for (Integer J = W.First(); J < N && !W.Beyond(J, LineEnd - 1); ++J) {
            if (!W.Eligible(J) || W.X1(J) >= LineEnd)
                continue;
            TToolData &D = GetItem(J)->D;
            D.LineInd = I;
            if (!D.GrpTool)
                D.Left -= Shift;
            IsAnyPlaced = true;
        }
        if (!IsAnyPlaced && SecondBox.isEmpty()) {
            // Nothing fits even at the start of the line: every further line would stay as empty.
            Lines = std::max(I, 1);
            break;
        }
        ++I;

        // The members of a group that continues go into its second box on the new line.
        SecondBox.clear();
        if (G) {
            Integer MinOne = INT_MAX, FirstLeft = 0, MaxR = 0;
            for (Integer J = GInd + 1; J < N; ++J) {
                TToolData &D = GetItem(J)->D;
                if (D.ToolType == ttGroup || D.ToolType == ttGroupEnd)
                    break;
                // Only the members that this line did not take go into the second box.
                if (D.VisibleType != tvtVisible || D.LineInd >= 0)
                    continue;
                D.LineInd = I;
                D.Left -= GrpShift;
                const Integer Right = D.Left + D.Width;
                // A member too wide for the line is temp-hidden, and the group is marked as not
                // showing all its members.
                if (Right > Avail - 3) {
                    D.VisibleType = tvtTempHide;
                    G->D.IsAllInclude = false;
                    iIsExistNotHit = true; // reachable through the not-fitting-tools button only
                    continue;
                }
                // A member carried down counts the next line as used.
                Lines = I + 1;
                // The member with the smallest one-line x gives the second box its left side.
                if (D.LeftOnOneLine < MinOne) {
                    MinOne = D.LeftOnOneLine;
                    FirstLeft = D.Left;
                }
                MaxR = std::max(MaxR, Right);
                SecondBox.append(J);
            }
            const Integer OneLineWidth = G->D.Width;
            G->D.Width = Avail + R.RibMargs.Left - G->D.Left; // the first box runs to the line's end
            if (!SecondBox.isEmpty()) {
                // The second box spans its members from the first one's x, plus the frame, and is
                // at most one full line wide.
                G->D.Width2 = std::min(MaxR - FirstLeft + SecondBoxFrame, Avail);
                // Unplaced tools after the group move left by the one-line box's width from its
                // first carried member on, plus 3, less the second box: a width of 600, a first
                // carried member at 299 and a second box of 250 give 54.
                W.MoveUnplaced(OneLineWidth - MinOne + 3 - G->D.Width2);
            }
        }

        // Where the next line starts.
        Integer Best = INT_MAX;
        bool IsBestMember = false;
        // The next line begins at the smallest one-line x among the carried members and the tools
        // still unplaced.
        for (const Integer J : SecondBox)
            if (const Integer X = GetItem(J)->GetLeftOnOneLine(); X < Best) {
                Best = X;
                IsBestMember = true;
            }
        for (Integer J = W.First(); J < N && !W.Beyond(J, Best - 1); ++J)
            if (W.Eligible(J))
                if (const Integer X = W.X1(J); X < Best) {
                    Best = X;
                    IsBestMember = GetItem(J)->D.GrpTool != nullptr;
                }
        // With no tool left, the lines used so far are the result.
        if (Best == INT_MAX)
            return Lines;
        LineStart = Best;
        Shift = LineStart - R.RibMargs.Left;
        LineEnd = LineStart + Avail;
        // A line that begins with a member is shifted 4 less and ends 4 sooner, leaving room for
        // its box.
        if (IsBestMember) {
            Shift -= MemberLineInset;
            LineEnd -= MemberLineInset;
        }
    }
    // Reached when the line maximum ends the loop: each visible tool still without a line takes
    // its pending move and is temp-hidden, and the flag reports tools not shown.
    for (Integer J = 0; J < N; ++J) {
        TToolData &D = GetItem(J)->D;
        if (D.VisibleType == tvtVisible && D.LineInd < 0) {
            W.Sync(J);
            D.VisibleType = tvtTempHide;
        }
    }
    iIsExistNotHit = true;
    return Lines;
}

// ---- Heights and tops ----

void TTools::CalcInGroupDYs(Integer iFromInd, Integer iLineInd, Integer iLineHeight, Integer &qnSubLines_InGrp,
                            Integer &iSubLineGrpTop, Integer &dyInGrp) const
{
    Integer Bot;
    // Takes the rows of the group's members on this line, from iFromInd to the next group or end,
    // capped to the rows the caller passes in; that count is then replaced by the real one.
    GetGroupMaxMinSublines(iFromInd, -1, iLineInd, 0, iSubLineGrpTop, Bot, qnSubLines_InGrp);
    qnSubLines_InGrp = Bot - iSubLineGrpTop + 1;
    // In a multi-sub-line ribbon, the height left after the caption and the rows is shared as
    // equal gaps above, between and below the rows: a line of 66, a caption of 20, rows of 20 and
    // 2 rows give (66 - 20 - 40) / 3 = 2. A one-sub-line ribbon uses -2.
    dyInGrp = IsOneSubLineRibbon ? -2
                                 : (iLineHeight - RibbonShared().GroupCapHeight - qnSubLines_InGrp * OneSubLineHeight) /
                                       (qnSubLines_InGrp + 1);
}

bool TTools::CalcAndSetToolsHeight_Y_AndLineHeights(Integer iLineCount)
{
    const Integer Lines = std::max(iLineCount, 0);
    const Integer Add = IsOneSubLineRibbon ? 0 : 1;
    const Integer N = Count();
    // The members of a group end above its caption band: its height is needed now, even for a list that
    // got its ribbon after it was made.
    if (RibbonShared().GroupCapHeight <= 0 && !IsOneSubLineRibbon && FRibBack && Host &&
        !CallHost([this] { Host->CalcGroupCapHeight(FRibBack); }))
        return false;
    // The sub-line range and the visible tools of every line, in one scan.
    QList<Integer> Tops(Lines, INT_MAX), Bots(Lines, -1);
    QList<QList<Integer>> OnLine(Lines);
    QHash<const TTool *, Integer> GroupIndex;
    // One scan gathers each line's sub-line range, the visible tools of each line in list order,
    // and the index of each group.
    for (Integer I = 0; I < N; ++I) {
        const TTool *T = GetItem(I);
        if (T->D.ToolType == ttGroup)
            GroupIndex.insert(T, I);
        const Integer L = T->D.LineInd;
        // Tools not on a line, or on a line past the count, are left as they are.
        if (L < 0 || L >= Lines)
            continue;
        if (Integer Top, Bot; ToolSubLineSpan(T, L, Add, 0, false, Top, Bot)) {
            Tops[L] = std::min(Tops[L], Top);
            Bots[L] = std::max(Bots[L], Bot);
        }
        if (T->D.VisibleType == tvtVisible)
            OnLine[L].append(I);
    }
    QList<TLineDesc> Desc(Lines);
    LineHeights.resize(Lines);
    for (Integer L = 0; L < Lines; ++L) {
        FinishRange(Tops[L], Bots[L], 0);
        Desc[L].Top = Tops[L];
        // Each line is raised to the minimum count but not capped to the maximum; its height is
        // its rows times OneSubLineHeight.
        Desc[L].SubCount = FitLineSubLines(Desc[L].Top, Bots[L]);
        LineHeights[L] = Desc[L].SubCount * OneSubLineHeight;
    }

    // The sub-line rows of a group box: its first box, and its second one on the next line.
    struct TBoxRows {
        // The rows in the box, its first sub-line and the gap between rows, as CalcInGroupDYs sets
        // them.
        Integer Qn = 0;
        Integer GrpTop = 0;
        Integer Dy = 0;
    };
    QHash<Integer, TBoxRows> FirstBox, SecondBox;
    Integer Y = RibFields().RibMargs.Top;
    // Tools are taken in list order on each line, so a group's boxes are set before its members
    // read them; a member on a later line than its group reads the second box.
    for (Integer L = 0; L < Lines; ++L) {
        const Integer H = LineHeights[L];
        for (const Integer I : OnLine[L]) {
            TToolData &D = GetItem(I)->D;
            if (D.GrpTool) {
                const Integer G = GroupIndex.value(D.GrpTool, -1);
                const TBoxRows Box = D.GrpTool->D.LineInd < L ? SecondBox.value(G) : FirstBox.value(G);
                D.ToolTop = (D.SubLineTop - Box.GrpTop) * (OneSubLineHeight + Box.Dy) + Box.Dy + 2;
                // A member of count 0 reaches the last row of its box.
                const Integer Cnt = D.SubLineCount > 0 ? D.SubLineCount : Box.GrpTop + Box.Qn - D.SubLineTop;
                D.Height = Cnt * (OneSubLineHeight + Box.Dy) - Box.Dy;
                continue;
            }
            // Tools outside groups are placed down from the line's top Y, by their row within the
            // line's range.
            D.ToolTop = Y + (D.SubLineTop - Desc[L].Top) * OneSubLineHeight;
            if (D.ToolType != ttGroup) {
                // A tool of count 0 fills to the line's last row.
                const Integer Cnt = D.SubLineCount > 0 ? D.SubLineCount : Desc[L].SubCount + Desc[L].Top - D.SubLineTop;
                D.Height = Cnt * OneSubLineHeight;
                continue;
            }
            // A group box is as high as its line, one more in a one-sub-line ribbon; its members
            // get the line's rows less the caption band.
            D.Height = H + (IsOneSubLineRibbon ? 1 : 0);
            TBoxRows &First = FirstBox[I];
            First.Qn = Desc[L].SubCount - Add;
            CalcInGroupDYs(I + 1, L, H, First.Qn, First.GrpTop, First.Dy);
            // A group with a second box also sets the rows for its members on the next line.
            if (D.Width2 > 0 && L + 1 < Lines) {
                TBoxRows &Second = SecondBox[I];
                Second.Qn = Desc[L + 1].SubCount - Add;
                CalcInGroupDYs(I + 1, L + 1, LineHeights[L + 1], Second.Qn, Second.GrpTop, Second.Dy);
            }
        }
        // Lines are stacked with LineGap between them.
        Y += H + LineGap;
    }
    return true;
}

bool TTools::SetToolsPlaces(bool &iIsExistNotHit)
{
    // Every tool leaves its line and gets back its stored sub-lines, since fitting and wrapping
    // rewrite them.
    for (Integer I = 0; I < Count(); ++I) {
        TToolData &D = GetItem(I)->D;
        D.LineInd = -1;
        D.SubLineTop = D.SubLineTop_Start;
        D.SubLineCount = D.SubLineCount_Start;
    }
    // Kept to see afterwards whether any line changed height.
    const QList<Integer> OldHeights = LineHeights;
    const TRibLayout &R = RibFields();
    if (!CalcPlacesForOneLineRibbon(R.Self_IsOneLine_ShrinkPanel, R.Self_IsOneLine_ExpandPanel))
        return false;
    const Integer LineMax = LineLimit(R.Self_RibLineMaxCount);
    // At least the minimum line count is kept, even when the tools fill fewer lines.
    Integer Lines =
        std::max(CalcAndSetLineInds_AndX_CreateSecondGroupBox(iIsExistNotHit), LineLimit(R.Self_RibLineMinCount));
    // Lines beyond the maximum are cut, and the visible tools on them are temp-hidden.
    if (Lines > LineMax) {
        Lines = LineMax;
        for (Integer I = 0; I < Count(); ++I)
            if (TToolData &D = GetItem(I)->D; D.VisibleType == tvtVisible && D.LineInd >= Lines)
                D.VisibleType = tvtTempHide;
    }
    if (!CalcAndSetToolsHeight_Y_AndLineHeights(Lines))
        return false;
    if (LineHeights != OldHeights)
        if (TRibLayout *Ribbon = Rib())
            Ribbon->FreeBackBmp(); // the ribbon paints a new one for the new lines
    return true;
}

// ---- Sizes ----

Integer TTools::GetAllLinesHeight() const
{
    Integer H = 0;
    // Gaps lie only between lines: heights 44 and 66 with a gap of 4 give 114, and no lines give
    // 0.
    for (const Integer LineHeight : LineHeights)
        H += LineHeight + LineGap;
    return LineHeights.isEmpty() ? 0 : H - LineGap;
}

Integer TTools::CalcToolsWidth() const
{
    Integer W = 0;
    const Integer MarginLeft = GetRibMargs().Left;
    for (Integer I = 0; I < Count(); ++I) {
        const TToolData &D = GetItem(I)->D;
        // The width reaches the right edge of each visible tool with a Control, and the left
        // margin plus Width2 for each with a Control2.
        if (D.VisibleType != tvtVisible || D.ToolType == ttGroupEnd)
            continue;
        if (D.Control)
            W = std::max(W, D.Left + D.Width);
        if (D.Control2)
            W = std::max(W, MarginLeft + D.Width2);
    }
    // At least 1 for a quick-access panel and 10 otherwise, then at least MinFormWidth.
    W = std::max(W, Host && Host->HostPanelType() == rptQuickAccess ? 1 : 10);
    return std::max(W, MinFormWidth);
}

Integer TTools::X_To_OneLineX(Integer x, Integer iLineInd) const
{
    if (iLineInd <= 0)
        return x;
    Integer Min = INT_MAX;
    for (Integer I = 0; I < Count(); ++I) {
        const TTool *T = GetItem(I);
        if (T->D.LineInd == iLineInd && T->D.VisibleType == tvtVisible && T->D.ToolType != ttGroupEnd)
            Min = std::min(Min, T->GetLeftOnOneLine());
    }
    // A later line maps by the one-line x of its leftmost visible tool less the default left
    // margin: with that tool at 812 and a margin of 4, x 20 gives 828. A line with no such tool
    // keeps x.
    return Min == INT_MAX ? x : x + Min - DefRibMargs.Left;
}

bool TTools::IsTool_AllHeight(Integer iToolInd) const
{
    // An index outside the list counts as spanning the full height.
    if (iToolInd < 0 || iToolInd >= Count())
        return true;
    const TToolData &D = GetItem(iToolInd)->D;
    // Top 0 with count 0 means the tool fills its line from the first sub-line down.
    return D.SubLineTop == 0 && D.SubLineCount == 0;
}
