// The insertion place of a drop on a laid-out list, headless: one line of three 22-px sub-lines (66 px) on a
// 400-px ribbon with margins 2 left and 1 at the top.
#include "ToolsTestSupport.h"

#include "zorBar_Drop.h"

#include <gtest/gtest.h>

namespace {

class DropPlace : public THeadlessTools {
protected:
    DropPlace() : THeadlessTools(3, 3, 1) {}
    // A: a whole-height button, then B over C in a column, a separator, a group of one member, D.
    void StandardRow()
    {
        A = Add(ttButton, 40);
        B = Add(ttButton, 30, 0, 1);
        C = Add(ttButton, 30, 1, 1);
        S = Add(ttVerSeparator, 0);
        G = Add(ttGroup, 0);
        M = Add(ttButton, 30);
        E = Add(ttGroupEnd, 0);
        D = Add(ttButton, 40);
        Place();
    }
    TRect Box(const TTool *T) const { return T->GetRibbonRect_Virt(true); }
    static TPoint Mid(const TRect &R) { return {R.Left + R.Width() / 2, R.Top + R.Height() / 2}; }

    TTool *A = nullptr, *B = nullptr, *C = nullptr, *S = nullptr, *G = nullptr, *M = nullptr, *E = nullptr,
          *D = nullptr;
};

} // namespace

// The laid-out places in ribbon coordinates, and the tool found at a point.
TEST_F(DropPlace, LaidOutPlacesAndToolAtPoint)
{
    StandardRow();
    EXPECT_EQ(Box(A), Rect(2, 1, 42, 67));
    EXPECT_EQ(Box(B), Rect(42, 1, 72, 23));
    EXPECT_EQ(Box(C), Rect(42, 23, 72, 45));
    const TRect Member = Box(M);
    const TRect Group = Box(G);
    // A member lies inside its group's box, one pixel in.
    EXPECT_GT(Member.Left, Group.Left);
    EXPECT_LE(Member.Right, Group.Right);
    EXPECT_GE(Member.Top, Group.Top);
    bool First = false;
    EXPECT_EQ(L->FindToolByRibbonPoint(Mid(Box(B)), First), B);
    EXPECT_TRUE(First);
    EXPECT_EQ(L->FindToolByRibbonPoint(Mid(Member), First), M); // the member, not its group under it
    EXPECT_EQ(L->FindToolByRibbonPoint({Group.Left + 1, Group.Bottom - 2}, First), G);
    EXPECT_EQ(L->FindToolByRibbonPoint({60, 55}, First), nullptr); // under the column
    M->D.VisibleType = tvtHide;
    EXPECT_EQ(L->FindToolByRibbonPoint(Mid(Member), First), G);
}

// Over a tool: before or after it, by its middle for dragged tools and by 2-px edges for files; files over the middle
// of a button are dropped onto it.
TEST_F(DropPlace, BesideATool)
{
    StandardRow();
    const TRect RA = Box(A), RD = Box(D), RS = Box(S);
    struct Case {
        const char *Name;
        TWhatNowDrag What;
        TPoint P;
        bool Found;
        Integer Index;
        Integer X;
        const TTool *Under;
    };
    const Case Cases[] = {
        {"tools, left half", wndTools_NoGroup, {RA.Left + 19, 30}, true, 0, RA.Left, A},
        {"tools, right half", wndTools_NoGroup, {RA.Left + 21, 30}, true, 1, RA.Right, A},
        {"files, inside the left 2 px", wndFiles, {RD.Left + 1, 30}, true, D->Index(), RD.Left, D},
        {"files, just past the left 2 px", wndFiles, {RD.Left + 2, 30}, false, -1, 0, D},
        {"files, the right 2 px", wndFiles, {RD.Right - 2, 30}, true, D->Index() + 1, RD.Right, D},
        {"files over a separator take the middle rule",
         wndFiles,
         {RS.Right - 3, 30},
         true,
         S->Index() + 1,
         RS.Right,
         S},
        {"a point left of the margin counts at it", wndTools_NoGroup, {-50, 30}, true, 0, RA.Left, A},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        TTool *Under = nullptr;
        TInsertPlace P;
        EXPECT_EQ(CalcInsertPlace(*L, X.P, false, X.What, Under, P), X.Found);
        EXPECT_EQ(P.Index, X.Index);
        EXPECT_EQ(Under, X.Under);
        if (X.Found) {
            EXPECT_EQ(P.X, X.X);
        }
    }
}

// A group dragged into a group finds no place; next to the group, or dragged without a group, it does.
TEST_F(DropPlace, NoGroupInsideAGroup)
{
    StandardRow();
    const TRect RM = Box(M), RG = Box(G);
    struct Case {
        const char *Name;
        TWhatNowDrag What;
        TPoint P;
        Integer Index;
    };
    const Case Cases[] = {
        {"tools behind a member", wndTools_NoGroup, {RM.Right - 3, RM.Top + 5}, M->Index() + 1},
        {"a group behind a member", wndTools_WithGroup, {RM.Right - 3, RM.Top + 5}, -1},
        {"a group before the first member", wndTools_WithGroup, {RM.Left + 3, RM.Top + 5}, -1},
        {"a group at the group's right edge goes behind its end",
         wndTools_WithGroup,
         {RG.Right - 1, 30},
         E->Index() + 1},
        {"a group at the group's left edge goes before it", wndTools_WithGroup, {RG.Left, 30}, G->Index()},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        TTool *Under = nullptr;
        TInsertPlace P;
        CalcInsertPlace(*L, X.P, false, X.What, Under, P);
        EXPECT_EQ(P.Index, X.Index);
    }
}

// Free space: under a column its free sub-line, after the last tool the end of the list, an empty list its start.
TEST_F(DropPlace, FreeSpace)
{
    StandardRow();
    TTool *Under = nullptr;
    TInsertPlace P;
    // Under B and C, on the third sub-line: behind C (before the separator), one sub-line high from sub-line 2.
    ASSERT_TRUE(CalcInsertPlace(*L, {60, 55}, false, wndTools_NoGroup, Under, P));
    EXPECT_EQ(P.Index, C->Index() + 1);
    EXPECT_EQ(P.SubLineTop, 2);
    EXPECT_EQ(P.SubLineHeight, 0);
    EXPECT_EQ(P.X, Box(A).Right);
    EXPECT_EQ(P.Y, 1 + 2 * 22);
    EXPECT_EQ(P.H, 22);
    // Right of everything: the end of the list, marked at D's right end over the whole line.
    ASSERT_TRUE(CalcInsertPlace(*L, {390, 30}, false, wndTools_NoGroup, Under, P));
    EXPECT_EQ(P.Index, L->Count());
    EXPECT_EQ(P.X, Box(D).Right);
    EXPECT_EQ(P.Y, 1);
    EXPECT_EQ(P.H, 66);

    L->Clear();
    Place();
    ASSERT_TRUE(CalcInsertPlace(*L, {100, 30}, false, wndFiles, Under, P));
    EXPECT_EQ(P.Index, 0);
    EXPECT_EQ(P.X, 2);
    EXPECT_EQ(P.Y, 1);
}

// An empty group box takes a drop as its first member; a place inside a group's free area follows its members.
TEST_F(DropPlace, InsideAGroupBox)
{
    TTool *Group = Add(ttGroup, 0);
    TTool *End = Add(ttGroupEnd, 0);
    Place();
    const TRect RG = Box(Group);
    TTool *Under = nullptr;
    TInsertPlace P;
    ASSERT_TRUE(CalcInsertPlace(*L, Mid(RG), false, wndFiles, Under, P));
    EXPECT_EQ(Under, Group);
    EXPECT_EQ(P.Index, Group->Index() + 1);
    EXPECT_EQ(P.X, RG.Left + 3);
    EXPECT_EQ(P.Y, RG.Top + 2);
    EXPECT_EQ(P.H, RG.Height() - 2 - RibbonShared().GroupCapHeight);
    EXPECT_EQ(End->Index(), Group->Index() + 1);

    L->Clear();
    StandardRow();
    const TRect RM = Box(M), Grp = Box(G);
    ASSERT_GT(Grp.Right - 3, RM.Right + 1) << "the box has room right of its member";
    ASSERT_TRUE(CalcInsertPlace(*L, {Grp.Right - 4, RM.Top + 3}, false, wndFiles, Under, P));
    EXPECT_EQ(P.Index, M->Index() + 1);
    EXPECT_EQ(P.X, RM.Right);
}
